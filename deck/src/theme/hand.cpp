#include "theme/hand.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vtl {

namespace {

// A pointer and a finger that go down this close together, in the same
// frame, are one press: the window places the pointer it makes of a finger
// on the finger's pixel.
constexpr float kSameLandingPt = 2.0f;
// Presses kept at most: a pointer whose lift never came stays until then.
constexpr std::size_t kPressesKept = 32;

float distance(ImVec2 a, ImVec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

void reach(Hand& h, ImVec2 p) {
  h.last = p;
  h.farthest = std::max(h.farthest, distance(p, h.at));
}

}  // namespace

void hand_goes_down(Hand& h, ImVec2 at, std::chrono::steady_clock::time_point now) {
  if (h.down) return;  // the same press: a finger and the pointer made of it
  h = Hand{};
  h.down = true;
  h.at = at;
  h.last = at;
  h.since = now;
}

void hand_moves(Hand& h, ImVec2 to) {
  if (h.down) reach(h, to);
}

void hand_lifts(Hand& h, ImVec2 at) {
  if (!h.down) return;
  reach(h, at);
  h.down = false;
}

void hand_gone(Hand& h) {
  if (!h.down) return;
  h.farthest = FLT_MAX;
  h.down = false;
}

void hand_take(Hand& h, HandOwner owner, ImGuiID control) {
  const HandOwner now = h.owner;
  const bool free = now == HandOwner::None;
  if (now == HandOwner::Keyboard) return;
  const bool to_page = now == HandOwner::Page || now == HandOwner::Pull;
  bool may = free;
  switch (owner) {
    // The page's drag and the control centre's pull hand it on between them.
    case HandOwner::Page:
    case HandOwner::Pull: may = free || to_page; break;
    // A card's swipe, a gesture used up and a long press win over a button
    // that only waits for its release, as they do over the page; a control
    // that follows the pointer keeps it.
    case HandOwner::CardSwipe:
    case HandOwner::Gesture:
    case HandOwner::LongPress: may = free || to_page || now == HandOwner::Button; break;
    case HandOwner::Keyboard: may = free; break;
    // The toolkit hands its control the press a frame or two after the
    // hook saw it go down, so the page's drag or the pull may have taken it
    // meanwhile: a control the press went down on takes it back.
    default: may = free || to_page; break;
  }
  if (!may) return;
  if (now == HandOwner::Button && owner != HandOwner::Button) h.cancelled = h.control;
  h.owner = owner;
  h.control = control;
  h.held = owner == HandOwner::Button || owner == HandOwner::Control || owner == HandOwner::ScrollBar;
}

void hand_give_to_page(Hand& h, ImGuiID control) {
  if (h.control != control || (h.owner != HandOwner::Button && h.owner != HandOwner::Control)) return;
  h.owner = HandOwner::Page;
  h.control = 0;
  h.held = false;
}

bool hand_still(const Hand& h) { return h.farthest <= kStillRadiusPt; }

bool is_tap(const Hand& h, const TapAsk& ask) {
  if (ask.activated) return true;
  if (!ask.lifted || !hand_still(h)) return false;
  const bool kit_held =
      h.owner == HandOwner::Button || h.owner == HandOwner::Control || h.owner == HandOwner::Keyboard;
  if (kit_held) return ask.control != 0 && h.control == ask.control;
  return h.owner == HandOwner::None && ask.over;
}

Presses::Entry* Presses::entry(std::uint32_t press) {
  if (press == 0) return nullptr;
  for (Entry& e : entries_)
    if (e.number == press) return &e;
  return nullptr;
}

Hand* Presses::find(std::uint32_t press) {
  Entry* e = entry(press);
  return e ? &e->hand : nullptr;
}

const Hand* Presses::find(std::uint32_t press) const {
  for (const Entry& e : entries_)
    if (press != 0 && e.number == press) return &e.hand;
  return nullptr;
}

std::uint32_t Presses::goes_down(PointerKey p, ImVec2 at, Clock::time_point now) {
  if (const auto it = down_.find(p); it != down_.end()) {
    // The mouse pressed again while down is the same press (the toolkit
    // takes it so); a finger landing again lost its lift.
    if (p.mouse) return it->second;
    if (Hand* h = find(it->second)) h->down = false;
    down_.erase(it);
  }
  // The other half of a landing: the finger of a pointer press, or the
  // pointer of a finger's.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    Entry& e = *it;
    const bool other_half = p.mouse ? !e.mouse && e.finger : e.mouse && !e.finger;
    if (!other_half || !e.hand.down || e.hand.since != now || distance(e.hand.at, at) > kSameLandingPt) continue;
    (p.mouse ? e.mouse : e.finger) = true;
    down_[p] = e.number;
    return e.number;
  }
  Entry e;
  e.number = next_++;
  hand_goes_down(e.hand, at, now);
  (p.mouse ? e.mouse : e.finger) = true;
  entries_.push_back(e);
  down_[p] = e.number;
  return e.number;
}

std::uint32_t Presses::moves(PointerKey p, ImVec2 to) {
  const auto it = down_.find(p);
  if (it == down_.end()) return 0;
  if (Hand* h = find(it->second)) hand_moves(*h, to);
  return it->second;
}

std::uint32_t Presses::lifts(PointerKey p, ImVec2 at) {
  const auto it = down_.find(p);
  if (it == down_.end()) return 0;
  const std::uint32_t press = it->second;
  down_.erase(it);
  if (Hand* h = find(press)) hand_lifts(*h, at);
  return press;
}

std::uint32_t Presses::gone(PointerKey p) {
  const auto it = down_.find(p);
  if (it == down_.end()) return 0;
  const std::uint32_t press = it->second;
  down_.erase(it);
  if (Hand* h = find(press)) hand_gone(*h);
  return press;
}

Hand& Presses::latest() {
  if (entries_.empty()) {
    empty_ = Hand{};
    return empty_;
  }
  return entries_.back().hand;
}

bool Presses::any_down() const { return !down_.empty(); }

void Presses::handed(std::uint32_t press) {
  if (Entry* e = entry(press)) e->handed = true;
}

void Presses::toolkit_frame(bool clicked, bool pressing, bool all_taken) {
  const auto next_handed = [&]() -> std::uint32_t {
    for (const Entry& e : entries_)
      if (e.handed && e.number > toolkit_) return e.number;
    return 0;
  };
  if (clicked) toolkit_ = std::max(toolkit_, next_handed());
  if (all_taken) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
      if (it->handed) {
        toolkit_ = std::max(toolkit_, it->number);
        break;
      }
  }
  coming_ = pressing ? 0 : next_handed();
}

Hand& Presses::toolkit() {
  if (Hand* h = find(coming_ ? coming_ : toolkit_)) return *h;
  empty_ = Hand{};
  return empty_;
}

void Presses::forget_old() {
  if (entries_.empty()) return;
  const std::uint32_t last = entries_.back().number;
  const auto needed = [&](const Entry& e) {
    if (e.number == last || e.number == toolkit_ || (e.handed && e.number > toolkit_)) return true;
    for (const auto& [pointer, press] : down_)
      if (press == e.number) return true;
    return false;
  };
  std::erase_if(entries_, [&](const Entry& e) { return !needed(e); });
  while (entries_.size() > kPressesKept) {
    const std::uint32_t oldest = entries_.front().number;
    std::erase_if(down_, [&](const auto& d) { return d.second == oldest; });
    entries_.pop_front();
  }
}

}  // namespace vtl
