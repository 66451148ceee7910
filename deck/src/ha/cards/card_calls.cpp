/*
 * Turns a control used on a card into one queued Home Assistant call. Beside the service and its
 * data, each result can carry the state expected next and a value for the card to show meanwhile;
 * an empty expectation means no state is predicted. Small lambdas build the shared forms, and the
 * switch picks the service and rounds the input.
 */
#include "ha/cards/card_calls.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "ha/entity.hpp"

namespace vtl {

QueuedHaCall ha_card_call(const HaEntity& e, HaControl control, const HaControlInput& in) {
  const std::string& id = e.entity_id;
  const bool active = ha_entity_is_active(id, e.state);
  // A mode-reporting entity turned on goes back to a mode of its own choice:
  // nothing to show ahead of its next state.
  std::optional<std::string> power_expect;
  if (active)
    power_expect = "off";
  else if (!ha_domain_state_is_mode(ha_entity_domain(id)))
    power_expect = "on";
  const auto call = [&](const char* service, nlohmann::json data, std::optional<std::string> expect,
                        HaShownChange shown = {}) {
    return QueuedHaCall{new_ha_service_call(id, service, std::move(data)), id, std::move(expect), shown};
  };
  // Rounds to the nearest whole number, halves away from zero: 41.5 gives 42.
  const auto whole = [](double v) { return static_cast<std::int64_t>(std::llround(v)); };
  // The temperature as sent (a preset's own unsigned kelvin, a slider's
  // whole number) and as the card shows it meanwhile.
  const auto kelvin_call = [&](nlohmann::json kelvin) {
    HaShownChange shown;
    // Read before kelvin is moved into the call data. The cap at UINT32_MAX touches the shown
    // number, not the one sent.
    if (const auto k = json_unsigned(kelvin))
      shown.kelvin = static_cast<std::uint32_t>(std::min<std::uint64_t>(*k, UINT32_MAX));
    return call("turn_on", {{"color_temp_kelvin", std::move(kelvin)}}, "on", shown);
  };
  const auto rgb_call = [&](const HaRgb& c) {
    return call("turn_on", {{"rgb_color", nlohmann::json::array({c[0], c[1], c[2]})}}, "on", {.rgb = c});
  };
  switch (control) {
    case HaControl::Power:
    case HaControl::ClimatePower:
      if (control == HaControl::ClimatePower) return call(active ? "turn_off" : "turn_on", nullptr, power_expect);
      // The new switch position is the opposite of the entity's active state, matching
      // power_expect.
      return {new_ha_switch_call(id, !active), id, power_expect};
    case HaControl::Brightness: {
      const std::uint8_t pct = ha_brightness_percent(in.value);
      return call("turn_on", {{"brightness_pct", pct}}, "on", {.brightness = pct});
    }
    case HaControl::ColourTemp: return kelvin_call(whole(in.value));
    case HaControl::Rgb: return rgb_call(in.rgb);
    case HaControl::Preset: {
      // A missing preset falls back to the first one in the table.
      const LightPreset& p = in.preset ? *in.preset : kLightPresets[0];
      if (p.kelvin && ha_supports_color_temp(e)) {
        // The preset's kelvin is pulled into the lamp's own range: with limits 3000 to 6500, a
        // preset of 2700 is sent as 3000. Lamps without colour temperature get the preset's colour
        // instead.
        const auto [min, max] = ha_light_kelvin_limits(e);
        return kelvin_call(std::clamp(*p.kelvin, min, max));
      }
      return rgb_call(p.colour);
    }
    case HaControl::CoverStep: return call("step", nullptr, std::nullopt);
    case HaControl::CoverOpen: return call("open_cover", nullptr, "opening");
    case HaControl::CoverStop: return call("stop_cover", nullptr, std::nullopt);
    case HaControl::CoverClose: return call("close_cover", nullptr, "closing");
    case HaControl::CoverPosition: {
      const std::int64_t p = whole(in.value);
      // The expected state follows the rounded position: 0.4 becomes 0 and expects "closed", while
      // 0.6 becomes 1 and expects "open".
      return call("set_cover_position", {{"position", p}}, p <= 0 ? "closed" : "open", {.level = double(p)});
    }
    case HaControl::ClimateDown:
    case HaControl::ClimateUp:
      // The input is already the new target, so both buttons share one call. Passing through float
      // keeps 21.5 exact but sends 21.3 as about 21.2999992.
      return call("set_temperature", {{"temperature", static_cast<double>(static_cast<float>(in.value))}},
                  std::nullopt);
    case HaControl::MediaPrevious: return call("media_previous_track", nullptr, std::nullopt);
    case HaControl::MediaPlayPause: return call("media_play_pause", nullptr, std::nullopt);
    case HaControl::MediaNext: return call("media_next_track", nullptr, std::nullopt);
    case HaControl::MediaVolume: {
      const std::int64_t percent = whole(in.value);
      // The service takes a fraction while the card shows percent: 37.4 rounds to 37, is sent as
      // 0.37 and shown as 37.
      return call("volume_set", {{"volume_level", static_cast<double>(percent) / 100.0}}, std::nullopt,
                  {.level = double(percent)});
    }
    case HaControl::LockPill:
      // Any state other than exactly "locked", in-between states included, leads to a lock call.
      return e.state == "locked" ? call("unlock", nullptr, "unlocked") : call("lock", nullptr, "locked");
    case HaControl::FanSpeed: {
      const std::int64_t percent = whole(in.value);
      return call("set_percentage", {{"percentage", percent}}, std::nullopt, {.level = double(percent)});
    }
    // A select entity's state is its chosen option, so the option doubles as the expected state.
    case HaControl::SelectOption: return call("select_option", {{"option", in.option}}, in.option);
    case HaControl::VacuumStart: return call("start", nullptr, "cleaning");
    case HaControl::VacuumStop: return call("stop", nullptr, "idle");
    case HaControl::VacuumDock: return call("return_to_base", nullptr, "returning");
    case HaControl::ValveOpen: return call("open_valve", nullptr, "open");
    case HaControl::ValveStop: return call("stop_valve", nullptr, std::nullopt);
    case HaControl::ValveClose: return call("close_valve", nullptr, "closed");
    case HaControl::UpdateInstall: return call("install", nullptr, std::nullopt);
    // Passes true whatever the current state, because running is not a toggle.
    case HaControl::Run: return {new_ha_switch_call(id, true), id, std::nullopt};
    case HaControl::NumberValue: {
      // The shown level is the value after ha_number_sent, so the card matches what was sent
      // rather than the raw input.
      const double v = ha_number_sent(ha_number_range(e), static_cast<float>(in.value));
      // JSON has no NaN or infinity, so such a value goes out as null with no level to show.
      if (!std::isfinite(v)) return call("set_value", {{"value", nullptr}}, std::nullopt);
      return call("set_value", {{"value", v}}, std::nullopt, {.level = v});
    }
  }
  // Reached when control matches none of the cases; the result is an empty call.
  return {};
}

}  // namespace vtl
