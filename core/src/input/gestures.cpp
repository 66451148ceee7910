/*
 * Recognises taps, long presses, swipes and pinches from a stream of positions, keeping the
 * progress of a touch in a tracker owned by the caller. A trackpad gesture can complete while the
 * finger is still down, and `fired` then keeps the rest of that touch silent; otherwise it is
 * decided on release. The touchscreen path gathers a start and an end point per finger through
 * touch_point and judges them once, when touch_contact reports the lift. Nothing here runs on a
 * timer: a held finger becomes a long press only when another sample or the release comes in.
 */
#include "input/gestures.hpp"

#include <algorithm>
#include <cmath>

namespace vtl {

namespace {

using namespace std::chrono_literals;
constexpr auto kLongPress = 620ms;
// Fractions of the screen (touchscreen) or of the pad's −1..1 range.
constexpr float kSwipeMinFrac = 0.055f;
constexpr float kPinchMinStartFrac = 0.01f;   // a pair closer than this cannot pinch
constexpr float kPinchMinChangeFrac = 0.05f;
constexpr float kPinchMinRatio = 0.3f;        // change over the start distance

float dist(Point2 a, Point2 b) { return std::hypot(a.first - b.first, a.second - b.second); }

GestureSpec pad_gesture(GestureKind kind, PadSide side, std::optional<PadZone> zone, std::optional<GestureDir> dir = {}) {
  return GestureSpec{kind, 1, dir, side, zone};
}

// The direction leads to the farthest point reached, so a finger that slides back before lifting
// still gives its outward swipe. When it never got more than 0.02 away, the last point is used.
GestureSpec pad_swipe(const TrackpadTracker& t, PadSide side) {
  const Point2 to = t.far_distance > 0.02f ? t.far : t.last;
  return pad_gesture(GestureKind::Swipe, side, std::nullopt, swipe_direction(to.first - t.start.first, to.second - t.start.second));
}

// False without a start time or when `now` lies before it.
bool held_long(std::optional<InputInstant> start, InputInstant now) { return start && now >= *start && now - *start >= kLongPress; }

}  // namespace

// 0 maps to 0.5 and so to cell 4; 1 is cut to 0.9999, which gives 7.9992 and so cell 7.
std::uint8_t touch_cell(float v) {
  const float f = std::clamp((v + 1.0f) / 2.0f, 0.0f, 0.9999f);
  return static_cast<std::uint8_t>(std::min(7.0f, std::floor(8.0f * f)));
}

// The order sets the priority: pinch, swipe, long press, tap. Fingers going from 0.2 to 0.3 apart
// change by 0.1, half the start distance, and pinch out; from 0.4 to 0.5 the ratio is only 0.25,
// so the pair is judged by its mean movement instead.
TouchVerdict judge_touch(const TouchMeasure& m) {
  if (m.pair_distance) {
    const auto [d0, d1] = *m.pair_distance;
    const float change = std::fabs(d1 - d0);
    if (d0 > kPinchMinStartFrac && change > kPinchMinChangeFrac && change / d0 > kPinchMinRatio)
      return {d1 > d0 ? GestureKind::PinchOut : GestureKind::PinchIn, std::nullopt};
  }
  if (std::hypot(m.dx, m.dy) > kSwipeMinFrac) return {GestureKind::Swipe, swipe_direction(m.dx, m.dy)};
  if (m.held && *m.held > kLongPress) return {GestureKind::LongPress, std::nullopt};
  return {GestureKind::Tap, std::nullopt};
}

GestureDir swipe_direction(float dx, float dy) {
  if (std::fabs(dx) > std::fabs(dy)) return dx > 0 ? GestureDir::Right : GestureDir::Left;
  return dy > 0 ? GestureDir::Down : GestureDir::Up;
}

std::optional<GestureSpec> trackpad_sample(TrackpadTracker& t, PadSide side, bool touch_flag, float x, float y_down,
                                           InputInstant now) {
  // From here on positions are in 0..1 with the centre at 0.5, so the distances below are
  // fractions of the pad's full width.
  const Point2 p{std::clamp((x + 1.0f) * 0.5f, 0.0f, 1.0f), std::clamp((y_down + 1.0f) * 0.5f, 0.0f, 1.0f)};
  const bool off_centre = dist(p, {0.5f, 0.5f}) > 0.02f;
  // A pad that has reported its touch flag is believed when the flag goes false. Without a flag, a
  // position off the centre counts as touching. After a lift it must also be more than 0.02 from
  // the lift point, or a position that merely repeats would start a new touch.
  bool touch_sample;
  if (touch_flag) {
    t.touch_reported = true;
    touch_sample = true;
  } else if (t.touch_reported) {
    touch_sample = false;
  } else if (t.touching) {
    touch_sample = off_centre;
  } else if (t.lift) {
    touch_sample = off_centre && dist(p, *t.lift) > 0.02f;
  } else {
    touch_sample = off_centre;
  }

  if (touch_sample) {
    if (!t.touching) {
      t.touching = true;
      t.fired = false;
      t.start_time = now;
      t.start = t.last = t.far = p;
      t.far_distance = 0;
      t.path = 0;
      t.start_cell = PadZone{touch_cell(x), touch_cell(y_down), 1};
      t.clicked = t.click_held;
      // If the button is still down from before the touch, the mark is kept, so a click that
      // already sent its tap does not send another.
      if (!t.click_held) t.click_tap_sent = false;
    }
    // A click gives its tap at once, in the cell where the touch began, and ends recognition for
    // this touch.
    if (t.click_held && !t.click_tap_sent) {
      t.click_tap_sent = true;
      t.fired = true;
      return pad_gesture(GestureKind::Tap, side, t.start_cell);
    }
    t.path += dist(p, t.last);
    if (const float d = dist(p, t.start); d > t.far_distance) {
      t.far = p;
      t.far_distance = d;
    }
    t.last = p;
    if (t.fired) return std::nullopt;
    // The path length catches a stroke that curls back and never gets 0.08 away from its start.
    if (t.far_distance >= 0.08f || t.path >= 0.14f) {
      t.fired = true;
      return pad_swipe(t, side);
    }
    if (held_long(t.start_time, now)) {
      t.fired = true;
      return pad_gesture(GestureKind::LongPress, side, t.start_cell);
    }
    return std::nullopt;
  }

  if (t.touching) {
    t.touching = false;
    t.lift = p;
    t.touch_reported = false;
    // The state is copied out and cleared before judging, so each return below leaves the tracker
    // ready for the next touch.
    const auto start = std::exchange(t.start_time, std::nullopt);
    const bool fired = t.fired, clicked = t.clicked, click_tap_sent = t.click_tap_sent;
    t.fired = t.clicked = t.click_tap_sent = false;
    if (!start || fired) return std::nullopt;
    // A click pressed and released between two samples is seen here: `clicked` outlives the button
    // while the finger is down.
    if (clicked && !click_tap_sent) return pad_gesture(GestureKind::Tap, side, t.start_cell);
    // The distance needed is lower than during the touch, 0.055 against 0.08, so a short flick
    // still counts once the finger is up.
    if (t.far_distance > kSwipeMinFrac || t.path > 0.14f) return pad_swipe(t, side);
    if (!held_long(start, now)) return pad_gesture(GestureKind::Tap, side, t.start_cell);
    return pad_gesture(GestureKind::LongPress, side, t.start_cell);
  }
  // A click with no touch detected has no known position, hence a tap without a zone.
  if (t.click_held && !t.click_tap_sent) {
    t.click_tap_sent = true;
    return pad_gesture(GestureKind::Tap, side, std::nullopt);
  }
  return std::nullopt;
}

void trackpad_click(TrackpadTracker& t, bool pressed) {
  if (pressed) {
    t.click_held = true;
    t.clicked = true;
    return;
  }
  t.click_held = false;
  // During a touch both marks stay for trackpad_sample to read on release.
  if (!t.touching) {
    t.clicked = false;
    t.click_tap_sent = false;
  }
}

namespace {

void begin_finger(TouchscreenTracker& t, InputInstant now) {
  if (!t.gesture_start) t.gesture_start = now;
}

// Appends a start/end pair for a slot that has none yet.
void add_point(TouchscreenTracker& t, TouchscreenTracker::Slot& slot, Point2 p) {
  slot.index = t.starts.size();
  t.starts.push_back(p);
  t.ends.push_back(p);
  t.max_fingers = std::max<std::uint32_t>(t.max_fingers, static_cast<std::uint32_t>(t.starts.size()));
}

// x and y of a finger arrive in separate messages: the one missing from a
// message comes from the finger's own latest point, and a start point
// takes the first reported value of each coordinate.
void report_point(TouchscreenTracker& t, TouchscreenTracker::Slot& slot, std::optional<float> x, std::optional<float> y) {
  const bool known = slot.index && *slot.index < t.ends.size();
  // An index past the end of the point lists is stale, and the report is dropped.
  if (slot.index && !known) return;
  Point2 fill{0.5f, 0.5f};
  if (known) fill = t.ends[*slot.index];
  else if (!t.ends.empty()) fill = t.ends[0];
  const Point2 p{x.value_or(fill.first), y.value_or(fill.second)};
  if (!known) {
    add_point(t, slot, p);
    slot.start_x_filled = !x;
    slot.start_y_filled = !y;
    return;
  }
  t.ends[*slot.index] = p;
  Point2& start = t.starts[*slot.index];
  // If a first finger reports x = 0.3 and then y = 0.8, its start is first (0.3, 0.5) with y
  // filled in. Without this correction the move from 0.5 to 0.8 would be judged a swipe.
  if (x && slot.start_x_filled) {
    start.first = *x;
    slot.start_x_filled = false;
  }
  if (y && slot.start_y_filled) {
    start.second = *y;
    slot.start_y_filled = false;
  }
}

}  // namespace

void touch_point(TouchscreenTracker& t, const DeviceEvent::TouchPoint& m, InputInstant now) {
  TouchscreenTracker::Slot& slot = t.slots[m.slot % 10];
  if (m.tracking_id) {
    if (*m.tracking_id >= 0) {
      if (!slot.active) {
        slot.active = true;
        ++t.fingers_down;
        t.max_fingers = std::max(t.max_fingers, t.fingers_down);
        begin_finger(t, now);
      }
    } else if (slot.active) {
      // Only the slot lets go of its points; they stay in `starts` and `ends`, so a finger that
      // lifts early still counts in the gesture.
      slot.active = false;
      slot.index.reset();
      if (t.fingers_down > 0) --t.fingers_down;
    }
  }
  if (!m.x && !m.y) return;
  // A position for a finger never announced by a tracking id is accepted only during contact.
  if (!slot.active) {
    if (!t.contact) return;
    slot.active = true;
    t.fingers_down = 1;
    t.max_fingers = 1;
    begin_finger(t, now);
  }
  report_point(t, slot, m.x, m.y);
  if (m.x) t.last.first = *m.x;
  if (m.y) t.last.second = *m.y;
  if (t.contact) {
    if (t.first_point_pending) {
      t.single_start = t.last;
      t.first_point_pending = false;
    }
    TouchscreenTracker::Slot& first = t.slots[0];
    first.active = true;
    // The last point's coordinates that this message reported.
    report_point(t, first, m.x ? std::optional(t.last.first) : std::nullopt,
                 m.y ? std::optional(t.last.second) : std::nullopt);
  }
}

std::optional<GestureSpec> touch_contact(TouchscreenTracker& t, bool down, InputInstant now) {
  if (down) {
    if (t.contact) return std::nullopt;
    t.contact = true;
    t.first_point_pending = true;
    // Fingers tracked before the contact are forgotten here; their next position makes the slot
    // active again in touch_point.
    t.starts.clear();
    t.ends.clear();
    t.fingers_down = 0;
    t.max_fingers = 1;
    t.gesture_start = now;
    t.slots.fill({});
    return std::nullopt;
  }
  if (!t.contact) return std::nullopt;
  t.contact = false;
  t.first_point_pending = false;
  // Slot 0 has no point when no position came or its finger lifted first; the contact's own first
  // and last points stand in.
  if (!t.slots[0].index) {
    t.starts.push_back(t.single_start);
    t.ends.push_back(t.last);
  }
  return classify_touch_gesture(t, now);
}

std::optional<GestureSpec> classify_touch_gesture(TouchscreenTracker& t, InputInstant now) {
  const auto start = std::exchange(t.gesture_start, std::nullopt);
  if (!start) return std::nullopt;
  GestureSpec g;
  g.fingers = static_cast<std::uint8_t>(std::clamp<std::uint32_t>(t.max_fingers, 1, 4));
  auto mean = [](const std::vector<Point2>& pts) {
    Point2 m{0, 0};
    if (pts.empty()) return m;
    for (const Point2& p : pts) {
      m.first += p.first;
      m.second += p.second;
    }
    return Point2{m.first / static_cast<float>(pts.size()), m.second / static_cast<float>(pts.size())};
  };
  // Fingers moving apart evenly cancel out in the mean, so a spread too small for a pinch is not
  // taken for a swipe.
  const Point2 ms = mean(t.starts), me = mean(t.ends);
  TouchMeasure m{.dx = me.first - ms.first, .dy = me.second - ms.second};
  if (t.starts.size() >= 2 && t.ends.size() >= 2)
    m.pair_distance = std::pair{dist(t.starts[0], t.starts[1]), dist(t.ends[0], t.ends[1])};
  if (now >= *start) m.held = now - *start;
  const TouchVerdict v = judge_touch(m);
  g.kind = v.kind;
  g.dir = v.dir;
  t.starts.clear();
  t.ends.clear();
  t.slots.fill({});
  t.fingers_down = 0;
  t.max_fingers = 0;
  return g;
}

}  // namespace vtl
