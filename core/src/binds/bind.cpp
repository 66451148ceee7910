/*
 * Converts trackpad zones between text codes and grid blocks. parse_zone_code splits a code into
 * numbers and leaves the grid check to normalize_zone, so a parsed zone fits the 8×8 grid;
 * zone_code goes the other way and its output parses back to the same zone.
 */
#include "binds/bind.hpp"

#include <algorithm>
#include <charconv>

#include "util/text.hpp"

namespace vtl {

std::optional<PadZone> normalize_zone(std::uint32_t col, std::uint32_t row, std::uint32_t span) {
  // This check must come first: the unsigned subtractions below would wrap for values over 8.
  if (col >= 8 || row >= 8) return std::nullopt;
  std::uint32_t limit = std::min(8 - col, 8 - row);
  // A span of 0 counts as 1, and a large one is clipped: col 6, row 3, span 5 becomes span 2.
  span = span == 0 ? 1 : std::min(span, limit);
  return PadZone{static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row),
                 static_cast<std::uint8_t>(span)};
}

namespace {

// Decimal digits with an optional leading "+", 0 to 255.
std::optional<std::uint32_t> zone_number(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
    // Stopping at the first value over 255 also keeps long digit strings from overflowing.
    if (v > 255) return std::nullopt;
  }
  return v;
}

}  // namespace

std::optional<PadZone> parse_zone_code(std::string_view text) {
  std::string_view t = trim(text);
  if (t == "tl" || t == "top_left") return PadZone{0, 0, 4};
  if (t == "tr" || t == "top_right") return PadZone{4, 0, 4};
  if (t == "bl" || t == "bottom_left") return PadZone{0, 4, 4};
  if (t == "br" || t == "bottom_right") return PadZone{4, 4, 4};
  if (t.empty() || t.front() != 'c') return std::nullopt;
  t.remove_prefix(1);
  auto r = t.find('r');
  if (r == std::string_view::npos) return std::nullopt;
  std::string_view col_text = t.substr(0, r);
  std::string_view rest = t.substr(r + 1);
  std::string_view row_text = rest;
  std::string_view span_text = "1";
  // Without an "s" the span stays 1; "c2r3s" has an empty span and is rejected by zone_number.
  if (auto s = rest.find('s'); s != std::string_view::npos) {
    row_text = rest.substr(0, s);
    span_text = rest.substr(s + 1);
  }
  auto col = zone_number(col_text);
  auto row = zone_number(row_text);
  auto span = zone_number(span_text);
  if (!col || !row || !span) return std::nullopt;
  return normalize_zone(*col, *row, *span);
}

std::string zone_code(const PadZone& z) {
  // Only the four quarters pass this test, so a span of 4 at col 2 still gets the long form, such
  // as "c2r0s4".
  if (z.span == 4 && z.col % 4 == 0 && z.row % 4 == 0) {
    if (z.row < 4) return z.col < 4 ? "tl" : "tr";
    return z.col < 4 ? "bl" : "br";
  }
  std::string out = "c";
  out += std::to_string(z.col);
  out += 'r';
  out += std::to_string(z.row);
  if (z.span != 1) {
    out += 's';
    out += std::to_string(z.span);
  }
  return out;
}

}  // namespace vtl
