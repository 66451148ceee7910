#pragma once
// What the cards other than the light's show, from their entity: the
// header's subtitle, a one-button cover's label, a climate's target and its
// steps, a number's value text, a value's text size, a fan's start, a
// select's options, a player's source and artist, an update's versions.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/records.hpp"
#include "ha/cover_step.hpp"
#include "ha/entity.hpp"
#include "ha/pending.hpp"
#include "i18n/tr.hpp"

namespace vtl {

// "{area or home} · {state text}".
std::string ha_card_subtitle(const HaEntity& entity, UiLang lang);

// The one-button label of a cover, "stop", "close" or "open", in both languages.
struct CoverLabel {
  const char* ru;
  const char* en;
};
CoverLabel ha_cover_step_label(const HaEntity& cover, const std::map<std::string, CoverStepMemory::Entry>& memory,
                               HaInstant now);

// The climate target (temperature, else current, else 21) and a step of it.
float ha_climate_target(const HaEntity& entity);
std::optional<double> ha_climate_current(const HaEntity& entity);
float ha_climate_step(float target, int direction);
std::string ha_degrees_text(double t);  // "21.5°"

// A number slider's value text: in the decimals of the entity's own step,
// else none above 10 and one up to it.
std::string ha_number_text(const HaNumberRange& range, float value);

float ha_value_text_size(std::string_view text);
std::uint32_t ha_fan_start(const HaEntity& fan, bool active);
std::vector<std::string> ha_select_options(const HaEntity& entity);
std::string ha_media_app_text(const HaEntity& player, UiLang lang);
std::optional<std::string> ha_media_artist(const HaEntity& player);
// The state text and, when one is named, " → " and the latest version.
std::string ha_update_text(const HaEntity& update, UiLang lang);

}  // namespace vtl
