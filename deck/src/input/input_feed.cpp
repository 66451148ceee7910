/*
 * Folds the input threads' events into the state the UI keeps and answers what the frame loop asks
 * of them: whether an event is fresh input, whether it should wake the loop, and where the
 * pointer's axes stand.
 */
#include "input/input_feed.hpp"

#include <algorithm>
#include <limits>

namespace vtl {

namespace {
// Stays at the maximum instead of wrapping to 0.
void bump(std::uint64_t& n) {
  if (n < std::numeric_limits<std::uint64_t>::max()) ++n;
}
}  // namespace

bool apply_input_feed(InputFeed& feed, const InputEvent& event, std::chrono::steady_clock::time_point now) {
  if (auto* s = std::get_if<InputEvent::Snapshot>(&event.v)) {
    // Compared before the stored snapshot is overwritten, or no snapshot would ever look fresh.
    const bool fresh = !(s->state == feed.input_snapshot);
    feed.input_snapshot = s->state;
    return fresh;
  }
  if (auto* t = std::get_if<InputEvent::Trackpad>(&event.v)) {
    TrackpadView& v = feed.trackpad_view[t->side ? 1 : 0];
    v.touch = t->touch;
    v.pressure = t->pressure;
    bump(v.samples);
    // A sample without a finger still updates the flag, pressure and count, but clears the last
    // position and is not fresh input.
    if (!t->touching) {
      v.last_touch.reset();
      return false;
    }
    bump(v.touching_samples);
    v.last_touch = TrackpadView::Touch{t->x, t->y_down, now};
    return true;
  }
  if (auto* d = std::get_if<InputEvent::Devices>(&event.v)) {
    feed.input_device_names = d->labels;
    feed.has_gamepad = d->has_gamepad;
    return false;
  }
  if (auto* n = std::get_if<InputEvent::ReaderNotice>(&event.v)) {
    auto& list = feed.reader_notices;
    if (std::find(list.begin(), list.end(), n->text) != list.end()) return false;
    list.push_back(n->text);
    // With four notices kept, a fifth distinct one pushes out the oldest, which may then be listed
    // again if it recurs.
    if (list.size() > kReaderNoticesKept) list.erase(list.begin());
  }
  return false;
}

bool hidraw_in_use(const std::vector<std::string>& labels) {
  return std::any_of(labels.begin(), labels.end(),
                     [](const std::string& l) { return l.starts_with("Steam Deck (hidraw) \u00b7 "); });
}

bool input_event_wakes(const InputEvent& event, std::optional<PadState>& last) {
  auto* s = std::get_if<InputEvent::Snapshot>(&event.v);
  if (!s) return true;
  // With no snapshot remembered yet, the first one wakes the loop.
  const bool same = last && *last == s->state;
  last = s->state;
  return !same;
}

PadAxes pad_axes_from_snapshot(const PadState& s) {
  // Sticks are held to -1..1, so 1.2 becomes 1.0.
  PadAxes a;
  a.lx = std::clamp(s.lx, -1.0f, 1.0f);
  a.ly = std::clamp(s.ly, -1.0f, 1.0f);
  a.rx = std::clamp(s.rx, -1.0f, 1.0f);
  a.ry = std::clamp(s.ry, -1.0f, 1.0f);
  a.up = s.buttons & pad_button::DpadUp;
  a.down = s.buttons & pad_button::DpadDown;
  a.left = s.buttons & pad_button::DpadLeft;
  a.right = s.buttons & pad_button::DpadRight;
  return a;
}

}  // namespace vtl
