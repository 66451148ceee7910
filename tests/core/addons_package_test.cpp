/*
 * Checks how add-ons are made and put on disk: ids for saved add-ons, the zip package writer,
 * saving a clock as an add-on, and the folder install beneath it all. Packages are read back and
 * compared by name, bytes, method and date. The package and install tests share one rule: a failed
 * step leaves the old file or folder as it was and nothing extra beside it, which they check by
 * listing the parent folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <ctime>
#include <regex>

#include "addons/addon_package.hpp"
#include "config/config_json.hpp"
#include "support/temp_env.hpp"
#include "support/zip_entries.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::read_zip_entries;
using test::TempDir;
using test::TempHome;
using test::write_file;

// Sorted, since directory_iterator gives names in no fixed order. Hidden names are included, so a
// leftover temporary file or staging folder shows up in the comparisons.
std::vector<std::string> folder_names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SavedAddonId, NameOrKindWithRandomDigits) {
  EXPECT_EQ(saved_addon_id("Berlin", "clock"), "berlin");
  EXPECT_EQ(saved_addon_id("  my clock  ", "clock"), "my-clock");
  // No id can be made from these, so the kind and eight random hex digits are used. regex_match
  // tests the whole string, so anything extra around them fails.
  for (const char* name : {"луна", "a..b", ""})
    EXPECT_TRUE(std::regex_match(saved_addon_id(name, "theme"), std::regex("theme-[0-9a-f]{8}"))) << name;
}

TEST(WriteAddonPackage, EntriesInOrderDeflatedAndDated1980) {
  TempDir dir;
  const fs::path target = dir / "moon-1.0.0.vtladdon";
  const std::string manifest(2000, 'm');  // long enough for deflate to pay
  ASSERT_TRUE(write_addon_package(target, {{"addon.json", manifest}, {"clock.json", "{}"}}).ok());
  const auto entries = read_zip_entries(target);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "addon.json");
  EXPECT_EQ(entries[0].bytes, manifest);
  EXPECT_EQ(entries[1].name, "clock.json");
  EXPECT_EQ(entries[1].bytes, "{}");
  // Zip entries carry a local time without a zone, so the expected value is made with mktime,
  // which is local too. Year 80 counts from 1900, month 0 is January, and tm_isdst -1 lets mktime
  // settle daylight saving.
  std::tm t{};
  t.tm_year = 80;
  t.tm_mday = 1;
  t.tm_isdst = -1;
  for (const auto& e : entries) {
    // This holds for the two-byte "{}" as well, though deflate cannot make it smaller.
    EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << e.name;
    EXPECT_EQ(e.mtime, static_cast<std::int64_t>(std::mktime(&t))) << e.name;
  }
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // umask() can be read only by setting it, so the old mask is put back at once. The package has
  // the mode of an ordinary new file: with a mask of 022, 0666 becomes 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"moon-1.0.0.vtladdon"});
}

TEST(WriteAddonPackage, FailureKeepsTheOldFileAndLeavesNoPart) {
  TempDir dir;
  // The target is a folder: the rename fails after the bytes were written.
  fs::create_directories(dir / "pkg" / "inside");
  EXPECT_FALSE(write_addon_package(dir / "pkg", {{"addon.json", "{}"}}).ok());
  // Only the target folder is left, so the written file was removed after the rename failed.
  EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"pkg"});

  // Overwriting a package replaces it whole.
  const fs::path target = dir / "a.vtladdon";
  ASSERT_TRUE(write_addon_package(target, {{"addon.json", "one"}}).ok());
  ASSERT_TRUE(write_addon_package(target, {{"addon.json", "two"}}).ok());
  EXPECT_EQ(read_zip_entries(target).at(0).bytes, "two");

  // No folder to write in: the system's text, nothing created.
  auto missing = write_addon_package(dir / "no" / "x.vtladdon", {{"addon.json", "{}"}});
  EXPECT_EQ(missing.error(), "No such file or directory");
}

TEST(SaveClockAsAddon, InstallsReplacesAndReadsBack) {
  TempHome home;
  ClockCfg clock;
  clock.caption = "Berlin";
  clock.style = "analog";
  auto saved = save_clock_as_addon("Berlin", clock);
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(saved->folder, addons_dir() / "berlin");
  const AddonManifest& m = saved->manifest;
  EXPECT_EQ(m.id, "berlin");
  EXPECT_EQ(m.name, "Berlin");
  EXPECT_EQ(m.version, "1.0.0");
  EXPECT_EQ(m.author, "you");
  EXPECT_EQ(m.description, "часы, сохранённые из приложения");
  EXPECT_EQ(m.scope, "deck");
  EXPECT_EQ(m.deck.clock, "clock.json");
  EXPECT_EQ(read_file(saved->folder / "clock.json"), write_clock_cfg(clock));
  EXPECT_EQ(load_addon_clock(*saved), clock);

  // Saving again under the same name replaces the folder wholly.
  write_file(saved->folder / "stale.txt", "x");
  clock.style = "digital";
  // The small b and the space at the end still give the id "berlin", so this save hits the same
  // folder.
  auto again = save_clock_as_addon("berlin ", clock);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(folder_names(addons_dir()), std::vector<std::string>{"berlin"});
  // stale.txt is gone: the new folder takes the old one's place and the two are not merged.
  EXPECT_EQ(folder_names(again->folder), (std::vector<std::string>{"addon.json", "clock.json"}));
  EXPECT_EQ(load_addon_clock(*again)->style, "digital");
  EXPECT_EQ(list_installed_addons().size(), 1u);

  // A name without an id keeps the name in the manifest.
  auto cyr = save_clock_as_addon("Москва", clock);
  ASSERT_TRUE(cyr.ok());
  EXPECT_TRUE(std::regex_match(cyr->manifest.id, std::regex("clock-[0-9a-f]{8}")));
  EXPECT_EQ(cyr->manifest.name, "Москва");
}

TEST(InstallAddonFolder, FailureLeavesTheOldAddonWhole) {
  TempHome home;
  write_file(addons_dir() / "moon" / "addon.json", R"({"id":"moon","name":"Old"})");
  // The callback fills a staging folder, and its error comes back unchanged. The new manifest is
  // already written when it fails, so finding "Old" below shows that the old folder had not been
  // touched.
  auto failed = install_addon_folder("moon", [](const fs::path& staging) -> Status {
    write_file(staging / "addon.json", R"({"id":"moon","name":"New"})");
    return err("disk full");
  });
  EXPECT_EQ(failed.error(), "disk full");
  EXPECT_EQ(folder_names(addons_dir()), std::vector<std::string>{"moon"});
  EXPECT_EQ(find_installed_addon("moon")->manifest.name, "Old");

  // While being built the new folder is not listed.
  std::size_t listed_while_building = 99;
  auto ok = install_addon_folder("moon", [&](const fs::path& staging) -> Status {
    write_file(staging / "addon.json", R"({"id":"moon","name":"New"})");
    // The staging folder already holds a valid addon.json at this point, so a count of 1 means the
    // lister passes over it for being staging, not for being unreadable.
    listed_while_building = list_installed_addons().size();
    return {};
  });
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(listed_while_building, 1u);
  EXPECT_EQ(find_installed_addon("moon")->manifest.name, "New");
  EXPECT_EQ(folder_names(addons_dir()), std::vector<std::string>{"moon"});
}

}  // namespace
}  // namespace vtl
