#pragma once
// What the raw-input hook keeps between frames (DeckApp holds it as `hook`).
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "app/input/raw_event.hpp"
#include "app/pages.hpp"
#include "app/transition.hpp"
#include "binds/bind.hpp"
#include "theme/hand.hpp"

namespace vtl {

// Sticks from −1 to 1 with up positive; the d-pad as four buttons.
struct PadAxes {
  float lx = 0, ly = 0, rx = 0, ry = 0;
  bool up = false, down = false, left = false, right = false;
};

// Linux input codes of the deck's buttons that the pointer mode acts on.
namespace btn {
inline constexpr std::uint16_t A = 304, B = 305, Y = 308, LB = 310, RB = 311, View = 314, Menu = 315, Steam = 316;
}

// A recognised touch gesture in the packed form of the binds (kinds 0 swipe,
// 1 tap, 2 long press, 3 pinch in, 4 pinch out).
struct TouchGesture {
  std::uint8_t source = 2;  // 0 left trackpad, 1 right trackpad, 2 touchscreen
  GestureKind kind = GestureKind::Tap;
  SwipeDir dir = SwipeDir::None;
  std::uint8_t fingers = 1;
  friend bool operator==(const TouchGesture&, const TouchGesture&) = default;
};

// The fingers of one touch gesture, from the first down to the last up.
struct TouchTracker {
  std::map<std::uint64_t, ImVec2> current;  // fingers on the screen
  std::map<std::uint64_t, ImVec2> last;     // last position of every finger of the gesture
  std::vector<std::uint32_t> presses;       // the presses of the hand's record its fingers made
  std::optional<TimePoint> start;
  std::optional<ImVec2> start_mean;  // fractions of the screen
  std::uint8_t fingers = 0;
  struct Pinch {
    std::uint64_t a = 0, b = 0;
    float distance = 0;  // fraction of the screen
  };
  std::optional<Pinch> pinch;
};

struct SwipeCard {
  std::uint64_t id = 0;
  ScreenRect rect;
  // An overlay over the cards (the toast, `id` its control): it takes a
  // press that lands on it, which swipes and taps none of them.
  bool covers = false;
};
struct CardDrag {
  std::uint32_t press = 0;  // the press of the hand's record that drags it, from where and when it went down
  std::uint64_t id = 0;
  float width = 0;
  ImVec2 movement{};
  bool horizontal = false;
};
struct CardSwipe {
  TimePoint at{};
  std::uint64_t id = 0;
  int direction = 0;  // −1, 0 (stays) or +1
  float dx = 0;
  float width = 1;
};
struct InputHookState {
  // The controller as a pointer.
  std::vector<std::uint16_t> nav_code_queue;
  bool pointer_shown = false;
  ImVec2 pointer_pos{};
  TimePoint pointer_active_at{};
  // Swipeable cards.
  std::optional<CardDrag> card_drag;
  std::vector<SwipeCard> swipe_cards;  // registered again by their owners every frame
  std::vector<CardSwipe> card_swipes;
  // Touch gestures and the pointer's page swipes on the deck's screen.
  TouchTracker touch;
  // The last gesture used (a page turn by touch or one handed to the binds):
  // the pointer's page swipe waits a moment after it.
  std::optional<std::pair<TouchGesture, TimePoint>> last_gesture;
  // The mouse press that went down while a capture runs, by its number in
  // the hand's record.
  std::optional<std::uint32_t> capture_press;
};

// Queues a navigation button press (the binds' input handler calls this for
// presses no enabled bind uses). Keeps the newest sixteen.
void queue_pointer_button(InputHookState& s, std::uint16_t code);
bool is_pointer_button(std::uint16_t code);

// A capture starts or ends: the fingers and the pointer press seen so far
// make no gesture.
void forget_touch_gesture(InputHookState& s);

// Ends a card drag at horizontal position x.
void finish_card_swipe(InputHookState& s, const Presses& hands, float x, TimePoint now);

// Something other than the page holds the press: a control or a scroll bar
// other than the page's own scroll area, a card swipe, a gesture used up, a
// long press, the own keyboard or an open popup it went down in. The page
// neither drags nor turns with it.
bool taken_from_page(const Hand& h, unsigned page_scroll_id);

}  // namespace vtl
