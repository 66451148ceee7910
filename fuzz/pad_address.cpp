// The computer's address as the stream reads it, and the daemon's pad id.
// Neither may fail on any text; a port found is always one above the
// address's own (65535 stays) and a host never keeps a scheme's "//".
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.hpp"
#include "input/pad_address.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (auto e = pad_stream_endpoint(text)) {
    fuzz::check(e->port >= 1, "a stream port is never 0");
    fuzz::check(e->host.find('/') == std::string::npos, "a host holds no path");
  }
  if (auto n = pad_number(text)) fuzz::check(!text.empty(), "an empty id has no number");
  return 0;
}
