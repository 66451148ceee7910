// The states reply of an own Home Assistant server: any bytes give a list
// or an error text, and every listed entity has the members it needs.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "ha/ha_client.hpp"
#include "util/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto list = parse_ha_state_list(text);
  if (!list) {
    fuzz::check(!list.error().empty(), "a refused reply says why");
    return 0;
  }
  for (const HaEntity& e : *list) {
    fuzz::check(is_valid_utf8(e.entity_id) && is_valid_utf8(e.state), "texts read are UTF-8");
    fuzz::check(e.attributes.is_null() || !e.attributes.is_discarded(), "attributes are a value");
  }
  return 0;
}
