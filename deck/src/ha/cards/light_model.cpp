/*
 * Decides from a light's attributes which rows its card gets, and turns slider values and colours
 * into values that are fit to send. The temperature row's limits are made consistent first, then
 * its step and start are derived from them, and the slider's float is brought back into that
 * range. One closeness test on colours decides which swatch is marked, and the saved palette,
 * which the caller owns, is changed only through the add check. Nothing is kept here between
 * calls.
 */
#include "ha/cards/light_model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include "ha/entity.hpp"

namespace vtl {

namespace {

// A missing list, one that is no array and an empty one all give false.
bool modes_hold(const HaEntity& e, const std::function<bool(const nlohmann::json&)>& pred) {
  const nlohmann::json* modes = ha_attribute(e, "supported_color_modes");
  if (!modes || !modes->is_array()) return false;
  return std::any_of(modes->begin(), modes->end(), pred);
}

}  // namespace

bool ha_light_has_brightness(const HaEntity& e) {
  if (ha_attribute(e, "brightness")) return true;
  // Any mode other than "onoff" counts as dimmable, even an entry that is not a string.
  return modes_hold(e, [](const nlohmann::json& m) { return !m.is_string() || m.get<std::string>() != "onoff"; });
}

bool ha_light_has_colour(const HaEntity& e) {
  if (ha_attribute(e, "rgb_color")) return true;
  return modes_hold(e, [](const nlohmann::json& m) {
    if (!m.is_string()) return false;
    const std::string& s = m.get_ref<const std::string&>();
    return s == "hs" || s == "xy" || s == "rgb" || s == "rgbw" || s == "rgbww";
  });
}

std::uint8_t ha_brightness_percent(double slider) {
  // NaN and infinity become 1, because casting them to an integer is undefined. A slider at 0.4
  // rounds to 0 and is then raised to 1.
  const double whole = std::isfinite(slider) ? std::round(slider) : 1.0;
  return static_cast<std::uint8_t>(std::clamp(whole, 1.0, 100.0));
}

std::pair<std::uint32_t, std::uint32_t> ha_light_kelvin_limits(const HaEntity& e) {
  // Any 32-bit numbers may arrive: the minimum keeps room for the 100 K span
  // above it, so the maximum never wraps below it.
  constexpr std::uint32_t kSpan = 100;
  // A reported minimum of 0 becomes 1000, and 4294967295 becomes 4294967195, so adding the span
  // just reaches the largest value. With a minimum of 2000 and a maximum of 500, the maximum
  // becomes 2100.
  const std::uint32_t min =
      std::clamp<std::uint32_t>(ha_min_color_temp_kelvin(e), 1000, std::numeric_limits<std::uint32_t>::max() - kSpan);
  const std::uint32_t max = std::max(ha_max_color_temp_kelvin(e), min + kSpan);
  return {min, max};
}

std::optional<HaTempRange> ha_light_temp_range(const HaEntity& e) {
  if (!ha_supports_color_temp(e)) return std::nullopt;
  const auto [min, max] = ha_light_kelvin_limits(e);
  // The range 2000 to 6500 spans 4500 and gets steps of 50; a span of exactly 2000 still gets
  // steps of 10.
  HaTempRange r{min, max, 0, max - min > 2000 ? 50u : 10u};
  // Without a reported temperature the slider starts in the middle: 2000 + 4500 / 2 = 4250.
  r.value = std::clamp(ha_color_temp_kelvin(e).value_or(min + (max - min) / 2), min, max);
  return r;
}

std::uint32_t ha_temp_from_slider(const HaTempRange& range, float value) {
  // The slider works in floats, which round kelvin this large to a
  // neighbour outside the range.
  const double v = std::isfinite(value) ? std::round(static_cast<double>(value)) : double(range.min);
  // The clamp runs in double, which holds every 32-bit integer exactly, and comes before the cast,
  // which is undefined for a value out of range.
  return static_cast<std::uint32_t>(std::clamp(v, double(range.min), double(range.max)));
}

namespace {

LightPreset white(const WhitePreset& w) { return {w.ru, w.en, w.kelvin, w.swatch}; }

}  // namespace

// Queued input refers to these entries by pointer, which stays valid because the array lives as
// long as the program. Entries without a kelvin value can match a light by its colour alone.
const std::array<LightPreset, 8> kLightPresets = {{
    white(kWhitePresets[0]),
    white(kWhitePresets[1]),
    white(kWhitePresets[2]),
    white(kWhitePresets[3]),
    {"красный", "red", std::nullopt, {0xFF, 0x46, 0x3C}},
    {"зелёный", "green", std::nullopt, {0x50, 0xDC, 0x78}},
    {"синий", "blue", std::nullopt, {0x46, 0x78, 0xFF}},
    {"фиолетовый", "violet", std::nullopt, {0xAA, 0x5A, 0xFF}},
}};

bool ha_rgb_near(const HaRgb& a, const HaRgb& b) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(int(a[i]) - int(b[i])) > 14) return false;
  return true;
}

bool ha_preset_selected(const LightPreset& preset, const HaEntity& e) {
  if (preset.kelvin) {
    const nlohmann::json* k = ha_attribute(e, "color_temp_kelvin");
    if (k) {
      // The difference is taken in long long, so a reported value below the preset's gives a
      // negative number and does not wrap. Exactly 200 K apart still matches.
      if (auto v = json_unsigned(*k); v && std::llabs(static_cast<long long>(*v) - *preset.kelvin) <= 200)
        return true;
    }
  }
  const auto rgb = ha_rgb_color(e);
  return rgb && ha_rgb_near(*rgb, preset.colour);
}

std::optional<HaRgb> ha_current_swatch(const HaEntity& e, const std::vector<Rgb>& saved) {
  const auto rgb = ha_rgb_color(e);
  if (!rgb) return std::nullopt;
  // A colour close to a preset or a saved swatch is marked there, so a swatch of its own would
  // mark it twice.
  for (const LightPreset& p : kLightPresets)
    if (ha_preset_selected(p, e)) return std::nullopt;
  for (const Rgb& c : saved)
    if (ha_rgb_near(*rgb, c)) return std::nullopt;
  return rgb;
}

std::string ha_hex_text(const HaRgb& c) {
  // Exactly '#', six digits and the closing zero.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c[0], c[1], c[2]);
  return buf;
}

HaRgb ha_custom_colour_start(const HaEntity& e) { return ha_rgb_color(e).value_or(HaRgb{255, 196, 120}); }

HaPaletteAdd ha_palette_add_state(const std::vector<Rgb>& saved, const HaRgb& colour) {
  // Only an exact match counts as present, so a near shade can still be saved. This test comes
  // first, so a colour already in a full palette gives Present, not Full.
  if (std::find(saved.begin(), saved.end(), colour) != saved.end()) return HaPaletteAdd::Present;
  if (saved.size() >= kLightPaletteMax) return HaPaletteAdd::Full;
  return HaPaletteAdd::Allowed;
}

bool add_to_light_palette(std::vector<Rgb>& saved, const HaRgb& colour) {
  if (ha_palette_add_state(saved, colour) != HaPaletteAdd::Allowed) return false;
  saved.push_back(colour);
  if (saved.size() > kLightPaletteMax) saved.erase(saved.begin(), saved.end() - kLightPaletteMax);
  return true;
}

}  // namespace vtl
