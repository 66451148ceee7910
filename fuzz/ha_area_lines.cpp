// The rendered areas template: any bytes give sorted, unique, trimmed area
// names and complete (entity, area) pairs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "ha/ha_client.hpp"
#include "util/text.hpp"

// Parses the input as area lines and checks the two results separately: the list of areas, then
// the entity and area pairs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  const HaAreaLines lines = parse_ha_area_lines(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::check(std::is_sorted(lines.areas.begin(), lines.areas.end()), "areas are sorted");
  // Comparing neighbours finds every duplicate only because the check before it has shown the list
  // to be sorted.
  fuzz::check(std::adjacent_find(lines.areas.begin(), lines.areas.end()) == lines.areas.end(), "areas are unique");
  // A name that trimming would change still has blanks at an end, so equality with its trimmed
  // self proves it clean of them.
  for (const auto& a : lines.areas) fuzz::check(!a.empty() && trim(a) == a, "area names are trimmed and not empty");
  for (const auto& [entity, area] : lines.entity_areas) {
    fuzz::check(!entity.empty() && !area.empty(), "pairs are complete");
    fuzz::check(trim(entity) == entity && trim(area) == area, "pairs are trimmed");
  }
  return 0;
}
