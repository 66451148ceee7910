// The addons page drawn headless: the empty state, an addon with every kind
// of setting and both extras tapped through, the colour setting's picker
// without alpha, the store with its error line, installed and installing
// packages, and the grid's columns at 899 and 900 px.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "addons/addons_page.hpp"
#include "pages/page_kit.hpp"
#include "support/draw_text_probe.hpp"
#include "support/page_frames.hpp"
#include "support/temp_env.hpp"
#include "support/zip_entries.hpp"
#include "util/paths.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using test::write_file;

// One setting of each kind, plus gaps the page must fill: the number setting and the ping action
// have blank labels, so their key and id are shown instead, the author is blank, and tint has no
// default.
const char* kEveryKind = R"({"id":"weather","name":"Weather","version":"2.0","author":"","scope":"deck",
"description":"Forecasts on the home page.","homepage":"https://weather.example",
"deck":{"theme":"t.css","clock":"c.json","tiles":[{"title":"Sky"}]},
"daemon":{"actions":[{"id":"ping","label":""}]},
"settings":[{"key":"city","label":"City","kind":"text","default":"Kyiv","hint":"where you are"},
{"key":"n","label":"","kind":"number","min":0,"default":3},
{"key":"unit","label":"Unit","kind":"choice","options":["metric","imperial"],"default":"metric"},
{"key":"alerts","label":"Alerts","kind":"bool","default":false},
{"key":"tint","label":"Tint","kind":"color"}]})";

// The page member is built before the test body runs, so an addon written by weather() has to be
// picked up by the frames that follow it.
struct AddonsPage : ::testing::Test {
  test::PageFrames page{draw_addons_page, ImVec2(1280, 1400)};
  DeckApp& app() { return page.f.app; }
  void weather() {
    const fs::path folder = addons_dir() / "weather";
    write_file(folder / "addon.json", kEveryKind);
    write_file(folder / "t.css", ":root { --accent: #ff0000; }");
    write_file(folder / "c.json", R"({"style":"flip"})");
  }
  json stored(const char* key) { return get_addon_setting(app().config.addons.values, "weather", key); }
};

TEST_F(AddonsPage, EmptyState) {
  page.frames(2);
  for (const std::string& text : std::vector<std::string>{"addons", "packages extend the deck and the daemon: themes, clocks, tiles, sounds and actions on the computer.",
        "import", "example", "save theme", "save clock", "store", "refresh", "add store",
        "add a store link and its packages appear here; a .vtladdon link installs right away.",
        "no addons yet. import a folder, addon.json, .css or .vtladdon.", "folder: " + addons_dir().string()})
    EXPECT_TRUE(page.shows(text)) << text;
  EXPECT_FALSE(page.shows("addon settings"));
  EXPECT_FALSE(app().addons.store_busy);  // no stores, nothing to refresh
}

TEST_F(AddonsPage, AnAddonWithEveryFieldKindAndBothExtras) {
  weather();
  page.frames(2);
  // With no author the line is just "2.0 · deck". The bare "n" and "ping" take the place of blank
  // labels, and "Kyiv" shows before the addon is switched on.
  for (const char* text : {"Weather", "2.0 · deck", "Forecasts on the home page.", "https://weather.example",
                           "apply theme", "apply clock", "ping", "theme", "clock", "1 tiles", "addon settings", "City",
                           "where you are", "n", "Unit", "metric", "imperial", "Alerts", "Tint", "off", "Kyiv"})
    EXPECT_TRUE(page.shows(text)) << text;
  EXPECT_FALSE(page.shows("no addons yet. import a folder, addon.json, .css or .vtladdon."));

  // Switching on comes first, as this is what copies the defaults into the config; the checks
  // below compare against those stored values.
  page.tap("switch weather");
  EXPECT_EQ(app().config.addons.enabled, std::vector<std::string>{"weather"});
  EXPECT_EQ(stored("city"), "Kyiv");  // seeded
  EXPECT_TRUE(page.shows("on"));

  // Imperial goes first because metric is the default: tapping metric first would leave the stored
  // value the same whether or not the tap worked.
  page.tap("option imperial");
  EXPECT_EQ(stored("unit"), "imperial");
  page.tap("option metric");
  EXPECT_EQ(stored("unit"), "metric");
  page.tap("setting alerts");
  EXPECT_EQ(stored("alerts"), true);
  // The tap gives the field the keyboard focus that the typed text needs. The seeded text stays
  // and the "!" goes after it, so "Kyiv" becomes "Kyiv!".
  page.tap("setting city");
  page.ui.text("!");
  page.frames(2);
  EXPECT_EQ(stored("city"), "Kyiv!");
  EXPECT_EQ(page.f.saves.back().addons.values.at("weather").at("city"), "Kyiv!");

  page.tap("apply clock weather");
  EXPECT_EQ(app().config.clock.style, "flip");
  page.tap("apply theme weather");
  EXPECT_EQ(app().config.style.css, ":root { --accent: #ff0000; }");

  page.tap("remove weather");
  EXPECT_EQ(app().toast ? app().toast->text : "", "addon removed");
  EXPECT_FALSE(fs::exists(addons_dir() / "weather"));
  page.frames(1);
  EXPECT_TRUE(page.shows("no addons yet. import a folder, addon.json, .css or .vtladdon."));
}

// A colour setting keeps no alpha, so its picker offers none: no alpha
// value, a six-digit hex field; a pick in its square stores six digits.
TEST_F(AddonsPage, TheColourSettingsPickerHasNoAlpha) {
  weather();
  page.frames(2);
  page.tap("setting tint");
  page.frames(2);
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ASSERT_FALSE(g.OpenPopupStack.empty()) << "the picker opened";
  // Tint has neither a default nor a picked value, so this is the colour the picker starts from.
  // An opaque alpha would add FF to it, which the next check rules out.
  EXPECT_TRUE(page.shows("#3FD2FF"));
  EXPECT_FALSE(page.shows("#3FD2FFFF"));
  EXPECT_FALSE(page.shows("A:"));

  const ImGuiWindow* picker = g.OpenPopupStack.back().Window;
  ASSERT_TRUE(picker);
  page.tap_at(ImVec2(picker->InnerRect.Min.x + 30, picker->InnerRect.Min.y + 20));
  const json tint = stored("tint");
  ASSERT_TRUE(tint.is_string());
  // regex_match needs the whole string to fit, so an eight-digit colour fails even though its
  // first six digits match.
  EXPECT_TRUE(std::regex_match(tint.get<std::string>(), std::regex("#[0-9a-f]{6}"))) << tint;
  // Shows that the tap picked something: without this, storing the starting colour unchanged would
  // pass.
  EXPECT_NE(tint, "#3fd2ff");
}

TEST_F(AddonsPage, ExportMakesAMissingExportFolderADotInItsNameOrNot) {
  weather();
  // The dot makes the second name look like a file with an extension, yet it must be treated as a
  // folder and created.
  for (const char* folder : {"exports", "my.exports"}) {
    write_file(page.home.config_home() / "user-dirs.dirs", std::string("XDG_DOWNLOAD_DIR=\"$HOME/") + folder + "\"\n");
    ASSERT_FALSE(fs::exists(page.home.home() / folder));
    page.frames(2);
    page.tap("export weather");
    const fs::path file = page.home.home() / folder / "weather-2.0.vtladdon";
    EXPECT_EQ(app().toast ? app().toast->text : "", "exported: " + file.string()) << folder;
    ASSERT_TRUE(fs::is_regular_file(file)) << folder;
    const auto entries = test::read_zip_entries(file);
    ASSERT_FALSE(entries.empty()) << folder;
    EXPECT_EQ(entries[0].name, "addon.json");
  }
}

// Packages differ only in id and name and what is built from them. The link points at the loopback
// address, so an install started by a test does not leave the machine.
CatalogEntry package(std::string id, std::string name) {
  CatalogEntry e;
  e.id = std::move(id);
  e.name = std::move(name);
  e.version = "1.0";
  e.author = "ann";
  e.tagline = "tag of " + e.name;
  e.url = "http://127.0.0.1:9/store/p/" + e.id + ".vtladdon";
  e.sha256 = std::string(64, '0');
  return e;
}

TEST_F(AddonsPage, StoreWithAnErrorLineInstalledAndInstallingPackages) {
  weather();
  AddonStoreState& s = app().addons;
  app().config.addons.repos = {"http://127.0.0.1:9/store"};
  // Marks the catalogue as just read. The page starts a refresh by itself once this time is more
  // than ten minutes old, and the test wants its own entries and error on screen until then.
  s.store_refreshed_at = page.f.clock.now();
  s.store_errors = std::string(300, 'e');
  // Three states in one grid: weather has a folder on disk and counts as installed, busy matches
  // the installing id, and free matches neither, so it gets the button.
  s.store_entries = {package("weather", "Weather pack"), package("busy", "Busy pack"), package("free", "Free pack")};
  s.installing_addon = "busy";
  page.frames(2);
  // The line wraps at the card's edge; its end shows the cut.
  EXPECT_TRUE(page.shows(std::string(20, 'e')));
  EXPECT_TRUE(page.shows("e…"));
  EXPECT_TRUE(page.shows("http://127.0.0.1:9/store"));
  EXPECT_TRUE(page.shows("installed"));
  EXPECT_TRUE(page.shows("tag of Free pack"));
  EXPECT_TRUE(page.shows("1.0 · ann"));
  EXPECT_TRUE(page.shows("install"));
  // The index counts from zero and "installed" also contains the word, so 0 and 1 are the label
  // and the free pack's button; a hit at 2 would be one button too many.
  EXPECT_FALSE(test::find_drawn_text(page.ui.draw_data(), "install", 2)) << "one install button (the free pack) besides the installed label";

  // Ten minutes after the last refresh nothing happens; a moment later it runs.
  page.f.clock.advance(600s);
  page.frames(1);
  EXPECT_FALSE(s.store_busy);
  page.f.clock.advance(1ms);
  page.frames(1);
  EXPECT_TRUE(s.store_busy);

  page.tap("remove http://127.0.0.1:9/store");
  EXPECT_TRUE(app().config.addons.repos.empty());
  EXPECT_TRUE(s.store_entries.empty());
}

TEST_F(AddonsPage, TheInstallButtonStartsThatPackage) {
  app().config.addons.repos = {"http://127.0.0.1:9/store"};
  app().addons.store_refreshed_at = page.f.clock.now();
  app().addons.store_entries = {package("free", "Free pack")};
  page.frames(2);
  page.tap("install");
  EXPECT_EQ(app().addons.installing_addon, std::optional<std::string>("free"));
}

// The first row of the grid holds as many cards as there are titles on the
// first title's line.
int first_row_cards(test::PageFrames& page) {
  auto first = test::find_drawn_text(page.ui.draw_data(), "Pack0");
  EXPECT_TRUE(first);
  int n = 0;
  for (int i = 0; i < 6; ++i) {
    auto at = test::find_drawn_text(page.ui.draw_data(), "Pack" + std::to_string(i));
    if (at && std::abs(at->Min.y - first->Min.y) < 1.0f) ++n;
  }
  return n;
}

TEST(AddonsPageGrid, ThreeColumnsFromNineHundredPixels) {
  for (float grid : {899.0f, 900.0f}) {
    SCOPED_TRACE(grid);
    test::PageFrames page(draw_addons_page, ImVec2(1280, 1400));
    page.f.app.config.addons.repos = {"http://127.0.0.1:9/store"};
    page.f.app.addons.store_refreshed_at = page.f.clock.now();
    // Six packages fill at least two rows in either layout, so the first row's count is set by the
    // columns and not by running out of cards.
    for (int i = 0; i < 6; ++i)
      page.f.app.addons.store_entries.push_back(package("p" + std::to_string(i), "Pack" + std::to_string(i)));
    page.frames(2);
    // The display widened or narrowed until the grid gets exactly that width.
    const auto at = control_rect("package grid");
    ASSERT_TRUE(at);
    // The grid grows pixel for pixel with the display, so adding the difference is enough: a grid
    // 1200 px wide would need 899 - 1200 = -301 px. The assertion below checks the result.
    ImGui::GetIO().DisplaySize.x += grid - at->GetWidth();
    page.frames(2);
    ASSERT_FLOAT_EQ(control_rect("package grid")->GetWidth(), grid);
    EXPECT_EQ(first_row_cards(page), grid >= 900.0f ? 3 : 2);
  }
}

}  // namespace
}  // namespace vtl
