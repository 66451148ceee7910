#pragma once
// The horizontal motion of the page area: the slide between pages with its
// timing curve, dragging the page with a finger or the pointer, the release
// that completes a swipe or springs back, and where the outgoing, current
// and neighbouring pages sit in a frame. Plain functions over plain state.
#include <cstdint>
#include <functional>
#include <optional>

#include "app/pages.hpp"

namespace vtl {

struct DeckApp;

struct PageSlide {
  bool running = false;
  float from = 0, to = 0;
  TimePoint started_at{};
  float duration = 0;       // seconds
  float velocity = 2.0f;    // initial slope in whole distances per duration
  std::optional<Page> target;
};

struct PageDrag {
  bool active = false;
  float start_dx = 0;
};

struct PageMotion {
  float page_offset = 0;  // px; negative moves the page left
  PageSlide slide;
  PageDrag page_drag;
  unsigned page_scroll_id = 0;  // toolkit id of the current page's scroll area
  float page_scroll_y = 0;
  std::uint64_t shown_serial = 0;  // the serial whose scroll area was drawn last
};

// A clamp that stays sane when the range is empty (a tiny window): the
// range's centre.
float clamp_or_centre(float v, float lo, float hi);

// Width of the pages: the usable screen width minus the pager margin
// (68 px without arrows, 2 × (clamp(arrow_size, 28, 96) + 16) with them).
float pager_margin_per_side(bool arrows, float arrow_size);
float content_width(float screen_width, bool arrows, float arrow_size);

// 0.1 s for a tiny distance up to 0.2 s for a whole width or more.
float slide_duration(float distance, float width);
// The cubic that leaves 0 with slope v (clamped to 0..3) and rests at 1.
float slide_curve(float velocity, float t);
// Ease of the outgoing page over its 0.2 s: 1 − (1 − t)³.
float ghost_ease(float t);

inline constexpr double kGhostSeconds = 0.2;

// Called with the target page when a slide switches pages; the caller's page
// change reads nav.slide_quiet to stay silent.
using PageSwitchFn = std::function<void(Page)>;

struct MotionEnv {
  TimePoint now{};
  bool animations = true;
};

void start_page_transition(PageMotion& m, NavState& nav, std::optional<Page> target, float to, float width,
                           float velocity, const MotionEnv& env, const PageSwitchFn& go);

// One frame of a running slide; true while it still runs (repaint wanted).
bool advance_page_slide(PageMotion& m, NavState& nav, TimePoint now, const PageSwitchFn& go);

// Ends a running slide at once (a new press): offset 0, target shown quietly.
void finish_slide_now(PageMotion& m, NavState& nav, const PageSwitchFn& go);

// The drag rules: begin beyond 18 px and 1.6× wider than high, follow while
// 1.2× wider than high, offset clamped to ±width.
void drag_page(PageMotion& m, float dx, float dy, float width, bool animations);

// The decision at the release of a dragged page.
struct SwipeRelease {
  float dx = 0;                     // movement since the press
  std::optional<double> press_secs; // none when the clock cannot say
  bool taken = false;               // a widget took the gesture
  float width = 1;
};
enum class ReleaseOutcome { TurnForward, TurnBackward, SpringBack, Snap, None };
ReleaseOutcome decide_release(const PageMotion& m, const SwipeRelease& r, bool animations);
// The release velocity in px/s (press time at least 0.05 s).
float release_velocity(const SwipeRelease& r);

// Where the pages of the area sit in a frame.
struct PageAreaLayout {
  bool ghost = false;          // the outgoing page is drawn
  float ghost_x = 0;           // offsets from the area's left edge
  float current_x = 0;
  std::optional<Page> neighbour;
  int neighbour_step = 0;
  float neighbour_x = 0;
  bool drop_ghost = false;     // the ghost is older than 0.2 s
  bool repaint = false;
};
struct PageAreaInputs {
  TimePoint now{};
  float width = 1;       // content width
  float area_width = 1;  // the page area's own width
  bool bind_editor_open = false;
};
PageAreaLayout compose_page_area(const NavState& nav, const PageMotion& m, const std::vector<Page>& order,
                                 const PageAreaInputs& in);

// Three- and four-finger swipes on the touchscreen.
enum class SwipeDir : std::uint8_t { Left = 0, Right = 1, Up = 2, Down = 3, None = 255 };
enum class GlobalSwipe { None, NextPage, PreviousPage, Home, Notifications, NextComputer, PreviousComputer };
GlobalSwipe global_swipe_action(bool global_gestures, bool touchscreen, bool is_swipe, int fingers, SwipeDir dir);

// ---- on the application state ----

// The central panel with the outgoing, current and neighbouring pages.
void draw_page_area_panel(DeckApp& app, TimePoint now);
// The "previous" and "next" arrows at the window's sides.
void draw_pager_arrows(DeckApp& app, TimePoint now);

}  // namespace vtl
