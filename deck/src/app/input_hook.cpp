/*
 * Turns SDL's mouse, wheel and finger events and the controller's state into page turns, card
 * flings, control-centre pulls and gestures for the binds, and passes the rewritten events on to
 * Dear ImGui. InputPump::event collects events between frames; before_frame scales them to points,
 * runs the hook's steps and feeds the result. The steps share one event list and one
 * InputHookState, so their order matters: the keyboard takes its presses first, card swipes claim
 * theirs next, and the touch and pointer steps then respect those claims. The hook acts on the app
 * through HookHost alone.
 */
#include "app/input_hook.hpp"

#include <SDL.h>
#include <imgui_internal.h>

#include <cstdlib>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "app/deck_app.hpp"
#include "app/input_queue.hpp"
#include "app/window.hpp"
#include "binds/bind_match.hpp"
#include "link/computer_link.hpp"
#include "notifications/notification_rules.hpp"
#include "theme/palette.hpp"
#include "theme/widgets.hpp"
#include "util/process.hpp"

namespace vtl {
namespace {

// None means the time cannot be told, and each caller decides what that stands for: a quick flick,
// a tap, or no swipe at all.
std::optional<double> seconds_since(TimePoint from, TimePoint now) {
  if (now < from) return std::nullopt;
  return std::chrono::duration<double>(now - from).count();
}

// The range beyond the dead zone is stretched to start at zero, so the speed does not jump at its
// edge. With a dead zone of 0.18 and a top speed of 980, a stick at 0.59 gives (0.59 - 0.18) /
// 0.82 = 0.5 of it, 490.
float axis_speed(float a, float dead, float max_speed) {
  if (std::fabs(a) <= dead) return 0.0f;
  float s = a > 0 ? 1.0f : -1.0f;
  return (a - dead * s) / (1.0f - dead) * max_speed;
}

// Gives a place as a fraction of the screen, held within 0 to 1. Sides count as at least one point
// long, so an empty rectangle does not divide by zero.
ImVec2 normalise(ImVec2 p, const ScreenRect& r) {
  return ImVec2(std::clamp((p.x - r.min.x) / std::max(r.width(), 1.0f), 0.0f, 1.0f),
                std::clamp((p.y - r.min.y) / std::max(r.height(), 1.0f), 0.0f, 1.0f));
}

float length(ImVec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The mean is taken over the fractions; an empty map gives (0, 0), since the count is at least 1.
ImVec2 mean_normalised(const std::map<std::uint64_t, ImVec2>& points, const ScreenRect& r) {
  ImVec2 sum{};
  for (const auto& [id, p] : points) {
    ImVec2 n = normalise(p, r);
    sum.x += n.x;
    sum.y += n.y;
  }
  float count = std::max<float>(static_cast<float>(points.size()), 1.0f);
  return ImVec2(sum.x / count, sum.y / count);
}

// An exact diagonal counts as horizontal, and no movement at all comes out as Left, so callers ask
// only after the movement has passed a minimum length.
SwipeDir main_direction(ImVec2 d) {
  if (std::fabs(d.x) >= std::fabs(d.y)) return d.x > 0 ? SwipeDir::Right : SwipeDir::Left;
  return d.y > 0 ? SwipeDir::Down : SwipeDir::Up;
}

bool is_primary_press(const RawEvent& e) {
  return e.kind == RawKind::PointerButton && e.button == MouseButton::Primary && e.pressed;
}
bool is_primary_release(const RawEvent& e) {
  return e.kind == RawKind::PointerButton && e.button == MouseButton::Primary && !e.pressed;
}

// One run of the steps over one frame's events. It only borrows what it works on and is built anew
// for each run, so what has to last between frames belongs in InputHookState or the other
// referenced states, not here.
struct Hook {
  const HookRefs& r;
  RawInput& raw;
  const HookEnv& env;
  HookHost& host;
  ScreenRect screen;
  float width = 1;  // content width

  InputHookState& in() { return r.input; }
  PageMotion& motion() { return r.motion; }

  std::optional<Page> adjacent(int step) { return adjacent_in_order(host.nav_order(), r.nav.page, step); }

  // The returned function captures this Hook, so it may be called only while the run lasts.
  PageSwitchFn go() {
    return [this](Page p) { host.go_to_page(p); };
  }

  void end_drag() { motion().page_drag.active = false; }

  // Presses on the own keyboard's panel never reach the toolkit, and the
  // text field keeps its focus. A key types only when both the press and the
  // release land on it as it was drawn: a press that began off the panel
  // (the tap that opened the keyboard) stays the toolkit's and types
  // nothing. Looks at the events from `from` on, so that the controller's
  // clicks, added later, are taken the same way.
  void keyboard_taps(std::size_t from = 0) {
    KeyboardState& kb = r.keyboard;
    // Without a drawn panel a half-made tap is forgotten, so that a release arriving after the
    // keyboard opens again cannot type the old key.
    if (!kb.open || !kb.panel) {
      kb.press_on_panel = false;
      kb.pressed_key.reset();
      return;
    }
    // The list is built anew because one release can grow into several events.
    std::vector<RawEvent> out;
    out.reserve(raw.events.size() + 2);
    for (std::size_t i = 0; i < raw.events.size(); ++i) {
      RawEvent& e = raw.events[i];
      // These went through the first pass of this run already; handling them again would take the
      // same press twice.
      if (i < from) {
        out.push_back(std::move(e));
        continue;
      }
      if (is_primary_press(e) && kb.open && kb.panel->Contains(e.pos)) {
        kb.press_on_panel = true;
        kb.pressed_key = key_index_at(kb, e.pos);
        // The press goes on as a plain move: the toolkit learns where the pointer is but sees no
        // button, so it has no reason to shift the focus.
        out.push_back(RawEvent::moved(e.pos));
        continue;
      }
      if (is_primary_release(e) && kb.press_on_panel) {
        const ImVec2 at = e.pos;
        const std::optional<std::size_t> pressed = kb.pressed_key;
        kb.press_on_panel = false;
        kb.pressed_key.reset();
        out.push_back(RawEvent::moved(at));
        // Two misses do not match: a press between the keys leaves `pressed` empty, which types
        // nothing even when the release misses too.
        if (pressed && kb.open && key_index_at(kb, at) == pressed) {
          // A copy, because tap_key is handed the whole keyboard state, the hits among it.
          const KeyHit copy = kb.hits[*pressed];
          const KeyOutput typed = tap_key(kb, copy);
          if (typed.text) out.push_back(RawEvent::text_event(*typed.text));
          // Press and release go out together, so a tapped key cannot stay held in the toolkit.
          if (typed.key) {
            out.push_back(RawEvent::key_event(*typed.key, true));
            out.push_back(RawEvent::key_event(*typed.key, false));
          }
          host.request_repaint();
        }
        // The release is swallowed even when no key was typed, since the toolkit never got the
        // press it belongs to.
        continue;
      }
      if (e.kind == RawKind::PointerGone) {
        kb.press_on_panel = false;
        kb.pressed_key.reset();
      }
      out.push_back(std::move(e));
    }
    raw.events = std::move(out);
  }

  // Card swipes: a drag that starts on a registered card and turns
  // horizontal flings the card.
  void card_swipes() {
    InputHookState& s = in();
    // This flag lasts a single run. finish_card_swipe sets it, touch_gestures and deck_screen_pass
    // still read it in the same run so the lift does not turn the page as well, and the next run
    // clears it here.
    s.card_swipe_ended = false;
    for (const RawEvent& e : raw.events) {
      const bool start = is_primary_press(e) || (e.kind == RawKind::Touch && e.phase == TouchPhase::Start);
      const bool move = e.kind == RawKind::PointerMoved || (e.kind == RawKind::Touch && e.phase == TouchPhase::Move);
      const bool end = is_primary_release(e) ||
                       (e.kind == RawKind::Touch && (e.phase == TouchPhase::End || e.phase == TouchPhase::Cancel));
      // A finger can arrive both as a touch and as the pointer. Whichever start comes first opens
      // the drag, and the other finds `card_drag` set and is passed over.
      if (start && !s.card_drag && !s.card_swipe_claimed) {
        // Searched from the back, so where cards overlap the one registered last wins.
        for (auto it = s.swipe_cards.rbegin(); it != s.swipe_cards.rend(); ++it) {
          if (!it->rect.contains(e.pos)) continue;
          s.card_drag = CardDrag{env.now, it->id, e.pos, it->rect.width(), {}, false};
          break;
        }
      } else if (move && s.card_drag) {
        CardDrag& d = *s.card_drag;
        ImVec2 m(e.pos.x - d.start.x, e.pos.y - d.start.y);
        // The direction is judged only until it locks. A Release verdict gives the drag up for
        // good, leaving the press to scrolling; after a Lock the card keeps the drag even if it
        // later bends away.
        if (!d.horizontal) {
          const SwipeStep step = classify_card_drag(m.x, m.y);
          if (step == SwipeStep::Lock) {
            d.horizontal = true;
            s.card_swipe_claimed = true;
          } else if (step == SwipeStep::Release) {
            s.card_drag.reset();
            continue;
          }
        }
        d.movement = m;
      } else if (end && s.card_drag) {
        finish_card_swipe(s, e.pos.x, env.now);
      } else if (e.kind == RawKind::PointerGone) {
        // Leaving the window drops the drag without a fling. `card_swipe_ended` is left as it is,
        // because a finger's lift is followed by such an event and its finished swipe must still
        // be seen by the later steps.
        s.card_drag.reset();
        s.card_swipe_claimed = false;
      }
    }
  }

  // Moves the pointer and scrolls from the sticks and the direction pad, and acts on the queued
  // buttons. Pointer and wheel events are only appended, which preprocess_raw_input relies on to
  // find them again.
  void gamepad() {
    InputHookState& s = in();
    if (env.pad_live || env.capture_mode) {
      // Emptied, not kept, so that buttons pressed meanwhile do not act in a burst afterwards.
      s.nav_code_queue.clear();
      return;
    }
    // The clamp keeps a stall from throwing the pointer across the screen: after half a second at
    // 980 points per second it moves 980 * 0.05 = 49 points, not 490.
    const float dt = std::clamp(raw.predicted_dt, 0.001f, 0.05f);
    const ImVec2 centre((screen.min.x + screen.max.x) / 2, (screen.min.y + screen.max.y) / 2);
    bool activity = false;
    const ImVec2 speed = pointer_speed(env.pad);
    if (speed.x != 0 || speed.y != 0) {
      // A hidden pointer has no place of its own yet and sets out from the middle of the screen.
      ImVec2 from = s.pointer_shown ? s.pointer_pos : centre;
      ImVec2 to(clamp_or_centre(from.x + speed.x * dt, screen.min.x + 2, screen.max.x - 2),
                clamp_or_centre(from.y + speed.y * dt, screen.min.y + 2, screen.max.y - 2));
      s.pointer_shown = true;
      s.pointer_pos = to;
      s.pointer_active_at = env.now;
      raw.events.push_back(RawEvent::moved(to));
      activity = true;
    }
    const ImVec2 scroll = scroll_speed(env.pad);
    if (scroll.x != 0 || scroll.y != 0) {
      // The sign of x is turned because the toolkit scrolls left on a positive horizontal wheel
      // value.
      raw.events.push_back(RawEvent::wheel(ImVec2(-scroll.x * dt, scroll.y * dt)));
      activity = true;
    }
    std::vector<std::uint16_t> codes;
    // The codes are taken out before any is acted on, so one queued by an action below waits for
    // the next run instead of changing the list being walked.
    codes.swap(s.nav_code_queue);
    bool click = false;
    for (std::uint16_t code : codes) {
      switch (code) {
        case btn::B: host.handle_back(); break;
        case btn::Y:
        case btn::Steam: host.go_to_page(Page::Home); break;
        case btn::LB:
          // The neighbour is looked up for each press as it is handled, so two presses in one
          // batch can move two pages if the first changed `nav`.
          if (auto p = adjacent(-1)) host.go_to_page(*p);
          break;
        case btn::RB:
          if (auto p = adjacent(+1)) host.go_to_page(*p);
          break;
        case btn::View: host.go_to_page(Page::Settings); break;
        case btn::Menu: host.go_to_page(Page::Gamepad); break;
        // Noted here and carried out after the loop: several A presses in one batch make one
        // click, and page changes go first.
        case btn::A: click = true; break;
        default: break;
      }
    }
    if (!codes.empty()) activity = true;
    if (click) {
      if (!s.pointer_shown) {
        s.pointer_shown = true;
        s.pointer_pos = centre;
        raw.events.push_back(RawEvent::moved(centre));
      }
      s.pointer_active_at = env.now;
      // Both halves of the click go out in one run at the same spot. They are added after
      // card_swipes has run, so a controller click does not start a card drag, while the second
      // keyboard pass can still turn it into a key.
      raw.events.push_back(RawEvent::button_event(s.pointer_pos, MouseButton::Primary, true));
      raw.events.push_back(RawEvent::button_event(s.pointer_pos, MouseButton::Primary, false));
    }
    if (activity) host.request_repaint();
  }

  // What a touch came to once its last finger lifted. The gesture is empty for a lone finger that
  // did not swipe, which is left to the toolkit as an ordinary click or drag.
  struct Ended {
    std::optional<TouchGesture> gesture;
    float velocity = 0;
  };

  // Judges the finished touch from the last known place of each finger, in fractions of the
  // screen. A pinch is tried first, then a swipe, and time decides between tap and long press
  // last. A lone finger outside a capture can only give a sideways swipe.
  std::optional<TouchGesture> classify(const TouchTracker& t) {
    const int n = t.fingers;
    if (n >= 2 && t.pinch) {
      auto a = t.last.find(t.pinch->a), b = t.last.find(t.pinch->b);
      if (a != t.last.end() && b != t.last.end()) {
        ImVec2 na = normalise(a->second, screen), nb = normalise(b->second, screen);
        float d0 = t.pinch->distance, d1 = length(ImVec2(na.x - nb.x, na.y - nb.y));
        float change = std::fabs(d1 - d0);
        // The distance must change both in itself and in proportion: 0.20 to 0.30 is a change of
        // 0.10 and 50 percent, a pinch out, while 0.50 to 0.60 is only 20 percent and goes on to
        // the tests below. The floor on d0 keeps the division sound.
        if (d0 > 0.01f && change > 0.05f && change / d0 > 0.3f)
          return TouchGesture{2, d1 > d0 ? GestureKind::PinchOut : GestureKind::PinchIn, SwipeDir::None,
                              static_cast<std::uint8_t>(n)};
      }
    }
    const ImVec2 mean = mean_normalised(t.last, screen);
    const ImVec2 start = t.start_mean.value_or(mean);
    const ImVec2 d(mean.x - start.x, mean.y - start.y);
    const std::optional<double> secs = t.start ? seconds_since(*t.start, env.now) : std::nullopt;
    if (n >= 2 || env.capture_mode) {
      const auto fingers = static_cast<std::uint8_t>(std::max(n, 1));
      if (length(d) > 0.055f) return TouchGesture{2, GestureKind::Swipe, main_direction(d), fingers};
      // Reached only by fingers that stayed near their start. An unreadable time counts as a tap,
      // so a long press needs more than 0.62 s actually measured.
      if (!secs || *secs <= 0.62) return TouchGesture{2, GestureKind::Tap, SwipeDir::None, fingers};
      return TouchGesture{2, GestureKind::LongPress, SwipeDir::None, fingers};
    }
    // Moving 0.15 across and 0.08 down in 0.4 s passes: 0.15 exceeds both 0.1 and 1.6 * 0.08 =
    // 0.128. With 0.10 down the limit is 0.16 and the finger stays an ordinary drag.
    if (secs && *secs < 0.7 && std::fabs(d.x) > 0.1f && std::fabs(d.x) > 1.6f * std::fabs(d.y))
      return TouchGesture{2, GestureKind::Swipe, d.x >= 0 ? SwipeDir::Right : SwipeDir::Left, 1};
    return std::nullopt;
  }

  // Follows the fingers through the run's touch events and returns one entry for each time the
  // last finger lifts, so a run with two quick taps yields two. Fingers still down stay in the
  // tracker for the next run.
  std::vector<Ended> track_touches() {
    TouchTracker& t = in().touch;
    std::vector<Ended> ended;
    for (const RawEvent& e : raw.events) {
      if (e.kind != RawKind::Touch) continue;
      switch (e.phase) {
        case TouchPhase::Start: {
          if (t.current.empty()) {
            // Cleared when a new touch begins and not when the old one ends, because the pointer's
            // release can be judged after the last finger has lifted and release_page still asks
            // for it.
            t.touch_taken = false;
            end_drag();
          }
          t.current[e.touch_id] = e.pos;
          t.last[e.touch_id] = e.pos;
          if (!t.start) t.start = env.now;
          // Holds the largest number of fingers down together, up to four; fingers lifting one
          // after another do not lower it.
          t.fingers = static_cast<std::uint8_t>(
              std::max<std::size_t>(t.fingers, std::min<std::size_t>(t.current.size(), 4)));
          // The start moves whenever a finger lands, otherwise the jump of the mean as a second
          // finger joins would pass for a swipe.
          t.start_mean = mean_normalised(t.current, screen);
          if (t.current.size() >= 2 && !t.pinch) {
            // The first two entries by finger id. Their starting distance is kept for classify,
            // and a third finger does not change the pair.
            auto it = t.current.begin();
            auto [ida, pa] = *it++;
            auto [idb, pb] = *it;
            ImVec2 na = normalise(pa, screen), nb = normalise(pb, screen);
            t.pinch = TouchTracker::Pinch{ida, idb, length(ImVec2(na.x - nb.x, na.y - nb.y))};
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
          if (t.start && t.start_mean) {
            double secs = seconds_since(*t.start, env.now).value_or(0.0);
            // Measured from the start mean to the lifting finger. The 0.02 s floor bounds the
            // speed: 64 points within one frame give at most 64 / 0.02 = 3200 points per second.
            v = static_cast<float>((normalise(e.pos, screen).x - t.start_mean->x) * screen.width() /
                                   std::max(secs, 0.02));
          }
          t.current.erase(e.touch_id);
          if (t.current.empty()) {
            // classify reads the tracker's fields, so it has to run before they are emptied below.
            // `touch_taken` is left out of that on purpose.
            ended.push_back(Ended{classify(t), v});
            t.current.clear();
            t.last.clear();
            t.start.reset();
            t.start_mean.reset();
            t.pinch.reset();
            t.fingers = 0;
          }
          break;
        }
      }
    }
    return ended;
  }

  // Turns the page after a swipe: left goes forward, right goes back.
  void turn_page(bool forward, float velocity) {
    // The cue sounds before the target is known, so a swipe past the last page is heard too.
    host.play_cue(forward ? NavCue::Navigate : NavCue::Back);
    std::optional<Page> target = adjacent(forward ? +1 : -1);
    // The flag is up only around the call that may change the page; left up, it would also cover
    // later page changes that have nothing to do with this swipe.
    r.nav.slide_quiet = true;
    // The offset is signed like the finger's movement: a swipe to the left goes forward and passes
    // minus one page width.
    start_page_transition(motion(), r.nav, target, forward ? -width : width, width, velocity,
                          MotionEnv{env.now, env.animations}, go());
    r.nav.slide_quiet = false;
  }

  // Lets the page follow the fingers while they are down, and once a touch ends decides who gets
  // its gesture: a running capture, the open control centre, the page, or the binds.
  void touch_gestures() {
    InputHookState& s = in();
    TouchTracker& t = s.touch;
    std::vector<Ended> ended = track_touches();
    if (!t.current.empty()) {
      std::optional<unsigned> dragged = host.dragged_widget();
      // Once a widget has begun to drag, the touch stays its own until the next touch begins. The
      // page's own scroll area is excepted, so scrolling does not block a page swipe.
      // track_touches must have run before this, since it clears the mark.
      if (dragged && *dragged != motion().page_scroll_id) t.touch_taken = true;
    }
    bool any_ended = false;
    for (const Ended& e : ended) any_ended = any_ended || e.gesture.has_value();
    if (!any_ended) {
      if (env.animations && !s.card_swipe_claimed && !s.card_swipe_ended && !r.cc.open && !env.pad_live &&
          !env.capture_mode && !t.touch_taken && !t.current.empty() && t.start_mean) {
        ImVec2 mean = mean_normalised(t.current, screen);
        // The movement is turned from fractions back into points, the unit drag_page shares with
        // the pointer's drag.
        drag_page(motion(), (mean.x - t.start_mean->x) * screen.width(), (mean.y - t.start_mean->y) * screen.height(),
                  width, env.animations);
      }
      return;
    }
    for (const Ended& e : ended) {
      if (!e.gesture) continue;
      const TouchGesture& g = *e.gesture;
      const bool one_finger_swipe = g.fingers == 1 && g.kind == GestureKind::Swipe;
      if (env.capture_mode) {
        // While capturing, a gesture is reported and does nothing else. A one-finger tap is left
        // out, because it is an ordinary click.
        if (!(g.fingers == 1 && g.kind == GestureKind::Tap)) host.gesture_event(g);
        end_drag();
        motion().page_offset = 0;
        t.touch_taken = true;
      } else if (r.cc.open) {
        // Only a one-finger swipe up closes the panel; other gestures over it are used up so the
        // page beneath does not turn.
        if (one_finger_swipe && g.dir == SwipeDir::Up) set_control_centre_open(r.cc, false, env.animations, env.now);
        motion().page_offset = 0;
        t.touch_taken = true;
        end_drag();
      } else if (!s.card_swipe_claimed && !s.card_swipe_ended) {
        if (one_finger_swipe && !t.touch_taken) {
          // Remembered so that release_page, which sees the same finger again as a pointer press,
          // does not turn a second page.
          s.last_gesture = std::make_pair(g, env.now);
          turn_page(g.dir == SwipeDir::Left, e.velocity);
        } else {
          host.gesture_event(g);
        }
        end_drag();
      } else {
        // A card has the touch: the page goes back to rest, and the gesture reaches neither the
        // page nor the binds.
        motion().page_offset = 0;
        t.touch_taken = true;
        end_drag();
      }
    }
  }

  void capture_mouse_swipes() {
    InputHookState& s = in();
    const bool any_touch = std::any_of(raw.events.begin(), raw.events.end(),
                                       [](const RawEvent& e) { return e.kind == RawKind::Touch; });
    // With touches in the list, touch_gestures does the capturing; taking the pointer made from
    // the same finger as well would report one swipe twice.
    if (!env.capture_mode || env.pad_live || any_touch) {
      s.capture_press.reset();
      return;
    }
    for (const RawEvent& e : raw.events) {
      if (is_primary_press(e)) {
        s.capture_press = std::make_pair(e.pos, env.now);
      } else if (is_primary_release(e) && s.capture_press) {
        ImVec2 a = normalise(s.capture_press->first, screen), b = normalise(e.pos, screen);
        ImVec2 d(b.x - a.x, b.y - a.y);
        // Cleared before the host is told, so one press yields at most one captured swipe. The
        // least length is 0.055 of the screen, about 70 points along a 1280-point side.
        s.capture_press.reset();
        if (length(d) > 0.055f) host.gesture_event(TouchGesture{2, GestureKind::Swipe, main_direction(d), 1});
      } else if (e.kind == RawKind::PointerGone) {
        s.capture_press.reset();
      }
    }
  }

  // The band is 52 points high, counted from the screen's top edge; a pull on the control centre
  // has to begin in it.
  bool in_top_band(ImVec2 p) const { return p.y - screen.min.y < 52.0f; }

  // The page swipe at the release of a pointer press on the deck's screen.
  void release_page(float dx, std::optional<double> secs) {
    InputHookState& s = in();
    if (s.last_gesture) {
      auto since = seconds_since(s.last_gesture->second, env.now);
      // For 0.45 s after a gesture the release turns nothing, since it is probably the same finger
      // reported as the pointer. A clock that went back counts as still within that time.
      if (!since || *since < 0.45) return;
    }
    // Either mark blocks the turn: the press may have been taken as a pointer or, for the same
    // finger, as a touch.
    SwipeRelease rel{dx, secs, s.press_taken || s.touch.touch_taken, width};
    switch (decide_release(motion(), rel, env.animations)) {
      case ReleaseOutcome::TurnForward: turn_page(true, release_velocity(rel)); break;
      case ReleaseOutcome::TurnBackward: turn_page(false, release_velocity(rel)); break;
      case ReleaseOutcome::SpringBack:
        // No target page and an end offset of 0: the page slides back to where it was. Snap below
        // does the same without a slide.
        start_page_transition(motion(), r.nav, std::nullopt, 0, width, release_velocity(rel),
                              MotionEnv{env.now, env.animations}, go());
        break;
      case ReleaseOutcome::Snap: motion().page_offset = 0; break;
      case ReleaseOutcome::None: break;
    }
    end_drag();
  }

  // Follows one pointer press from down to lift on the handheld's own screen. In `press_taken` it
  // keeps whether something else owns the press; if not, the press may pull or close the control
  // centre, drag and turn the page, or become a long press. Events are copied into a new list
  // because some outcomes add events ahead of the original.
  void deck_screen_pass() {
    InputHookState& s = in();
    if (!env.handheld || env.pad_live || env.capture_mode || env.screen_full_view || env.bind_editor_open) {
      // A press begun before one of these modes must not be finished after it, when its starting
      // place and time no longer mean anything.
      s.deck_press.reset();
      return;
    }
    ControlCentreState& cc = r.cc;
    const float h = cc_extent(cc);
    std::vector<RawEvent> out;
    out.reserve(raw.events.size() + 4);
    for (RawEvent& e : raw.events) {
      if (is_primary_press(e)) {
        s.press_taken = false;
        // A slide still running is completed first, so that the new drag starts from a page at
        // rest.
        finish_slide_now(motion(), r.nav, go());
        end_drag();
        if (s.card_swipe_claimed || s.card_swipe_ended) {
          // card_swipes has already run over these events, so the card's claim can be older than
          // this press in the list.
          s.press_taken = true;
          s.deck_press.reset();
        } else {
          s.deck_press = PointerPress{e.pos, e.pos, env.now};
        }
      } else if (e.kind == RawKind::PointerMoved && s.deck_press) {
        const float dx = e.pos.x - s.deck_press->press.x, dy = e.pos.y - s.deck_press->press.y;
        // The card won after the page had begun to follow. The page goes back and the press is
        // dropped; with `deck_press` empty, its later moves and release skip the branches below
        // and simply pass through.
        if (s.card_swipe_claimed) {
          s.press_taken = true;
          end_drag();
          motion().page_offset = 0;
          s.deck_press.reset();
          out.push_back(std::move(e));
          continue;
        }
        if (!cc.open) {
          // Asked on each move, because a widget may begin its drag only some points after the
          // press. The mark then lasts until the next press.
          std::optional<unsigned> dragged = host.dragged_widget();
          if (dragged && *dragged != motion().page_scroll_id) s.press_taken = true;
        }
        if (!s.press_taken) {
          if (cc.open) {
            motion().page_offset = 0;
            // The panel hides by as much as the finger went up, at most its full extent: 80 points
            // up hide 80. The drag must be clearly vertical, so 10 up and 9 across does nothing,
            // as 10 is less than 1.2 * 9.
            if (dy < -6 && std::fabs(dy) > 1.2f * std::fabs(dx)) cc.hidden = std::min(h, -dy);
          } else if (dy > 10 && in_top_band(s.deck_press->press) && dy > 2 * std::fabs(dx)) {
            // The panel follows the finger down: with a height of 400, a pull of 150 leaves 250
            // hidden, and from 400 on it is fully shown.
            cc.pull = dy;
            cc.hidden = std::clamp(cc.height - dy, 0.0f, std::max(cc.height, 0.0f));
            motion().page_offset = 0;
          } else {
            drag_page(motion(), dx, dy, width, env.animations);
          }
        }
        s.deck_press->last = e.pos;
      } else if (is_primary_release(e) && s.deck_press) {
        const PointerPress press = *s.deck_press;
        s.deck_press.reset();
        const float dx = e.pos.x - press.press.x, dy = e.pos.y - press.press.y;
        const std::optional<double> secs = seconds_since(press.at, env.now);
        if (std::fabs(dx) > 6 || std::fabs(dy) > 6) out.push_back(RawEvent::moved(e.pos));
        // Held longer than 0.85 s within 12 points of the start. The secondary click enters the
        // list ahead of the primary release, which is added at the end of the loop. An unreadable
        // time does not make a long press.
        if (!s.press_taken && secs && *secs > 0.85 && std::fabs(dx) < 12 && std::fabs(dy) < 12) {
          out.push_back(RawEvent::moved(e.pos));
          out.push_back(RawEvent::button_event(e.pos, MouseButton::Secondary, true));
          out.push_back(RawEvent::button_event(e.pos, MouseButton::Secondary, false));
        }
        if (cc.open) {
          cc.pull = 0;
          motion().page_offset = 0;
          const bool quick = !secs || *secs < 0.32;
          const bool far_hidden = cc.hidden > 0.3f * h;
          // A flick shorter than 0.32 s closes after more than 56 points up, a slower drag after
          // more than 70. Either way, hiding over 0.3 of the panel is enough: 120 points of 400.
          const bool close = quick ? (dy < -56 || far_hidden) : (dy < -70 || far_hidden);
          if (!s.press_taken && close)
            set_control_centre_open(cc, false, env.animations, env.now);
          else if (cc.hidden > 0.5f)
            cc_return_to_shown(cc, env.animations, env.now);
        } else if (!s.press_taken) {
          // The pull must pass 90 points within 0.9 s and be more than twice as far down as
          // across. Anything else lets the panel slide back, and the release is then judged as a
          // page swipe.
          if (secs && *secs <= 0.9 && cc.pull > 90 && dy > 2 * std::fabs(dx) && in_top_band(press.press)) {
            motion().page_offset = 0;
            set_control_centre_open(cc, true, env.animations, env.now);
          } else {
            if (cc.hidden < h - 0.5f) cc_slide_back_up(cc, env.animations, env.now);
            cc.pull = 0;
            release_page(dx, secs);
          }
        } else if (cc.pull > 0) {
          // A widget took the press halfway through a pull: put the panel back.
          cc_slide_back_up(cc, env.animations, env.now);
          cc.pull = 0;
        }
      } else if (e.kind == RawKind::PointerGone) {
        // The press is lost without a release, so it can no longer turn the page or count as a
        // long press.
        s.deck_press.reset();
        cc.pull = 0;
      }
      // The event itself follows whatever its branch added, so additions reach the toolkit first.
      out.push_back(std::move(e));
    }
    raw.events = std::move(out);
  }
};

}  // namespace

RawEvent RawEvent::moved(ImVec2 p) { return RawEvent{.kind = RawKind::PointerMoved, .pos = p}; }
RawEvent RawEvent::button_event(ImVec2 p, MouseButton b, bool down) {
  return RawEvent{.kind = RawKind::PointerButton, .pos = p, .button = b, .pressed = down};
}
RawEvent RawEvent::gone() { return RawEvent{.kind = RawKind::PointerGone}; }
// The wheel's movement travels in `pos`, so that field is not a place on the screen for this kind
// of event.
RawEvent RawEvent::wheel(ImVec2 delta) { return RawEvent{.kind = RawKind::Wheel, .pos = delta}; }
RawEvent RawEvent::touch(std::uint64_t id, TouchPhase phase, ImVec2 p) {
  return RawEvent{.kind = RawKind::Touch, .pos = p, .touch_id = id, .phase = phase};
}
RawEvent RawEvent::key_event(ImGuiKey k, bool down, bool repeat) {
  return RawEvent{.kind = RawKind::Key, .pressed = down, .key = k, .repeat = repeat};
}
RawEvent RawEvent::text_event(std::string t) { return RawEvent{.kind = RawKind::Text, .text = std::move(t)}; }

// Lists the codes the switch in Hook::gamepad acts on. A code added there must be added here too,
// or queue_pointer_button drops it first.
bool is_pointer_button(std::uint16_t code) {
  switch (code) {
    case btn::A:
    case btn::B:
    case btn::Y:
    case btn::LB:
    case btn::RB:
    case btn::View:
    case btn::Menu:
    case btn::Steam: return true;
    default: return false;
  }
}

void queue_pointer_button(InputHookState& s, std::uint16_t code) {
  if (!is_pointer_button(code)) return;
  // At most 16 codes wait; when full, the oldest goes, so the latest presses survive.
  if (s.nav_code_queue.size() > 15) s.nav_code_queue.erase(s.nav_code_queue.begin());
  s.nav_code_queue.push_back(code);
}

// Ends the current card drag at `x`. Only a drag that had turned horizontal leaves a CardSwipe;
// one still undecided just disappears.
void finish_card_swipe(InputHookState& s, float x, TimePoint now) {
  if (s.card_drag) {
    const CardDrag d = *s.card_drag;
    s.card_drag.reset();
    if (d.horizontal) {
      const float dx = x - d.start.x;
      const float w = std::max(d.width, 1.0f);
      // A clock that went back counts as a quick flick.
      const std::optional<double> secs = seconds_since(d.started_at, now);
      const int dir = card_fling_direction(dx, secs ? *secs : 0.0, w);
      // A card has one swipe at most, and a new one replaces what an earlier fling left.
      std::erase_if(s.card_swipes, [&](const CardSwipe& c) { return c.id == d.id; });
      s.card_swipes.push_back(CardSwipe{now, d.id, dir, dx, w});
    }
  }
  // Claimed becomes ended instead of just going away, so the later steps of the same run still
  // know that this lift belonged to a card.
  if (s.card_swipe_claimed) {
    s.card_swipe_claimed = false;
    s.card_swipe_ended = true;
  }
}

// In points per second. The stick's y grows upwards and the screen's downwards, hence the minus.
// The direction pad adds to the stick, up to 980 + 760 = 1740, and opposite directions cancel out.
ImVec2 pointer_speed(const PadAxes& pad) {
  ImVec2 v(axis_speed(pad.lx, 0.18f, 980.0f), -axis_speed(pad.ly, 0.18f, 980.0f));
  if (pad.up) v.y -= 760.0f;
  if (pad.down) v.y += 760.0f;
  if (pad.left) v.x -= 760.0f;
  if (pad.right) v.x += 760.0f;
  return v;
}

ImVec2 scroll_speed(const PadAxes& pad) {
  return ImVec2(axis_speed(pad.rx, 0.2f, 1100.0f), axis_speed(pad.ry, 0.2f, 1100.0f));
}

void preprocess_raw_input(const HookRefs& refs, RawInput& raw, const HookEnv& env, HookHost& host) {
  Hook hook{refs, raw, env, host, raw.screen_rect.value_or(env.last_screen)};
  hook.width = content_width(hook.screen.width(), env.arrows, env.arrow_size);
  hook.keyboard_taps();
  hook.card_swipes();
  // Controller events start at this index; the second keyboard pass begins there and leaves the
  // events already handled alone.
  const std::size_t from_pad = raw.events.size();
  hook.gamepad();
  hook.keyboard_taps(from_pad);
  if (env.pad_live) {
    TouchTracker& t = refs.input.touch;
    bool taken = t.touch_taken;
    t = TouchTracker{};
    // The mark outlives the reset, so a touch cut off by the gamepad stays taken until a new first
    // finger lands.
    t.touch_taken = taken;
    refs.input.capture_press.reset();
    refs.input.deck_press.reset();
    return;
  }
  // Touch goes before the pointer pass, because release_page reads the `last_gesture` and
  // `touch_taken` that this step writes.
  hook.touch_gestures();
  hook.capture_mouse_swipes();
  hook.deck_screen_pass();
}

void feed_imgui_input(const RawInput& raw, ImGuiIO& io) {
  // The wheel arrives in points; the toolkit scrolls about five lines per unit.
  float font = ImGui::GetCurrentContext() ? ImGui::GetFontSize() : 0.0f;
  // With a 16-point font one wheel unit is 80 points. raw_event_from_sdl multiplies by the same
  // figure, so a notch of a real wheel arrives here as one unit again. Without a font size, 13
  // stands in.
  const float step = 5.0f * (font > 0 ? font : 13.0f);
  for (const RawEvent& e : raw.events) {
    switch (e.kind) {
      case RawKind::PointerMoved: io.AddMousePosEvent(e.pos.x, e.pos.y); break;
      case RawKind::PointerButton:
        io.AddMousePosEvent(e.pos.x, e.pos.y);
        io.AddMouseButtonEvent(static_cast<int>(e.button), e.pressed);
        break;
      case RawKind::PointerGone: io.AddMousePosEvent(-FLT_MAX, -FLT_MAX); break;
      case RawKind::Wheel: io.AddMouseWheelEvent(e.pos.x / step, e.pos.y / step); break;
      case RawKind::Key:
        if (e.key != ImGuiKey_None) io.AddKeyEvent(e.key, e.pressed);
        break;
      case RawKind::Text: push_keyboard_text(ImGui::GetCurrentContext(), e.text); break;
      case RawKind::Touch: break;  // the window also reports touches as the pointer
    }
  }
}

// At a zoom of 2 the pixel (1280, 600) becomes the point (640, 300). Wheel events keep their
// value, since their `pos` is already a distance in points. A zoom of zero or less changes
// nothing.
RawEvent window_pixels_to_points(RawEvent e, float zoom) {
  const bool placed = e.kind == RawKind::PointerMoved || e.kind == RawKind::PointerButton || e.kind == RawKind::Touch;
  if (placed && zoom > 0) e.pos = ImVec2(e.pos.x / zoom, e.pos.y / zoom);
  return e;
}

// Returns false, with `out` untouched, for events the hook has no use for.
bool raw_event_from_sdl(const SDL_Event& ev, ImVec2 window_size, RawEvent& out) {
  switch (ev.type) {
    case SDL_MOUSEMOTION:
      out = RawEvent::moved(ImVec2(float(ev.motion.x), float(ev.motion.y)));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      MouseButton b;
      if (ev.button.button == SDL_BUTTON_LEFT) b = MouseButton::Primary;
      else if (ev.button.button == SDL_BUTTON_RIGHT) b = MouseButton::Secondary;
      else if (ev.button.button == SDL_BUTTON_MIDDLE) b = MouseButton::Middle;
      else return false;
      out = RawEvent::button_event(ImVec2(float(ev.button.x), float(ev.button.y)), b,
                                   ev.type == SDL_MOUSEBUTTONDOWN);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      float font = ImGui::GetCurrentContext() ? ImGui::GetFontSize() : 0.0f;
      const float step = 5.0f * (font > 0 ? font : 13.0f);
      // SDL counts a scroll to the right as positive and the toolkit counts it as negative, so x
      // changes its sign here.
      out = RawEvent::wheel(ImVec2(-ev.wheel.preciseX * step, ev.wheel.preciseY * step));
      return true;
    }
    case SDL_WINDOWEVENT:
      // Of the window's events only the pointer leaving matters to the hook.
      if (ev.window.event != SDL_WINDOWEVENT_LEAVE) return false;
      out = RawEvent::gone();
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      TouchPhase phase = ev.type == SDL_FINGERDOWN   ? TouchPhase::Start
                         : ev.type == SDL_FINGERUP   ? TouchPhase::End
                                                     : TouchPhase::Move;
      // SDL gives finger places as fractions of the window, so they are multiplied by its size.
      out = RawEvent::touch(static_cast<std::uint64_t>(ev.tfinger.fingerId), phase,
                            ImVec2(ev.tfinger.x * window_size.x, ev.tfinger.y * window_size.y));
      return true;
    }
    default: return false;
  }
}

namespace {

// Carries out the hook's requests on the app. It stamps them all with the one time of the run, and
// lives on the stack of preprocess_raw_input, so it must not be kept.
class AppHookHost final : public HookHost {
 public:
  AppHookHost(DeckApp& app, TimePoint now) : app_(app), now_(now) {}
  void handle_back() override { vtl::handle_back(app_, now_); }
  void go_to_page(Page page) override { open_page(app_, page, now_); }
  std::vector<Page> nav_order() override { return vtl::nav_order(app_); }
  void play_cue(NavCue cue) override {
    if (app_.services.play_cue)
      app_.services.play_cue(app_.config, cue == NavCue::Navigate ? SoundCue::Navigate : SoundCue::Back);
  }
  void gesture_event(const TouchGesture& g) override {
    // Noted before the gesture is acted on, so that the pointer release of the same finger is held
    // off after gestures given to the binds too.
    app_.hook.last_gesture = std::make_pair(g, now_);
    handle_input_event(app_, InputEvent{InputEvent::Gesture{gesture_spec_of(g)}}, now_);
  }
  std::optional<unsigned> dragged_widget() override { return toolkit_dragged_widget(); }
  void request_repaint() override { vtl::request_repaint(); }

 private:
  DeckApp& app_;
  TimePoint now_;
};

}  // namespace

// Tells what the toolkit is dragging as of its last frame, since this run's events have not been
// fed yet. A scroll bar is reported by its window's id, which lets callers compare the answer with
// `page_scroll_id`.
std::optional<unsigned> toolkit_dragged_widget() {
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  if (!ctx || ctx->ActiveId == 0 || !ctx->IO.MouseDown[0] || !ctx->ActiveIdWindow) return std::nullopt;
  ImGuiWindow* w = ctx->ActiveIdWindow;
  const ImGuiID id = ctx->ActiveId;
  // A press on empty space holds the window's move handle: nothing is dragged.
  if (id == w->MoveId || id == w->RootWindow->MoveId) return std::nullopt;
  // A scroll bar drags its own scroll area.
  if (id == ImGui::GetWindowScrollbarID(w, ImGuiAxis_Y) || id == ImGui::GetWindowScrollbarID(w, ImGuiAxis_X))
    return w->ID;
  // The widget kit marks the controls that follow a drag (sliders); a held
  // button only waits for its click and does not take the gesture.
  if (w->StateStorage.GetBool(ImHashStr("drag", 0, id), false)) return id;
  return std::nullopt;
}

// Gathers the app's settings and modes into one HookEnv, so that all steps of the run see the same
// values.
void preprocess_raw_input(DeckApp& app, RawInput& raw, TimePoint now) {
  const ThemeCfg& theme = app.config.style;
  HookEnv env;
  env.now = now;
  env.animations = theme.animations;
  env.pad_live = app.link.pad_live;
  env.capture_mode = app.binds.capture_mode;
  env.bind_editor_open = app.binds.bind_editor.has_value();
  env.screen_full_view = app.share.screen_full_view;
  env.handheld = is_handheld();
  env.arrows = theme.arrows;
  env.arrow_size = theme.arrow_size;
  if (ImGui::GetCurrentContext()) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    // Rounds to 1/32 of a point: 100.01 becomes 100 and 100.02 becomes 100.03125. This rectangle
    // serves only when the input brings none of its own.
    auto r32 = [](float v) { return std::round(v * 32.0f) / 32.0f; };
    env.last_screen = ScreenRect{{r32(vp->Pos.x), r32(vp->Pos.y)}, {r32(vp->Pos.x + vp->Size.x), r32(vp->Pos.y + vp->Size.y)}};
  }
  env.pad = app.pad_axes;
  AppHookHost host(app, now);
  preprocess_raw_input(HookRefs{app.hook, app.nav, app.motion, app.cc, app.keyboard}, raw, env, host);
}

void handle_global_swipe(DeckApp& app, const GestureSpec& g, TimePoint now) {
  // The direction crosses over by its number, here and in gesture_spec_of the other way, so the
  // two enums must keep equal values.
  const SwipeDir dir = g.dir ? static_cast<SwipeDir>(*g.dir) : SwipeDir::None;
  const GlobalSwipe action =
      global_swipe_action(app.config.global_gestures, !g.pad, g.kind == GestureKind::Swipe, g.fingers, dir);
  switch (action) {
    case GlobalSwipe::NextPage:
    case GlobalSwipe::PreviousPage:
      // With no neighbouring page the swipe does nothing.
      if (auto p = adjacent_page(app, action == GlobalSwipe::NextPage ? 1 : -1)) open_page(app, *p, now);
      break;
    case GlobalSwipe::Home: open_page(app, Page::Home, now); break;
    case GlobalSwipe::Notifications: open_page(app, Page::Notifications, now); break;
    case GlobalSwipe::NextComputer: cycle_active_computer(app, +1, now); break;
    case GlobalSwipe::PreviousComputer: cycle_active_computer(app, -1, now); break;
    case GlobalSwipe::None: break;
  }
}

GestureSpec gesture_spec_of(const TouchGesture& g) {
  GestureSpec spec;
  spec.kind = g.kind;
  spec.fingers = g.fingers;
  if (g.dir != SwipeDir::None) spec.dir = static_cast<GestureDir>(static_cast<std::uint8_t>(g.dir));
  // The touch gestures made above carry 2 as their source, which leaves `pad` empty;
  // handle_global_swipe reads an empty `pad` as a gesture that came from no pad.
  if (g.source == 0) spec.pad = PadSide::Left;
  if (g.source == 1) spec.pad = PadSide::Right;
  return spec;
}

namespace {

// Events fed to this context have ids below this one; the window system's
// backend queues its own after it.
unsigned& fed_until(const ImGuiContext* ctx) {
  // One remembered context is enough: switching to another forgets the mark. A mark of 500 against
  // a context whose counter is still at 1 also shows that the address was used again.
  static const ImGuiContext* fed_ctx = nullptr;
  static unsigned until = 0;
  // A new context (or one at the address of a gone one) starts afresh.
  if (fed_ctx != ctx || (ctx && until > ctx->InputEventsNextEventId)) {
    fed_ctx = ctx;
    until = 0;
  }
  return until;
}

}  // namespace

// The deck's buttons come from the input threads alone (through the binds'
// navigation queue), so that a press is handled once.
bool InputPump::event(const SDL_Event& ev) {
  // Keys go to the backend, after the modifiers they came with.
  if (ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) {
    // Queued at once, before the backend handles this same event, so the modifiers stand ahead of
    // the key in the queue. Returning false then lets the key go on, and it does not enter `raw_`.
    const Uint16 m = ev.key.keysym.mod;
    queue_key_modifiers(*GImGui, KeyModifiers{.ctrl = (m & KMOD_CTRL) != 0,
                                              .shift = (m & KMOD_SHIFT) != 0,
                                              .alt = (m & KMOD_ALT) != 0,
                                              .super = (m & KMOD_GUI) != 0});
    return false;
  }
  RawEvent e;
  if (!raw_event_from_sdl(ev, ImGui::GetIO().DisplaySize, e)) return false;
  // A finger does not hover: once it lifts, the pointer leaves the window,
  // so that no hover text or highlight stays under the last tap.
  const bool lifted = ev.type == SDL_MOUSEBUTTONUP && ev.button.which == SDL_TOUCH_MOUSEID;
  // Still in window pixels here; before_frame converts the whole batch with the zoom in force at
  // that moment.
  raw_.events.push_back(std::move(e));
  if (lifted) raw_.events.push_back(RawEvent::gone());
  // Window events also matter to the backend (focus, leaving).
  return ev.type != SDL_WINDOWEVENT;
}

// Has to run after the backend has queued its own pointer positions and before the toolkit takes
// its queue: it removes the first, then adds the hook's result.
void InputPump::before_frame(TimePoint now) {
  ImGuiIO& io = ImGui::GetIO();
  // The backend polls the desktop's mouse when the window has the focus; the
  // pointer here comes from the hook alone (the controller may have moved it).
  drop_backend_pointer(GImGui->InputEventsQueue, fed_until(GImGui));
  // SDL reports window pixels; the hook, its hit areas and the toolkit work
  // in points, which the zoom makes larger than pixels.
  for (RawEvent& e : raw_.events) e = window_pixels_to_points(std::move(e), ui_zoom());
  raw_.screen_rect = ScreenRect{{0, 0}, io.DisplaySize};
  // A first frame may have no time step yet, and 1/60 s stands in for it.
  raw_.predicted_dt = io.DeltaTime > 0 ? io.DeltaTime : 1.0f / 60.0f;
  app_.pad_axes = pad_axes_from_snapshot(app_.input.feed.input_snapshot);
  preprocess_raw_input(app_, raw_, now);
  feed_imgui_input(raw_, io);
  // Marks the end of what was fed. If the next id is now 42, a position queued later by the
  // backend as 43 is dropped next time, while one fed as 40 and still waiting stays.
  fed_until(GImGui) = GImGui->InputEventsNextEventId;
  raw_.events.clear();
}

void drop_backend_pointer(ImVector<ImGuiInputEvent>& queue, unsigned first_foreign) {
  // Walks backwards, as an erase moves the later entries up by one and a forward walk would skip
  // the next.
  for (int i = queue.Size - 1; i >= 0; --i)
    if (queue[i].Type == ImGuiInputEventType_MousePos && queue[i].EventId >= first_foreign)
      queue.erase(queue.Data + i);
}

void queue_key_modifiers(ImGuiContext& g, const KeyModifiers& mods) {
  if (!g.IO.AppAcceptingEvents) return;
  // Straight onto the queue: the toolkit's own call drops a state that
  // repeats the latest one, and the repeat is what holds the frame back.
  for (const auto& [key, down] : {std::pair{ImGuiMod_Ctrl, mods.ctrl}, std::pair{ImGuiMod_Shift, mods.shift},
                                  std::pair{ImGuiMod_Alt, mods.alt}, std::pair{ImGuiMod_Super, mods.super}}) {
    ImGuiInputEvent e;
    e.Type = ImGuiInputEventType_Key;
    e.Source = ImGuiInputSource_Keyboard;
    // Ids come from the toolkit's own counter, so these entries stay in line with those its own
    // calls make.
    e.EventId = g.InputEventsNextEventId++;
    e.Key.Key = key;
    e.Key.Down = down;
    e.Key.AnalogValue = down ? 1.0f : 0.0f;
    g.InputEventsQueue.push_back(e);
  }
}

bool toolkit_input_pending() {
  const ImGuiContext* ctx = ImGui::GetCurrentContext();
  return ctx && !ctx->InputEventsQueue.empty();
}

}  // namespace vtl
