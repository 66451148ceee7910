// Reading deck.json: both forms, defaults, and the faults that must reject
// the whole document.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "config/config_json.hpp"
#include "config/migrate.hpp"

namespace vtl {
namespace {

// The error without its position, or "ok".
std::string fault(const std::string& doc) {
  auto r = read_deck_config(doc);
  // An accepted document yields "ok", which no row of the error table expects, so it shows up
  // there as a mismatch.
  if (r.ok()) return "ok";
  // Searches from the end because the message may quote text from the document that itself
  // contains " at line ". Without a position, rfind gives npos and substr returns the whole
  // message.
  auto at = r.error().rfind(" at line ");
  return r.error().substr(0, at);
}

// Uses EXPECT and a fallback value because the ASSERT macros return without a value and cannot be
// used in a function that returns one. After a failure the caller goes on with a default config,
// so further mismatches may just follow from the first.
DeckConfig must_read(const std::string& doc) {
  auto r = read_deck_config(doc);
  EXPECT_TRUE(r.ok()) << doc << "\n" << r.error();
  return r.ok() ? *r : DeckConfig{};
}

// Null is not the same as a missing key and is refused for plain fields and sections. Whole
// numbers must be written without a fraction, so 3.0 fails for a u32 while -1 is reported as out
// of range. A repeated known key is refused even with an equal value. Unknown keys are skipped,
// but their content must still be valid JSON: the trailing comma and 1e400, which exceeds a
// double, reject the document.
TEST(ConfigRead, RejectedDocuments) {
  // In array form a record may not have more elements than fields: eight values for the seven of
  // stream fail. Too few matter only where a field has no default, so a host with two values and a
  // pad with four are refused. Names of enum values are case-sensitive, and the object form of an
  // enum must carry null, not 1.
  struct Case {
    std::string doc;
    std::string error;
  } cases[] = {
      // top level
      {"", "EOF while parsing a value"},
      {"\"x\"", "invalid type: string \"x\", expected struct DeckConfig"},
      {"null", "invalid type: null, expected struct DeckConfig"},
      {"{} {}", "trailing characters"},
      {R"({"theme": "a", "theme": "a"})", "duplicate field `theme`"},
      {R"({"Theme": 5, "foo": {"a": [1, 2, ]}})", "trailing comma"},
      {R"({"foo": 1e400})", "number out of range"},
      {R"({"theme": null})", "invalid type: null, expected a string"},
      {R"({"columns": 3.0})", "invalid type: floating point `3.0`, expected u32"},
      {R"({"mirror_quality": 256})", "invalid value: integer `256`, expected u8"},
      {R"({"input_rev": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"dark": 1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"dark": "true"})", "invalid type: string \"true\", expected a boolean"},
      {R"({"hosts": null})", "invalid type: null, expected a sequence"},
      {R"({"light_colors": [[255, 0]]})", "invalid length 2, expected an array of length 3"},
      {R"({"light_colors": [[255, 0, 0, 0]]})", "invalid length 4, expected an array of length 3"},
      {R"({"light_colors": [[256, 0, 0]]})", "invalid value: integer `256`, expected u8"},
      // sections
      {R"({"style": null})", "invalid type: null, expected struct ThemeCfg"},
      {R"({"style": {"grid": 1}})", "invalid type: integer `1`, expected a boolean"},
      {R"({"style": {"css": null}})", "invalid type: null, expected a string"},
      {R"({"style": {"pages": ["home", null]}})", "invalid type: null, expected a string"},
      {R"({"style": {"tile_columns": 3.0}})", "invalid type: floating point `3.0`, expected u32"},
      {R"({"style": {"tile_columns": -1}})", "invalid value: integer `-1`, expected u32"},
      {R"({"style": {"dock": true, "dock": true}})", "duplicate field `dock`"},
      {R"({"sound": {"volume": 300}})", "invalid value: integer `300`, expected u8"},
      {R"({"deck_view": [1, false, true, true, 5]})", "invalid length 5, expected 4 elements in sequence"},
      {R"({"stream": {"mode": "Mirror"}})", "unknown variant `Mirror`, expected `extend` or `mirror`"},
      {R"({"stream": {"mode": null}})", "invalid type: null, expected enum MonitorMode"},
      {R"({"stream": {"mode": 1}})", "invalid type: integer `1`, expected enum MonitorMode"},
      {R"({"stream": {"mode": {"mirror": 1}}})", "invalid type: integer `1`, expected unit variant"},
      {R"({"stream": {"position": "top"}})",
       "unknown variant `top`, expected one of `auto`, `right`, `left`, `above`, `below`"},
      {R"({"stream": ["mirror", "auto", "auto", 1, 2, 3, 4, 5]})", "invalid length 8, expected 7 elements in sequence"},
      {R"({"stream": {"quality": 256}})", "invalid value: integer `256`, expected u8"},
      {R"({"stream": {"width": 1280.0}})", "invalid type: floating point `1280.0`, expected u32"},
      {R"({"stream": {"height": -800}})", "invalid value: integer `-800`, expected u32"},
      {R"({"viz": {"offset_x": 40000}})", "invalid value: integer `40000`, expected i16"},
      {R"({"viz": {"width": 65536}})", "invalid value: integer `65536`, expected u16"},
      {R"({"timers": {"rounds": 4.0}})", "invalid type: floating point `4.0`, expected u32"},
      {R"({"timers": {"auto_start": 1}})", "invalid type: integer `1`, expected a boolean"},
      {R"({"audio": {"apps": "spotify"}})", "invalid type: string \"spotify\", expected a sequence"},
      {R"({"addons": {"values": {"a": 5}}})", "invalid type: integer `5`, expected a map"},
      {R"({"addons": {"enabled": [], "enabled": []}})", "duplicate field `enabled`"},
      {R"({"clock": {"media_size": 256}})", "invalid value: integer `256`, expected u8"},
      {R"({"clock": {"media_size": 96.0}})", "invalid type: floating point `96.0`, expected u8"},
      {R"({"clock": {"media_offset_x": 40000}})", "invalid value: integer `40000`, expected i16"},
      {R"({"clock": {"caption": null}})", "invalid type: null, expected a string"},
      {R"({"clock": {"seconds": true, "seconds": false}})", "duplicate field `seconds`"},
      // computers, pads, servers
      {R"({"hosts": [{"name": "n"}]})", "missing field `id`"},
      {R"({"hosts": [["a", "b"]]})", "invalid length 2, expected struct HostConfig with 7 elements"},
      {R"({"hosts": [{"id": "a", "name": "n", "url": "u", "pad": {}}]})", "missing field `id`"},
      {R"({"hosts": [{"id": "a", "name": "n", "url": "u", "pad": {"id": "p", "name": "p", "kind": "xbox360"}}]})",
       "missing field `secret`"},
      {R"({"hosts": [{"id": "a", "name": "n", "url": "u", "pad": ["p", "p", "xbox360", "s"]}]})",
       "invalid length 4, expected struct DeckPad with 5 elements"},
      {R"({"hosts": [{"id": "a", "name": "n", "url": "u", "pad": ["p", "p", "Xbox360", "s", 1]}]})",
       "unknown variant `Xbox360`, expected one of `xbox360`, `dual_shock4`, `dual_sense`, `switch_pro`"},
      {R"({"hosts": [{"id": "a", "name": "n", "url": "u", "pad": null, "pad": null}]})", "duplicate field `pad`"},
      {R"({"hosts": [{"id": "a", "name": "n", "url": "u", "last_seen_ms": -1}]})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"hosts": [{"id": "a", "name": "n", "url": "u", "last_seen_ms": 1.5}]})",
       "invalid type: floating point `1.5`, expected u64"},
      {R"({"hosts": [{"id": "a", "name": "n", "url": "u", "last_seen_ms": 18446744073709551616}]})",
       "invalid value: integer `18446744073709551616`, expected u64"},
      {R"({"ha_instances": [["a", "b", "c", "d", "e"]]})", "invalid length 5, expected 4 elements in sequence"},
      {R"({"ha_instances": null})", "invalid type: null, expected a sequence"},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the document is printed to identify
  // the row.
  for (auto& c : cases) EXPECT_EQ(fault(c.doc), c.error) << c.doc;
}

TEST(ConfigRead, ErrorPositionsFollowTheDocument) {
  std::string doc = "{\n";
  for (int i = 0; i < 9; ++i) doc += "  \"x" + std::to_string(i) + "\": 1,\n";
  doc += "  \"theme\": \"grid\",\n  \"theme\": \"grid\"\n}";
  auto r = read_deck_config(doc);
  ASSERT_FALSE(r.ok());
  // Column 9 is the closing quote of the key: two spaces plus the seven characters of "theme" in
  // quotes. The repeat is reported at the key, before its value is read.
  EXPECT_EQ(r.error(), "duplicate field `theme` at line 12 column 9");

  // Column 13 is the closing brace of the empty host, the first point where the reader can know
  // that id will not follow.
  EXPECT_EQ(read_deck_config("{\"hosts\": [{}]}").error(), "missing field `id` at line 1 column 13");
  // The second element is the 1 at column 7; elements are matched to fields by position, and this
  // one must be a string.
  EXPECT_EQ(read_deck_config("[\"a\", 1]").error(), "invalid type: integer `1`, expected a string at line 1 column 7");
}

TEST(ConfigRead, EmptyFormsGiveTheFieldDefaults) {
  // Neither form is the same as a fresh config: a missing key takes the default of its field,
  // which differs from default_deck_config in the id, the input revision and the last page.
  DeckConfig obj = must_read("{}");
  DeckConfig arr = must_read("[]");
  DeckConfig fresh = default_deck_config();
  EXPECT_EQ(obj.client_id.size(), 16u);
  EXPECT_NE(obj.client_id, arr.client_id);  // each read draws its own
  // A document without a revision counts as revision 0, so the button codes in it are still
  // migrated. A default of 1 would silently skip that step.
  EXPECT_EQ(obj.input_rev, 0u);
  EXPECT_EQ(obj.last_page, "");
  for (DeckConfig* c : {&obj, &arr}) {
    // The three known differences are levelled first, so the comparison below covers the remaining
    // fields of the record.
    c->client_id = fresh.client_id;
    c->input_rev = 1;
    c->last_page = "home";
    EXPECT_EQ(*c, fresh);
  }
  EXPECT_EQ(migrate_deck_config(must_read("{}")).input_rev, 1u);
  // The table of accepted values expects `"sound": []` to switch sound on, so an empty array and a
  // missing section are not interchangeable.
  EXPECT_FALSE(obj.sound.enabled) << "a missing section takes the record default";
}

// Rows check just the fields their document is about, because a document without client_id gets a
// new random one on each read and whole records would differ.
TEST(ConfigRead, AcceptedValues) {
  struct Case {
    std::string doc;
    std::function<void(const DeckConfig&)> check;
  } cases[] = {
      {R"(["Deck \"7\""])", [](const DeckConfig& c) { EXPECT_EQ(c.device_name, "Deck \"7\""); }},
      {R"({"active_host": null, "gesture_device": "pad"})",
       [](const DeckConfig& c) {
         // Null is allowed here because the field is optional, in contrast to plain text fields
         // such as theme.
         EXPECT_FALSE(c.active_host);
         EXPECT_EQ(c.gesture_device, "pad");
       }},
      {R"(["d", "id", [], null, [], 0, true, null])", [](const DeckConfig& c) { EXPECT_FALSE(c.gesture_device); }},
      {R"({"ui_scale": 1, "mirror_quality": 255, "client_id": ""})",
       [](const DeckConfig& c) {
         // An integer is accepted for a floating point field, although the reverse is refused.
         EXPECT_EQ(c.ui_scale, 1.0f);
         EXPECT_EQ(c.mirror_quality, 255);
         // An id that is present but empty is kept; a new one is drawn only when the key is
         // missing.
         EXPECT_EQ(c.client_id, "");
       }},
      {R"({"Theme": "x", "foo": {"deep": [null, {"a": 1e300}]}, "theme": "mono"})",
       [](const DeckConfig& c) { EXPECT_EQ(c.theme, "mono"); }},
      {R"({"light_colors": [[255, 0, 0]]})",
       [](const DeckConfig& c) { EXPECT_EQ(c.light_colors, (std::vector<Rgb>{{255, 0, 0}})); }},
      {R"({"style": {}, "deck_view": [1.2]})",
       [](const DeckConfig& c) {
         EXPECT_EQ(c.style, ThemeCfg{});
         // The one value given fills the first field and the other three take their defaults.
         EXPECT_EQ(c.deck_view, (DeckViewCfg{1.2f, false, true, true}));
       }},
      {R"({"style": {"density": 1, "tile_columns": 40, "pages": ["Home", "nowhere"]}})",
       [](const DeckConfig& c) {
         EXPECT_EQ(c.style.density, 1.0f);
         // Reading checks types and number ranges but does not limit a value to what is sensible:
         // 40 columns and an unknown page name are kept as written.
         EXPECT_EQ(c.style.tile_columns, 40u);
         EXPECT_EQ(c.style.pages, (std::vector<std::string>{"Home", "nowhere"}));
       }},
      {R"({"sound": {}})", [](const DeckConfig& c) { EXPECT_EQ(c.sound, SoundCfg{}); }},
      {R"({"sound": []})", [](const DeckConfig& c) { EXPECT_TRUE(c.sound.enabled); }},
      {R"({"sound": {"volume": 150, "pack": "Grid"}})",
       [](const DeckConfig& c) {
         // 150 fits a u8 and passes unchanged, while 300 in the error table does not fit.
         EXPECT_EQ(c.sound.volume, 150);
         EXPECT_EQ(c.sound.pack, "Grid");
       }},
      {R"({"stream": {"mode": {"mirror": null}}})",
       [](const DeckConfig& c) { EXPECT_EQ(c.stream.mode, MonitorMode::Mirror); }},
      {R"({"stream": ["mirror", "niri_virtual", "left", 1920, 1080]})",
       [](const DeckConfig& c) {
         // Five of seven values are given, so 15 and 75 are the defaults of the last two fields.
         // The row also shows that the variant is written niri_virtual in the file.
         EXPECT_EQ(c.stream, (StreamCfg{MonitorMode::Mirror, MonitorBackend::NiriVirtual, MonitorPosition::Left,
                                        1920, 1080, 15, 75}));
       }},
      {R"({"stream": [], "audio": {}, "timers": [60]})",
       [](const DeckConfig& c) {
         EXPECT_EQ(c.stream, StreamCfg{});
         EXPECT_EQ(c.audio, AudioDeckCfg{});
         // Just the first timer value comes from the document; the other six are defaults.
         EXPECT_EQ(c.timers, (TimerCfg{60, 1500, 300, 900, 4, true, true}));
       }},
      {R"({"viz": {"rev": 1, "offset_x": -32768, "bars": 200}})",
       [](const DeckConfig& c) {
         // The smallest i16, so this must not be rejected or wrapped.
         EXPECT_EQ(c.viz.offset_x, -32768);
         EXPECT_EQ(c.viz.bars, 200);
         EXPECT_EQ(c.viz.stage_place, "mc");
         EXPECT_EQ(c.viz.stage_bg, "theme");
       }},
      {R"({"addons": {"enabled": ["a", "a"], "values": {"z": {"k": 1, "k": 2}, "a": {"n": null}}}})",
       [](const DeckConfig& c) {
         // Repeated list entries are kept. In the free-form values a repeated key takes its last
         // value, 2, whereas a repeated known field rejects the document.
         EXPECT_EQ(c.addons.enabled.size(), 2u);
         EXPECT_EQ(c.addons.values.at("z").at("k"), 2);
         EXPECT_TRUE(c.addons.values.at("a").at("n").is_null());
       }},
      {R"({"clock": ["digital", false], "audio": {"source": "speakers"}})",
       [](const DeckConfig& c) {
         // Starts from the defaults and changes the two fields that the array fills, style and
         // seconds, so the comparison also proves that the others are untouched.
         ClockCfg want;
         want.style = "digital";
         want.seconds = false;
         EXPECT_EQ(c.clock, want);
         EXPECT_EQ(c.audio.source, "speakers");
       }},
      {R"({"clock": {"style": "analog", "speed": 2, "extra": 1}})",
       [](const DeckConfig& c) {
         // The unknown key "extra" inside a section is skipped, just as at the top level.
         EXPECT_EQ(c.clock.style, "analog");
         EXPECT_EQ(c.clock.speed, 2.0f);
       }},
      {R"({"hosts": [{"id": "a", "name": "n", "url": "u"}, ["a", "m", "v"]]})",
       [](const DeckConfig& c) {
         // Stops this row before the indexing below could run past the end of a shorter list.
         ASSERT_EQ(c.hosts.size(), 2u);
         // Object and array form may be mixed in one list, and the repeated id "a" is no error for
         // the reader. The missing fields become an empty text, 0, true and no pad.
         EXPECT_EQ(c.hosts[0], (HostConfig{"a", "n", "u", "", 0, true, std::nullopt}));
         EXPECT_EQ(c.hosts[1].name, "m");
       }},
      {R"({"hosts": [{"id": "a", "name": "n", "url": "u",
           "pad": {"id": "p", "name": "P", "kind": {"dual_sense": null}, "secret": "s", "created_ms": 18446744073709551615}}]})",
       [](const DeckConfig& c) {
         // The largest u64 must survive exactly; a detour through a double would round it up to
         // 18446744073709551616. The pad kind is given in the object form with null, which equals
         // the plain name.
         EXPECT_EQ(c.hosts[0].pad, (DeckPad{"p", "P", PadKind::DualSense, "s", 18446744073709551615ull}));
       }},
      {R"({"ha_instances": [{}, []]})",
       [](const DeckConfig& c) {
         // Here even id has a default, so empty entries are valid in both forms, unlike in hosts.
         EXPECT_EQ(c.ha_instances, (std::vector<HaInstance>{{}, {}}));
       }},
  };
  for (auto& c : cases) c.check(must_read(c.doc));
}

// The array form of a whole written record reads back the same; one more
// element is too many.
TEST(ConfigRead, ArrayFormOfTheWholeRecord) {
  DeckConfig c = default_deck_config();
  // Gives the optional pad and the other host fields values that differ from the defaults, so that
  // a lost one shows in the comparison.
  c.hosts.push_back(HostConfig{"a", "n", "u", "t", 5, false, DeckPad{"p", "P", PadKind::SwitchPro, "s", 9}});
  c.clock.icon = "x";
  // The array form depends on the order in which fields are written. The ordered type keeps it;
  // plain nlohmann::json sorts its keys and would put values into the wrong positions.
  auto ordered = nlohmann::ordered_json::parse(write_deck_config(c));
  nlohmann::json values = nlohmann::json::array();
  // Goes through text to turn an ordered value into a plain one. Nested records stay objects, so
  // just the top level is tested as an array.
  for (auto& [k, v] : ordered.items()) values.push_back(nlohmann::json::parse(v.dump()));
  // Adding or removing a top-level field changes this count and the two numbers in the message
  // below.
  ASSERT_EQ(values.size(), 39u);
  // The whole record can be compared, client_id included, because the document supplies the id.
  EXPECT_EQ(must_read(values.dump()), c);
  values.push_back(1);
  EXPECT_EQ(fault(values.dump()), "invalid length 40, expected 39 elements in sequence");
}

TEST(ConfigRead, ClockFileOfAnAddon) {
  // Whitespace before and after the object is allowed, while the x in the next document is refused
  // at its own column, 4.
  auto clock = read_clock_cfg("  {\"style\": \"minimal\"}\n");
  ASSERT_TRUE(clock.ok()) << clock.error();
  EXPECT_EQ(clock->style, "minimal");
  EXPECT_EQ(read_clock_cfg("{} x").error(), "trailing characters at line 1 column 4");
  // Column 4 is the last letter of null: the type is judged after the word has been read.
  EXPECT_EQ(read_clock_cfg("null").error(), "invalid type: null, expected struct ClockCfg at line 1 column 4");
}

}  // namespace
}  // namespace vtl
