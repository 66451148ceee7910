/*
 * Carries a finger's sideways drag over to the page motion and settles it when the finger lifts.
 * While dragging, the distances go straight into the shared motion state; on release that state
 * decides between a turn, a spring back, a snap to rest or nothing. Turns and spring backs both
 * run through start_page_transition, the latter with no target page.
 */
#include "app/input/steps.hpp"

namespace vtl {

namespace {
// After a gesture has turned the page, the same finger's pointer release
// does not turn it again.
constexpr double kGestureHoldOffSec = 0.45;
}  // namespace

// Nothing comes back when the start lies after now, so callers must handle an unknown time apart
// from a short one.
std::optional<double> elapsed_sec(TimePoint from, TimePoint now) {
  if (now < from) return std::nullopt;
  return std::chrono::duration<double>(now - from).count();
}

std::optional<Page> PageTurns::adjacent(int step) const { return adjacent_in_order(host.nav_order(), nav.page, step); }

PageSwitchFn PageTurns::go() const {
  // Captures the host by reference and not this object, so the function may outlive the PageTurns
  // but not the host.
  return [&h = host](Page p) { h.go_to_page(p); };
}

void PageTurns::end_drag() { motion.page_drag.active = false; }

void PageTurns::drag(float dx, float dy) { drag_page(motion, dx, dy, width, clock.animations); }

void PageTurns::turn(bool forward, float velocity) {
  host.play_cue(forward ? NavCue::Navigate : NavCue::Back);
  const std::optional<Page> target = adjacent(forward ? +1 : -1);
  // The flag is up only while the transition starts; this turn's cue has already been played
  // above.
  nav.slide_quiet = true;
  start_page_transition(motion, nav, target, forward ? -width : width, width, velocity, clock,
                        go());
  nav.slide_quiet = false;
}

void PageTurns::finish_slide_now() {
  vtl::finish_slide_now(motion, nav, go());
}

void PageTurns::release(float dx, std::optional<double> secs, bool taken,
                        const std::optional<std::pair<TouchGesture, TimePoint>>& last_gesture) {
  if (last_gesture) {
    const std::optional<double> since = elapsed_sec(last_gesture->second, clock.now);
    // An unknown time counts as too soon. A release 0.3 s after the gesture is ignored, one after
    // 0.5 s is judged.
    if (!since || *since < kGestureHoldOffSec) return;
  }
  const SwipeRelease rel{dx, secs, taken, width};
  switch (decide_release(motion, rel, clock.animations)) {
    case ReleaseOutcome::TurnForward: turn(true, release_velocity(rel)); break;
    case ReleaseOutcome::TurnBackward: turn(false, release_velocity(rel)); break;
    case ReleaseOutcome::SpringBack:
      start_page_transition(motion, nav, std::nullopt, 0, width, release_velocity(rel), clock,
                            go());
      break;
    case ReleaseOutcome::Snap: motion.page_offset = 0; break;
    case ReleaseOutcome::None: break;
  }
  end_drag();
}

}  // namespace vtl
