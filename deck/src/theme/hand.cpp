#include "theme/hand.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vtl {

namespace {

float distance(ImVec2 a, ImVec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

void reach(Hand& h, ImVec2 p) {
  h.last = p;
  h.farthest = std::max(h.farthest, distance(p, h.at));
}

}  // namespace

void hand_goes_down(Hand& h, ImVec2 at, std::chrono::steady_clock::time_point now) {
  if (h.down) return;  // the same press: a finger and the pointer made of it
  const bool from_hook = h.from_hook;
  h = Hand{};
  h.from_hook = from_hook;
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
  h.fingers = 0;
}

void hand_take(Hand& h, HandOwner owner, ImGuiID control) {
  const HandOwner now = h.owner;
  const bool free = now == HandOwner::None;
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
    // The toolkit hands its control the press a frame or two after the
    // hook saw it go down, so the page's drag or the pull may have taken it
    // meanwhile: a control the press went down on takes it back.
    default: may = free || to_page; break;
  }
  if (!may) return;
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
  const bool kit_held = h.owner == HandOwner::Button || h.owner == HandOwner::Control;
  if (kit_held) return ask.control != 0 && h.control == ask.control;
  return h.owner == HandOwner::None && ask.over;
}

}  // namespace vtl
