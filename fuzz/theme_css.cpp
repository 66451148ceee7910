// Theme sheets: a variable name and value, then the sheet. A plain value set
// for a variable the sheet did not mention reads back. (With one already
// there, setting looks for "--name:" while reading allows space before the
// colon, so they may pick different places.)
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.hpp"
#include "theme/css.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  FuzzedDataProvider in(data, size);
  std::string name = in.ConsumeRandomLengthString(40);
  std::string value = in.ConsumeRandomLengthString(40);
  std::string css = in.ConsumeRemainingBytesAsString();
  (void)read_css_var(css, name);
  bool plain_name = !name.empty();
  for (unsigned char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) plain_name = false;
  bool plain_value = !value.empty();
  for (unsigned char c : value)
    if (c <= ' ' || c >= 0x7f || c == ';' || c == '}') plain_value = false;
  if (!plain_name || !plain_value || css.find("--" + name) != std::string::npos) return 0;
  set_css_var(css, name, value);
  auto back = read_css_var(css, name);
  fuzz::check(back && *back == value, "a value set reads back");
  return 0;
}
