// The real window's input as the app's own platform step hands it to the
// toolkit: a finger at a control's window pixels reaches the control at any
// zoom, also in the first frame after the zoom changed; and with the window
// focused the controller's pointer stays where the controller put it while
// the desktop's mouse rests elsewhere.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <optional>

#include "app/deck_app.hpp"
#include "app/input/pump.hpp"
#include "app/window.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_controller.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"
#include "support/x_display.hpp"

namespace vtl {
namespace {

constexpr const char* kField = "##addon-import";

DeckConfig english_at(float ui_scale) {
  DeckConfig config = default_deck_config();
  config.lang = "en";
  config.ui_scale = ui_scale;
  return config;
}

// A finger on the import field, aimed in window pixels from where the field
// stands in points: once the window runs at `start`, or in the frame after
// the zoom moved from `start` to `then`. The field takes the focus.
TEST(PlatformWindow, AFingerReachesTheControlUnderItAtAnyZoom) {
  const struct {
    const char* what;
    float start, then;
  } cases[] = {
      {"zoomed from the start", 1.5f, 1.5f},
      {"the first frame after zooming in", 1.0f, 1.5f},
      {"the first frame after zooming out", 1.5f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempHome home;
    test::Script s;
    ImVec2 aimed{};  // points
    auto tap_field = [&](DeckApp&) {
      const ImRect field = *control_rect(kField);
      // Near its left end: the field may grow with a wider window.
      aimed = ImVec2(field.Min.x + 12, field.GetCenter().y);
      const ImVec2 px(aimed.x * ui_zoom(), aimed.y * ui_zoom());
      test::push_finger(SDL_FINGERDOWN, px);
      s.lift_at = px;
    };
    s.steps.push_back({"field drawn", test::control_settled(kField), [&](DeckApp& app) {
                         app.config.ui_scale = c.then;
                         if (c.then == c.start) tap_field(app);
                       }});
    if (c.then != c.start) {
      // The tick has just moved the zoom; this frame was still drawn at the old one.
      s.steps.push_back({"zoom moved", [&](DeckApp&) { return std::fabs(ui_zoom() - c.then) < 1e-4f; }, tap_field});
    }
    // Once the toolkit has taken the whole tap and drawn after it.
    s.steps.push_back({"tap taken",
                       [settled = 0](DeckApp&) mutable {
                         return ImGui::GetIO().WantTextInput || (!toolkit_input_pending() && ++settled > 2);
                       },
                       [&](DeckApp&) {
                         EXPECT_TRUE(ImGui::GetIO().WantTextInput) << "the field took the tap";
                         EXPECT_TRUE(control_rect(kField)->Contains(aimed)) << "the field stands where it was aimed at";
                       }});
    DeckRunHooks hooks;
    hooks.started = [](DeckApp& app) { open_page(app, Page::Addons, Clock::now()); };
    hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
    ASSERT_EQ(run_deck(WindowOptions{}, english_at(c.start), hooks), 0);
    EXPECT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
  }
}

// Under X11 the window is really focused and the desktop has a mouse of its
// own; the window test process picks that driver on a private display.
class PlatformOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb_.running()) GTEST_SKIP() << xvfb_.why();
    display_.emplace("DISPLAY", xvfb_.name());
    driver_.emplace("SDL_VIDEODRIVER", "x11");
  }
  // Room around the centred window for the desktop's mouse.
  test::XvfbDisplay xvfb_{1600, 1000};
  std::optional<test::ScopedEnv> display_, driver_;
};

TEST_F(PlatformOnX, TheControllersPointerStaysWhileTheDesktopMouseRestsOutsideTheFocusedWindow) {
  test::TempHome home;
  test::FakeDeckController pad;
  test::Script s;
  ImVec2 rested{};
  int still_frames = 0;
  s.steps = {
      {"focused",
       [&](DeckApp&) {
         SDL_Window* window = SDL_GL_GetCurrentWindow();
         if (SDL_GetKeyboardFocus() == window) return true;
         SDL_SetWindowInputFocus(window);
         return false;
       },
       [&](DeckApp&) {
         // The desktop's mouse in a corner of the screen, outside the window.
         SDL_WarpMouseGlobal(5, 5);
         pad.hold({.lx = 0.6f});
       }},
      {"pointer moved", [](DeckApp& app) { return app.hook.pointer_shown && app.hook.pointer_pos.x > 900; },
       [&](DeckApp&) { pad.hold({}); }},
      {"stick at rest", [](DeckApp& app) { return app.pad_axes.lx == 0; },
       [&](DeckApp& app) { rested = app.hook.pointer_pos; }},
      {"pointer still",
       [&](DeckApp&) {
         const ImVec2 at = ImGui::GetIO().MousePos;
         // The toolkit keeps whole points.
         const bool kept = std::fabs(at.x - rested.x) <= 1.0f && std::fabs(at.y - rested.y) <= 1.0f;
         if (!kept)
           ADD_FAILURE() << "after " << still_frames << " frames the pointer is at " << at.x << ", " << at.y
                         << " instead of " << rested.x << ", " << rested.y;
         return !kept || ++still_frames >= 30;
       },
       [](DeckApp&) {}},
  };
  DeckRunHooks hooks;
  hooks.started = [&](DeckApp& app) { pad.attach(app); };
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  ASSERT_EQ(run_deck(WindowOptions{}, english_at(1.0f), hooks), 0);
  EXPECT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
}

}  // namespace
}  // namespace vtl
