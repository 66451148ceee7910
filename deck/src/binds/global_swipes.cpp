/*
 * Turns a gesture into a page change or a switch of the active computer: global_swipe_action picks
 * the outcome, and the handler carries it out.
 */
#include "binds/global_swipes.hpp"

#include "app/deck_app.hpp"
#include "app/transition.hpp"
#include "link/computer_link.hpp"

namespace vtl {

void handle_global_swipe(DeckApp& app, const GestureSpec& g, Instant now) {
  // The cast needs both enums to give a direction the same number; a gesture without one passes
  // None.
  const SwipeDir dir = g.dir ? static_cast<SwipeDir>(*g.dir) : SwipeDir::None;
  const GlobalSwipe action =
      global_swipe_action(app.config.global_gestures, !g.pad, g.kind == GestureKind::Swipe, g.fingers, dir);
  switch (action) {
    case GlobalSwipe::NextPage:
    case GlobalSwipe::PreviousPage:
      // Without an adjacent page the swipe does nothing.
      if (auto p = adjacent_page(app, action == GlobalSwipe::NextPage ? 1 : -1)) open_page(app, *p, now);
      break;
    case GlobalSwipe::Home: open_page(app, Page::Home, now); break;
    case GlobalSwipe::Notifications: open_page(app, Page::Notifications, now); break;
    case GlobalSwipe::NextComputer: cycle_active_computer(app, +1, now); break;
    case GlobalSwipe::PreviousComputer: cycle_active_computer(app, -1, now); break;
    case GlobalSwipe::None: break;
  }
}

}  // namespace vtl
