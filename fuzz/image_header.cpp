// Image headers: a size is read from the first bytes or refused, and what
// passes the check is within its bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "api/image_header.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)read_image_header(bytes);
  if (auto h = check_image_header(bytes); h.ok()) {
    fuzz::check(h->width > 0 && h->height > 0, "a checked image has both sides");
    fuzz::check(h->width <= kMaxImageSide && h->height <= kMaxImageSide, "a checked image is within the limit");
  }
  return 0;
}
