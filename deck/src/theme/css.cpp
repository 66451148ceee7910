/*
 * Finds, reads and writes one variable of a theme sheet by plain text search, with value_end
 * setting where a value stops for both reading and writing, so the ';', newline or '}' after it
 * survives a replacement.
 */
#include "theme/css.hpp"

#include "util/text.hpp"
#include "util/unicode_case.hpp"

namespace vtl {
namespace {

size_t value_end(std::string_view css, size_t from) {
  size_t end = css.find_first_of("\n;}", from);
  return end == std::string_view::npos ? css.size() : end;
}

}  // namespace

bool is_css_name_char(char32_t cp) { return cp == '-' || cp == '_' || is_unicode_alphanumeric(cp); }

std::optional<std::string> read_css_var(std::string_view css, std::string_view name) {
  const std::string needle = "--" + std::string(name);
  size_t from = 0;
  while (true) {
    size_t at = css.find(needle, from);
    if (at == std::string_view::npos) return std::nullopt;
    size_t i = at + needle.size();
    // The next search starts behind this match, so each retry moves forward.
    from = i;
    if (i >= css.size()) return std::nullopt;
    // Peeks through a copy, as next_code_point moves its index and i must stay at the end of the
    // name.
    size_t probe = i;
    if (is_css_name_char(next_code_point(css, probe))) continue;  // "--bg" inside "--bg2"
    while (i < css.size()) {
      size_t next = i;
      if (!is_unicode_whitespace(next_code_point(css, next))) break;
      i = next;
    }
    // A use such as "var(--bg)" has no colon after the name and is passed over.
    if (i >= css.size() || css[i] != ':') continue;
    size_t start = i + 1;
    return std::string(trim(css.substr(start, value_end(css, start) - start)));
  }
}

void set_css_var(std::string& css, std::string_view name, std::string_view value) {
  // With the colon in the needle, "--bg" does not match "--bg2:".
  const std::string needle = "--" + std::string(name) + ":";
  if (size_t at = css.find(needle); at != std::string::npos) {
    size_t start = at + needle.size();
    css.replace(start, value_end(css, start) - start, std::string(" ").append(value));
    return;
  }
  const std::string line = "  --" + std::string(name) + ": " + std::string(value) + ";\n";
  if (size_t brace = css.rfind('}'); brace != std::string::npos) {
    css.insert(brace, line);
  } else {
    css += ":root {\n" + line + "}\n";
  }
}

}  // namespace vtl
