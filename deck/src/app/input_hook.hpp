#pragma once
// The raw-input hook run before every frame: the controller becomes a
// pointer, a scroll wheel and navigation buttons; touches become gestures
// (handed to the binds) and page swipes; swipeable cards are flung away; on
// the handheld's screen a pull from the top drags the control centre and a
// long press becomes a secondary click. The hook works on a plain event list
// that the window feeds into the toolkit's input queue afterwards.
#include <imgui.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/control_centre.hpp"
#include "app/osk.hpp"
#include "app/pages.hpp"
#include "app/transition.hpp"
#include "binds/bind.hpp"

union SDL_Event;

namespace vtl {

struct DeckApp;

enum class RawKind : std::uint8_t { PointerMoved, PointerButton, PointerGone, Wheel, Touch, Key, Text };
enum class MouseButton : std::uint8_t { Primary, Secondary, Middle };
enum class TouchPhase : std::uint8_t { Start, Move, End, Cancel };

struct RawEvent {
  RawKind kind = RawKind::PointerMoved;
  ImVec2 pos{};  // pointer and touch positions in points; the wheel's delta in points
  MouseButton button = MouseButton::Primary;
  bool pressed = false;  // buttons and keys
  std::uint64_t touch_id = 0;
  TouchPhase phase = TouchPhase::Start;
  ImGuiKey key = ImGuiKey_None;
  bool repeat = false;
  std::string text;

  static RawEvent moved(ImVec2 p);
  static RawEvent button_event(ImVec2 p, MouseButton b, bool down);
  static RawEvent gone();
  static RawEvent wheel(ImVec2 delta);
  static RawEvent touch(std::uint64_t id, TouchPhase phase, ImVec2 p);
  static RawEvent key_event(ImGuiKey k, bool down, bool repeat = false);
  static RawEvent text_event(std::string t);
};

struct ScreenRect {
  ImVec2 min{}, max{};
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  bool contains(ImVec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

struct RawInput {
  std::vector<RawEvent> events;
  std::optional<ScreenRect> screen_rect;
  float predicted_dt = 1.0f / 60.0f;
};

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

struct TouchTracker {
  std::map<std::uint64_t, ImVec2> current;  // fingers on the screen
  std::map<std::uint64_t, ImVec2> last;     // last position of every finger of the gesture
  std::optional<TimePoint> start;
  std::optional<ImVec2> start_mean;  // normalised
  std::uint8_t fingers = 0;
  struct Pinch {
    std::uint64_t a = 0, b = 0;
    float distance = 0;
  };
  std::optional<Pinch> pinch;
  bool touch_taken = false;
};

struct SwipeCard {
  std::uint64_t id = 0;
  ScreenRect rect;
};
struct CardDrag {
  TimePoint started_at{};
  std::uint64_t id = 0;
  ImVec2 start{};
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
struct PointerPress {
  ImVec2 press{}, last{};
  TimePoint at{};
};

struct InputHookState {
  std::vector<std::uint16_t> nav_code_queue;
  bool pointer_shown = false;
  ImVec2 pointer_pos{};
  TimePoint pointer_active_at{};
  std::optional<CardDrag> card_drag;
  bool card_swipe_claimed = false;
  bool card_swipe_ended = false;
  std::vector<SwipeCard> swipe_cards;  // registered again by their owners every frame
  std::vector<CardSwipe> card_swipes;
  TouchTracker touch;
  std::optional<std::pair<TouchGesture, TimePoint>> last_gesture;
  std::optional<std::pair<ImVec2, TimePoint>> capture_press;
  std::optional<PointerPress> deck_press;
  bool press_taken = false;
  TimePoint swipe_started_at{};
};

// Queues a navigation button press (the binds' input handler calls this for
// presses no enabled bind uses). Keeps the newest sixteen.
void queue_pointer_button(InputHookState& s, std::uint16_t code);
bool is_pointer_button(std::uint16_t code);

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
  // The toolkit's widget being dragged, if any.
  virtual std::optional<unsigned> dragged_widget() = 0;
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
  NavState& nav;
  PageMotion& motion;
  ControlCentreState& cc;
  KeyboardState& keyboard;
};

void preprocess_raw_input(const HookRefs& refs, RawInput& raw, const HookEnv& env, HookHost& host);

// The hook on the application state, as the window calls it before a frame.
void preprocess_raw_input(DeckApp& app, RawInput& raw, TimePoint now);
// A gesture that no bind took: three- and four-finger touchscreen swipes.
void handle_global_swipe(DeckApp& app, const GestureSpec& g, TimePoint now);
// The packed form as the binds' gesture record.
GestureSpec gesture_spec_of(const TouchGesture& g);
// The toolkit's widget held by a dragging pointer, if any.
std::optional<unsigned> toolkit_dragged_widget();

// Ends a card drag at horizontal position x.
void finish_card_swipe(InputHookState& s, float x, TimePoint now);

// Pointer speed of the left stick plus the d-pad, in px/s (y down).
ImVec2 pointer_speed(const PadAxes& pad);
// Wheel speed of the right stick, in px/s (up and right positive).
ImVec2 scroll_speed(const PadAxes& pad);

// The window's input for the application: pointer, touch and wheel events
// go through the hook, the rest to the toolkit.
class InputPump {
 public:
  explicit InputPump(DeckApp& app) : app_(app) {}
  InputPump(const InputPump&) = delete;
  InputPump& operator=(const InputPump&) = delete;
  bool event(const SDL_Event& ev);
  void before_frame(TimePoint now);

 private:
  DeckApp& app_;
  RawInput raw_;
};

// Feeds the (rewritten) events into Dear ImGui's input queue.
void feed_imgui_input(const RawInput& raw, ImGuiIO& io);

// An event from window pixels to points: pointer and touch positions over
// the zoom (the wheel's delta is in points already).
RawEvent window_pixels_to_points(RawEvent e, float zoom);

// SDL sources: pointer, wheel, finger and key events as raw events (false for
// anything else).
bool raw_event_from_sdl(const SDL_Event& ev, ImVec2 window_size, RawEvent& out);

}  // namespace vtl
