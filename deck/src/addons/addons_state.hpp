#pragma once
#include <optional>
#include <string>
#include <vector>

#include "addons/addons.hpp"
#include "addons/store_catalog.hpp"
#include "app/clock.hpp"

namespace vtl {

struct AddonStoreState {
  // Packages of every store from the last finished refresh, in store order.
  std::vector<CatalogEntry> store_entries;
  // Texts of the stores that failed in that refresh, joined with "; ".
  std::string store_errors;
  bool store_busy = false;
  // When the last refresh started; none before the first and after the
  // list of stores changed.
  std::optional<Instant> store_refreshed_at;
  // Id of the catalogue entry being installed (may be empty for a link).
  std::optional<std::string> installing_addon;
  // The page's two fields; emptied only after they were used successfully.
  std::string store_link_input;
  std::string import_path_input;
};

}  // namespace vtl
