#pragma once
#include <optional>
#include <string>
#include <vector>

namespace vtl {

struct CatalogEntry {
  std::string id;
  std::string name;
};

struct AddonStoreState {
  std::vector<CatalogEntry> store;
  std::vector<std::string> store_errors;
  bool store_in_flight = false;
  std::optional<std::string> installing_addon;
};

}  // namespace vtl
