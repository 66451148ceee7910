// The document tree is built from nlohmann's SAX events; the messages and
// positions are ours. A syntax error stops the tree where it happened and
// marks the open containers, so that decoding reports whatever error comes
// first in document order.
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

#include "json/json.hpp"

namespace vtl::json {

namespace {

using Kind = Node::Kind;

// Forward iterator that publishes how far the lexer has read. The lexer
// takes a NUL byte for the end of the input wherever a token may start, so
// it is handed 0x01 instead: the same faults (an unexpected character
// outside a string, a control character inside one) without a silent end.
struct CountingIter {
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // Both iterators of a parse carry the same mark, which points at the Builder's mark_, so the
  // handler can see how far the lexer has read.
  const char* p = nullptr;
  const char** mark = nullptr;

  static constexpr char kNulStandIn = '\x01';

  reference operator*() const { return *p == '\0' ? kNulStandIn : *p; }
  CountingIter& operator++() {
    ++p;
    *mark = p;
    return *this;
  }
  // Steps through the prefix form so that the mark moves here too.
  CountingIter operator++(int) {
    CountingIter old = *this;
    ++*this;
    return old;
  }
  bool operator==(const CountingIter& o) const { return p == o.p; }
};

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// SAX handler that fills the Document while the lexer runs. slot() picks the node for the next
// value, the callback fills it, and done() records where it ended. stack_ holds the open
// containers, outermost first. Positions count the bytes read so far, so the position after a
// token is also the one-based column of its last byte on the first line. A callback that returns
// false stops the parse, and by then fail() has stored the error.
class Builder {
 public:
  // mark_ starts at the first byte, so pos() is 0 until the lexer has read something.
  Builder(std::string_view text, Document& doc) : text_(text), doc_(doc), mark_(text.data()) {}

  const char** mark() { return &mark_; }

  bool null() { return scalar(Kind::Null, pos()); }
  bool boolean(bool v) {
    Node* n = slot();
    n->kind = Kind::Bool;
    n->boolean = v;
    return done(n, pos());
  }
  bool number_integer(std::int64_t v) {
    Node* n = slot();
    n->kind = Kind::Int;
    n->i = v;
    return done(n, number_end());
  }
  bool number_unsigned(std::uint64_t v) {
    Node* n = slot();
    n->kind = Kind::Uint;
    n->u = v;
    return done(n, number_end());
  }
  // The token's own text is kept beside the double: without '.', 'e' or 'E' it marks an integer
  // too large for 64 bits, and Codec<float> converts from it directly.
  bool number_float(double v, const std::string& s) {
    Node* n = slot();
    n->kind = Kind::Float;
    n->d = v;
    n->text = s;
    return done(n, number_end());
  }
  bool string(std::string& s) {
    Node* n = slot();
    n->kind = Kind::String;
    n->text = std::move(s);
    return done(n, pos());
  }
  bool binary(nlohmann::json::binary_t&) { return fail("expected value", pos()); }
  bool start_object(std::size_t) { return open(Kind::Object); }
  bool start_array(std::size_t) { return open(Kind::Array); }
  // Adds the member before its value is known. The value callback that follows gets this same node
  // from slot(), because it is the last kid of the open object.
  bool key(std::string& k) {
    Node* obj = stack_.back();
    obj->kids.emplace_back();
    Node& m = obj->kids.back();
    m.key = std::move(k);
    m.key_end = pos();
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& ex) {
    // The lexer counts the end of the input as one more read, so the position can be one past the
    // text and is clamped before it is used as an index.
    classify(std::min<std::size_t>(position, text_.size()), ex.what());
    return false;
  }

  // Marks everything the error cut short.
  void finish() {
    // After a success stack_ is empty. After an error it still points into doc_, so this has to
    // run while the document is in place.
    if (!doc_.failed) return;
    for (Node* n : stack_) n->incomplete = true;
  }

  // Only the first error is kept; later calls leave it alone. The result is false in either case,
  // so a callback can return it directly and stop the parse.
  bool fail(std::string message, std::size_t at) {
    if (!doc_.failed) {
      doc_.failed = true;
      doc_.error = std::move(message);
      doc_.error_at = static_cast<std::uint32_t>(at);
    }
    return false;
  }

 private:
  std::uint32_t pos() const { return static_cast<std::uint32_t>(mark_ - text_.data()); }

  // The lexer reads one byte past a number to see where it ends.
  std::uint32_t number_end() const {
    // A JSON number ends in a digit, so a last byte that is no digit belongs to what follows. In
    // "12," the position is 3 and the end is 2; in "12" at the end of the input nothing more was
    // read and the end stays 2.
    std::uint32_t p = pos();
    if (p > 0 && !is_digit(text_[p - 1])) --p;
    return p;
  }

  // With no open container the value is the root, in an array it is a new kid, and in an object it
  // is the member key() just added. Growing kids may move its nodes, but only the innermost open
  // container grows and its earlier kids are already closed, so the pointers in stack_ stay valid.
  Node* slot() {
    if (stack_.empty()) return &doc_.root;
    Node* top = stack_.back();
    if (top->kind == Kind::Array) top->kids.emplace_back();
    return &top->kids.back();
  }

  bool scalar(Kind k, std::uint32_t end) {
    Node* n = slot();
    n->kind = k;
    return done(n, end);
  }

  bool done(Node* n, std::uint32_t end) {
    n->end = end;
    // An empty stack means the root value itself has just ended. From here on classify() treats an
    // error as text after the document.
    if (stack_.empty()) {
      root_done_ = true;
      root_end_ = end;
    }
    return true;
  }

  bool open(Kind k) {
    // Checked before slot(), so a container that is too deep adds no array element and never gets
    // onto the stack. The limit also bounds the recursion of code that walks the tree.
    if (stack_.size() >= kMaxDepth) return fail("recursion limit exceeded", pos());
    Node* n = slot();
    n->kind = k;
    // The bracket has been read already, so begin is one past it.
    n->begin = pos();
    stack_.push_back(n);
    return true;
  }

  bool close() {
    Node* n = stack_.back();
    // Popped before done(), which would otherwise not see an empty stack when the root container
    // closes.
    stack_.pop_back();
    return done(n, pos());
  }

  std::size_t prev_non_ws(std::size_t before) const {
    while (before > 0 && is_ws(text_[before - 1])) --before;
    return before;  // index + 1 of the byte, 0 when none
  }

  // The letters the lexer gave up on begin like true, false or null.
  bool starts_like_literal(std::size_t position) const {
    auto letter = [&](std::size_t i) { return (text_[i] >= 'a' && text_[i] <= 'z') || (text_[i] >= 'A' && text_[i] <= 'Z'); };
    std::size_t i = position;
    // The position is one past the last byte read, and that byte may be the one that broke the
    // word. For "tru]" it is 4: this steps over the bracket to 3, the loop walks back to 0, and
    // the 't' there gives true. For "abc" the walk ends on 'a' and gives false.
    if (i > 0 && !letter(i - 1)) --i;
    while (i > 0 && letter(i - 1)) --i;
    return i < text_.size() && (text_[i] == 't' || text_[i] == 'f' || text_[i] == 'n');
  }

  // Turns the library's message into ours by searching it for known phrases, so a change of
  // wording in nlohmann's exceptions changes the result here. The tests run in order and the first
  // match wins.
  void classify(std::size_t position, std::string_view what) {
    auto has = [&](const char* s) { return what.find(s) != std::string_view::npos; };
    // Comes first because whatever the lexer disliked after a complete root is simply trailing
    // text. For "1 x" the root ends at 1, the blank is skipped and the error is put at 3, the
    // column of the 'x'.
    if (root_done_) {
      std::size_t at = root_end_;
      while (at < text_.size() && is_ws(text_[at])) ++at;
      fail("trailing characters", std::min(at + 1, text_.size()));
      return;
    }
    if (has("missing closing quote")) {
      fail("EOF while parsing a string", text_.size());
      return;
    }
    if (has("unexpected end of input")) {
      // The last byte that is not whitespace tells what was awaited. "[" gives a list, "[1," and
      // an empty text give a value, and "[1" falls to the kind of the innermost open container,
      // again a list.
      std::size_t last = prev_non_ws(text_.size());
      char c = last ? text_[last - 1] : '\0';
      const char* what_eof = "EOF while parsing a value";
      if (c == '[')
        what_eof = "EOF while parsing a list";
      else if (c == '{')
        what_eof = "EOF while parsing an object";
      else if (c != ':' && c != ',' && !stack_.empty())
        what_eof = stack_.back()->kind == Kind::Object ? "EOF while parsing an object" : "EOF while parsing a list";
      fail(what_eof, text_.size());
      return;
    }
    // A comma right before the bracket that closes the open container.
    bool closes_object = has("unexpected '}'") && !stack_.empty() && stack_.back()->kind == Kind::Object;
    bool closes_array = has("unexpected ']'") && !stack_.empty() && stack_.back()->kind == Kind::Array;
    if (closes_object || closes_array) {
      // The position counts the bracket itself, so the search starts before it. In "[1, ]" the
      // position is 5, the search from 4 skips the blank and finds the comma, and the error stays
      // at 5. In "{"a":}" it finds a colon and the general messages below apply.
      std::size_t prev = prev_non_ws(position >= 1 ? position - 1 : 0);
      if (prev && text_[prev - 1] == ',') {
        fail("trailing comma", position);
        return;
      }
    }
    const char* msg = "expected value";
    // Lexer faults are tested before the "; expected" phrases, because the library appends such a
    // phrase to them as well: a bad escape inside a key would otherwise be reported as "key must
    // be a string". The literal test comes last, so a bare word in place of a key still gets the
    // message about keys.
    if (has("control character"))
      msg = "control character (\\u0000-\\u001F) found while parsing a string";
    else if (has("ill-formed UTF-8") || has("surrogate"))
      msg = "invalid unicode code point";
    else if (has("must be followed by 4 hex digits") || has("forbidden character after backslash"))
      msg = "invalid escape";
    else if (has("number overflow"))
      msg = "number out of range";
    else if (has("invalid number"))
      msg = "invalid number";
    else if (has("; expected string literal"))
      msg = "key must be a string";
    else if (has("; expected ':'"))
      msg = "expected `:`";
    else if (has("; expected ']'"))
      msg = "expected `,` or `]`";
    else if (has("; expected '}'"))
      msg = "expected `,` or `}`";
    else if (has("invalid literal") && starts_like_literal(position))
      msg = "expected ident";
    fail(msg, position);
  }

  std::string_view text_;
  Document& doc_;
  const char* mark_;
  std::vector<Node*> stack_;
  bool root_done_ = false;
  std::uint32_t root_end_ = 0;
};

}  // namespace

Document parse(std::string_view text) {
  Document doc;
  Builder b(text, doc);
  // Offsets are stored in 32 bits, so a longer text could not be addressed.
  if (text.size() >= UINT32_MAX) {
    b.fail("document too large", 0);
    return doc;
  }
  // A byte order mark is not JSON.
  if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) {
    // The library would skip the mark silently, so it has to be refused before the parse starts.
    b.fail("expected value", 1);
    return doc;
  }
  CountingIter first{text.data(), b.mark()};
  CountingIter last{text.data() + text.size(), b.mark()};
  // The flags are strict, which makes text after the root an error, and no comments allowed. The
  // returned bool is not needed, since a failure is already recorded in doc.failed.
  nlohmann::json::sax_parse(first, last, &b, nlohmann::json::input_format_t::json, true, false);
  b.finish();
  return doc;
}

std::string position_suffix(std::string_view text, std::uint32_t offset) {
  std::size_t off = std::min<std::size_t>(offset, text.size());
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < off; ++i)
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  return " at line " + std::to_string(line) + " column " + std::to_string(off - line_start);
}

// ---------------------------------------------------------------------------

bool Ctx::fail(std::string message, std::uint32_t at) {
  // Unlike Builder::fail this overwrites an earlier message, so a decoder must return as soon as a
  // call gives false.
  message_ = std::move(message);
  at_ = at;
  return false;
}

bool Ctx::syntax() {
  // Repeats the parser's error with its own position, so a decoder that reaches the cut reports
  // the syntax error.
  if (doc_->failed) return fail(doc_->error, doc_->error_at);
  return fail("EOF while parsing a value", 0);  // not reached: only cut-off nodes call this
}

// A container is rejected at its opening bracket, before its contents matter; a scalar only once
// it has been read whole. A mismatch on "[1,2]" is reported at 1, one on "true" at 4.
static std::uint32_t stop_of(const Node& n) { return n.is_container() ? n.begin : n.end; }

bool Ctx::invalid_type(const Node& n, std::string_view expected) {
  // The type of a value that was never completed is unknown, so the syntax error takes the place
  // of a type error.
  if (n.kind == Kind::Broken) return syntax();
  return fail("invalid type: " + describe(n) + ", expected " + std::string(expected), stop_of(n));
}

bool Ctx::invalid_value(const Node& n, std::string_view expected) {
  return fail("invalid value: " + describe(n) + ", expected " + std::string(expected), stop_of(n));
}

bool Ctx::invalid_length(std::size_t len, std::string_view expected, std::uint32_t at) {
  return fail("invalid length " + std::to_string(len) + ", expected " + std::string(expected), at);
}

bool Ctx::missing_field(std::string_view key, const Node& object) {
  // Only a closed object has its end set, so callers check that the object is whole first.
  return fail("missing field `" + std::string(key) + "`", object.end);
}

bool Ctx::duplicate_field(const Node& member) {
  return fail("duplicate field `" + member.key + "`", member.key_end);
}

bool Ctx::unknown_variant(const Node& n, std::span<const std::string_view> names) {
  // Prints n.text, so the node must be a string or be made to look like one, as read_enum_index()
  // does for a key.
  std::string msg = "unknown variant `" + n.text + "`, ";
  if (names.empty()) {
    msg += "there are no variants";
  } else if (names.size() == 1) {
    msg += "expected `" + std::string(names[0]) + "`";
  } else if (names.size() == 2) {
    msg += "expected `" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
  } else {
    msg += "expected one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i) msg += ", ";
      msg.append("`").append(names[i]).append("`");
    }
  }
  return fail(std::move(msg), n.end);
}

std::string describe(const Node& n) {
  switch (n.kind) {
    case Kind::Null: return "null";
    case Kind::Bool: return n.boolean ? "boolean `true`" : "boolean `false`";
    case Kind::Int: return "integer `" + std::to_string(n.i) + "`";
    case Kind::Uint: return "integer `" + std::to_string(n.u) + "`";
    case Kind::Float:
      // An integer beyond 64 bits is shown with its own digits, since the double would have lost
      // some of them.
      if (n.text.find_first_of(".eE") == std::string::npos) return "integer `" + n.text + "`";
      return "floating point `" + format_f64_shortest(n.d) + "`";
    case Kind::String: {
      std::string s = "string \"";
      append_escaped(s, n.text);
      return s + "\"";
    }
    case Kind::Array: return "sequence";
    case Kind::Object: return "map";
    case Kind::Broken: break;
  }
  return "nothing";
}

// ---------------------------------------------------------------------------

bool Codec<std::string>::read(const Node& n, std::string& out, Ctx& cx) {
  if (n.kind != Kind::String) return cx.invalid_type(n, "a string");
  out = n.text;
  return true;
}

bool Codec<bool>::read(const Node& n, bool& out, Ctx& cx) {
  if (n.kind != Kind::Bool) return cx.invalid_type(n, "a boolean");
  out = n.boolean;
  return true;
}

// Returns sign and magnitude separately so that one function serves signed and unsigned targets.
// min bounds the negative values and max the others. The two outputs are set only when the result
// is true.
bool read_integer(const Node& n, std::int64_t min, std::uint64_t max, std::string_view expected,
                  std::uint64_t& magnitude, bool& negative, Ctx& cx) {
  switch (n.kind) {
    case Kind::Uint:
      if (n.u > max) return cx.invalid_value(n, expected);
      magnitude = n.u;
      negative = false;
      return true;
    case Kind::Int:
      if (n.i >= 0) {  // "-0"
        magnitude = static_cast<std::uint64_t>(n.i);
        negative = false;
        return true;
      }
      if (n.i < min) return cx.invalid_value(n, expected);
      negative = true;
      // Negating the smallest 64-bit value would overflow, so one is added before the negation and
      // again after it. For -5 this is 4 + 1; for -9223372036854775808 it is 9223372036854775807 +
      // 1, which fits the unsigned type.
      magnitude = static_cast<std::uint64_t>(-(n.i + 1)) + 1;
      return true;
    case Kind::Float:
      // An integer beyond 64 bits arrives as a float; it is still out of range.
      if (n.text.find_first_of(".eE") == std::string::npos) return cx.invalid_value(n, expected);
      // "1.0" and "1e3" are the wrong type for an integer, even though their values are whole.
      return cx.invalid_type(n, expected);
    default: return cx.invalid_type(n, expected);
  }
}

bool Codec<float>::read(const Node& n, float& out, Ctx& cx) {
  switch (n.kind) {
    case Kind::Uint: out = static_cast<float>(n.u); return true;
    case Kind::Int: out = static_cast<float>(n.i); return true;
    case Kind::Float: {
      // From the text: going through double first could round twice.
      float v = 0;
      const char* b = n.text.data();
      const char* e = b + n.text.size();
      auto [p, ec] = std::from_chars(b, e, v);
      // from_chars gives this code for too large and too small alike and leaves v unset, so the
      // double decides. 1e39 exceeds the largest float and is refused; 1e-50 is accepted and
      // becomes zero.
      if (ec == std::errc::result_out_of_range) {
        if (std::fabs(n.d) <= std::numeric_limits<float>::max()) {
          out = static_cast<float>(n.d);  // underflow: zero or a subnormal
          return true;
        }
        return cx.invalid_value(n, "f32");
      }
      if (ec != std::errc() || p != e || !std::isfinite(v)) return cx.invalid_value(n, "f32");
      out = v;
      return true;
    }
    default: return cx.invalid_type(n, "f32");
  }
}

bool Codec<double>::read(const Node& n, double& out, Ctx& cx) {
  switch (n.kind) {
    case Kind::Uint: out = static_cast<double>(n.u); return true;
    case Kind::Int: out = static_cast<double>(n.i); return true;
    case Kind::Float:
      if (!std::isfinite(n.d)) return cx.invalid_value(n, "f64");
      out = n.d;
      return true;
    default: return cx.invalid_type(n, "f64");
  }
}

bool Codec<nlohmann::json>::read(const Node& n, nlohmann::json& out, Ctx& cx) {
  switch (n.kind) {
    case Kind::Null: out = nullptr; return true;
    case Kind::Bool: out = n.boolean; return true;
    case Kind::Int: out = n.i; return true;
    case Kind::Uint: out = n.u; return true;
    case Kind::Float: out = n.d; return true;
    case Kind::String: out = n.text; return true;
    case Kind::Array: {
      out = nlohmann::json::array();
      for (const Node& k : n.kids) {
        nlohmann::json v;
        if (!read_value(k, v, cx)) return false;
        out.push_back(std::move(v));
      }
      // Checked after the elements, so an error inside one of them is reported before the syntax
      // error that follows it in the text.
      return cx.whole(n);
    }
    case Kind::Object: {
      out = nlohmann::json::object();
      for (const Node& m : n.kids) {
        nlohmann::json v;
        if (!read_value(m, v, cx)) return false;
        // A repeated key overwrites the earlier value: {"a":1,"a":2} gives 2.
        out[m.key] = std::move(v);
      }
      return cx.whole(n);
    }
    case Kind::Broken: break;
  }
  return cx.syntax();
}

// Accepts a variant as a plain string or as an object with that name as its only key and null as
// the value. The index is the position in e.names and is set only on success.
bool read_enum_index(const Enum& e, const Node& n, std::size_t& index, Ctx& cx) {
  if (n.kind == Kind::Object) {
    // Must come before the count, which means nothing for an object that was cut short.
    if (!cx.whole(n)) return false;
    if (n.kids.size() != 1) return cx.invalid_length(n.kids.size(), "map with a single key", n.end);
    const Node& m = n.kids[0];
    if (m.kind != Kind::Null) return cx.invalid_type(m, "unit variant");
    for (std::size_t i = 0; i < e.names.size(); ++i)
      if (e.names[i] == m.key) {
        index = i;
        return true;
      }
    // Wraps the key in a string node so that unknown_variant() can print it and place the error at
    // the key.
    Node key;
    key.kind = Kind::String;
    key.text = m.key;
    key.end = m.key_end;
    return cx.unknown_variant(key, e.names);
  }
  if (n.kind != Kind::String) return cx.invalid_type(n, e.name);
  for (std::size_t i = 0; i < e.names.size(); ++i)
    if (e.names[i] == n.text) {
      index = i;
      return true;
    }
  return cx.unknown_variant(n, e.names);
}

// Finds which variant a tagged value holds without decoding the rest. The tag is the first element
// of an array or the "kind" member of an object, wherever it stands; array_form tells the caller
// which layout to decode.
bool read_tag(const Tagged& t, const Node& n, std::size_t& index, bool& array_form, Ctx& cx) {
  auto kind_of = [&](const Node& k) {
    if (k.kind == Kind::Broken) return cx.syntax();
    if (k.kind != Kind::String) return cx.invalid_type(k, "variant identifier");
    for (std::size_t i = 0; i < t.kinds.size(); ++i)
      if (t.kinds[i] == k.text) {
        index = i;
        return true;
      }
    return cx.unknown_variant(k, t.kinds);
  };
  if (n.kind == Kind::Array) {
    array_form = true;
    // A bare "[" at the end of the input reports its syntax error; only a closed empty array lacks
    // the field.
    if (n.kids.empty()) return cx.whole(n) && cx.missing_field("kind", n);
    return kind_of(n.kids[0]);
  }
  if (n.kind != Kind::Object) return cx.invalid_type(n, "internally tagged enum " + t.name);
  array_form = false;
  bool seen = false;
  // The loop goes on after the tag has been found, so that a second "kind" is refused. Checking
  // the other members on the way keeps errors in document order.
  for (const Node& m : n.kids) {
    if (m.key != "kind") {
      if (!cx.whole(m)) return false;
      continue;
    }
    if (seen) return cx.duplicate_field(m);
    seen = true;
    if (!kind_of(m)) return false;
  }
  // Before the test for a missing tag, because an object that was cut short may have lost its tag
  // to the cut.
  if (!cx.whole(n)) return false;
  if (!seen) return cx.missing_field("kind", n);
  return true;
}

}  // namespace vtl::json
