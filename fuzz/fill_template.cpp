// Template filling: a few names and values, then the template. A template
// without a known name comes back unchanged.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fuzz_check.hpp"
#include "util/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  FuzzedDataProvider in(data, size);
  std::map<std::string, std::string> values;
  for (int n = in.ConsumeIntegralInRange(0, 4); n > 0; --n) {
    std::string name = in.ConsumeRandomLengthString(80);
    values[name] = in.ConsumeRandomLengthString(200);
  }
  std::string tmpl = in.ConsumeRemainingBytesAsString();
  std::string out = fill_template(tmpl, values);
  bool names_one = false;
  for (const auto& [name, value] : values)
    if (tmpl.find("{" + name + "}") != std::string::npos) names_one = true;
  if (!names_one) fuzz::check(out == tmpl, "a template naming no value is unchanged");
  return 0;
}
