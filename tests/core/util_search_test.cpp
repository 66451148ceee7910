#include <gtest/gtest.h>

#include "util/search.hpp"

namespace vtl {
namespace {

TEST(SearchRule, NeedleIsTrimmedAndLowerCased) {
  struct Case {
    const char* text;
    const char* needle;
  } cases[] = {
      {"   ", ""},
      {"  Word  ", "word"},
      {"\u00A0FireFox\u3000", "firefox"},  // no-break and ideographic spaces trim too
      {"Steam Link", "steam link"},         // inner space stays
      {"ПРИВЕТ", "привет"},
      {"\u0130", "i\u0307"},  // full mapping: İ becomes two characters
  };
  for (const auto& c : cases) EXPECT_EQ(search_needle(c.text), c.needle) << c.text;
}

TEST(SearchRule, MatchesAnyTextOfTheEntry) {
  struct Case {
    const char* search;
    std::string_view a, b, c;
    bool match;
  } cases[] = {
      {"   ", "anything", "", "", true},
      {" fox ", "", "Firefox browser", "", true},
      {"FIREFOX", "firefox", "", "", true},
      {"ТЕРМИНАЛ", "", "", "терминал", true},
      {"ёлка", "елка", "", "", false},   // ё is not е
      {"cafe", "café", "", "", false},   // no accent folding
      {"é", "CAFÉ", "", "", true},
      {"i\u0307", "\u0130stanbul", "", "", true},
      {"studio", "", "", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(matches_search(search_needle(c.search), {c.a, c.b, c.c}), c.match) << c.search;
}

}  // namespace
}  // namespace vtl
