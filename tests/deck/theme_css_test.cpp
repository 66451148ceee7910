/*
 * Checks reading and writing of CSS custom properties directly in stylesheet text. Reading gives
 * the first usable value or nothing, while setting edits the string in place by replacing a value,
 * inserting a declaration or appending a :root block. The last test runs both together.
 */
#include <gtest/gtest.h>

#include "theme/css.hpp"

namespace vtl {
namespace {

struct ReadCase {
  const char* css;
  const char* name;
  std::optional<std::string> want;
};

// A value ends at a semicolon, line break or closing brace and is trimmed. A name without a colon
// is passed over and the search goes on, whereas a colon with nothing after it yields an empty
// string, not a missing value.
TEST(ReadCssVar, FindsTheFirstUsableReference) {
  const ReadCase cases[] = {
      {"  --bg2: #111;\n  --bg: #222;\n", "bg", "#222"},
      {"--bg : #222 ;", "bg", "#222"},
      {"--bg\t\n: #222", "bg", "#222"},  // any whitespace before the colon
      {"--line-strong: #333;", "line", std::nullopt},
      {"--bg: #222 }", "bg", "#222"},
      {"--bg:   #222", "bg", "#222"},
      {"--bg:;", "bg", ""},
      {"--bg: a\nb", "bg", "a"},
      {"/* --bg: #111; */ --bg: #222;", "bg", "#111"},  // comments count
      {"--bg", "bg", std::nullopt},
      {"--bg   ", "bg", std::nullopt},
      {"--bg x: 1; --bg: 2;", "bg", "2"},
      {"--bg\xc3\xa9: 1; --bg: 2;", "bg", "2"},  // a non-ASCII letter continues the name
      {"--bg\xc2\xa0: 3", "bg", "3"},            // no-break space is whitespace
      {"--bg_x: 1; --bg-y: 2;", "bg", std::nullopt},
      {"", "bg", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(read_css_var(c.css, c.name), c.want) << c.css;
}

struct SetCase {
  const char* css;
  const char* name;
  const char* value;
  const char* want;
};

TEST(SetCssVar, ReplacesInsertsOrAppends) {
  // What ends the old value stays in place. A new declaration goes before the last closing brace,
  // so a{}b{}c gets it in b; text without a brace gets its own :root block.
  const SetCase cases[] = {
      {"--accent:#00f;", "accent", "#ff0000", "--accent: #ff0000;"},
      {"a {\n  --bg: #000\n  --ink: #fff;\n}\n", "bg", "#123", "a {\n  --bg: #123\n  --ink: #fff;\n}\n"},
      {"--bg: 1}", "bg", "2", "--bg: 2}"},
      {"--bg: 1", "bg", "2", "--bg: 2"},
      {"--bg : #222 ;\n}", "bg", "#333", "--bg : #222 ;\n  --bg: #333;\n}"},
      {":root {\n}\n", "x", "1", ":root {\n  --x: 1;\n}\n"},
      {"a{}b{}c", "x", "1", "a{}b{  --x: 1;\n}c"},
      {"", "x", "1", ":root {\n  --x: 1;\n}\n"},
      {"abc", "x", "1", "abc:root {\n  --x: 1;\n}\n"},
      {"--bg2: 1;\n}", "bg", "2", "--bg2: 1;\n  --bg: 2;\n}"},
  };
  for (const auto& c : cases) {
    std::string css = c.css;
    set_css_var(css, c.name, c.value);
    EXPECT_EQ(css, c.want) << c.css;
  }
}

// The first call replaces 32 and the second inserts a new line, which must leave the first value
// readable.
TEST(SetCssVar, ValueReadsBack) {
  std::string css = ":root {\n  --grid-step: 32;\n}\n";
  set_css_var(css, "grid-step", "48");
  set_css_var(css, "grid-alpha", "12");
  EXPECT_EQ(read_css_var(css, "grid-step"), "48");
  EXPECT_EQ(read_css_var(css, "grid-alpha"), "12");
}

}  // namespace
}  // namespace vtl
