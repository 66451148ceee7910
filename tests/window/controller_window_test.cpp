// The real window driven by the deck's controller alone, its reports read
// from a stand-in for the raw HID node: the left stick moves the pointer,
// A clicks a text field and then the own keyboard's keys and "done"; a
// finger types on a key it went down and came up on, and a finger slid
// from the field onto a key types nothing; and the gamepad page with the left stick held up (screenshots kept).
#define IMGUI_DEFINE_MATH_OPERATORS
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "addons/addons.hpp"
#include "app/deck_app.hpp"
#include "app/input/pump.hpp"
#include "app/osk.hpp"
#include "app/window.hpp"
#include "config/config_json.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_controller.hpp"
#include "support/fake_programs.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"

namespace vtl {
namespace {

DeckConfig english(const std::string& page) {
  DeckConfig config = default_deck_config();
  config.lang = "en";
  config.last_page = page;
  return config;
}

constexpr const char* kField = "##addon-import";

std::optional<ImVec2> key_centre(const DeckApp& app, std::string_view text) {
  for (const KeyHit& h : app.keyboard.hits)
    if ((h.action == KeyAction::Type && h.out.text == std::string(text)) ||
        (text == "done" && h.action == KeyAction::Done))
      return h.rect.GetCenter();
  return std::nullopt;
}

// Steers the pointer with the left stick towards a point; ready once the
// pointer is on it and the stick is back at rest.
std::function<bool(DeckApp&)> pointer_onto(test::FakeDeckController& pad, std::function<std::optional<ImVec2>(DeckApp&)> where) {
  return [&pad, where](DeckApp& app) {
    const auto target = where(app);
    if (!target) return false;
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    const ImVec2 at = app.hook.pointer_shown ? app.hook.pointer_pos : ImVec2(screen.x / 2, screen.y / 2);
    const float dx = target->x - at.x, dy = target->y - at.y;
    // Past the dead zone, harder the farther it is.
    auto push = [](float d) { return std::fabs(d) < 3 ? 0.0f : std::copysign(0.22f + std::min(std::fabs(d) / 200, 0.78f), d); };
    const test::DeckControls c{.lx = push(dx), .ly = -push(dy)};
    pad.hold(c);
    return c.lx == 0 && c.ly == 0 && app.pad_axes.lx == 0 && app.pad_axes.ly == 0 && app.hook.pointer_shown;
  };
}

// A press of A and its release, a report each.
void press_a(test::Script& s, test::FakeDeckController& pad, const char* what) {
  s.steps.push_back({what, [](DeckApp&) { return true; }, [&pad](DeckApp&) { pad.hold({.a = true}); }});
  s.steps.push_back({"A pressed", [](DeckApp& app) { return app.binds.held_codes.contains(304); },
                     [&pad](DeckApp&) { pad.hold({}); }});
}

std::function<std::optional<ImVec2>(DeckApp&)> key(const char* text) {
  return [text](DeckApp& app) { return key_centre(app, text); };
}

std::function<bool(DeckApp&)> typed(const char* text) {
  return [text](DeckApp& app) { return app.addons.import_path_input == text; };
}

// The pointer onto the import field and A: the own keyboard opens (Steam's
// cannot be started here) and stays still.
void open_keyboard_by_controller(test::Script& s, test::FakeDeckController& pad) {
  s.steps.push_back({"pointer on the field", pointer_onto(pad, [settled = test::control_settled(kField)](DeckApp& app) mutable {
                       return settled(app) ? control_rect(kField).value().GetCenter() : std::optional<ImVec2>();
                     }),
                     [](DeckApp&) {}});
  press_a(s, pad, "A on the field");
  s.steps.push_back({"keyboard open and still",
                     [last = std::optional<ImRect>()](DeckApp& app) mutable {
                       const auto panel = app.keyboard.open ? app.keyboard.panel : std::nullopt;
                       const bool still = panel && last && panel->Min.y == last->Min.y && !app.keyboard.hits.empty();
                       last = panel;
                       return still && ImGui::GetIO().WantTextInput;
                     },
                     [](DeckApp&) {}});
}

// Runs the script on the add-ons page with the controller attached; the
// import field then holds the two letters typed.
void run_on_addons_page(test::Script& s, test::FakeDeckController& pad) {
  DeckRunHooks hooks;
  hooks.started = [&](DeckApp& app) {
    pad.attach(app);
    open_page(app, Page::Addons, Clock::now());
  };
  std::string field;
  hooks.frame_done = [&](DeckApp& app) {
    s.frame(app);
    field = app.addons.import_path_input;
  };
  ASSERT_EQ(run_deck(WindowOptions{}, english("addons"), hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at() << " (field holds \"" << field << "\")";
  EXPECT_EQ(field, "hi");
}

TEST(ControllerWindow, AClicksTheFieldTheKeysAndDone) {
  test::TempHome home;
  test::FakePrograms programs(test::FakePrograms::PathMode::Only);
  test::FakeDeckController pad;
  const auto png = test::fresh_shot("keyboard-typed-by-controller.png");
  test::Script s;
  open_keyboard_by_controller(s, pad);
  s.steps.push_back({"pointer on h", pointer_onto(pad, key("h")), [](DeckApp&) {}});
  press_a(s, pad, "A on h");
  s.steps.push_back({"h typed", typed("h"), [](DeckApp&) {}});
  s.steps.push_back({"pointer on i", pointer_onto(pad, key("i")), [](DeckApp&) {}});
  press_a(s, pad, "A on i");
  s.steps.push_back({"i typed", typed("hi"), [](DeckApp&) {}});
  s.steps.push_back(test::screenshot_step(png));
  s.steps.push_back({"pointer on done", pointer_onto(pad, key("done")), [](DeckApp&) {}});
  press_a(s, pad, "A on done");
  s.steps.push_back({"keyboard closed", [](DeckApp& app) { return !app.keyboard.open; }, [](DeckApp&) {}});
  run_on_addons_page(s, pad);
  test::expect_screenshot(png);
}

TEST(ControllerWindow, AFingerSlidOntoAKeyTypesNothingAndTapsOnKeysType) {
  test::TempHome home;
  test::FakePrograms programs(test::FakePrograms::PathMode::Only);
  test::FakeDeckController pad;
  test::Script s;
  open_keyboard_by_controller(s, pad);
  // Down on the field, across onto a key, up there: a frame each. The key
  // was not where the press began, so it types nothing.
  s.steps.push_back({"finger down on the field", [](DeckApp&) { return true; }, [](DeckApp&) {
                       test::push_finger(SDL_FINGERDOWN, control_rect(kField).value().GetCenter());
                     }});
  s.steps.push_back({"finger onto the key", [](DeckApp& app) { return key_centre(app, "h").has_value(); },
                     [](DeckApp& app) { test::push_finger(SDL_FINGERMOTION, *key_centre(app, "h")); }});
  s.steps.push_back({"finger up on the key", [](DeckApp&) { return true; },
                     [](DeckApp& app) { test::push_finger(SDL_FINGERUP, *key_centre(app, "h")); }});
  s.steps.push_back({"slide taken", [](DeckApp&) { return !toolkit_input_pending(); }, [](DeckApp& app) {
                       EXPECT_EQ(app.addons.import_path_input, "") << "the slid finger typed nothing";
                       EXPECT_TRUE(app.keyboard.open);
                     }});
  // Down and up on the key itself: it types.
  auto tap_on = [&s](const char* k, std::function<bool(DeckApp&)> then) {
    s.steps.push_back({"finger down on the key", [k](DeckApp& app) { return key_centre(app, k).has_value(); },
                       [k](DeckApp& app) { test::push_finger(SDL_FINGERDOWN, *key_centre(app, k)); }});
    s.steps.push_back({"finger up on the key", [](DeckApp&) { return true; },
                       [k](DeckApp& app) { test::push_finger(SDL_FINGERUP, *key_centre(app, k)); }});
    s.steps.push_back({k, std::move(then), [](DeckApp&) {}});
  };
  tap_on("h", typed("h"));
  tap_on("i", typed("hi"));
  tap_on("done", [](DeckApp& app) { return !app.keyboard.open; });
  run_on_addons_page(s, pad);
}

TEST(ControllerWindow, GamepadPageWithTheLeftStickHeldUp) {
  test::TempHome home;
  test::FakeDeckController pad;
  const auto png = test::fresh_shot("gamepad-left-stick-up.png");
  test::Script s;
  s.steps = {
      {"page drawn", test::control_settled("deck drawing"), [&pad](DeckApp&) { pad.hold({.ly = 1}); }},
      {"stick up",
       [frames = 0](DeckApp& app) mutable {
         frames = app.input.feed.input_snapshot.ly > 0.99f ? frames + 1 : 0;
         return frames > 12;  // past the knob's travel
       },
       [](DeckApp&) {}},
      test::screenshot_step(png),
  };
  DeckRunHooks hooks;
  hooks.started = [&](DeckApp& app) {
    pad.attach(app);
    open_page(app, Page::Gamepad, Clock::now());
  };
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  ASSERT_EQ(run_deck(WindowOptions{}, english("gamepad"), hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
  test::expect_screenshot(png);
}

}  // namespace
}  // namespace vtl
