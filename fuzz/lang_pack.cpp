// Language-pack TOML text: read or refused with a message; a pack read has
// a valid code and only non-empty texts.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "i18n/packs.hpp"

namespace {

// The texts of one run only: kept until the next input.
std::deque<std::string> g_kept;

std::string_view keep(std::string_view text) { return g_kept.emplace_back(text); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  g_kept.clear();
  auto pack = parse_lang_pack(std::string_view(reinterpret_cast<const char*>(data), size), "xx", keep);
  if (!pack.ok()) {
    fuzz::check(!pack.error().empty(), "a refused pack says why");
    return 0;
  }
  fuzz::check(!pack->code.empty() && !pack->name.empty(), "a pack has a code and a name");
  for (char c : pack->code)
    fuzz::check((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_', "the code is plain");
  for (const auto& [ru, text] : pack->texts) fuzz::check(!ru.empty() && !text.empty(), "no empty text");
  fuzz::check(pack->count == pack->texts.size(), "the count is the number of texts");
  return 0;
}
