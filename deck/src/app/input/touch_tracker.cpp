// The fingers of a touch gesture and what gesture they made.
#include <algorithm>
#include <cmath>

#include "app/input/steps.hpp"
#include "input/gestures.hpp"

namespace vtl {

namespace {

constexpr std::size_t kMostFingersCounted = 4;
constexpr double kShortestGestureSec = 0.02;  // the lifting finger's speed divides by at least this
// A single finger is an ordinary click or drag unless it swipes sideways:
// quickly, far enough (a fraction of the screen's width) and mostly level.
constexpr double kOneFingerSwipeMaxSec = 0.7;
constexpr float kOneFingerSwipeMinFrac = 0.1f;
constexpr float kOneFingerSwipeSlope = 1.6f;  // |dx| over |dy|

float length(ImVec2 v) { return std::hypot(v.x, v.y); }

// Averages fractions of the screen, not points, so sideways and vertical movement are each
// measured against their own side. An empty map gives (0, 0), because the count is at least 1.
ImVec2 mean_fraction(const std::map<std::uint64_t, ImVec2>& points, const ScreenRect& r) {
  ImVec2 sum{};
  for (const auto& [id, p] : points) {
    const ImVec2 n = screen_fraction(p, r);
    sum.x += n.x;
    sum.y += n.y;
  }
  const float count = std::max<float>(static_cast<float>(points.size()), 1.0f);
  return ImVec2(sum.x / count, sum.y / count);
}

std::optional<float> pair_distance(const std::map<std::uint64_t, ImVec2>& points, std::uint64_t a, std::uint64_t b,
                                   const ScreenRect& r) {
  const auto pa = points.find(a), pb = points.find(b);
  if (pa == points.end() || pb == points.end()) return std::nullopt;
  const ImVec2 na = screen_fraction(pa->second, r), nb = screen_fraction(pb->second, r);
  return length(ImVec2(na.x - nb.x, na.y - nb.y));
}

// Runs when the last finger has lifted, so it works from `last`, which still holds where each
// finger was seen last, and from the start data. The tracker must not be reset before this.
std::optional<TouchGesture> classify(const TouchTracker& t, const ScreenRect& screen, TimePoint now,
                                     bool capture_mode) {
  const int n = t.fingers;
  const ImVec2 mean = mean_fraction(t.last, screen);
  const ImVec2 start = t.start_mean.value_or(mean);
  const ImVec2 d(mean.x - start.x, mean.y - start.y);
  // During a capture a single finger is judged here too, so it is not limited to the sideways
  // swipe below.
  if (n >= 2 || capture_mode) {
    TouchMeasure m{.dx = d.x, .dy = d.y};
    if (n >= 2 && t.pinch)
      if (const std::optional<float> d1 = pair_distance(t.last, t.pinch->a, t.pinch->b, screen))
        m.pair_distance = std::pair{t.pinch->distance, *d1};
    if (t.start && now >= *t.start) m.held = now - *t.start;
    const TouchVerdict v = judge_touch(m);
    const SwipeDir dir = v.dir ? static_cast<SwipeDir>(*v.dir) : SwipeDir::None;
    return TouchGesture{2, v.kind, dir, static_cast<std::uint8_t>(std::max(n, 1))};
  }
  const std::optional<double> secs = t.start ? elapsed_sec(*t.start, now) : std::nullopt;
  // On a 1280 by 800 screen, 200 points right and 60 down in 0.3 s give 0.156 and 0.075: above
  // 0.1, and above 1.6 * 0.075 = 0.12, so a right swipe. An unreadable time gives no gesture.
  if (secs && *secs < kOneFingerSwipeMaxSec && std::fabs(d.x) > kOneFingerSwipeMinFrac &&
      std::fabs(d.x) > kOneFingerSwipeSlope * std::fabs(d.y))
    return TouchGesture{2, GestureKind::Swipe, d.x >= 0 ? SwipeDir::Right : SwipeDir::Left, 1};
  return std::nullopt;
}

}  // namespace

TouchFrame track_touches(TouchTracker& t, const std::vector<RawEvent>& events, const ScreenRect& screen, TimePoint now,
                         bool capture_mode) {
  TouchFrame frame;
  for (const RawEvent& e : events) {
    if (e.kind != RawKind::Touch) continue;
    switch (e.phase) {
      case TouchPhase::Start: {
        if (t.current.empty()) frame.began = true;
        if (e.press && std::find(t.presses.begin(), t.presses.end(), e.press) == t.presses.end())
          t.presses.push_back(e.press);
        t.current[e.touch_id] = e.pos;
        t.last[e.touch_id] = e.pos;
        if (!t.start) t.start = now;
        // The most fingers down at once, kept while they lift one by one, so a three-finger swipe
        // still counts three at its end.
        t.fingers = static_cast<std::uint8_t>(
            std::max<std::size_t>(t.fingers, std::min(t.current.size(), kMostFingersCounted)));
        // Taken afresh as each finger lands, so that a finger joining in does not look like a
        // movement; the start time stays the first finger's.
        t.start_mean = mean_fraction(t.current, screen);
        if (t.current.size() >= 2 && !t.pinch) {
          // The map is ordered by id, so these are the two lowest ids, not the first two to land;
          // the pair then stays fixed for the gesture.
          auto it = t.current.begin();
          const std::uint64_t a = it->first, b = std::next(it)->first;
          t.pinch = TouchTracker::Pinch{a, b, pair_distance(t.current, a, b, screen).value_or(0.0f)};
        }
        break;
      }
      case TouchPhase::Move:
        t.last[e.touch_id] = e.pos;
        if (auto it = t.current.find(e.touch_id); it != t.current.end()) it->second = e.pos;
        break;
      case TouchPhase::End:
      case TouchPhase::Cancel: {
        t.last[e.touch_id] = e.pos;
        float v = 0;
        // A finger 0.25 of a 1280-point screen from the start mean after 0.2 s gives 320 / 0.2 =
        // 1600 points per second. A clock that went back counts as 0 s, so the divisor becomes
        // 0.02.
        if (t.start && t.start_mean) {
          const double secs = elapsed_sec(*t.start, now).value_or(0.0);
          v = static_cast<float>((screen_fraction(e.pos, screen).x - t.start_mean->x) * screen.width() /
                                 std::max(secs, kShortestGestureSec));
        }
        t.current.erase(e.touch_id);
        // Classified before the reset, which wipes the positions it reads; the fresh tracker makes
        // the next finger begin a new gesture.
        if (t.current.empty()) {
          frame.ended.push_back(EndedTouch{classify(t, screen, now, capture_mode), v, t.presses});
          t = TouchTracker{};
        }
        break;
      }
    }
  }
  if (!t.current.empty() && t.start_mean) {
    const ImVec2 mean = mean_fraction(t.current, screen);
    frame.movement = ImVec2((mean.x - t.start_mean->x) * screen.width(), (mean.y - t.start_mean->y) * screen.height());
  }
  return frame;
}

}  // namespace vtl
