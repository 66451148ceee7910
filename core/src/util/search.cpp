/*
 * Tests list entries against a search text. matches_search lower-cases the texts but not the
 * needle, so the needle must come from search_needle first; a raw "Foo" would find nothing.
 */
#include "util/search.hpp"

#include "util/text.hpp"
#include "util/unicode_case.hpp"

namespace vtl {

std::string search_needle(std::string_view search_text) { return unicode_lower(trim(search_text)); }

bool matches_search(std::string_view needle, std::initializer_list<std::string_view> texts) {
  if (needle.empty()) return true;
  for (std::string_view text : texts)
    if (unicode_lower(text).find(needle) != std::string::npos) return true;
  return false;
}

}  // namespace vtl
