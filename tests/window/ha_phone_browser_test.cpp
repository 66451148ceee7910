// The phone page as a phone sees it: the deck, in Ukrainian, shows the QR
// code; ZBar reads the address from the window's pixels; headless Chromium
// with a phone's 390 × 844 screen opens it, sends a blank token (the 400
// page), goes back, and sends an address and a token typed with spaces and
// "+". deck.json then holds that server. The browser speaks only HTTP to
// the page. Skipped, alone, where Chromium or chromedriver is missing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "config/config_json.hpp"
#include "support/loopback_http.hpp"
#include "support/png_check.hpp"
#include "support/qr_scan.hpp"
#include "support/temp_env.hpp"
#include "support/web_browser.hpp"
#include "support/window_script.hpp"

namespace vtl {
namespace {

// What the browser showed on the way.
struct PhoneVisit {
  struct Page {
    int status = 0;
    std::string title;
    std::string heading;
    std::string text;
    // Layout width, the width the page needs, and the screen's width.
    int inner_width = 0;
    int scroll_width = 0;
  };
  Page form, blank, done;
  std::vector<std::string> field_names;
  std::string token_type, address_prefill, address_label, token_label, button;
};

// Reads whatever page is loaded at the moment, so callers wait for the expected title first. The
// page needs an h1 and a p: querySelector gives null without them, and the script fails.
PhoneVisit::Page page_now(test::WebBrowser& b) {
  PhoneVisit::Page p;
  p.status = b.status();
  p.title = b.title();
  p.heading = b.script("return document.querySelector('h1').textContent;").get<std::string>();
  p.text = b.script("return document.querySelector('p').textContent;").get<std::string>();
  p.inner_width = b.script("return window.innerWidth;").get<int>();
  p.scroll_width = b.script("return document.documentElement.scrollWidth;").get<int>();
  return p;
}

void fill_in(test::WebBrowser& b, const std::string& address, const std::string& token) {
  // The address field comes prefilled, and going back may restore earlier entries. Typing adds to
  // what is there, so each field is cleared first.
  for (auto [css, text] : {std::pair{"input#address", address}, std::pair{"input#token", token}}) {
    const std::string field = b.element(css);
    b.clear(field);
    b.type(field, text);
  }
  b.click(b.element("form button"));
}

// Runs on its own thread and touches only the browser, not the app. Failures are thrown and reach
// the test through the future. The waits tell pages apart by title: both reply pages are called
// "vantilane", the form is not, so returning to the form must be confirmed before the second
// submission. Otherwise the blank token's page could satisfy the last wait.
PhoneVisit visit(const test::BrowserPrograms& programs, const std::string& url, const std::string& address,
                 const std::string& token) {
  test::WebBrowser b(programs, 390, 844);
  PhoneVisit v;
  b.open(url);
  v.form = page_now(b);
  b.screenshot(test::fresh_shot("ha-phone-browser-form.png"));
  for (const char* css : {"input#address", "input#token"})
    v.field_names.push_back(b.property(b.element(css), "name"));
  v.token_type = b.property(b.element("input#token"), "type");
  // Has to be read before `fill_in` clears the field.
  v.address_prefill = b.property(b.element("input#address"), "value");
  v.address_label = b.script("return document.querySelector('label[for=address]').textContent;").get<std::string>();
  v.token_label = b.script("return document.querySelector('label[for=token]').textContent;").get<std::string>();
  v.button = b.script("return document.querySelector('form button').textContent;").get<std::string>();

  // Three spaces instead of nothing: the field is not empty, so the 400 page appears only if the
  // token is trimmed before it is checked.
  fill_in(b, address, "   ");
  if (!b.wait_for_title("vantilane")) throw std::runtime_error("no page after the blank token");
  v.blank = page_now(b);
  b.screenshot(test::fresh_shot("ha-phone-browser-blank.png"));

  b.back();
  if (!b.wait_for_title(v.form.title)) throw std::runtime_error("back did not return to the form");
  fill_in(b, address, token);
  if (!b.wait_for_title("vantilane")) throw std::runtime_error("no page after the submission");
  v.done = page_now(b);
  b.screenshot(test::fresh_shot("ha-phone-browser-done.png"));
  return v;
}

TEST(HaPhoneBrowser, APhoneOpensTheQrAddressAndSendsTheServer) {
  const auto programs = test::find_browser();
  if (!programs)
    GTEST_SKIP() << "no chromium or chromedriver on PATH: the phone page's browser test needs Debian's chromium and "
                    "chromium-driver (scripts/deps.sh installs them)";
  test::TempHome home;
  // Nothing listens on this port, so the deck's polls of the new server fail. The test needs only
  // the stored settings, not a working Home Assistant.
  const std::string server = "http://127.0.0.1:" + std::to_string(test::closed_loopback_port());
  // In a form body a space travels as "+" and a real plus as "%2B", so "ab+cd ef" is sent as
  // "ab%2Bcd+ef". Decoding in the wrong order would turn the plus into a space. The final "+"
  // checks that trimming takes only blanks.
  const std::string token = "ab+cd ef gh+";

  const auto shot = test::fresh_shot("ha-phone-browser-deck.png");
  std::vector<std::string> codes;
  std::string shown_address;
  std::future<PhoneVisit> phone;
  // Set once the browser is through, and whether all its steps went.
  std::atomic<bool> phone_done{false}, phone_ok{false};
  test::Script s;
  // The script's time has to cover starting the browser and the whole visit, not just the deck's
  // own frames.
  s.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(100);
  s.steps = {
      {"phone button", test::control_settled("ввести з телефона"), [&](DeckApp&) { s.tap("ввести з телефона"); }},
      {"page running", [](DeckApp& a) { return a.ha.phone != nullptr; }, [](DeckApp&) {}},
      test::screenshot_step(shot),
      {"QR code read", [](DeckApp&) { return true; },
       [&](DeckApp& a) {
         // Taken from the app to compare with the scan; the browser itself opens only what was
         // read from the pixels.
         shown_address = a.ha.phone->page_address();
         const auto pixels = test::load_png_rgba(shot);
         if (pixels) codes = test::scan_qr_codes(pixels->width, pixels->height, pixels->pixels);
         // With no single code the future stays invalid. The last step accepts that and ends the
         // script, so the test fails on the codes rather than on a timeout.
         if (codes.size() != 1) return;
         // The visit blocks on page loads, while this action runs inside a frame. On another
         // thread it lets the deck keep drawing, which it must do to store the submitted server.
         // The address is copied into the lambda.
         phone = std::async(std::launch::async, [&, url = codes[0]] {
           // The destructor raises the flag on a normal return and on an exception alike, so a
           // failed visit also ends the last step's wait.
           struct Done {
             std::atomic<bool>& flag;
             ~Done() { flag = true; }
           } done{phone_done};
           PhoneVisit v = visit(*programs, url, "  " + server + "  ", " " + token + " ");
           // Set before `done` is destroyed, so once `phone_done` reads true this value is final.
           // After an exception it stays false, and the script stops waiting for a stored server.
           phone_ok = true;
           return v;
         });
       }},
      // The deck stores what the page handed over at its next frame.
      {"stored or the phone gave up",
       [&](DeckApp& a) { return !phone.valid() || (phone_done && (!phone_ok || !a.config.ha_active.empty())); },
       [](DeckApp&) {}},
  };
  DeckConfig config = default_deck_config();
  // The language decides the button label the script looks for and the page texts compared below.
  config.lang = "uk";
  DeckRunHooks hooks;
  hooks.started = [&](DeckApp& app) {
    // Replaces the lookup of the network address with loopback, so the browser on this machine can
    // reach the page. It is set before the tap that starts the page.
    app.services.lan_address = [] { return std::optional<std::string>("127.0.0.1"); };
    open_page(app, Page::Ha, std::chrono::steady_clock::now());
  };
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  ASSERT_EQ(run_deck(WindowOptions{}, config, hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();

  // Checked before the future, because a failed scan also leaves that invalid and this message
  // names the real cause.
  ASSERT_EQ(codes, std::vector<std::string>{shown_address}) << "the window's QR code reads as the page address";
  ASSERT_TRUE(phone.valid());
  PhoneVisit v;
  try {
    // Rethrows whatever `visit` threw, so a browser failure is reported with its own message.
    v = phone.get();
  } catch (const std::exception& e) {
    FAIL() << "browser: " << e.what();
  }

  EXPECT_EQ(v.form.status, 200);
  EXPECT_EQ(v.form.title, "home assistant на деці");
  EXPECT_EQ(v.form.heading, "vantilane");
  EXPECT_EQ(v.form.text,
            "home assistant на деці — вставте адресу й довгоживучий токен із профілю home assistant. сторінка живе "
            "лише поки відкрита на деці.");
  EXPECT_EQ(v.field_names, (std::vector<std::string>{"address", "token"}));
  EXPECT_EQ(v.token_type, "password") << "the token is masked";
  EXPECT_EQ(v.address_prefill, "http://homeassistant.local:8123");
  EXPECT_EQ(v.address_label, "адреса");
  EXPECT_EQ(v.token_label, "токен");
  EXPECT_EQ(v.button, "підключити");

  EXPECT_EQ(v.blank.status, 400);
  EXPECT_EQ(v.blank.heading, "потрібні і адреса, і токен");
  EXPECT_EQ(v.blank.text, "поверніться назад і заповніть обидва поля.");

  EXPECT_EQ(v.done.status, 200);
  EXPECT_EQ(v.done.heading, "готово");
  EXPECT_EQ(v.done.text, "можна закрити сторінку й повернутися до деки.");

  // A phone's screen: the page lays out at the screen's width and needs no
  // sideways scrolling.
  for (const PhoneVisit::Page* p : {&v.form, &v.blank, &v.done}) {
    EXPECT_EQ(p->inner_width, 390) << p->title;
    EXPECT_LE(p->scroll_width, 390) << p->title;
  }

  // Reads the file on disk rather than the app's memory, which shows that the server was really
  // saved.
  auto saved = read_deck_config(test::read_file(home.config_home() / "vantilane/deck.json"));
  ASSERT_TRUE(saved.ok()) << saved.error();
  ASSERT_EQ(saved->ha_instances.size(), 1u);
  EXPECT_EQ(saved->ha_instances[0].url, server) << "trimmed";
  EXPECT_EQ(saved->ha_instances[0].token, token) << "inner spaces and \"+\" kept, the ends trimmed";
  EXPECT_EQ(saved->ha_active, saved->ha_instances[0].id);
}

}  // namespace
}  // namespace vtl
