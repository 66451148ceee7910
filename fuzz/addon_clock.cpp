// An addon's clock face file. A face that reads is written back to a text
// that reads as the same face.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/config_json.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto clock = read_clock_cfg(text);
  if (!clock) return 0;
  auto again = read_clock_cfg(write_clock_cfg(*clock));
  fuzz::check(again.ok() && *again == *clock, "the written face reads back the same");
  return 0;
}
