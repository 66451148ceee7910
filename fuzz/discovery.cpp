// Discovery datagrams: any bytes are kept or dropped, and what is kept has
// the probe's magic and an address.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "discovery/discovery.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  FoundComputers found;
  bool kept = found.accept(std::string_view(reinterpret_cast<const char*>(data), size), "10.0.0.9");
  auto list = found.take_sorted();
  fuzz::check(list.size() == (kept ? 1u : 0u), "a kept datagram is listed once");
  for (const auto& c : list) {
    fuzz::check(c.magic == kDiscoveryProbe, "a kept reply carries the probe's magic");
    fuzz::check(!c.address.empty(), "a kept reply has an address");
  }
  return 0;
}
