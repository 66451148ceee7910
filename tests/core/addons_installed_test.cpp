/*
 * Checks how add-on manifests are parsed, how installed add-ons are listed and looked up, and how
 * a theme's CSS is loaded from disk. Tests that touch files create a TempHome first, write folders
 * under addons_dir() and let the lister read them back. The path test skips the lister and builds
 * InstalledAddon values by hand, which lets it hand odd theme paths straight to the loader.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "addons/addons.hpp"
#include "support/temp_env.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using test::TempHome;
using test::write_file;

void add_addon(const std::string& folder, const std::string& manifest) {
  write_file(addons_dir() / folder / "addon.json", manifest);
}

std::vector<std::string> listed_ids() {
  std::vector<std::string> ids;
  for (const auto& a : list_installed_addons()) ids.push_back(a.manifest.id);
  return ids;
}

TEST(ParseAddonManifest, ObjectAndArrayForms) {
  auto m = parse_addon_manifest(R"({"id":"x","name":"X","deck":{"theme":"t.css","extra_css":"e","tiles":[]},
                                    "unknown":[1,{"a":2}]})");
  ASSERT_TRUE(m.ok()) << m.error();
  EXPECT_EQ(m->id, "x");
  EXPECT_EQ(m->deck.theme, "t.css");
  EXPECT_EQ(m->deck.extra_css, "e");

  // The array form goes by position: id, name, version, author, description, homepage, scope, then
  // deck as theme, clock, tiles, sounds, extra_css. So "c.json", second in the deck, is the clock.
  // The daemon and settings values at the end are left out.
  auto arr = parse_addon_manifest(R"(["x","X","1","a","d","h","s",["t.css","c.json",[],{},"e"]])");
  ASSERT_TRUE(arr.ok()) << arr.error();
  EXPECT_EQ(arr->deck.theme, "t.css");
  EXPECT_EQ(arr->deck.clock, "c.json");
  EXPECT_EQ(arr->deck.extra_css, "e");
}

TEST(ParseAddonManifest, Errors) {
  for (const char* bad : {R"({"name":"a","name":"b"})", R"({"deck":{"theme":"a","theme":"b"}})", R"({"id":5})",
                          R"({"deck":{"theme":null}})", R"({"deck":"x"})", "null", "{", R"({} x)",
                          R"(["","","","","","","","",[],[],[],1])"}) {
    EXPECT_FALSE(parse_addon_manifest(bad).ok()) << bad;
  }
  auto dup = parse_addon_manifest(R"({"name":"a","name":"b"})");
  EXPECT_NE(dup.error().find("duplicate field `name`"), std::string::npos) << dup.error();
  // The same key in two different objects is fine.
  EXPECT_TRUE(parse_addon_manifest(R"({"id":"a","deck":{"id":"b"},"daemon":{"id":"c"}})").ok());
}

TEST(ListInstalledAddons, ReadableManifestsSortedByName) {
  TempHome home;
  EXPECT_TRUE(list_installed_addons().empty());  // no addons folder
  // Without an id the folder name stands in, so this one is listed as "foo".
  add_addon("foo", "{}");
  // An id of spaces alone counts as missing too and falls back to the folder, "bar".
  add_addon("bar", R"({"id":"  ","name":"beta"})");
  // Names order the list, not folders: "", "Alpha", "beta" puts baz before bar.
  add_addon("baz", R"({"id":" X ","name":"Alpha"})");
  // From here on nothing is listed, and nothing makes the listing fail: two unreadable manifests,
  // a file lying directly in the add-ons folder and a folder without addon.json.
  add_addon("broken", R"({"name":"a","name":"b"})");
  add_addon("garbage", "not json");
  write_file(addons_dir() / "loose.json", "{}");
  fs::create_directories(addons_dir() / "empty");
  // "foo" has the empty name and sorts first; ids are kept as written.
  EXPECT_EQ(listed_ids(), (std::vector<std::string>{"foo", " X ", "bar"}));
  // Lookup compares ids exactly, spaces included. The folder returned is the one on disk, not one
  // derived from the id.
  EXPECT_EQ(find_installed_addon(" X ")->folder, addons_dir() / "baz");
  EXPECT_FALSE(find_installed_addon("X").has_value());
  EXPECT_FALSE(find_installed_addon("broken").has_value());
}

TEST(LoadAddonThemeCss, FileAndExtraCss) {
  TempHome home;
  add_addon("a", R"({"id":"a","deck":{"theme":"theme.css","extra_css":"x"}})");
  add_addon("b", R"({"id":"b","deck":{"theme":"theme.css"}})");
  // With a blank theme there is no CSS at all, though theme.css exists and extra_css is set.
  add_addon("c", R"({"id":"c","deck":{"theme":" ","extra_css":"x"}})");
  add_addon("d", R"({"id":"d","deck":{"theme":"missing.css"}})");
  for (const char* f : {"a", "b", "c"}) write_file(addons_dir() / f / "theme.css", "--bg: #000;");
  // The extra CSS follows the file's text after one newline; without extra CSS no newline is
  // added.
  EXPECT_EQ(load_addon_theme_css(*find_installed_addon("a")), "--bg: #000;\nx");
  EXPECT_EQ(load_addon_theme_css(*find_installed_addon("b")), "--bg: #000;");
  EXPECT_EQ(load_addon_theme_css(*find_installed_addon("c")), std::nullopt);
  EXPECT_EQ(load_addon_theme_css(*find_installed_addon("d")), std::nullopt);
}

TEST(LoadAddonThemeCss, RelativePathsStayInsideAbsoluteOnesAreUsedAsTheyStand) {
  TempHome home;
  write_file(home.home() / "shared.css", "--bg: #111;");
  // This file exists, so "../other/t.css" gives nothing because of where it leads, not because it
  // is missing.
  write_file(addons_dir() / "other" / "t.css", "other addon");
  // One byte over the cap is enough to be refused.
  write_file(home.home() / "huge.css", std::string(kMaxAddonTextBytes + 1, 'x'));
  // An ASSERT, since a pipe that was not made would still give nullopt as a missing file, and the
  // case would prove nothing.
  ASSERT_EQ(::mkfifo((home.home() / "pipe.css").c_str(), 0600), 0);
  fs::create_directories(addons_dir() / "evil");
  fs::create_symlink(home.home() / "shared.css", addons_dir() / "evil" / "link.css");
  const std::string abs = (home.home() / "shared.css").string();
  struct Case {
    std::string name;
    std::optional<std::string> css;
  } cases[] = {
      {abs, "--bg: #111;"},
      {"../other/t.css", std::nullopt},
      {"..", std::nullopt},
      {"sub/../../other/t.css", std::nullopt},
      {"link.css", std::nullopt},  // relative, but resolves outside
      // Absolute, but no regular file within the cap: nothing, and a FIFO
      // nobody writes to does not block the read.
      {(home.home() / "pipe.css").string(), std::nullopt},
      {(home.home() / "huge.css").string(), std::nullopt},
      {home.home().string(), std::nullopt},
      {(home.home() / "none.css").string(), std::nullopt},
  };
  for (const Case& c : cases) {
    // No addon.json is needed here, as the loader works from the folder and the manifest in this
    // value.
    InstalledAddon addon{addons_dir() / "evil", {}};
    addon.manifest.deck.theme = c.name;
    EXPECT_EQ(load_addon_theme_css(addon), c.css) << c.name;
  }
}

}  // namespace
}  // namespace vtl
