// JSON forms of actions, triggers, gestures and binds.
#include <gtest/gtest.h>

#include <string>

#include "binds/bind_json.hpp"

namespace vtl {
namespace {

// Returns "ok" for a document that reads as an Action, otherwise the message without its position
// suffix, so that the tables below need not state where in the text a fault lies. rfind cuts at
// the last " at line ", so the same words inside a quoted value would stay.
std::string fault_of_action(const std::string& doc) {
  auto r = json::read<Action>(doc);
  if (r.ok()) return "ok";
  return r.error().substr(0, r.error().rfind(" at line "));
}

// Covers both input forms: an object tagged by `kind`, and an array with the kind first and its
// fields by position. Lengths in array messages leave out the kind: `["shell", "ls", "x"]` counts
// 2. When elements are missing, the length is the index of the first field that has no default.
// `["http"]` therefore reports 1, since the method can be left out but the url at index 1 cannot,
// while `["remote"]` reports 0.
TEST(ActionJson, RejectedForms) {
  // The kinds are compared as text and in this order, so adding, renaming or moving an Action kind
  // breaks both unknown-variant rows.
  const std::string all_kinds =
      "one of `none`, `shell`, `launch`, `volume`, `volume_set`, `mute`, `brightness`, `brightness_set`, "
      "`media`, `key`, `page`, `remote`, `ha`, `url`, `http`";
  // The error is a std::string because two rows are joined with all_kinds at run time.
  struct Case {
    const char* doc;
    std::string error;
  } cases[] = {
      {R"("shell")", "invalid type: string \"shell\", expected internally tagged enum Action"},
      {R"({"command": "ls"})", "missing field `kind`"},
      {R"({"kind": "shell", "kind": "shell", "command": "ls"})", "duplicate field `kind`"},
      {R"({"kind": "Shell"})", "unknown variant `Shell`, expected " + all_kinds},
      {R"({"kind": "volume-set"})", "unknown variant `volume-set`, expected " + all_kinds},
      {R"({"kind": 3})", "invalid type: integer `3`, expected variant identifier"},
      {R"({"kind": "shell"})", "missing field `command`"},
      {R"({"kind": "shell", "command": "a", "command": "b"})", "duplicate field `command`"},
      {R"({"kind": "shell", "command": 5})", "invalid type: integer `5`, expected a string"},
      {R"({"kind": "volume", "delta": -5.0})", "invalid type: floating point `-5.0`, expected i32"},
      {R"({"kind": "volume", "delta": "-5"})", "invalid type: string \"-5\", expected i32"},
      {R"({"kind": "volume", "delta": 2147483648})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"kind": "volume_set", "percent": 256})", "invalid value: integer `256`, expected u8"},
      {R"({"kind": "brightness_set", "percent": -1})", "invalid value: integer `-1`, expected u8"},
      {R"({"kind": "ha", "domain": "d", "service": "s"})", "missing field `entity`"},
      {R"({"kind": "ha", "service": "s"})", "missing field `domain`"},
      {R"({"kind": "http", "url": "u", "headers": null})", "invalid type: null, expected a map"},
      {R"({"kind": "http", "url": "u", "headers": {"X": 1}})", "invalid type: integer `1`, expected a string"},
      {R"(["mute", 1])", "invalid length 1, expected 0 elements in sequence"},
      {R"(["shell", "ls", "x"])", "invalid length 2, expected 1 element in sequence"},
      {R"(["shell"])", "invalid length 0, expected struct variant Action::Shell with 1 element"},
      {R"(["http"])", "invalid length 1, expected struct variant Action::Http with 4 elements"},
      {R"(["http", "u"])", "invalid length 1, expected struct variant Action::Http with 4 elements"},
      {R"(["remote"])", "invalid length 0, expected struct variant Action::Remote with 2 elements"},
      {R"(["ha", null, "d"])", "invalid length 2, expected struct variant Action::Ha with 5 elements"},
      {R"([])", "missing field `kind`"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the printed
  // document tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(fault_of_action(c.doc), c.error) << c.doc;
}

// The written form is normalised, so it often differs from the input. Arrays become objects,
// unknown keys such as `extra` are dropped, and absent fields are written with their defaults. An
// absent http method becomes GET, but an empty one stays empty; in the same way an absent host is
// written as null and stays distinct from "".
TEST(ActionJson, ReadAndWrittenBack) {
  // Maps come out sorted by key with the last duplicate winning: X-B, X-A=1, X-A=2 is written as
  // X-A=2, X-B=b. Numbers in `data` keep their type: 1e2 stays floating point and is written as
  // 100.0, while 18446744073709551615, the largest unsigned 64-bit value, must not pass through a
  // double or a signed integer.
  struct Case {
    const char* doc;
    Action want;
    const char* written;  // compact
  } cases[] = {
      {R"({"kind": "mute", "extra": [1]})", Action::Mute{}, R"({"kind":"mute"})"},
      {R"({"command": "ls", "kind": "shell"})", Action::Shell{"ls"}, R"({"kind":"shell","command":"ls"})"},
      {R"(["shell", "ls"])", Action::Shell{"ls"}, R"({"kind":"shell","command":"ls"})"},
      {R"(["mute"])", Action::Mute{}, R"({"kind":"mute"})"},
      {R"({"kind": "volume", "delta": -5})", Action::Volume{-5}, R"({"kind":"volume","delta":-5})"},
      {R"({"kind": "brightness_set", "percent": 255})", Action::BrightnessSet{255},
       R"({"kind":"brightness_set","percent":255})"},
      {R"({"kind": "http", "url": "u"})", Action::Http{"GET", "u", {}, ""},
       R"({"kind":"http","method":"GET","url":"u","headers":{},"body":""})"},
      {R"({"kind": "http", "url": "u", "method": "", "headers": {"X-B": "b", "X-A": "1", "X-A": "2"}})",
       Action::Http{"", "u", {{"X-A", "2"}, {"X-B", "b"}}, ""},
       R"({"kind":"http","method":"","url":"u","headers":{"X-A":"2","X-B":"b"},"body":""})"},
      {R"(["http", "GET", "u"])", Action::Http{"GET", "u", {}, ""},
       R"({"kind":"http","method":"GET","url":"u","headers":{},"body":""})"},
      {R"({"kind": "remote", "command": "c"})", Action::Remote{std::nullopt, "c"},
       R"({"kind":"remote","host":null,"command":"c"})"},
      {R"({"kind": "remote", "command": "c", "host": ""})", Action::Remote{"", "c"},
       R"({"kind":"remote","host":"","command":"c"})"},
      {R"({"kind": "ha", "domain": "light", "service": "toggle", "entity": "light.a"})",
       Action::Ha{std::nullopt, "light", "toggle", "light.a", nullptr},
       R"({"kind":"ha","host":null,"domain":"light","service":"toggle","entity":"light.a","data":null})"},
      {R"({"kind": "ha", "host": "pc", "domain": "d", "service": "s", "entity": "e",
           "data": {"b": 1e2, "a": [1, -2, 18446744073709551615], "b": 3.5}})",
       Action::Ha{"pc", "d", "s", "e", nlohmann::json::parse(R"({"a": [1, -2, 18446744073709551615], "b": 3.5})")},
       R"({"kind":"ha","host":"pc","domain":"d","service":"s","entity":"e","data":{"a":[1,-2,18446744073709551615],"b":3.5}})"},
      {R"({"kind": "ha", "domain": "d", "service": "s", "entity": "e", "data": 1e2})",
       Action::Ha{std::nullopt, "d", "s", "e", 100.0},
       R"({"kind":"ha","host":null,"domain":"d","service":"s","entity":"e","data":100.0})"},
  };
  for (const auto& c : cases) {
    auto r = json::read<Action>(c.doc);
    // Must stop the test here, because the lines below dereference the result.
    ASSERT_TRUE(r.ok()) << c.doc << ": " << r.error();
    EXPECT_EQ(*r, c.want) << c.doc;
    EXPECT_EQ(json::write(*r, false), c.written);
    // Writes with the default, indented layout, so the round trip covers the second layout as well
    // as the compact one compared above.
    EXPECT_EQ(*json::read<Action>(json::write(*r)), *r);
  }
}

// Does for a Bind what fault_of_action does for an Action. Faults deep inside a trigger or gesture
// come up as the bare inner message, without a path to the field.
std::string fault_of_bind(const std::string& doc) {
  auto r = json::read<Bind>(doc);
  if (r.ok()) return "ok";
  return r.error().substr(0, r.error().rfind(" at line "));
}

const char* kMute = R"({"kind": "mute"})";

// Pastes the spec in as raw JSON, unescaped, so that a case can also pass broken text such as
// `[}`. The rest of the bind is complete, which leaves the spec as the only source of a fault.
// `enabled` is left out on purpose: GesturesAndZones checks its default through this helper.
std::string gesture_bind(const std::string& spec) {
  return R"({"id": "b", "name": "n", "trigger": {"kind": "gesture", "spec": )" + spec + R"(}, "action": )" + kMute +
         "}";
}

// Zone faults come in three layers. Broken JSON gives the plain syntax error. A value that is
// neither a string nor a fitting object gives the untagged enum message. A value of the right
// shape that names no valid zone gives its own text. So column 9 is "off the grid", while row 300
// already fails the shape. A duplicate key is reported at once, before the missing fields of the
// same object.
TEST(BindJson, RejectedForms) {
  struct Case {
    // Owns its text, because gesture_bind returns a temporary that a plain pointer would outlive.
    std::string doc;
    const char* error;
  } cases[] = {
      {R"({"name": "n", "trigger": {"kind": "combo", "codes": [], "label": ""}, "action": {"kind": "mute"}})",
       "missing field `id`"},
      {R"({"id": "b", "name": "n", "trigger": {"kind": "combo", "codes": [], "label": ""}})", "missing field `action`"},
      {R"(["b", "n"])", "invalid length 2, expected struct Bind with 5 elements"},
      {R"({"id": "b", "id": "c"})", "duplicate field `id`"},
      {R"({"id": "b", "name": "n", "trigger": {"kind": "button", "device": "d", "code": 304, "label": "A"}})",
       "invalid type: integer `304`, expected a string"},
      {R"({"id": "b", "name": "n", "trigger": {"kind": "key"}})",
       "unknown variant `key`, expected one of `gesture`, `button`, `combo`"},
      {R"({"id": "b", "name": "n", "trigger": {"kind": "combo", "codes": "304", "label": ""}})",
       "invalid type: string \"304\", expected a sequence"},
      {gesture_bind(R"({})"), "missing field `kind`"},
      {gesture_bind(R"({"kind": "Tap"})"),
       "unknown variant `Tap`, expected one of `swipe`, `tap`, `long_press`, `pinch_in`, `pinch_out`"},
      {gesture_bind(R"({"kind": "tap", "fingers": 256})"), "invalid value: integer `256`, expected u8"},
      {gesture_bind(R"({"kind": "swipe", "dir": "north"})"),
       "unknown variant `north`, expected one of `left`, `right`, `up`, `down`"},
      {gesture_bind(R"({"kind": "tap", "pad": "middle"})"), "unknown variant `middle`, expected `left` or `right`"},
      {gesture_bind(R"({"kind": "tap", "zone": {"col": 9, "row": 0}})"), "touchpad cell 9×0 is off the grid"},
      {gesture_bind(R"({"kind": "tap", "zone": "c9r0"})"), "unknown touchpad part c9r0"},
      {gesture_bind(R"({"kind": "tap", "zone": "c1r2s"})"), "unknown touchpad part c1r2s"},
      {gesture_bind(R"({"kind": "tap", "zone": "c1r2x"})"), "unknown touchpad part c1r2x"},
      {gesture_bind(R"({"kind": "tap", "zone": "TL"})"), "unknown touchpad part TL"},
      {gesture_bind(R"({"kind": "tap", "zone": ""})"), "unknown touchpad part "},
      {gesture_bind(R"({"kind": "tap", "zone": 5})"), "data did not match any variant of untagged enum Wire"},
      {gesture_bind(R"({"kind": "tap", "zone": [1, 2]})"), "data did not match any variant of untagged enum Wire"},
      {gesture_bind(R"({"kind": "tap", "zone": {"col": 1}})"), "data did not match any variant of untagged enum Wire"},
      {gesture_bind(R"({"kind": "tap", "zone": {"col": 1, "row": 300}})"),
       "data did not match any variant of untagged enum Wire"},
      {gesture_bind(R"({"kind": "tap", "zone": {"col": 1, "row": [}})"), "expected value"},
  };
  for (const auto& c : cases) EXPECT_EQ(fault_of_bind(c.doc), c.error) << c.doc;
}

// Zones are normalised while reading. The span is clipped to what is left of the 8 columns and
// rows: column 6 with span 5 becomes 8 - 6 = 2, and c7r7s3 becomes a single cell. A span of 0 or
// none counts as 1. Names are trimmed, and numbers may carry leading zeros or a plus sign. Fingers
// default to 1, but an explicit 0 is kept.
TEST(BindJson, GesturesAndZones) {
  struct Case {
    std::string spec;
    GestureSpec want;
    // Raw JSON, quotes included, so that null and a string cannot be confused. A quarter is
    // written by its long name, a single cell without the `s` suffix.
    const char* zone_written;
  } cases[] = {
      {R"({"kind": "tap"})", {GestureKind::Tap, 1, std::nullopt, std::nullopt, std::nullopt}, "null"},
      {R"(["swipe", 3, {"up": null}, "left", null])",
       {GestureKind::Swipe, 3, GestureDir::Up, PadSide::Left, std::nullopt}, "null"},
      {R"({"kind": "tap", "fingers": 0, "dir": "left", "zone": " top_right "})",
       {GestureKind::Tap, 0, GestureDir::Left, std::nullopt, PadZone{4, 0, 4}}, "\"top_right\""},
      {R"({"kind": "tap", "zone": "tl"})", {GestureKind::Tap, 1, {}, {}, PadZone{0, 0, 4}}, "\"top_left\""},
      {R"({"kind": "tap", "zone": "c2r3"})", {GestureKind::Tap, 1, {}, {}, PadZone{2, 3, 1}}, "\"c2r3\""},
      {R"({"kind": "tap", "zone": "c01r002"})", {GestureKind::Tap, 1, {}, {}, PadZone{1, 2, 1}}, "\"c1r2\""},
      {R"({"kind": "tap", "zone": "c7r7s3"})", {GestureKind::Tap, 1, {}, {}, PadZone{7, 7, 1}}, "\"c7r7\""},
      {R"({"kind": "tap", "zone": "c+1r1s2"})", {GestureKind::Tap, 1, {}, {}, PadZone{1, 1, 2}}, "\"c1r1s2\""},
      {R"({"kind": "tap", "zone": {"col": 2, "row": 3, "x": 1}})", {GestureKind::Tap, 1, {}, {}, PadZone{2, 3, 1}},
       "\"c2r3\""},
      {R"({"kind": "tap", "zone": {"col": 2, "row": 3, "span": 0}})", {GestureKind::Tap, 1, {}, {}, PadZone{2, 3, 1}},
       "\"c2r3\""},
      {R"({"kind": "tap", "zone": {"col": 6, "row": 1, "span": 5}})", {GestureKind::Tap, 1, {}, {}, PadZone{6, 1, 2}},
       "\"c6r1s2\""},
      {R"({"kind": "tap", "zone": {"col": 4, "row": 4, "span": 4}})", {GestureKind::Tap, 1, {}, {}, PadZone{4, 4, 4}},
       "\"bottom_right\""},
  };
  for (const auto& c : cases) {
    auto b = json::read<Bind>(gesture_bind(c.spec));
    ASSERT_TRUE(b.ok()) << c.spec << ": " << b.error();
    // The document has no `enabled`, so this checks the default.
    EXPECT_TRUE(b->enabled);
    const auto* g = b->trigger.get_if<Trigger::Gesture>();
    // get_if gives null when the trigger holds another kind, and the next line dereferences the
    // pointer.
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->spec, c.want) << c.spec;
    std::string written = json::write(*b, false);
    EXPECT_NE(written.find(std::string("\"zone\":") + c.zone_written), std::string::npos) << written;
    // Reading the output back must change nothing more, which shows that a normalised zone is
    // stable.
    EXPECT_EQ(*json::read<Bind>(written), *b);
  }
}

// Pins the default layout: two-space indent and a fixed field order.
TEST(BindJson, WrittenLayout) {
  Bind b{"b1", "name", Trigger::Button{"Steam Deck", "304", "A"}, Action::Page{"home"}, true};
  EXPECT_EQ(json::write(b),
            "{\n"
            "  \"id\": \"b1\",\n"
            "  \"name\": \"name\",\n"
            "  \"trigger\": {\n"
            "    \"kind\": \"button\",\n"
            "    \"device\": \"Steam Deck\",\n"
            "    \"code\": \"304\",\n"
            "    \"label\": \"A\"\n"
            "  },\n"
            "  \"action\": {\n"
            "    \"kind\": \"page\",\n"
            "    \"page\": \"home\"\n"
            "  },\n"
            "  \"enabled\": true\n"
            "}");
  // The array form nests, so trigger and action are positional too. The fifth element, `enabled`,
  // may be missing and then equals the true set in b.
  auto arr = json::read<Bind>(R"(["b1", "name", ["button", "Steam Deck", "304", "A"], ["page", "home"]])");
  ASSERT_TRUE(arr.ok()) << arr.error();
  EXPECT_EQ(*arr, b);
}

// zone_code gives the short code, "tl", where the JSON writer uses "top_left". Only a span of 4
// starting on column and row 0 or 4 is a quarter; {2, 2, 4} has the same size but keeps its
// coordinates.
TEST(BindJson, ZoneCodes) {
  EXPECT_EQ(zone_code({0, 0, 4}), "tl");
  EXPECT_EQ(zone_code({4, 0, 4}), "tr");
  EXPECT_EQ(zone_code({0, 4, 4}), "bl");
  EXPECT_EQ(zone_code({4, 4, 4}), "br");
  EXPECT_EQ(zone_code({2, 2, 4}), "c2r2s4");
  EXPECT_EQ(zone_code({3, 5, 1}), "c3r5");
  // Column 7 is the last one, so 8 is refused rather than clipped; only the span is clipped.
  EXPECT_FALSE(normalize_zone(8, 0, 1));
  EXPECT_FALSE(parse_zone_code("c8r0"));
  EXPECT_FALSE(parse_zone_code("c-1r0"));
  // Cut to 8 bits, 256 would turn into column 0, so the range has to be checked before narrowing.
  EXPECT_FALSE(parse_zone_code("c256r0"));
}

}  // namespace
}  // namespace vtl
