/*
 * Turns values into JSON text, appended to one output string, either compact or indented by two
 * spaces. The writer keeps a stack with one flag per open container that tells whether it already
 * has an item; before_value() uses it to place commas and line breaks ahead of a value or key.
 * Numbers go through the shortest text that reads back to the same value and strings through an
 * escaper, both of which the reader's error messages use too. Calls must nest properly: a key is
 * followed by one value, and a begin call is matched by its end call.
 */
#include <charconv>
#include <cmath>
#include <limits>

#include "json/json.hpp"
#include "util/text.hpp"

namespace vtl::json {

namespace {

// to_chars gives "1e+20" and "1e-07"; JSON readers take "1e20", "1e-7".
std::string tidy_number(const char* b, const char* e) {
  std::string s(b, e);
  auto x = s.find('e');
  if (x == std::string::npos) {
    if (s.find('.') == std::string::npos) s += ".0";  // integral: stays a float when read back
    return s;
  }
  std::string mant = s.substr(0, x);
  std::string exp = s.substr(x + 1);
  bool neg = !exp.empty() && exp[0] == '-';
  if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) exp.erase(0, 1);
  // Drops leading zeros but keeps the last digit if there is nothing else: "07" becomes "7" and
  // "00" becomes "0".
  exp.erase(0, std::min(exp.find_first_not_of('0'), exp.size() - 1));
  return mant + "e" + (neg ? "-" : "") + exp;
}

// "1e20" as "100000000000000000000.0": the same shortest digits, written
// out with the decimal point moved and ".0" after.
std::string whole_without_exponent(const std::string& s) {
  const auto x = s.find('e');
  // Without an exponent, or with a negative one, the text is returned as it came.
  if (x == std::string::npos || s[x + 1] == '-') return s;
  std::size_t exp = static_cast<std::size_t>(std::stoul(s.substr(x + 1)));
  const std::size_t sign = s[0] == '-' ? 1 : 0;
  std::string digits;
  std::size_t int_digits = 0;
  for (std::size_t i = sign; i < x; ++i) {
    if (s[i] == '.') int_digits = digits.size();
    else digits += s[i];
  }
  if (s.find('.') == std::string::npos || s.find('.') > x) int_digits = digits.size();
  // The place of the decimal point, counted in digits from the left. "1.5e20" has the digits "15"
  // with one before the point, so it moves to 21 and 19 zeros are appended. "1.25e1" would need it
  // at 2 of 3 digits and is returned unchanged.
  const std::size_t point = int_digits + exp;
  if (point < digits.size()) return s;  // not a whole number after all
  digits.append(point - digits.size(), '0');
  return s.substr(0, sign) + digits + ".0";
}

template <class F>
std::string shortest(F v) {
  // JSON has no NaN or infinity, so NaN is written as zero and an infinity as the largest finite
  // value of its sign.
  if (std::isnan(v)) v = 0;
  if (std::isinf(v)) v = v > 0 ? std::numeric_limits<F>::max() : std::numeric_limits<F>::lowest();
  char buf[64];
  // Without a precision to_chars gives the fewest digits that read back to the same F. The type
  // therefore matters: 0.1f gives "0.1", while the same value widened to double would need many
  // more digits.
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  return tidy_number(buf, p);
}

// Whole values never take an exponent, so that they read as written: 1e5
// is "100000.0".
template <class F>
std::string format_float(F v) {
  return whole_without_exponent(shortest(v));
}

}  // namespace

std::string format_f32(float v) { return format_float(v); }
std::string format_f64(double v) { return format_float(v); }
// Keeps the exponent: 1e20 is "1e20" here but "100000000000000000000.0" from format_f64().
std::string format_f64_shortest(double v) { return shortest(v); }

// Appends without the surrounding quotes, which are left to the caller. Bytes from 0x80 up pass
// through unchanged, so multi-byte characters stay intact.
void append_escaped(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
}

static void append_text(std::string& out, std::string_view s);

void Writer::newline_indent() {
  if (!pretty_) return;
  out_ += '\n';
  out_.append(has_items_.size() * 2, ' ');
}

// Runs before a value or key is written. A value right after a key needs no separator, since key()
// has already placed it, and neither does the root. Otherwise a comma is written only if the
// container already has an item.
void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (has_items_.empty()) return;
  if (has_items_.back()) out_ += ',';
  has_items_.back() = true;
  newline_indent();
}

void Writer::key(std::string_view k) {
  before_value();
  out_ += '"';
  append_text(out_, k);
  out_ += pretty_ ? "\": " : "\":";
  // Set only after before_value(), which would otherwise take the key itself for the value and
  // skip its comma.
  after_key_ = true;
}

void Writer::begin_object() {
  before_value();
  out_ += '{';
  has_items_.push_back(false);
}

void Writer::begin_array() {
  before_value();
  out_ += '[';
  has_items_.push_back(false);
}

void Writer::end_object() {
  bool items = has_items_.back();
  // Popped before the line break, so the bracket lines up with the parent's depth. An empty object
  // stays "{}" even when pretty.
  has_items_.pop_back();
  if (items) newline_indent();
  out_ += '}';
}

void Writer::end_array() {
  bool items = has_items_.back();
  has_items_.pop_back();
  if (items) newline_indent();
  out_ += ']';
}

void Writer::null() {
  before_value();
  out_ += "null";
}

void Writer::boolean(bool b) {
  before_value();
  out_ += b ? "true" : "false";
}

void Writer::integer(std::int64_t v) {
  before_value();
  out_ += std::to_string(v);
}

void Writer::uinteger(std::uint64_t v) {
  before_value();
  out_ += std::to_string(v);
}

void Writer::f32(float v) {
  before_value();
  out_ += format_f32(v);
}

void Writer::f64(double v) {
  before_value();
  out_ += format_f64(v);
}

// Bytes that are not UTF-8 would make the document unreadable; they are
// written as U+FFFD instead.
static void append_text(std::string& out, std::string_view s) {
  if (is_valid_utf8(s))
    append_escaped(out, s);
  else
    append_escaped(out, utf8_lossy(s));
}

void Writer::string(std::string_view s) {
  before_value();
  out_ += '"';
  append_text(out_, s);
  out_ += '"';
}

void Writer::any(const nlohmann::json& v) {
  using T = nlohmann::json::value_t;
  switch (v.type()) {
    case T::boolean: boolean(v.get<bool>()); break;
    case T::number_integer: integer(v.get<std::int64_t>()); break;
    // Kept apart from the signed case so that values above the signed 64-bit maximum survive.
    case T::number_unsigned: uinteger(v.get<std::uint64_t>()); break;
    case T::number_float: f64(v.get<double>()); break;
    case T::string: string(v.get_ref<const std::string&>()); break;
    case T::array:
      begin_array();
      for (const auto& e : v) any(e);
      end_array();
      break;
    case T::object:
      begin_object();
      for (const auto& [k, e] : v.items()) {
        key(k);
        any(e);
      }
      end_object();
      break;
    // Binary and discarded values have no JSON form and are written as null, like null itself.
    default: null(); break;
  }
}

}  // namespace vtl::json
