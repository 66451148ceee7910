#pragma once
// The built-in Russian → Ukrainian table. Rows come from uk_table.tsv, turned
// into code at build time; every text is a string literal (NUL-terminated).
#include <span>
#include <string_view>

namespace vtl {

struct UkRow {
  std::string_view ru;
  std::string_view uk;
};

// In file order; the Russian texts are distinct.
std::span<const UkRow> uk_table();

}  // namespace vtl
