// The hook on the application: what it reads of DeckApp and how its host
// calls reach the rest of the app.
#include <cmath>

#include "app/deck_app.hpp"
#include "app/input/hook.hpp"
#include "app/window.hpp"
#include "binds/bind_match.hpp"
#include "input/input_feed.hpp"
#include "input/touch_sources.hpp"
#include "theme/hand.hpp"
#include "theme/widgets.hpp"

namespace vtl {

namespace {

// Made for a single hook run: it borrows the app and fixes one time, so callbacks of the same
// frame agree on now.
class AppHookHost final : public HookHost {
 public:
  AppHookHost(DeckApp& app, TimePoint now) : app_(app), now_(now) {}
  // The vtl:: is needed here and below, as the member hides the free function of the same name;
  // request_repaint without it would call itself forever.
  void handle_back() override { vtl::handle_back(app_, now_); }
  void go_to_page(Page page) override { open_page(app_, page, now_); }
  std::vector<Page> nav_order() override { return vtl::nav_order(app_); }
  void play_cue(NavCue cue) override {
    if (app_.services.play_cue)
      app_.services.play_cue(app_.config, cue == NavCue::Navigate ? SoundCue::Navigate : SoundCue::Back);
  }
  void gesture_event(const TouchGesture& g) override {
    // Recorded before any bind sees it, so the deck-screen pass later in the same frame already
    // finds it when it releases a page drag.
    app_.hook.last_gesture = std::make_pair(g, now_);
    handle_input_event(app_, InputEvent{InputEvent::Gesture{gesture_spec_of(g)}}, now_);
  }
  void request_repaint() override { vtl::request_repaint(); }

 private:
  DeckApp& app_;
  TimePoint now_;
};

// The toolkit's main viewport in points, rounded to 1/32 point.
ScreenRect viewport_rect() {
  constexpr float kGridStepsPerPt = 32.0f;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  // For example 100.02 × 32 = 3200.64 rounds to 3201, giving 100.03125.
  const auto grid = [](float v) { return std::round(v * kGridStepsPerPt) / kGridStepsPerPt; };
  return ScreenRect{{grid(vp->Pos.x), grid(vp->Pos.y)}, {grid(vp->Pos.x + vp->Size.x), grid(vp->Pos.y + vp->Size.y)}};
}

}  // namespace

void preprocess_raw_input(DeckApp& app, RawInput& raw, TimePoint now) {
  // Every touch the window got, the keyboard's too: a touchscreen gesture
  // of the input threads then stands down.
  note_window_touches(app.input.touch_sources, raw.events, now);
  app.pad_axes = pad_axes_from_snapshot(app.input.feed.input_snapshot);
  const ThemeCfg& theme = app.config.style;
  HookEnv env;
  env.now = now;
  env.animations = theme.animations;
  env.pad_live = app.link.pad_live;
  env.capture_mode = app.binds.capture_mode;
  env.bind_editor_open = app.binds.bind_editor.has_value();
  env.screen_full_view = app.share.screen_full_view;
  env.handheld = is_handheld();
  env.arrows = theme.arrows;
  env.arrow_size = theme.arrow_size;
  // Without a toolkit context there is no viewport to ask, so HookEnv's default rectangle stays;
  // the steps use either only when the raw input brings no screen_rect.
  if (ImGui::GetCurrentContext()) env.last_screen = viewport_rect();
  env.pad = app.pad_axes;
  AppHookHost host(app, now);
  preprocess_raw_input(HookRefs{app.hook, press_record(), app.nav, app.motion, app.cc, app.keyboard}, raw, env, host);
}

GestureSpec gesture_spec_of(const TouchGesture& g) {
  GestureSpec spec;
  spec.kind = g.kind;
  spec.fingers = g.fingers;
  // The cast carries the number over unchanged, so both enums must number their directions alike;
  // None, as for a tap, leaves spec.dir at its default.
  if (g.dir != SwipeDir::None) spec.dir = static_cast<GestureDir>(static_cast<std::uint8_t>(g.dir));
  // Source 2, the touchscreen, matches neither test and leaves spec.pad untouched.
  if (g.source == 0) spec.pad = PadSide::Left;
  if (g.source == 1) spec.pad = PadSide::Right;
  return spec;
}

}  // namespace vtl
