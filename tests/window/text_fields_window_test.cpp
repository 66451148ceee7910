// Every text field of the app in the real window, tapped as a person taps
// it (the mouse, a finger lifted as the keyboard opens or once it stands,
// a finger where Steam's keyboard starts) and then typed into: it holds
// exactly what was typed, with the deck's own keyboard open, or closed
// where Steam's keyboard took over. The tap that opens the keyboard must
// not type the key that comes to lie under it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/deck_app.hpp"
#include "app/field_follow.hpp"
#include "app/input/pump.hpp"
#include "app/osk.hpp"
#include "app/pages.hpp"
#include "app/window.hpp"
#include "binds/binds_model.hpp"
#include "config/config_json.hpp"
#include "support/fake_programs.hpp"
#include "support/ha_home_fixture.hpp"
#include "support/item_ledger.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"

namespace vtl {
namespace {

struct FieldCase {
  const char* name;   // the test's name
  const char* label;  // as the field is handed to the toolkit
  Page page;
  // Either may be empty; together they show the field, empty.
  std::function<void(DeckConfig&)> configure;
  std::function<void(DeckApp&)> show;
  std::function<std::string(const DeckApp&)> text;  // what the field holds
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

void seed_home(DeckConfig& config) {
  config.ha_instances = {HaInstance{"s1", "home", "http://127.0.0.1:9", "t"}};
  config.ha_active = "s1";
}

const FieldCase kFields[] = {
    {"HaSearch", "##ha-search", Page::Ha, seed_home,
     [](DeckApp& app) {
       ++app.ha.source;  // no server answers: the home stays as given
       app.ha.connected = true;
       app.ha.loaded = true;
       app.ha.entities = test::ha_home_entities();
     },
     [](const DeckApp& app) { return app.ha.search; }},
    {"HaServerName", "##ha_name", Page::Ha, {}, {}, [](const DeckApp& app) { return app.ha.form_name; }},
    {"HaServerToken", "##ha_token", Page::Ha, {}, {}, [](const DeckApp& app) { return app.ha.form_token; }},
    {"PairAddress", "##pair_address", Page::Computers, {},
     [](DeckApp& app) {
       app.link.pair_form_open = true;
       app.link.pair_address.clear();
     },
     [](const DeckApp& app) { return app.link.pair_address; }},
    {"PairName", "##pair_name", Page::Computers, {},
     [](DeckApp& app) {
       app.link.pair_form_open = true;
       app.link.pair_name.clear();
     },
     [](const DeckApp& app) { return app.link.pair_name; }},
    {"PairPassword", "##pair_password", Page::Computers, {}, [](DeckApp& app) { app.link.pair_form_open = true; },
     [](const DeckApp& app) { return app.link.pair_password; }},
    {"BindName", "##bind-name", Page::Binds, {},
     [](DeckApp& app) {
       app.binds.bind_editor = new_bind_editor();
       app.binds.bind_editor->name.clear();
     },
     [](const DeckApp& app) { return app.binds.bind_editor ? app.binds.bind_editor->name : "(no editor)"; }},
    {"DeckName", "##deck_name", Page::Settings, {}, [](DeckApp& app) { app.settings.deck_name_input.clear(); },
     [](const DeckApp& app) { return app.settings.deck_name_input; }},
    {"UpdateRemote", "##update-remote", Page::Settings, [](DeckConfig& c) { c.update_remote.clear(); }, {},
     [](const DeckApp& app) { return app.config.update_remote; }},
    {"ClockCaption", "##clock-caption", Page::Clock, [](DeckConfig& c) { c.clock.caption.clear(); }, {},
     [](const DeckApp& app) { return app.config.clock.caption; }},
    {"AddonImport", "##addon-import", Page::Addons, {}, {},
     [](const DeckApp& app) { return app.addons.import_path_input; }},
    {"StoreLink", "##store-link", Page::Addons, {}, {}, [](const DeckApp& app) { return app.addons.store_link_input; }},
    {"PackName", "##pack-name", Page::Theme, {}, {}, [](const DeckApp& app) { return app.look.pack_name_text; }},
    {"CssImportPath", "##import-path", Page::Theme, {}, {}, [](const DeckApp& app) { return app.look.import_path_text; }},
};

enum class Device { Mouse, Finger };

struct Way {
  const char* what;
  Device device;
  bool steam = false;          // Steam's keyboard can be started
  bool lift_standing = false;  // held until the keyboard stands, not only opens
};

const Way kWays[] = {
    {"mouse, released as the keyboard opens", Device::Mouse},
    {"finger, lifted as the keyboard opens", Device::Finger},
    {"finger, lifted once the keyboard stands", Device::Finger, false, true},
    {"finger, Steam's keyboard", Device::Finger, true},
};

constexpr const char* kTyped = "kit";

void press(Device d, ImVec2 at, bool down) {
  if (d == Device::Finger) return test::push_finger(down ? SDL_FINGERDOWN : SDL_FINGERUP, at);
  test::push_mouse_button(at, down);
}

std::optional<ImVec2> key_centre(const KeyboardState& kb, char c) {
  for (const KeyHit& h : kb.hits)
    if (h.action == KeyAction::Type && h.out.text == std::string(1, c)) return h.rect.GetCenter();
  return std::nullopt;
}

class TextFieldsWindow : public ::testing::TestWithParam<FieldCase> {};

TEST_P(TextFieldsWindow, OneTapThenTypingLeavesExactlyTheTypedText) {
  const FieldCase& field = GetParam();
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.what);
    test::TempHome home;
    std::optional<test::FakePrograms> steam;
    if (way.steam) {
      steam.emplace();
      steam->add("steam");
    }
    test::ItemLedger ledger;
    auto rect = [&] { return ledger.rect_of(field.label); };
    // The field stands still in sight, clear of the navigation bar, and
    // inside the window: a page still sliding in can stand still off it.
    auto in_view = [&, last = std::optional<ImRect>()](DeckApp&) mutable {
      const auto r = rect();
      const bool still = r && last && r->Min.y == last->Min.y && r->Min.x == last->Min.x;
      last = r;
      if (r && r->Max.y > 660) test::push_wheel_down();
      return still && r->Max.y <= 660 && r->Min.x >= 0 && r->Max.x <= ImGui::GetIO().DisplaySize.x;
    };
    auto standing = [&, last = std::optional<ImRect>()](DeckApp& app) mutable {
      const auto r = rect();
      const bool still = r && last && r->Min.y == last->Min.y;
      last = r;
      return still && app.keyboard.open && app.keyboard.panel && r->Max.y <= app.keyboard.panel->Min.y;
    };
    // The panel drawn at the same place two frames running.
    auto panel_still = [&, last = std::optional<ImRect>()](DeckApp& app) mutable {
      const auto p = app.keyboard.open ? app.keyboard.panel : std::nullopt;
      const bool still = p && last && p->Min.y == last->Min.y;
      last = p;
      return still;
    };
    ImVec2 at;
    std::string typed_at_lift;
    test::Script s;
    s.steps.push_back({"field in view", in_view, [&](DeckApp&) {
                         at = rect()->GetCenter();
                         press(way.device, at, true);
                       }});
    // The finger stays down until the field has the focus and the keyboard
    // opens (or stands); it lifts at once, on the spot where it went down.
    std::function<bool(DeckApp&)> held = [](DeckApp& app) { return app.keyboard.open; };
    if (way.steam) held = [](DeckApp&) { return ImGui::GetIO().WantTextInput; };
    // Held until the panel stands and the page has done what it does under
    // the finger: the field above the panel, or no scroll asked for yet.
    if (way.lift_standing)
      held = [&](DeckApp& app) {
        const auto r = rect();
        const bool above = r && app.keyboard.panel && r->Max.y <= app.keyboard.panel->Min.y;
        return panel_still(app) && (above || field_follow(ImGui::GetCurrentContext()).lifted.empty());
      };
    s.steps.push_back({"held", held, [&](DeckApp&) { press(way.device, at, false); }});
    if (way.steam) {
      s.steps.push_back({"text", [](DeckApp&) { return !toolkit_input_pending(); },
                         [&](DeckApp& app) {
                           typed_at_lift = field.text(app);
                           test::push_text(kTyped);
                         }});
    } else {
      s.steps.push_back({"keyboard stands after the lift",
                         [&](DeckApp& app) { return !rect() || standing(app); },
                         [&](DeckApp& app) {
                           typed_at_lift = field.text(app);
                           if (rect()) return;
                           ADD_FAILURE() << "the field went away at the lift, holding \"" << typed_at_lift << "\"";
                           s.next = s.steps.size() - 1;  // nothing left to type into
                         }});
      for (const char* c = kTyped; *c; ++c) {
        auto key_at = std::make_shared<ImVec2>();
        s.steps.push_back({"key down", [](DeckApp&) { return !toolkit_input_pending(); },
                           [&, key_at, c](DeckApp& app) {
                             const auto k = key_centre(app.keyboard, *c);
                             ASSERT_TRUE(k) << "no key " << *c;
                             *key_at = *k;
                             press(way.device, *k, true);
                           }});
        s.steps.push_back({"key up", [](DeckApp&) { return true; },
                           [&, key_at](DeckApp&) { press(way.device, *key_at, false); }});
      }
    }
    s.steps.push_back({"typed", [](DeckApp&) { return !toolkit_input_pending(); },
                       [&](DeckApp& app) {
                         EXPECT_EQ(typed_at_lift, "") << "the tap on the field typed nothing";
                         EXPECT_EQ(field.text(app), kTyped);
                         EXPECT_TRUE(ImGui::GetIO().WantTextInput) << "the field keeps the focus";
                         EXPECT_EQ(app.keyboard.open, !way.steam) << "the own keyboard stays open, unless Steam's took over";
                       }});

    DeckConfig config = default_deck_config();
    config.lang = "en";
    config.last_page = std::string(page_id(field.page));
    if (field.configure) field.configure(config);
    DeckRunHooks hooks;
    hooks.started = [&](DeckApp& app) {
      open_page(app, field.page, Clock::now());
      if (field.show) field.show(app);
    };
    hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
    ASSERT_EQ(run_deck(WindowOptions{}, config, hooks), 0);
    ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
    if (steam) {
      EXPECT_FALSE(steam->wait_for_calls("steam").empty()) << "Steam was asked for its keyboard";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryField, TextFieldsWindow, ::testing::ValuesIn(kFields),
                         [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vtl
