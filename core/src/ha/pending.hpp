#pragma once
// Optimistic changes: what the user just asked of an entity, shown until
// fresh states confirm it, it grows too old (states 6 s, brightness,
// colours and slider levels 8 s) or the server refuses the call that made it.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/records.hpp"
#include "ha/service_calls.hpp"

namespace vtl {

using HaInstant = std::chrono::steady_clock::time_point;

// Each entry keeps the number of the call that made it (0: none), so that
// the call's refusal takes away what it made and nothing a later call made.
struct PendingHaState {
  std::string state;
  HaInstant made;
  std::uint64_t call = 0;
  bool operator==(const PendingHaState&) const = default;
};
struct PendingHaBrightness {
  std::uint8_t percent = 0;
  HaInstant made;
  std::uint64_t call = 0;
  bool operator==(const PendingHaBrightness&) const = default;
};
struct PendingHaColour {
  HaInstant made;
  // A colour temperature asked for, shown as that temperature; none for a
  // colour.
  std::optional<std::uint32_t> kelvin;
  // The colour asked for, or the temperature's white preset when it has one.
  std::optional<HaRgb> rgb;
  std::uint64_t call = 0;
  bool operator==(const PendingHaColour&) const = default;
};

// What a slider sent, on the slider's own scale: a cover's position, a fan's
// percentage, a player's volume in percent or a number's value. Without it
// the knob would go back to the reported value until Home Assistant reports
// the new one.
struct PendingHaLevel {
  double value = 0;
  HaInstant made;
  std::uint64_t call = 0;
  bool operator==(const PendingHaLevel&) const = default;
};

struct PendingHaChange {
  std::unordered_map<std::string, PendingHaState> states;
  std::unordered_map<std::string, PendingHaBrightness> brightness;
  std::unordered_map<std::string, PendingHaColour> colours;
  std::unordered_map<std::string, PendingHaLevel> levels;
  bool empty() const { return states.empty() && brightness.empty() && colours.empty() && levels.empty(); }
};

struct WhitePreset {
  std::uint32_t kelvin;
  const char* ru;
  const char* en;
  HaRgb swatch;
};
extern const std::array<WhitePreset, 4> kWhitePresets;
// The preset nearest to `kelvin` within 600 K (the first on a tie).
const WhitePreset* white_preset_near(std::uint32_t kelvin);

// Whole seconds since `made`; a stamp in the future counts as 0.
std::int64_t pending_age_s(HaInstant made, HaInstant now);

void expire_pending_ha_states(std::unordered_map<std::string, PendingHaState>& states,
                              const std::vector<HaEntity>& entities, HaInstant now);
void expire_pending_ha_brightness(std::unordered_map<std::string, PendingHaBrightness>& brightness,
                                  const std::vector<HaEntity>& entities, HaInstant now);
void expire_pending_ha_colours(std::unordered_map<std::string, PendingHaColour>& colours, HaInstant now);
// As brightness: a level goes when it is 8 s old, when the entity is gone or
// reports no level, and when the reported level is within 2 % of the
// slider's range of it.
void expire_pending_ha_levels(std::unordered_map<std::string, PendingHaLevel>& levels,
                              const std::vector<HaEntity>& entities, HaInstant now);

// The colour laid over attributes that are an object: a temperature as
// "color_temp_kelvin" in the colour-temperature mode (a reported colour
// becomes its white preset's, or goes without one; none is added), else the
// colour in the "hs" mode.
void lay_colour_over(nlohmann::json& attributes, const PendingHaColour& colour);
// After a states reply: every entity with a pending colour gets it.
void overlay_pending_colours(std::vector<HaEntity>& entities,
                             const std::unordered_map<std::string, PendingHaColour>& colours);

// The young pending changes of one entity: what its tile shows over the
// reported entity.
struct YoungHaPending {
  std::optional<PendingHaState> state;
  std::optional<PendingHaBrightness> brightness;
  std::optional<PendingHaColour> colour;
  std::optional<PendingHaLevel> level;
  bool any() const { return state || brightness || colour || level; }
  bool operator==(const YoungHaPending&) const = default;
};
YoungHaPending young_pending_for(const PendingHaChange& pending, const std::string& entity_id, HaInstant now);
void lay_pending_over(HaEntity& copy, const YoungHaPending& young);
// A tile's copy: the young pending state, brightness, colour and level.
void overlay_pending(HaEntity& copy, const PendingHaChange& pending, HaInstant now);

// A queued call's expected state and what its control asked for, tied to
// the call's number (the call itself is sent by the caller).
void record_pending_change(PendingHaChange& pending, const QueuedHaCall& item, std::uint64_t call, HaInstant now);
// The server refused call `call` (not 0): every entry it made goes, of
// every kind, so the cards show the reported entity again.
void drop_pending_of_call(PendingHaChange& pending, std::uint64_t call);

}  // namespace vtl
