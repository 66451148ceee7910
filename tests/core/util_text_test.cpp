/*
 * Fixes the exact results of the text helpers, mostly through tables of input and expected output.
 * The cases dwell on the edges: multi-byte characters, blank or malformed input, and values just
 * past a limit.
 */
#include <gtest/gtest.h>

#include "util/text.hpp"

using namespace vtl;

TEST(Ellipsize, CutsAtCharacterBoundaries) {
  struct Case {
    std::string text;
    size_t n;
    std::string want;
  } cases[] = {
      {"0123456789", 10, "0123456789"},
      {"0123456789", 9, "01234567…"},
      {"0123456789", 1, "…"},
      {"0123456789", 0, "…"},
      {"", 0, ""},
      {"привет мир", 4, "при…"},
      {"ab😀cd", 3, "ab…"},
      {"ab😀", 3, "ab😀"},
  };
  // The limit counts characters, not bytes, and includes the ellipsis: ten digits with limit 9
  // keep eight and add "…". Text that fits is unchanged, and cut text yields at least "…" even at
  // limit 0.
  for (const auto& c : cases) EXPECT_EQ(ellipsize(c.text, c.n), c.want) << c.text << " " << c.n;
}

TEST(PercentEncode, KeepsUnreservedOnly) {
  EXPECT_EQ(percent_encode(" "), "%20");
  // Encoding works on UTF-8 bytes, so this one letter becomes two escapes.
  EXPECT_EQ(percent_encode("я"), "%D1%8F");
  EXPECT_EQ(percent_encode("a~b.c_d-e"), "a~b.c_d-e");
  EXPECT_EQ(percent_encode("../pads/x"), "..%2Fpads%2Fx");
}

TEST(StringList, AddsOnceRemovesAll) {
  std::vector<std::string> list{"a", "b", "a"};
  // Adding a value already present changes nothing, not even the existing duplicate; removing it
  // below drops both copies.
  set_in_string_list(list, "a", true);
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b", "a"}));
  set_in_string_list(list, "c", true);
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b", "a", "c"}));
  set_in_string_list(list, "a", false);
  EXPECT_EQ(list, (std::vector<std::string>{"b", "c"}));
}

TEST(FillTemplate, Placeholders) {
  const std::map<std::string, std::string> v{{"user", "Ann"}, {"x", "{user}"}};
  const std::string long_name(65, 'n');
  struct Case {
    std::string in, want;
  } cases[] = {
      {"Hi {user}!", "Hi Ann!"},
      {"{nobody}", "{nobody}"},
      {"{}", "{}"},
      {"{{user}}", "{Ann}"},
      {"tail {user", "tail {user"},
      {"{" + long_name + "}", "{" + long_name + "}"},
      {"{us\ner}", "{us\ner}"},
      {"{x}", "{user}"},  // values are not scanned again
      {"no braces", "no braces"},
  };
  // In "{{user}}" the first brace is plain text and the scan resumes at the second, which gives
  // "{Ann}".
  for (const auto& c : cases) EXPECT_EQ(fill_template(c.in, v), c.want) << c.in;
  EXPECT_EQ(fill_template("{user}", {}), "{user}");
}

TEST(ResolveIcon, NamesGlyphsAndSingleCharacters) {
  const std::string clock = "\xEE\xA2\xB5";  // U+E8B5
  EXPECT_EQ(resolve_icon("  Clock  "), clock);
  EXPECT_EQ(resolve_icon("CLOCK"), clock);
  EXPECT_EQ(resolve_icon("часы"), clock);
  // Latin names match in any letter case, but this Cyrillic one only as written in lower case.
  EXPECT_EQ(resolve_icon("Часы"), std::nullopt);
  EXPECT_EQ(resolve_icon(clock), clock);
  EXPECT_EQ(resolve_icon("★"), "★");
  EXPECT_EQ(resolve_icon("ab"), std::nullopt);
  EXPECT_EQ(resolve_icon(""), std::nullopt);
  EXPECT_EQ(resolve_icon(" \t "), std::nullopt);
}

TEST(TextHelpers, TrimLossyCase) {
  EXPECT_EQ(trim("\u00a0 x y \u3000\n"), "x y");
  EXPECT_TRUE(is_blank(" \u2028 "));
  // The literal is split because "b" is a hex digit and would otherwise join the \xff escape. The
  // cut-off sequence e2 82 becomes one replacement character, not two.
  EXPECT_EQ(utf8_lossy("a\xff" "b\xe2\x82"), "a\uFFFDb\uFFFD");
  EXPECT_TRUE(ascii_eq_ignore_case("HeLLo", "hello"));
  EXPECT_FALSE(ascii_eq_ignore_case("ПРИ", "при"));
}

TEST(TextFill, InOrderAndUnsignedNumbers) {
  // Placeholders without a value stay as they are, and surplus values are ignored.
  EXPECT_EQ(vtl::fill_in_order("{} · {}", {"deck", "DualSense"}), "deck · DualSense");
  EXPECT_EQ(vtl::fill_in_order("{}: {}", {"only"}), "only: {}");
  EXPECT_EQ(vtl::fill_in_order("none", {"x"}), "none");
  const std::pair<const char*, std::optional<std::uint32_t>> numbers[] = {
      {"310", 310u}, {"+310", 310u}, {"++1", {}}, {"-1", {}}, {"", {}}, {"+", {}}, {" 1", {}}, {"4294967296", {}}};
  // A single leading plus is accepted, spaces are not, and 4294967296 is one more than 32 bits can
  // hold.
  for (const auto& [text, want] : numbers) EXPECT_EQ(vtl::parse_unsigned(text), want) << text;
}
