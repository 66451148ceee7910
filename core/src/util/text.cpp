/*
 * Decodes, measures, cuts, trims and rewrites UTF-8 text, and holds the table of icon names.
 * decode_utf8 is the base: validation, lossy repair, character counting, ellipsizing and trimming
 * step through text by the length it returns, and differ in what they do when that is 0. The
 * functions keep no state between calls. trim returns a view into the caller's text, so that text
 * has to outlive the result.
 */
#include "util/text.hpp"

#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace vtl {
namespace {

// Decodes one scalar value at `i`; returns its length or 0 when invalid.
size_t decode_utf8(std::string_view s, size_t i, char32_t& cp) {
  // char may be signed; without the cast a byte such as 0xD1 would turn negative and fail the
  // range and mask tests below.
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t len;
  // The smallest code point that needs this length. The last check uses it to refuse overlong
  // forms: C0 80 decodes to 0, which is below 0x80.
  char32_t min;
  if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07, min = 0x10000;
  } else {
    // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot start a character.
    return 0;
  }
  // Must come before the loop, which reads up to i + len - 1; a character cut off by the end of
  // the text counts as invalid.
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits. For D1 91 the lead leaves 0x11, shifted to 0x440, and
    // 0x11 from the second byte gives 0x451, "ё".
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Refuses overlong forms, values past the end of Unicode and the surrogates, which UTF-8 may not
  // carry.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Byte offset where the character at `i` ends, skipping invalid bytes singly.
size_t next_char(std::string_view s, size_t i) {
  char32_t cp;
  size_t n = decode_utf8(s, i, cp);
  // Moves on by at least one byte, so the loops that step with it end on invalid text too.
  return i + (n ? n : 1);
}

constexpr std::array<IconName, 12> kIcons{{
    {0xE8B5, "часы", "clock"},
    {0xE81A, "солнце", "sun"},
    {0xEF5E, "луна", "moon"},
    {0xF09A, "звезда", "star"},
    {0xE90F, "идея", "idea"},
    {0xE405, "музыка", "music"},
    {0xE86F, "код", "code"},
    {0xEA28, "игры", "games"},
    {0xF0D3, "человек", "person"},
    {0xE310, "наушники", "headphones"},
    {0xE9B2, "дом", "home"},
    {0xE65F, "сцена", "scene"},
}};

}  // namespace

// The lead byte carries the length and the top bits, later bytes six bits each: 0xE8B5 takes the
// three-byte branch and becomes EE A2 B5.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool is_valid_utf8(std::string_view bytes) {
  char32_t cp;
  for (size_t i = 0; i < bytes.size();) {
    size_t n = decode_utf8(bytes, i, cp);
    if (!n) return false;
    i += n;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  char32_t cp;
  for (size_t i = 0; i < bytes.size();) {
    size_t n = decode_utf8(bytes, i, cp);
    if (n) {
      out.append(bytes.substr(i, n));
      i += n;
      continue;
    }
    // One replacement per maximal invalid prefix: skip the lead byte and
    // any continuation bytes that follow it.
    out += "\xEF\xBF\xBD";
    ++i;
    while (i < bytes.size() && (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80) ++i;
  }
  return out;
}

std::size_t utf8_length(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); i = next_char(text, i)) ++count;
  return count;
}

std::string ellipsize(std::string_view text, std::size_t max_chars) {
  size_t count = 0, cut = 0;
  // One place of max_chars is kept for the "…". With max_chars 3, "abcd" has its cut noted at the
  // third character and returns "ab…" on reaching the fourth, while "abc" comes back whole. With
  // 0, a text that is not empty becomes "…" alone.
  const size_t keep = max_chars > 0 ? max_chars - 1 : 0;
  for (size_t i = 0; i < text.size(); i = next_char(text, i)) {
    if (count == keep) cut = i;
    if (++count > max_chars) return std::string(text.substr(0, cut)) + "…";
  }
  return std::string(text);
}

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // Works on bytes, not characters, so "ё" becomes %D1%91.
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

void set_in_string_list(std::vector<std::string>& list, std::string_view text, bool on) {
  if (on) {
    if (std::find(list.begin(), list.end(), text) == list.end()) list.emplace_back(text);
  } else {
    std::erase_if(list, [&](const std::string& s) { return s == text; });
  }
}

std::optional<std::uint32_t> parse_unsigned(std::string_view text, int base) {
  // std::from_chars takes no "+", so one is removed here. A second one is left for it to refuse,
  // as is a "-", since the type is unsigned.
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, value, base);
  // ec covers a missing number and a value above 32 bits; at != end refuses leftovers such as the
  // "px" of "12px".
  if (text.empty() || ec != std::errc() || at != end) return std::nullopt;
  return value;
}

std::string fill_in_order(std::string_view tmpl, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(tmpl.size());
  auto next = values.begin();
  while (true) {
    const auto at = tmpl.find("{}");
    // Stops at whichever runs out first. The rest of the template is then copied as it stands, and
    // values without a slot are dropped.
    if (at == std::string_view::npos || next == values.end()) break;
    out.append(tmpl.substr(0, at));
    out.append(*next++);
    // The search goes on behind the slot, so a "{}" inside an inserted value is not filled again.
    tmpl.remove_prefix(at + 2);
  }
  out.append(tmpl);
  return out;
}

std::string fill_template(std::string_view tmpl, const std::map<std::string, std::string>& values) {
  if (values.empty() || tmpl.find('{') == std::string_view::npos) return std::string(tmpl);
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t open = tmpl.find('{', pos);
    if (open == std::string_view::npos) {
      out.append(tmpl.substr(pos));
      break;
    }
    out.append(tmpl.substr(pos, open - pos));
    size_t close = tmpl.find('}', open + 1);
    if (close == std::string_view::npos) {
      out.append(tmpl.substr(open));
      break;
    }
    std::string_view name = tmpl.substr(open + 1, close - open - 1);
    // In "{a{b}" the first try gives the name "a{b", which is refused for its brace; "{a" is then
    // copied as text and {b} is looked up.
    bool valid = !name.empty() && name.size() <= 64 && name.find('{') == std::string_view::npos &&
                 name.find('\n') == std::string_view::npos;
    if (!valid) {
      // Only the brace is literal; a later "{" inside may still open a name.
      out += '{';
      pos = open + 1;
      continue;
    }
    auto it = values.find(std::string(name));
    if (it != values.end()) {
      out += it->second;
    } else {
      // An unknown name stays in the output with its braces.
      out.append(tmpl.substr(open, close - open + 1));
    }
    pos = close + 1;
  }
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool ascii_eq_ignore_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ascii_lower(a) == ascii_lower(b);
}

std::string_view trim(std::string_view text) {
  size_t start = 0;
  char32_t cp;
  while (start < text.size()) {
    size_t n = decode_utf8(text, start, cp);
    // Invalid bytes are not white space: they end the trimming and stay in the result.
    if (!n || !is_unicode_space(cp)) break;
    start += n;
  }
  size_t end = text.size();
  while (end > start) {
    // Step back to the lead byte of the last character.
    size_t lead = end - 1;
    while (lead > start && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
    size_t n = decode_utf8(text, lead, cp);
    // The decoded length must reach exactly to end. A space followed by a stray continuation byte
    // decodes to 1 where end - lead is 2, so trimming stops and both bytes stay.
    if (n != end - lead || !is_unicode_space(cp)) break;
    end = lead;
  }
  return text.substr(start, end - start);
}

bool is_blank(std::string_view text) { return trim(text).empty(); }

std::span<const IconName> icon_table() { return kIcons; }

std::optional<std::string> resolve_icon(std::string_view text) {
  std::string_view t = trim(text);
  if (t.empty()) return std::nullopt;
  for (const auto& row : kIcons) {
    std::string glyph;
    append_utf8(glyph, row.glyph);
    std::string_view en = row.en;
    // The glyph and the Russian name must match byte for byte; the English name matches in either
    // case. A table name is tried before the single-character rule below.
    if (t == glyph || t == row.ru || ascii_eq_ignore_case(t, en)) return glyph;
  }
  if (utf8_length(t) == 1) return std::string(t);
  return std::nullopt;
}

void wipe_secret(std::string& secret) {
  // A plain memset before clear() could be optimised away as a dead store; OPENSSL_cleanse is made
  // not to be. It has to run first, while size() still covers the secret.
  if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}

}  // namespace vtl
