#pragma once
// Unicode character classes and case mapping beyond ASCII (ICU underneath).
#include <string>
#include <string_view>

namespace vtl {

// Letters and digits in the Unicode sense: the Alphabetic property or a
// numeric general category (Nd, Nl, No).
bool is_unicode_alphanumeric(char32_t cp);
bool is_unicode_whitespace(char32_t cp);

// Full Unicode lowercasing (root locale); invalid UTF-8 becomes U+FFFD.
std::string unicode_lower(std::string_view text);

// Decodes the code point at `i` and advances `i`; an invalid sequence gives
// U+FFFD and advances one byte. `i` must be below text.size().
char32_t next_code_point(std::string_view text, std::size_t& i);

}  // namespace vtl
