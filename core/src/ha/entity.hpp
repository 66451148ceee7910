#pragma once
// The read side of a Home Assistant entity: domain, name, the attributes the
// cards use, whether its state counts as active and the words it is shown
// with. Pure, and every missing or ill-typed attribute has a fallback.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/records.hpp"
#include "config/deck_config.hpp"
#include "i18n/tr.hpp"

namespace vtl {

// The text before the first "."; the whole id without one.
std::string ha_entity_domain(std::string_view entity_id);
// "friendly_name" when it is a string (empty included), else the part after
// the first "." of the id, else "".
std::string ha_entity_name(const HaEntity& entity);
bool ha_state_is_active(std::string_view state);
// Climate and water heaters report their operating mode as the state
// ("heat", "eco", ...), so for them every state but "off", "unavailable" and
// "unknown" counts as active; other domains go by `ha_state_is_active`.
bool ha_domain_state_is_mode(std::string_view domain);
bool ha_entity_is_active(std::string_view entity_id, std::string_view state);
bool is_playing_state(std::string_view state);

std::optional<std::uint8_t> ha_brightness_pct(const HaEntity& entity);
std::optional<std::uint32_t> ha_color_temp_kelvin(const HaEntity& entity);
std::uint32_t ha_min_color_temp_kelvin(const HaEntity& entity);
std::uint32_t ha_max_color_temp_kelvin(const HaEntity& entity);
bool ha_supports_color_temp(const HaEntity& entity);
std::optional<std::array<std::uint8_t, 3>> ha_rgb_color(const HaEntity& entity);
std::optional<std::string> ha_media_title(const HaEntity& entity);

// An attribute that is a JSON number.
std::optional<double> ha_number_attribute(const HaEntity& entity, const char* key);
// What the cards' sliders start from. A cover's "current_position" when it
// is a non-negative integer, capped at 100.
std::optional<std::uint32_t> ha_cover_position(const HaEntity& cover);
// A fan's "percentage" when it is a number, rounded into 0..100.
std::optional<std::uint32_t> ha_fan_percentage(const HaEntity& fan);
// A player's "volume_level" when it is a number, as a whole percent.
std::optional<std::uint32_t> ha_volume_start(const HaEntity& player);
struct HaNumberRange {
  float min = 0;
  float max = 100;
  float step = 1;
  float value = 0;
};
// A number entity's state when the whole of it reads as a finite number.
std::optional<float> ha_number_state(const HaEntity& entity);
// Its range, step and value (the minimum when the state does not read).
HaNumberRange ha_number_range(const HaEntity& entity);

std::string ha_state_text(const HaEntity& entity, UiLang lang);
std::string ha_domain_label(std::string_view domain, UiLang lang);
std::string ha_instance_label(const HaInstance& server);
std::string ha_duration_text(UiLang lang, double seconds);

// Drops every attribute the deck never reads (the cards, the scenarios'
// capture, the listing rule), so that a stored states list holds only what
// is drawn; the kept ones are unchanged.
void ha_keep_read_attributes(HaEntity& entity);

// A JSON number that is an unsigned integer.
std::optional<std::uint64_t> json_unsigned(const nlohmann::json& value);

}  // namespace vtl
