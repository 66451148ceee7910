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

  Hand& hand = r.hand;
  hand.from_hook = true;
  // A press the own keyboard holds is no press of the screen's.
  const bool pressed_before = hand.down && !r.keyboard.press_on_panel;

  // 1. Presses on the own keyboard's panel type instead of reaching the
  // toolkit, and the fingers that land there are the keyboard's until they
  // lift; the hand's record takes the rest.
  keyboard_taps(r.keyboard, events, 0, host);
  track_hand(hand, events, 0, env.now);
  // 2. A drag on a swipeable card claims the press before anything else.
  card_swipes(s, hand, events, env.now);
  // 3. The controller adds its pointer, wheel and clicks; the hand and the
  // keyboard take its clicks too.
  const std::size_t pad_events = events.size();
  pad_pointer(s, events, PadFrame{env.now, env.pad, raw.predicted_dt, screen, env.pad_live || env.capture_mode},
              r.nav, host);
  keyboard_taps(r.keyboard, events, pad_events, host);
  track_hand(hand, events, pad_events, env.now);
  // While the virtual gamepad is live, touches and presses make no gesture
  // (the toolkit still takes their taps).
  if (env.pad_live) {
    s.touch = TouchTracker{};
    s.capture_press.reset();
    return;
  }
  // 4. Touches become gestures: page drags and turns, the binds' gestures.
  touch_gestures(s, hand, events, env, screen, r.cc, pages);
  // 5. During a capture a mouse drag is a swipe.
  capture_swipes(s.capture_press, events, env, screen, host);
  // 6. On the handheld the pointer pulls the control centre and drags the page.
  deck_screen_pass(s, hand, pressed_before, events, env, screen, r.cc, pages);
}

}  // namespace vtl
