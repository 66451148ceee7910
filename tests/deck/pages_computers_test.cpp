// The computers page, the home computer cards and the power section drawn
// headless, tapped where they were drawn.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <gtest/gtest.h>

#include "control/control_page.hpp"
#include "pages/computer_cards.hpp"
#include "pages/computers.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/draw_readback.hpp"
#include "support/draw_text_probe.hpp"
#include "support/fake_daemon.hpp"
#include "support/job_wait.hpp"
#include "support/imgui_headless.hpp"
#include "theme/palette.hpp"
#include "theme/style.hpp"

using namespace vtl;
using namespace vtl::test;
using namespace std::chrono_literals;

namespace {

// Adds a headless ImGui context and a palette to the app fixture. The palette is a plain member,
// so a test can change its colours before drawing. The language is set to English because controls
// are looked up by their drawn labels.
struct PageFixture : AppFixture {
  ImGuiHeadless gui{ImGuiHeadless::ThemedFonts{}};
  Palette p = default_dark_palette();

  explicit PageFixture(DeckConfig c = with_host()) : AppFixture(std::move(c)) { app.lang = UiLang::English; }

  // The returned function keeps a pointer to the fixture and must not outlive it. It reads the
  // clock and palette on each call, so advancing the clock or changing a colour takes effect in
  // the next frame without building the function again.
  std::function<void()> body(void (*draw)(DeckApp&, const Palette&, Instant)) {
    return [this, draw] {
      begin_fullscreen_window();
      draw(app, p, clock.now());
      ImGui::End();
    };
  }
  // Draws (twice: right-aligned parts settle in the second frame), then taps
  // the control with that label.
  bool tap(const std::string& label, const std::function<void()>& draw) {
    gui.frames(2, draw);
    auto r = control_rect(label);
    // False means no control with that label was found after drawing. Tests wrap the call in
    // ASSERT_TRUE, so they stop here and do not check the effects of a tap that did not happen.
    if (!r) return false;
    gui.click(r->GetCenter(), draw, true);
    return true;
  }
  // Draws before it looks. A bare control_rect() call after it draws nothing and so asks about the
  // same frames, which is how the tests check that another control is absent from the same
  // picture.
  bool shows(const std::string& label, const std::function<void()>& draw) {
    gui.frames(2, draw);
    return control_rect(label).has_value();
  }
};

// Monitor and home assistant stay at their defaults. Tests that need them change their own copy,
// and the expected status lines rely on the two pads and the viiper version given here.
DaemonStatus sample_status() {
  DaemonStatus s;
  s.name = "desk";
  s.version = "0.7.7";
  s.viiper.running = true;
  s.viiper.version = "1.2.0";
  s.pads.resize(2);
  return s;
}

DeckConfig two_hosts() {
  DeckConfig c = AppFixture::with_host();
  c.hosts.push_back(test_host("pc2", "laptop"));
  return c;
}

}  // namespace

TEST(ComputersPage, NoComputerThenTheFormChecksTheAddress) {
  PageFixture f(DeckConfig{});
  const auto page = f.body(draw_computers_page);
  EXPECT_TRUE(f.shows("scan the network", page));
  EXPECT_FALSE(control_rect("forget"));
  EXPECT_FALSE(control_rect("connect"));  // the form is closed

  ASSERT_TRUE(f.tap("+ add computer", page));
  EXPECT_TRUE(f.app.link.pair_form_open);
  // Connecting with an empty address sets a message and leaves the form open, which is why
  // "cancel" can still be tapped next. Cancelling clears the message as well as closing the form.
  ASSERT_TRUE(f.tap("connect", page));
  EXPECT_EQ(f.app.link.pair_message, "enter the computer address");
  ASSERT_TRUE(f.tap("cancel", page));
  EXPECT_FALSE(f.app.link.pair_form_open);
  EXPECT_TRUE(f.app.link.pair_message.empty());
}

TEST(ComputersPage, SwitchAndForgetActOnTheirCards) {
  PageFixture f(two_hosts());
  f.app.link.computer_status = sample_status();
  f.app.link.status_received_at = f.clock.now();
  const auto page = f.body(draw_computers_page);
  EXPECT_TRUE(f.shows("forget", page));

  ASSERT_TRUE(f.tap("switch", page));
  EXPECT_EQ(f.app.config.active_host, "pc2");
  EXPECT_EQ(f.app.toast->text, "компьютер: laptop");

  // The computer switched to above, pc2, is the one removed. The active host then falls back to
  // pc1, the one that is left, so the config does not point at a computer that is gone.
  ASSERT_TRUE(f.tap("forget", page));
  EXPECT_EQ(f.app.config.active_host, "pc1");
  EXPECT_EQ(f.app.config.hosts.size(), 1u);
}

TEST(ComputersPage, OnlineOnlyWhileTheStatusIsFresh) {
  PageFixture f;
  const HostConfig& h = f.app.config.hosts[0];
  EXPECT_FALSE(paired_computer_online(f.app, h, f.clock.now()));
  f.app.link.computer_status = sample_status();
  f.app.link.status_received_at = f.clock.now();
  // The two steps pin the limit from both sides: a status 2900 ms old still counts as online, and
  // at exactly 3000 ms it does not.
  f.clock.advance(2900ms);
  EXPECT_TRUE(paired_computer_online(f.app, h, f.clock.now()));
  f.clock.advance(100ms);
  EXPECT_FALSE(paired_computer_online(f.app, h, f.clock.now()));
  f.gui.frame(f.body(draw_computers_page));  // the offline chip draws
}

TEST(ComputersPage, ChoosingAFoundComputerFillsTheForm) {
  PageFixture f;
  // This reply carries the id of the computer that is already paired, pc1, while the next one has
  // an unknown id. The tap on "choose" must fill the form from the second.
  DiscoveryResponse known{"VANTILANE1?", "desk", "pc1", "0.7.7", 47830, true, "10.0.0.2"};
  DiscoveryResponse fresh{"VANTILANE1?", "studio", "d-9", "0.7.7", 47830, false, "fe80::1"};
  f.app.link.found_computers = {known, fresh};
  f.app.link.pair_message = "old";
  const auto page = f.body(draw_computers_page);
  ASSERT_TRUE(f.tap("choose", page));
  // An IPv6 address needs square brackets in a URL, otherwise its own colons could not be told
  // from the one before the port: fe80::1 and 47830 become [fe80::1]:47830.
  EXPECT_EQ(f.app.link.pair_address, "http://[fe80::1]:47830");
  EXPECT_EQ(f.app.link.pair_name, "studio");
  EXPECT_TRUE(f.app.link.pair_form_open);
  EXPECT_TRUE(f.app.link.pair_message.empty());
}

TEST(ComputerCard, StatusLineLabelsAndTiles) {
  const Palette p = default_dark_palette();
  DaemonStatus s = sample_status();
  ComputerCardView v;
  v.lang = UiLang::English;
  v.binds = 4;
  // With no status held, the line gives one general sentence, the second label counts binds
  // instead of pads, and the viiper and home assistant tiles show a dash, since "off" would claim
  // something that is not known.
  EXPECT_EQ(computer_status_line(v), "no computer selected or it is offline");
  auto labels = computer_card_labels(v, p);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].text, "offline");
  EXPECT_EQ(labels[0].colour, p.bad);
  EXPECT_EQ(labels[1].text, "4 binds");
  for (const auto& t : computer_status_tiles(v, p))
    if (t.label == "viiper" || t.label == "home assistant") { EXPECT_EQ(t.value.text, "—"); }

  // The view holds a pointer to s, so the later changes to s show up in the next call without
  // setting v.status again. It also means s has to outlive the view's use.
  v.status = &s;
  v.online = true;
  EXPECT_EQ(computer_status_line(v), "0.7.7 · connected · viiper on · 2 pads");
  v.online = false;  // an old status is still shown
  s.viiper.running = false;
  s.viiper.installed = true;
  EXPECT_EQ(computer_status_line(v), "0.7.7 · offline · viiper off · 2 pads");
  EXPECT_EQ(computer_card_labels(v, p)[1].text, "2 pads");

  struct Case {
    const char* what;
    // Changes the row's own view and status. The tile number is a position in the returned list: 0
    // pad, 1 screen, 2 viiper, 3 home assistant, 4 unread. Reordering the tiles means renumbering
    // these rows.
    std::function<void(ComputerCardView&, DaemonStatus&)> set;
    std::size_t tile;
    std::string value;
    Colour colour;
  } cases[] = {
      {"pad off", [](auto&, auto&) {}, 0, "off", p.faint},
      {"pad live", [](auto& v, auto&) { v.pad_live = true; }, 0, "live", p.good},
      {"screen", [](auto& v, auto&) { v.monitor_running = true, v.monitor_width = 1280, v.monitor_height = 800; }, 1,
       "1280×800", p.good},
      {"viiper off", [](auto&, auto&) {}, 2, "off", p.faint},
      {"viiper on", [](auto&, auto& s) { s.viiper.running = true; }, 2, "1.2.0", p.good},
      {"ha not set", [](auto&, auto&) {}, 3, "not set", p.faint},
      {"ha offline", [](auto&, auto& s) { s.ha.configured = true; }, 3, "offline", p.faint},
      {"ha empty", [](auto&, auto& s) { s.ha.connected = true; }, 3, "0", p.good},
      {"no unread", [](auto&, auto&) {}, 4, "0", p.faint},
      {"unread", [](auto& v, auto&) { v.unread = 12; }, 4, "12", p.warn},
  };
  for (const auto& c : cases) {
    // Both objects are copied for each row, so one row's change cannot reach the next. The copied
    // view still points at the shared s, so it is pointed at st before the row's setter runs.
    // Viiper starts off here because sample_status() has it running.
    DaemonStatus st = sample_status();
    st.viiper.running = false;
    ComputerCardView cv = v;
    cv.status = &st;
    c.set(cv, st);
    const auto tile = computer_status_tiles(cv, p)[c.tile];
    EXPECT_EQ(tile.value.text, c.value) << c.what;
    EXPECT_EQ(tile.value.colour, c.colour) << c.what;
  }
}

TEST(ComputerCard, DrawsInEveryStateAndOpensTheComputersPage) {
  // State 0 has no computer, state 1 a status one second old and state 2 one ten seconds old,
  // which lies past the three-second limit. Only state 1 counts as online.
  for (int state = 0; state < 3; ++state) {
    PageFixture f(state == 0 ? DeckConfig{} : AppFixture::with_host());
    if (state > 0) {
      f.app.link.computer_status = sample_status();
      f.app.link.status_received_at = f.clock.now() - (state == 1 ? 1s : 10s);
    }
    auto cards = [&f] {
      begin_fullscreen_window();
      draw_computer_card(f.app, f.p, f.clock.now());
      draw_computer_status_tiles(f.app, f.p, f.clock.now());
      draw_input_group_command(f.app, f.p, f.clock.now());
      ImGui::End();
    };
    // Two easily told colours replace the palette's, so that vertices found by colour can be tied
    // to good or bad. Other parts may use them too, hence the limit to the top left corner below.
    f.p.good = Colour{1, 200, 2, 255};
    f.p.bad = Colour{200, 1, 2, 255};
    f.gui.frame(cards);
    // The title square, top left: good when online, bad otherwise.
    auto square_in = [&](Colour c) {
      for (ImVec2 v : vertices_of_colour(f.gui.draw_data(), im_colour(c)))
        if (v.x < 40 && v.y < 50) return true;
      return false;
    };
    EXPECT_EQ(square_in(f.p.good), state == 1) << state;
    EXPECT_EQ(square_in(f.p.bad), state != 1) << state;
    // Without a computer the screen button is still drawn and answers a tap with a hint.
    if (state == 0) {
      ASSERT_TRUE(f.tap("screen on", cards));
      EXPECT_EQ(f.app.toast->text, "connect a computer first");
      ASSERT_TRUE(f.tap("computers", cards));
      EXPECT_EQ(f.app.nav.page, Page::Computers);
    }
  }
}

TEST(ComputerCard, ScreenButtonFollowsTheHeldStatus) {
  PageFixture f;
  FakeDaemon daemon;
  // Sends the app's requests to the fake daemon, which records them for daemon.last().
  f.app.config.hosts[0].url = daemon.base();
  f.app.stream_form.width = 1920;  // the working copy, not yet saved
  f.app.stream_form.height = 1080;
  f.app.link.computer_status = sample_status();
  // The output comes from the held status while the size comes from the form, and the request body
  // must join the two.
  f.app.link.computer_status->monitor.output = "HDMI-A-1";
  auto card = [&f] {
    begin_fullscreen_window();
    draw_computer_card(f.app, f.p, f.clock.now());
    ImGui::End();
  };
  ASSERT_TRUE(f.tap("screen on", card));
  // The tap only starts a job. Its result is waited for and applied first, so that the request has
  // reached the daemon by the time its record is read.
  apply_next_job_result(f);
  auto start = daemon.last("POST", "/api/v1/monitor/start");
  ASSERT_TRUE(start);
  const auto body = nlohmann::json::parse(start->body);
  EXPECT_EQ(body.at("width"), 1920);
  EXPECT_EQ(body.at("height"), 1080);
  EXPECT_EQ(body.at("output"), "HDMI-A-1");
  EXPECT_EQ(body.at("sudo_password"), "");

  // The flag is changed straight in the held status, with no press on the deck, and the same
  // button must now read "screen off" and post to the stop address.
  f.app.link.computer_status->monitor.running = true;  // started elsewhere
  ASSERT_TRUE(f.tap("screen off", card));
  apply_next_job_result(f);
  EXPECT_TRUE(daemon.last("POST", "/api/v1/monitor/stop"));
}

TEST(PowerSection, AsksBeforeRestartingAndKeepsTheQuestion) {
  PageFixture f;
  const auto section = f.body(draw_control_page);
  // The first tap only stores the pending action. While it is pending, the question takes the
  // place of the ordinary buttons and stays over further frames, and "cancel" clears it and brings
  // them back.
  ASSERT_TRUE(f.tap("restart", section));
  EXPECT_EQ(f.app.link.pending_power_action, PowerAction::restart);
  EXPECT_TRUE(f.shows("yes, do it", section));
  EXPECT_FALSE(control_rect("lock"));
  ASSERT_TRUE(f.tap("cancel", section));
  EXPECT_FALSE(f.app.link.pending_power_action);
  EXPECT_TRUE(f.shows("lock", section));
}

TEST(ComputersPage, GapsAreExactWhateverTheItemSpacing) {
  // The gaps between the page's parts are the given pixels, not those pixels
  // plus the toolkit's spacing above and below.
  auto distances = [](float spacing) {
    // A fixture of its own for each spacing, so that no layout or style carries over from the
    // first measurement to the second.
    PageFixture f;
    f.app.link.found_computers = {{"VANTILANE1?", "studio", "d-9", "0.7.7", 47830, false, "10.0.0.9"}};
    const auto page = f.body(draw_computers_page);
    f.gui.frames(2, [&] {
      // Set inside the frame and ahead of the page, so the value is in force while the page lays
      // itself out.
      ImGui::GetStyle().ItemSpacing.y = spacing;
      page();
    });
    const ImDrawData* d = f.gui.draw_data();
    // A text that was not drawn reads as y 0, so a missing lower text makes the distance negative
    // and fails the check for a positive value. The last distance asks for match 1 of "Steam Deck"
    // because that text also begins "Steam Deck · English".
    auto top = [&](std::string_view text, int n = 0) { return find_drawn_text(d, text, n).value_or(ImRect()).Min.y; };
    return std::vector<float>{top("desk") - top("Steam Deck · English"),
                              top("studio") - top("found on the network"), top("Steam Deck", 1) - top("this deck")};
  };
  // The spacings are 12 pixels apart, so a gap that let the toolkit's spacing in would differ
  // between the two runs by far more than rounding.
  const std::vector<float> tight = distances(2), loose = distances(14);
  ASSERT_EQ(tight.size(), loose.size());
  for (std::size_t i = 0; i < tight.size(); ++i) {
    EXPECT_GT(tight[i], 0) << i;
    EXPECT_FLOAT_EQ(tight[i], loose[i]) << i;
  }
}
