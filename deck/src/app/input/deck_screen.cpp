// The deck-screen pass, on the handheld only: a pull from the top band drags
// the control centre down, a drag on the open centre pushes it back up, the
// pointer drags and turns the page, and a long press adds a secondary click
// (context menus). Every event passes on in order; the pass adds some.
#include <algorithm>
#include <cmath>

#include "app/input/steps.hpp"

namespace vtl {

namespace {

constexpr float kTopBandPt = 52.0f;        // where a pull-down may begin
constexpr float kPullStartPt = 10.0f;      // downwards movement before the centre follows
constexpr float kPullSlope = 2.0f;         // a pull is this much steeper than wide
constexpr float kPullDownPt = 90.0f;       // a pull this long opens the centre ...
constexpr double kPullDownMaxSec = 0.9;    // ... when released this soon
constexpr float kPushUpStartPt = 6.0f;     // upwards movement before the open centre follows
constexpr float kPushUpSlope = 1.2f;
constexpr double kQuickReleaseSec = 0.32;  // a flick
constexpr float kFlickClosePt = 56.0f;     // upwards, closes the centre after a flick ...
constexpr float kDragClosePt = 70.0f;      // ... or after a slower drag
constexpr float kCloseHiddenFrac = 0.3f;   // of the centre's height hidden: it closes
constexpr float kHiddenEpsilonPt = 0.5f;

}  // namespace

void deck_screen_pass(InputHookState& s, Presses& hands, std::vector<RawEvent>& events, const HookEnv& env,
                      const ScreenRect& screen, ControlCentreState& cc, PageTurns& pages) {
  if (!env.handheld || env.pad_live || env.capture_mode || env.screen_full_view || env.bind_editor_open) return;
  PageMotion& motion = pages.motion;
  const auto in_top_band = [&](ImVec2 p) { return p.y - screen.min.y < kTopBandPt; };
  const float h = cc_extent(cc);
  // The pass follows the pointer's events in order, each with its own press:
  // one carried over from the last frame, or one that goes down here (a lift
  // and the next press may share the frame). A card that swipes with it
  // keeps it.
  std::vector<RawEvent> out;
  out.reserve(events.size() + 4);
  for (RawEvent& e : events) {
    Hand* press = e.kind == RawKind::Touch ? nullptr : hands.find(e.press);
    if (is_primary_press(e)) {
      pages.finish_slide_now();
      pages.end_drag();
    } else if (e.kind == RawKind::PointerMoved && press) {
      const float dx = e.pos.x - press->at.x, dy = e.pos.y - press->at.y;
      if (press->owner == HandOwner::CardSwipe) {
        pages.end_drag();
        motion.page_offset = 0;
        out.push_back(std::move(e));
        continue;
      }
      if (!taken_from_page(*press, motion.page_scroll_id)) {
        if (cc.open) {
          motion.page_offset = 0;
          if (dy < -kPushUpStartPt && std::fabs(dy) > kPushUpSlope * std::fabs(dx)) {
            cc.hidden = std::min(h, -dy);
            hand_take(*press, HandOwner::Pull);
          }
        } else if (dy > kPullStartPt && in_top_band(press->at) && dy > kPullSlope * std::fabs(dx)) {
          cc.pull = dy;
          cc.hidden = std::clamp(cc.height - dy, 0.0f, std::max(cc.height, 0.0f));
          motion.page_offset = 0;
          hand_take(*press, HandOwner::Pull);
        } else {
          pages.drag(dx, dy);
          if (motion.page_drag.active) hand_take(*press, HandOwner::Page);
        }
      }
    } else if (is_primary_release(e) && press && press->owner != HandOwner::CardSwipe) {
      const float dx = e.pos.x - press->at.x, dy = e.pos.y - press->at.y;
      const std::optional<double> secs = elapsed_sec(press->since, env.now);
      if (std::fabs(dx) > kStillRadiusPt || std::fabs(dy) > kStillRadiusPt)
        out.push_back(RawEvent::moved(e.pos, e.source));
      if (!taken_from_page(*press, motion.page_scroll_id) && secs && *secs > kLongPressSec &&
          std::fabs(dx) < kLongPressSlopPt && std::fabs(dy) < kLongPressSlopPt) {
        // The long press holds the press: its release taps nothing.
        hand_take(*press, HandOwner::LongPress);
        out.push_back(RawEvent::moved(e.pos, e.source));
        out.push_back(RawEvent::button_event(e.pos, MouseButton::Secondary, true, e.source));
        out.push_back(RawEvent::button_event(e.pos, MouseButton::Secondary, false, e.source));
      }
      const bool taken = taken_from_page(*press, motion.page_scroll_id) && press->owner != HandOwner::LongPress;
      if (cc.open) {
        cc.pull = 0;
        motion.page_offset = 0;
        const bool quick = !secs || *secs < kQuickReleaseSec;
        const bool far_hidden = cc.hidden > kCloseHiddenFrac * h;
        const bool close = far_hidden || dy < -(quick ? kFlickClosePt : kDragClosePt);
        if (!taken && close)
          set_control_centre_open(cc, false, env.animations, env.now);
        else if (cc.hidden > kHiddenEpsilonPt)
          cc_return_to_shown(cc, env.animations, env.now);
      } else if (!taken) {
        if (secs && *secs <= kPullDownMaxSec && cc.pull > kPullDownPt && dy > kPullSlope * std::fabs(dx) &&
            in_top_band(press->at)) {
          motion.page_offset = 0;
          set_control_centre_open(cc, true, env.animations, env.now);
        } else {
          if (cc.hidden < h - kHiddenEpsilonPt) cc_slide_back_up(cc, env.animations, env.now);
          cc.pull = 0;
          pages.release(dx, secs, taken_from_page(*press, motion.page_scroll_id), s.last_gesture);
        }
      } else if (cc.pull > 0) {
        // A widget took the press halfway through a pull: put the panel back.
        cc_slide_back_up(cc, env.animations, env.now);
        cc.pull = 0;
      }
    } else if (e.kind == RawKind::PointerGone) {
      cc.pull = 0;
    }
    out.push_back(std::move(e));
  }
  events = std::move(out);
}

}  // namespace vtl
