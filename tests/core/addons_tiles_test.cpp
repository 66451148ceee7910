// The home tiles addons declare: reading them from the manifest, the
// listing's refusal of odd manifest files, and the filling of setting values
// into the tiles' actions.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>

#include "addons/addon_tiles.hpp"
#include "support/temp_env.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::TempHome;
using test::write_file;

// Writes the manifest under the addons folder of whatever config home is current, so a test must
// hold a TempHome before it calls this.
void add_addon(const std::string& folder, const std::string& manifest) {
  write_file(addons_dir() / folder / "addon.json", manifest);
}

// One manifest shows both forms a tile may take, an object with named fields and an array with the
// values in field order. Fields left out become empty texts and an action of kind None, as the
// "bare" tile shows.
TEST(AddonTiles, ReadFromTheManifestWithDefaults) {
  auto m = parse_addon_manifest(R"({"deck":{"tiles":[
      {"title":"Lamp","subtitle":"desk","icon":"💡","accent":"#ff0000",
       "action":{"kind":"ha","domain":"light","service":"toggle","entity":"light.desk"}},
      {"title":"bare"},
      ["T","S","I","A",{"kind":"page","page":"clock"}]]}})");
  ASSERT_TRUE(m.ok()) << m.error();
  ASSERT_EQ(m->deck.tiles.size(), 3u);
  const AddonTile& lamp = m->deck.tiles[0];
  EXPECT_EQ(lamp.icon, "💡");
  EXPECT_EQ(lamp.accent, "#ff0000");
  ASSERT_TRUE(lamp.action.is<Action::Ha>());
  // The action names no host and no data: the first stays unset and the second reads as JSON null,
  // not as an empty object.
  EXPECT_FALSE(lamp.action.get_if<Action::Ha>()->host);
  EXPECT_TRUE(lamp.action.get_if<Action::Ha>()->data.is_null());
  EXPECT_EQ(m->deck.tiles[1], (AddonTile{"bare", "", "", "", Action::None{}}));
  EXPECT_EQ(m->deck.tiles[2], (AddonTile{"T", "S", "I", "A", Action::Page{"clock"}}));
  // The deck record in its array form: tiles are its third value.
  auto arr = parse_addon_manifest(R"({"deck":["", "", [{"title":"x"}]]})");
  ASSERT_TRUE(arr.ok()) << arr.error();
  EXPECT_EQ(arr->deck.tiles.at(0).title, "x");
}

// A single bad tile fails the whole manifest; it is not dropped with the rest kept. The cases are
// tiles that are no list, a title that is no text, an unknown action kind, a shell action without
// its command, and a key given twice.
TEST(AddonTiles, BrokenTilesBreakTheManifest) {
  for (const char* bad : {R"({"deck":{"tiles":{}}})", R"({"deck":{"tiles":[{"title":1}]}})",
                          R"({"deck":{"tiles":[{"action":{"kind":"teleport"}}]}})",
                          R"({"deck":{"tiles":[{"action":{"kind":"shell"}}]}})",
                          R"({"deck":{"tiles":[{"title":"a","title":"b"}]}})"}) {
    auto m = parse_addon_manifest(bad);
    EXPECT_FALSE(m.ok()) << bad;
  }
  auto m = parse_addon_manifest("{\"deck\":{\"tiles\":[\n{\"action\":{\"kind\":\"teleport\"}}]}}");
  ASSERT_FALSE(m.ok());
  EXPECT_NE(m.error().find(" at line 2 column"), std::string::npos) << m.error();
}

TEST(AddonListing, SkipsManifestsThatAreNoSmallRegularFile) {
  TempHome home;
  add_addon("good", R"({"id":"good","name":"good"})");
  fs::create_directories(addons_dir() / "fifo");
  // Opening a pipe for reading waits for a writer, and none comes here. The listing has to find
  // out what kind of file it is before it opens it, or this test would hang.
  ASSERT_EQ(::mkfifo((addons_dir() / "fifo" / "addon.json").c_str(), 0600), 0);
  fs::create_directories(addons_dir() / "folder" / "addon.json");
  // The name alone is as long as the cap, so the keys and quotes around it push the file over.
  add_addon("big", R"({"id":"big","name":")" + std::string(kMaxManifestBytes, 'x') + R"("})");
  // The JSON around the filler takes 31 bytes, 29 before it and 2 after, so the file is exactly
  // kMaxManifestBytes long. The cap itself is still allowed, and the next check guards the sum if
  // the text is edited.
  add_addon("limit", R"({"id":"limit","description":")" + std::string(kMaxManifestBytes - 31, 'x') + R"("})");
  ASSERT_EQ(fs::file_size(addons_dir() / "limit" / "addon.json"), kMaxManifestBytes);
  fs::create_directories(addons_dir() / "linked");
  fs::create_symlink(addons_dir() / "good" / "addon.json", addons_dir() / "linked" / "addon.json");
  std::vector<std::string> ids;
  for (const auto& a : list_installed_addons()) ids.push_back(a.manifest.id);
  std::sort(ids.begin(), ids.end());
  // "good" appears twice because the link to its manifest is followed and ids are not made unique.
  // The ids are sorted first so that the test does not depend on the order of the listing.
  EXPECT_EQ(ids, (std::vector<std::string>{"good", "good", "limit"}));
}

// The time is passed in, so the test steps over the one second limit without sleeping. At 999 ms
// the old list of one addon is still given; at 1000 ms the folder is read again and shows two.
TEST(AddonListing, CachedForASecondUnlessForgotten) {
  TempHome home;
  // The cache outlives a single test, so it is emptied before the first read and again at the end.
  forget_addon_listing();
  const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  add_addon("a", R"({"id":"a"})");
  EXPECT_EQ(list_installed_addons_cached(t0)->size(), 1u);
  add_addon("b", R"({"id":"b"})");
  EXPECT_EQ(list_installed_addons_cached(t0 + std::chrono::milliseconds(999))->size(), 1u);
  EXPECT_EQ(list_installed_addons_cached(t0 + std::chrono::seconds(1))->size(), 2u);
  add_addon("c", R"({"id":"c"})");
  forget_addon_listing();
  EXPECT_EQ(list_installed_addons_cached(t0 + std::chrono::seconds(1))->size(), 3u);
  add_addon("d", R"({"id":"d"})");
  // The last read was at t0 plus one second, so this call lies before it. Taking the negative age
  // for a fresh one would keep the old list of three.
  EXPECT_EQ(list_installed_addons_cached(t0)->size(), 4u) << "a clock that went back reads again";
  {
    TempHome other;  // another config home is another folder
    EXPECT_TRUE(list_installed_addons_cached(t0)->empty());
  }
  forget_addon_listing();
}

// Texts come without quotes, null becomes an empty text, 5.0 keeps its fraction and a list is
// written as compact JSON. Six settings thus give twelve entries, and an addon without values
// gives none.
TEST(AddonTemplateVars, EachValueUnderItsKeyAndUnderSettings) {
  std::map<std::string, std::map<std::string, json>> values;
  values["clock"] = {{"name", "deck"}, {"n", 3}, {"on", false}, {"z", nullptr}, {"f", 5.0},
                     {"list", json::array({1, "a"})}};
  const auto vars = addon_template_vars(values, "clock");
  const std::map<std::string, std::string> want = {
      {"name", "deck"}, {"n", "3"}, {"on", "false"}, {"z", ""}, {"f", "5.0"}, {"list", R"([1,"a"])"},
      {"settings.name", "deck"}, {"settings.n", "3"}, {"settings.on", "false"}, {"settings.z", ""},
      {"settings.f", "5.0"}, {"settings.list", R"([1,"a"])"}};
  EXPECT_EQ(vars, want);
  EXPECT_TRUE(addon_template_vars(values, "other").empty());
}

TEST(FillJsonTemplates, EveryTextAtAnyDepthKeysUntouched) {
  const TemplateVars vars{{"room", "kitchen"}};
  const json in = json::parse(R"({"{room}": "{room}", "n": 1, "b": true, "z": null,
                                  "deep": [[{"x": ["at {room}", 2.5]}]]})");
  const json want = json::parse(R"({"{room}": "kitchen", "n": 1, "b": true, "z": null,
                                    "deep": [[{"x": ["at kitchen", 2.5]}]]})");
  EXPECT_EQ(fill_json_templates(in, vars), want);
  EXPECT_EQ(fill_json_templates(json("{room}"), {}), json("{room}"));
}

// Only the fields that carry free content are filled. The first value of Remote, the first three
// of Ha, the method and header names of Http and the page name stay as written, and so does a
// placeholder with no value, such as {other}.
TEST(FillActionTemplates, PerKind) {
  const TemplateVars vars{{"room", "kitchen"}, {"settings.room", "kitchen"}};
  const std::string r = "{room}";
  struct Case {
    Action in, want;
  } cases[] = {
      {Action::Shell{"say " + r}, Action::Shell{"say kitchen"}},
      {Action::Shell{"say {settings.room} {other}"}, Action::Shell{"say kitchen {other}"}},
      {Action::Launch{r}, Action::Launch{"kitchen"}},
      {Action::Media{r}, Action::Media{"kitchen"}},
      {Action::Key{r}, Action::Key{"kitchen"}},
      {Action::Url{"http://x/" + r}, Action::Url{"http://x/kitchen"}},
      {Action::Remote{r, r}, Action::Remote{r, "kitchen"}},
      {Action::Ha{r, r, r, "light." + r, json{{"area", r}}},
       Action::Ha{r, r, r, "light.kitchen", json{{"area", "kitchen"}}}},
      {Action::Http{r, "http://h/" + r, {{r, r}}, r}, Action::Http{r, "http://h/kitchen", {{r, "kitchen"}}, "kitchen"}},
      {Action::Page{r}, Action::Page{r}},
      {Action::Volume{5}, Action::Volume{5}},
      {Action::None{}, Action::None{}},
  };
  for (const auto& c : cases) EXPECT_EQ(fill_action_templates(c.in, vars), c.want) << c.in.kind();
}

TEST(EnabledAddonTiles, ExactIdsListingOrderAndFilling) {
  auto addon = [](std::string id, std::string name, std::vector<AddonTile> tiles) {
    InstalledAddon a;
    a.manifest.id = std::move(id);
    a.manifest.name = std::move(name);
    a.manifest.deck.tiles = std::move(tiles);
    return a;
  };
  const std::vector<InstalledAddon> installed = {
      addon("a", "Alpha",
            {{"a1", "", "", "", Action::Shell{"echo {room}"}}, {"a2 {room}", "in {settings.room}", "", "", Action::None{}}}),
      addon("b", "", {{"b1 {room}", "", "", "", Action::Shell{"echo {room}"}}}),
      addon("c", "Gamma", {{"c1", "", "", "", Action::None{}}}),
  };
  AddonsCfg cfg;
  // The order here has no effect: the tiles follow the installed list, so those of "a" come before
  // that of "b". "C" does not match "c" because ids are compared exactly, and "missing" is passed
  // over, which leaves 2 + 1 tiles.
  cfg.enabled = {"b", "a", "C", "missing"};
  cfg.values["a"]["room"] = "kitchen";
  const auto tiles = enabled_addon_tiles(installed, cfg);
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_EQ(tiles[0].tile.title, "a1");
  EXPECT_EQ(tiles[0].addon_name, "Alpha");
  EXPECT_EQ(tiles[0].action, Action(Action::Shell{"echo kitchen"}));
  EXPECT_EQ(tiles[1].tile.title, "a2 kitchen");
  EXPECT_EQ(tiles[1].tile.subtitle, "in kitchen");
  EXPECT_EQ(tiles[2].addon_name, "");
  EXPECT_EQ(tiles[2].tile.title, "b1 {room}") << "no values: the texts as written";
  EXPECT_EQ(tiles[2].action, Action(Action::Shell{"echo {room}"})) << "no values: the action as written";
}

}  // namespace
}  // namespace vtl
