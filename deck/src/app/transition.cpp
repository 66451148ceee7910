#include "app/transition.hpp"

#include <algorithm>
#include <cmath>

namespace vtl {
namespace {

double seconds_since(TimePoint from, TimePoint now) {
  // A clock that reads earlier than the start counts as no time passed.
  if (now < from) return 0.0;
  return std::chrono::duration<double>(now - from).count();
}

void switch_quietly(NavState& nav, Page target, const PageSwitchFn& go) {
  nav.slide_quiet = true;
  go(target);
  nav.slide_quiet = false;
}

}  // namespace

float pager_margin_per_side(bool arrows, float arrow_size) {
  if (!arrows) return 34.0f;
  return std::max(std::clamp(arrow_size, 28.0f, 96.0f) + 16.0f, 34.0f);
}

float content_width(float screen_width, bool arrows, float arrow_size) {
  return std::max(screen_width - 2.0f * pager_margin_per_side(arrows, arrow_size), 1.0f);
}

float slide_duration(float distance, float width) {
  float frac = std::min(distance / std::max(width, 1.0f), 1.0f);
  return std::max(0.05f, (frac * 0.5f + 0.5f) * 0.2f);
}

float slide_curve(float velocity, float t) {
  float v = std::clamp(velocity, 0.0f, 3.0f);
  return (v - 2.0f) * t * t * t + (3.0f - 2.0f * v) * t * t + v * t;
}

float ghost_ease(float t) {
  float u = 1.0f - std::clamp(t, 0.0f, 1.0f);
  return 1.0f - u * u * u;
}

void start_page_transition(PageMotion& m, NavState& nav, std::optional<Page> target, float to, float width,
                           float velocity, const MotionEnv& env, const PageSwitchFn& go) {
  if (!env.animations) {
    m.page_offset = 0;
    if (target) go(*target);
    return;
  }
  float d = std::fabs(to - m.page_offset);
  if (d < 1.0f) {
    m.page_offset = 0;
    if (target) switch_quietly(nav, *target, go);
    return;
  }
  PageSlide& s = m.slide;
  s.from = m.page_offset;
  s.to = to;
  s.started_at = env.now;
  s.duration = slide_duration(d, width);
  s.velocity = std::clamp(velocity * s.duration / (s.to - s.from), 0.0f, 3.0f);
  s.target = target;
  s.running = true;
}

bool advance_page_slide(PageMotion& m, NavState& nav, TimePoint now, const PageSwitchFn& go) {
  PageSlide& s = m.slide;
  if (!s.running) return false;
  float t = static_cast<float>(std::min(seconds_since(s.started_at, now) / std::max(s.duration, 0.01f), 1.0));
  m.page_offset = s.from + (s.to - s.from) * slide_curve(s.velocity, t);
  if (t < 1.0f) return true;
  finish_slide_now(m, nav, go);
  return false;
}

void finish_slide_now(PageMotion& m, NavState& nav, const PageSwitchFn& go) {
  PageSlide& s = m.slide;
  if (!s.running) return;
  s.running = false;
  m.page_offset = 0;
  s.from = s.to = 0;
  s.velocity = 2.0f;
  std::optional<Page> target = s.target;
  s.target.reset();
  if (target) switch_quietly(nav, *target, go);
}

void drag_page(PageMotion& m, float dx, float dy, float width, bool animations) {
  if (!animations) {
    m.page_offset = 0;
    return;
  }
  if (!m.page_drag.active && std::fabs(dx) > 18.0f && std::fabs(dx) > 1.6f * std::fabs(dy))
    m.page_drag = PageDrag{true, dx};
  if (m.page_drag.active) {
    if (std::fabs(dx) > 1.2f * std::fabs(dy)) m.page_offset = std::clamp(dx - m.page_drag.start_dx, -width, width);
    return;
  }
  m.page_offset = 0;
}

float release_velocity(const SwipeRelease& r) {
  double dt = r.press_secs ? std::max(*r.press_secs, 0.05) : 0.05;
  return static_cast<float>(r.dx / dt);
}

ReleaseOutcome decide_release(const PageMotion& m, const SwipeRelease& r, bool animations) {
  const float o = m.page_offset;
  const float v = release_velocity(r);
  const double dt = r.press_secs ? std::max(*r.press_secs, 0.05) : 0.05;
  const bool far = std::fabs(o) > 0.1f * r.width;
  bool success = false;
  if (m.page_drag.active && !r.taken) {
    bool flick = dt < 0.35 && std::fabs(v) > 200.0f;
    success = flick ? (far || (o != 0 && v != 0 && (o < 0) == (v < 0))) : far;
  }
  if (success) return o < 0 ? ReleaseOutcome::TurnForward : ReleaseOutcome::TurnBackward;
  if (o == 0) return ReleaseOutcome::None;
  if (animations && std::fabs(o) >= 1.0f) return ReleaseOutcome::SpringBack;
  return ReleaseOutcome::Snap;
}

PageAreaLayout compose_page_area(const NavState& nav, const PageMotion& m, const std::vector<Page>& order,
                                 const PageAreaInputs& in) {
  PageAreaLayout out;
  out.current_x = m.page_offset;
  if (nav.page_ghost) {
    double age = seconds_since(nav.page_ghost->at, in.now);
    if (age < kGhostSeconds) {
      float e = ghost_ease(static_cast<float>(age / kGhostSeconds));
      float dir = nav.page_ghost->dir;
      out.ghost = true;
      out.ghost_x = -dir * in.width * e;
      out.current_x = dir * (1.0f - e) * in.width + m.page_offset;
      out.repaint = true;
    } else {
      out.drop_ghost = true;
    }
  }
  if (std::fabs(m.page_offset) > 1.0f && order.size() >= 2 && !in.bind_editor_open) {
    int step = m.page_offset < 0 ? 1 : -1;
    std::optional<Page> n = adjacent_in_order(order, nav.page, step);
    if (!n) {
      // A page outside the order shows the page one step from the order's start.
      long len = static_cast<long>(order.size());
      n = order[static_cast<std::size_t>(((step % len) + len) % len)];
    }
    out.neighbour = n;
    out.neighbour_step = step;
    out.neighbour_x = static_cast<float>(step) * in.area_width + out.current_x;
  }
  return out;
}

GlobalSwipe global_swipe_action(bool global_gestures, bool touchscreen, bool is_swipe, int fingers, SwipeDir dir) {
  if (!global_gestures || !touchscreen || !is_swipe) return GlobalSwipe::None;
  if (fingers != 3 && fingers != 4) return GlobalSwipe::None;
  const bool three = fingers == 3;
  switch (dir) {
    case SwipeDir::Left:
    case SwipeDir::None: return three ? GlobalSwipe::NextPage : GlobalSwipe::NextComputer;
    case SwipeDir::Right: return three ? GlobalSwipe::PreviousPage : GlobalSwipe::PreviousComputer;
    case SwipeDir::Up: return GlobalSwipe::Home;
    case SwipeDir::Down: return GlobalSwipe::Notifications;
  }
  return GlobalSwipe::None;
}

}  // namespace vtl
