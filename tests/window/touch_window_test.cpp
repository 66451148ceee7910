// A finger in the real window: taps on the dock over the notification cards
// open only the page, every dock button stays on a screen too small for the
// row or under a large zoom, the on-screen keyboard leaves the search field
// being typed into in sight (screenshot kept), and keys typed on it followed
// at once by a tap on "import" are applied in order.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "addons/addons.hpp"
#include "app/deck_app.hpp"
#include "app/osk.hpp"
#include "app/window.hpp"
#include "config/config_json.hpp"
#include "pages/page_kit.hpp"
#include "support/fake_daemon.hpp"
#include "support/ha_home_fixture.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"
#include "util/paths.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;

DeckConfig english(const std::string& page) {
  DeckConfig config = default_deck_config();
  config.lang = "en";
  config.last_page = page;
  return config;
}

std::function<bool(DeckApp&)> on_page(Page page) {
  return [page](DeckApp& app) { return app.nav.page == page; };
}

// Queues the lift straight after the touch, with no frame between them, so a caller can line up
// several taps within one frame.
void tap_at(ImVec2 at) {
  test::push_finger(SDL_FINGERDOWN, at);
  test::push_finger(SDL_FINGERUP, at);
}

TEST(TouchWindow, DockTapsOverNotificationCardsOpenOnlyThePage) {
  test::TempHome home;
  test::FakeDaemon daemon;
  // A JSON array of twelve notifications, with a comma before each but the first. Their summaries,
  // "message 1" to "message 12", are also the names the cards are looked up by below.
  std::string list = "[";
  for (int id = 1; id <= 12; ++id)
    list += std::string(id > 1 ? "," : "") + R"({"id":)" + std::to_string(id) + R"(,"app":"chat","summary":"message )" +
            std::to_string(id) + R"(","body":"body","icon":"","image":"","urgency":0,"ts":1700000000000,"has_actions":false})";
  list += "]";
  daemon.reply_json("GET", "/api/v1/notifications", list);
  DeckConfig config = english("notifications");
  config.hosts.push_back(HostConfig{.id = "desk", .name = "desk", .url = daemon.base()});
  config.active_host = "desk";

  // A card lies under the dock icon, laid out and settled.
  auto card_under = [](const char* icon) {
    return [icon, last = std::optional<ImRect>()](DeckApp& app) mutable {
      const auto at = control_rect(icon);
      if (!at || app.nav.page != Page::Notifications) return false;
      for (int id = 1; id <= 12; ++id)
        if (auto card = control_rect("message " + std::to_string(id)); card && card->Contains(at->GetCenter())) {
          // One sighting is not enough: the card's top has to equal the one stored at the sighting
          // before. A card at y 610 and then at 600 is still moving, and passes only once 600 is
          // seen twice in a row.
          const bool settled = last && last->Min.y == card->Min.y;
          last = card;
          return settled;
        }
      return false;
    };
  };
  // Two steps for each icon: tap it once a card lies beneath it, then wait for its page and go
  // back to the notifications, so the next icon finds cards under it again. targets and icons are
  // matched by index.
  test::Script s;
  const Page targets[] = {Page::Home, Page::Clock, Page::Ha, Page::Addons};
  const char* icons[] = {"dock home", "dock clock", "dock ha", "dock addons"};
  for (int i = 0; i < 4; ++i) {
    const char* icon = icons[i];
    s.steps.push_back({icon, card_under(icon), [&s, icon](DeckApp&) { s.tap(icon); }});
    s.steps.push_back({"page opened", on_page(targets[i]),
                       [](DeckApp& app) { open_page(app, Page::Notifications, Clock::now()); }});
  }
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  ASSERT_EQ(run_deck(WindowOptions{}, config, hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
  // Looks back over the whole run: a tap that reached a card as well as the dock would show up
  // here as an activate request, even though the right page had opened.
  for (const auto& r : daemon.requests()) EXPECT_EQ(r.path.find("/activate"), std::string::npos) << r.path;
}

// A screen smaller than the window's minimum (a fullscreen window then
// fills it; the minimum does not hold there) or a large zoom leaves the dock
// less room than its row needs: every button stays on the screen, and a tap
// on the last one opens its page.
TEST(TouchWindow, EveryDockButtonStaysOnASmallScreen) {
  // The first case is short of room through its size alone, the second through zoom: 880x620 at
  // 1.7 leaves about 518x365 units of layout.
  struct Case {
    int width, height;
    float ui_scale;
  } cases[] = {{800, 500, 1.0f}, {880, 620, 1.7f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.ui_scale));
    test::TempHome home;
    DeckConfig config = english("home");
    config.ui_scale = c.ui_scale;
    WindowOptions options;
    // The minimum is lowered together with the size, so that it cannot hold the window larger than
    // the screen under test.
    options.width = options.min_width = c.width;
    options.height = options.min_height = c.height;
    test::Script s;
    s.window = ImVec2(static_cast<float>(c.width), static_cast<float>(c.height));
    s.steps = {
        {"dock laid out at the zoom",
         [&c, settled = test::control_settled("dock settings")](DeckApp& app) mutable {
           // settled stands first so that it runs, and remembers the position, in each frame of
           // the wait, also while the zoom has not arrived yet.
           return settled(app) && std::fabs(ui_zoom() - c.ui_scale) < 0.01f;
         },
         [&](DeckApp& app) {
           const ImVec2 screen = ImGui::GetIO().DisplaySize;
           // Button names are built from the page ids, so a page added to nav_order is checked
           // too. A missing button fails the ASSERT, which leaves only this lambda: the tap below
           // is skipped while the run goes on.
           for (Page page : nav_order(app)) {
             const auto r = control_rect("dock " + std::string(page_id(page)));
             ASSERT_TRUE(r) << page_id(page);
             EXPECT_TRUE(ImRect(ImVec2(0, 0), screen).Contains(*r))
                 << page_id(page) << " at " << r->Min.x << ".." << r->Max.x << " of " << screen.x;
           }
           s.tap("dock settings");
         }},
        {"settings opened", on_page(Page::Settings), [](DeckApp&) {}},
    };
    DeckRunHooks hooks;
    hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
    ASSERT_EQ(run_deck(options, config, hooks), 0);
    ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
  }
}

TEST(TouchWindow, KeyboardOverTheSearchFieldKeepsItInSight) {
  test::TempHome home;
  const fs::path png = test::fresh_shot("keyboard-over-ha-search.png");
  test::Script s;
  s.steps = {
      {"search field", test::control_settled("ha search"), [&](DeckApp&) { s.tap("ha search"); }},
      {"keyboard open and the page still",
       [open_frames = 0, settled = test::control_settled("ha search")](DeckApp& app) mutable {
         // Counts frames in a row with the panel up; a single frame without it starts again from
         // 0. The step needs an eleventh such frame, which gives the page time to scroll the field
         // clear.
         open_frames = app.keyboard.open && app.keyboard.panel ? open_frames + 1 : 0;
         return settled(app) && open_frames > 10;
       },
       [](DeckApp& app) {
         // Both values can be read without a check because the condition above has just seen the
         // field and the panel in this same frame.
         EXPECT_LE(control_rect("ha search")->Max.y, app.keyboard.panel->Min.y) << "the field stands above the panel";
       }},
      test::screenshot_step(png),
  };
  DeckRunHooks hooks;
  hooks.started = [](DeckApp& app) {
    open_page(app, Page::Ha, Clock::now());
    ++app.ha.source;  // no server answers: the home stays as given
    app.ha.connected = true;
    app.ha.loaded = true;
    app.ha.entities = test::ha_home_entities();
  };
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  DeckConfig config = english("ha");
  config.ha_instances = {HaInstance{"s1", "home", "http://127.0.0.1:9", "t"}};
  config.ha_active = "s1";
  ASSERT_EQ(run_deck(WindowOptions{}, config, hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
  test::expect_screenshot(png);
}

TEST(TouchWindow, KeysThenImportAtOnceImportsTheTypedPath) {
  test::TempHome home;
  // Written after TempHome is set up, so it lands in the temporary home, where the typed
  // "~/p/slip" will lead.
  test::write_file(home_dir().value() / "p" / "slip" / "addon.json",
                   R"({"id":"slip","name":"Slip","version":"1.0","scope":"deck"})");
  // Finds a key by the text it types. The lambda returns a value, so it cannot use ASSERT: a
  // missing key is recorded as a failure and yields (0, 0), and the script carries on.
  auto key = [](const DeckApp& app, const char* text) {
    for (const KeyHit& h : app.keyboard.hits)
      if (h.action == KeyAction::Type && h.out.text == std::string(text)) return h.rect.GetCenter();
    ADD_FAILURE() << "no key " << text;
    return ImVec2();
  };
  test::Script s;
  s.steps = {
      {"import field", test::control_settled("##addon-import"),
       [&](DeckApp& app) {
         // The field starts with all but the last folder, so four keys complete it: "~/p/" and s,
         // l, i, p give "~/p/slip".
         app.addons.import_path_input = "~/p/";
         s.tap("##addon-import");
       }},
      {"keyboard open",
       [settled = test::control_settled("import")](DeckApp& app) mutable {
         return settled(app) && app.keyboard.open && app.keyboard.panel && !app.keyboard.hits.empty();
       },
       [&](DeckApp& app) {
         // All five taps are queued in this one frame, at the places the keys and the button have
         // now. The import must read the field only after the fourth letter; run earlier, it would
         // see "~/p/" or a part such as "~/p/sli".
         for (const char* k : {"s", "l", "i", "p"}) tap_at(key(app, k));
         tap_at(control_rect("import")->GetCenter());
       }},
      {"imported", [](DeckApp& app) { return app.toast.has_value(); },
       [](DeckApp& app) { EXPECT_EQ(app.toast->text, "addon installed: Slip"); }},
  };
  DeckRunHooks hooks;
  hooks.started = [](DeckApp& app) { open_page(app, Page::Addons, Clock::now()); };
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  ASSERT_EQ(run_deck(WindowOptions{}, english("addons"), hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
  EXPECT_TRUE(fs::exists(addons_dir() / "slip" / "addon.json")) << "the typed path was imported";
  EXPECT_FALSE(fs::exists(addons_dir() / "example")) << "not the example beneath the old pointer";
}

}  // namespace
}  // namespace vtl
