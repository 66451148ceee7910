#pragma once
// Strict JSON for every record the program reads or writes.
//
// Reading: `json::read<T>(text)` gives a T or an error text such as
//   duplicate field `theme` at line 12 column 9
// The text must hold exactly one JSON value (RFC 8259, nothing but white space
// around it, at most 128 levels of nesting). A record is accepted as an object
// (any member order, unknown keys skipped, a key twice is an error, a missing
// key takes its default or is an error when required) or as an array of its
// values in key order (missing trailing values take their defaults).
// Writing: `json::write(value)` lays the value out with a two-space indent,
// "[]"/"{}" for empty containers and no final line feed; records are always
// objects holding every key in declaration order.
//
// Declaring a record: one Record per type, returned by a `json_record`
// function in the type's own namespace (found by argument-dependent lookup).
// Its member initialisers are the defaults.
//
//   struct Ping {
//     std::string name;
//     std::uint32_t api = 1;
//     std::optional<std::string> motd;   // null or absent: none
//   };
//   // header, next to the struct:
//   const json::Record<Ping>& json_record(json::Tag<Ping>);
//   // source file:
//   const json::Record<Ping>& json_record(json::Tag<Ping>) {
//     static const json::Record<Ping> r{"struct Ping", {
//         json::field("name", &Ping::name).required(),
//         json::field("api", &Ping::api),
//         json::field("motd", &Ping::motd),
//     }};
//     return r;
//   }
//   // use:
//   Result<Ping> p = json::read<Ping>(body);
//   std::string text = json::write(*p);
//
// Enumerations stored as strings: `const json::Enum& json_enum(json::Tag<E>)`
// returning {"enum E", {"first", "second", …}} in enumerator order. Anything
// else (tagged unions, odd wire forms) specialises json::Codec<T> with
//   static bool read(const Node&, T&, Ctx&);   // false after cx.fail…()
//   static void write(Writer&, const T&);
// Field types supported out of the box: std::string, bool, the integer types
// (exact range, no fraction or exponent), float (nearest f32, written in the
// shortest form that reads back), double, std::optional (null = none),
// std::vector, std::array (exact length), std::map<std::string, V> (a key
// given twice keeps the last), nlohmann::json (any value), records, enums.
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/result.hpp"

namespace vtl::json {

inline constexpr std::size_t kMaxDepth = 128;

// ---------------------------------------------------------------------------
// The parsed document. Offsets are bytes into the text; errors report the
// line and column of the offset at which the reader stopped.
struct Node {
  enum class Kind : std::uint8_t { Null, Bool, Int, Uint, Float, String, Array, Object, Broken };
  Kind kind = Kind::Broken;  // Broken: the value the syntax error cut off
  bool incomplete = false;   // a container the syntax error cut short
  bool boolean = false;
  std::int64_t i = 0;        // Int: a negative integer (or -0)
  std::uint64_t u = 0;       // Uint: a non-negative integer
  double d = 0;              // Float
  std::string text;          // String: the value; Float: its source text
  std::string key;           // member name, inside an object
  std::uint32_t key_end = 0;
  std::uint32_t begin = 0;   // containers: just after the opening bracket
  std::uint32_t end = 0;     // just after the value
  std::vector<Node> kids;    // elements or members in document order

  bool is_container() const { return kind == Kind::Array || kind == Kind::Object; }
};

struct Document {
  Node root;
  bool failed = false;       // a syntax error; everything after it is missing
  std::string error;
  std::uint32_t error_at = 0;
};

// Never fails: a syntax error is recorded and the tree holds what came before.
Document parse(std::string_view text);

// " at line {} column {}" for a byte offset.
std::string position_suffix(std::string_view text, std::uint32_t offset);

// ---------------------------------------------------------------------------
// Decoding state: the first error and where it happened. Every helper
// returns false so that codecs can `return cx.invalid_type(n, "u8");`.
class Ctx {
 public:
  explicit Ctx(const Document& doc) : doc_(&doc) {}

  bool fail(std::string message, std::uint32_t at);
  bool syntax();  // the document's own syntax error
  bool invalid_type(const Node& n, std::string_view expected);
  bool invalid_value(const Node& n, std::string_view expected);
  bool invalid_length(std::size_t len, std::string_view expected, std::uint32_t at);
  bool missing_field(std::string_view key, const Node& object);
  bool duplicate_field(const Node& member);
  bool unknown_variant(const Node& n, std::span<const std::string_view> names);

  // False (with the syntax error) when the node was cut short.
  bool whole(const Node& n) { return (n.kind == Node::Kind::Broken || n.incomplete) ? syntax() : true; }

  const std::string& message() const { return message_; }
  std::uint32_t at() const { return at_; }

 private:
  const Document* doc_;
  std::string message_;
  std::uint32_t at_ = 0;
};

// "null", "boolean `true`", "integer `5`", "string \"x\"", "map", …
std::string describe(const Node& n);

// ---------------------------------------------------------------------------
// Writing.
class Writer {
 public:
  explicit Writer(bool pretty = true) : pretty_(pretty) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view k);

  void null();
  void boolean(bool b);
  void integer(std::int64_t v);
  void uinteger(std::uint64_t v);
  void f32(float v);
  void f64(double v);
  void string(std::string_view s);
  void any(const nlohmann::json& v);

  const std::string& str() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void before_value();
  void newline_indent();
  std::string out_;
  bool pretty_;
  bool after_key_ = false;
  std::vector<bool> has_items_;
};

// Shortest text that reads back as the same value; whole values written out
// with ".0" and no exponent ("100000.0"). Non-finite values have no JSON
// form: NaN is written 0.0, ±inf as ±max.
std::string format_f32(float v);
std::string format_f64(double v);
// The shortest text, an exponent where it is shorter ("1e39"): for messages.
std::string format_f64_shortest(double v);
void append_escaped(std::string& out, std::string_view s);

// ---------------------------------------------------------------------------
// Codecs.
template <class T>
struct Tag {};

template <class T, class = void>
struct Codec;  // specialise for custom wire forms

template <class T>
bool read_value(const Node& n, T& out, Ctx& cx) {
  if (n.kind == Node::Kind::Broken) return cx.syntax();
  return Codec<T>::read(n, out, cx);
}
template <class T>
void write_value(Writer& w, const T& v) {
  Codec<T>::write(w, v);
}

// Whole documents.
template <class T>
Result<T> read(std::string_view text) {
  Document doc = parse(text);
  Ctx cx(doc);
  T out{};
  if (!read_value(doc.root, out, cx)) return err(cx.message() + position_suffix(text, cx.at()));
  if (doc.failed) return err(doc.error + position_suffix(text, doc.error_at));
  return out;
}
template <class T>
std::string write(const T& v, bool pretty = true) {
  Writer w(pretty);
  write_value(w, v);
  return w.take();
}

// ---- records ----
template <class T>
class Record;

template <class T>
struct Field {
  std::string key;
  bool required_ = false;        // missing key: "missing field"
  bool array_required_ = false;  // needed by position in the array form only
  std::function<bool(const Node&, T&, Ctx&)> read;
  std::function<void(Writer&, const T&)> write;
  std::function<void(T&)> fallback;  // default computed when the key is missing

  Field&& required() && {
    required_ = true;
    return std::move(*this);
  }
  Field&& required_in_array() && {
    array_required_ = true;
    return std::move(*this);
  }
  Field&& or_else(std::function<void(T&)> fn) && {
    fallback = std::move(fn);
    return std::move(*this);
  }
};

template <class T, class V>
Field<T> field(std::string key, V T::*member) {
  Field<T> f;
  f.key = std::move(key);
  f.read = [member](const Node& n, T& obj, Ctx& cx) { return read_value(n, obj.*member, cx); };
  f.write = [member](Writer& w, const T& obj) { write_value(w, obj.*member); };
  return f;
}

template <class T>
class Record {
 public:
  // `name` is the expectation text of type errors, e.g. "struct ThemeCfg".
  Record(std::string name, std::vector<Field<T>> fields, std::function<T()> make = {})
      : name_(std::move(name)), fields_(std::move(fields)), make_(std::move(make)) {
    static_assert(std::is_default_constructible_v<T>);
  }

  // A value after the last field reads as "trailing characters" instead
  // of an invalid length (the daemon's records).
  void set_extra_values_trail(bool on) { extra_values_trail_ = on; }

  const std::string& name() const { return name_; }
  const std::vector<Field<T>>& fields() const { return fields_; }
  T make() const { return make_ ? make_() : T{}; }

  int find(std::string_view key) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
      if (fields_[i].key == key) return static_cast<int>(i);
    return -1;
  }

  bool read(const Node& n, T& out, Ctx& cx) const {
    if (n.kind == Node::Kind::Object) return read_object(n, out, cx);
    if (n.kind == Node::Kind::Array) return read_array(n, 0, out, cx);
    return cx.invalid_type(n, name_);
  }

  // Object form; keys outside the record are skipped.
  bool read_object(const Node& n, T& out, Ctx& cx) const {
    out = make();
    std::vector<bool> seen(fields_.size());
    for (const Node& m : n.kids) {
      int i = find(m.key);
      if (i < 0) {
        if (!cx.whole(m)) return false;
        continue;
      }
      if (seen[i]) return cx.duplicate_field(m);
      seen[i] = true;
      if (!fields_[i].read(m, out, cx)) return false;
    }
    if (!cx.whole(n)) return false;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (seen[i]) continue;
      if (fields_[i].required_) return cx.missing_field(fields_[i].key, n);
      if (fields_[i].fallback) fields_[i].fallback(out);
    }
    return true;
  }

  // Array form from element `skip` on (a tagged union's kind comes first).
  bool read_array(const Node& n, std::size_t skip, T& out, Ctx& cx) const {
    out = make();
    std::size_t given = n.kids.size() > skip ? n.kids.size() - skip : 0;
    std::size_t count = fields_.size();
    for (std::size_t i = 0; i < given && i < count; ++i)
      if (!fields_[i].read(n.kids[skip + i], out, cx)) return false;
    if (!cx.whole(n)) return false;
    if (given > count) {
      if (extra_values_trail_) return cx.fail("trailing characters", n.kids[skip + count].end);
      return cx.invalid_length(given, elements_text(count, " in sequence"), n.end);
    }
    for (std::size_t i = given; i < count; ++i) {
      if (fields_[i].required_ || fields_[i].array_required_)  // named by its position
        return cx.invalid_length(i, name_ + " with " + elements_text(count, ""), n.end);
      if (fields_[i].fallback) fields_[i].fallback(out);
    }
    return true;
  }

  void write(Writer& w, const T& v) const {
    w.begin_object();
    write_members(w, v);
    w.end_object();
  }
  void write_members(Writer& w, const T& v) const {
    for (const auto& f : fields_) {
      w.key(f.key);
      f.write(w, v);
    }
  }

 private:
  static std::string elements_text(std::size_t n, const char* tail) {
    return std::to_string(n) + (n == 1 ? " element" : " elements") + tail;
  }
  std::string name_;
  std::vector<Field<T>> fields_;
  std::function<T()> make_;
  bool extra_values_trail_ = false;
};

template <class T>
concept HasRecord = requires { json_record(Tag<T>{}); };

template <class T>
struct Codec<T, std::enable_if_t<HasRecord<T>>> {
  static bool read(const Node& n, T& out, Ctx& cx) { return json_record(Tag<T>{}).read(n, out, cx); }
  static void write(Writer& w, const T& v) { json_record(Tag<T>{}).write(w, v); }
};

// ---- enumerations stored by name ----
struct Enum {
  std::string name;                     // expectation text, e.g. "enum PadKind"
  std::vector<std::string_view> names;  // in enumerator order
};

// A string naming a variant, or an object whose only member is the name with
// null as its value. Gives the index.
bool read_enum_index(const Enum& e, const Node& n, std::size_t& index, Ctx& cx);

template <class T>
concept HasEnum = std::is_enum_v<T> && requires { json_enum(Tag<T>{}); };

template <class T>
struct Codec<T, std::enable_if_t<HasEnum<T>>> {
  static bool read(const Node& n, T& out, Ctx& cx) {
    std::size_t i = 0;
    if (!read_enum_index(json_enum(Tag<T>{}), n, i, cx)) return false;
    out = static_cast<T>(i);
    return true;
  }
  static void write(Writer& w, const T& v) {
    w.string(json_enum(Tag<T>{}).names.at(static_cast<std::size_t>(v)));
  }
};

// ---- tagged unions: objects tagged by "kind" ----
// `name` is the union's name ("Action"); `kinds` the tag texts in the
// variant's alternative order. Each alternative is a record of its own
// (expectation text "struct variant Action::Shell"). The tag may stand
// anywhere in an object; in the array form it is the first element.
struct Tagged {
  std::string name;
  std::span<const std::string_view> kinds;
};

bool read_tag(const Tagged& t, const Node& n, std::size_t& index, bool& array_form, Ctx& cx);

template <class Variant, std::size_t I>
bool read_alternative(const Node& n, bool array_form, Variant& out, Ctx& cx) {
  using A = std::variant_alternative_t<I, Variant>;
  const Record<A>& rec = json_record(Tag<A>{});
  A alt{};
  bool ok = array_form ? rec.read_array(n, 1, alt, cx) : rec.read_object(n, alt, cx);
  if (ok) out.template emplace<I>(std::move(alt));
  return ok;
}

template <class Variant>
bool read_tagged(const Tagged& t, const Node& n, Variant& out, Ctx& cx) {
  std::size_t index = 0;
  bool array_form = false;
  if (!read_tag(t, n, index, array_form, cx)) return false;
  using Reader = bool (*)(const Node&, bool, Variant&, Ctx&);
  static constexpr auto table = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Reader, sizeof...(I)>{&read_alternative<Variant, I>...};
  }(std::make_index_sequence<std::variant_size_v<Variant>>{});
  return table[index](n, array_form, out, cx);
}

template <class Variant>
void write_tagged(Writer& w, const Tagged& t, const Variant& v) {
  w.begin_object();
  w.key("kind");
  w.string(t.kinds[v.index()]);
  std::visit([&](const auto& alt) { json_record(Tag<std::decay_t<decltype(alt)>>{}).write_members(w, alt); }, v);
  w.end_object();
}

// ---- scalars ----
template <>
struct Codec<std::string> {
  static bool read(const Node& n, std::string& out, Ctx& cx);
  static void write(Writer& w, const std::string& v) { w.string(v); }
};

template <>
struct Codec<bool> {
  static bool read(const Node& n, bool& out, Ctx& cx);
  static void write(Writer& w, bool v) { w.boolean(v); }
};

// Range-checked integer read into [min, max]; `expected` is "u8", "i16", ….
bool read_integer(const Node& n, std::int64_t min, std::uint64_t max, std::string_view expected,
                  std::uint64_t& magnitude, bool& negative, Ctx& cx);

template <class T>
constexpr std::string_view integer_name() {
  constexpr bool s = std::is_signed_v<T>;
  switch (sizeof(T)) {
    case 1: return s ? "i8" : "u8";
    case 2: return s ? "i16" : "u16";
    case 4: return s ? "i32" : "u32";
    default: return s ? "i64" : "u64";
  }
}

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static bool read(const Node& n, T& out, Ctx& cx) {
    std::uint64_t mag = 0;
    bool neg = false;
    if (!read_integer(n, static_cast<std::int64_t>(std::numeric_limits<T>::min()),
                      static_cast<std::uint64_t>(std::numeric_limits<T>::max()), integer_name<T>(), mag, neg,
                      cx))
      return false;
    out = neg ? static_cast<T>(-static_cast<std::int64_t>(mag - 1) - 1) : static_cast<T>(mag);
    return true;
  }
  static void write(Writer& w, T v) {
    if constexpr (std::is_signed_v<T>)
      w.integer(v);
    else
      w.uinteger(v);
  }
};

template <>
struct Codec<float> {
  static bool read(const Node& n, float& out, Ctx& cx);
  static void write(Writer& w, float v) { w.f32(v); }
};

template <>
struct Codec<double> {
  static bool read(const Node& n, double& out, Ctx& cx);
  static void write(Writer& w, double v) { w.f64(v); }
};

// Any JSON value; objects keep one value per name (the last), in name order.
template <>
struct Codec<nlohmann::json> {
  static bool read(const Node& n, nlohmann::json& out, Ctx& cx);
  static void write(Writer& w, const nlohmann::json& v) { w.any(v); }
};

// ---- containers ----
template <class V>
struct Codec<std::optional<V>> {
  static bool read(const Node& n, std::optional<V>& out, Ctx& cx) {
    if (n.kind == Node::Kind::Null) {
      out.reset();
      return true;
    }
    V v{};
    if (!read_value(n, v, cx)) return false;
    out = std::move(v);
    return true;
  }
  static void write(Writer& w, const std::optional<V>& v) {
    if (v)
      write_value(w, *v);
    else
      w.null();
  }
};

template <class V>
struct Codec<std::vector<V>> {
  static bool read(const Node& n, std::vector<V>& out, Ctx& cx) {
    if (n.kind != Node::Kind::Array) return cx.invalid_type(n, "a sequence");
    out.clear();
    out.reserve(n.kids.size());
    for (const Node& k : n.kids) {
      V v{};
      if (!read_value(k, v, cx)) return false;
      out.push_back(std::move(v));
    }
    return cx.whole(n);
  }
  static void write(Writer& w, const std::vector<V>& v) {
    w.begin_array();
    for (const auto& e : v) write_value(w, e);
    w.end_array();
  }
};

template <class V, std::size_t N>
struct Codec<std::array<V, N>> {
  static bool read(const Node& n, std::array<V, N>& out, Ctx& cx) {
    if (n.kind != Node::Kind::Array) return cx.invalid_type(n, "an array of length " + std::to_string(N));
    for (std::size_t i = 0; i < n.kids.size() && i < N; ++i)
      if (!read_value(n.kids[i], out[i], cx)) return false;
    if (!cx.whole(n)) return false;
    if (n.kids.size() != N)
      return cx.invalid_length(n.kids.size(), "an array of length " + std::to_string(N), n.end);
    return true;
  }
  static void write(Writer& w, const std::array<V, N>& v) {
    w.begin_array();
    for (const auto& e : v) write_value(w, e);
    w.end_array();
  }
};

template <class V>
struct Codec<std::map<std::string, V>> {
  static bool read(const Node& n, std::map<std::string, V>& out, Ctx& cx) {
    if (n.kind != Node::Kind::Object) return cx.invalid_type(n, "a map");
    out.clear();
    for (const Node& m : n.kids) {
      V v{};
      if (!read_value(m, v, cx)) return false;
      out.insert_or_assign(m.key, std::move(v));
    }
    return cx.whole(n);
  }
  static void write(Writer& w, const std::map<std::string, V>& v) {
    w.begin_object();
    for (const auto& [k, e] : v) {
      w.key(k);
      write_value(w, e);
    }
    w.end_object();
  }
};

}  // namespace vtl::json
