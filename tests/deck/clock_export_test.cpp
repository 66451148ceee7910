// Saving the clock as an addon and exporting the clock and the theme as
// packages, tapped on the headless clock page; the packages read back.
#include <gtest/gtest.h>

#include "addons/addon_package.hpp"
#include "addons/addons_page.hpp"
#include "app/toast.hpp"
#include "clock/clock_export.hpp"
#include "clock/clock_page.hpp"
#include "config/config_json.hpp"
#include "util/paths.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/imgui_headless.hpp"
#include "support/page_frames.hpp"
#include "support/temp_env.hpp"
#include "support/zip_entries.hpp"
#include "theme/style.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using test::read_zip_entries;
using test::write_file;

ClockTime hms(std::uint32_t h, std::uint32_t m, std::uint32_t s) {
  ClockTime t;
  t.hour = h;
  t.minute = m;
  t.second = s;
  return t;
}

// A caption is trimmed and then used if it consists of plain characters: the cases accept Latin
// letters, digits, spaces, "-" and "_". An empty caption, Cyrillic letters, a slash or a dot make
// the name fall back to style and time, as in "digital-09-05-03". The id is the name in lower case
// with spaces turned into "-", so "my clock" gives "my-clock".
TEST(ClockExportName, CaptionOrStyleAndTime) {
  struct Case {
    const char* caption;
    const char* name;
    const char* id;
  } cases[] = {
      {"Berlin", "Berlin", "berlin"},
      {"  my clock  ", "my clock", "my-clock"},
      {"Tokyo_2-a", "Tokyo_2-a", "tokyo_2-a"},
      {"", "digital-09-05-03", "digital-09-05-03"},
      {"Москва", "digital-09-05-03", "digital-09-05-03"},
      {"a/b", "digital-09-05-03", "digital-09-05-03"},
      {"v1.2", "digital-09-05-03", "digital-09-05-03"},
  };
  ClockCfg c;
  c.style = "digital";
  for (const Case& k : cases) {
    c.caption = k.caption;
    const std::string name = clock_export_name(c, hms(9, 5, 3));
    EXPECT_EQ(name, k.name) << k.caption;
    EXPECT_EQ(saved_addon_id(name, "clock"), k.id) << k.caption;
  }
  // The theme name is built from the time alone, with two digits for each part, so a default
  // ClockTime gives zeros rather than an empty name.
  EXPECT_EQ(theme_export_name(hms(23, 59, 7)), "theme-23-59-07");
  EXPECT_EQ(theme_export_name(ClockTime{}), "theme-00-00-00");
}

// An existing folder takes the package inside it. A path that does not exist is read by its
// extension: "pkg.zip" is the file itself, "later" a folder to put the package in.
TEST(ExportTarget, FolderFileOrRefusal) {
  test::TempDir dir;
  const std::string file = "x-1.0.0.vtladdon";
  fs::create_directories(dir / "out");
  EXPECT_EQ(*export_target(dir / "out", file, UiLang::English), dir / "out" / file);
  EXPECT_EQ(*export_target(dir / "new" / "pkg.zip", file, UiLang::English), dir / "new" / "pkg.zip");
  EXPECT_EQ(*export_target(dir / "later", file, UiLang::English), dir / "later" / file);
  // For std::filesystem neither ".hidden" nor ".." has an extension, despite the dots, so both
  // count as folders.
  EXPECT_EQ(*export_target(dir / ".hidden", file, UiLang::English), dir / ".hidden" / file);
  EXPECT_EQ(*export_target(dir / "..", file, UiLang::English), dir / ".." / file);
  // An existing file is never written over, whatever its name.
  write_file(dir / "mine.txt", "keep");
  auto refused = export_target(dir / "mine.txt", file, UiLang::English);
  EXPECT_EQ(refused.error(), "the export folder is not a folder: " + (dir / "mine.txt").string());
  EXPECT_EQ(export_target(dir / "mine.txt", file, UiLang::Russian).error(),
            "папка для экспорта — не папка: " + (dir / "mine.txt").string());
}

// The clock page with an export folder named by the user-dirs file.
class ExportPage : public test::PageFrames {
 public:
  ExportPage() : PageFrames(clock_page, ImVec2(1280, 2400)) {
    // $HOME stands for the temporary home, so the exports go to the path that exports() returns.
    // The folder is not created here; "deck" has no extension and is therefore taken as a folder.
    write_file(home.config_home() / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/exports/deck\"\n");
    f.app.nav.page = Page::Clock;
    std::tm t{};
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    // Captures t by value, because the lambda outlives this constructor. The fixed time, 09:05:03,
    // makes the theme's file name predictable.
    f.app.services.local_time = [t] { return std::optional<std::tm>(t); };
    f.app.config.style.css = "--bg: #101010;\n--accent: #ff0000;\n";
  }
  fs::path exports() const { return home.home() / "exports" / "deck"; }
  // Hides the base method and draws two frames first, so that the button is laid out from the
  // current state. No frame follows the tap: what the tests check next is the effect of the tap
  // itself.
  void tap(std::string_view label) {
    frames(2);
    PageFrames::tap(label);
  }
};

TEST(ClockExport, ClockAndThemePackagesReadBack) {
  ExportPage page;
  page.f.app.config.clock.caption = "Berlin";
  page.f.app.config.clock.style = "analog";
  page.tap("export clock");
  // The file name is the id, not the caption, followed by the version.
  const fs::path clock_pkg = page.exports() / "berlin-1.0.0.vtladdon";
  ASSERT_TRUE(page.f.app.toast);
  EXPECT_EQ(page.f.app.toast->text, "exported: " + clock_pkg.string());
  EXPECT_EQ(page.f.app.toast->kind, ToastKind::Info);
  auto entries = read_zip_entries(clock_pkg);
  // A package holds exactly two entries, the manifest first and then the one file that the
  // manifest names.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "addon.json");
  EXPECT_EQ(entries[0].bytes, addon_manifest_json(export_manifest(ExportKind::Clock, "berlin", "Berlin")));
  auto manifest = parse_addon_manifest(entries[0].bytes);
  ASSERT_TRUE(manifest.ok());
  EXPECT_EQ(manifest->description, "часы, экспортированные из приложения");
  EXPECT_EQ(manifest->deck.clock, "clock.json");
  EXPECT_EQ(manifest->deck.theme, "");
  EXPECT_EQ(entries[1].name, "clock.json");
  EXPECT_EQ(entries[1].bytes, write_clock_cfg(page.f.app.config.clock));
  // The line above compares with the output of the writer itself; this one fixes the actual text.
  // The 22 characters cover the opening brace, the line break, the indent and the first field, so
  // "style" has to come first.
  EXPECT_EQ(entries[1].bytes.substr(0, 22), "{\n  \"style\": \"analog\",");

  // The caption is still "Berlin", yet the theme package is named after the time.
  page.tap("export theme");
  const fs::path theme_pkg = page.exports() / "theme-09-05-03-1.0.0.vtladdon";
  entries = read_zip_entries(theme_pkg);
  ASSERT_EQ(entries.size(), 2u) << page.f.app.toast->text;
  manifest = parse_addon_manifest(entries[0].bytes);
  EXPECT_EQ(manifest->id, "theme-09-05-03");
  EXPECT_EQ(manifest->description, "тема, экспортированная из приложения");
  EXPECT_EQ(manifest->deck.theme, "theme.css");
  EXPECT_EQ(entries[1].name, "theme.css");
  EXPECT_EQ(entries[1].bytes, page.f.app.config.style.css);
  EXPECT_TRUE(page.f.saves.empty()) << "exports leave the settings alone";
}

TEST(ClockExport, OverAFileRefusedAndAFilePathWritten) {
  ExportPage page;
  // Creates just the parent, so that a plain file can take the place where the export folder would
  // go.
  fs::create_directories(page.exports().parent_path());
  write_file(page.exports(), "not a folder");
  page.tap("export clock");
  ASSERT_TRUE(page.f.app.toast);
  EXPECT_EQ(page.f.app.toast->kind, ToastKind::Error);
  EXPECT_EQ(page.f.app.toast->text, "the export folder is not a folder: " + page.exports().string());
  EXPECT_EQ(test::read_file(page.exports()), "not a folder");

  // The user-dirs file is changed between two taps on the same page, so the second export must
  // read it again. The new path does not exist and has an extension: it becomes the package
  // itself, and its folder "new" is created on the way.
  write_file(page.home.config_home() / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/new/clock.vtladdon\"\n");
  page.tap("export clock");
  EXPECT_EQ(read_zip_entries(page.home.home() / "new" / "clock.vtladdon").size(), 2u);
}

TEST(ClockSave, TwiceGivesOneEnabledAddonSavedAtOnce) {
  ExportPage page;
  page.f.app.config.clock.caption = "Berlin";
  page.tap("save clock");
  ASSERT_EQ(page.f.saves.size(), 1u);
  EXPECT_EQ(page.f.saves[0].addons.enabled, std::vector<std::string>{"berlin"});
  EXPECT_EQ(page.f.app.toast->text, "clock saved as an addon");
  page.tap("save clock");
  // The second tap writes the settings again, but the id is the same, so the addon is replaced in
  // place and "berlin" is listed once.
  EXPECT_EQ(page.f.saves.size(), 2u);
  EXPECT_EQ(page.f.app.config.addons.enabled, std::vector<std::string>{"berlin"});
  EXPECT_EQ(list_installed_addons().size(), 1u);
  // The face row offers the saved face from the next frame.
  page.frames(2);
  EXPECT_TRUE(control_rect("Berlin"));
}

TEST(ClockSave, FailureShowsOneErrorAndChangesNoSetting) {
  ExportPage page;
  fs::create_directories(addons_dir().parent_path());
  // A plain file at the path of the addons folder makes the installation fail, since no folder can
  // be created there.
  write_file(addons_dir(), "a file where the addons folder goes");
  // A full copy taken before the tap, so the comparison below catches a change to any setting that
  // takes part in it, not just to the enabled list.
  const DeckConfig before = page.f.app.config;
  page.tap("save clock");
  ASSERT_TRUE(page.f.app.toast);
  EXPECT_EQ(page.f.app.toast->kind, ToastKind::Error);
  EXPECT_EQ(page.f.cues, std::vector<SoundCue>{SoundCue::Error});
  EXPECT_EQ(page.f.app.config, before);
  EXPECT_TRUE(page.f.saves.empty());
}

// The addon is installed, but the settings that enable it were not
// written: only the settings error may be shown, never the success.
TEST(ClockSave, AFailedSettingsWriteIsNotCalledSaved) {
  struct Case {
    const char* what;
    test::PageFrames::Body page;
    const char* button;
    const char* success;
  };
  const Case cases[] = {
      {"the clock page", clock_page, "save clock", "clock saved as an addon"},
      {"the addons page", draw_addons_page, "save clock", "clock saved as an addon"},
      {"the addons page", draw_addons_page, "save theme", "theme saved as an addon"},
  };
  for (const Case& c : cases) {
    test::PageFrames page(c.page, ImVec2(1280, 2400));
    // Puts in the function that really writes the file, so that a failure on disk comes back to
    // the page.
    page.f.app.services.save_config = [](const DeckConfig& config) { return save_deck_config(config); };
    // A folder where the settings file goes: not even root writes over it.
    fs::create_directories(config_dir() / "deck.json" / "kept");
    page.frames(2);
    // Drops cues left from drawing the page, so the check below sees those of the tap alone.
    page.f.cues.clear();
    page.tap(c.button);
    ASSERT_TRUE(page.f.app.toast) << c.what << ": " << c.button;
    EXPECT_EQ(page.f.app.toast->kind, ToastKind::Error) << c.what << ": " << c.button;
    // Just the start is compared, because the rest of the message is the reason for the failed
    // write.
    EXPECT_TRUE(page.f.app.toast->text.starts_with("не удалось сохранить: ")) << page.f.app.toast->text;
    EXPECT_EQ(page.f.cues, std::vector<SoundCue>{SoundCue::Error}) << c.what << ": " << c.button;
    EXPECT_EQ(list_installed_addons().size(), 1u) << c.what << ": the addon itself is in place";

    // Clears the way for the settings file and taps the same button on the same page: an earlier
    // failure must not keep the next save from succeeding.
    fs::remove_all(config_dir() / "deck.json");
    page.tap(c.button);
    EXPECT_EQ(page.f.app.toast->text, c.success) << c.what << ": a write that works says so";
  }
}

}  // namespace
}  // namespace vtl
