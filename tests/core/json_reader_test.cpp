// The strict reader and writer on small records of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace probe {

enum class Shade { Light, Dark };

struct Inner {
  std::string id;
  // Kept when the input leaves the field out: the array form ["i"] gives level 7. id has no such
  // fallback and is marked required below.
  std::uint8_t level = 7;
  bool operator==(const Inner&) const = default;
};

// The fields cover the kinds of value under test: text, unsigned and signed integers, a float, an
// optional, a list of records and an enum. The defaults matter, because reading [] must give
// exactly Probe{}.
struct Probe {
  std::string name = "x";
  std::uint32_t count = 3;
  float ratio = 1.0f;
  std::optional<std::string> note;
  std::vector<Inner> inners;
  Shade shade = Shade::Light;
  std::int16_t offset = 0;
  bool operator==(const Probe&) const = default;
};

// It stands in the namespace of Inner so that argument-dependent lookup can find it through
// Tag<Inner>. The record is built on the first call and lives on, so the returned reference stays
// valid.
const vtl::json::Record<Inner>& json_record(vtl::json::Tag<Inner>) {
  static const vtl::json::Record<Inner> r{"struct Inner",
                                          {
                                              vtl::json::field("id", &Inner::id).required(),
                                              vtl::json::field("level", &Inner::level),
                                          }};
  return r;
}

// Names pair with enumerators by position: "light" with Light, "dark" with Dark. Reordering one
// list without the other would swap their meaning.
const vtl::json::Enum& json_enum(vtl::json::Tag<Shade>) {
  static const vtl::json::Enum e{"enum Shade", {"light", "dark"}};
  return e;
}

// The order of the fields is part of the format: the array form fills them by position and the
// writer prints them in this order. The name "struct Probe" appears in error texts.
const vtl::json::Record<Probe>& json_record(vtl::json::Tag<Probe>) {
  static const vtl::json::Record<Probe> r{"struct Probe",
                                          {
                                              vtl::json::field("name", &Probe::name),
                                              vtl::json::field("count", &Probe::count),
                                              vtl::json::field("ratio", &Probe::ratio),
                                              vtl::json::field("note", &Probe::note),
                                              vtl::json::field("inners", &Probe::inners),
                                              vtl::json::field("shade", &Probe::shade),
                                              vtl::json::field("offset", &Probe::offset),
                                          }};
  return r;
}

}  // namespace probe

namespace vtl {
namespace {

using probe::Probe;

std::string error_of(std::string_view text) {
  auto r = json::read<Probe>(text);
  return r.ok() ? "ok" : r.error();
}

// Lines count from 1 and columns are the bytes read so far in the line, so empty input fails at
// column 0. A scalar of the wrong type is reported at its last byte: in {"count":3.0} the number
// fills columns 10 to 12. An unexpected character is reported at its own column, and a missing
// field at the closing brace.
TEST(JsonReader, ErrorTextsCarryTheirPosition) {
  using namespace std::string_view_literals;
  struct Case {
    // A string_view with the sv suffix keeps its full length, so the cases with a NUL inside reach
    // the reader whole. A plain char pointer would end at the NUL.
    std::string_view text;
    // Compared in full, quoted input included. Numbers out of range appear as they were written,
    // even with 23 digits. An array that is too long is read to its closing bracket first, so the
    // length given is the full count: 8 for the 7 fields of Probe.
    const char* error;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  \n ", "EOF while parsing a value at line 2 column 1"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"{\"name\":", "EOF while parsing a value at line 1 column 8"},
      {"{\"name\":\"a\"", "EOF while parsing an object at line 1 column 11"},
      {"{\"name\":\"a", "EOF while parsing a string at line 1 column 10"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"{}\n\n  }", "trailing characters at line 3 column 3"},
      {"{\"name\":\"a\",}", "trailing comma at line 1 column 13"},
      {"{\"x\":[1,\n]}", "trailing comma at line 2 column 1"},
      {"{\"name\":\"a\",\n  \"name\":\"b\"}", "duplicate field `name` at line 2 column 8"},
      {"{\"count\":3.0}", "invalid type: floating point `3.0`, expected u32 at line 1 column 12"},
      {"{\"count\":-1}", "invalid value: integer `-1`, expected u32 at line 1 column 11"},
      {"{\"count\":4294967296}", "invalid value: integer `4294967296`, expected u32 at line 1 column 19"},
      {"{\"count\":99999999999999999999999}",
       "invalid value: integer `99999999999999999999999`, expected u32 at line 1 column 32"},
      {"{\"offset\":-32769}", "invalid value: integer `-32769`, expected i16 at line 1 column 16"},
      {"{\"name\":null}", "invalid type: null, expected a string at line 1 column 12"},
      {"{\"name\":true}", "invalid type: boolean `true`, expected a string at line 1 column 12"},
      {"{\"ratio\":\"1\"}", "invalid type: string \"1\", expected f32 at line 1 column 12"},
      {"\"x\"", "invalid type: string \"x\", expected struct Probe at line 1 column 3"},
      {"{\"inners\":{}}", "invalid type: map, expected a sequence at line 1 column 11"},
      {"{\"inners\":[{}]}", "missing field `id` at line 1 column 13"},
      {"{\"inners\":[[]]}", "invalid length 0, expected struct Inner with 2 elements at line 1 column 13"},
      {"{\"inners\":[[\"a\",1,2]]}", "invalid length 3, expected 2 elements in sequence at line 1 column 20"},
      {"[\"a\",1,1,null,[],\"light\",0,9]", "invalid length 8, expected 7 elements in sequence at line 1 column 29"},
      {"{\"shade\":\"Dark\"}", "unknown variant `Dark`, expected `light` or `dark` at line 1 column 15"},
      {"{\"shade\":1}", "invalid type: integer `1`, expected enum Shade at line 1 column 10"},
      {"{\"x\":[1,}", "expected value at line 1 column 9"},
      {"{\"x\":tru}", "expected ident at line 1 column 9"},
      {"{\"x\":01}", "expected `,` or `}` at line 1 column 7"},
      {"{\"x\" 1}", "expected `:` at line 1 column 6"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{\"name\":\"a\tb\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 11"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"{\"ratio\":1e39}", "invalid value: floating point `1e39`, expected f32 at line 1 column 13"},
      // A NUL byte is a character like any other, never the end of the input.
      {"{\"name\":\"a\"}\0{\"name\":\"b\"}"sv, "trailing characters at line 1 column 13"},
      {"{}\n \0"sv, "trailing characters at line 2 column 2"},
      {"{}\0"sv, "trailing characters at line 1 column 3"},
      {"{\"count\":3\0}"sv, "expected `,` or `}` at line 1 column 11"},
      {"{\"inners\":[\0]}"sv, "expected value at line 1 column 12"},
      {"{\"name\"\0:1}"sv, "expected `:` at line 1 column 8"},
      {"{\0}"sv, "key must be a string at line 1 column 2"},
      {"\0"sv, "expected value at line 1 column 1"},
      {"{\"name\":\"a\0b\"}"sv, "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 11"},
      {"{\"na\0me\":1}"sv, "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 5"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
}

TEST(JsonReader, NulAfterAWholeValueIsTrailing) {
  using namespace std::string_view_literals;
  for (std::string_view text : {"123\0"sv, "123\0 456"sv, "\"abc\"\0"sv, "true\0"sv, "[1]\0[2]"sv, "null \0"sv}) {
    // nlohmann::json as the target takes a value of any kind, so the rule can be tried on bare
    // numbers, strings, literals and lists.
    auto r = json::read<nlohmann::json>(text);
    ASSERT_FALSE(r.ok()) << text;
    // find counts from 0 and columns from 1, hence the + 1 below: in "123\0" the NUL is at index
    // 3, column 4. This holds because none of the texts has a line break.
    std::size_t nul = text.find('\0');
    EXPECT_EQ(r.error(), "trailing characters at line 1 column " + std::to_string(nul + 1)) << text;
  }
}

TEST(JsonReader, FirstFaultInDocumentOrderWins) {
  // The duplicate stands before the truncation, the type error before the
  // trailing characters.
  EXPECT_EQ(error_of("{\"name\":\"a\",\"name\":"), "duplicate field `name` at line 1 column 18");
  // Reading stops at true, which ends in column 13, so the x in column 16 is never looked at.
  EXPECT_EQ(error_of("{\"count\":true} x"), "invalid type: boolean `true`, expected u32 at line 1 column 13");
  // A malformed value under an unknown key still fails.
  EXPECT_EQ(error_of("{\"zz\":[1,2,]}"), "trailing comma at line 1 column 12");
}

// The outer object counts as one level, so nest(128) holds 127 lists and is the deepest text
// accepted. In nest(129) the five bytes of {"x": and 128 brackets put the refused bracket at
// column 133. The levels count although x is an unknown key.
TEST(JsonReader, NestingLimit) {
  auto nest = [](int depth) {
    std::string s = "{\"x\":";
    for (int i = 1; i < depth; ++i) s += '[';
    s += std::string(depth > 1 ? depth - 1 : 0, ']') + "}";
    return s;
  };
  EXPECT_EQ(error_of(nest(128)), "ok");
  EXPECT_EQ(error_of(nest(129)), "recursion limit exceeded at line 1 column 133");
  // The reader has to return an error here instead of recursing once per bracket and running out
  // of stack.
  EXPECT_NE(error_of(std::string(100000, '[')), "ok");
}

TEST(JsonReader, ObjectAndArrayFormsWithDefaults) {
  auto a = json::read<Probe>(R"({"zz": {"deep": [1, {"k": null}]}, "count": 9, "ratio": 1, "note": null})");
  ASSERT_TRUE(a.ok()) << a.error();
  // Only count differs from the defaults: zz is skipped with everything nested in it, the integer
  // 1 is accepted as a float, and null leaves note empty.
  Probe want;
  want.count = 9;
  EXPECT_EQ(*a, want);
  // Six values for seven fields: the last one, offset, keeps its default. The two inner records
  // mix the array and the object form, and the enum is given as an object with a null value
  // instead of a string.
  auto b = json::read<Probe>(R"(["n", 4, 0.1, "hi", [["i"], {"id": "j", "level": 255}], {"dark": null}])");
  ASSERT_TRUE(b.ok()) << b.error();
  EXPECT_EQ(b->name, "n");
  EXPECT_EQ(b->ratio, 0.1f);
  EXPECT_EQ(b->note, "hi");
  ASSERT_EQ(b->inners.size(), 2u);
  EXPECT_EQ(b->inners[0].level, 7);
  EXPECT_EQ(b->inners[1].level, 255);
  EXPECT_EQ(b->shade, probe::Shade::Dark);
  // An empty array passes because no field of Probe is required. The same text for Inner fails, as
  // id is.
  EXPECT_EQ(*json::read<Probe>("[]"), Probe{});
}

TEST(JsonWriter, LayoutAndRoundTrip) {
  Probe p;
  p.name = "q\"\\\n\r\t\b\f\x01\x7f/é";
  p.ratio = 0.1f;
  p.inners = {{"a", 1}};
  p.offset = -5;
  std::string text = json::write(p);
  EXPECT_EQ(text,
            "{\n"
            "  \"name\": \"q\\\"\\\\\\n\\r\\t\\b\\f\\u0001\x7f/é\",\n"
            "  \"count\": 3,\n"
            "  \"ratio\": 0.1,\n"
            "  \"note\": null,\n"
            "  \"inners\": [\n"
            "    {\n"
            "      \"id\": \"a\",\n"
            "      \"level\": 1\n"
            "    }\n"
            "  ],\n"
            "  \"shade\": \"light\",\n"
            "  \"offset\": -5\n"
            "}");
  auto back = json::read<Probe>(text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, p);
  // With false as the second argument the same fields go on one line without spaces.
  EXPECT_EQ(json::write(Probe{}, false),
            R"({"name":"x","count":3,"ratio":1.0,"note":null,"inners":[],"shade":"light","offset":0})");
}

TEST(JsonWriter, TextThatIsNotUtf8StillReadsBack) {
  Probe p;
  // Neither byte is valid UTF-8: ff never occurs in it and c3 lacks its second byte. Each is
  // replaced by U+FFFD (ef bf bd), so the text can be read back but the original bytes are lost.
  p.name = "a\xff\xc3";
  auto back = json::read<Probe>(json::write(p));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->name, "a\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(JsonWriter, ShortestFloats) {
  // The text is the shortest that gives the same float again, so 0.65f is "0.65" and not the
  // longer decimal value it really holds. Whole numbers get .0, and large ones are written out in
  // digits, while 1e-7 keeps its exponent.
  struct Case {
    float v;
    const char* text;
  } cases[] = {{1.0f, "1.0"}, {0.75f, "0.75"}, {0.1f, "0.1"}, {32.0f, "32.0"}, {0.65f, "0.65"},
               {-0.0f, "-0.0"}, {1e-7f, "1e-7"}, {16777216.0f, "16777216.0"}, {100000.0f, "100000.0"},
               {1e20f, "100000000000000000000.0"}, {-3e6f, "-3000000.0"},
               {std::numeric_limits<float>::max(), "340282350000000000000000000000000000000.0"}};
  for (const auto& c : cases) {
    EXPECT_EQ(json::format_f32(c.v), c.text);
    // Exact equality is meant: a nearby float would show that too few digits were written.
    EXPECT_EQ(std::strtof(c.text, nullptr), c.v) << c.text << " reads back";
  }
  EXPECT_EQ(json::format_f64(100.0), "100.0");
  EXPECT_EQ(json::format_f64(1e6), "1000000.0");
  EXPECT_EQ(json::format_f64(0.1), "0.1");
}

}  // namespace
}  // namespace vtl
