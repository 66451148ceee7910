#pragma once
// The read side of a Home Assistant entity: domain, name, the attributes the
// cards use, whether its state counts as active and the words it is shown
// with. Pure, and every missing or ill-typed attribute has a fallback.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <string_view>

#include "api/records.hpp"
#include "config/deck_config.hpp"
#include "ha/domains.hpp"
#include "i18n/tr.hpp"

namespace vtl {

// The attribute under `key`, or null when the attributes are no object or
// lack it. Every reader of an entity's attributes goes through here.
const nlohmann::json* ha_attribute(const HaEntity& entity, std::string_view key);
// An attribute that is a JSON string.
std::optional<std::string> ha_string_attribute(const HaEntity& entity, std::string_view key);

// While one lives, every (entity_id, key) that ha_attribute looks up on
// this thread is added to `reads`: how a check sees what the cards and
// rules read of which entity.
class HaAttributeWatch {
 public:
  using Reads = std::set<std::pair<std::string, std::string>>;
  explicit HaAttributeWatch(Reads& reads);
  ~HaAttributeWatch();
  HaAttributeWatch(const HaAttributeWatch&) = delete;
  HaAttributeWatch& operator=(const HaAttributeWatch&) = delete;

 private:
  Reads* outer_;
};

// The text before the first "."; the whole id without one.
std::string ha_entity_domain(std::string_view entity_id);
// "friendly_name" when it is a string (empty included), else the part after
// the first "." of the id, else "".
std::string ha_entity_name(const HaEntity& entity);
bool ha_state_is_active(std::string_view state);
// Climate and water heaters report their operating mode as the state
// ("heat", "eco", ...) (`HaDomain::state_is_mode`), so for them every state
// but "off", "unavailable" and "unknown" counts as active; other domains go
// by `ha_state_is_active`.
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
std::optional<double> ha_number_attribute(const HaEntity& entity, std::string_view key);
// What the cards' sliders start from. A cover's "current_position" when it
// is a non-negative integer, capped at 100.
std::optional<std::uint32_t> ha_cover_position(const HaEntity& cover);
// A fan's "percentage" when it is a number, rounded into 0..100.
std::optional<std::uint32_t> ha_fan_percentage(const HaEntity& fan);
// A player's "volume_level" when it is a number, as a whole percent.
std::optional<std::uint32_t> ha_volume_start(const HaEntity& player);
// The values an entity with a "step" of its own takes: min + k·step from
// min to `last`, the last of them within its bounds, written with
// `decimals` places (those of the step and min).
struct HaNumberGrid {
  double min = 0;
  double last = 100;
  double step = 1;
  int decimals = 0;
};
struct HaNumberRange {
  float min = 0;
  float max = 100;  // where the track ends: with a grid, its last value
  float step = 1;
  float value = 0;  // the state within the entity's own bounds
  std::optional<HaNumberGrid> grid;  // only when "step" is a positive finite number
};
// A number entity's state when the whole of it reads as a finite number.
std::optional<float> ha_number_state(const HaEntity& entity);
// Its range, step and value (the minimum when the state does not read). The
// step is the entity's own when it has one, else one by the span.
HaNumberRange ha_number_range(const HaEntity& entity);
// What a slider standing at `value` sends: with a grid, the nearest grid
// value in 64 bits, rounded to its decimals so no float error rides along,
// from min to the grid's last value (a server refuses a hair past max); else,
// or when not finite, the value as it is.
double ha_number_sent(const HaNumberRange& range, float value);
// How many decimals `x` is written with: the fewest, up to 6, at which it is
// whole (5 → 0, 0.5 → 1, 0.01 → 2).
int ha_written_decimals(double x);

std::string ha_state_text(const HaEntity& entity, UiLang lang);
std::string ha_instance_label(const HaInstance& server);
std::string ha_duration_text(UiLang lang, double seconds);

// Drops every attribute that neither every entity nor its domain's row
// reads (`HaDomain::reads`, `kHaCommonReads`), so that a stored states list
// holds only what is drawn; the kept ones are unchanged.
void ha_keep_read_attributes(HaEntity& entity);
// Whether that keeps `key` for an entity of this id.
bool ha_attribute_kept(std::string_view entity_id, std::string_view key);

// A state that reads as a floating-point number (decimal and exponent
// forms, the infinity and NaN spellings), a leading "+" allowed.
std::optional<double> ha_read_float(std::string_view text);

// A JSON number that is an unsigned integer.
std::optional<std::uint64_t> json_unsigned(const nlohmann::json& value);

}  // namespace vtl
