#pragma once
// Small text helpers shared by every subsystem. Texts are UTF-8.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vtl {

// First n-1 characters and "…" when the text is longer than n characters.
std::string ellipsize(std::string_view text, std::size_t max_chars);

// RFC 3986 unreserved bytes kept, everything else %XX (uppercase).
std::string percent_encode(std::string_view text);

// Adds `text` once (on) or removes every copy (off).
void set_in_string_list(std::vector<std::string>& list, std::string_view text, bool on);

// Replaces {name} placeholders present in `values`; see fill_template tests.
std::string fill_template(std::string_view tmpl, const std::map<std::string, std::string>& values);

// The clock's twelve icons: a glyph of the icon font and its names.
struct IconName {
  char32_t glyph;
  const char* ru;
  const char* en;
};
std::span<const IconName> icon_table();

// An unsigned 32-bit number in the base, one "+" allowed in front, nothing
// else around it.
std::optional<std::uint32_t> parse_unsigned(std::string_view text, int base = 10);

// Each "{}" in turn replaced by the next value; extra "{}" stay.
std::string fill_in_order(std::string_view tmpl, std::initializer_list<std::string_view> values);

// Icon name (English, Russian) or a single character to the glyph text.
std::optional<std::string> resolve_icon(std::string_view text);

// Equal lengths assumed by callers; ASCII letters compared without case.
bool ascii_eq_ignore_case(std::string_view a, std::string_view b);
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

// Unicode White_Space trimmed at both ends.
std::string_view trim(std::string_view text);
bool is_blank(std::string_view text);

// Number of Unicode scalar values in valid UTF-8.
std::size_t utf8_length(std::string_view text);
// Invalid sequences replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);
// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t cp);

// Overwrites a secret's bytes before emptying it, so that a password does
// not linger in freed memory.
void wipe_secret(std::string& secret);

}  // namespace vtl
