/*
 * Reads CSS colour text into premultiplied colours, and blends, measures and prints such colours.
 * parse_css_colour hands text that starts with '#' to parse_hex and cuts other text into tokens,
 * which percent_or reads through parse_number and to_byte rounds. Both paths work on straight
 * channels and end in colour_from_rgba, the one place here that premultiplies. A colour token that
 * cannot be read makes the whole result nothing.
 */
#include "theme/colour.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "util/text.hpp"

namespace vtl {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two characters as an unsigned hexadecimal number; a leading '+' is part
// of the number syntax, so "+a" means 10.
std::optional<std::uint8_t> hex_pair(char hi, char lo) {
  int l = hex_digit(lo);
  if (l < 0) return std::nullopt;
  if (hi == '+') return static_cast<std::uint8_t>(l);
  int h = hex_digit(hi);
  if (h < 0) return std::nullopt;
  return static_cast<std::uint8_t>(h * 16 + l);
}

std::optional<Colour> parse_hex(std::string_view t) {
  // Alpha starts at 255, so the forms without an alpha digit come out opaque. The sizes below
  // count the '#'.
  std::uint8_t v[4] = {0, 0, 0, 255};
  switch (t.size()) {
    case 4:
    case 5:
      for (size_t i = 1; i < t.size(); ++i) {
        int d = hex_digit(t[i]);
        if (d < 0) return std::nullopt;
        // Times 17 doubles the digit: 8 becomes 136, the same as "88", and f becomes 255.
        v[i - 1] = static_cast<std::uint8_t>(d * 17);
      }
      break;
    case 7:
    case 9:
      for (size_t i = 1; i < t.size(); i += 2) {
        auto p = hex_pair(t[i], t[i + 1]);
        if (!p) return std::nullopt;
        // i takes 1, 3, 5, 7, which i / 2 maps to channels 0 to 3.
        v[i / 2] = *p;
      }
      break;
    default:
      return std::nullopt;
  }
  return colour_from_rgba(v[0], v[1], v[2], v[3]);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Decimal float syntax: sign, digits with an optional fraction (at least
// one digit on either side of the point), optional exponent; or inf,
// infinity, nan in any case. strtof alone would also take hex and "nan(x)".
std::optional<float> parse_number(std::string_view t) {
  std::string_view body = t;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
  std::string lower = ascii_lower(body);
  bool word = lower == "inf" || lower == "infinity" || lower == "nan";
  if (!word) {
    size_t i = 0, int_digits = 0, frac_digits = 0;
    while (i < body.size() && is_digit(body[i])) ++i, ++int_digits;
    if (i < body.size() && body[i] == '.') {
      ++i;
      while (i < body.size() && is_digit(body[i])) ++i, ++frac_digits;
    }
    // Refuses an empty text, a lone sign and a lone "."; ".5" and "5." pass.
    if (int_digits + frac_digits == 0) return std::nullopt;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
      ++i;
      if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
      size_t exp_digits = 0;
      while (i < body.size() && is_digit(body[i])) ++i, ++exp_digits;
      if (exp_digits == 0) return std::nullopt;
    }
    // The syntax must use up the whole text, so "12px" is refused rather than read as 12.
    if (i != body.size()) return std::nullopt;
  }
  // strtof needs a terminating zero, which a view into a longer text does not have.
  std::string s(t);
  errno = 0;
  // Overflow gives ±HUGE_VALF and underflow 0, which is what we want.
  return std::strtof(s.c_str(), nullptr);
}

// Round to nearest (halves away from zero) and clamp to a byte; NaN is 0.
std::uint8_t to_byte(float v) {
  // Must come before the cast: clamp lets NaN through, and casting it to an integer is undefined.
  if (std::isnan(v)) return 0;
  v = std::round(v);
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

// Gives a value on the 0..255 scale, not yet rounded. A percentage is of 255 whatever plain_max
// is, so "20%" gives 51; a plain number runs up to plain_max, so ".5" with 1 gives 127.5, which
// to_byte makes 128. NaN skips the clamp and becomes 0 in to_byte.
std::optional<float> percent_or(std::string_view token, float plain_max) {
  if (!token.empty() && token.back() == '%') {
    auto n = parse_number(token.substr(0, token.size() - 1));
    if (!n) return std::nullopt;
    return std::isnan(*n) ? *n : std::clamp(*n, 0.0f, 100.0f) * 2.55f;
  }
  auto n = parse_number(token);
  if (!n) return std::nullopt;
  if (std::isnan(*n)) return *n;
  float c = std::clamp(*n, 0.0f, plain_max);
  return plain_max == 1.0f ? c * 255.0f : c;
}

}  // namespace

std::optional<std::uint8_t> parse_rgb_component(std::string_view token) {
  auto v = percent_or(token, 255.0f);
  if (!v) return std::nullopt;
  return to_byte(*v);
}

std::optional<Colour> parse_css_colour(std::string_view value) {
  std::string_view t = trim(value);
  while (!t.empty() && t.back() == ';') t.remove_suffix(1);
  t = trim(t);
  if (!t.empty() && t[0] == '#') return parse_hex(t);

  size_t open = t.find('(');
  if (open == std::string_view::npos) return std::nullopt;
  std::string_view inner = t.substr(open + 1);
  if (size_t close = inner.find(')'); close != std::string_view::npos) inner = inner.substr(0, close);

  std::vector<std::string_view> pieces;
  size_t start = 0;
  // Runs one step past the last character so that the final piece is closed too; the size test
  // comes first to keep inner[i] in range.
  for (size_t i = 0; i <= inner.size(); ++i) {
    if (i == inner.size() || inner[i] == ' ' || inner[i] == ',' || inner[i] == '/') {
      std::string_view piece = trim(inner.substr(start, i - start));
      // Dropping empty pieces makes "255, 0, 0" and "255 0 0" split alike.
      if (!piece.empty()) pieces.push_back(piece);
      start = i + 1;
    }
  }
  if (pieces.size() < 3) return std::nullopt;
  std::uint8_t c[3];
  for (int i = 0; i < 3; ++i) {
    auto v = parse_rgb_component(pieces[i]);
    if (!v) return std::nullopt;
    c[i] = *v;
  }
  std::uint8_t alpha = 255;
  if (pieces.size() > 3) {
    // Alpha counts to 1 where the colours count to 255. "rgb(255 0 0 / 50%)" gets alpha 128 and is
    // stored as 128, 0, 0, 128.
    auto a = percent_or(pieces[3], 1.0f);
    if (!a) return std::nullopt;
    alpha = to_byte(*a);
  }
  return colour_from_rgba(c[0], c[1], c[2], alpha);
}

std::string colour_hex(Colour c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "#";
  for (std::uint8_t b : {c.r, c.g, c.b}) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

Colour blend_over(Colour top, Colour under) {
  if (top.a == 255) return top;
  auto mix = [&](std::uint8_t t, std::uint8_t u) {
    // The top is already multiplied by its alpha, so only the lower colour is scaled; 127 rounds
    // the division to nearest. The cap matters only when a channel of the top exceeds its alpha.
    return static_cast<std::uint8_t>(std::min(255, t + (u * (255 - top.a) + 127) / 255));
  };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), mix(top.a, under.a)};
}

float relative_luminance(Colour c) {
  auto lin = [](std::uint8_t byte) {
    const float v = static_cast<float>(byte) / 255.0f;
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  };
  // The weights add up to 1, so white gives 1 and black 0. Alpha is not looked at.
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

float contrast_ratio(Colour a, Colour b) {
  const float la = relative_luminance(a), lb = relative_luminance(b);
  // The lighter colour goes on top, so the argument order does not matter. The 0.05 keeps the
  // divisor above zero: black and white give 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

}  // namespace vtl
