// The order of the raw-input hook's steps. Each step's file says what it
// does; steps.hpp says what each reads and writes.
#include "app/input/hook.hpp"

#include "app/input/steps.hpp"

namespace vtl {

void preprocess_raw_input(const HookRefs& r, RawInput& raw, const HookEnv& env, HookHost& host) {
  InputHookState& s = r.input;
  std::vector<RawEvent>& events = raw.events;
  const ScreenRect screen = raw.screen_rect.value_or(env.last_screen);
  PageTurns pages{r.motion, r.nav, host, content_width(screen.width(), env.arrows, env.arrow_size),
                  MotionEnv{env.now, env.animations}};

  // 1. Presses on the own keyboard's panel type instead of reaching the toolkit.
  keyboard_taps(r.keyboard, events, 0, host);
  // 2. A drag on a swipeable card claims the press before anything else.
  card_swipes(s, events, env.now);
  // 3. The controller adds its pointer, wheel and clicks; the keyboard takes its clicks too.
  const std::size_t pad_events = events.size();
  pad_pointer(s, events, PadFrame{env.now, env.pad, raw.predicted_dt, screen, env.pad_live || env.capture_mode},
              r.nav, host);
  keyboard_taps(r.keyboard, events, pad_events, host);
  // While the virtual gamepad is live, touches and presses make nothing.
  if (env.pad_live) {
    s.touch = TouchTracker{};
    s.capture_press.reset();
    s.deck_press.reset();
    return;
  }
  // 4. Touches become gestures: page drags and turns, the binds' gestures.
  touch_gestures(s, events, env, screen, r.cc, pages);
  // 5. During a capture a mouse drag is a swipe.
  capture_swipes(s.capture_press, events, env, screen, host);
  // 6. On the handheld the pointer pulls the control centre and drags the page.
  deck_screen_pass(s, events, env, screen, r.cc, pages);
}

}  // namespace vtl
