// deck.json: whatever is accepted writes out, reads back and writes out to
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/config_json.hpp"
#include "fuzz_check.hpp"

// Takes the input as settings text and, if it reads, compares the two written texts rather than
// the two configs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  auto first = read_deck_config(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!first.ok()) {
    // A refused input has no config to write, so the only demand is that the error text says at
    // which line reading stopped.
    fuzz::check(first.error().find(" at line ") != std::string::npos, "a settings error carries its position");
    return 0;
  }
  std::string written = write_deck_config(*first);
  auto again = read_deck_config(written);
  if (!again.ok()) fuzz::broken("what was written does not read back: " + again.error());
  fuzz::check(write_deck_config(*again) == written, "the second write differs from the first");
  return 0;
}
