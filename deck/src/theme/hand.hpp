#pragma once
// What the hand holds: a record of every pointer's press, from the moment it
// goes down until that pointer's next press begins, and the one rule that
// says whether a press tapped a control.
//
// The input hook writes the presses' facts event by event as the raw events
// come (where each went down and when, how far it went, the lift), each
// event marked with the press it belongs to, so that every step judges an
// event by its own press, also when a lift and the next press share a frame.
// A press's owner is written when one of the hook's steps takes it (the own
// keyboard, a card swipe, a touch gesture, the control centre's pull, the
// page's drag, a long press). The kit's controls write the owner of the
// press the toolkit is in as they take the pointer; the toolkit's own items
// (fields, scroll bars) are read into it once at the end of every frame. A
// toolkit run without the hook (a headless test) has the press's facts read
// from the toolkit's input at the start of every frame instead.
#include <imgui.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>

namespace vtl {

// A press that never goes farther than this from where it went down is
// still: the toolkit's drag threshold (set from it at every frame's start),
// and the hook's distance past which a release moves the pointer first.
inline constexpr float kStillRadiusPt = 6.0f;
// A press held this long that lifts near where it went down is a long press
// (a secondary click on the handheld), and its release taps nothing.
inline constexpr double kLongPressSec = 0.85;
// How near: the lift's offset from where the press went down, on either
// axis. Where it went in between is not looked at.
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
  Keyboard,   // it went down on the own keyboard's panel; `control` is the key (or the panel)
};

// Which way a slider's drag went, decided once per press.
enum class SlideLock : std::uint8_t { Undecided, Value, Page };

// One press.
struct Hand {
  HandOwner owner = HandOwner::None;
  ImGuiID control = 0;  // the control, scroll area or card that took it
  bool held = false;    // that control still follows or waits (the toolkit keeps it active)
  // A control that waited for the release and lost the press to a card
  // swipe, a gesture or a long press: it is told to let the pointer go.
  ImGuiID cancelled = 0;
  // Down until its pointer (the first of them, for a finger and the pointer
  // made of it) comes up.
  bool down = false;
  ImVec2 at{};                                    // where it went down, points
  std::chrono::steady_clock::time_point since{};  // when
  ImVec2 last{};                                  // where it is (or lifted)
  float farthest = 0;  // the farthest it went from `at`, the lift's own move included
  bool in_popup = false;  // it went down in an open popup: the page neither drags nor turns with it
  // A slider's: pointer x minus knob x at the press, and its value while held.
  float grab_offset = 0;
  SlideLock lock = SlideLock::Undecided;
  std::optional<float> live;
};

// One press's facts. A press that is down stays the same press when it goes
// down again (a finger and the pointer made of it); after its lift the next
// one begins afresh, without the last one's owner.
void hand_goes_down(Hand& h, ImVec2 at, std::chrono::steady_clock::time_point now);
void hand_moves(Hand& h, ImVec2 to);
void hand_lifts(Hand& h, ImVec2 at);
// The pointer left the window with the press: it taps nothing.
void hand_gone(Hand& h);
// An owner takes the press when nothing has; the page's drag and the pull
// hand it on between them, and a card swipe, a gesture or a long press take
// it from a button that only waits (not from a control that follows the
// pointer), which hears so (`cancelled`). It keeps it until the next press.
// The own keyboard takes only a press nothing else has, and gives it to none.
void hand_take(Hand& h, HandOwner owner, ImGuiID control = 0);

// The control that holds the press gives it up to the page's drag (a
// slider whose drag turned out to be the page's): nothing when another holds it.
void hand_give_to_page(Hand& h, ImGuiID control);

// The hand never left the still radius of where it went down.
bool hand_still(const Hand& h);

// A pointer: the mouse (with the controller's pointer, and the pointer the
// window makes of the first finger) or a finger by its touch id.
struct PointerKey {
  bool mouse = true;
  std::uint64_t touch = 0;
  static PointerKey finger(std::uint64_t id) { return PointerKey{false, id}; }
  auto operator<=>(const PointerKey&) const = default;
};

// Every pointer's press, numbered from 1 as they go down (0 is none). The
// pointer the window makes of a finger lands with it, at its place and in
// the same frame: the two are one press. Every other finger is a press of
// its own, so each surface can keep the fingers that went down on it. A
// press stays after its lift, for its owner and the tap rule, until it is
// neither down nor the toolkit's.
class Presses {
 public:
  using Clock = std::chrono::steady_clock;
  // A pointer goes down, moves, comes up, or (the mouse) leaves the window.
  // Each returns the press the event belongs to (0: the pointer is up).
  std::uint32_t goes_down(PointerKey p, ImVec2 at, Clock::time_point now);
  std::uint32_t moves(PointerKey p, ImVec2 to);
  std::uint32_t lifts(PointerKey p, ImVec2 at);
  std::uint32_t gone(PointerKey p);

  Hand* find(std::uint32_t press);
  const Hand* find(std::uint32_t press) const;
  // The press that went down last; an empty record before any.
  Hand& latest();
  // A pointer is on the screen.
  bool any_down() const;

  // The toolkit sees the mouse's presses a frame or more after the hook
  // (it takes a burst of them over several frames), so the kit follows the
  // press the toolkit is in: the hook hands each press it passes on, and at
  // every frame's start the toolkit's own click moves to the next one; once
  // the toolkit has taken all its input it is in the last one handed.
  // Between two presses (its button up, and not released in this frame) it
  // stands at the next one handed.
  void handed(std::uint32_t press);
  void toolkit_frame(bool clicked, bool pressing, bool all_taken);
  Hand& toolkit();

  // Drops the presses nothing needs any more.
  void forget_old();

  // The input hook writes the facts; without it the kit reads them from the
  // toolkit.
  bool from_hook = false;

 private:
  struct Entry {
    std::uint32_t number = 0;
    Hand hand;
    bool mouse = false;   // the mouse is one of its pointers
    bool finger = false;  // a finger is
    bool handed = false;  // it went on to the toolkit
  };
  Entry* entry(std::uint32_t press);
  std::deque<Entry> entries_;
  std::map<PointerKey, std::uint32_t> down_;  // the pointers on the screen and their presses
  std::uint32_t next_ = 1;
  std::uint32_t toolkit_ = 0;
  std::uint32_t coming_ = 0;  // between presses: the next one handed
  Hand empty_;
};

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

// The press the toolkit is in, as the current toolkit context holds it (an
// empty record when there is no context).
Hand held_by_hand();
// The current context's presses, for the input hook to write.
Presses& press_record();
// A pointer or a finger is on the screen.
bool hand_down();

// The control that follows the held primary pointer (a slider, a scroll
// bar's area). None for a held button (it only waits for its click), for
// empty space and for a drag given to the page.
std::optional<ImGuiID> dragged_control();

// The held pointer drags nothing of its own: the page's drag scrolling may
// take its movement.
bool hand_is_free();

}  // namespace vtl
