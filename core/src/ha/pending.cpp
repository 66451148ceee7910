/*
 * Keeps the user's changes on show until the server's own report catches up. Recording a queued
 * call puts its expected results into maps keyed by entity id, each stamped with the time and the
 * call's number. Overlaying writes the entries that are still young onto a copy of the entity. An
 * entry leaves when it grows too old, when its call is dropped or, except for colours, when the
 * entity reports about the same value or is gone.
 */
#include "ha/pending.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "ha/entity.hpp"

namespace vtl {

// Kept in rising kelvin, so that a tie in white_preset_near goes to the warmer preset.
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

// What the entity reports on its slider's scale, and the scale's span.
struct ReportedLevel {
  double value;
  double span;
};
// Empty when the entity has no slider or reports no value for it, which expiry takes as nothing
// left to wait for. Percentages have a span of 100; a number ranging from 10 to 30 has a span of
// 20.
std::optional<ReportedLevel> reported_level(const HaEntity& e) {
  std::optional<std::uint32_t> percent;
  switch (ha_domain_of(e.entity_id).level) {
    case HaLevel::None: return std::nullopt;
    case HaLevel::CoverPosition: percent = ha_cover_position(e); break;
    case HaLevel::FanSpeed: percent = ha_fan_percentage(e); break;
    case HaLevel::Volume: percent = ha_volume_start(e); break;
    case HaLevel::Number: {
      if (!ha_number_state(e)) return std::nullopt;
      const HaNumberRange r = ha_number_range(e);
      return ReportedLevel{r.value, double(r.max) - double(r.min)};
    }
  }
  if (!percent) return std::nullopt;
  return ReportedLevel{double(*percent), 100};
}

void lay_level_over(HaEntity& copy, double value) {
  const HaLevel slider = ha_domain_of(copy.entity_id).level;
  if (slider == HaLevel::None) return;
  if (slider == HaLevel::Number) {
    // The state as the slider reads it back: the float it sent.
    char text[32];
    // to_chars writes the shortest text that reads back as the same float, whatever the locale.
    // Without the cast, 0.1f widened to double would print as 0.10000000149011612. It adds no
    // terminating null, hence the end pointer.
    const auto end = std::to_chars(text, text + sizeof text, static_cast<float>(value)).ptr;
    copy.state.assign(text, end);
    return;
  }
  if (!copy.attributes.is_object()) return;
  // Percent sliders hold whole steps: 42.6 becomes 43, stored for volume as 0.43.
  const auto whole = std::lround(std::clamp(value, 0.0, 100.0));
  switch (slider) {
    case HaLevel::CoverPosition: copy.attributes["current_position"] = whole; break;
    case HaLevel::FanSpeed: copy.attributes["percentage"] = whole; break;
    case HaLevel::Volume: copy.attributes["volume_level"] = double(whole) / 100.0; break;
    case HaLevel::None:
    case HaLevel::Number: break;
  }
}

// Keeps the entries younger than `limit_s` whose entity (the first with the
// id) is there and not yet `done`.
template <class Entry, class Done>
void expire_unless_waiting(std::unordered_map<std::string, Entry>& map, const std::vector<HaEntity>& entities,
                           HaInstant now, std::int64_t limit_s, Done done) {
  std::erase_if(map, [&](const auto& kv) {
    // Age comes first, so an outdated entry goes without a search through the list.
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
  // One above the widest accepted distance, because the comparison is strict: 7100 K is still
  // cool, 7101 K matches nothing. 2450 K lies 250 from both 2200 and 2700 and stays with 2200.
  std::uint32_t best_d = 601;
  for (const WhitePreset& p : kWhitePresets) {
    // Unsigned, so the smaller is taken from the larger to avoid wrapping.
    const std::uint32_t d = kelvin > p.kelvin ? kelvin - p.kelvin : p.kelvin - kelvin;
    if (d < best_d) {
      best = &p;
      best_d = d;
    }
  }
  return best;
}

// An entry stamped later than `now` counts as new. Fractions are cut off, so 5.9 s is 5 and a
// limit of 6 is reached only after six full seconds.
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
    // A missing brightness ends the wait. Two points of slack absorb rounding: after asking for
    // 50, any report from 48 to 52 will do. The casts keep the difference signed.
    return !pct || std::abs(int(*pct) - int(p.percent)) <= 2;
  });
}

// Reported colours are not compared here, so only age ends these entries.
void expire_pending_ha_colours(std::unordered_map<std::string, PendingHaColour>& colours, HaInstant now) {
  std::erase_if(colours, [&](const auto& kv) { return pending_age_s(kv.second.made, now) >= 8; });
}

void expire_pending_ha_levels(std::unordered_map<std::string, PendingHaLevel>& levels,
                              const std::vector<HaEntity>& entities, HaInstant now) {
  expire_unless_waiting(levels, entities, now, 8, [](const HaEntity& e, const PendingHaLevel& p) {
    const auto reported = reported_level(e);
    // The slack is 2% of the scale: 2 on a percentage, 0.4 on a span of 20. The tiny addend still
    // lets equal values match within float error when the span is zero.
    return !reported || std::abs(reported->value - p.value) <= 0.02 * reported->span + 1e-6;
  });
}

// A temperature takes precedence over rgb. It touches rgb_color only if the entity already has
// one, replacing it with the swatch or erasing it, so that the old colour does not linger beside
// the new temperature.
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

// Ages are not checked here; an entry applies until it is removed from the map.
void overlay_pending_colours(std::vector<HaEntity>& entities,
                             const std::unordered_map<std::string, PendingHaColour>& colours) {
  if (entities.empty() || colours.empty()) return;
  for (HaEntity& e : entities) {
    auto it = colours.find(e.entity_id);
    if (it != colours.end()) lay_colour_over(e.attributes, it->second);
  }
}

// Uses the same limits as the expiry functions, so an outdated entry is not shown even if expiry
// has yet to run. It does not check whether the entity has caught up.
YoungHaPending young_pending_for(const PendingHaChange& pending, const std::string& id, HaInstant now) {
  YoungHaPending young;
  // Each map is looked into only when it holds something.
  const auto take = [&](const auto& map, auto& into, std::int64_t limit_s) {
    if (map.empty()) return;
    const auto it = map.find(id);
    if (it != map.end() && pending_age_s(it->second.made, now) < limit_s) into = it->second;
  };
  take(pending.states, young.state, 6);
  take(pending.brightness, young.brightness, 8);
  take(pending.colours, young.colour, 8);
  take(pending.levels, young.level, 8);
  return young;
}

void lay_pending_over(HaEntity& copy, const YoungHaPending& young) {
  if (young.state) copy.state = young.state->state;
  // Percent to 0–255, rounded to nearest: 50 gives 12800 / 100 = 128, and 100 gives 255. The cap
  // covers percentages above 100.
  if (young.brightness && copy.attributes.is_object())
    copy.attributes["brightness"] = std::min((unsigned(young.brightness->percent) * 255 + 50) / 100, 255u);
  if (young.colour) lay_colour_over(copy.attributes, *young.colour);
  // Comes after the state, because a number's level is written into the state and must win over
  // it.
  if (young.level) lay_level_over(copy, young.level->value);
}

void overlay_pending(HaEntity& copy, const PendingHaChange& pending, HaInstant now) {
  lay_pending_over(copy, young_pending_for(pending, copy.entity_id, now));
}

// A newer change of the same kind replaces the entry for that id, along with its time and call
// number.
void record_pending_change(PendingHaChange& pending, const QueuedHaCall& item, std::uint64_t call, HaInstant now) {
  const std::string& id = item.entity_id;
  const HaShownChange& shown = item.shown;
  if (item.expect_state) pending.states[id] = {*item.expect_state, now, call};
  if (shown.brightness) pending.brightness[id] = {*shown.brightness, now, call};
  if (shown.level) pending.levels[id] = {*shown.level, now, call};
  if (shown.rgb) {
    pending.colours[id] = {now, std::nullopt, shown.rgb, call};
  } else if (shown.kelvin) {
    // 3000 K borrows the swatch of 2700 K. With no preset within 600 K the rgb stays empty, and
    // the overlay then erases rgb_color.
    const WhitePreset* white = white_preset_near(*shown.kelvin);
    pending.colours[id] = {now, shown.kelvin, white ? std::optional<HaRgb>(white->swatch) : std::nullopt, call};
  }
}

// Entries that a later call has overwritten carry that call's number, so they survive the dropping
// of the earlier one. Number 0 removes nothing.
void drop_pending_of_call(PendingHaChange& pending, std::uint64_t call) {
  if (call == 0) return;
  const auto made_by_call = [call](const auto& kv) { return kv.second.call == call; };
  std::erase_if(pending.states, made_by_call);
  std::erase_if(pending.brightness, made_by_call);
  std::erase_if(pending.colours, made_by_call);
  std::erase_if(pending.levels, made_by_call);
}

}  // namespace vtl
