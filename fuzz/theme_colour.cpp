// Colour texts: parsed or refused; a colour's hex form parses back to its
// bytes, opaque.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "theme/colour.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)parse_rgb_component(text);
  if (auto c = parse_css_colour(text)) {
    auto back = parse_css_colour(colour_hex(*c));
    fuzz::check(back && *back == rgb(c->r, c->g, c->b), "the hex form parses back");
  }
  return 0;
}
