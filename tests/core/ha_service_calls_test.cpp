/*
 * Covers the calls sent to Home Assistant and the rules that decide what may be sent, offered or
 * listed. The builders take the domain from the entity's id and put the id in the target; the
 * domain tables answer which services are allowed or offered for binding. snapshot_active_lights
 * turns lit lamps into turn_on actions, and ha_light_fields_one_per_group cuts light data down to
 * fields that can go together. The functions work on their arguments alone, so the tests need no
 * setup and no order.
 */
#include <gtest/gtest.h>

#include "support/ha_entity_sample.hpp"

#include "ha/service_calls.hpp"

namespace vtl {
namespace {

using test::ha_entity;

// An id without a dot serves as the domain as well as the target, and the data is passed on as
// given.
TEST(HaServiceCalls, Builders) {
  HaServiceCall c = new_ha_service_call("nodot", "turn_on", {{"x", 1}});
  EXPECT_EQ(c.domain, "nodot");
  EXPECT_EQ(c.target, (nlohmann::json{{"entity_id", "nodot"}}));
  EXPECT_EQ(c.data, (nlohmann::json{{"x", 1}}));

  // Some domains are called by a service of their own: a scene is turned on even when off is
  // asked, a button is pressed, and an automation is triggered for on but turned off for off.
  // Lights and locks go through the general homeassistant domain.
  struct Case {
    const char* id;
    bool on;
    const char* domain;
    const char* service;
  } cases[] = {
      {"scene.evening", false, "scene", "turn_on"},     {"script.go", true, "script", "turn_on"},
      {"button.ring", false, "button", "press"},        {"automation.a", true, "automation", "trigger"},
      {"automation.a", false, "automation", "turn_off"}, {"light.a", true, "homeassistant", "turn_on"},
      {"lock.door", false, "homeassistant", "turn_off"},
  };
  for (const Case& k : cases) {
    HaServiceCall call = new_ha_switch_call(k.id, k.on);
    EXPECT_EQ(call.domain, k.domain) << k.id;
    EXPECT_EQ(call.service, k.service) << k.id;
    EXPECT_EQ(call.target, (nlohmann::json{{"entity_id", k.id}}));
    // A plain switch call has no fields, and its data is null, not an empty object.
    EXPECT_TRUE(call.data.is_null());
  }
}

// Domain names are compared exactly, so "Light" is refused where "light" would be looked up.
TEST(HaServiceCalls, DomainTables) {
  EXPECT_FALSE(ha_service_allowed("light", "set_percentage"));
  EXPECT_TRUE(ha_service_allowed("fan", "set_percentage"));
  EXPECT_FALSE(ha_service_allowed("sensor", "turn_on"));
  EXPECT_TRUE(ha_service_allowed("cover", "step"));
  EXPECT_FALSE(ha_service_allowed("Light", "turn_on"));
  EXPECT_EQ(ha_turn_on_service("lock"), "unlock");
  EXPECT_EQ(ha_turn_on_service("siren"), "turn_on");
  EXPECT_EQ(ha_turn_on_service("sensor"), std::nullopt);
  // Accepts a whole entity id as well as a bare domain. "lights.a" fails because the part before
  // the dot must match in full.
  EXPECT_TRUE(ha_domain_is_controllable("input_select.mode"));
  EXPECT_TRUE(ha_domain_is_controllable("water_heater"));
  EXPECT_FALSE(ha_domain_is_controllable("sensor.t"));
  EXPECT_FALSE(ha_domain_is_controllable("lights.a"));

  // The order of the services is checked too, as vectors are compared. A domain without a list of
  // its own gets toggle, turn_on and turn_off, while the humidifier has the same three in another
  // order.
  EXPECT_EQ(bind_ha_services("notify"), (std::vector<std::string>{"send_message"}));
  EXPECT_EQ(bind_ha_services("cover"),
            (std::vector<std::string>{"open_cover", "close_cover", "stop_cover", "toggle", "set_position", "step"}));
  EXPECT_EQ(bind_ha_services("humidifier"), (std::vector<std::string>{"turn_on", "turn_off", "toggle"}));
  EXPECT_EQ(bind_ha_services("light"), (std::vector<std::string>{"toggle", "turn_on", "turn_off"}));
  EXPECT_EQ(bind_ha_services("unknown_domain"), (std::vector<std::string>{"toggle", "turn_on", "turn_off"}));
}

TEST(HaServiceCalls, Visibility) {
  struct Case {
    HaEntity e;
    // The first is the normal list, the second the one asked to show everything, which still
    // leaves some out. A sensor needs a numeric state, a device class or a unit that is not empty.
    // An unavailable one with a unit shows only in the full list, and a player that is off needs a
    // media title to show in either.
    bool shown, shown_all;
  } cases[] = {
      {ha_entity("switch.a", "unavailable"), true, true},
      {ha_entity("sensor.a", "on"), false, false},
      {ha_entity("sensor.a", "21.5"), true, true},
      {ha_entity("sensor.a", "x", {{"device_class", "energy"}}), true, true},
      {ha_entity("sensor.a", "x", {{"unit_of_measurement", ""}}), false, false},
      {ha_entity("sensor.a", "unavailable", {{"unit_of_measurement", "W"}}), false, true},
      {ha_entity("media_player.tv", "off", {{"media_title", "Film"}}), true, true},
      {ha_entity("media_player.tv", "off"), false, false},
      {ha_entity("media_player.tv", "playing"), true, true},
      {ha_entity("update.core", "off"), false, true},
      {ha_entity("update.core", "on"), true, true},
      {ha_entity("person.me", "home"), true, true},
      {ha_entity("event.doorbell", "x"), false, true},
      {ha_entity("binary_sensor.fw", "on", {{"device_class", "update"}}), false, true},
      {ha_entity("binary_sensor.door", "on", {{"device_class", "door"}}), true, true},
      {ha_entity("sun.sun", "above_horizon"), false, false},
      {ha_entity("weather.home", "unknown"), false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ha_entity_visible(c.e, false), c.shown) << c.e.entity_id << " " << c.e.state;
    EXPECT_EQ(ha_entity_visible(c.e, true), c.shown_all) << c.e.entity_id << " " << c.e.state;
  }
}

// The whole domain must match, so light_group.x is left out along with the lamp that is off.
// Brightness 255 is stored as 100 percent, the colour part 300 is held to 255, and a brightness of
// 1.5 is dropped. A lamp without attributes still gets an action, with an empty object as data.
TEST(HaServiceCalls, SnapshotOfActiveLights) {
  std::vector<HaEntity> list = {
      ha_entity("light.a", "on", {{"brightness", 255}, {"rgb_color", {255, 300, 0}}}),
      ha_entity("light.off", "off", {{"brightness", 10}}),
      ha_entity("light_group.x", "on", {{"brightness", 10}}),
      ha_entity("light.plain", "on", nullptr),
      ha_entity("light.ct", "on", {{"color_temp_kelvin", 2700}, {"brightness", 1.5}}),
  };
  auto actions = snapshot_active_lights(list);
  // Fatal on a mismatch, because the three actions are read by position below.
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[0], (HaPresetAction{"light.a", "turn_on", {{"brightness_pct", 100}, {"rgb_color", {255, 255, 0}}}}));
  EXPECT_EQ(actions[1], (HaPresetAction{"light.plain", "turn_on", nlohmann::json::object()}));
  EXPECT_EQ(actions[2], (HaPresetAction{"light.ct", "turn_on", {{"color_temp_kelvin", 2700}}}));
}

// Home Assistant fills in every colour attribute from the one of the lamp's
// mode and refuses a turn_on with two: the capture keeps the mode's own.
TEST(HaServiceCalls, SnapshotKeepsOneColourFieldByColourMode) {
  // Every colour attribute is present at once, so the colour mode alone decides which one a row
  // expects.
  const nlohmann::json filled = {{"color_temp_kelvin", 2700}, {"hs_color", {28.4, 65.0}},
                                 {"rgb_color", {255, 166, 87}}, {"xy_color", {0.5, 0.4}},
                                 {"rgbw_color", {1, 2, 3, 4}},  {"rgbww_color", {1, 2, 3, 4, 5}}};
  struct Case {
    nlohmann::json mode;  // null: none reported
    // Modes without a colour, such as "brightness" or "onoff", store none even though the
    // attributes are filled in. With no mode or an unknown one the temperature is taken ahead of
    // the other colours.
    nlohmann::json data;
  } cases[] = {
      {"color_temp", {{"color_temp_kelvin", 2700}}}, {"hs", {{"hs_color", {28.4, 65.0}}}},
      {"xy", {{"xy_color", {0.5, 0.4}}}},            {"rgb", {{"rgb_color", {255, 166, 87}}}},
      {"rgbw", {{"rgbw_color", {1, 2, 3, 4}}}},      {"rgbww", {{"rgbww_color", {1, 2, 3, 4, 5}}}},
      {"brightness", nlohmann::json::object()},      {"white", nlohmann::json::object()},
      {"onoff", nlohmann::json::object()},           {nullptr, {{"color_temp_kelvin", 2700}}},
      {"unknown", {{"color_temp_kelvin", 2700}}},
  };
  for (const Case& c : cases) {
    nlohmann::json attrs = filled;
    // A null mode leaves the key out altogether, as a lamp that reports no mode would.
    if (!c.mode.is_null()) attrs["color_mode"] = c.mode;
    const auto actions = snapshot_active_lights({ha_entity("light.l", "on", attrs)});
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].data, c.data) << c.mode;
  }
  // A colour mode whose own attribute is missing: the rgb colour.
  const auto hs = snapshot_active_lights({ha_entity("light.l", "on", {{"color_mode", "hs"}, {"rgb_color", {9, 8, 7}}})});
  EXPECT_EQ(hs.at(0).data, (nlohmann::json{{"rgb_color", {9, 8, 7}}}));
}

// Two groups are thinned to one field each: brightness_pct stays ahead of brightness, and the
// temperature ahead of the rgb colour. transition belongs to neither group and passes through.
TEST(HaServiceCalls, LightFieldsOnePerGroup) {
  const nlohmann::json both = {{"brightness_pct", 40},     {"brightness", 100}, {"rgb_color", {1, 2, 3}},
                               {"color_temp_kelvin", 2700}, {"transition", 2}};
  const nlohmann::json one = {{"brightness_pct", 40}, {"color_temp_kelvin", 2700}, {"transition", 2}};
  EXPECT_EQ(ha_light_fields_one_per_group("turn_on", both), one);
  EXPECT_EQ(ha_light_fields_one_per_group("toggle", both), one);
  EXPECT_EQ(ha_light_fields_one_per_group("turn_off", both), both) << "not a turn-on schema";
  // Null data comes back as null and is not made into an empty object.
  EXPECT_EQ(ha_light_fields_one_per_group("turn_on", nullptr), nullptr);
  // Among colours there is an order too: hs_color stays and xy_color goes.
  EXPECT_EQ(ha_light_fields_one_per_group("turn_on", {{"hs_color", {0, 100}}, {"xy_color", {0.7, 0.3}}}),
            (nlohmann::json{{"hs_color", {0, 100}}}));
}

}  // namespace
}  // namespace vtl
