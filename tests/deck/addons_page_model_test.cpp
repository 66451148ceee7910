// The addons page's decisions and effects without a window: the store list
// and its link form, the grid, setting values, imports, the example and
// saved addons, export, removal, switching, themes, clocks and actions.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "addons/addon_package.hpp"
#include "addons/addons_page.hpp"
#include "addons/addons_page_model.hpp"
#include "config/config_json.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/fake_daemon.hpp"
#include "support/temp_env.hpp"
#include "support/zip_entries.hpp"
#include "util/paths.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using test::read_file;
using test::TempHome;
using test::write_file;

// ---- store section ----

TEST(AddonsStore, RefreshIsDueOnlyPastTenMinutes) {
  const Instant t0{std::chrono::hours(1)};
  struct Case {
    std::optional<Instant> at;
    bool stores;
    Instant now;
    bool due;
  } cases[] = {
      {std::nullopt, true, t0, true},
      {std::nullopt, false, t0, false},
      {t0, true, t0 + 599s, false},
      {t0, true, t0 + 600s, false},
      {t0, true, t0 + 600s + 1ms, true},
      {t0, false, t0 + 3600s, false},
  };
  // A store list that was never fetched is due at once, but only if there are stores. The limit is
  // exclusive: at exactly 600 s nothing is due, one millisecond later it is.
  for (const auto& c : cases) EXPECT_EQ(store_refresh_due(c.at, c.stores, c.now), c.due);
}

TEST(AddonsStore, LinkFormDecidesByTheTypedText) {
  const std::vector<std::string> repos = {"http://127.0.0.1:9/store"};
  using K = LinkTap::Kind;
  struct Case {
    const char* typed;
    bool names_package;
    K kind;
    const char* text;
  } cases[] = {
      {"", false, K::NeedsWebLink, ""},
      {"ftp://s.example/x", false, K::NeedsWebLink, ""},
      {"http:/", false, K::NeedsWebLink, ""},
      {"  https://s.example/p/a.vtladdon ", true, K::InstallFile, "https://s.example/p/a.vtladdon"},
      {"https://s.example/a.zip", true, K::InstallFile, "https://s.example/a.zip"},
      {"https://s.example/a.json", true, K::InstallFile, "https://s.example/a.json"},
      {"https://s.example/a.css", true, K::InstallFile, "https://s.example/a.css"},
      {"https://s.example/a.VTLADDON", false, K::AddStore, "https://s.example/a.VTLADDON"},
      {"http://127.0.0.1:9/store//", false, K::AlreadyAdded, "http://127.0.0.1:9/store"},
      {"http://127.0.0.1:9/store", false, K::AlreadyAdded, "http://127.0.0.1:9/store"},
      {"http://other.example/", false, K::AddStore, "http://other.example"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The ending is compared with letter case, so ".VTLADDON" does not name a package and the link
    // is taken for a store address.
    EXPECT_EQ(link_names_package(c.typed), c.names_package);
    const LinkTap tap = decide_link_tap(c.typed, repos);
    EXPECT_EQ(tap.kind, c.kind);
    EXPECT_EQ(tap.text, c.text);
  }
}

TEST(AddonsStore, RemovingAStoreDropsItsAddressesAndOnlyItsPackages) {
  // The same store appears with and without a trailing slash, and one removal has to drop both
  // spellings.
  std::vector<std::string> repos = {"http://127.0.0.1:9/store/", "http://127.0.0.1:9/store2", "http://127.0.0.1:9/store",
                                    "https://t.example"};
  auto entry = [](std::string url) {
    CatalogEntry e;
    e.url = std::move(url);
    return e;
  };
  // The store2 entry begins with the same characters as the removed address, so a plain prefix
  // test would drop it too. An entry goes only if it equals the address or continues it after a
  // slash. The cdn entry belongs to no listed address and stays.
  std::vector<CatalogEntry> entries = {entry("http://127.0.0.1:9/store/p/a.vtladdon"),
                                       entry("http://127.0.0.1:9/store2/p/b.vtladdon"),
                                       entry("https://cdn.example/c.vtladdon"), entry("http://127.0.0.1:9/store")};
  // The address is given with spaces and a trailing slash to show that it is normalized before the
  // comparison.
  remove_store(repos, entries, " http://127.0.0.1:9/store/ ");
  EXPECT_EQ(repos, (std::vector<std::string>{"http://127.0.0.1:9/store2", "https://t.example"}));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].url, "http://127.0.0.1:9/store2/p/b.vtladdon");
  EXPECT_EQ(entries[1].url, "https://cdn.example/c.vtladdon");
}

TEST(AddonsStore, GridColumnsAndCardWidth) {
  EXPECT_EQ(package_grid_columns(899.0f), 2);
  EXPECT_EQ(package_grid_columns(900.0f), 3);
  // Each gap between cards is 8 wide: three columns have two gaps, so (900 - 16) / 3 is about
  // 294.67.
  EXPECT_FLOAT_EQ(package_card_width(900.0f, 3), (900.0f - 16.0f) / 3.0f);
  EXPECT_FLOAT_EQ(package_card_width(899.0f, 2), (899.0f - 8.0f) / 2.0f);
  // The plain formula would give (200 - 8) / 2 = 96; the width does not go below 160.
  EXPECT_FLOAT_EQ(package_card_width(200.0f, 2), 160.0f);
}

// ---- cards ----

TEST(AddonsCard, SubtitleChipsAndActionTexts) {
  EXPECT_EQ(join_nonblank({"", "ann", "  "}), "ann");
  // Blank parts vanish together with their separator, but the parts that are kept are not trimmed,
  // hence the leading space in the result.
  EXPECT_EQ(join_nonblank({" 1.0", "ann", "deck"}), " 1.0 · ann · deck");
  EXPECT_EQ(join_nonblank({"", " "}), "");

  AddonManifest m;
  EXPECT_TRUE(addon_chips(m).empty());
  m.deck.theme = "t.css";
  // A clock path of only spaces counts as no clock, so the list below has no chip for it.
  m.deck.clock = " ";
  m.deck.tiles.resize(2);
  m.deck.sounds = {{"click", "c.wav"}};
  EXPECT_EQ(addon_chips(m), (std::vector<std::string>{"theme", "2 tiles", "1 sounds"}));

  // Without a label the id is shown instead.
  EXPECT_EQ(action_label(AddonAction{.id = "ping"}), "ping");
  EXPECT_EQ(action_label(AddonAction{.id = "ping", .label = "Ping"}), "Ping");

  EXPECT_EQ(addon_action_command("w", "ping").value(), "addon:w:ping");
  // The colon separates the parts of the command, so an id containing one could not be told apart
  // again; a line break is refused as well. The error is just the offending id, and the caller
  // words the message around it.
  EXPECT_EQ(addon_action_command("w", "a:b").error(), "a:b");
  EXPECT_EQ(addon_action_command("w:x", "ping").error(), "w:x");
  EXPECT_EQ(addon_action_command("w", "a\nb").error(), "a\nb");
}

// ---- settings form ----

TEST(AddonsSettings, ShownValuesAndStoredForms) {
  AddonField f;
  f.default_value = "dflt";
  EXPECT_EQ(shown_setting(f, nullptr), "dflt");
  EXPECT_EQ(shown_setting(f, json("mine")), "mine");
  // A stored false is a real value and must not fall back to the default.
  EXPECT_EQ(shown_setting(f, json(false)), false);

  struct Case {
    json value;
    double number;
    std::string text;
    bool on;
    std::string colour;
  } cases[] = {
      {json(5), 5.0, "", false, "#3fd2ff"},
      {json(2.5), 2.5, "", false, "#3fd2ff"},
      {json("5"), 0.0, "5", false, "5"},
      {json("true"), 0.0, "true", false, "true"},
      {json(true), 0.0, "", true, "#3fd2ff"},
      {json::array(), 0.0, "", false, "#3fd2ff"},
      {nullptr, 0.0, "", false, "#3fd2ff"},
  };
  // Each reader accepts only its own JSON type and converts nothing: the string "5" is not a
  // number, and "true" is not a switch that is on. The colour reader passes any string through,
  // even "5", and shows #3fd2ff for everything else.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(shown_number(c.value), c.number);
    EXPECT_EQ(shown_text(c.value), c.text);
    EXPECT_EQ(shown_bool(c.value), c.on);
    EXPECT_EQ(shown_colour_text(c.value), c.colour);
  }

  // A whole number is stored as a floating-point value, so it is written with a decimal point.
  EXPECT_EQ(stored_number(3).dump(), "3.0");
  // JSON cannot express NaN or infinity, so both are stored as null.
  EXPECT_TRUE(stored_number(std::nan("")).is_null());
  EXPECT_TRUE(stored_number(std::numeric_limits<double>::infinity()).is_null());

  AddonField n;
  EXPECT_FALSE(number_range(n).bounded);
  n.max = 10;
  EXPECT_FALSE(number_range(n).bounded);  // a max alone bounds nothing
  n.min = 0;
  EXPECT_EQ(number_range(n).min, 0);
  EXPECT_EQ(number_range(n).max, 10);
  n.max.reset();
  // A minimum is enough to make the range bounded. The missing maximum is then the largest double,
  // so code that uses the range still gets a finite upper end.
  EXPECT_TRUE(number_range(n).bounded);
  EXPECT_EQ(number_range(n).max, std::numeric_limits<double>::max());
}

// ---- files: imports, saved and example addons ----

const char* kWeather = R"({"id":"weather","name":"Weather","version":"2.0","deck":{"theme":"t.css","extra_css":"--x: 1;",
"clock":"c.json","sounds":{"click":"s/click.wav"}},"daemon":{"actions":[{"id":"ping","label":"Ping"}]},
"settings":[{"key":"city","default":"Kyiv"},{"key":"n","kind":"number","default":3},{"key":"keep","kind":"bool","default":true}]})";

// Writes every file that the kWeather manifest names, at the same relative paths, and returns the
// folder so that a caller can create and keep it in one statement.
fs::path write_weather(const fs::path& folder) {
  write_file(folder / "addon.json", kWeather);
  write_file(folder / "t.css", ":root { --accent: #ff0000; }");
  write_file(folder / "c.json", R"({"style":"flip","caption":"from addon"})");
  write_file(folder / "s/click.wav", "RIFF");
  return folder;
}

// Gives each test its own home folder and app with a fixed local time. The home is declared before
// the app because members are built in order and destroyed in reverse: the app must not start
// before the temporary home is in place, nor outlive it.
struct AddonsFiles : ::testing::Test {
  TempHome home;
  test::AppFixture f;
  AddonsFiles() {
    f.app.lang = UiLang::English;
    // Stops the clock at 07:05:09 on 1 January 2026 (tm_year counts from 1900, and tm_mon stays
    // 0). Names of saved addons contain this time, so the tests can spell them out.
    f.app.services.local_time = [] {
      std::tm t{};
      t.tm_hour = 7;
      t.tm_min = 5;
      t.tm_sec = 9;
      t.tm_year = 126;
      t.tm_mday = 1;
      return std::optional<std::tm>(t);
    };
  }
  fs::path addons() const { return addons_dir(); }
  // Gives an empty string when no toast is shown, so the text can be compared without a separate
  // check.
  std::string toast() const { return f.app.toast ? f.app.toast->text : ""; }
  // A missing addon is recorded as a failure, but the test goes on with an empty one instead of
  // reading an empty optional.
  InstalledAddon listed(std::string_view id) const {
    auto a = find_installed_addon(id);
    EXPECT_TRUE(a) << id;
    return a.value_or(InstalledAddon{});
  }
};

TEST_F(AddonsFiles, ImportDispatchesByKindAndExtension) {
  const fs::path h = home.home();
  write_file(h / "t.CSS", ":root { --bg: #000; }");
  write_file(h / "note.txt", "x");
  // To the filesystem library a name like this is all stem and no extension, so it is refused like
  // any unsupported file.
  write_file(h / ".hidden", "x");
  write_file(h / "m.json", R"({"id":"lone","name":"Lone"})");
  write_file(h / "p.zip", *zip_package_bytes({{"addon.json", R"({"id":"zipped","name":"Zipped"})"}}));
  write_weather(h / "folder");
  // Opening a named pipe for reading normally blocks until a writer appears. The import has to
  // notice that this is not a regular file, or the test would hang here.
  ASSERT_EQ(::mkfifo((h / "x.vtladdon").c_str(), 0600), 0);

  struct Case {
    std::string typed;
    std::string id;     // on success
    std::string error;  // on failure
  } cases[] = {
      {"~/missing", "", "нет такого пути: " + (h / "missing").string()},
      {" ~/t.CSS ", "t", ""},
      {(h / "p.zip").string(), "zipped", ""},
      {"~/m.json", "lone", ""},
      {"~/folder", "weather", ""},
      {"~/note.txt", "", "поддерживаются папка, addon.json, .css и .vtladdon/.zip"},
      {"~/.hidden", "", "поддерживаются папка, addon.json, .css и .vtladdon/.zip"},
      {"~/x.vtladdon", "", (h / "x.vtladdon").string() + ": not a regular file or over 32 MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    auto r = import_addon(c.typed, h, UiLang::English);
    // An empty id marks the cases that must fail. The ASSERT lines keep error() and the result
    // from being read on the wrong outcome.
    if (c.id.empty()) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), c.error);
    } else {
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ(r->manifest.id, c.id);
    }
  }
  // A bare CSS file brings no manifest, so the addon gets its id and name from the file name
  // without the extension.
  EXPECT_EQ(listed("t").manifest.name, "t");
  // Without a home folder "~/" stays as typed.
  EXPECT_FALSE(import_addon("~/t.CSS", std::nullopt, UiLang::English));
}

TEST_F(AddonsFiles, ImportTapSwitchesTheAddonOnAndEmptiesTheField) {
  write_weather(home.home() / "w");
  f.app.addons.import_path_input = "~/w";
  apply_addons_page_taps(f.app, {}, AddonsPageTaps{.import = true}, f.clock.now());
  EXPECT_EQ(toast(), "addon installed: Weather");
  // One import tap does several things: it installs, switches the addon on, stores the defaults of
  // its settings and empties the path field. The city value checked next comes from the manifest's
  // default.
  EXPECT_EQ(f.app.config.addons.enabled, std::vector<std::string>{"weather"});
  EXPECT_EQ(get_addon_setting(f.app.config.addons.values, "weather", "city"), "Kyiv");
  EXPECT_TRUE(f.app.addons.import_path_input.empty());

  f.app.addons.import_path_input = "~/nothing";
  apply_addons_page_taps(f.app, {}, AddonsPageTaps{.import = true}, f.clock.now());
  EXPECT_EQ(toast(), "addon: нет такого пути: " + (home.home() / "nothing").string());
  // After a failure the typed path stays in the field.
  EXPECT_EQ(f.app.addons.import_path_input, "~/nothing");
}

TEST_F(AddonsFiles, ExampleManifestIsTheGoldenOne) {
  apply_addons_page_taps(f.app, {}, AddonsPageTaps{.example = true}, f.clock.now());
  const fs::path file = addons() / "example" / "addon.json";
  EXPECT_EQ(toast(), "example: " + file.string());
  // Parsed values are compared, so key order and spacing do not matter. Empty strings, empty lists
  // and nulls do: a field left out of the written file would fail the comparison.
  const json written = json::parse(read_file(file));
  const json golden = json::parse(R"({
    "id": "example", "name": "Example addon", "version": "1.0.0", "author": "you",
    "description": "Tiles, a theme and a daemon action in one file.", "homepage": "", "scope": "both",
    "deck": {"theme": "", "clock": "", "extra_css": "", "sounds": {},
             "tiles": [{"title": "Open the site", "subtitle": "a deck-side tile", "icon": "\ue8b6",
                        "accent": "#3fd2ff", "action": {"kind": "url", "url": "https://example.com"}}]},
    "daemon": {"actions": [{"id": "notify", "label": "Send a test notification",
                            "description": "runs on the computer", "confirm": false,
                            "action": {"kind": "shell", "command": "notify-send vantilane 'hello from an addon, {name}'"}}]},
    "settings": [{"key": "name", "label": "Your name", "kind": "text", "default": "deck", "options": [],
                  "min": null, "max": null, "hint": ""}]})");
  EXPECT_EQ(written, golden) << written.dump(2);
  EXPECT_TRUE(f.app.config.addons.enabled.empty());  // the example is not switched on
}

TEST_F(AddonsFiles, SavedThemeAndClockNames) {
  f.app.config.device_name = "Steam Deck";
  f.app.config.style.css = ":root { --bg: #123456; }";
  apply_addons_page_taps(f.app, {}, AddonsPageTaps{.save_theme = true}, f.clock.now());
  EXPECT_EQ(toast(), "theme saved as an addon");
  // The id is the device name in lower case with a dash for the space, followed by the time. The
  // manifest's name keeps the original spelling.
  const InstalledAddon theme = listed("steam-deck-07-05-09");
  EXPECT_EQ(theme.manifest.name, "Steam Deck-07-05-09");
  EXPECT_EQ(theme.manifest.description, "тема, сохранённая из приложения");
  EXPECT_EQ(theme.manifest.scope, "deck");
  EXPECT_EQ(read_file(theme.folder / "theme.css"), f.app.config.style.css);

  // The same second again replaces the first, leaving nothing of it behind.
  write_file(theme.folder / "old.txt", "x");
  // Different CSS shows that the second save really rewrites the theme file. Since the clock
  // stands still, both saves get the same id and therefore the same folder.
  f.app.config.style.css = ":root { --bg: #654321; }";
  apply_addons_page_taps(f.app, {}, AddonsPageTaps{.save_theme = true}, f.clock.now());
  EXPECT_EQ(read_file(theme.folder / "theme.css"), f.app.config.style.css);
  EXPECT_FALSE(fs::exists(theme.folder / "old.txt"));

  apply_addons_page_taps(f.app, {}, AddonsPageTaps{.save_clock = true}, f.clock.now());
  EXPECT_EQ(toast(), "clock saved as an addon");
  EXPECT_EQ(listed("clock-07-05-09").manifest.name, "clock-07-05-09");
  // The theme was saved twice under one id yet is listed once, so switching on does not add
  // duplicates.
  EXPECT_EQ(f.app.config.addons.enabled, (std::vector<std::string>{"steam-deck-07-05-09", "clock-07-05-09"}));
}

// ---- switch, theme, clock, action ----

TEST_F(AddonsFiles, SwitchOnSeedsAndTakesOverSoundsOffOnlyDropsTheFlag) {
  write_weather(addons() / "weather");
  const InstalledAddon w = listed("weather");
  // The manifest's default for this key is true. Storing false first shows that seeding fills in
  // missing values and leaves chosen ones alone.
  set_addon_setting(f.app.config.addons.values, "weather", "keep", false);
  AddonsPageTaps on;
  // The index refers to the addon list passed along with the taps, here the single entry w.
  on.cards.push_back({.index = 0, .switched = true, .on = true});
  apply_addons_page_taps(f.app, {w}, on, f.clock.now());
  EXPECT_EQ(f.app.config.addons.enabled, std::vector<std::string>{"weather"});
  EXPECT_EQ(get_addon_setting(f.app.config.addons.values, "weather", "city"), "Kyiv");
  EXPECT_EQ(get_addon_setting(f.app.config.addons.values, "weather", "keep"), false);
  // The manifest gives a path relative to the addon; the config receives it joined to the addon's
  // folder.
  EXPECT_EQ(f.app.config.sound.click, (w.folder / "s/click.wav").string());
  ASSERT_FALSE(f.saves.empty());
  EXPECT_FALSE(f.app.toast);

  // Switching off is checked against a copy of the whole config in which only the enabled list is
  // cleared. The seeded settings and the click sound taken over earlier must therefore still be
  // there.
  const DeckConfig before = f.app.config;
  AddonsPageTaps off;
  off.cards.push_back({.index = 0, .switched = true, .on = false});
  apply_addons_page_taps(f.app, {w}, off, f.clock.now());
  DeckConfig expected = before;
  expected.addons.enabled.clear();
  EXPECT_EQ(f.app.config, expected);
}

TEST_F(AddonsFiles, ApplyThemeAndClock) {
  write_weather(addons() / "weather");
  const InstalledAddon w = listed("weather");
  // Values other than those expected below, so that the checks can tell a reset from fields that
  // were never touched.
  f.app.config.style.radius = 7;
  f.app.config.style.grid = false;
  AddonsPageTaps taps;
  taps.cards.push_back({.index = 0, .apply_theme = true});
  apply_addons_page_taps(f.app, {w}, taps, f.clock.now());
  const ThemeCfg& s = f.app.config.style;
  // The theme file comes first and the manifest's extra CSS follows on a new line, where it can
  // override earlier rules of equal weight.
  EXPECT_EQ(s.css, ":root { --accent: #ff0000; }\n--x: 1;");
  // Applying a theme also resets the radius and the grid settings, so the look does not mix with
  // the previous style.
  EXPECT_EQ(s.radius, 0.0f);
  EXPECT_TRUE(s.grid);
  EXPECT_EQ(s.grid_step, 32.0f);
  EXPECT_EQ(s.grid_alpha, 9.0f);
  // The text in the CSS editor has to follow the config, or it would still show the old theme.
  EXPECT_EQ(f.app.look.css_edit_text, s.css);
  EXPECT_EQ(toast(), "theme applied");

  // Replaces the whole card list, so the theme tap is not carried out a second time.
  taps.cards = {{.index = 0, .apply_clock = true}};
  apply_addons_page_taps(f.app, {w}, taps, f.clock.now());
  EXPECT_EQ(f.app.config.clock.style, "flip");
  EXPECT_EQ(f.app.config.clock.caption, "from addon");
  EXPECT_EQ(toast(), "clock applied");
  EXPECT_EQ(f.saves.back().clock.caption, "from addon");
}

TEST_F(AddonsFiles, ActionTapSendsOneRemoteCommand) {
  test::FakeDaemon daemon;
  f.app.config.hosts[0].url = daemon.base();
  // The addon exists only in memory; sending an action needs the manifest and no files on disk.
  InstalledAddon w{addons() / "weather", *parse_addon_manifest(kWeather)};
  AddonsPageTaps taps;
  // The number is a position in the manifest's daemon actions, so 0 is "ping".
  taps.cards.push_back({.index = 0, .action = 0});
  apply_addons_page_taps(f.app, {w}, taps, f.clock.now());
  // The tap returns before the request has necessarily arrived, so the fake daemon is polled. The
  // limit of 10 s only matters when nothing is sent.
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!daemon.last("POST", "/api/v1/remote") && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(10ms);
  auto sent = daemon.last("POST", "/api/v1/remote");
  ASSERT_TRUE(sent);
  EXPECT_EQ(json::parse(sent->body).at("command"), "addon:weather:ping");

  // An id the command could not carry sends nothing.
  w.manifest.daemon.actions[0].id = "a:b";
  // Forgets the first request, so the emptiness check below concerns this tap alone.
  daemon.clear_requests();
  apply_addons_page_taps(f.app, {w}, taps, f.clock.now());
  EXPECT_EQ(toast(), "invalid action name: a:b");
  // Leaves time for a wrongly sent request to arrive; checking at once could pass too early.
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(daemon.requests().empty());
}

// ---- export and removal ----

TEST_F(AddonsFiles, ExportPutsTheManifestFirstAndKeepsNestedOnes) {
  const fs::path folder = write_weather(addons() / "weather");
  write_file(folder / "sub/addon.json", "{\"nested\":true}");
  // Following this link would lead back into the same folder again and again. The expected names
  // below contain nothing from under it.
  fs::create_directory_symlink(folder, folder / "sub/loop");  // a link back up
  export_addon_folder(f.app, "weather", f.clock.now());
  const fs::path file = export_dir() / "weather-2.0.vtladdon";
  EXPECT_EQ(toast(), "exported: " + file.string());
  const auto entries = test::read_zip_entries(file);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].name, "addon.json");
  // The manifest is packed byte for byte, not parsed and written out again.
  EXPECT_EQ(entries[0].bytes, kWeather);
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  // Folders are listed in no fixed order, so the names are sorted before the comparison. The first
  // stays out of the sort because its position is part of what is tested.
  std::sort(names.begin() + 1, names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"addon.json", "c.json", "s/click.wav", "sub/addon.json", "t.css"}));

  export_addon_folder(f.app, "nothing", f.clock.now());
  EXPECT_EQ(toast(), "аддон nothing не найден");
}

TEST_F(AddonsFiles, ExportFileNamesAndTheFileLimit) {
  AddonManifest m;
  m.id = "..";
  m.version = "  ";
  // Nothing usable is left of the id "..", so the name falls back to "addon", and a blank version
  // becomes 1.0.0. The dots therefore never reach the path.
  EXPECT_EQ(export_file_name(m), "addon-1.0.0.vtladdon");
  m.id = " My Addon ";
  m.version = " 2.1 ";
  // Both parts are trimmed, and the id is put in lower case with a dash for its inner space.
  EXPECT_EQ(export_file_name(m), "my-addon-2.1.vtladdon");

  const fs::path folder = addons() / "big";
  write_file(folder / "addon.json", R"({"id":"big","name":"Big"})");
  // Together with addon.json this makes 513 files, which is still accepted. The next one, f512,
  // brings it to 514 and the export is refused.
  for (int i = 0; i < 512; ++i) write_file(folder / ("f" + std::to_string(i)), "x");
  // The package is written outside the addon folder, so it cannot be counted or packed as one of
  // its files.
  const fs::path out = home.root() / "big.vtladdon";
  EXPECT_TRUE(export_addon_package(listed("big"), out, UiLang::English));
  write_file(folder / "f512", "x");
  auto refused = export_addon_package(listed("big"), out, UiLang::English);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "в пакете слишком много файлов");
}

TEST_F(AddonsFiles, RemoveDeletesTheListedFolderWhateverItsName) {
  // The folder name differs from the id on purpose: removal has to use the folder found by the
  // listing, not one built from the id.
  write_weather(addons() / "Not The Id");
  const fs::path outside = home.root() / "elsewhere";
  write_file(outside / "addon.json", R"({"id":"linked","name":"Linked"})");
  fs::create_directory_symlink(outside, addons() / "linked");
  // "weather" is listed twice, and removal has to drop both entries while keeping the order of the
  // others.
  f.app.config.addons.enabled = {"weather", "x", "weather", "linked"};
  set_addon_setting(f.app.config.addons.values, "weather", "city", "Lviv");

  remove_addon_folder(f.app, listed("weather"), f.clock.now());
  EXPECT_EQ(toast(), "addon removed");
  EXPECT_FALSE(fs::exists(addons() / "Not The Id"));
  EXPECT_EQ(f.app.config.addons.enabled, (std::vector<std::string>{"x", "linked"}));
  EXPECT_FALSE(f.app.config.addons.values.contains("weather"));

  remove_addon_folder(f.app, listed("linked"), f.clock.now());
  // Looks at the link itself rather than its target. A plain exists() follows links, so it would
  // also report false for a link left behind with its target gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(addons() / "linked")));
  EXPECT_TRUE(fs::exists(outside / "addon.json"));  // the link's target is not the deck's
  EXPECT_EQ(f.app.config.addons.enabled, std::vector<std::string>{"x"});
}

TEST_F(AddonsFiles, AFailedRemoveChangesNothingAndSaysSo) {
  write_weather(addons() / "weather");
  const InstalledAddon w = listed("weather");
  f.app.config.addons.enabled = {"weather"};
  // Without write permission here, the entry "weather" cannot be removed from the addons folder.
  // Files inside weather could still be deleted, though, so a removal that emptied the folder
  // first would leave a damaged addon; the last check on addon.json guards against that.
  ASSERT_EQ(::chmod(addons().c_str(), 0500), 0);
  {
    // Root ignores permission bits, so the removal would succeed there. This object takes that
    // privilege away until the end of the block.
    test::WithoutFileOverride as_user;
    ASSERT_TRUE(as_user.ok());
    remove_addon_folder(f.app, w, f.clock.now());
  }
  ::chmod(addons().c_str(), 0700);
  // A missing toast is read as Info, so the check also fails if no message appears at all.
  EXPECT_EQ(f.app.toast ? f.app.toast->kind : ToastKind::Info, ToastKind::Error);
  EXPECT_NE(toast(), "addon removed");
  EXPECT_EQ(f.app.config.addons.enabled, std::vector<std::string>{"weather"});
  EXPECT_TRUE(fs::exists(w.folder / "addon.json"));

  // A folder outside the addons folder is never the deck's to delete.
  InstalledAddon stray{home.root() / "stray", w.manifest};
  // The folder has to exist; otherwise the refusal could be mistaken for a failure to find it.
  fs::create_directories(stray.folder);
  EXPECT_FALSE(remove_addon_folder_of(stray));
  EXPECT_TRUE(fs::exists(stray.folder));
}

// ---- store taps ----

TEST_F(AddonsFiles, StoreAddDuplicateAndRemoveTaps) {
  f.app.addons.store_link_input = "http://127.0.0.1:9/store/";
  apply_addons_page_taps(f.app, {}, AddonsPageTaps{.link = true}, f.clock.now());
  // The address is stored without its trailing slash, which is what lets the second attempt below
  // be recognised as a duplicate.
  EXPECT_EQ(f.app.config.addons.repos, std::vector<std::string>{"http://127.0.0.1:9/store"});
  EXPECT_TRUE(f.app.addons.store_link_input.empty());
  EXPECT_TRUE(f.app.addons.store_busy);  // refreshed at once
  EXPECT_EQ(f.saves.back().addons.repos, f.app.config.addons.repos);

  // Clears the flag left by the refresh that the first add started, so the duplicate tap begins
  // from an idle state.
  f.app.addons.store_busy = false;
  f.app.addons.store_link_input = "http://127.0.0.1:9/store";
  apply_addons_page_taps(f.app, {}, AddonsPageTaps{.link = true}, f.clock.now());
  EXPECT_EQ(toast(), "store already added");
  // A refused link stays in the field, while an accepted one empties it.
  EXPECT_EQ(f.app.addons.store_link_input, "http://127.0.0.1:9/store");

  f.app.addons.store_link_input = "127.0.0.1:9/store";
  apply_addons_page_taps(f.app, {}, AddonsPageTaps{.link = true}, f.clock.now());
  EXPECT_EQ(toast(), "a http:// or https:// link is required");
  EXPECT_EQ(f.app.addons.store_link_input, "127.0.0.1:9/store");

  // Sets a refresh time so that its disappearance can be observed. With the time gone,
  // store_refresh_due reports a refresh as due whenever stores remain, instead of waiting out the
  // ten minutes.
  f.app.addons.store_refreshed_at = f.clock.now();
  AddonsPageTaps remove;
  remove.remove_store = "http://127.0.0.1:9/store";
  apply_addons_page_taps(f.app, {}, remove, f.clock.now());
  EXPECT_TRUE(f.app.config.addons.repos.empty());
  EXPECT_FALSE(f.app.addons.store_refreshed_at);
  // The removal must also reach the saved config, not only the one in memory.
  EXPECT_TRUE(f.saves.back().addons.repos.empty());
}

}  // namespace
}  // namespace vtl
