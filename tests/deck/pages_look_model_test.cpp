/*
 * Exercises, without drawing anything, the functions that edit the look settings: page order, home
 * tiles, theme packs, sliders, file import, folder listings and palette colours. Edits go to plain
 * values owned by the test, and the tests then check both the value that changed and the one that
 * had to stay. Tests that touch pack files work under a TempHome. The commit tests follow the path
 * of a drawn frame: begin_look_frame takes the settings, the test edits the frame and sets its
 * flag, and commit_look_frame writes back. A commit can install a theme for the whole process, so
 * those tests put a default ThemeCfg back at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "config/deck_config.hpp"
#include "pages/look_model.hpp"
#include "pages/theme_editor.hpp"
#include "support/colour_print.hpp"
#include "support/temp_env.hpp"
#include "theme/css.hpp"
#include "theme/packs.hpp"
#include "theme/palette.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempHome;
using test::write_file;

// Turns an order into page ids, so it can be compared with the id lists stored in the theme.
std::vector<std::string> names_of(const std::vector<Page>& order) {
  std::vector<std::string> out;
  for (Page p : order) out.emplace_back(page_id(p));
  return out;
}

// Builds the expected list from default_nav_order itself, so the tests need no second copy of the
// default order.
std::vector<std::string> default_names_without(std::string_view skip) {
  std::vector<std::string> out;
  for (Page p : default_nav_order())
    if (page_id(p) != skip) out.emplace_back(page_id(p));
  return out;
}

// One editing session of the page-order editor as the page runs it.
struct OrderEdit {
  // The members initialise in this order, and each uses the one before. OrderEdit{.theme = t}
  // therefore builds order from t.pages and copies that into kept; moving a declaration would read
  // an unset member.
  ThemeCfg theme;
  std::vector<Page> order = build_nav_order(theme.pages);
  // The order as it was when the session began. It is the baseline that finish() hands over next
  // to the edited order.
  std::vector<Page> kept = order;
  // True means theme.pages was rewritten. An order equal to kept gives false and leaves the stored
  // names alone.
  bool finish() { return store_page_order(theme, order, kept); }
};

TEST(LookPageOrder, SwitchingOnePageOffWritesTheWholeOrder) {
  OrderEdit e;
  set_page_shown(e.order, Page::Clock, false);
  ASSERT_TRUE(e.finish());
  // The stored list is the complete remaining order, not a note that one page is missing.
  EXPECT_EQ(e.theme.pages, default_names_without("clock"));
  // The look page stands before the settings page in the default order.
  EXPECT_EQ(e.theme.pages.back(), "settings");
  EXPECT_EQ(e.theme.pages[e.theme.pages.size() - 2], "theme");

  // Switching it on again appends it at the end.
  OrderEdit again{.theme = e.theme};
  // This session starts from the list stored above, where clock is absent, so its old place is no
  // longer known.
  set_page_shown(again.order, Page::Clock, true);
  ASSERT_TRUE(again.finish());
  EXPECT_EQ(again.theme.pages.back(), "clock");
}

TEST(LookPageOrder, SwitchingEveryPageOffLeavesHome) {
  OrderEdit e;
  // Home is switched off along with the others, so the order handed to finish() has lost it too.
  for (Page p : default_nav_order()) set_page_shown(e.order, p, false);
  ASSERT_TRUE(e.finish());
  // An order without pages is not stored as an empty list: home is put back as its one entry.
  EXPECT_EQ(e.theme.pages, std::vector<std::string>{"home"});
  EXPECT_TRUE(page_in_order(build_nav_order(e.theme.pages), Page::Home));
}

TEST(LookPageOrder, MovesAtTheEndsAndOfHiddenPagesChangeNothing) {
  ThemeCfg theme;
  theme.pages = {"clock", "media", "home"};
  // Clock is first and cannot go up, home is last and cannot go down, and settings is not in the
  // list, so neither step has anything to move.
  struct Case {
    Page page;
    int step;
  } cases[] = {{Page::Clock, -1}, {Page::Home, +1}, {Page::Settings, -1}, {Page::Settings, +1}};
  for (const Case& c : cases) {
    OrderEdit e{.theme = theme};
    move_page(e.order, c.page, c.step);
    // A move without effect must also not count as an edit, or the list would be written again for
    // nothing.
    EXPECT_FALSE(e.finish()) << page_id(c.page) << " " << c.step;
    EXPECT_EQ(e.theme.pages, theme.pages);
  }
}

TEST(LookPageOrder, MovesExchangeNeighbours) {
  ThemeCfg theme;
  theme.pages = {"clock", "media", "home"};
  OrderEdit e{.theme = theme};
  // Media goes from index 1 to index 0 and clock takes index 1; home is not involved.
  move_page(e.order, Page::Media, -1);
  ASSERT_TRUE(e.finish());
  EXPECT_EQ(e.theme.pages, (std::vector<std::string>{"media", "clock", "home"}));

  // A fresh session from the same theme, so this move starts from clock, media, home and not from
  // the result above.
  OrderEdit down{.theme = theme};
  move_page(down.order, Page::Media, +1);
  ASSERT_TRUE(down.finish());
  EXPECT_EQ(down.theme.pages, (std::vector<std::string>{"clock", "home", "media"}));
}

TEST(LookPageOrder, UnknownAndRepeatedNamesAreKeptUntilTheUserChangesTheOrder) {
  ThemeCfg theme;
  theme.pages = {"nonsense", "clock", "CLOCK", "home", "media"};
  OrderEdit e{.theme = theme};
  // Home comes out first although its own name is fourth: it takes the place of the unknown first
  // name. The repeated entries are gone, which leaves three pages from five names.
  EXPECT_EQ(names_of(e.order), (std::vector<std::string>{"home", "clock", "media"}));
  // The cleaned order differs from the stored names, yet nothing is written, because order still
  // equals kept. Opening the editor thus does not rewrite a hand-written list.
  EXPECT_FALSE(e.finish());
  EXPECT_EQ(e.theme.pages, theme.pages);

  // Media and clock change places. Now the whole cleaned order is stored, and the unknown and
  // repeated names disappear with it.
  move_page(e.order, Page::Media, -1);
  ASSERT_TRUE(e.finish());
  EXPECT_EQ(e.theme.pages, (std::vector<std::string>{"home", "media", "clock"}));
}

TEST(LookHomeTiles, EmptyListMeansAllAndTheFirstChangeWritesThemOut) {
  std::vector<std::string> tiles;
  for (const HomeTileItem& item : home_tile_items()) EXPECT_TRUE(home_tile_on(tiles, item.id));

  // Since an empty list means every tile, switching one off has to write out the eight others;
  // simply removing from the empty list would leave all of them on.
  set_home_tile(tiles, "screen", false);
  EXPECT_EQ(tiles, (std::vector<std::string>{"gamepad", "notifications", "timers", "ha", "binds", "control",
                                             "bluetooth", "computers"}));
  EXPECT_FALSE(home_tile_on(tiles, "screen"));

  // The second call finds the tile already on and must not append it again.
  set_home_tile(tiles, "screen", true);
  set_home_tile(tiles, "screen", true);
  EXPECT_EQ(std::count(tiles.begin(), tiles.end(), "screen"), 1);
  EXPECT_EQ(tiles.back(), "screen");

  // The list already holds "ha", so it now stands there twice. Switching it off has to remove
  // both, or home_tile_on would still find the second.
  tiles.push_back("ha");
  set_home_tile(tiles, "ha", false);
  EXPECT_FALSE(home_tile_on(tiles, "ha"));
}

TEST(LookPacks, SelectingAPackSetsRadiusGridAndTheEditText) {
  TempHome home;
  // This user pack shares its name with a built-in one. The cases below tell them apart by the
  // "custom:" prefix: "nord" gives radius 2, "custom:nord" gives 0.
  ASSERT_TRUE(save_theme_file("nord", "/* mine */\n:root {\n  --bg: #010203;\n}\n"));
  // css_replaced is false for an id that leads to no pack, whether the name is unknown or tries to
  // step out of the folder. The radius still becomes 0 there.
  struct Case {
    const char* id;
    float radius;
    bool css_replaced;
  } cases[] = {
      {"nord", 2, true},        {"gruvbox", 1, true},  {"grid", 0, true},
      {"custom:nord", 0, true}, {"missing", 0, false}, {"custom:../deck", 0, false},
  };
  for (const Case& c : cases) {
    ThemeCfg theme;
    // The starting values differ from the expected ones, so a field that select_theme_pack fails
    // to reset shows up. Density is set to 1.4 for the opposite reason: it has to survive.
    theme.css = "/* before */";
    theme.radius = 7;
    theme.grid = false;
    theme.grid_step = 50;
    theme.grid_alpha = 30;
    theme.density = 1.4f;
    std::string edit = "typed";
    select_theme_pack(theme, c.id, edit);
    SCOPED_TRACE(c.id);
    EXPECT_EQ(theme.radius, c.radius);
    // The grid goes back to on, step 32 and alpha 9 in each case, including the two where no sheet
    // was found.
    EXPECT_TRUE(theme.grid);
    EXPECT_EQ(theme.grid_step, 32);
    EXPECT_EQ(theme.grid_alpha, 9);
    EXPECT_EQ(theme.density, 1.4f);
    EXPECT_EQ(theme.css != "/* before */", c.css_replaced);
    EXPECT_EQ(edit, theme.css);
  }
}

TEST(LookPacks, PresetListAndSelection) {
  TempHome home;
  // A saved pack with the Grid background, and an addon theme.
  ASSERT_TRUE(save_theme_file("twin", "--bg: #10141b;"));
  // This sheet sets no background at all, which matters for the selections at the end of the test.
  ASSERT_TRUE(save_theme_file("plain", ":root {}"));
  const fs::path addon = addons_dir() / "dusk";
  write_file(addon / "addon.json", R"({"id": "dusk", "name": "Dusk", "deck": {"theme": "t.css"}})");
  write_file(addon / "t.css", "--bg: #203040;");
  // An addon without a deck theme; it must not turn up among the presets.
  write_file(addons_dir() / "quiet" / "addon.json", R"({"id": "quiet", "name": "Quiet"})");

  const LookListings l = read_look_listings();
  std::vector<std::string> ids, titles;
  for (const ThemePreset& p : l.presets) {
    ids.push_back(p.id);
    titles.push_back(p.title);
  }
  // Built-in packs come first, then saved ones, then addon themes. The saved packs are in name
  // order: plain precedes twin although twin was written first.
  EXPECT_EQ(ids, (std::vector<std::string>{"grid", "mono", "nord", "gruvbox", "terminal", "mocha", "macchiato",
                                           "frappe", "latte", "custom:plain", "custom:twin", "addon:dusk"}));
  // Nine built-in presets fill indexes 0 to 8, so 9 is the first saved pack and 11 the addon. The
  // addon shows its name from addon.json, not its id.
  EXPECT_EQ(titles[9], "plain");
  EXPECT_EQ(titles[11], "Dusk");
  EXPECT_EQ(l.pack_ids, (std::vector<std::string>{"custom:plain", "custom:twin"}));

  // Collects every preset that counts as selected for a sheet, since the match goes by background
  // colour and can hit more than one.
  auto selected = [&](std::string_view css) {
    std::vector<std::string> out;
    for (const ThemePreset& p : l.presets)
      if (preset_selected(p, theme_background(css))) out.push_back(p.id);
    return out;
  };
  // The twin pack has the same background as the grid sheet, so both are marked.
  EXPECT_EQ(selected(grid_theme_css()), (std::vector<std::string>{"grid", "custom:twin"}));
  EXPECT_EQ(selected("--bg: #203040"), std::vector<std::string>{"addon:dusk"});
  // A background that cannot be parsed, or is absent, selects nothing. In particular it does not
  // match the plain pack, which has no background either.
  EXPECT_TRUE(selected(":root { --bg: nope; }").empty());
  EXPECT_TRUE(selected("").empty());
}

TEST(LookPacks, DeletingAPackStaysInTheThemesFolder) {
  TempHome home;
  ASSERT_TRUE(save_theme_file("gone", "x"));
  // A file outside the themes folder, which has to survive the call with the step up in its name.
  write_file(home.config_home() / "vantilane" / "keep.css", "x");
  EXPECT_FALSE(delete_theme_pack("../keep"));
  EXPECT_TRUE(fs::exists(home.config_home() / "vantilane" / "keep.css"));
  EXPECT_TRUE(delete_theme_pack("gone"));
  EXPECT_TRUE(read_look_listings().pack_ids.empty());
  // The file is already gone, so a repeated delete reports false.
  EXPECT_FALSE(delete_theme_pack("gone"));
}

TEST(LookSliders, GridStepAndAlphaAlsoGoIntoTheSheet) {
  ThemeCfg theme;
  theme.css = ":root {\n  --bg: #000000;\n}\n";
  const LookSlider& step = grid_sliders()[0];
  const LookSlider& alpha = grid_sliders()[1];
  apply_look_slider(theme, step, 40.7f);
  apply_look_slider(theme, alpha, 9.6f);
  // The field keeps the fraction while the sheet gets whole numbers, made in two ways: the step
  // 40.7 is cut to 40, the alpha 9.6 is rounded to 10.
  EXPECT_EQ(theme.grid_step, 40.7f);
  EXPECT_EQ(read_css_var(theme.css, "grid-step"), "40");
  EXPECT_EQ(read_css_var(theme.css, "grid-alpha"), "10");
  // The sheet ends in a brace and a newline, so the closing brace stays at size - 2 if the new
  // variables went in before it.
  EXPECT_EQ(theme.css.rfind('}'), theme.css.size() - 2);  // inserted inside the block

  ThemeCfg grid;
  apply_look_slider(grid, step, 40);
  EXPECT_EQ(read_css_var(grid.css, "grid-step"), "40");
  // First and last hit are at the same position, so the variable occurs once.
  EXPECT_EQ(grid.css.find("--grid-step"), grid.css.rfind("--grid-step"));  // replaced, not added

  const std::string before = grid.css;
  apply_look_slider(grid, grid_sliders()[2], 1.3f);  // density touches only its field
  EXPECT_EQ(grid.css, before);
  EXPECT_EQ(grid.density, 1.3f);
}

TEST(LookSliders, ValueTextsAndSteps) {
  // Percent takes a factor, so 1.256 becomes 125.6 and rounds to "126%". WholePercent takes a
  // number that is a percentage already: 70 gives "70%".
  struct Text {
    SliderText kind;
    float value;
    const char* text;
  } texts[] = {
      {SliderText::Whole, 8.6f, "9"},           {SliderText::WholePx, 32, "32 px"},
      {SliderText::TwoDecimalsTimes, 1, "1.00×"}, {SliderText::Percent, 1.256f, "126%"},
      {SliderText::Percent, 0.75f, "75%"},     {SliderText::WholePercent, 70, "70%"},
  };
  for (const Text& t : texts) EXPECT_EQ(slider_value_text(t.kind, t.value), t.text);

  // The step shrinks with the width of the range: 20 gives 1, 3 gives 0.1, 0.95 and 0.75 give
  // 0.01, and 0.2 gives 0.001. The comparison is exact, so the function has to return these very
  // float values.
  struct Step {
    float min, max, step;
  } steps[] = {{0, 20, 1}, {0, 3, 0.1f}, {0.75f, 1.7f, 0.01f}, {0.75f, 1.5f, 0.01f}, {0, 0.2f, 0.001f}};
  for (const Step& s : steps) EXPECT_EQ(slider_step_for_range(s.min, s.max), s.step) << s.min << ".." << s.max;

  SoundCfg sound;
  // The volume is stored as a whole number, rounded and held within 0 to 100: 42.6 gives 43, 130
  // gives 100 and -3 gives 0.
  store_sound_volume(sound, 42.6f);
  EXPECT_EQ(sound.volume, 43);
  store_sound_volume(sound, 130);
  EXPECT_EQ(sound.volume, 100);
  store_sound_volume(sound, -3);
  EXPECT_EQ(sound.volume, 0);
}

TEST(LookImport, PathRules) {
  const std::optional<fs::path> home = fs::path("/home/deck");
  // Surrounding blanks are cut first, then a leading "~/" is replaced by the home folder. A lone
  // "~", a "~user" form, or a missing home leaves the text as typed.
  struct Case {
    const char* typed;
    std::optional<fs::path> home;
    const char* path;
  } cases[] = {
      {"~/themes/a.css", home, "/home/deck/themes/a.css"},
      {"  ~/a.css \n", home, "/home/deck/a.css"},
      {"~", home, "~"},
      {"~user/a.css", home, "~user/a.css"},
      {"~/a.css", std::nullopt, "~/a.css"},
      {"/etc/x.css", home, "/etc/x.css"},
  };
  for (const Case& c : cases) EXPECT_EQ(expand_import_path(c.typed, c.home), fs::path(c.path)) << c.typed;

  // Just the last extension is cut, and a leading dot does not start one. Paths without a file
  // name give no stem, nor does a name that is not valid UTF-8.
  struct Stem {
    const char* path;
    std::optional<std::string> stem;
  } stems[] = {
      {"/a/night.css", "night"}, {"a.b.css", "a.b"}, {".hidden", ".hidden"}, {"noext", "noext"},
      {"/a/..", std::nullopt},   {"/", std::nullopt}, {"bad\xff.css", std::nullopt},
  };
  for (const Stem& s : stems) EXPECT_EQ(file_stem_of(s.path), s.stem) << s.path;
}

TEST(LookImport, ReadsBelowHomeAndNamesThePack) {
  TempHome home;
  write_file(home.home() / "dl" / "Night Sky.css", "--bg: #000000;");
  const std::optional<fs::path> h = home.home();

  // A name of blanks counts as no name, so the file stem is used: "Night Sky" becomes night-sky.
  ImportOutcome by_stem = import_pack("~/dl/Night Sky.css", "  ", h);
  ASSERT_EQ(by_stem.failure, ImportOutcome::Failure::None) << by_stem.error;
  EXPECT_EQ(by_stem.pack.theme_id, "custom:night-sky");
  EXPECT_EQ(read_file(by_stem.pack.path), "--bg: #000000;");

  // The same file by its absolute path, now with a name given; that name wins over the stem and is
  // lowercased for the file.
  ImportOutcome named = import_pack((home.home() / "dl" / "Night Sky.css").string(), "Dusk", h);
  ASSERT_EQ(named.failure, ImportOutcome::Failure::None);
  EXPECT_EQ(named.pack.theme_id, "custom:dusk");
  EXPECT_EQ(named.pack.path, themes_dir() / "dusk.css");

  // An empty path, a missing file and a folder all fail on the source side, before a pack is
  // involved.
  for (const char* bad : {"", "~/dl/missing.css", "~/dl"}) {
    ImportOutcome out = import_pack(bad, "", h);
    EXPECT_EQ(out.failure, ImportOutcome::Failure::File) << bad;
    EXPECT_FALSE(out.error.empty());
  }
  // These two bytes are not valid UTF-8, so the content is refused although the file can be read.
  write_file(home.home() / "bin.css", "\xff\xfe");
  EXPECT_EQ(import_pack("~/bin.css", "", h).failure, ImportOutcome::Failure::File);
  // A pipe nobody writes to is refused at once instead of waited on.
  ASSERT_EQ(::mkfifo((home.home() / "pipe.css").c_str(), 0600), 0);
  EXPECT_EQ(import_pack("~/pipe.css", "", h).failure, ImportOutcome::Failure::File);
  // Reading this device never reaches an end, so an import that read until end of file would hang
  // here.
  EXPECT_EQ(import_pack("/dev/zero", "", h).failure, ImportOutcome::Failure::File);
}

TEST(LookImport, PackFolderThatCannotBeWrittenIsAPackError) {
  TempHome home;
  write_file(home.home() / "a.css", "--bg: #000000;");
  // A plain file occupies the folder's path, so the folder cannot be created. The source is
  // readable, which is why the failure is Pack and not File.
  write_file(themes_dir(), "a file where the folder should be");
  ImportOutcome out = import_pack("~/a.css", "", home.home());
  EXPECT_EQ(out.failure, ImportOutcome::Failure::Pack);
  EXPECT_FALSE(out.error.empty());
  EXPECT_FALSE(save_pack("x", "css", "my-theme"));
}

TEST(LookImport, SavingWithAnEmptyNameWritesMyTheme) {
  TempHome home;
  // The third argument is the name to fall back on when the first is empty.
  auto saved = save_pack("", "--bg: #111111;", "my-theme");
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->theme_id, "custom:my-theme");
  EXPECT_EQ(saved->path, themes_dir() / "my-theme.css");
}

TEST(LookCommit, ChangedThemeIsInstalledAndTheEditTextFollows) {
  DeckConfig config;
  std::string edit = "half-typed";
  LookFrame frame = begin_look_frame(config);
  // Nothing was marked as changed, so the commit asks for no save and leaves half-typed text in
  // the editor.
  EXPECT_FALSE(commit_look_frame(frame, config, edit).save);
  EXPECT_EQ(edit, "half-typed");

  frame.theme.css = ":root {\n  --bg: #203040;\n  --light-bg: #f0e0d0;\n}\n";
  frame.theme.compact = true;
  frame.changed = true;
  LookCommit c = commit_look_frame(frame, config, edit);
  EXPECT_TRUE(c.theme_installed);
  EXPECT_TRUE(c.save);
  EXPECT_EQ(config.style, frame.theme);
  EXPECT_EQ(edit, frame.theme.css);
  EXPECT_EQ(current_theme(), frame.theme);
  // One sheet feeds both modes: the dark palette takes --bg, the light one --light-bg.
  EXPECT_EQ(palette_for_mode(true).bg, rgb(0x20, 0x30, 0x40));
  EXPECT_EQ(palette_for_mode(false).bg, rgb(0xf0, 0xe0, 0xd0));
  EXPECT_EQ(config.theme, "grid");  // only the style changes

  // A change to the sound settings alone has to be saved but must not install the theme again.
  LookFrame sound = begin_look_frame(config);
  sound.sound.pack = "chip";
  sound.sound_changed = true;
  c = commit_look_frame(sound, config, edit);
  EXPECT_FALSE(c.theme_installed);
  EXPECT_TRUE(c.save);
  EXPECT_EQ(config.sound.pack, "chip");
  install_theme(ThemeCfg{});
}

TEST(LookCommit, ListingsAreReadWhenThePageOpensOrAfterAChange) {
  LookListingCache cache;
  // A made-up time that the test moves by hand, so no call has to wait.
  const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  LookFolderStamp stamp;
  int stamps_read = 0;
  // The stamp is passed as a callable, so the counter shows whether look_listings_due looked at
  // the folders at all.
  auto due = [&](std::uint64_t frame, std::chrono::milliseconds at) {
    return look_listings_due(cache, frame, t0 + at, [&] {
      ++stamps_read;
      return stamp;
    });
  };
  using std::chrono::milliseconds;
  // An untouched cache is due at once, like a page that has just opened.
  EXPECT_TRUE(due(10, milliseconds(0)));
  EXPECT_FALSE(due(11, milliseconds(16)));
  EXPECT_FALSE(due(11, milliseconds(16)));  // a sliding copy in the same frame
  EXPECT_FALSE(due(12, milliseconds(32)));
  // The flag forces one read at the next frame and is then used up: frame 13 is due, frame 14 is
  // not.
  cache.stale = true;
  EXPECT_TRUE(due(13, milliseconds(48)));
  EXPECT_FALSE(due(14, milliseconds(64)));
  EXPECT_TRUE(due(20, milliseconds(160)));  // another page was shown in between

  // A pack copied into the folder from outside shows without leaving the
  // page, within half a second; the folders are not looked at every frame.
  stamps_read = 0;
  stamp.themes = std::filesystem::file_time_type::clock::now();
  // Frames 21 and 22 come 16 and 240 ms after the read at 160 ms, so the changed stamp goes unseen
  // for now.
  EXPECT_FALSE(due(21, milliseconds(176)));
  EXPECT_FALSE(due(22, milliseconds(400)));
  EXPECT_EQ(stamps_read, 0);
  // 660 is exactly 500 ms after 160, so the stamp is read and found to differ.
  EXPECT_TRUE(due(23, milliseconds(660)));
  EXPECT_EQ(stamps_read, 1);
  // The stamp is looked at again after 540 ms, but it is unchanged, so the listings need no new
  // read.
  EXPECT_FALSE(due(24, milliseconds(1200)));
  stamp.addons = std::filesystem::file_time_type::clock::now();  // an addon installed elsewhere
  EXPECT_TRUE(due(25, milliseconds(1700)));
}

TEST(LookListings, ThemesFolderChangesMoveTheStamp) {
  test::TempHome home;
  const LookFolderStamp none = read_look_folder_stamp();
  // A folder that does not exist has no time in the stamp, so its creation alone already changes
  // the stamp.
  EXPECT_FALSE(none.themes);
  std::filesystem::create_directories(themes_dir());
  const LookFolderStamp made = read_look_folder_stamp();
  ASSERT_TRUE(made.themes);
  // Moves the folder's time back five seconds. The file written next sets it to the present, and
  // the difference then shows even where file times are coarse.
  std::filesystem::last_write_time(themes_dir(), *made.themes - std::chrono::seconds(5));
  const LookFolderStamp before = read_look_folder_stamp();
  test::write_file(themes_dir() / "copied.css", ":root { --bg: #101010; }");
  EXPECT_NE(read_look_folder_stamp(), before);
}

TEST(ColourEditor, GridPackGapsShowInkAndPickingAddsTheVariable) {
  const Colour ink = rgb(1, 2, 3);
  const std::string css = grid_theme_css();
  for (const PaletteVar& v : palette_vars()) {
    // The grid sheet sets none of these three in either mode, so the editor shows the ink colour
    // passed in. Accent-soft is absent for light alone.
    const bool dark_gap = v.name == "good" || v.name == "warn" || v.name == "bad";
    const bool light_gap = dark_gap || v.name == "accent-soft";
    EXPECT_EQ(editor_colour(css, "", v.name, ink) == ink, dark_gap) << v.name;
    EXPECT_EQ(editor_colour(css, "light", v.name, ink) == ink, light_gap) << v.name;
  }
  std::string edited = css;
  set_editor_colour(edited, "light", "good", rgb(0x12, 0xab, 0x00));
  EXPECT_EQ(read_css_var(edited, "light-good"), "#12ab00");
  EXPECT_EQ(parse_palette(edited, default_light_palette(), true).good, rgb(0x12, 0xab, 0x00));
  // The new variable went inside the block, since the brace is still the last character but one.
  EXPECT_EQ(edited.rfind('}'), edited.size() - 2);
}

TEST(ColourEditor, DarkFallsBackToLightButWritesItsOwnKey) {
  std::string css = ":root {\n  --light-bg: #eeeeee;\n  --light-accent: #112233;\n}\n";
  // The sheet has no --bg, so the dark editor shows --light-bg instead of the fallback colour.
  EXPECT_EQ(editor_colour(css, "", "bg", rgb(1, 1, 1)), rgb(0xee, 0xee, 0xee));
  // Writing must not follow the same fallback: the dark colour gets its own key and the light
  // value stays as it was.
  set_editor_colour(css, "", "bg", rgb(0x20, 0x20, 0x20));
  EXPECT_EQ(read_css_var(css, "bg"), "#202020");
  EXPECT_EQ(read_css_var(css, "light-bg"), "#eeeeee");

  set_editor_colour(css, "", "accent", colour_from_rgba(0xff, 0x00, 0x00, 0x80));
  set_editor_colour(css, "light", "accent", rgb(0x00, 0x00, 0xff));
  // The stored red is already scaled by alpha: 0xff times 0x80 / 0xff gives 0x80.
  EXPECT_EQ(read_css_var(css, "accent"), "#800000");  // stored bytes, alpha dropped
  EXPECT_EQ(read_css_var(css, "light-accent"), "#0000ff");
  EXPECT_EQ(colour_css_key("light", "line-strong"), "light-line-strong");

  // No :root block at all: one is appended.
  std::string bare = "/* nothing */";
  set_editor_colour(bare, "", "warn", rgb(0xaa, 0xbb, 0xcc));
  EXPECT_EQ(read_css_var(bare, "warn"), "#aabbcc");
  EXPECT_EQ(editor_colour(bare, "", "warn", rgb(0, 0, 0)), rgb(0xaa, 0xbb, 0xcc));
}

TEST(ColourEditor, AnEditReachesThePaletteAtTheCommit) {
  DeckConfig config;
  std::string edit;
  LookFrame frame = begin_look_frame(config);
  // These edits touch the frame's own sheet; the palettes checked below change with the commit.
  set_editor_colour(frame.theme.css, "", "accent", rgb(0xff, 0x00, 0x00));
  set_editor_colour(frame.theme.css, "light", "accent", rgb(0x00, 0x80, 0x00));
  frame.changed = true;
  ASSERT_TRUE(commit_look_frame(frame, config, edit).theme_installed);
  EXPECT_EQ(palette_for_mode(true).accent, rgb(0xff, 0, 0));
  // The sheet sets no --good, so in the dark palette good takes the new accent.
  EXPECT_EQ(palette_for_mode(true).good, rgb(0xff, 0, 0));
  EXPECT_EQ(palette_for_mode(false).accent, rgb(0, 0x80, 0));
  EXPECT_NE(edit.find("--light-accent: #008000;"), std::string::npos);
  install_theme(ThemeCfg{});
}

}  // namespace
}  // namespace vtl
