#include "ha/pending.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "ha/entity.hpp"
#include "util/unicode_case.hpp"

namespace vtl {

const std::array<WhitePreset, 4> kWhitePresets{{
    {2200, "очень тёплый", "very warm", {0xff, 0x92, 0x27}},
    {2700, "тёплый", "warm", {0xff, 0xa7, 0x58}},
    {4000, "нейтральный", "neutral", {0xff, 0xce, 0xa6}},
    {6500, "холодный", "cool", {0xd6, 0xe6, 0xff}},
}};

namespace {

const HaEntity* first_with_id(const std::vector<HaEntity>& entities, const std::string& id) {
  for (const HaEntity& e : entities)
    if (e.entity_id == id) return &e;
  return nullptr;
}

std::optional<HaRgb> rgb_of(const nlohmann::json& data) {
  auto it = data.find("rgb_color");
  if (it == data.end() || !it->is_array() || it->size() < 3) return std::nullopt;
  HaRgb rgb{};
  for (std::size_t i = 0; i < 3; ++i)
    rgb[i] = static_cast<std::uint8_t>(std::min<std::uint64_t>(json_unsigned((*it)[i]).value_or(0), 255));
  return rgb;
}

// The sliders whose value a card shows ahead of the next states.
enum class LevelSlider : std::uint8_t { CoverPosition, FanSpeed, Volume, Number };

std::optional<LevelSlider> level_slider(std::string_view domain) {
  if (domain == "cover") return LevelSlider::CoverPosition;
  if (domain == "fan") return LevelSlider::FanSpeed;
  if (domain == "media_player") return LevelSlider::Volume;
  if (domain == "number" || domain == "input_number") return LevelSlider::Number;
  return std::nullopt;
}

// The call a slider sends and its field, with the field per slider unit.
struct LevelCall {
  const char* service;
  const char* field;
  double per_unit;
};
LevelCall level_call(LevelSlider s) {
  switch (s) {
    case LevelSlider::CoverPosition: return {"set_cover_position", "position", 1};
    case LevelSlider::FanSpeed: return {"set_percentage", "percentage", 1};
    case LevelSlider::Volume: return {"volume_set", "volume_level", 0.01};
    case LevelSlider::Number: break;
  }
  return {"set_value", "value", 1};
}

// What the entity reports on its slider's scale, and the scale's span.
struct ReportedLevel {
  double value;
  double span;
};
std::optional<ReportedLevel> reported_level(const HaEntity& e) {
  const auto slider = level_slider(ha_entity_domain(e.entity_id));
  if (!slider) return std::nullopt;
  std::optional<std::uint32_t> percent;
  switch (*slider) {
    case LevelSlider::CoverPosition: percent = ha_cover_position(e); break;
    case LevelSlider::FanSpeed: percent = ha_fan_percentage(e); break;
    case LevelSlider::Volume: percent = ha_volume_start(e); break;
    case LevelSlider::Number: {
      if (!ha_number_state(e)) return std::nullopt;
      const HaNumberRange r = ha_number_range(e);
      return ReportedLevel{r.value, double(r.max) - double(r.min)};
    }
  }
  if (!percent) return std::nullopt;
  return ReportedLevel{double(*percent), 100};
}

void lay_level_over(HaEntity& copy, double value) {
  const auto slider = level_slider(ha_entity_domain(copy.entity_id));
  if (!slider) return;
  if (*slider == LevelSlider::Number) {
    // The state as the slider reads it back: the float it sent.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<float>(value)).ptr;
    copy.state.assign(text, end);
    return;
  }
  if (!copy.attributes.is_object()) return;
  const auto whole = std::lround(std::clamp(value, 0.0, 100.0));
  switch (*slider) {
    case LevelSlider::CoverPosition: copy.attributes["current_position"] = whole; break;
    case LevelSlider::FanSpeed: copy.attributes["percentage"] = whole; break;
    case LevelSlider::Volume: copy.attributes["volume_level"] = double(whole) / 100.0; break;
    case LevelSlider::Number: break;
  }
}

// Keeps the entries younger than `limit_s` whose entity (the first with the
// id) is there and not yet `done`.
template <class Entry, class Done>
void expire_unless_waiting(std::unordered_map<std::string, Entry>& map, const std::vector<HaEntity>& entities,
                           HaInstant now, std::int64_t limit_s, Done done) {
  std::erase_if(map, [&](const auto& kv) {
    if (pending_age_s(kv.second.made, now) >= limit_s) return true;
    const HaEntity* e = first_with_id(entities, kv.first);
    return !e || done(*e, kv.second);
  });
}

}  // namespace

const WhitePreset* white_preset_near(std::uint32_t kelvin) {
  // The nearest preset, the first one on a tie: taking merely the first
  // within 600 K would show the warm preset itself (2700 K) as very warm.
  const WhitePreset* best = nullptr;
  std::uint32_t best_d = 601;
  for (const WhitePreset& p : kWhitePresets) {
    const std::uint32_t d = kelvin > p.kelvin ? kelvin - p.kelvin : p.kelvin - kelvin;
    if (d < best_d) {
      best = &p;
      best_d = d;
    }
  }
  return best;
}

std::int64_t pending_age_s(HaInstant made, HaInstant now) {
  if (made >= now) return 0;
  return std::chrono::duration_cast<std::chrono::seconds>(now - made).count();
}

void expire_pending_ha_states(std::unordered_map<std::string, PendingHaState>& states,
                              const std::vector<HaEntity>& entities, HaInstant now) {
  expire_unless_waiting(states, entities, now, 6,
                        [](const HaEntity& e, const PendingHaState& p) { return e.state == p.state; });
}

void expire_pending_ha_brightness(std::unordered_map<std::string, PendingHaBrightness>& brightness,
                                  const std::vector<HaEntity>& entities, HaInstant now) {
  expire_unless_waiting(brightness, entities, now, 8, [](const HaEntity& e, const PendingHaBrightness& p) {
    auto pct = ha_brightness_pct(e);
    return !pct || std::abs(int(*pct) - int(p.percent)) <= 2;
  });
}

void expire_pending_ha_colours(std::unordered_map<std::string, PendingHaColour>& colours, HaInstant now) {
  std::erase_if(colours, [&](const auto& kv) { return pending_age_s(kv.second.made, now) >= 8; });
}

void expire_pending_ha_levels(std::unordered_map<std::string, PendingHaLevel>& levels,
                              const std::vector<HaEntity>& entities, HaInstant now) {
  expire_unless_waiting(levels, entities, now, 8, [](const HaEntity& e, const PendingHaLevel& p) {
    const auto reported = reported_level(e);
    return !reported || std::abs(reported->value - p.value) <= 0.02 * reported->span + 1e-6;
  });
}

void lay_colour_over(nlohmann::json& attributes, const PendingHaColour& colour) {
  if (!attributes.is_object()) return;
  if (colour.kelvin) {
    attributes["color_temp_kelvin"] = *colour.kelvin;
    attributes["color_mode"] = "color_temp";
    if (!attributes.contains("rgb_color")) return;
    if (colour.rgb)
      attributes["rgb_color"] = {(*colour.rgb)[0], (*colour.rgb)[1], (*colour.rgb)[2]};
    else
      attributes.erase("rgb_color");
    return;
  }
  if (!colour.rgb) return;
  attributes["rgb_color"] = {(*colour.rgb)[0], (*colour.rgb)[1], (*colour.rgb)[2]};
  attributes["color_mode"] = "hs";
}

void overlay_pending_colours(std::vector<HaEntity>& entities,
                             const std::unordered_map<std::string, PendingHaColour>& colours) {
  if (entities.empty() || colours.empty()) return;
  for (HaEntity& e : entities) {
    auto it = colours.find(e.entity_id);
    if (it != colours.end()) lay_colour_over(e.attributes, it->second);
  }
}

void overlay_pending(HaEntity& copy, const PendingHaChange& pending, HaInstant now) {
  if (!pending.states.empty()) {
    auto it = pending.states.find(copy.entity_id);
    if (it != pending.states.end() && pending_age_s(it->second.made, now) < 6) copy.state = it->second.state;
  }
  if (!pending.brightness.empty() && copy.attributes.is_object()) {
    auto it = pending.brightness.find(copy.entity_id);
    if (it != pending.brightness.end() && pending_age_s(it->second.made, now) < 8)
      copy.attributes["brightness"] = std::min((unsigned(it->second.percent) * 255 + 50) / 100, 255u);
  }
  if (!pending.colours.empty()) {
    auto it = pending.colours.find(copy.entity_id);
    if (it != pending.colours.end() && pending_age_s(it->second.made, now) < 8)
      lay_colour_over(copy.attributes, it->second);
  }
  if (!pending.levels.empty()) {
    auto it = pending.levels.find(copy.entity_id);
    if (it != pending.levels.end() && pending_age_s(it->second.made, now) < 8) lay_level_over(copy, it->second.value);
  }
}

void record_pending_changes(PendingHaChange& pending,
                            const std::vector<std::pair<std::string, std::uint8_t>>& brightness_pairs,
                            const std::vector<QueuedHaCall>& calls, HaInstant now) {
  for (const auto& [id, pct] : brightness_pairs) pending.brightness[id] = {pct, now};
  for (const QueuedHaCall& item : calls) {
    if (item.expect_state) pending.states[item.entity_id] = {*item.expect_state, now};
    const nlohmann::json& data = item.call.data;
    if (!data.is_object()) continue;
    if (const auto slider = level_slider(item.call.domain)) {
      const LevelCall c = level_call(*slider);
      auto v = data.find(c.field);
      if (item.call.service == c.service && v != data.end() && v->is_number())
        pending.levels[item.entity_id] = {v->get<double>() / c.per_unit, now};
    }
    const auto rgb = rgb_of(data);
    auto k = data.find("color_temp_kelvin");
    const std::optional<std::uint64_t> kelvin = k == data.end() ? std::nullopt : json_unsigned(*k);
    if (rgb) {
      pending.colours[item.entity_id] = {now, std::nullopt, rgb};
    } else if (kelvin) {
      const auto k32 = static_cast<std::uint32_t>(std::min<std::uint64_t>(*kelvin, UINT32_MAX));
      const WhitePreset* white = white_preset_near(k32);
      pending.colours[item.entity_id] = {now, k32, white ? std::optional<HaRgb>(white->swatch) : std::nullopt};
    }
  }
}

std::uint8_t ha_domain_rank(std::string_view domain) {
  static const std::pair<std::string_view, std::uint8_t> ranks[] = {
      {"light", 0},   {"cover", 1},  {"climate", 2}, {"media_player", 3}, {"lock", 4},
      {"switch", 5},  {"input_boolean", 5}, {"fan", 6}, {"scene", 7},     {"script", 7},
      {"button", 7},  {"automation", 7}, {"sensor", 20}, {"binary_sensor", 20}, {"person", 20},
      {"weather", 20}, {"device_tracker", 20},
  };
  for (const auto& [d, r] : ranks)
    if (d == domain) return r;
  return 10;
}

bool compare_ha_entities(const HaEntity& a, const HaEntity& b) {
  const auto ra = ha_domain_rank(ha_entity_domain(a.entity_id));
  const auto rb = ha_domain_rank(ha_entity_domain(b.entity_id));
  if (ra != rb) return ra < rb;
  return unicode_lower(ha_entity_name(a)) < unicode_lower(ha_entity_name(b));
}

}  // namespace vtl
