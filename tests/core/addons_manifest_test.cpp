/*
 * Follows the add-on manifest from text to struct and back, then the files and values that hang on
 * it. Parsing is checked in both record forms, for exact error texts with positions and for the
 * depth limit on setting defaults; writing is checked byte for byte and by parsing the result
 * again. The file tests work under a TempHome, and the clock test finds its add-ons by id before
 * loading their clocks. Id clean-up and setting values are checked in memory.
 */
#include <gtest/gtest.h>

#include "addons/addons.hpp"
#include "config/settings_limits.hpp"
#include "support/temp_env.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using test::TempHome;
using test::write_file;

TEST(AddonManifestReader, WholeManifestInObjectAndArrayForms) {
  // The two settings show the same record in both forms. The array one runs key, label, kind,
  // default, options, min, max, hint, so null lands on min, 9 on max and "pick" on hint.
  auto m = parse_addon_manifest(R"({
    "id": "moon", "name": "Moon", "homepage": "https://x",
    "deck": {"sounds": {"click": "c.wav", "back": "b.wav"}, "clock": "clock.json"},
    "daemon": {"actions": [{"id": "a", "label": "A", "confirm": true, "action": {"kind": "none"}}]},
    "settings": [{"key": "k", "kind": "number", "default": 5, "min": 1, "options": ["x"]},
                 ["room", "Room", "choice", "hall", ["hall", "bed"], null, 9, "pick"]]
  })");
  ASSERT_TRUE(m.ok()) << m.error();
  EXPECT_EQ(m->homepage, "https://x");
  EXPECT_EQ(m->deck.sounds, (std::map<std::string, std::string>{{"back", "b.wav"}, {"click", "c.wav"}}));
  ASSERT_EQ(m->daemon.actions.size(), 1u);
  EXPECT_TRUE(m->daemon.actions[0].confirm);
  ASSERT_EQ(m->settings.size(), 2u);
  // A default keeps the JSON type it was written with: a number here, a string in the next
  // setting.
  EXPECT_EQ(m->settings[0].default_value, 5);
  EXPECT_EQ(m->settings[0].min, 1.0);
  // A missing max stays unset instead of turning into 0, so "no limit" and "a limit of 0" can be
  // told apart.
  EXPECT_FALSE(m->settings[0].max.has_value());
  EXPECT_TRUE(m->settings[0].hint.empty());
  EXPECT_EQ(m->settings[1].default_value, "hall");
  EXPECT_EQ(m->settings[1].max, 9.0);
  EXPECT_EQ(m->settings[1].hint, "pick");

  // The empty object is a manifest with every default.
  auto empty = parse_addon_manifest("{}");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, AddonManifest{});
  EXPECT_TRUE(empty->settings.empty());
}

TEST(AddonManifestReader, ErrorsNameTheRecordAndThePlace) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"{\"name\": \"a\",\n \"name\": \"b\"}", "duplicate field `name` at line 2 column 7"},
      {"null", "invalid type: null, expected struct AddonManifest at line 1 column 4"},
      {R"({"deck": 5})", "invalid type: integer `5`, expected struct DeckAddon at line 1 column 10"},
      {R"({"daemon": "x"})", "invalid type: string \"x\", expected struct DaemonAddon at line 1 column 14"},
      {R"({"settings": [true]})", "invalid type: boolean `true`, expected struct AddonField at line 1 column 18"},
      {R"({"daemon": {"actions": [1]}})", "invalid type: integer `1`, expected struct AddonAction at line 1 column 25"},
      {R"({"deck": {"tiles": [null]}})", "invalid type: null, expected struct AddonTile at line 1 column 24"},
      {"{} x", "trailing characters at line 1 column 4"},
  };
  for (const Case& c : cases) {
    auto m = parse_addon_manifest(c.text);
    ASSERT_FALSE(m.ok()) << c.text;
    EXPECT_EQ(m.error(), c.error) << c.text;
  }
  // A record in array form lacking trailing values takes their defaults;
  // one with too many is refused.
  auto short_form = parse_addon_manifest(R"(["x", "X"])");
  ASSERT_TRUE(short_form.ok()) << short_form.error();
  EXPECT_EQ(short_form->name, "X");
  EXPECT_FALSE(parse_addon_manifest(R"(["","","","","","","","{}",{},[],1])").ok());
}

// A setting's default ends up four levels deeper in deck.json: nested
// deeper than the settings can hold it is refused where the reader itself
// would stop, in object and array form alike, and one level less reads.
TEST(AddonManifestReader, ADefaultTheSettingsCannotHoldIsRefused) {
  // nested(2) is "[[]]": arrays one inside the other, the innermost empty.
  auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  // In both forms three containers enclose the default: the manifest, the settings list and the
  // record. The default replaces the first % in the text, so no other % may come before it.
  for (const char* form : {R"({"settings": [{"key": "k", "default": %}]})", R"(["", "", "", "", "", "", "",
 {}, {}, [["k", "", "", %]]])"}) {
    auto with = [&](std::size_t levels) {
      std::string text = form;
      return text.replace(text.find('%'), 1, nested(levels));
    };
    // The deepest default that still reads; one more pair of brackets must fail.
    auto fits = parse_addon_manifest(with(kAddonValueDepth));
    ASSERT_TRUE(fits.ok()) << fits.error();
    const std::string deep = with(kAddonValueDepth + 1);
    auto refused = parse_addon_manifest(deep);
    ASSERT_FALSE(refused.ok());
    // find() gives the offset where the run of brackets starts; adding its length gives the number
    // of bytes up to and including the innermost one, which position_suffix turns into line and
    // column. The brackets around the default form shorter runs, so the search cannot stop at
    // them.
    const std::size_t innermost = deep.find(std::string(kAddonValueDepth + 1, '[')) + kAddonValueDepth + 1;
    EXPECT_EQ(refused.error(), "recursion limit exceeded" + json::position_suffix(deep, static_cast<std::uint32_t>(innermost)));
  }
  // The checks above follow the constant wherever it goes, so its value is pinned separately.
  EXPECT_EQ(kAddonValueDepth, 124u) << "the manifest reader alone would take 125";
}

TEST(AddonManifestWriter, EveryKeyInOrderAndRoundTrip) {
  AddonManifest m;
  m.id = "moon";
  m.name = "Луна";
  // Given as b, a but written as a, b, because the sounds are held in a sorted map.
  m.deck.sounds = {{"b", "b.wav"}, {"a", "a.wav"}};
  AddonField f;
  f.key = "n";
  f.default_value = 3;
  m.settings.push_back(f);
  // Unset values are written out too: empty strings, empty lists, and null for min and max.
  // Letters outside ASCII stay as they are instead of becoming escapes, and no newline ends the
  // text.
  const std::string text = addon_manifest_json(m);
  EXPECT_EQ(text,
            "{\n"
            "  \"id\": \"moon\",\n"
            "  \"name\": \"Луна\",\n"
            "  \"version\": \"\",\n"
            "  \"author\": \"\",\n"
            "  \"description\": \"\",\n"
            "  \"homepage\": \"\",\n"
            "  \"scope\": \"\",\n"
            "  \"deck\": {\n"
            "    \"theme\": \"\",\n"
            "    \"clock\": \"\",\n"
            "    \"tiles\": [],\n"
            "    \"sounds\": {\n"
            "      \"a\": \"a.wav\",\n"
            "      \"b\": \"b.wav\"\n"
            "    },\n"
            "    \"extra_css\": \"\"\n"
            "  },\n"
            "  \"daemon\": {\n"
            "    \"actions\": []\n"
            "  },\n"
            "  \"settings\": [\n"
            "    {\n"
            "      \"key\": \"n\",\n"
            "      \"label\": \"\",\n"
            "      \"kind\": \"\",\n"
            "      \"default\": 3,\n"
            "      \"options\": [],\n"
            "      \"min\": null,\n"
            "      \"max\": null,\n"
            "      \"hint\": \"\"\n"
            "    }\n"
            "  ]\n"
            "}");
  // min and max went out as null and must come back as unset for the two manifests to be equal.
  auto back = parse_addon_manifest(text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, m);
}

TEST(AddonManifestFiles, ReadAndWriteErrors) {
  TempHome home;
  const fs::path folder = addons_dir() / "deep" / "moon";
  AddonManifest m;
  m.id = "moon";
  ASSERT_TRUE(write_addon_manifest(folder, m).ok());  // parents made
  auto read = read_addon_manifest(folder);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->folder, folder);
  EXPECT_EQ(read->manifest, m);

  // A manifest that is not there gives the system's text alone; one that opens but does not parse
  // gives the parser's text after the file name.
  EXPECT_EQ(read_addon_manifest(addons_dir() / "none").error(), "No such file or directory");
  write_file(addons_dir() / "bad" / "addon.json", "{\"id\": 1}");
  EXPECT_EQ(read_addon_manifest(addons_dir() / "bad").error(),
            "addon.json: invalid type: integer `1`, expected a string at line 1 column 8");
  // A file where the folder should be.
  write_file(addons_dir() / "file", "x");
  // No folder can be made below a regular file, so the write has to report failure.
  EXPECT_FALSE(write_addon_manifest(addons_dir() / "file" / "sub", m).ok());
}

TEST(SanitizeAddonId, Rules) {
  // Capitals become small, spaces inside turn into '-', and separators at the ends are cut: "
  // __Clock 2__ " ends as "clock-2". Inside the id '.', '_' and '-' stay. Letters outside ASCII
  // are dropped, so "Ünï" leaves "n" and "луна" leaves nothing, which is refused.
  struct Case {
    const char* in;
    const char* id;  // nullptr: refused
  } cases[] = {
      {"My Theme!", "my-theme"},    {"  __Clock 2__ ", "clock-2"}, {"Berlin", "berlin"},
      {"  my clock  ", "my-clock"}, {"a.b_c-d", "a.b_c-d"},       {"Ünï", "n"},
      {"a..b", nullptr},            {"луна", nullptr},             {"", nullptr},
      {"-._", nullptr},
  };
  for (const Case& c : cases) {
    auto id = sanitize_addon_id(c.in);
    if (c.id) {
      ASSERT_TRUE(id.ok()) << c.in;
      EXPECT_EQ(*id, c.id) << c.in;
    } else {
      EXPECT_FALSE(id.ok()) << c.in;
    }
  }
  // The two refusals have their own texts: one when no usable character is left, one when the id
  // would contain "..".
  EXPECT_EQ(sanitize_addon_id("луна").error(), "у аддона должно быть имя из букв, цифр, '-', '_' или '.'");
  EXPECT_EQ(sanitize_addon_id("a..b").error(), "недопустимое имя аддона");
}

TEST(LoadAddonClock, RelativeInsideTheFolderAbsoluteAsItStands) {
  TempHome home;
  // Both names are pasted into the JSON without escaping, so they must hold no quote or backslash.
  auto add = [](const std::string& folder, const std::string& clock_name) {
    write_file(addons_dir() / folder / "addon.json", R"({"id":")" + folder + R"(","deck":{"clock":")" + clock_name + "\"}}");
  };
  add("ok", "clock.json");
  write_file(addons_dir() / "ok" / "clock.json", R"({"style": "analog", "caption": "x"})");
  add("blank", " ");
  add("missing", "none.json");
  add("broken", "clock.json");
  // Valid JSON, but with a number where style takes a string: the whole clock is refused, not just
  // the one field.
  write_file(addons_dir() / "broken" / "clock.json", R"({"style": 1})");
  // The target is a valid clock, so it is refused only for leaving its own folder. "absolute"
  // names the same file and gets it.
  add("outside", "../ok/clock.json");
  add("absolute", (addons_dir() / "ok" / "clock.json").string());

  auto clock = load_addon_clock(*find_installed_addon("ok"));
  ASSERT_TRUE(clock.has_value());
  EXPECT_EQ(clock->style, "analog");
  EXPECT_EQ(clock->caption, "x");
  EXPECT_EQ(clock->anim, "drift");  // missing keys take the defaults
  for (const char* id : {"blank", "missing", "broken", "outside"})
    EXPECT_FALSE(load_addon_clock(*find_installed_addon(id)).has_value()) << id;
  const auto absolute = load_addon_clock(*find_installed_addon("absolute"));
  ASSERT_TRUE(absolute.has_value()) << "a path from / is used as it stands";
  EXPECT_EQ(absolute->style, "analog");
}

TEST(AddonSettings, GetAndSet) {
  AddonValues values;
  // An unknown add-on and an unknown key both read as null, with no error to handle.
  EXPECT_TRUE(get_addon_setting(values, "a", "k").is_null());
  set_addon_setting(values, "a", "k", 5);
  // The second set replaces the first, type included: the number 5 gives way to the string "x".
  set_addon_setting(values, "a", "k", "x");
  EXPECT_EQ(get_addon_setting(values, "a", "k"), "x");
  EXPECT_TRUE(get_addon_setting(values, "a", "other").is_null());
  EXPECT_TRUE(get_addon_setting(values, "b", "k").is_null());
}

}  // namespace
}  // namespace vtl
