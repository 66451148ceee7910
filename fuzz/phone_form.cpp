// What a phone sends to the phone link page: the form body. Decoded fields
// are valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "ha/phone_page.hpp"
#include "util/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (std::string_view name : {"address", "token"}) {
    if (auto value = form_value(text, name)) fuzz::check(is_valid_utf8(*value), "a decoded field is UTF-8");
  }
  fuzz::check(is_valid_utf8(form_decode(text)), "decoding gives UTF-8");
  const std::string escaped = html_escape(text);
  fuzz::check(escaped.find('<') == std::string::npos && escaped.find('"') == std::string::npos, "escaping leaves no markup");
  return 0;
}
