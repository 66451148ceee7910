/*
 * Pins the built-in theme sheets byte for byte and checks how pack ids turn into CSS text, how
 * theme files are listed and how they are saved. theme_pack_css takes an id down one of three
 * routes: an exact built-in id, "custom:" plus a file stem in the themes folder, or "addon:" plus
 * an addon id; an id that leads to no text gives nullopt. Listing and loading must agree, so ids
 * from list_theme_files are fed back into theme_pack_css and delete_theme_pack. Tests that write
 * files create a TempHome before they ask for a folder.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "support/temp_env.hpp"
#include "addons/addons.hpp"
#include "config/deck_config.hpp"
#include "pages/look_model.hpp"
#include "theme/packs.hpp"
#include "util/paths.hpp"

namespace vtl {
namespace {

using test::read_file;
using test::TempHome;
using test::write_file;

// The built-in sheets exactly as users see and save them.
const std::map<std::string, std::string> kGolden = {
    {"grid", R"css(/* vantilane · Grid */
:root {
  --bg: #10141b;
  --bg2: #121820;
  --card: #18212c;
  --well: #18212c;
  --ink: #edf2f8;
  --strong: #ffffff;
  --muted: #acb9ca;
  --faint: #8493a7;
  --line: #263343;
  --line-strong: #344458;
  --accent: #a6c8ff;
  --accent-soft: #9cc3ff;
  --grid-step: 32;
  --grid-alpha: 9;
  --radius: 0;

  --light-bg: #eef1f6;
  --light-bg2: #e7ebf2;
  --light-card: #ffffff;
  --light-well: #f5f7fa;
  --light-ink: #10141b;
  --light-strong: #000000;
  --light-muted: #52627a;
  --light-faint: #6c7c94;
  --light-line: #d3dae5;
  --light-line-strong: #b6c2d2;
  --light-accent: #3b6ea5;
}
)css"},
    {"latte", R"css(/* vantilane · Catppuccin Latte */
:root {
  --bg: #eff1f5;
  --bg2: #e6e9ef;
  --card: #ffffff;
  --well: #e6e9ef;
  --ink: #4c4f69;
  --strong: #11111b;
  --muted: #6c6f85;
  --faint: #9ca0b0;
  --line: #ccd0da;
  --line-strong: #bcc0cc;
  --accent: #1e66f5;
  --accent-soft: #209fb5;
  --radius: 0;
  --light-bg: #eff1f5;
  --light-bg2: #e6e9ef;
  --light-card: #ffffff;
  --light-well: #e6e9ef;
  --light-ink: #4c4f69;
  --light-strong: #11111b;
  --light-muted: #6c6f85;
  --light-faint: #9ca0b0;
  --light-line: #ccd0da;
  --light-line-strong: #bcc0cc;
  --light-accent: #1e66f5;
}
)css"},
    {"frappe", R"css(/* vantilane · Catppuccin Frappé */
:root {
  --bg: #303446;
  --bg2: #292c3c;
  --card: #414559;
  --well: #383c4f;
  --ink: #c6d0f5;
  --strong: #f2d5cf;
  --muted: #a5adce;
  --faint: #838ba7;
  --line: #414559;
  --line-strong: #51576d;
  --accent: #8caaee;
  --accent-soft: #85c1dc;
  --radius: 0;
  --light-bg: #eff1f5;
  --light-bg2: #e6e9ef;
  --light-card: #ffffff;
  --light-well: #e6e9ef;
  --light-ink: #4c4f69;
  --light-strong: #11111b;
  --light-muted: #6c6f85;
  --light-faint: #9ca0b0;
  --light-line: #ccd0da;
  --light-line-strong: #bcc0cc;
  --light-accent: #1e66f5;
}
)css"},
    {"macchiato", R"css(/* vantilane · Catppuccin Macchiato */
:root {
  --bg: #24273a;
  --bg2: #1e2030;
  --card: #363a4f;
  --well: #2e3247;
  --ink: #cad3f5;
  --strong: #f4dbd6;
  --muted: #a5adcb;
  --faint: #8087a2;
  --line: #363a4f;
  --line-strong: #494d64;
  --accent: #8aadf4;
  --accent-soft: #7dc4e4;
  --radius: 0;
  --light-bg: #eff1f5;
  --light-bg2: #e6e9ef;
  --light-card: #ffffff;
  --light-well: #e6e9ef;
  --light-ink: #4c4f69;
  --light-strong: #11111b;
  --light-muted: #6c6f85;
  --light-faint: #9ca0b0;
  --light-line: #ccd0da;
  --light-line-strong: #bcc0cc;
  --light-accent: #1e66f5;
}
)css"},
    {"mocha", R"css(/* vantilane · Catppuccin Mocha */
:root {
  --bg: #1e1e2e;
  --bg2: #181825;
  --card: #313244;
  --well: #292c3c;
  --ink: #cdd6f4;
  --strong: #f5e0dc;
  --muted: #a6adc8;
  --faint: #7f849c;
  --line: #313244;
  --line-strong: #45475a;
  --accent: #89b4fa;
  --accent-soft: #74c7ec;
  --radius: 0;
  --light-bg: #eff1f5;
  --light-bg2: #e6e9ef;
  --light-card: #ffffff;
  --light-well: #e6e9ef;
  --light-ink: #4c4f69;
  --light-strong: #11111b;
  --light-muted: #6c6f85;
  --light-faint: #9ca0b0;
  --light-line: #ccd0da;
  --light-line-strong: #bcc0cc;
  --light-accent: #1e66f5;
}
)css"},
    {"terminal", R"css(/* vantilane · Terminal */
:root {
  --bg: #050807;
  --bg2: #0a100e;
  --card: #0d1512;
  --well: #101a16;
  --ink: #c8f7dc;
  --strong: #eafff3;
  --muted: #7fbfa0;
  --faint: #4f7f67;
  --line: #143025;
  --line-strong: #1f4636;
  --accent: #5cff9d;
  --accent-soft: #3be08a;
  --radius: 0;
  --light-bg: #eefaf3;
  --light-bg2: #e2f4ea;
  --light-card: #ffffff;
  --light-well: #e8f6ee;
  --light-ink: #062015;
  --light-strong: #000000;
  --light-muted: #335746;
  --light-faint: #527565;
  --light-line: #c8e4d6;
  --light-line-strong: #a9cfbc;
  --light-accent: #0b6b43;
}
)css"},
    {"gruvbox", R"css(/* vantilane · Gruvbox */
:root {
  --bg: #1d2021;
  --bg2: #282828;
  --card: #32302f;
  --well: #3c3836;
  --ink: #ebdbb2;
  --strong: #fbf1c7;
  --muted: #d5c4a1;
  --faint: #a89984;
  --line: #3c3836;
  --line-strong: #504945;
  --accent: #fabd2f;
  --accent-soft: #d79921;
  --radius: 1;
  --light-bg: #fbf1c7;
  --light-bg2: #f2e5bc;
  --light-card: #fffbef;
  --light-well: #f2e5bc;
  --light-ink: #282828;
  --light-strong: #1d2021;
  --light-muted: #665c54;
  --light-faint: #7c6f64;
  --light-line: #e0d3aa;
  --light-line-strong: #c9b98f;
  --light-accent: #b57614;
}
)css"},
    {"nord", R"css(/* vantilane · Nord */
:root {
  --bg: #242933;
  --bg2: #2e3440;
  --card: #2f3742;
  --well: #3b4252;
  --ink: #eceff4;
  --strong: #ffffff;
  --muted: #d8dee9;
  --faint: #8f9bb0;
  --line: #3b4252;
  --line-strong: #4c566a;
  --accent: #88c0d0;
  --accent-soft: #8fbcbb;
  --radius: 2;
  --light-bg: #e5e9f0;
  --light-bg2: #eceff4;
  --light-card: #ffffff;
  --light-well: #e5e9f0;
  --light-ink: #2e3440;
  --light-strong: #000000;
  --light-muted: #4c566a;
  --light-faint: #6d7a8c;
  --light-line: #d0d6e0;
  --light-line-strong: #b4bdcc;
  --light-accent: #3b7d8c;
}
)css"},
    {"mono", R"css(/* vantilane · Monochrome */
:root {
  --bg: #0b0b0b;
  --bg2: #111111;
  --card: #171717;
  --well: #1c1c1c;
  --ink: #f0f0f0;
  --strong: #ffffff;
  --muted: #bdbdbd;
  --faint: #7a7a7a;
  --line: #262626;
  --line-strong: #3a3a3a;
  --accent: #f0f0f0;
  --accent-soft: #cfcfcf;
  --radius: 0;
  --light-bg: #f3f3f3;
  --light-bg2: #ebebeb;
  --light-card: #ffffff;
  --light-well: #f7f7f7;
  --light-ink: #101010;
  --light-strong: #000000;
  --light-muted: #5c5c5c;
  --light-faint: #7a7a7a;
  --light-line: #d6d6d6;
  --light-line-strong: #b8b8b8;
  --light-accent: #101010;
}
)css"},
};

TEST(BuiltinPacks, TextsAreExact) {
  // The loop below walks only kGolden, so a pack added without a golden text would slip through;
  // comparing the sizes first catches it. Whitespace counts too: each raw string starts right at
  // its CSS comment and ends with a newline after the closing brace.
  ASSERT_EQ(builtin_theme_packs().size(), kGolden.size());
  for (const auto& [id, css] : kGolden) EXPECT_EQ(theme_pack_css(id), css) << id;
}

TEST(BuiltinPacks, LookPageOrderAndNames) {
  // The order is written out because kGolden is a std::map and iterates sorted by id: there
  // "frappe" comes first, here "grid" does.
  const std::pair<const char*, const char*> want[] = {
      {"grid", "Grid"},       {"mono", "Monochrome"},
      {"nord", "Nord"},       {"gruvbox", "Gruvbox"},
      {"terminal", "Terminal"}, {"mocha", "Catppuccin Mocha"},
      {"macchiato", "Catppuccin Macchiato"}, {"frappe", "Catppuccin Frapp\u00e9"},
      {"latte", "Catppuccin Latte"},
  };
  const auto& packs = builtin_theme_packs();
  ASSERT_EQ(packs.size(), std::size(want));
  for (size_t i = 0; i < packs.size(); ++i) {
    EXPECT_EQ(packs[i].id, want[i].first);
    EXPECT_EQ(packs[i].name, want[i].second);
    EXPECT_EQ(packs[i].css, kGolden.at(packs[i].id));
  }
  EXPECT_EQ(default_theme_cfg().css, kGolden.at("grid"));
}

TEST(ThemePackCss, BuiltinIdsAreExact) {
  TempHome home;
  // Built-in ids are compared without trimming or case folding, and "custom" or "addon" without
  // the colon selects neither prefixed route.
  for (const char* id : {"Grid", "GRID", " grid", "grid ", "", "custom", "addon"})
    EXPECT_EQ(theme_pack_css(id), std::nullopt) << id;
}

TEST(ThemePackCss, CustomIdsReadTheThemesFolderUncleaned) {
  TempHome home;
  // The text after "custom:" becomes the file stem as it stands, so an empty one reads ".css" and
  // a space is kept. The prefix also keeps a user's grid.css apart from the built-in "grid".
  write_file(themes_dir() / ".css", "empty-name");
  write_file(themes_dir() / "My Theme.css", "spaced");
  write_file(themes_dir() / "grid.css", "saved grid");
  EXPECT_EQ(theme_pack_css("custom:"), "empty-name");
  EXPECT_EQ(theme_pack_css("custom:My Theme"), "spaced");
  EXPECT_EQ(theme_pack_css("custom:grid"), "saved grid");
  EXPECT_EQ(theme_pack_css("custom:missing"), std::nullopt);
  // The bytes ff fe cannot occur in UTF-8, so this file exists but its text is refused.
  write_file(themes_dir() / "bad.css", "\xff\xfe");
  EXPECT_EQ(theme_pack_css("custom:bad"), std::nullopt);
}

TEST(ThemePackCss, CustomIdsNeverLeaveTheThemesFolder) {
  TempHome home;
  // Real files stand behind the ids for home/x, sub/in and link, so nullopt there means that the
  // id was refused, not that the file was absent. A nested file is refused too, although it lies
  // below the themes folder.
  write_file(config_dir() / "secret.css", "outside");
  write_file(home.home() / "x.css", "outside");
  fs::create_directories(themes_dir() / "sub");
  write_file(themes_dir() / "sub" / "in.css", "nested");
  fs::create_symlink(config_dir() / "secret.css", themes_dir() / "link.css");
  // The explicit length 10 covers the seven characters of "custom:", then a, the NUL byte and b;
  // without it the string would end at the NUL and test "custom:a" instead.
  for (const std::string& id : std::vector<std::string>{"custom:../secret", "custom:..", "custom:sub/in", "custom:" + home.home().string() + "/x",
                         "custom:/etc/passwd", std::string("custom:a\0b", 10), "custom:link"})
    EXPECT_EQ(theme_pack_css(id), std::nullopt) << id;
}

TEST(ThemePackCss, AddonIdsGoThroughTheInstalledAddon) {
  TempHome home;
  // The manifest gives two sources of text, the file named by theme and the inline extra_css. The
  // result is the file's text, one newline, then extra_css.
  write_file(config_dir() / "addons" / "night" / "addon.json",
             R"({"id":"night","deck":{"theme":"night.css","extra_css":"--ink: #fff;"}})");
  write_file(config_dir() / "addons" / "night" / "night.css", "--bg: #000;");
  EXPECT_EQ(theme_pack_css("addon:night"), "--bg: #000;\n--ink: #fff;");
  EXPECT_EQ(theme_pack_css("addon:nope"), std::nullopt);
  EXPECT_EQ(theme_pack_css("addon:"), std::nullopt);
}

TEST(ListThemeFiles, KeepsReadableCssFilesSortedById) {
  TempHome home;
  EXPECT_TRUE(list_theme_files().empty());  // no folder yet
  // Each file holds its own name, so a listed pair shows which file was read. The suffix must be
  // exactly .css, in lower case and after a non-empty stem; the bare ".css" is left out here even
  // though theme_pack_css("custom:") can load it.
  for (const char* name : {"b.css", "a.css", "c.CSS", ".css", "notes.txt", "x.css.bak", "B.css"})
    write_file(themes_dir() / name, name);
  fs::create_directories(themes_dir() / "dir.css");
  write_file(themes_dir() / "latin1.css", "\xe9t\xe9");
  // Ids sort by byte value, so the capital B comes before a and b.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"custom:B", "B.css"}, {"custom:a", "a.css"}, {"custom:b", "b.css"}};
  EXPECT_EQ(list_theme_files(), want);
}

// A FIFO named like a pack, with a writer that answers every reader at once:
// a blocking read would take its empty text as a pack (and, without the
// writer, hang).
TEST(ListThemeFiles, OnlyRegularFilesWithinTheCap) {
  TempHome home;
  fs::create_directories(themes_dir());
  const fs::path fifo = themes_dir() / "x.css";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  write_file(themes_dir() / "huge.css", std::string(kMaxAddonTextBytes + 1, 'a'));
  write_file(themes_dir() / "ok.css", "--bg: #000;");
  std::atomic<bool> done{false};
  std::thread writer([&] {
    // Without a reader the non-blocking open fails, so the thread keeps trying each millisecond.
    // When it succeeds, closing the only write end gives the reader end of file, which would pass
    // for an empty text.
    while (!done.load()) {
      // Opens only while a reader is there, and ends that reader's read.
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // The calls run while the writer is alive and are checked only after the join. done has to be
  // set first, or join would never return, and a fatal assertion in between would destroy a
  // joinable std::thread, which terminates the process.
  const auto listed = list_theme_files();
  const auto read = theme_pack_css("custom:x");
  const auto huge = theme_pack_css("custom:huge");
  done = true;
  writer.join();
  const std::vector<std::pair<std::string, std::string>> want = {{"custom:ok", "--bg: #000;"}};
  EXPECT_EQ(listed, want);
  EXPECT_EQ(read, std::nullopt);
  EXPECT_EQ(huge, std::nullopt);
}

TEST(ListThemeFiles, ListsOnlyPacksThatCanBeSelectedAndDeleted) {
  // A name with ".." in it and a link leading out of the folder cannot be
  // loaded or removed by name, so they are not offered.
  TempHome home;
  const fs::path outside = home.home() / "elsewhere.css";
  write_file(outside, ":root { --bg: #123456; }");
  write_file(themes_dir() / "a..b.css", "dots");
  fs::create_symlink(outside, themes_dir() / "away.css");
  write_file(themes_dir() / "kept.css", "kept");
  // A link whose target stays inside the folder is a valid pack and carries its target's text,
  // unlike away.css above.
  fs::create_symlink(themes_dir() / "kept.css", themes_dir() / "alias.css");
  const std::vector<std::pair<std::string, std::string>> want = {{"custom:alias", "kept"}, {"custom:kept", "kept"}};
  EXPECT_EQ(list_theme_files(), want);
  // The list is built once before the loop, so deleting files does not disturb the iteration.
  // alias comes first: its deletion must remove the link and not the target, or "custom:kept"
  // would have no text left in the next round. substr(7) drops the "custom:" prefix.
  for (const auto& [id, css] : list_theme_files()) {
    EXPECT_EQ(theme_pack_css(id), css) << id;
    EXPECT_TRUE(delete_theme_pack(id.substr(7))) << id;
  }
  EXPECT_TRUE(fs::exists(outside));
}

TEST(SaveThemeFile, CleansTheNameAndCreatesTheFolder) {
  // Letters are lower-cased beyond ASCII too, spaces and punctuation become hyphens one for one,
  // and hyphens at both ends go. In the last case space, dash and space give three hyphens, so
  // runs are not merged. A name with nothing left falls back to "my-theme".
  const std::pair<const char*, const char*> cases[] = {
      {"  My Theme!  ", "my-theme"}, {"\u041d\u043e\u0447\u044c 2", "\u043d\u043e\u0447\u044c-2"},
      {"---", "my-theme"},           {"", "my-theme"},
      {"a.b", "a-b"},                {"../../etc/passwd", "etc-passwd"},
      {"snake_case", "snake_case"},  {"\u00c9t\u00e9 \u2014 dark", "\u00e9t\u00e9---dark"},
  };
  for (auto [name, stem] : cases) {
    // A new home for each case keeps the three cases that end in my-theme from meeting a file left
    // by an earlier one.
    TempHome home;
    auto path = save_theme_file(name, "css of " + std::string(name));
    ASSERT_TRUE(path.ok()) << path.error();
    EXPECT_EQ(*path, themes_dir() / (std::string(stem) + ".css")) << name;
    EXPECT_EQ(read_file(*path), "css of " + std::string(name));
    EXPECT_EQ(theme_pack_css("custom:" + std::string(stem)), "css of " + std::string(name));
  }
}

TEST(SaveThemeFile, OverwritesAndReportsFolderErrors) {
  TempHome home;
  // Both names clean to x, so the second save replaces the first. The first text is the longer
  // one, so a tail left behind by an overwrite would show.
  ASSERT_TRUE(save_theme_file("x", "a long first text").ok());
  ASSERT_TRUE(save_theme_file("X", "b").ok());
  EXPECT_EQ(read_file(themes_dir() / "x.css"), "b");

  TempHome blocked;
  // A regular file sits where the config folder belongs, so no folder can be created there and the
  // save must return an error with a message.
  write_file(config_dir(), "a file where the folder should be");
  auto saved = save_theme_file("x", "css");
  ASSERT_FALSE(saved.ok());
  EXPECT_FALSE(saved.error().empty());
}

}  // namespace
}  // namespace vtl
