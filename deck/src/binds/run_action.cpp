#include "binds/run_action.hpp"

#include "app/deck_app.hpp"

namespace vtl {

void run_action(DeckApp& app, const Action& action, std::chrono::steady_clock::time_point now) {
  if (const auto* page = action.get_if<Action::Page>()) open_page(app, parse_page_name(page->page), now);
}

}  // namespace vtl
