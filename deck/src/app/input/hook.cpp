// The order of the raw-input hook's steps. Each step's file says what it
// does; steps.hpp says what each reads and writes.
#include "app/input/hook.hpp"

#include "app/input/steps.hpp"

namespace vtl {

namespace {

// The presses the toolkit is told of, for the kit to follow it through them.
void hand_to_toolkit(Presses& hands, const std::vector<RawEvent>& events) {
  for (const RawEvent& e : events)
    if (is_primary_press(e)) hands.handed(e.press);
}

}  // namespace

void preprocess_raw_input(const HookRefs& r, RawInput& raw, const HookEnv& env, HookHost& host) {
  InputHookState& s = r.input;
  std::vector<RawEvent>& events = raw.events;
  const ScreenRect screen = raw.screen_rect.value_or(env.last_screen);
  PageTurns pages{r.motion, r.nav, host, content_width(screen.width(), env.arrows, env.arrow_size),
                  MotionEnv{env.now, env.animations}};

  Presses& hands = r.hands;
  hands.from_hook = true;
  hands.forget_old();

  // 1. The hand's record takes every press, event by event; presses on the
  // own keyboard's panel are the keyboard's until they lift, and type
  // instead of reaching the toolkit.
  track_hand(hands, events, 0, env.now);
  keyboard_taps(r.keyboard, hands, events, 0, host);
  // 2. A drag on a swipeable card claims the press before anything else.
  card_swipes(s, hands, events, env.now);
  // 3. The controller adds its pointer, wheel and clicks; the hand and the
  // keyboard take its clicks too.
  const std::size_t pad_events = events.size();
  pad_pointer(s, events, PadFrame{env.now, env.pad, raw.predicted_dt, screen, env.pad_live || env.capture_mode},
              r.nav, host);
  track_hand(hands, events, pad_events, env.now);
  keyboard_taps(r.keyboard, hands, events, pad_events, host);
  // While the virtual gamepad is live, touches and presses make no gesture
  // (the toolkit still takes their taps).
  if (env.pad_live) {
    s.touch = TouchTracker{};
    s.capture_press.reset();
    hand_to_toolkit(hands, events);
    return;
  }
  // 4. Touches become gestures: page drags and turns, the binds' gestures.
  touch_gestures(s, hands, events, env, screen, r.cc, pages);
  // 5. During a capture a mouse drag is a swipe.
  capture_swipes(s.capture_press, hands, events, env, screen, host);
  // 6. On the handheld the pointer pulls the control centre and drags the page.
  deck_screen_pass(s, hands, events, env, screen, r.cc, pages);
  hand_to_toolkit(hands, events);
}

}  // namespace vtl
