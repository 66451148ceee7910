#include "input/input.hpp"

#include "app/deck_app.hpp"

namespace vtl {

void take_input_events(DeckApp& app) {
  for (std::size_t i = 0; i < kInputEventsPerFrame; ++i) {
    auto ev = app.input_events.try_recv();
    if (!ev) break;
    // The binds and the controller pointer consume these once they exist;
    // until then an event only proves that the deck's controls are read.
  }
}

}  // namespace vtl
