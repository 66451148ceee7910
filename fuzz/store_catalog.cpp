// A store catalogue body as a store sends it. Every kept entry has an id and
// an absolute link, and reading is the same twice.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "addons/store_catalog.hpp"
#include "fuzz_check.hpp"
#include "util/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string base = "https://store.example/s";
  auto catalog = parse_store_catalog(text, base);
  auto again = parse_store_catalog(text, base);
  fuzz::check(catalog.ok() == again.ok(), "the same body reads the same way");
  if (!catalog) return 0;
  fuzz::check(catalog->entries == again->entries, "the same entries twice");
  for (const CatalogEntry& e : catalog->entries) {
    fuzz::check(!is_blank(e.id) && !is_blank(e.name), "an entry keeps an id and a name");
    fuzz::check(e.url.starts_with("http://") || e.url.starts_with("https://"), "an entry's link is absolute");
  }
  return 0;
}
