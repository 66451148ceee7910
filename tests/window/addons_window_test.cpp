// The addons page in the real app under SDL's offscreen driver: screenshots
// of its states (kept as artefacts), and a finger-driven run against a fake
// store and a fake daemon: add the store, install a package, edit a setting,
// run the addon's computer action.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "addons/addon_package.hpp"
#include "addons/addons.hpp"
#include "app/deck_app.hpp"
#include "app/osk.hpp"
#include "app/window.hpp"
#include "pages/page_kit.hpp"
#include "support/fake_daemon.hpp"
#include "support/fake_store.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"
#include "support/window_shot.hpp"
#include "theme/hand.hpp"
#include "util/digest.hpp"
#include "util/paths.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;

// The tests lean on its defaults: "alerts" starts true, so one tap makes it false, and "n" starts
// at 3, which the drag test measures against.
const char* kWeather = R"({"id":"weather","name":"Weather","version":"2.0","author":"ann","scope":"deck",
"description":"Forecasts on the home page.","deck":{"theme":"t.css","clock":"c.json","tiles":[{"title":"Sky"}]},
"daemon":{"actions":[{"id":"ping","label":"Ping the computer"}]},
"settings":[{"key":"city","label":"City","kind":"text","default":"Kyiv","hint":"where you are"},
{"key":"n","label":"","kind":"number","min":0,"default":3},
{"key":"unit","label":"Unit","kind":"choice","options":["metric","imperial"],"default":"metric"},
{"key":"alerts","label":"Alerts","kind":"bool","default":true},
{"key":"tint","label":"Tint","kind":"color","default":"#ff8800"}]})";

// `computer` is the host's URL: the finger-driven tests pass the fake daemon's base, the
// screenshots a fixed local address with no fake daemon started. active_host has to repeat the id
// of the host pushed just before it.
DeckConfig addons_config(const std::string& computer) {
  DeckConfig config = default_deck_config();
  config.lang = "en";
  config.last_page = "addons";
  config.hosts.push_back(HostConfig{.id = "desk", .name = "desk", .url = computer});
  config.active_host = "desk";
  return config;
}

// Makes an entry to be put straight into the app's store list, so that a picture needs no
// catalogue served. Only the screenshots use it, and nothing is downloaded from its url.
CatalogEntry package(const std::string& id, const std::string& name) {
  CatalogEntry e;
  e.id = id;
  e.name = name;
  e.version = "1.0";
  e.author = "ann";
  e.tagline = "the " + name + " package, with a tagline long enough to wrap on a narrow card";
  e.url = "http://127.0.0.1:9/p/" + id + ".vtladdon";
  return e;
}

// A screenshot in the current home; gives the width of the package grid in
// the last frame, when one was drawn.
float shoot(const std::string& name, int width, const std::function<void(DeckApp&)>& setup) {
  // Stays 0 when no frame drew the grid; a caller that computes with the width has to check for
  // that.
  float grid = 0;
  test::ShotOptions options;
  options.width = width;
  // The addon files written by the test lie in the caller's home; a fresh one would hide them from
  // the app.
  options.fresh_home = false;
  options.frame_done = [&](DeckApp&) {
    // Each frame overwrites the last one's value, so the settled layout wins. The scale turns
    // layout units into pixels: 450 units at a scale of 2 are 900 px.
    if (auto r = control_rect("package grid")) grid = r->GetWidth() * ImGui::GetIO().DisplayFramebufferScale.x;
  };
  test::shoot_window(name, addons_config("http://127.0.0.1:9"), setup, options);
  return grid;
}

// The shots share one home, so what is written between them adds up: the weather addon is still
// installed when the store is pictured.
TEST(AddonsWindow, ScreenshotsOfThePage) {
  test::TempHome home;
  shoot("addons-empty.png", 1280, [](DeckApp&) {});

  test::write_file(addons_dir() / "weather" / "addon.json", kWeather);
  test::write_file(addons_dir() / "weather" / "t.css", ":root { --accent: #ff8800; }");
  test::write_file(addons_dir() / "weather" / "c.json", R"({"style":"flip"})");
  shoot("addons-one-addon.png", 1280, [](DeckApp& app) {
    app.config.addons.enabled = {"weather"};
    app.nav.page = Page::Addons;
  });

  auto store = [](DeckApp& app) {
    app.config.addons.repos = {"http://127.0.0.1:9/store"};
    // The entries, the error text and a refresh time of now are set together, so the page has the
    // state of a store that has just been read, with two catalogues failing.
    app.addons.store_refreshed_at = std::chrono::steady_clock::now();
    app.addons.store_errors = "не удалось прочитать каталог http://127.0.0.1:10/other (http://127.0.0.1:10/other/repo.json: "
                              "Couldn't connect to server); не удалось прочитать каталог http://127.0.0.1:11/third";
    for (int i = 0; i < 5; ++i)
      app.addons.store_entries.push_back(package("p" + std::to_string(i), "Pack " + std::to_string(i)));
    // It has the id of the addon installed above, so the picture holds an installed package next
    // to five that are not.
    app.addons.store_entries.push_back(package("weather", "Weather"));
  };
  // The window's width is set so that the grid gets 899 and 900 px.
  const float at_1280 = shoot("addons-store-1280.png", 1280, store);
  // A width of 0 would mean that no grid was drawn, and the window widths computed from it would
  // be meaningless.
  ASSERT_GT(at_1280, 0.0f);
  for (float target : {899.0f, 900.0f}) {
    // The grid is taken to grow pixel for pixel with the window. Were it 1240 px wide at 1280, a
    // target of 899 would need 1280 - 341 = 939.
    const int width = 1280 + static_cast<int>(std::lround(target - at_1280));
    const float got = shoot("addons-store-" + std::to_string(static_cast<int>(target)) + ".png", width, store);
    // Checks that assumption on the real layout, with a pixel left for rounding.
    EXPECT_NEAR(got, target, 1.0f);
  }
}

// Each step's condition waits for the effect of the step before it, so a tap is not sent at a page
// that is still changing. The results are then read from three sides: the app's config, the file
// it saved, and the requests that the fake daemon received.
TEST(AddonsEndToEnd, StoreInstallSettingAndAction) {
  test::TempHome home;
  test::FakeDaemon daemon;
  test::FakeStore store;
  const std::string pkg = *zip_package_bytes({{"addon.json", kWeather}, {"t.css", ":root { --accent: #ff8800; }"}});
  // The url is relative to the store, so "p/weather.vtladdon" under "/s" is the path set next. The
  // checksum is taken from the very bytes served there; the two have to change together.
  store.set("/s/repo.json",
            {200,
             R"({"name":"Test store","addons":[{"id":"weather","name":"Weather","version":"2.0","url":"p/weather.vtladdon","sha256":")" +
                 hex_digest(sha256(pkg)) + R"("}]})",
             {}});
  store.set("/s/p/weather.vtladdon", {200, pkg, {}});
  const std::string store_url = store.url("/s");
  const fs::path deck_json = config_dir() / "deck.json";

  test::Script s;
  // The deck's own keyboard covers the lower half while a field is typed
  // into: a person closes it with its "done" key before tapping below.
  auto done_key = [&](DeckApp& app) {
    for (const KeyHit& hit : app.keyboard.hits)
      if (hit.action == KeyAction::Done) {
        // Pressed by hand instead of with tap(), because the key's place comes from the keyboard's
        // own hit list. lift_at leaves the release to the script, at the same point. With no such
        // key nothing is pressed, and the next step waits for the keyboard to close until the
        // deadline.
        test::push_finger(SDL_FINGERDOWN, hit.rect.GetCenter());
        s.lift_at = hit.rect.GetCenter();
      }
  };
  s.steps = {
      {"store link field", test::control_settled("##store-link"),
       [&](DeckApp&) {
         s.tap("##store-link");
       }},
      {"typed", [&](DeckApp& app) { return ImGui::GetIO().WantTextInput || !app.addons.store_link_input.empty(); },
       [&](DeckApp&) { test::push_text(store_url.c_str()); }},
      {"typed in", [&](DeckApp& app) { return app.addons.store_link_input == store_url; }, done_key},
      {"add store",
       [&, settled = test::control_settled("add store")](DeckApp& app) mutable {
         // The init capture gives this step its own settled condition, which remembers the frame
         // before; hence the mutable lambda. It is asked first, so it goes on watching the button
         // while the keyboard is still open.
         return settled(app) && !app.keyboard.open;
       },
       [&](DeckApp&) { s.tap("add store"); }},
      {"packages shown",
       [settled = test::control_settled("install")](DeckApp& app) mutable {
         return settled(app) && !app.addons.store_entries.empty();
       },
       [&](DeckApp& app) {
         // Comparing the whole list shows that the address was stored once, exactly as typed, and
         // nothing beside it.
         EXPECT_EQ(app.config.addons.repos, std::vector<std::string>{store_url});
         s.tap("install");
       }},
      {"installed and switched on",
       [](DeckApp& app) {
         // The install has to be over, the package found on disk and the id listed exactly once; a
         // plain "contains" would let a double entry through.
         return !app.addons.installing_addon && find_installed_addon("weather") &&
                std::ranges::count(app.config.addons.enabled, std::string("weather")) == 1;
       },
       [](DeckApp& app) {
         // The test has not set these values and the lookup is given no manifest, so the defaults
         // must have reached the config with the install.
         EXPECT_EQ(get_addon_setting(app.config.addons.values, "weather", "city"), "Kyiv");
         EXPECT_EQ(get_addon_setting(app.config.addons.values, "weather", "alerts"), true);
       }},
      {"setting switch", test::scrolled_into_view("setting alerts", 600), [&](DeckApp&) { s.tap("setting alerts"); }},
      {"setting saved",
       [](DeckApp& app) { return get_addon_setting(app.config.addons.values, "weather", "alerts") == false; },
       [&](DeckApp&) {
         // The file is read while the app still runs, so this shows that the tap saved the
         // setting, not the shutdown.
         const auto saved = nlohmann::json::parse(test::read_file(deck_json));
         EXPECT_EQ(saved.at("addons").at("values").at("weather").at("alerts"), false);
       }},
      // Above the switch, so already in view.
      {"action button", test::control_settled("action weather ping"),
       [&](DeckApp&) { s.tap("action weather ping"); }},
      {"daemon asked", [&](DeckApp&) { return daemon.last("POST", "/api/v1/remote").has_value(); }, [](DeckApp&) {}},
  };
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  ASSERT_EQ(run_deck(WindowOptions{}, addons_config(daemon.base()), hooks), 0);
  // Checked before the results, so that a stalled script is reported by the step it stopped at and
  // not by the requests it never caused.
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();

  // All the commands are collected, not just the last, so a tap that fired the action twice fails
  // the comparison.
  std::vector<std::string> commands;
  for (const auto& r : daemon.requests())
    if (r.path == "/api/v1/remote") commands.push_back(nlohmann::json::parse(r.body).at("command"));
  EXPECT_EQ(commands, std::vector<std::string>{"addon:weather:ping"});
  ASSERT_TRUE(daemon.last("POST", "/api/v1/addons/install"));  // the computer was asked after the local install
}

// ---- a store that changes while a finger is down ----------------------------

// The weather manifest under another id and name.
std::string manifest_of(const std::string& id, const std::string& name) {
  std::string m = kWeather;
  const std::string from = R"("id":"weather","name":"Weather")";
  // The searched text has to stand in the manifest exactly like this: if it is not found, replace
  // throws std::out_of_range. The settings are left alone, so addons made here share keys such as
  // "n" and differ only by id.
  return m.replace(m.find(from), from.size(), R"("id":")" + id + R"(","name":")" + name + R"(")");
}

// A fake store under "/s" whose packages are the weather manifest as
// "aardvark" (listed first by name) and "weather"; its catalogue offers the
// ones asked for, in order.
struct ChangingStore {
  test::FakeStore store;
  const std::string catalogue = "/s/repo.json";

  ChangingStore() {
    // Both packages can be downloaded from the start; offer() decides only what the catalogue
    // lists and has to be called before the app first reads it.
    for (const char* id : {"aardvark", "weather"}) store.set(package_path(id), {200, package(id), {}});
  }
  static std::string package_path(const std::string& id) { return "/s/p/" + id + ".vtladdon"; }
  // Inside the struct this name hides the free package() above: here it gives the archive's bytes,
  // not a catalogue entry.
  static std::string package(const std::string& id) {
    const std::string name = id == "weather" ? "Weather" : "Aardvark";
    return *zip_package_bytes({{"addon.json", manifest_of(id, name)}});
  }
  void offer(const std::vector<std::string>& ids) {
    std::string list;
    // Each package is built again to get its checksum, which relies on the same files giving the
    // same archive bytes as those served since the constructor.
    for (const std::string& id : ids)
      list += std::string(list.empty() ? "" : ",") + R"({"id":")" + id + R"(","url":"p/)" + id +
              R"(.vtladdon","sha256":")" + hex_digest(sha256(package(id))) + R"("})";
    store.set(catalogue, {200, R"({"name":"Test store","addons":[)" + list + "]}", {}});
  }
  // Counts by exact path. A request whose answer is on hold is counted too, which lets a step wait
  // until a download is out but not finished.
  std::size_t asked(const std::string& path) const {
    return static_cast<std::size_t>(std::ranges::count_if(store.requests(), [&](const auto& r) { return r.path == path; }));
  }
  DeckConfig config(const test::FakeDaemon& daemon) const {
    DeckConfig c = addons_config(daemon.base());
    c.addons.repos = {store.url("/s")};
    return c;
  }
};

double setting_number(const DeckApp& app, const char* addon) {
  return get_addon_setting(app.config.addons.values, addon, "n").get<double>();
}

// The store lists a new package before the pressed one while the finger is
// down (the list a refresh brings replaces the shown one): the lift
// installs the package pressed, once, and not the one that took its place.
TEST(AddonsWindow, StoreRefreshWhileAnInstallIsPressed) {
  test::TempHome home;
  test::FakeDaemon daemon;
  ChangingStore shop;
  shop.offer({"weather"});
  // The point is kept because the button moves away while the finger is down: the lift must come
  // at the old place, where another package may lie by then. The steps share it through the
  // pointer.
  auto press = std::make_shared<ImVec2>();
  test::Script s;
  s.steps = {
      {"one package",
       [settled = test::control_settled("install weather")](DeckApp& a) mutable {
         // The first load has to be over, so that the tap on "refresh" starts a request of its
         // own.
         return settled(a) && a.addons.store_entries.size() == 1 && !a.addons.store_busy;
       },
       [&](DeckApp&) {
         // The new list and the hold come before the tap: the refresh then goes out at once, while
         // its answer waits for the release two steps later.
         shop.offer({"aardvark", "weather"});
         shop.store.hold(shop.catalogue);
         s.tap("refresh");
       }},
      {"refresh out",
       [&, settled = test::control_settled("install weather")](DeckApp& a) mutable {
         // Two requests are the load at the start and the tapped refresh. The store being busy
         // shows that the second is still unanswered, so the list on screen is the old one.
         return settled(a) && a.addons.store_busy && shop.asked(shop.catalogue) == 2;
       },
       [&](DeckApp&) {
         *press = control_rect("install weather")->GetCenter();
         // A press without lift_at: the finger stays down over the following steps until one
         // pushes the lift itself.
         test::push_finger(SDL_FINGERDOWN, *press);
       }},
      {"held", [](DeckApp&) { return held_by_hand().owner == HandOwner::Button; },
       [&](DeckApp&) { shop.store.release(shop.catalogue); }},
      {"listed before it",
       [settled = test::control_settled("install aardvark")](DeckApp& a) mutable {
         return a.addons.store_entries.size() == 2 && settled(a);
       },
       [&](DeckApp& a) {
         // Guards the premise of the test: had the button stayed where it was, the lift would hit
         // the right package whether or not the app remembers the press.
         EXPECT_NE(control_rect("install weather")->GetCenter().x, press->x) << "the new package took its place";
         // Neither the press nor the new list may start an install; that belongs to the lift.
         EXPECT_FALSE(a.addons.installing_addon);
         test::push_finger(SDL_FINGERUP, *press);
       }},
      {"let go", [](DeckApp&) { return !held_by_hand().down; },
       [](DeckApp& a) { EXPECT_EQ(a.addons.installing_addon, std::optional<std::string>("weather")); }},
      {"install done", [](DeckApp& a) { return !a.addons.installing_addon; }, [](DeckApp&) {}},
  };
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  ASSERT_EQ(run_deck(WindowOptions{}, shop.config(daemon), hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
  // The download counts tell what the config alone would not: one request for the pressed package,
  // and none for the one that took its place.
  EXPECT_EQ(shop.asked(ChangingStore::package_path("weather")), 1u);
  EXPECT_EQ(shop.asked(ChangingStore::package_path("aardvark")), 0u);
  EXPECT_TRUE(find_installed_addon("weather"));
  EXPECT_FALSE(find_installed_addon("aardvark"));
}

// A drag on an installed addon's number setting is held while another
// addon's install lands and its card comes in above (the listing is sorted
// by name): the drag stays on its own setting until the lift, and the other
// addon's same setting keeps its default.
TEST(AddonsWindow, SettingDragHeldWhileAnInstallLandsAbove) {
  test::TempHome home;
  test::write_file(addons_dir() / "weather" / "addon.json", kWeather);
  test::FakeDaemon daemon;
  ChangingStore shop;
  shop.offer({"aardvark"});
  // Keeps the install under way until the drag has begun; the release comes once the value has
  // moved.
  shop.store.hold(ChangingStore::package_path("aardvark"));
  auto press = std::make_shared<ImVec2>();
  auto before_install = std::make_shared<double>(0);
  auto at_lift = std::make_shared<double>(0);
  // Offsets count from the press, not from the last move: 40 and then 80 take the finger two equal
  // stretches to the right, at the same height.
  const auto move_to = [press](float dx) { test::push_finger(SDL_FINGERMOTION, ImVec2(press->x + dx, press->y)); };
  test::Script s;
  s.steps = {
      {"package shown", test::control_settled("install aardvark"), [&](DeckApp&) { s.tap("install aardvark"); }},
      {"download out", [&](DeckApp&) { return shop.asked(ChangingStore::package_path("aardvark")) == 1; },
       [](DeckApp&) {}},
      {"number in view", test::scrolled_into_view("setting n", 600),
       [&](DeckApp&) {
         *press = control_rect("setting n")->GetCenter();
         test::push_finger(SDL_FINGERDOWN, *press);
       }},
      {"held", [](DeckApp&) { return held_by_hand().owner != HandOwner::None; }, [&](DeckApp&) { move_to(40); }},
      {"dragged", [](DeckApp& a) { return setting_number(a, "weather") > 3; },
       [&](DeckApp& a) {
         *before_install = setting_number(a, "weather");
         // The value is noted before the install can land, so growth beyond it comes from the move
         // made after the new card is in.
         shop.store.release(ChangingStore::package_path("aardvark"));
       }},
      {"card above",
       [settled = test::control_settled("switch aardvark")](DeckApp& a) mutable {
         // settled comes before the comparison because control_rect gives an optional: the new
         // card must have been drawn before its rectangle is read.
         return !a.addons.installing_addon && settled(a) &&
                control_rect("switch aardvark")->Min.y < control_rect("switch weather")->Min.y;
       },
       [&](DeckApp&) { move_to(80); }},
      {"dragged on", [frames = 0](DeckApp&) mutable { return ++frames > 2; },
       [&](DeckApp& a) {
         *at_lift = setting_number(a, "weather");
         // The counter passes on its third check, which gives the app frames to apply the last
         // move. The lift comes at the point of that move, so it adds no distance of its own.
         test::push_finger(SDL_FINGERUP, ImVec2(press->x + 80, press->y));
       }},
      {"let go", [](DeckApp&) { return !held_by_hand().down; },
       [&](DeckApp& a) {
         // The first check shows that the drag survived the new card, the second that the lift
         // changed nothing, the third that the other addon's setting with the same key was not
         // dragged along.
         EXPECT_GT(*at_lift, *before_install) << "the drag went on after the card came in";
         EXPECT_EQ(setting_number(a, "weather"), *at_lift);
         EXPECT_EQ(setting_number(a, "aardvark"), 3);
       }},
  };
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  DeckConfig config = shop.config(daemon);
  config.addons.enabled = {"weather"};
  // This addon was put on disk by hand, not installed through the page, so its number is stored
  // here. It equals the manifest's default, and the step "dragged" waits for a value above it.
  set_addon_setting(config.addons.values, "weather", "n", 3);
  ASSERT_EQ(run_deck(WindowOptions{}, config, hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
}

}  // namespace
}  // namespace vtl
