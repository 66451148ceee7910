#pragma once
// What the hand holds: the one record of the primary press, from the moment
// it goes down until the next press begins, and the one rule that says
// whether it tapped a control.
//
// The input hook writes the press's facts as the raw events come (where it
// went down and when, how far it went, the lift), and the press's owner when
// one of its steps takes it (a card swipe, a touch gesture, the control
// centre's pull, the page's drag, a long press). The kit's controls write the
// owner as they take the pointer; the toolkit's own items (fields, scroll
// bars) are read into it once at the end of every frame. A toolkit run
// without the hook (a headless test) has the press's facts read from the
// toolkit's input at the start of every frame instead.
#include <imgui.h>

#include <chrono>
#include <cstdint>
#include <optional>

namespace vtl {

// A press that never goes farther than this from where it went down is
// still: the toolkit's drag threshold (set from it at every frame's start),
// and the hook's distance past which a release moves the pointer first.
inline constexpr float kStillRadiusPt = 6.0f;
// A still press held this long is a long press (a secondary click on the
// handheld), and its release taps nothing.
inline constexpr double kLongPressSec = 0.85;
// How far a long press may wander on either axis.
inline constexpr float kLongPressSlopPt = 12.0f;

enum class HandOwner : std::uint8_t {
  None,       // nothing took the press (or there was none yet)
  Button,     // a control that waits for the release (a tap)
  Control,    // a control that follows the pointer (a slider)
  ScrollBar,  // a scroll bar drags its area; `control` is the area's window
  Page,       // the page's drag, or a control that gave the drag up to it
  CardSwipe,  // a swipeable card follows it sideways
  Gesture,    // a touch gesture was used up (a capture, the control centre)
  Pull,       // the control centre follows it down from the top
  LongPress,  // held still long enough: a secondary click
  Popup,      // it went down outside an open popup, which it closes
};

// Which way a slider's drag went, decided once per press.
enum class SlideLock : std::uint8_t { Undecided, Value, Page };

struct Hand {
  HandOwner owner = HandOwner::None;
  ImGuiID control = 0;  // the control, scroll area or card that took it
  bool held = false;    // that control still follows or waits (the toolkit keeps it active)
  // The press: down while the primary pointer or a finger is on the screen.
  bool down = false;
  std::uint8_t fingers = 0;
  ImVec2 at{};                                    // where it went down, points
  std::chrono::steady_clock::time_point since{};  // when
  ImVec2 last{};                                  // where it is (or lifted)
  float farthest = 0;  // the farthest it went from `at`, the lift's own move included
  bool in_popup = false;  // it went down in an open popup: the page neither drags nor turns with it
  // The input hook keeps the facts above; without it the kit reads them from
  // the toolkit.
  bool from_hook = false;
  // A slider's: pointer x minus knob x at the press, and its value while held.
  float grab_offset = 0;
  SlideLock lock = SlideLock::Undecided;
  std::optional<float> live;
};

// The press's facts, as the pointer and the fingers report them. A press
// begins at the first of the pointer's press and a finger's landing and ends
// when both are up; a new press forgets the last one and its owner.
void hand_goes_down(Hand& h, ImVec2 at, std::chrono::steady_clock::time_point now);
void hand_moves(Hand& h, ImVec2 to);
void hand_lifts(Hand& h, ImVec2 at);
// The pointer left the window with the press: it taps nothing.
void hand_gone(Hand& h);
// An owner takes the press when nothing has; the page's drag and the pull
// hand it on between them, and a card swipe, a gesture or a long press take
// it from a button that only waits (not from a control that follows the
// pointer). It keeps it until the next press.
void hand_take(Hand& h, HandOwner owner, ImGuiID control = 0);

// The control that holds the press gives it up to the page's drag (a
// slider whose drag turned out to be the page's): nothing when another holds it.
void hand_give_to_page(Hand& h, ImGuiID control);

// The hand never left the still radius of where it went down.
bool hand_still(const Hand& h);

// What a control knows of this frame when it asks whether it was tapped.
struct TapAsk {
  ImGuiID control = 0;     // the control asking; 0 for an area that is no control (a panel, the stage)
  bool lifted = false;     // the primary button came up in this frame
  bool over = false;       // ... with the pointer over the control, in its window, nothing standing over it
  bool activated = false;  // a keyboard or controller activation of the focused control
};

// The tap rule, the one every surface asks: an activation, or a lift of a
// still press that belongs to the control: the control took it, or nothing
// took it and the finger lifts over the control (its press the toolkit saw
// elsewhere, a list moved the control under it). A slide onto a control, a
// slide or flick off it, a press a card swipe, a gesture, the pull, the page
// or a long press took: no tap.
bool is_tap(const Hand& h, const TapAsk& ask);

// The record as the current toolkit context holds it (a plain record when
// there is no context).
Hand held_by_hand();
// The current context's record, for the input hook to write.
Hand& hand_record();

// The control that follows the held primary pointer (a slider, a scroll
// bar's area). None for a held button (it only waits for its click), for
// empty space and for a drag given to the page.
std::optional<ImGuiID> dragged_control();

// The held pointer drags nothing of its own: the page's drag scrolling may
// take its movement.
bool hand_is_free();

}  // namespace vtl
