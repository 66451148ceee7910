/*
 * Reads single entities, their id, state text and attribute JSON, into the values and words that a
 * user sees. The tests are tables: a row builds an entity with ha_entity, and a loop passes it to
 * the functions under test and compares the results. Many rows hold input of the wrong type or out
 * of range, which must give an absent value, a capped one or a fallback text. No state is shared
 * between the tests, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "support/ha_entity_sample.hpp"

#include <cmath>
#include <limits>

#include "ha/entity.hpp"

namespace vtl {
namespace {

using test::ha_entity;

// The id is split at its first dot, so "a.b.c" gives the domain "a" and the name "b.c", and an id
// without a dot is all domain. A friendly name that is a string wins even when empty; one of
// another type, or null attributes, falls back to the id.
TEST(HaEntityModel, DomainAndName) {
  struct Case {
    HaEntity e;
    const char* domain;
    const char* name;
  } cases[] = {
      {ha_entity("light.desk", "on"), "light", "desk"},
      {ha_entity("nodot", "on"), "nodot", ""},
      {ha_entity("a.b.c", "on"), "a", "b.c"},
      {ha_entity("light.desk", "on", {{"friendly_name", ""}}), "light", ""},
      {ha_entity("light.desk", "on", {{"friendly_name", "Desk"}}), "light", "Desk"},
      {ha_entity("light.desk", "on", {{"friendly_name", 5}}), "light", "desk"},
      {ha_entity("light.desk", "on", nullptr), "light", "desk"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ha_entity_domain(c.e.entity_id), c.domain) << c.e.entity_id;
    EXPECT_EQ(ha_entity_name(c.e), c.name) << c.e.entity_id;
  }
}

// States are matched exactly, so "On" and " on" are not active. is_playing_state differs: it
// ignores case, yet a trailing space still makes it fail.
TEST(HaEntityModel, ActiveAndPlayingStates) {
  for (const char* s : {"on", "home", "open", "playing", "opening", "closing", "unlocked"})
    EXPECT_TRUE(ha_state_is_active(s)) << s;
  for (const char* s : {"On", " on", "off", "closed", "locked", "", "idle"}) EXPECT_FALSE(ha_state_is_active(s)) << s;
  // Climate and water heaters: the state is the operating mode.
  for (const char* id : {"climate.radiator", "water_heater.tank"}) {
    // With the mode as state, "heat" or "eco" means running although neither is in the general
    // list above.
    for (const char* s : {"heat", "cool", "heat_cool", "auto", "dry", "fan_only", "eco", "electric", "on"})
      EXPECT_TRUE(ha_entity_is_active(id, s)) << id << " " << s;
    for (const char* s : {"off", "unavailable", "unknown"}) EXPECT_FALSE(ha_entity_is_active(id, s)) << id << " " << s;
  }
  // The same "heat" means nothing for a switch, and "climatex" shows that the domain is compared
  // whole, not by its beginning.
  EXPECT_FALSE(ha_entity_is_active("switch.heat", "heat"));
  EXPECT_TRUE(ha_entity_is_active("switch.plug", "on"));
  EXPECT_FALSE(ha_entity_is_active("climatex.a", "heat"));
  EXPECT_TRUE(is_playing_state("PlAyInG"));
  EXPECT_FALSE(is_playing_state("playing "));
  EXPECT_FALSE(is_playing_state("play"));
}

TEST(HaEntityModel, LightAttributes) {
  struct Case {
    nlohmann::json attrs;
    // Percent of 255, rounded and capped: 128 gives 50, 1 gives 0 and 300 gives 100. A fraction
    // such as 12.5 or a negative number counts as no brightness at all.
    std::optional<std::uint8_t> pct;
    // Read whether or not the light supports temperatures, and cut to 32 bits: 4294967296 + 2700
    // comes out as 2700.
    std::optional<std::uint32_t> kelvin;
    // 2000 and 6500 are the limits when the light reports none of its own.
    std::uint32_t min_k, max_k;
    // A list of supported modes decides when there is one, so {"hs"} or an empty list gives false
    // even beside a temperature. Without a list the mere presence of color_temp_kelvin is enough,
    // even when its value is null.
    bool supports_ct;
    // The first three parts are each held within 0 to 255 and a fourth is ignored, so {255, 300,
    // -1, 7} gives {255, 255, 0}. Fewer than three parts give no colour.
    std::optional<std::array<std::uint8_t, 3>> rgb;
  } cases[] = {
      {{{"brightness", 255}}, 100, {}, 2000, 6500, false, {}},
      {{{"brightness", 128}}, 50, {}, 2000, 6500, false, {}},
      {{{"brightness", 1}}, 0, {}, 2000, 6500, false, {}},
      {{{"brightness", 300}}, 100, {}, 2000, 6500, false, {}},
      {{{"brightness", 12.5}}, {}, {}, 2000, 6500, false, {}},
      {{{"brightness", -4}}, {}, {}, 2000, 6500, false, {}},
      {{{"supported_color_modes", {"hs"}}, {"color_temp_kelvin", 3000}}, {}, 3000, 2000, 6500, false, {}},
      {{{"color_temp_kelvin", nullptr}}, {}, {}, 2000, 6500, true, {}},
      {{{"supported_color_modes", {"color_temp"}}, {"min_color_temp_kelvin", 2500}, {"max_color_temp_kelvin", 5000}},
       {}, {}, 2500, 5000, true, {}},
      {{{"supported_color_modes", nlohmann::json::array()}, {"color_temp_kelvin", 1}}, {}, 1, 2000, 6500, false, {}},
      {{{"color_temp_kelvin", 4294967296 + 2700ull}}, {}, 2700, 2000, 6500, true, {}},
      {{{"rgb_color", {255, 300, -1, 7}}}, {}, {}, 2000, 6500, false, std::array<std::uint8_t, 3>{255, 255, 0}},
      {{{"rgb_color", {1, 2}}}, {}, {}, 2000, 6500, false, {}},
  };
  for (const Case& c : cases) {
    HaEntity e = ha_entity("light.a", "on", c.attrs);
    EXPECT_EQ(ha_brightness_pct(e), c.pct) << c.attrs;
    EXPECT_EQ(ha_color_temp_kelvin(e), c.kelvin) << c.attrs;
    EXPECT_EQ(ha_min_color_temp_kelvin(e), c.min_k) << c.attrs;
    EXPECT_EQ(ha_max_color_temp_kelvin(e), c.max_k) << c.attrs;
    EXPECT_EQ(ha_supports_color_temp(e), c.supports_ct) << c.attrs;
    EXPECT_EQ(ha_rgb_color(e), c.rgb) << c.attrs;
  }
  // These attributes form a JSON array, not an object, and must be read as having no keys.
  EXPECT_FALSE(ha_supports_color_temp(ha_entity("light.a", "on", {1, 2})));
  EXPECT_EQ(ha_media_title(ha_entity("media_player.a", "on", {{"media_title", "Song"}})), "Song");
  EXPECT_EQ(ha_media_title(ha_entity("media_player.a", "on", {{"media_title", 1}})), std::nullopt);
}

// A state is trimmed before it is looked up, so " on " on a door sensor reads "open". A device
// class that has no words of its own, or is not a string, leaves plain on and off. The lookup
// minds case: "On" finds no words and is shown as it came, with its unit. A blank state becomes a
// dash without the unit.
TEST(HaEntityModel, StateTexts) {
  struct Case {
    // Numbers keep fewer decimals as they grow: 0.125 stays whole, 21.456 becomes 21.46 and
    // -1234567.5 becomes -1 234 568, with digits grouped in threes. Trailing zeros go, so "150.0"
    // reads 150.
    HaEntity e;
    // A unit of "s" turns into a duration from a minute up: 150 reads "2 min", while 59 stays "59
    // s" in both languages.
    const char* en;
    // Timestamps are shortened without converting the time zone. An offset of zero or Z adds
    // "UTC", +03:00 shows the same clock time without a zone, and a text cut off inside the
    // minutes is returned unchanged.
    const char* ru;
  } cases[] = {
      {ha_entity("binary_sensor.door", " on ", {{"device_class", "door"}}), "open", "открыто"},
      {ha_entity("binary_sensor.smoke", "off", {{"device_class", "smoke"}}), "clear", "спокойно"},
      {ha_entity("binary_sensor.x", "on", {{"device_class", "vibration"}}), "on", "вкл"},
      {ha_entity("binary_sensor.x", "off", {{"device_class", 3}}), "off", "выкл"},
      {ha_entity("update.core", "on"), "update available", "есть обновление"},
      {ha_entity("switch.a", "on"), "on", "вкл"},
      {ha_entity("switch.a", "On", {{"unit_of_measurement", "W"}}), "On W", "On W"},
      {ha_entity("sensor.a", "  ", {{"unit_of_measurement", "W"}}), "—", "—"},
      {ha_entity("person.a", "not_home"), "away", "не дома"},
      {ha_entity("sensor.t", "21.456", {{"unit_of_measurement", "°C"}}), "21.46 °C", "21.46 °C"},
      {ha_entity("sensor.p", "1500", {{"unit_of_measurement", "W"}}), "1 500 W", "1 500 W"},
      {ha_entity("sensor.p", "-1234567.5"), "-1 234 568", "-1 234 568"},
      {ha_entity("sensor.a", "0.5"), "0.5", "0.5"},
      {ha_entity("sensor.a", "0.125"), "0.125", "0.125"},
      {ha_entity("sensor.a", "150.0"), "150", "150"},
      {ha_entity("sensor.a", "-3"), "-3", "-3"},
      {ha_entity("sensor.a", "0"), "0", "0"},
      {ha_entity("sensor.a", "1e3"), "1 000", "1 000"},
      {ha_entity("sensor.a", "inf"), "inf", "inf"},
      {ha_entity("sensor.a", "-infinity"), "-inf", "-inf"},
      {ha_entity("sensor.a", "nan", {{"unit_of_measurement", "%"}}), "NaN %", "NaN %"},
      {ha_entity("sensor.d", "150", {{"unit_of_measurement", "s"}}), "2 min", "2 мин"},
      {ha_entity("sensor.d", "90", {{"unit_of_measurement", "s"}}), "1 min", "1 мин"},
      {ha_entity("sensor.d", "59", {{"unit_of_measurement", "s"}}), "59 s", "59 s"},
      {ha_entity("sensor.d", "7200", {{"unit_of_measurement", "s"}}), "2 h", "2 ч"},
      {ha_entity("sensor.ts", "2024-05-01T12:34:56+00:00", {{"unit_of_measurement", "x"}}), "01.05 12:34 UTC",
       "01.05 12:34 UTC"},
      {ha_entity("sensor.ts", "2024-05-01T12:34:56Z"), "01.05 12:34 UTC", "01.05 12:34 UTC"},
      {ha_entity("sensor.ts", "2024-05-01T12:34:56+03:00"), "01.05 12:34", "01.05 12:34"},
      {ha_entity("sensor.ts", "2024-05-01T12:3"), "2024-05-01T12:3", "2024-05-01T12:3"},
      {ha_entity("sensor.word", "eco", {{"unit_of_measurement", ""}}), "eco", "eco"},
      {ha_entity("lock.door", "locked"), "locked", "заперто"},
      {ha_entity("lock.door", "unlocked"), "unlocked", "отперто"},
      {ha_entity("climate.flat", "heat"), "heat", "нагрев"},
      {ha_entity("climate.flat", "fan_only"), "fan only", "вентиляция"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ha_state_text(c.e, UiLang::English), c.en) << c.e.state;
    EXPECT_EQ(ha_state_text(c.e, UiLang::Russian), c.ru) << c.e.state;
  }
}

// Durations are cut down to whole minutes, with one minute as the least: 0, 119 and NaN all read
// "1 min". The sign is dropped, so -7200 reads "2 h". Minutes show beside one hour (3660) but not
// beside ten: 36060 is 10 h and 1 min and reads "10 h".
TEST(HaEntityModel, DurationTexts) {
  struct Case {
    double s;
    const char* en;
  } cases[] = {{0, "1 min"},      {119, "1 min"},      {3599, "59 min"}, {3660, "1 h 1 min"},
               {36060, "10 h"},   {90000, "1 d 1 h"},  {86400, "1 d"},   {-7200, "2 h"},
               {std::nan(""), "1 min"}};
  for (const Case& c : cases) EXPECT_EQ(ha_duration_text(UiLang::English, c.s), c.en) << c.s;
  EXPECT_EQ(ha_duration_text(UiLang::Russian, 90000), "1 д 1 ч");
}

TEST(HaEntityModel, DomainAndServerLabels) {
  EXPECT_EQ(ha_domain_label("binary_sensor", UiLang::English), "Sensors");
  EXPECT_EQ(ha_domain_label("media_player", UiLang::Russian), "Медиа");
  EXPECT_EQ(ha_domain_label("vacuum", UiLang::English), "Other");
  struct Case {
    const char* name;
    const char* url;
    const char* label;
  } cases[] = {
      {"  Home ", "http://x", "Home"},
      {" ", " https://ha.lan:8123/lovelace ", "ha.lan"},
      {"", "http://http://10.0.0.2", "10.0.0.2"},
      {"", "", "home assistant"},
      {"", "http://:8123", "home assistant"},
  };
  for (const Case& c : cases) EXPECT_EQ(ha_instance_label(HaInstance{"id", c.name, c.url, "t"}), c.label) << c.url;
}

}  // namespace
}  // namespace vtl
