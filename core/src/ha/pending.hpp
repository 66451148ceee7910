#pragma once
// Optimistic changes: what the user just asked of an entity, shown until
// fresh states confirm it or it grows too old (states 6 s, brightness,
// colours and slider levels 8 s). Also the order in which entities are
// listed.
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
using HaRgb = std::array<std::uint8_t, 3>;

struct PendingHaState {
  std::string state;
  HaInstant made;
};
struct PendingHaBrightness {
  std::uint8_t percent = 0;
  HaInstant made;
};
struct PendingHaColour {
  HaInstant made;
  // A colour temperature asked for, shown as that temperature; none for a
  // colour.
  std::optional<std::uint32_t> kelvin;
  // The colour asked for, or the temperature's white preset when it has one.
  std::optional<HaRgb> rgb;
};

// What a slider sent, on the slider's own scale: a cover's position, a fan's
// percentage, a player's volume in percent or a number's value. Without it
// the knob would go back to the reported value until Home Assistant reports
// the new one.
struct PendingHaLevel {
  double value = 0;
  HaInstant made;
};

struct PendingHaChange {
  std::unordered_map<std::string, PendingHaState> states;
  std::unordered_map<std::string, PendingHaBrightness> brightness;
  std::unordered_map<std::string, PendingHaColour> colours;
  std::unordered_map<std::string, PendingHaLevel> levels;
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
// A tile's copy: the young pending state, brightness, colour and level.
void overlay_pending(HaEntity& copy, const PendingHaChange& pending, HaInstant now);

// End of a page frame: brightness pairs, then each queued call's expected
// state, colour and slider level (the calls themselves are sent by the
// caller).
void record_pending_changes(PendingHaChange& pending,
                            const std::vector<std::pair<std::string, std::uint8_t>>& brightness_pairs,
                            const std::vector<QueuedHaCall>& calls, HaInstant now);

std::uint8_t ha_domain_rank(std::string_view domain);
// Less-than for a stable sort: domain rank, then the lowercased name.
bool compare_ha_entities(const HaEntity& a, const HaEntity& b);

}  // namespace vtl
