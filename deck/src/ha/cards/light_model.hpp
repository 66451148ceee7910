#pragma once
// What a light's card shows and offers: which rows it gets, the colour
// temperature slider's range, the preset and saved swatches and which of
// them marks the light's colour, and the saved palette's limits.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/records.hpp"
#include "config/deck_config.hpp"
#include "ha/pending.hpp"

namespace vtl {

bool ha_light_has_brightness(const HaEntity& entity);
bool ha_light_has_colour(const HaEntity& entity);

// The brightness slider's value as the percent a light is sent and shown
// with: whole, 1..100 (a light at 0 % is off, which the power button does).
std::uint8_t ha_brightness_percent(double slider);

struct HaTempRange {
  std::uint32_t min = 0;
  std::uint32_t max = 0;
  std::uint32_t value = 0;
  std::uint32_t step = 0;
};
// Only for a light that takes a colour temperature; min < max for any
// attribute values.
std::optional<HaTempRange> ha_light_temp_range(const HaEntity& entity);
// The range's ends alone (whatever the light supports).
std::pair<std::uint32_t, std::uint32_t> ha_light_kelvin_limits(const HaEntity& entity);
// The slider's value as whole kelvin within the range.
std::uint32_t ha_temp_from_slider(const HaTempRange& range, float value);

// The swatches of the light card: the four white presets, then four colours.
struct LightPreset {
  const char* ru;
  const char* en;
  std::optional<std::uint32_t> kelvin;
  HaRgb colour;
};
extern const std::array<LightPreset, 8> kLightPresets;

bool ha_rgb_near(const HaRgb& a, const HaRgb& b);  // within 14 per channel
bool ha_preset_selected(const LightPreset& preset, const HaEntity& entity);
// The light's own colour, when neither a preset nor a saved colour marks it.
std::optional<HaRgb> ha_current_swatch(const HaEntity& entity, const std::vector<Rgb>& saved);
std::string ha_hex_text(const HaRgb& c);  // "#FF9227"
// The colour a light card starts editing from.
HaRgb ha_custom_colour_start(const HaEntity& entity);

enum class HaPaletteAdd : std::uint8_t { Allowed, Present, Full };
inline constexpr std::size_t kLightPaletteMax = 12;
HaPaletteAdd ha_palette_add_state(const std::vector<Rgb>& saved, const HaRgb& colour);
// Appends and keeps the newest 12; false (nothing changed) unless allowed.
bool add_to_light_palette(std::vector<Rgb>& saved, const HaRgb& colour);

}  // namespace vtl
