/*
 * Turns an entity's state and attributes into the texts and numbers the cards draw, and keeps
 * nothing between calls. Attributes can be missing, so the functions fall back to a default, an
 * empty list or no value. A cover's label also depends on the step memory and the time passed in.
 */
#include "ha/cards/card_values.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ha/entity.hpp"
#include "util/text.hpp"

namespace vtl {

using namespace std::chrono_literals;

std::string ha_card_subtitle(const HaEntity& e, UiLang lang) {
  const std::string area = e.area.empty() ? std::string(tr(lang, "дом", "home")) : e.area;
  return area + " · " + ha_state_text(e, lang);
}

CoverLabel ha_cover_step_label(const HaEntity& cover, const std::map<std::string, CoverStepMemory::Entry>& memory,
                             HaInstant now) {
  const CoverLabel stop{"стоп", "stop"};
  if (cover.state == "opening" || cover.state == "closing") return stop;
  // A step sent a moment ago may not show in the state yet. With the cover still "closed" and an
  // entry of state "closed" and target "open", the label is "stop" for 90 s and then "open" again.
  // An entry stamped later than `now` counts as fresh.
  for (const auto& [key, entry] : memory) {
    const auto bar = key.rfind('|');
    // The entity id is what follows the last '|' of the key, or the whole key if there is none.
    const std::string_view id = bar == std::string::npos ? std::string_view(key) : std::string_view(key).substr(bar + 1);
    if (id != cover.entity_id || entry.state != cover.state || entry.target == cover.state) continue;
    if (now < entry.at || now - entry.at < 90s) return stop;
  }
  if (cover.state == "open") return {"закрыть", "close"};
  return {"открыть", "open"};
}

float ha_climate_target(const HaEntity& e) {
  if (auto t = ha_number_attribute(e, "temperature")) return static_cast<float>(*t);
  if (auto c = ha_number_attribute(e, "current_temperature")) return static_cast<float>(*c);
  return 21.0f;
}

std::optional<double> ha_climate_current(const HaEntity& e) { return ha_number_attribute(e, "current_temperature"); }

float ha_climate_step(float target, int direction) {
  // Half a degree at a time, held within 5 to 35: 34.8 goes up to 35, not 35.3. A direction of 0
  // counts as up.
  return direction < 0 ? std::max(target - 0.5f, 5.0f) : std::min(target + 0.5f, 35.0f);
}

std::string ha_degrees_text(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f\xc2\xb0", t);
  return buf;
}

std::string ha_number_text(const HaNumberRange& range, float value) {
  const int decimals = range.grid ? range.grid->decimals : range.max > 10 ? 0 : 1;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value));
  return buf;
}

float ha_value_text_size(std::string_view text) {
  const std::size_t n = utf8_length(text);
  // Longer texts get smaller type: 8 characters are drawn at 22, 9 at 19 and 14 at 15.
  return n <= 8 ? 22.0f : n <= 13 ? 19.0f : 15.0f;
}

std::uint32_t ha_fan_start(const HaEntity& fan, bool active) {
  // A fan that reports no percentage starts at the full 100 while active and at 0 otherwise.
  return ha_fan_percentage(fan).value_or(active ? 100 : 0);
}

std::vector<std::string> ha_select_options(const HaEntity& e) {
  std::vector<std::string> out;
  const nlohmann::json* o = ha_attribute(e, "options");
  if (!o || !o->is_array()) return out;
  // Entries that are not strings are skipped, so the result can be shorter than the attribute's
  // array.
  for (const auto& x : *o)
    if (x.is_string()) out.push_back(x.get<std::string>());
  return out;
}

std::string ha_media_app_text(const HaEntity& player, UiLang lang) {
  const auto app = ha_string_attribute(player, "app_name");
  if (!app || app->empty()) return tr(lang, "плеер", "player");
  return ellipsize(*app, 30);
}

std::optional<std::string> ha_media_artist(const HaEntity& player) {
  return ha_string_attribute(player, "media_artist");
}

std::string ha_update_text(const HaEntity& update, UiLang lang) {
  std::string text = ha_state_text(update, lang);
  if (const auto latest = ha_string_attribute(update, "latest_version"); latest && !latest->empty())
    text += " \xe2\x86\x92 " + *latest;
  return text;
}

}  // namespace vtl
