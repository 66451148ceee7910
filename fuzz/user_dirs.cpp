// user-dirs.dirs text: the download folder found is always absolute.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "util/paths.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (std::string_view name : {"DOWNLOAD", "DESKTOP"}) {
    // No folder found is a valid outcome, so only a result is checked. The home given is itself
    // absolute, as a folder relative to it needs.
    auto dir = parse_user_dir(text, name, "/home/deck");
    if (dir) fuzz::check(dir->is_absolute(), "the folder is absolute");
  }
  return 0;
}
