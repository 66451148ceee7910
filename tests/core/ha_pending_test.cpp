/*
 * Follows the values expected after a call until the server's own report takes over.
 * record_pending_change stores them in the maps of a PendingHaChange under the entity's id,
 * overlay_pending lays them over an entity for display, and the expire functions drop entries once
 * a reply settles them or they grow too old. States last 6 seconds, while brightness, colours and
 * slider levels last 8. Time comes from a ManualClock moved by hand, so an entry's age is exactly
 * what the test advances after stamping it. The last test stands apart and checks the order in
 * which entities are sorted.
 */
#include <gtest/gtest.h>

#include "support/ha_entity_sample.hpp"

#include <algorithm>
#include <functional>

#include "ha/entity.hpp"
#include "ha/entity_list.hpp"
#include "ha/pending.hpp"
#include "support/manual_clock.hpp"

namespace vtl {
namespace {

using test::ManualClock;
using namespace std::chrono_literals;

using test::ha_entity;

// The limit itself is already too old: at 5.9 s an unconfirmed entry stays, at 6.0 s it goes. With
// the same id twice in a reply the first one decides, so "on" followed by "off" confirms the
// pending "on". A reply without the entity ends the wait too, since nothing is left to confirm it.
TEST(HaPending, StatesStayUntilConfirmedGoneOrSixSecondsOld) {
  struct Case {
    const char* name;
    double age_s;
    std::vector<HaEntity> reply;
    bool stays;
  } cases[] = {
      {"still off at 2 s", 2, {ha_entity("light.a", "off")}, true},
      {"still off at 5.9 s", 5.9, {ha_entity("light.a", "off")}, true},
      {"still off at 6.0 s", 6.0, {ha_entity("light.a", "off")}, false},
      {"confirmed", 0.1, {ha_entity("light.a", "on")}, false},
      {"first entity counts", 1, {ha_entity("light.a", "on"), ha_entity("light.a", "off")}, false},
      {"entity gone", 1, {ha_entity("light.b", "off")}, false},
      {"empty list", 1, {}, false},
  };
  for (const Case& c : cases) {
    // Clock and map are made anew for each row, so ages do not add up from one row to the next.
    ManualClock clock;
    std::unordered_map<std::string, PendingHaState> states{{"light.a", {"on", clock.now()}}};
    clock.advance_s(c.age_s);
    expire_pending_ha_states(states, c.reply, clock.now());
    EXPECT_EQ(states.size(), c.stays ? 1u : 0u) << c.name;
  }
  // Stamped in the future: young.
  ManualClock clock;
  // The age comes out negative here, 60 s below zero, and must not be mistaken for a large one.
  std::unordered_map<std::string, PendingHaState> future{{"light.a", {"on", clock.now() + 60s}}};
  expire_pending_ha_states(future, {ha_entity("light.a", "off")}, clock.now());
  EXPECT_EQ(future.size(), 1u);
}

// The pending level is 50 %, and the reported brightness is turned from its scale of 255 into
// whole percent before the two are compared. 133 becomes 52 and 122 becomes 48, both two away and
// so confirmed; 135 becomes 53 and the entry stays. 115 is 45 %, too far off, so in those rows age
// alone decides: kept at 7.9 s, dropped at 8 s.
TEST(HaPending, BrightnessStaysWhileMoreThanTwoPercentAway) {
  struct Case {
    double age_s;
    nlohmann::json attrs;
    // The last row gives no value for this field, which makes it false: a light that reports no
    // brightness has its entry dropped.
    bool stays;
  } cases[] = {
      {1, {{"brightness", 133}}, false},  // 52 %
      {1, {{"brightness", 122}}, false},  // 48 %
      {1, {{"brightness", 135}}, true},   // 53 %
      {7.9, {{"brightness", 115}}, true},
      {8, {{"brightness", 115}}, false},
      {1, nlohmann::json::object()}, 
  };
  for (const Case& c : cases) {
    ManualClock clock;
    std::unordered_map<std::string, PendingHaBrightness> map{{"light.a", {50, clock.now()}}};
    clock.advance_s(c.age_s);
    expire_pending_ha_brightness(map, {ha_entity("light.a", "on", c.attrs)}, clock.now());
    EXPECT_EQ(map.size(), c.stays ? 1u : 0u) << c.attrs << " " << c.age_s;
  }
}

// expire_pending_ha_colours is given no reply at all, so a colour is not confirmed by what the
// light reports and leaves by age alone.
TEST(HaPending, ColoursGoAtEightSecondsWhateverTheReply) {
  ManualClock clock;
  // The second light is stamped one second later, which makes it 7 s old when the first reaches
  // its limit.
  std::unordered_map<std::string, PendingHaColour> colours{{"light.a", {clock.now(), 2700, HaRgb{1, 2, 3}}},
                                                           {"light.b", {clock.now() + 1s, {}, HaRgb{1, 2, 3}}}};
  clock.advance_s(7.9);
  expire_pending_ha_colours(colours, clock.now());
  EXPECT_EQ(colours.size(), 2u);
  // This brings the first light to 8 s, the limit itself, which is already too old.
  clock.advance_s(0.1);
  expire_pending_ha_colours(colours, clock.now());
  EXPECT_EQ(colours.count("light.a"), 0u);
  EXPECT_EQ(colours.count("light.b"), 1u);
}

// What a control asked for pends as it asked it: a temperature shows as
// its white preset when one lies near, a colour as itself.
TEST(HaPending, CallsRecordExpectedStatesAndWhatTheirControlsAskedFor) {
  struct Case {
    const char* name;
    // What the control asked for. 2700 and 3300 both fall to the same warm white, 2450 to a warmer
    // one, and 5000 has no white near it and so leaves the colour empty. The temperature is stored
    // as it was asked, not as that of the preset.
    HaShownChange shown;
    // An entry already waiting when the call is recorded. A new temperature replaces it whole, so
    // at 5000 the old {1, 1, 1} is gone; a call that asks only for brightness leaves it as it was.
    std::optional<PendingHaColour> before;
    // Whether a colour entry exists for the light afterwards, be it new or left from before.
    bool pends;
    std::optional<std::uint32_t> kelvin;
    std::optional<HaRgb> rgb;
  } cases[] = {
      {"warm white", {.kelvin = 2700}, {}, true, 2700, HaRgb{255, 167, 88}},
      {"3300 K still warm", {.kelvin = 3300}, {}, true, 3300, HaRgb{255, 167, 88}},
      {"2450 K is very warm", {.kelvin = 2450}, {}, true, 2450, HaRgb{255, 146, 39}},
      {"5000 K, no white near it", {.kelvin = 5000}, PendingHaColour{{}, {}, HaRgb{1, 1, 1}}, true, 5000, {}},
      {"a colour", {.rgb = HaRgb{255, 10, 0}}, {}, true, {}, HaRgb{255, 10, 0}},
      {"a colour wins over a temperature", {.kelvin = 5000, .rgb = HaRgb{1, 2, 3}}, {}, true, {}, HaRgb{1, 2, 3}},
      {"no colour keeps", {.brightness = 5}, PendingHaColour{{}, 2200, HaRgb{1, 1, 1}}, true, 2200, HaRgb{1, 1, 1}},
      {"nothing asked", {}, {}, false, {}, {}},
  };
  for (const Case& c : cases) {
    ManualClock clock;
    PendingHaChange pending;
    if (c.before) pending.colours["light.a"] = *c.before;
    const QueuedHaCall call{new_ha_service_call("light.a", "turn_on", nullptr), "light.a", "on", c.shown};
    // A second call for another light shows that entries are kept per entity: its brightness must
    // not end up on light.a, nor light.a's colour be disturbed by it.
    const QueuedHaCall dim{new_ha_service_call("light.b", "turn_on", nullptr), "light.b", "on", {.brightness = 40}};
    record_pending_change(pending, call, 1, clock.now());
    record_pending_change(pending, dim, 2, clock.now());
    EXPECT_EQ(pending.states.at("light.a").state, "on") << c.name;
    EXPECT_EQ(pending.brightness.at("light.b").percent, 40) << c.name;
    // Holds 1 for just one row, the one whose control asked for a brightness; the other rows must
    // not create an entry.
    EXPECT_EQ(pending.brightness.count("light.a"), c.shown.brightness ? 1u : 0u) << c.name;
    auto it = pending.colours.find("light.a");
    // Fatal on a mismatch, because the iterator is read below when an entry is expected.
    ASSERT_EQ(it != pending.colours.end(), c.pends) << c.name;
    if (c.pends) {
      EXPECT_EQ(it->second.kelvin, c.kelvin) << c.name;
      EXPECT_EQ(it->second.rgb, c.rgb) << c.name;
    }
  }
}

// Two calls to one light add up: the brightness of the first is still pending after the second,
// which asks only for a temperature.
TEST(HaPending, OverlayOnTilesAndOnTheStoredReply) {
  ManualClock clock;
  PendingHaChange pending;
  record_pending_change(pending,
                        {new_ha_service_call("light.a", "turn_on", {{"brightness_pct", 50}}), "light.a", "on",
                         {.brightness = 50}},
                        1, clock.now());
  record_pending_change(pending,
                        {new_ha_service_call("light.a", "turn_on", {{"color_temp_kelvin", 2700}}), "light.a", "on",
                         {.kelvin = 2700}},
                        2, clock.now());
  // The tile still carries the old report, with each of its values differing from what was asked
  // except the colour mode.
  HaEntity tile = ha_entity("light.a", "off", {{"brightness", 10}, {"color_temp_kelvin", 4000}, {"color_mode", "color_temp"}});
  overlay_pending(tile, pending, clock.now());
  EXPECT_EQ(tile.state, "on");
  // Half of 255 is 127.5, rounded up to 128.
  EXPECT_EQ(tile.attributes["brightness"], 128);
  EXPECT_EQ(tile.attributes["color_temp_kelvin"], 2700) << "the temperature asked for";
  EXPECT_EQ(tile.attributes["color_mode"], "color_temp");
  EXPECT_FALSE(tile.attributes.contains("rgb_color")) << "a light without colours gets none";

  // The state has reached its 6 s and shows as reported again, while the brightness has two more
  // seconds to go. No expire function ran in between, so overlay_pending must check each entry's
  // age itself.
  clock.advance_s(6);
  HaEntity later = ha_entity("light.a", "off", {{"brightness", 10}});
  overlay_pending(later, pending, clock.now());
  EXPECT_EQ(later.state, "off");
  EXPECT_EQ(later.attributes["brightness"], 128);
  // At 8 s the brightness and the temperature are too old as well, and the attributes must come
  // through with nothing changed or added.
  clock.advance_s(2);
  HaEntity old = ha_entity("light.a", "off", {{"brightness", 10}});
  overlay_pending(old, pending, clock.now());
  EXPECT_EQ(old.attributes, (nlohmann::json{{"brightness", 10}}));

  // On the stored reply too; a light that reports a colour shows the
  // temperature's white.
  std::vector<HaEntity> stored = {ha_entity("light.a", "on", nullptr),
                                  ha_entity("light.a", "on", {{"color_temp_kelvin", 1}, {"rgb_color", {9, 9, 9}}})};
  // No time is passed here, so the colour is laid on although it is 8 s old by now; dropping old
  // entries beforehand is left to the caller. Null attributes stay null, and the second entity
  // with the same id is still reached.
  overlay_pending_colours(stored, pending.colours);
  EXPECT_TRUE(stored[0].attributes.is_null());
  EXPECT_EQ(stored[1].attributes, (nlohmann::json{{"color_temp_kelvin", 2700},
                                                  {"rgb_color", {255, 167, 88}},
                                                  {"color_mode", "color_temp"}}));

  // A temperature with no white near it leaves no colour of its own; a
  // colour is shown in the "hs" mode.
  nlohmann::json attrs = {{"rgb_color", {9, 9, 9}}};
  // The reported colour must be removed, not merely left alone, or the light would show {9, 9, 9}
  // beside the new temperature.
  lay_colour_over(attrs, PendingHaColour{{}, 5000, {}});
  EXPECT_EQ(attrs, (nlohmann::json{{"color_temp_kelvin", 5000}, {"color_mode", "color_temp"}}));
  // Works on the same attributes as the step before, so the mode has to change from "color_temp"
  // to "hs".
  lay_colour_over(attrs, PendingHaColour{{}, {}, HaRgb{1, 2, 3}});
  EXPECT_EQ(attrs["rgb_color"], (nlohmann::json{1, 2, 3}));
  EXPECT_EQ(attrs["color_mode"], "hs");
}

// A slider's level goes as a brightness does, each on its own scale: a
// cover's position, a fan's percentage and a player's volume in percent, a
// number's value within 2 % of its range.
TEST(HaPending, SliderLevelsStayUntilReportedGoneOrEightSecondsOld) {
  // Two percent of this range from 0 to 10 is 0.2, which is why 5.2 confirms a pending 5 and 5.5
  // does not.
  const nlohmann::json tenth = {{"min", 0}, {"max", 10}};
  struct Case {
    const char* name;
    std::string id;
    // On the slider's own scale. Covers, fans and players use percent, so a volume_level of 0.8 is
    // compared as 80, while a number uses its plain value.
    double pending;
    double age_s;
    std::vector<HaEntity> reply;
    // Within two of the pending level is confirmed: 78 and 81.4 settle 80, 77 and 83 do not. A
    // value that cannot be read as a number, such as null, "loud", "unavailable" or a missing
    // position, also ends the wait, as there is nothing to compare. The input_number row gives no
    // range and is settled by an equal value.
    bool stays;
  } cases[] = {
      {"cover still at 20", "cover.c", 80, 2, {ha_entity("cover.c", "open", {{"current_position", 20}})}, true},
      {"cover moving, 77", "cover.c", 80, 7.9, {ha_entity("cover.c", "open", {{"current_position", 77}})}, true},
      {"cover at 78", "cover.c", 80, 1, {ha_entity("cover.c", "open", {{"current_position", 78}})}, false},
      {"cover still at 20 after 8 s", "cover.c", 80, 8, {ha_entity("cover.c", "open", {{"current_position", 20}})}, false},
      {"cover with no position", "cover.c", 80, 1, {ha_entity("cover.c", "open")}, false},
      {"fan reports 81.4", "fan.f", 80, 1, {ha_entity("fan.f", "on", {{"percentage", 81.4}})}, false},
      {"fan reports 83", "fan.f", 80, 1, {ha_entity("fan.f", "on", {{"percentage", 83}})}, true},
      {"fan reports null", "fan.f", 80, 1, {ha_entity("fan.f", "off", {{"percentage", nullptr}})}, false},
      {"volume reported", "media_player.m", 80, 1, {ha_entity("media_player.m", "on", {{"volume_level", 0.8}})}, false},
      {"volume still 0.2", "media_player.m", 80, 1, {ha_entity("media_player.m", "on", {{"volume_level", 0.2}})}, true},
      {"volume as text", "media_player.m", 80, 1, {ha_entity("media_player.m", "on", {{"volume_level", "loud"}})}, false},
      {"number within 0.2 of 10", "number.n", 5, 1, {ha_entity("number.n", "5.2", tenth)}, false},
      {"number 0.5 away", "number.n", 5, 1, {ha_entity("number.n", "5.5", tenth)}, true},
      {"number unavailable", "number.n", 5, 1, {ha_entity("number.n", "unavailable", tenth)}, false},
      {"input_number reported", "input_number.n", 21.5, 1, {ha_entity("input_number.n", "21.5")}, false},
      {"first entity counts", "fan.f", 80, 1,
       {ha_entity("fan.f", "on", {{"percentage", 80}}), ha_entity("fan.f", "on", {{"percentage", 20}})}, false},
      {"entity gone", "fan.f", 80, 1, {ha_entity("fan.g", "on", {{"percentage", 20}})}, false},
      {"empty list", "fan.f", 80, 1, {}, false},
  };
  for (const Case& c : cases) {
    ManualClock clock;
    std::unordered_map<std::string, PendingHaLevel> levels{{c.id, {c.pending, clock.now()}}};
    clock.advance_s(c.age_s);
    expire_pending_ha_levels(levels, c.reply, clock.now());
    EXPECT_EQ(levels.size(), c.stays ? 1u : 0u) << c.name;
  }
  ManualClock clock;
  std::unordered_map<std::string, PendingHaLevel> future{{"fan.f", {80, clock.now() + 60s}}};
  expire_pending_ha_levels(future, {ha_entity("fan.f", "on", {{"percentage", 20}})}, clock.now());
  EXPECT_EQ(future.size(), 1u) << "stamped in the future: young";
}

// A slider's level on its own scale is what its tile's slider reads back,
// for 8 s.
TEST(HaPending, SliderLevelsShowOnTheTilesUntilEightSecondsOld) {
  // Widened to double so that one comparison serves the numbers and the percentages alike.
  const auto number = [](const HaEntity& e) { return double(ha_number_range(e).value); };
  // A missing reading becomes -1, which equals none of the levels in the table, so it fails the
  // check instead of passing unseen.
  const auto percent = [](std::optional<std::uint32_t> p) { return p ? double(*p) : -1.0; };
  struct Case {
    const char* name;
    HaEntity tile;
    double level;
    std::function<double(const HaEntity&)> reads;
  } cases[] = {
      {"cover position", ha_entity("cover.c", "open", {{"current_position", 20}}), 80,
       [&](const HaEntity& e) { return percent(ha_cover_position(e)); }},
      {"fan speed", ha_entity("fan.f", "on", {{"percentage", 20}}), 55,
       [&](const HaEntity& e) { return percent(ha_fan_percentage(e)); }},
      {"volume", ha_entity("media_player.m", "playing", {{"volume_level", 0.2}}), 80,
       [&](const HaEntity& e) { return percent(ha_volume_start(e)); }},
      {"number", ha_entity("number.n", "0.2", {{"min", 0}, {"max", 1}}), double(0.7f), number},
      {"input_number", ha_entity("input_number.n", "18.0", {{"min", 10}, {"max", 30}}), 21.5, number},
  };
  for (const Case& c : cases) {
    ManualClock clock;
    PendingHaChange pending;
    const std::string id = c.tile.entity_id;
    // No state is expected and the data is null, so the level in the shown change is the one thing
    // the overlay can draw on.
    record_pending_change(pending, {new_ha_service_call(id, "x", nullptr), id, std::nullopt, {.level = c.level}}, 1,
                          clock.now());
    const double before = c.reads(c.tile);
    clock.advance_s(7.9);
    // Each overlay works on its own copy of the tile; a shared one would carry the pending level
    // into the check at 8 s.
    HaEntity young = c.tile;
    overlay_pending(young, pending, clock.now());
    // Compared with a float's tolerance, since 0.7 has no exact binary form. After 8 s the
    // untouched tile must read exactly as before.
    EXPECT_FLOAT_EQ(c.reads(young), c.level) << c.name;
    clock.advance_s(0.1);
    HaEntity old = c.tile;
    overlay_pending(old, pending, clock.now());
    EXPECT_EQ(c.reads(old), before) << c.name << ": the reported value again";
  }
}

// Domains come in a fixed order, lights first and sensors last, with the unranked looking vacuum
// just before the sensors. Inside a domain the name decides without regard to case.
TEST(HaPending, EntityOrder) {
  std::vector<HaEntity> list = {
      ha_entity("sensor.t", "1"),       ha_entity("vacuum.v", "x"),
      ha_entity("scene.s", "x"),        ha_entity("fan.f", "x"),
      ha_entity("switch.s", "x"),       ha_entity("lock.l", "x"),
      ha_entity("media_player.m", "x"), ha_entity("climate.c", "x"),
      ha_entity("cover.c", "x"),        ha_entity("light.b", "x", {{"friendly_name", "beta"}}),
      ha_entity("light.A1", "x", {{"friendly_name", "Alpha"}}),
      ha_entity("light.a2", "x", {{"friendly_name", "alpha"}}),
      ha_entity("light.z", "x", {{"friendly_name", "Ärger"}}),
  };
  // "Alpha" and "alpha" are equal apart from case and end up in the order they came, light.A1
  // first. "Ärger" sorts after "beta", so accented letters follow the plain ones and are not filed
  // under "a".
  std::stable_sort(list.begin(), list.end(), compare_ha_entities);
  std::vector<std::string> ids;
  for (const auto& e : list) ids.push_back(e.entity_id);
  EXPECT_EQ(ids, (std::vector<std::string>{"light.A1", "light.a2", "light.b", "light.z", "cover.c", "climate.c",
                                           "media_player.m", "lock.l", "switch.s", "fan.f", "scene.s", "vacuum.v",
                                           "sensor.t"}));
}

}  // namespace
}  // namespace vtl
