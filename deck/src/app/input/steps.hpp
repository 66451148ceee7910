#pragma once
// The steps of the raw-input hook, each in a file of its own; hook.cpp runs
// them in order. A step gets only what it reads (const) and what it writes.
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "app/input/hook.hpp"

namespace vtl {

// The page turns that the touch gestures and the deck-screen pass share.
struct PageTurns {
  PageMotion& motion;
  NavState& nav;
  HookHost& host;
  float width = 1;  // the pages' content width, points
  MotionEnv clock;

  std::optional<Page> adjacent(int step) const;
  PageSwitchFn go() const;  // the host's page change
  void end_drag();
  // The page follows a finger or the pointer moved by (dx, dy) points.
  void drag(float dx, float dy);
  // Left goes forward, right goes back; velocity in points per second.
  void turn(bool forward, float velocity);
  // A new press: a running slide ends at once, quietly.
  void finish_slide_now();
  // The page swipe at the release of a pointer press moved dx points, held
  // `secs` (none when unreadable). Held off for a moment after the last
  // gesture, so that a finger's touch and its pointer turn the page once.
  void release(float dx, std::optional<double> secs, bool taken,
               const std::optional<std::pair<TouchGesture, TimePoint>>& last_gesture);
};

// The presses' facts in the hand's record, event by event from `from` on:
// where each pointer and finger went down and when, the farthest it went
// (the lift's own move included), the lift; each pointer and touch event is
// marked with its press (`press`). Runs before the steps that read it, over
// the same events, and every step judges an event by the press it is marked
// with.
void track_hand(Presses& hands, std::vector<RawEvent>& events, std::size_t from, TimePoint now);

// Presses on the own keyboard's panel become the keys' text and key events;
// looks at the events from `from` on. The keyboard takes every press that
// goes down on the shown panel (the pointer's and each finger's), and holds
// it until it lifts, wherever it goes and whether the keyboard closes
// meanwhile: its events never reach the toolkit nor the later steps, and a
// key types when the tap rule says the pointer's lift is a tap. Host: the
// repaint after a key.
void keyboard_taps(KeyboardState& kb, Presses& hands, std::vector<RawEvent>& events, std::size_t from,
                   HookHost& host);

// Drags that begin on a registered card and turn horizontal fling it. Reads
// `swipe_cards`; writes `card_drag` and `card_swipes`; a drag that turns
// horizontal takes its press (a card swipe).
void card_swipes(InputHookState& s, Presses& hands, const std::vector<RawEvent>& events, TimePoint now);

// The controller as a pointer, a wheel and navigation buttons: appends the
// pointer's and the wheel's events. Reads and empties `nav_code_queue`;
// writes the `pointer_*` fields. Frozen (the queue only emptied) while the
// virtual gamepad is live or a capture runs.
struct PadFrame {
  TimePoint now{};
  PadAxes pad;
  float dt = 1.0f / 60.0f;  // seconds
  ScreenRect screen;
  bool frozen = false;
};
// Page changes read `nav` as each button finds it.
void pad_pointer(InputHookState& s, std::vector<RawEvent>& events, const PadFrame& pad, const NavState& nav,
                 HookHost& host);

// The fingers of the frame's touch events. `began`: a first finger landed
// (a new gesture); `ended`: the gestures whose last finger lifted, with the
// lifting finger's horizontal speed in points per second and the presses
// its fingers made.
struct EndedTouch {
  std::optional<TouchGesture> gesture;
  float velocity = 0;
  std::vector<std::uint32_t> presses;
};
struct TouchFrame {
  bool began = false;
  std::vector<EndedTouch> ended;
  // While fingers are down: their mean's movement since the start, points.
  std::optional<ImVec2> movement;
};
TouchFrame track_touches(TouchTracker& t, const std::vector<RawEvent>& events, const ScreenRect& screen, TimePoint now,
                         bool capture_mode);

// What the touch gestures do: the page follows the fingers and turns at a
// one-finger swipe while nothing else holds their presses; other gestures go
// to the binds (and are captured while a capture runs); a swipe up closes the
// open control centre. Writes `touch` and `last_gesture`; takes the fingers'
// presses for the page's drag and turn and for a gesture used up.
void touch_gestures(InputHookState& s, Presses& hands, const std::vector<RawEvent>& events, const HookEnv& env,
                    const ScreenRect& screen, ControlCentreState& cc, PageTurns& pages);

// While a capture runs, a mouse drag is captured as a one-finger swipe.
// Writes `capture_press`.
void capture_swipes(std::optional<std::uint32_t>& capture_press, const Presses& hands,
                    const std::vector<RawEvent>& events, const HookEnv& env, const ScreenRect& screen,
                    HookHost& host);

// On the handheld's screen: a pull from the top band drags the control
// centre, the pointer drags and turns the page, a long press adds a
// secondary click. Reads each pointer event's press (its facts and owner)
// and `last_gesture`; takes the press for the pull, the page's drag and a
// long press; adds events.
void deck_screen_pass(InputHookState& s, Presses& hands, std::vector<RawEvent>& events, const HookEnv& env,
                      const ScreenRect& screen, ControlCentreState& cc, PageTurns& pages);

// The seconds from `from` to `now`; none when the clock went back.
std::optional<double> elapsed_sec(TimePoint from, TimePoint now);

}  // namespace vtl
