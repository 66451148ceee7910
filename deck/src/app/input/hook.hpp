#pragma once
// The raw-input hook run before every frame: the controller becomes a
// pointer, a scroll wheel and navigation buttons; touches become gestures
// (handed to the binds) and page swipes; swipeable cards are flung away; on
// the handheld's screen a pull from the top drags the control centre and a
// long press becomes a secondary click. The hook works on a plain event list
// that the input pump feeds into the toolkit afterwards. Its steps, in the
// order they run, are in hook.cpp.
#include <optional>
#include <vector>

#include "app/control_centre.hpp"
#include "app/input/hook_state.hpp"
#include "app/input/raw_event.hpp"
#include "app/osk.hpp"
#include "app/pages.hpp"
#include "app/transition.hpp"
#include "binds/bind.hpp"

namespace vtl {

struct DeckApp;

// What the hook needs of the rest of the application.
class HookHost {
 public:
  virtual ~HookHost() = default;
  virtual void handle_back() = 0;
  // The full page change; stays silent while nav.slide_quiet is set.
  virtual void go_to_page(Page page) = 0;
  virtual std::vector<Page> nav_order() = 0;
  virtual void play_cue(NavCue cue) = 0;
  // A gesture for the binds (and, when none takes it, the global swipes).
  virtual void gesture_event(const TouchGesture& g) = 0;
  virtual void request_repaint() = 0;
};

struct HookEnv {
  TimePoint now{};
  bool animations = true;
  bool pad_live = false;
  bool capture_mode = false;
  bool bind_editor_open = false;
  bool screen_full_view = false;
  bool handheld = false;  // under the handheld's compositor or on its hardware
  bool arrows = true;
  float arrow_size = 48.0f;
  ScreenRect last_screen{{0, 0}, {1280, 800}};  // when the raw input has none
  PadAxes pad;
};

struct HookRefs {
  InputHookState& input;
  Presses& hands;  // the hand's record of every pointer's press, which the kit shares
  NavState& nav;
  PageMotion& motion;
  ControlCentreState& cc;
  KeyboardState& keyboard;
};

void preprocess_raw_input(const HookRefs& refs, RawInput& raw, const HookEnv& env, HookHost& host);

// The hook on the application state, as the input pump calls it before a
// frame: the controller's sticks as the latest report has them, then the
// steps.
void preprocess_raw_input(DeckApp& app, RawInput& raw, TimePoint now);

// The packed form as the binds' gesture record.
GestureSpec gesture_spec_of(const TouchGesture& g);

}  // namespace vtl
