// What each card shows from its entity and what each of its controls
// sends and shows meanwhile.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ha/cards/card_calls.hpp"
#include "ha/cards/card_values.hpp"
#include "ha/cards/light_model.hpp"
#include "ha/entity.hpp"
#include "support/ha_entity_sample.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::ha_entity;

// The three rows are decided apart from one another, and the mode list is not the only evidence.
// With no list, a rgb_color key alone brings the colour row even when its value is null, and a
// brightness value alone brings the brightness row. A mode that is not text, like 5, still counts
// as something other than onoff, so the light is taken to dim but gets neither temperature nor
// colour.
TEST(HaLightCard, RowsFollowTheAttributes) {
  struct Case {
    json attributes;
    bool brightness, temperature, colour;
  } cases[] = {
      {{{"supported_color_modes", {"onoff"}}}, false, false, false},
      {{{"supported_color_modes", {"brightness"}}}, true, false, false},
      {{{"supported_color_modes", {"color_temp"}}}, true, true, false},
      {{{"supported_color_modes", {"onoff", "xy"}}}, true, false, true},
      {{{"supported_color_modes", {5}}}, true, false, false},
      {{{"rgb_color", nullptr}}, false, false, true},
      {{{"brightness", 3}}, true, false, false},
      {json::object(), false, false, false},
  };
  for (const Case& c : cases) {
    const HaEntity e = ha_entity("light.l", "on", c.attributes);
    EXPECT_EQ(ha_light_has_brightness(e), c.brightness) << c.attributes;
    // Only the presence of a range is compared here; its numbers are the subject of the next two
    // tests.
    EXPECT_EQ(ha_light_temp_range(e).has_value(), c.temperature) << c.attributes;
    EXPECT_EQ(ha_light_has_colour(e), c.colour) << c.attributes;
  }
}

TEST(HaLightCard, TemperatureRangeAndStep) {
  // Lays a row's attributes over a light that has the color_temp mode. The mode is what makes a
  // range exist, and the dereference relies on it.
  const auto range = [](json extra) {
    json a = {{"supported_color_modes", {"color_temp"}}};
    a.update(extra);
    return *ha_light_temp_range(ha_entity("light.l", "on", a));
  };
  // Bounds of 153 and 500 show two rules at once: the minimum is raised to 1000, and the maximum
  // is then kept at least 100 above it, giving 1000 to 1100. A light that reports no temperature
  // starts in the middle, at 1050, and a reported 9000 is pulled to the default maximum of 6500.
  // Spans of 100 and 2000 step by 10, a span of 4500 by 50.
  struct Case {
    json attributes;
    std::uint32_t min, max, value, step;
  } cases[] = {
      {{{"min_color_temp_kelvin", 153}, {"max_color_temp_kelvin", 500}}, 1000, 1100, 1050, 10},
      {{{"min_color_temp_kelvin", 2000}, {"max_color_temp_kelvin", 6500}}, 2000, 6500, 4250, 50},
      {{{"min_color_temp_kelvin", 2700}, {"max_color_temp_kelvin", 4700}, {"color_temp_kelvin", 3000}}, 2700, 4700,
       3000, 10},
      {{{"color_temp_kelvin", 9000}}, 2000, 6500, 6500, 50},
  };
  for (const Case& c : cases) {
    const HaTempRange r = range(c.attributes);
    EXPECT_EQ(r.min, c.min) << c.attributes;
    EXPECT_EQ(r.max, c.max) << c.attributes;
    EXPECT_EQ(r.value, c.value) << c.attributes;
    EXPECT_EQ(r.step, c.step) << c.attributes;
  }
}

// Whatever numbers a server sends, the slider's range is well-formed and
// every value the card can send lies inside it.
TEST(HaLightCard, TemperatureRangeWithHostileAttributes) {
  // The largest 32-bit unsigned value. A minimum of 4294967290 leaves no room for a span of 100
  // above it, so the minimum moves down instead of the maximum wrapping round: the range is kTop -
  // 100 to kTop, and its middle kTop - 50.
  constexpr std::uint32_t kTop = 4294967295u;
  struct Case {
    // Parsing text gives each number the type a reply would give it: whole numbers from zero up
    // become unsigned, -5 becomes signed and 1e30 a double. C++ literals would make 7000 a signed
    // number and test another path.
    const char* attributes;  // as the server's reply text
    // The middle has to be found without a 32-bit sum. For 2000 to kTop the sum is 4294969295,
    // half of which is 2147484647, while a wrapped sum of 1999 would give 999. Bounds that are
    // negative or fractional in type, as in the last row, fall back to 2000 and 6500 and leave the
    // middle at 4250.
    std::uint32_t min, max, value;
  } cases[] = {
      {R"({"min_color_temp_kelvin":4294967290})", kTop - 100, kTop, kTop - 50},
      {R"({"min_color_temp_kelvin":4294967295,"max_color_temp_kelvin":4294967295})", kTop - 100, kTop, kTop - 50},
      {R"({"min_color_temp_kelvin":4294967290,"max_color_temp_kelvin":5000})", kTop - 100, kTop, kTop - 50},
      {R"({"min_color_temp_kelvin":4294967290,"color_temp_kelvin":12})", kTop - 100, kTop, kTop - 100},
      {R"({"min_color_temp_kelvin":7000,"max_color_temp_kelvin":3000})", 7000, 7100, 7050},
      {R"({"min_color_temp_kelvin":0,"max_color_temp_kelvin":0})", 1000, 1100, 1050},
      {R"({"min_color_temp_kelvin":4294967796})", 1000, 6500, 3750},  // its low 32 bits: 500
      {R"({"max_color_temp_kelvin":18446744073709551615})", 2000, kTop, 2147484647},
      {R"({"max_color_temp_kelvin":4294967295,"color_temp_kelvin":4294967295})", 2000, kTop, kTop},
      {R"({"min_color_temp_kelvin":-5,"max_color_temp_kelvin":1e30,"color_temp_kelvin":-1})", 2000, 6500, 4250},
  };
  for (const Case& c : cases) {
    json a = json::parse(c.attributes);
    // Added after parsing, so that the text printed on a failure holds just the row's own
    // attributes.
    a["supported_color_modes"] = {"color_temp"};
    const HaEntity e = ha_entity("light.l", "on", a);
    const auto r = ha_light_temp_range(e);
    // An assertion that ends the test, because the lines below dereference the range.
    ASSERT_TRUE(r) << c.attributes;
    EXPECT_EQ(r->min, c.min) << c.attributes;
    EXPECT_EQ(r->max, c.max) << c.attributes;
    EXPECT_EQ(r->value, c.value) << c.attributes;
    // Strictly less: equal ends would leave the slider without a span, even where the server sends
    // the same number for both.
    EXPECT_LT(r->min, r->max) << c.attributes;

    // The slider's ends in float, and a value it cannot hold.
    for (float v : {float(r->min), float(r->max), float(r->value), -1.0f, 1e30f, std::nanf("")}) {
      // Near the top a float cannot hold the bound: float(kTop) is 4294967296, one more than 32
      // bits can store, so the value has to be limited before it becomes an integer. Not-a-number
      // compares false with everything and needs an answer of its own.
      const std::uint32_t k = ha_temp_from_slider(*r, v);
      // Membership is checked rather than an exact value, since floats just below 4294967296 lie
      // 256 apart and cannot carry a single kelvin back.
      EXPECT_TRUE(k >= r->min && k <= r->max) << c.attributes << " " << v << " gave " << k;
    }
    // A preset brings a fixed temperature that knows nothing of this light, so the call has to fit
    // it into the range. With bounds of 7000 and 7100 a warm preset must still send something
    // between them.
    const json sent = ha_card_call(e, HaControl::Preset, {.preset = &kLightPresets[0]}).call.data["color_temp_kelvin"];
    // The type is checked first because the conversion below would quietly accept a negative or
    // fractional number and hide the mistake.
    ASSERT_TRUE(sent.is_number_unsigned()) << c.attributes;
    EXPECT_TRUE(sent.get<std::uint32_t>() >= r->min && sent.get<std::uint32_t>() <= r->max) << c.attributes;
  }
}

TEST(HaLightCard, PresetAndCurrentSwatchSelection) {
  const LightPreset& very_warm = kLightPresets[0];
  const LightPreset& warm = kLightPresets[1];
  // Off the preset's 255, 146, 39 by 5, 4 and 6, so a match has to allow for small differences in
  // each channel.
  const HaEntity near_very_warm = ha_entity("light.l", "on", {{"rgb_color", {250, 150, 45}}});
  EXPECT_TRUE(ha_preset_selected(very_warm, near_very_warm));
  // The extra swatch stands for a colour that no other swatch already marks; here the preset does.
  EXPECT_FALSE(ha_current_swatch(near_very_warm, {}));

  const HaEntity teal = ha_entity("light.l", "on", {{"rgb_color", {10, 200, 200}}});
  ASSERT_TRUE(ha_current_swatch(teal, {}));
  // Two hexadecimal digits for each channel, with a leading zero kept: 10 is 0A and 200 is C8.
  EXPECT_EQ(ha_hex_text(*ha_current_swatch(teal, {})), "#0AC8C8");
  // The channels differ by 10, 10 and 14, the last being the widest difference that still matches.
  // The next check moves a single channel by 15, and the extra swatch comes back.
  EXPECT_FALSE(ha_current_swatch(teal, {Rgb{20, 190, 214}})) << "a saved colour within 14 marks it";
  EXPECT_FALSE(ha_current_swatch(teal, {Rgb{25, 200, 200}}) == std::nullopt) << "15 off is another colour";

  // Temperatures match with a tolerance too: 2850 selects the preset and 2950 is too far. A
  // fractional 2700.5 is not read as a temperature and selects nothing.
  EXPECT_TRUE(ha_preset_selected(warm, ha_entity("light.l", "on", {{"color_temp_kelvin", 2850}})));
  EXPECT_FALSE(ha_preset_selected(warm, ha_entity("light.l", "on", {{"color_temp_kelvin", 2950}})));
  EXPECT_FALSE(ha_preset_selected(warm, ha_entity("light.l", "on", {{"color_temp_kelvin", 2700.5}})));
  EXPECT_EQ(ha_hex_text(very_warm.colour), "#FF9227");
  // A light without a reported colour still needs a place for the picker to begin, and this fixed
  // colour is it.
  EXPECT_EQ(ha_custom_colour_start(ha_entity("light.l", "on")), (HaRgb{255, 196, 120}));
}

TEST(HaLightCard, PaletteLimits) {
  std::vector<Rgb> saved;
  // Eleven greys leave exactly one free place, so the first refusal below comes from the duplicate
  // and not from the limit.
  for (std::uint8_t i = 0; i < 11; ++i) saved.push_back({i, i, i});
  EXPECT_EQ(ha_palette_add_state(saved, {3, 3, 3}), HaPaletteAdd::Present);
  EXPECT_FALSE(add_to_light_palette(saved, {3, 3, 3}));
  // Takes the twelfth and last place. From here on a new colour is refused, and the refused call
  // must leave the list at twelve.
  EXPECT_TRUE(add_to_light_palette(saved, {200, 0, 0}));
  EXPECT_EQ(saved.size(), 12u);
  // One step of red away from a saved colour, and still answered as Full and not as Present.
  EXPECT_EQ(ha_palette_add_state(saved, {201, 0, 0}), HaPaletteAdd::Full);
  EXPECT_FALSE(add_to_light_palette(saved, {201, 0, 0}));
  EXPECT_EQ(saved.size(), 12u);
}

// Every control's call: service, data as sent (integers vs doubles) and the
// expected state.
TEST(HaCards, CallTable) {
  // Reports no colour modes, so a preset reaches it as an RGB colour, where light_temp below gets
  // the same preset as a temperature.
  const HaEntity light_on = ha_entity("light.l", "on");
  // Its minimum of 2700 is what the preset row sends. Being off, it also covers turning on, both
  // by the power button and by choosing a preset.
  const HaEntity light_temp =
      ha_entity("light.t", "off", {{"supported_color_modes", {"color_temp"}}, {"min_color_temp_kelvin", 2700}});
  const HaEntity cover = ha_entity("cover.c", "open");
  // Climates and heaters come both on and off, because the state they can promise differs by
  // direction: turned off they will read off, turned on they enter a mode the card cannot
  // foretell.
  const HaEntity climate_off = ha_entity("climate.h", "off");
  const HaEntity climate_heat = ha_entity("climate.h", "heat");
  const HaEntity heater_eco = ha_entity("water_heater.w", "eco");
  const HaEntity heater_off = ha_entity("water_heater.w", "off");
  const HaEntity player = ha_entity("media_player.m", "playing");
  const HaEntity locked = ha_entity("lock.door", "locked");
  const HaEntity unlocked = ha_entity("lock.door", "unlocked");
  const HaEntity fan_off = ha_entity("fan.f", "off");
  const HaEntity select = ha_entity("select.s", "a");
  const HaEntity vacuum = ha_entity("vacuum.v", "docked");
  const HaEntity valve = ha_entity("valve.w", "closed");
  const HaEntity update = ha_entity("update.u", "on");
  const HaEntity scene = ha_entity("scene.s", "scening");
  const HaEntity number = ha_entity("number.n", "3");
  const HaEntity input_boolean = ha_entity("input_boolean.b", "on");
  struct Case {
    // A reference to one of the entities above, which outlive the table; its state decides the
    // direction of the power and lock rows.
    const HaEntity& entity;
    HaControl control;
    // Left empty for plain buttons. A brightness of 0 is sent and shown as 1, so the slider's
    // lower end does not switch the light off, and 49.6 is rounded to 50.
    HaControlInput in;
    const char* domain;
    const char* service;
    // Compared as dumped text because JSON numbers of different types compare equal: 21 and 21.0
    // would pass for each other, while the text keeps a temperature a double and a percentage an
    // integer. The text null stands for a call without data.
    const char* data;
    // The state the card assumes until a reply settles it, empty where the press does not
    // determine one, as with play/pause or stopping a cover halfway. A cover sent to position 0 is
    // expected closed, and one sent to 1 already open.
    std::optional<std::string> expect;
    // This keeps the card's own unit, which may differ from what is sent: a volume of 35 goes out
    // as 0.35 and is shown as 35.
    HaShownChange shown = {};  // what the card shows until the states report it
  } cases[] = {
      {light_on, HaControl::Power, {}, "homeassistant", "turn_off", "null", "off"},
      {light_temp, HaControl::Power, {}, "homeassistant", "turn_on", "null", "on"},
      {light_on, HaControl::Brightness, {.value = 0}, "light", "turn_on", R"({"brightness_pct":1})", "on",
       {.brightness = 1}},
      {light_on, HaControl::Brightness, {.value = 49.6}, "light", "turn_on", R"({"brightness_pct":50})", "on",
       {.brightness = 50}},
      {light_on, HaControl::ColourTemp, {.value = 2700}, "light", "turn_on", R"({"color_temp_kelvin":2700})", "on",
       {.kelvin = 2700}},
      {light_on, HaControl::Rgb, {.rgb = {1, 2, 3}}, "light", "turn_on", R"({"rgb_color":[1,2,3]})", "on",
       {.rgb = HaRgb{1, 2, 3}}},
      {light_temp, HaControl::Preset, {.preset = &kLightPresets[0]}, "light", "turn_on",
       R"({"color_temp_kelvin":2700})", "on", {.kelvin = 2700}},
      {light_on, HaControl::Preset, {.preset = &kLightPresets[0]}, "light", "turn_on", R"({"rgb_color":[255,146,39]})",
       "on", {.rgb = HaRgb{255, 146, 39}}},
      {cover, HaControl::CoverStep, {}, "cover", "step", "null", std::nullopt},
      {cover, HaControl::CoverOpen, {}, "cover", "open_cover", "null", "opening"},
      {cover, HaControl::CoverStop, {}, "cover", "stop_cover", "null", std::nullopt},
      {cover, HaControl::CoverClose, {}, "cover", "close_cover", "null", "closing"},
      {cover, HaControl::CoverPosition, {.value = 0}, "cover", "set_cover_position", R"({"position":0})", "closed",
       {.level = 0}},
      {cover, HaControl::CoverPosition, {.value = 1}, "cover", "set_cover_position", R"({"position":1})", "open",
       {.level = 1}},
      {climate_off, HaControl::ClimateUp, {.value = 21.5}, "climate", "set_temperature", R"({"temperature":21.5})",
       std::nullopt},
      {climate_off, HaControl::ClimateDown, {.value = 21}, "climate", "set_temperature", R"({"temperature":21.0})",
       std::nullopt},
      // A climate's state is its mode: turned on, it picks one itself.
      {climate_off, HaControl::ClimatePower, {}, "climate", "turn_on", "null", std::nullopt},
      {climate_heat, HaControl::ClimatePower, {}, "climate", "turn_off", "null", "off"},
      {heater_eco, HaControl::Power, {}, "homeassistant", "turn_off", "null", "off"},
      {heater_off, HaControl::Power, {}, "homeassistant", "turn_on", "null", std::nullopt},
      {player, HaControl::Power, {}, "homeassistant", "turn_off", "null", "off"},
      {player, HaControl::MediaPrevious, {}, "media_player", "media_previous_track", "null", std::nullopt},
      {player, HaControl::MediaPlayPause, {}, "media_player", "media_play_pause", "null", std::nullopt},
      {player, HaControl::MediaNext, {}, "media_player", "media_next_track", "null", std::nullopt},
      {player, HaControl::MediaVolume, {.value = 35}, "media_player", "volume_set", R"({"volume_level":0.35})",
       std::nullopt, {.level = 35}},
      {locked, HaControl::LockPill, {}, "lock", "unlock", "null", "unlocked"},
      {unlocked, HaControl::LockPill, {}, "lock", "lock", "null", "locked"},
      {fan_off, HaControl::Power, {}, "homeassistant", "turn_on", "null", "on"},
      {fan_off, HaControl::FanSpeed, {.value = 40}, "fan", "set_percentage", R"({"percentage":40})", std::nullopt,
       {.level = 40}},
      {select, HaControl::SelectOption, {.option = "b"}, "select", "select_option", R"({"option":"b"})", "b"},
      {vacuum, HaControl::VacuumStart, {}, "vacuum", "start", "null", "cleaning"},
      {vacuum, HaControl::VacuumStop, {}, "vacuum", "stop", "null", "idle"},
      {vacuum, HaControl::VacuumDock, {}, "vacuum", "return_to_base", "null", "returning"},
      {valve, HaControl::ValveOpen, {}, "valve", "open_valve", "null", "open"},
      {valve, HaControl::ValveStop, {}, "valve", "stop_valve", "null", std::nullopt},
      {valve, HaControl::ValveClose, {}, "valve", "close_valve", "null", "closed"},
      {update, HaControl::UpdateInstall, {}, "update", "install", "null", std::nullopt},
      {input_boolean, HaControl::Power, {}, "homeassistant", "turn_off", "null", "off"},
      {scene, HaControl::Run, {}, "scene", "turn_on", "null", std::nullopt},
      {number, HaControl::NumberValue, {.value = 2.5}, "number", "set_value", R"({"value":2.5})", std::nullopt,
       {.level = 2.5}},
  };
  for (const Case& c : cases) {
    const QueuedHaCall q = ha_card_call(c.entity, c.control, c.in);
    const std::string what = c.entity.entity_id + " " + c.service;
    EXPECT_EQ(q.call.domain, c.domain) << what;
    EXPECT_EQ(q.call.service, c.service) << what;
    EXPECT_EQ(q.call.data.dump(), c.data) << what;
    // The target names the entity for every control, so no row has to spell it out.
    EXPECT_EQ(q.call.target, json({{"entity_id", c.entity.entity_id}})) << what;
    EXPECT_EQ(q.entity_id, c.entity.entity_id) << what;
    EXPECT_EQ(q.expect_state, c.expect) << what;
    EXPECT_EQ(q.shown, c.shown) << what;
  }
  const QueuedHaCall huge = ha_card_call(number, HaControl::NumberValue, {.value = 1e300});
  // Looks at the stored value and not at its dump, since an infinite double also prints as null
  // and would pass unnoticed.
  EXPECT_TRUE(huge.call.data["value"].is_null()) << "a value a float cannot hold";
  EXPECT_FALSE(huge.shown.level) << "and nothing to show for it";
}

TEST(HaCoverCard, OneButtonLabelFollowsStateAndMemory) {
  // A fixed instant well past the clock's zero, so the ages subtracted from it below are exact and
  // stay positive.
  const HaInstant now = HaInstant{} + 1000s;
  // Memory is empty unless given, which leaves the label to the reported state alone.
  const auto label = [&](const char* state, std::map<std::string, CoverStepMemory::Entry> memory = {}) {
    return std::string(ha_cover_step_label(ha_entity("cover.c", state), memory, now).en);
  };
  EXPECT_EQ(label("open"), "close");
  EXPECT_EQ(label("closed"), "open");
  EXPECT_EQ(label("opening"), "stop");
  // The entry says that the cover read closed when it was told to open 30 seconds ago. While it
  // still reads closed it is taken to be moving, so the button offers stop; once it reads open,
  // the state decides again.
  const std::map<std::string, CoverStepMemory::Entry> recent = {{"http://ha|cover.c", {"closed", "open", now - 30s}}};
  EXPECT_EQ(label("closed", recent), "stop");
  EXPECT_EQ(label("open", recent), "close") << "the cover got there";
  // At 91 seconds the entry no longer counts, so a cover that never moved gets its open button
  // back.
  const std::map<std::string, CoverStepMemory::Entry> old = {{"http://ha|cover.c", {"closed", "open", now - 91s}}};
  EXPECT_EQ(label("closed", old), "open");
  // The id cover.cc begins with cover.c, so this fails if the lookup accepts a partial match.
  const std::map<std::string, CoverStepMemory::Entry> other = {{"http://ha|cover.cc", {"closed", "open", now}}};
  EXPECT_EQ(label("closed", other), "open");

  // Too large a position is limited to 100, but a fractional or negative one gives no position at
  // all instead of a rounded guess.
  EXPECT_EQ(ha_cover_position(ha_entity("cover.c", "open", {{"current_position", 120}})), 100u);
  EXPECT_FALSE(ha_cover_position(ha_entity("cover.c", "open", {{"current_position", 50.5}})));
  EXPECT_FALSE(ha_cover_position(ha_entity("cover.c", "open", {{"current_position", -1}})));
}

// A number that reports a step of its own moves on it: wherever a drag
// leaves the slider, the call goes out on min + k·step within the bounds,
// in the step's decimals and with no float's tail, and the track ends on
// the last such value; its text shows those decimals. Without a usable
// step the span picks one.
TEST(HaNumberCard, MovesOnItsOwnStep) {
  struct Drag {
    float slider;      // where a drag left the slider
    // Kept as text to compare against the call's data, and parsed back to check the level shown.
    const char* sent;  // the value the call carries
  };
  struct Case {
    const char* what;
    json attributes;
    const char* state;
    // What the range settles on, which is 1 for a span of 100 when the step is missing, zero,
    // negative, text or infinite.
    float step;
    // With a step wider than the span the minimum is the only value on the grid. The track then
    // ends 0.001 above it, so that it keeps some length, while every drag still sends the minimum.
    float end;         // of the track: the last value on the grid
    // The decimals come from the bounds as well as the step: a step of 1 from 0.25 needs two,
    // hence 3.25, and a step of 0.01 shows 0.3 as 0.30.
    const char* text;  // of the state
    // Each is counted in steps from the minimum and rounded. With step 2.5 from 1.3, a drag to
    // 20.1 is 7.52 steps, so 8, and sends 21.3; 19.9 is 7.44 steps, so 7, and sends 18.8.
    std::vector<Drag> drags;
  } cases[] = {
      {"no step", {{"min", 0}, {"max", 100}}, "45", 1, 100, "45", {{49, "49.0"}, {100, "100.0"}}},
      {"step 5", {{"min", 0}, {"max", 100}, {"step", 5}}, "45", 5, 100, "45",
       {{49, "50.0"}, {47.4f, "45.0"}, {0, "0.0"}, {100, "100.0"}}},
      {"step 0.5", {{"min", 15}, {"max", 30}, {"step", 0.5}}, "21.5", 0.5f, 30, "21.5",
       {{21.5f, "21.5"}, {21.3f, "21.5"}, {21.2f, "21.0"}, {30, "30.0"}}},
      {"step 0.01", {{"min", 0}, {"max", 1}, {"step", 0.01}}, "0.3", 0.01f, 1, "0.30",
       {{0.3f, "0.3"}, {0.567f, "0.57"}}},
      // Neither bound is a float: the slider's ends lie a hair outside them.
      {"step 0.1 between 10.3 and 30.7", {{"min", 10.3}, {"max", 30.7}, {"step", 0.1}}, "20", 0.1f, 30.7f, "20.0",
       {{10.3f, "10.3"}, {30.7f, "30.7"}, {21.1f, "21.1"}}},
      {"step 1 from a quarter", {{"min", 0.25}, {"max", 10.25}, {"step", 1}}, "3.25", 1, 10.25f, "3.25",
       {{3.3f, "3.25"}, {10.25f, "10.25"}}},
      // A max off the grid is no value of the entity's: the grid's last
      // value below it ends the track, and a slider past it sends that.
      {"step 4 up to 11", {{"min", 0}, {"max", 11}, {"step", 4}}, "4", 4, 8, "4",
       {{8, "8.0"}, {11, "8.0"}, {10.1f, "8.0"}, {5.9f, "4.0"}}},
      {"a state past the grid's end reads as it is", {{"min", 0}, {"max", 11}, {"step", 4}}, "11", 4, 8, "11",
       {{11, "8.0"}}},
      {"a step wider than the span", {{"min", 0}, {"max", 3}, {"step", 5}}, "0", 5, 0.001f, "0",
       {{1, "0.0"}, {3, "0.0"}}},
      {"step 20 up to 10", {{"min", 0}, {"max", 10}, {"step", 20}}, "0", 20, 0.001f, "0", {{6, "0.0"}, {10, "0.0"}}},
      // 20 / 2.5 is a hair from 8 in binary: the grid still ends on the max.
      {"step 2.5 from 1.3 to 21.3", {{"min", 1.3}, {"max", 21.3}, {"step", 2.5}}, "18.8", 2.5f, 21.3f, "18.8",
       {{21.3f, "21.3"}, {20.1f, "21.3"}, {19.9f, "18.8"}}},
      {"step 0", {{"min", 0}, {"max", 100}, {"step", 0}}, "45", 1, 100, "45", {{49, "49.0"}}},
      {"a step below zero", {{"min", 0}, {"max", 100}, {"step", -5}}, "45", 1, 100, "45", {{49, "49.0"}}},
      {"a step as text", {{"min", 0}, {"max", 100}, {"step", "5"}}, "45", 1, 100, "45", {{49, "49.0"}}},
      {"a step that is no finite number", {{"min", 0}, {"max", 100}, {"step", INFINITY}}, "45", 1, 100, "45",
       {{49, "49.0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both domains share one card and must agree in every row.
    for (const char* domain : {"number", "input_number"}) {
      const HaEntity e = ha_entity(std::string(domain) + ".n", c.state, c.attributes);
      const HaNumberRange r = ha_number_range(e);
      EXPECT_FLOAT_EQ(r.step, c.step) << domain;
      EXPECT_FLOAT_EQ(r.max, c.end) << domain;
      // The value is not cut to the track: for a maximum of 11 and a step of 4 the track ends at
      // 8, yet a state of 11 still reads 11.
      EXPECT_EQ(ha_number_text(r, r.value), c.text) << domain;
      for (const Drag& d : c.drags) {
        const QueuedHaCall q = ha_card_call(e, HaControl::NumberValue, {.value = d.slider});
        // An exact text, because 0.3 held as a float and widened would print as
        // 0.30000001192092896.
        EXPECT_EQ(q.call.data.dump(), std::string(R"({"value":)") + d.sent + "}") << domain << " at " << d.slider;
        // Exact equality on doubles, which holds only if the level shown is the rounded value and
        // not the slider's raw one.
        EXPECT_EQ(q.shown.level, std::stod(d.sent)) << "shows what it sent";
      }
    }
  }
}

TEST(HaOtherCards, ClimateNumberAndTexts) {
  // A press at the lower bound of 5 changes nothing, and a press up from 34.8 lands on 35.
  EXPECT_EQ(ha_climate_step(5.0f, -1), 5.0f);
  EXPECT_EQ(ha_climate_step(34.8f, +1), 35.0f);
  // The target comes from the set temperature, then from the measured one, then from 21. A set
  // temperature of -2 is shown as it is, although the buttons do not go below 5.
  EXPECT_EQ(ha_climate_target(ha_entity("climate.h", "heat")), 21.0f);
  EXPECT_EQ(ha_climate_target(ha_entity("climate.h", "heat", {{"current_temperature", 19.5}})), 19.5f);
  EXPECT_EQ(ha_climate_target(ha_entity("climate.h", "heat", {{"temperature", -2}})), -2.0f);
  EXPECT_EQ(ha_degrees_text(21.5), "21.5\xc2\xb0");
  EXPECT_EQ(ha_card_subtitle(ha_entity("light.a", "on"), UiLang::English), "home · on");

  // Without a step the span picks it: 0.01 up to a span of 2, 0.1 for 5 and 1 for 255. Equal
  // bounds give 0.001. A state that is no number reads as the minimum, and one above the maximum,
  // 9 of 5, is brought down to it.
  struct Case {
    json attributes;
    const char* state;
    float step, value;
    const char* text;
  } numbers[] = {
      {{{"min", 0}, {"max", 1}}, "0.5", 0.01f, 0.5f, "0.5"},
      {{{"min", 0}, {"max", 255}}, "128", 1.0f, 128.0f, "128"},
      {{{"min", 10}, {"max", 12}}, "abc", 0.01f, 10.0f, "10"},
      {{{"min", 0}, {"max", 5}}, "9", 0.1f, 5.0f, "5.0"},
      {json::object(), "7", 1.0f, 7.0f, "7"},
      {{{"min", 1}, {"max", 1}}, "1", 0.001f, 1.0f, "1.0"},
  };
  for (const Case& c : numbers) {
    const HaNumberRange r = ha_number_range(ha_entity("number.n", c.state, c.attributes));
    EXPECT_FLOAT_EQ(r.step, c.step) << c.attributes;
    EXPECT_FLOAT_EQ(r.value, c.value) << c.attributes;
    EXPECT_EQ(ha_number_text(r, r.value), c.text) << c.attributes;
  }

  // Longer texts get smaller type: the size drops at the ninth character and again at the
  // fourteenth. The Cyrillic letters take two bytes each, so counting bytes would wrongly give 15.
  EXPECT_EQ(ha_value_text_size("12345678"), 22.0f);
  EXPECT_EQ(ha_value_text_size("123456789"), 19.0f);
  EXPECT_EQ(ha_value_text_size("ёёёёёёёёёёёёё"), 19.0f) << "characters, not bytes";
  EXPECT_EQ(ha_value_text_size("12345678901234"), 15.0f);

  // Without a percentage the fan starts at 100 when on and at 0 when off; a reported 33.6 is
  // rounded to 34.
  EXPECT_EQ(ha_fan_start(ha_entity("fan.f", "on"), true), 100u);
  EXPECT_EQ(ha_fan_start(ha_entity("fan.f", "off"), false), 0u);
  EXPECT_EQ(ha_fan_start(ha_entity("fan.f", "on", {{"percentage", 33.6}}), true), 34u);
  EXPECT_EQ(ha_volume_start(ha_entity("media_player.m", "on", {{"volume_level", 0.456}})), 46u);
  // No volume, as opposed to zero, which would be shown as a muted player.
  EXPECT_FALSE(ha_volume_start(ha_entity("media_player.m", "on", {{"volume_level", "loud"}})));
  // An option that is not text is left out and the others keep their order.
  EXPECT_EQ(ha_select_options(ha_entity("select.s", "a", {{"options", {"a", 1, "b"}}})),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ha_media_app_text(ha_entity("media_player.m", "on"), UiLang::English), "player");
  // The cut leaves 29 characters and adds the ellipsis, three bytes in UTF-8, for 30 in all.
  EXPECT_EQ(ha_media_app_text(ha_entity("media_player.m", "on", {{"app_name", std::string(40, 'x')}}), UiLang::English),
            std::string(29, 'x') + "\xe2\x80\xa6");

}

}  // namespace
}  // namespace vtl
