/*
 * Turns the Home Assistant entity list into what a page of tiles shows, and turns taps on those
 * tiles into service calls and saved settings. ha_view_model keeps the view list and the current
 * selection in a cache; settle_ha_tile_page picks a slice of that selection, ha_tile_copies copies
 * the slice with pending changes laid over it, and group_ha_tiles splits tiles by domain. A
 * selection holds positions, not entities, so it is only meaningful with the entity list and index
 * it was derived from. On the way back, ha_card_call builds one queued call per control, and
 * apply_ha_tile_requests carries out what a frame collected.
 */
#include "ha/ha_tiles_model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "app/deck_app.hpp"
#include "app/toast.hpp"
#include "ha/entity.hpp"
#include "ha/ha.hpp"
#include "theme/widgets.hpp"
#include "util/text.hpp"
#include "util/unicode_case.hpp"

namespace vtl {

using namespace std::chrono_literals;

// ---- views -------------------------------------------------------------------

std::vector<HaPageView> ha_page_views(const HaTileSource& s, const HaEntityIndex& index, UiLang lang) {
  std::vector<HaPageView> out;
  // The same rule as in ha_view_selection, so the counts for home, dashboards and rooms agree with
  // the tiles those views give. Favourites and categories are counted by their stored ids instead,
  // without looking the entities up.
  const auto listed = [&](std::size_t i) { return index.listed(i, s.show_unavailable); };
  std::uint64_t listed_count = 0;
  for (std::size_t i = 0; i < s.entities.size(); ++i) listed_count += listed(i) ? 1 : 0;

  // Home is pushed unconditionally and first, so the list is never empty and index 0 is a valid
  // fallback for ha_view_model.
  out.push_back({tr(lang, "весь дом", "whole home"), HaViewKind::Home, 0, {}, listed_count});
  for (std::size_t v = 0; v < s.views.size(); ++v) {
    std::uint64_t n = 0;
    // The first entity with an id decides whether that id is listed.
    for (const std::string& id : s.views[v].entities)
      if (const std::uint32_t* at = index.find(id); at && listed(*at)) ++n;
    out.push_back({s.views[v].title, HaViewKind::Dashboard, v, {}, n});
  }
  if (!s.favorites.empty())
    out.push_back({std::string("\xe2\x98\x85 ") + tr(lang, "избранное", "favorites"), HaViewKind::Favorites, 0, {},
                   s.favorites.size()});
  for (std::size_t c = 0; c < s.categories.size(); ++c)
    out.push_back({s.categories[c].name, HaViewKind::Category, c, {}, s.categories[c].entities.size()});

  // Rooms come in the configured order first, then by first appearance among the entities: areas
  // {Kitchen} with entities in Hall and Kitchen give Kitchen, Hall. The views borrow their text
  // from the source, so they must not outlive this call; the label and area stored in the result
  // are copies.
  std::vector<std::string_view> rooms;
  std::unordered_set<std::string_view> seen;
  for (const std::string& a : s.areas)
    if (seen.insert(a).second) rooms.push_back(a);
  for (const HaEntity& e : s.entities)
    if (!e.area.empty() && seen.insert(e.area).second) rooms.push_back(e.area);
  std::unordered_map<std::string_view, std::uint64_t> per_room;
  std::uint64_t no_room = 0;
  for (std::size_t i = 0; i < s.entities.size(); ++i) {
    if (!listed(i)) continue;
    if (s.entities[i].area.empty())
      ++no_room;
    else
      ++per_room[s.entities[i].area];
  }
  bool any_room = false;
  for (std::string_view r : rooms) {
    const auto it = per_room.find(r);
    // A room without a listed entity gets no entry, even when it is among the configured areas.
    if (it == per_room.end() || it->second == 0) continue;
    out.push_back({std::string(r), HaViewKind::Room, 0, std::string(r), it->second});
    any_room = true;
  }
  // Without at least one shown room this entry would merely repeat the whole home, so it appears
  // only beside rooms.
  if (any_room && no_room > 0) out.push_back({tr(lang, "без комнаты", "no room"), HaViewKind::NoRoom, 0, {}, no_room});
  return out;
}

std::vector<HaPageView> ha_page_views(const HaTileSource& source, UiLang lang) {
  return ha_page_views(source, ha_entity_index(source.entities), lang);
}

// Trimming comes first in effect: a search of nothing but blanks gives an empty needle, which the
// rest of the code reads as not searching.
std::string ha_search_needle(std::string_view search) { return unicode_lower(trim(search)); }

// Both facts are already folded, so the needle has to come from ha_search_needle; an uppercase
// letter in it would match nothing. An empty needle would match everything, which is why
// ha_view_selection tests for it beforehand.
bool ha_entity_matches(const HaEntityFacts& facts, std::string_view needle) {
  return facts.name.find(needle) != std::string::npos || facts.id.find(needle) != std::string::npos;
}

namespace {

// Lets ha_tile_copies skip the overlay for every tile when nothing is pending.
bool pending_any(const PendingHaChange& p) {
  return !p.states.empty() || !p.brightness.empty() || !p.colours.empty() || !p.levels.empty();
}

}  // namespace

std::vector<std::uint32_t> ha_view_selection(const HaTileSource& s, const HaEntityIndex& index,
                                             const HaPageView* view, std::string_view needle) {
  std::vector<std::uint32_t> tiles;
  const auto n = static_cast<std::uint32_t>(s.entities.size());
  const auto listed = [&](std::uint32_t i) { return index.listed(i, s.show_unavailable); };
  bool sort = true;
  if (!needle.empty()) {
    // A search runs over the entire entity list: it ignores the chosen view and also finds
    // entities that the unavailable filter would hide.
    for (std::uint32_t i = 0; i < n; ++i)
      if (ha_entity_matches(index.facts[i], needle)) tiles.push_back(i);
  } else if (view) {
    switch (view->kind) {
      case HaViewKind::Home:
        for (std::uint32_t i = 0; i < n; ++i)
          if (listed(i)) tiles.push_back(i);
        break;
      case HaViewKind::Dashboard:
        // An index past the end gives no tiles rather than reading out of bounds. Ids the index
        // does not know are skipped, and an id the dashboard names twice gives two tiles.
        if (view->index < s.views.size())
          for (const std::string& id : s.views[view->index].entities)
            if (const std::uint32_t* at = index.find(id); at && listed(*at)) tiles.push_back(*at);
        break;
      case HaViewKind::Favorites: {
        // The set makes a favourite stored twice show once. Favourites are not passed through
        // listed(), so an unavailable one stays visible whatever the setting.
        const std::unordered_set<std::string_view> ids(s.favorites.begin(), s.favorites.end());
        for (std::uint32_t i = 0; i < n; ++i)
          if (ids.count(s.entities[i].entity_id)) tiles.push_back(i);
        break;
      }
      case HaViewKind::Category:
        // A category keeps the order of its stored list, which is the order move_ha_tile edits;
        // sorting here would make those moves invisible.
        sort = false;
        if (view->index < s.categories.size())
          for (const std::string& id : s.categories[view->index].entities)
            if (const std::uint32_t* at = index.find(id)) tiles.push_back(*at);
        break;
      case HaViewKind::Room:
        for (std::uint32_t i = 0; i < n; ++i)
          if (s.entities[i].area == view->area && listed(i)) tiles.push_back(i);
        break;
      case HaViewKind::NoRoom:
        for (std::uint32_t i = 0; i < n; ++i)
          if (s.entities[i].area.empty() && listed(i)) tiles.push_back(i);
        break;
    }
  }
  // The stable order of compare_ha_entities, from the folded names.
  if (sort)
    std::stable_sort(tiles.begin(), tiles.end(), [&](std::uint32_t a, std::uint32_t b) {
      const HaEntityFacts& fa = index.facts[a];
      const HaEntityFacts& fb = index.facts[b];
      // Rank decides first and the name only breaks ties, so tiles of one rank stay together;
      // entities equal in both keep the order they were collected in.
      if (fa.rank != fb.rank) return fa.rank < fb.rank;
      return fa.name < fb.name;
    });
  return tiles;
}

std::vector<std::uint32_t> ha_view_selection(const HaTileSource& source, const HaPageView* view,
                                             std::string_view needle) {
  return ha_view_selection(source, ha_entity_index(source.entities), view, needle);
}

std::vector<HaEntity> ha_tile_copies(const std::vector<HaEntity>& entities, const std::vector<std::uint32_t>& selection,
                                     std::size_t first, std::size_t count, const PendingHaChange& pending,
                                     HaInstant now) {
  std::vector<HaEntity> out;
  const bool overlay = pending_any(pending);
  // The range is cut at the end of the selection, so first 96 with count 48 on 100 entries copies
  // 4. The positions themselves are not checked against the entities, so both must belong to the
  // same list.
  for (std::size_t i = first; i < first + count && i < selection.size(); ++i) {
    out.push_back(entities[selection[i]]);
    // Only the fresh copy is changed; the source list keeps the last reported state, so a dropped
    // pending change leaves no trace in it.
    if (overlay) overlay_pending(out.back(), pending, now);
  }
  return out;
}

std::vector<HaEntity> ha_view_tiles(const HaTileSource& s, const HaPageView* view, std::string_view needle,
                                    const PendingHaChange& pending, HaInstant now) {
  const auto selection = ha_view_selection(s, view, needle);
  return ha_tile_copies(s.entities, selection, 0, selection.size(), pending, now);
}

// ---- the page's model, derived when an input changes ----------------------------

const HaViewModel& ha_view_model(HaViewCache& cache, const HaTileSource& s, const HaEntityList& entities,
                                 std::uint64_t& view_index, std::string_view search, UiLang lang) {
  HaViewCache::Inputs& in = cache.inputs;
  HaViewModel& m = cache.model;
  const HaEntityIndex& index = entities.index();
  // The entities are compared by revision number, which avoids comparing the list itself, while
  // the settings are compared by value. That is why the inputs hold full copies: the source only
  // borrows its vectors and may refer to other data on the next call.
  const bool views_stale = !cache.valid || in.revision != entities.revision() || in.lang != lang ||
                           in.show_unavailable != s.show_unavailable || in.areas != s.areas ||
                           in.views != s.views || in.categories != s.categories || in.favorites != s.favorites;
  if (views_stale) {
    in.revision = entities.revision();
    in.lang = lang;
    in.show_unavailable = s.show_unavailable;
    in.areas = s.areas;
    in.views = s.views;
    in.categories = s.categories;
    in.favorites = s.favorites;
    m.views = ha_page_views(s, index, lang);
  }
  // Must come after the view list is rebuilt, since that may have shrunk it, and before the
  // selection, which indexes into it. With 5 views left, an index of 7 becomes 0, and the caller's
  // variable is changed too.
  if (view_index >= m.views.size()) view_index = 0;
  const bool search_stale = !cache.valid || in.search != search;
  if (search_stale) {
    in.search = std::string(search);
    m.needle = ha_search_needle(search);
  }
  // The selection depends on the view list, the needle and the index, so a change in any one of
  // them derives it again; switching views alone leaves the view list as it is.
  if (views_stale || search_stale || in.view_index != view_index) {
    in.view_index = view_index;
    m.view = static_cast<std::size_t>(view_index);
    // False while a search runs, even with a category chosen, because the tiles then come from the
    // whole list in sorted order and not from the category.
    m.in_category = m.needle.empty() && m.views[m.view].kind == HaViewKind::Category;
    m.selection = ha_view_selection(s, index, &m.views[m.view], m.needle);
  }
  // Set last, so that on a first call both tests above see an invalid cache and fill every input,
  // whatever its default value.
  cache.valid = true;
  return m;
}

// ---- paging, grouping, layout -------------------------------------------------

HaTilePage settle_ha_tile_page(HaState& ha, std::size_t tile_count) {
  // The comparison needs the values of the previous call, so it must run before they are
  // overwritten below.
  if (ha.view_index != ha.last_view_index || ha.search != ha.last_search) ha.page_index = 0;
  ha.last_view_index = ha.view_index;
  ha.last_search = ha.search;
  HaTilePage page;
  // Rounds up: 48 tiles give (48 + 47) / 48 = 1 page, 49 give 2, and none give 0.
  page.pages = (tile_count + kHaTilesPerPage - 1) / kHaTilesPerPage;
  // Returning here keeps pages - 1 below from wrapping around to a huge number when there are no
  // tiles.
  if (page.pages == 0) {
    ha.page_index = 0;
    return page;
  }
  ha.page_index = std::min<std::uint64_t>(ha.page_index, page.pages - 1);
  page.first = ha.page_index * kHaTilesPerPage;
  // The last page may be short: with 100 tiles, page index 2 starts at 96 and holds min(48, 4) =
  // 4.
  page.count = std::min(kHaTilesPerPage, tile_count - page.first);
  return page;
}

std::vector<HaTileGroup> group_ha_tiles(const std::vector<HaEntity>& tiles, std::size_t first, std::size_t count) {
  std::vector<HaTileGroup> groups;
  for (std::size_t i = first; i < first + count && i < tiles.size(); ++i) {
    std::string domain = ha_entity_domain(tiles[i].entity_id);
    auto it = std::find_if(groups.begin(), groups.end(), [&](const HaTileGroup& g) { return g.domain == domain; });
    if (it == groups.end()) {
      groups.push_back({std::move(domain), {}});
      // Taken anew because push_back may have reallocated the vector and invalidated the iterator.
      it = groups.end() - 1;
    }
    // The index counts from the start of the tiles vector passed in, not from first.
    it->tiles.push_back(i);
  }
  // Being stable, the sort leaves domains of equal rank in the order they first appeared, so the
  // groups do not swap places between frames with the same tiles.
  std::stable_sort(groups.begin(), groups.end(), [](const HaTileGroup& a, const HaTileGroup& b) {
    return ha_domain_rank(a.domain) < ha_domain_rank(b.domain);
  });
  return groups;
}

int ha_grid_columns(float available_width) {
  // A count of n columns needs a width of 520n - 14: two start at 1026 and three at 1546. The
  // clamp keeps at least one column on a narrower screen and stops at three on a wide one.
  const float c = std::floor((available_width + 14.0f) / 520.0f);
  return static_cast<int>(std::clamp(c, 1.0f, 3.0f));
}

// The lower bound takes effect for columns under 148, where the card keeps a width of 120 instead
// of shrinking towards zero or below.
float ha_card_width(float column_width) { return std::max(column_width - 28.0f, 120.0f); }

Colour ha_card_outline(const Palette& p, bool active) { return active ? at_strength(p.accent, 0.45f) : p.line; }

const char* ha_domain_glyph(std::string_view d) {
  struct Row {
    std::initializer_list<std::string_view> domains;
    const char* glyph;
  };
  static const Row rows[] = {
      {{"light"}, "\xee\xa4\x8f"},                                          // U+E90F
      {{"switch", "input_boolean", "siren"}, "\xef\xa3\x87"},               // U+F8C7
      {{"cover", "valve"}, "\xee\x8a\x86"},                                 // U+E286
      {{"climate"}, "\xef\x81\xb6"},                                        // U+F076
      {{"media_player"}, "\xee\x80\xb7"},                                   // U+E037
      {{"lock"}, "\xee\xa2\x99"},                                           // U+E899
      {{"fan"}, "\xee\x8c\xad"},                                            // U+E32D
      {{"scene"}, "\xee\x99\x9f"},                                          // U+E65F
      {{"script", "automation", "event"}, "\xee\xa1\xaf"},                  // U+E86F
      {{"sensor", "humidifier", "water_heater"}, "\xee\x94\x9e"},           // U+E51E
      {{"binary_sensor"}, "\xee\x99\xa8"},                                  // U+E668
      {{"camera", "image"}, "\xee\x90\x92"},                                // U+E412
      {{"person", "device_tracker"}, "\xef\x83\x93"},                       // U+F0D3
      {{"number", "input_number", "select", "input_select"}, "\xee\x90\xa9"},  // U+E429
      {{"update"}, "\xee\xa1\xbb"},                                         // U+E87B
  };
  for (const Row& r : rows)
    for (std::string_view x : r.domains)
      if (x == d) return r.glyph;
  // Any domain missing from the table gets this glyph, so callers never receive a null pointer.
  return "\xee\x86\xbd";  // U+E1BD
}

// ---- card bodies -------------------------------------------------------------

HaCardSection ha_card_section(std::string_view d) {
  using S = HaCardSection;
  if (d == "fan") return S::Fan;
  if (d == "lock") return S::Lock;
  if (d == "light") return S::Light;
  if (d == "cover") return S::Cover;
  if (d == "scene" || d == "script" || d == "button" || d == "automation") return S::Run;
  if (d == "valve") return S::Valve;
  if (d == "vacuum") return S::Vacuum;
  if (d == "update") return S::Update;
  if (d == "media_player") return S::Media;
  if (d == "number" || d == "input_number") return S::Number;
  if (d == "select" || d == "input_select") return S::Select;
  if (d == "climate") return S::Climate;
  if (d == "sensor" || d == "binary_sensor" || d == "event" || d == "person" || d == "weather" ||
      d == "device_tracker")
    return S::Value;
  // The helper takes an entity id and not a bare domain, hence the made-up ".x". Only domains
  // without a section of their own reach this test, so a new special case has to be placed above
  // it.
  if (ha_domain_is_controllable(std::string(d) + ".x")) return S::Toggle;
  return S::StateText;
}

std::string ha_card_subtitle(const HaEntity& e, UiLang lang) {
  const std::string area = e.area.empty() ? std::string(tr(lang, "дом", "home")) : e.area;
  return area + " · " + ha_state_text(e, lang);
}

namespace {

// The pointer refers into the entity's own attributes and is valid only while those stay
// unchanged. A key whose value is JSON null still counts as present, so callers that need a value
// must check its type.
const nlohmann::json* attr(const HaEntity& e, const char* key) {
  if (!e.attributes.is_object()) return nullptr;
  const auto it = e.attributes.find(key);
  return it == e.attributes.end() ? nullptr : &*it;
}

bool modes_hold(const HaEntity& e, const std::function<bool(const nlohmann::json&)>& pred) {
  const nlohmann::json* modes = attr(e, "supported_color_modes");
  if (!modes || !modes->is_array()) return false;
  return std::any_of(modes->begin(), modes->end(), pred);
}

}  // namespace

bool ha_light_has_brightness(const HaEntity& e) {
  if (attr(e, "brightness")) return true;
  // Any mode other than "onoff" implies dimming: ["onoff"] gives false and ["onoff", "hs"] gives
  // true. A missing or non-array mode list gives false through modes_hold.
  return modes_hold(e, [](const nlohmann::json& m) { return !m.is_string() || m.get<std::string>() != "onoff"; });
}

bool ha_light_has_colour(const HaEntity& e) {
  if (attr(e, "rgb_color")) return true;
  return modes_hold(e, [](const nlohmann::json& m) {
    // get_ref throws on a value of another type, so this check has to come first.
    if (!m.is_string()) return false;
    const std::string& s = m.get_ref<const std::string&>();
    return s == "hs" || s == "xy" || s == "rgb" || s == "rgbw" || s == "rgbww";
  });
}

namespace {

std::pair<std::uint32_t, std::uint32_t> kelvin_limits(const HaEntity& e) {
  // Any 32-bit numbers may arrive: the minimum keeps room for the 100 K span
  // above it, so the maximum never wraps below it.
  constexpr std::uint32_t kSpan = 100;
  const std::uint32_t min =
      std::clamp<std::uint32_t>(ha_min_color_temp_kelvin(e), 1000, std::numeric_limits<std::uint32_t>::max() - kSpan);
  // Limits that are missing sense are widened, not rejected: a reported 0 and 0 becomes 1000 and
  // 1100.
  const std::uint32_t max = std::max(ha_max_color_temp_kelvin(e), min + kSpan);
  return {min, max};
}

}  // namespace

std::optional<HaTempRange> ha_light_temp_range(const HaEntity& e) {
  if (!ha_supports_color_temp(e)) return std::nullopt;
  const auto [min, max] = kelvin_limits(e);
  // Wide ranges use a coarser step: 2000 to 6500 spans 4500 and steps by 50, while 2700 to 4700
  // spans exactly 2000 and steps by 10.
  HaTempRange r{min, max, 0, max - min > 2000 ? 50u : 10u};
  // A light that reports no current temperature starts at the middle, 4250 for 2000 to 6500.
  // Adding half the span to min avoids the overflow that min + max could have in 32 bits.
  r.value = std::clamp(ha_color_temp_kelvin(e).value_or(min + (max - min) / 2), min, max);
  return r;
}

std::uint32_t ha_temp_from_slider(const HaTempRange& range, float value) {
  // The slider works in floats, which round kelvin this large to a
  // neighbour outside the range.
  const double v = std::isfinite(value) ? std::round(static_cast<double>(value)) : double(range.min);
  // The clamp runs in double, which holds every 32-bit integer exactly, and before the cast,
  // because converting an out-of-range value to an unsigned integer is undefined. A NaN or
  // infinite input has already become the minimum.
  return static_cast<std::uint32_t>(std::clamp(v, double(range.min), double(range.max)));
}

// The first four carry a temperature and the rest only a colour. The white presets have a colour
// as well, which ha_card_call sends to lights that take no colour temperature. The first entry
// also serves as the default when no preset is given.
const std::array<LightPreset, 8> kLightPresets = {{
    {"очень тёплый", "very warm", 2200, {0xFF, 0x92, 0x27}},
    {"тёплый", "warm", 2700, {0xFF, 0xA7, 0x58}},
    {"нейтральный", "neutral", 4000, {0xFF, 0xCE, 0xA6}},
    {"холодный", "cool", 6500, {0xD6, 0xE6, 0xFF}},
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
    const nlohmann::json* k = attr(e, "color_temp_kelvin");
    if (k) {
      // Within 200 K counts as selected: for the 2700 preset 2890 matches and 2901 does not. A
      // miss is not final, since the colour comparison below may still mark the preset.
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
  for (const LightPreset& p : kLightPresets)
    if (ha_preset_selected(p, e)) return std::nullopt;
  for (const Rgb& c : saved)
    if (ha_rgb_near(*rgb, c)) return std::nullopt;
  return rgb;
}

std::string ha_hex_text(const HaRgb& c) {
  // Exactly a hash sign, six hex digits and the terminating zero.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c[0], c[1], c[2]);
  return buf;
}

HaRgb ha_custom_colour_start(const HaEntity& e) { return ha_rgb_color(e).value_or(HaRgb{255, 196, 120}); }

HaPaletteAdd ha_palette_add_state(const std::vector<Rgb>& saved, const HaRgb& colour) {
  // Tested before the size, so a full palette that already holds the colour answers Present and
  // not Full. The match is exact here, unlike the tolerance ha_current_swatch uses.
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

QueuedHaCall ha_card_call(const HaEntity& e, HaControl control, const HaControlInput& in) {
  const std::string& id = e.entity_id;
  const bool active = ha_entity_is_active(id, e.state);
  // A mode-reporting entity turned on goes back to a mode of its own choice:
  // nothing to show ahead of its next state.
  std::optional<std::string> power_expect;
  if (active)
    power_expect = "off";
  else if (!ha_domain_state_is_mode(ha_entity_domain(id)))
    power_expect = "on";
  const auto call = [&](const char* service, nlohmann::json data, std::optional<std::string> expect) {
    return QueuedHaCall{new_ha_service_call(id, service, std::move(data)), id, std::move(expect)};
  };
  const auto rgb_json = [](const HaRgb& c) { return nlohmann::json::array({c[0], c[1], c[2]}); };
  // Rounds to the nearest integer with halves going away from zero, so 2.5 becomes 3.
  const auto whole = [](double v) { return static_cast<std::int64_t>(std::llround(v)); };
  switch (control) {
    case HaControl::Power:
    case HaControl::ClimatePower:
      if (control == HaControl::ClimatePower) return call(active ? "turn_off" : "turn_on", nullptr, power_expect);
      // The target is the opposite of the state passed in, not a blind toggle, so repeating the
      // call for the same shown state asks for the same result.
      return {new_ha_switch_call(id, !active), id, power_expect};
    case HaControl::Brightness:
      // The lower bound is 1 because Home Assistant treats a brightness of 0 as turning the light
      // off, which would contradict the expected "on". A slider at 0.3 rounds to 0 and is sent as
      // 1.
      return call("turn_on", {{"brightness_pct", std::clamp<std::int64_t>(whole(in.value), 1, 100)}}, "on");
    case HaControl::ColourTemp:
      return call("turn_on", {{"color_temp_kelvin", whole(in.value)}}, "on");
    case HaControl::Rgb:
      return call("turn_on", {{"rgb_color", rgb_json(in.rgb)}}, "on");
    case HaControl::Preset: {
      const LightPreset& p = in.preset ? *in.preset : kLightPresets[0];
      if (p.kelvin && ha_supports_color_temp(e)) {
        const auto [min, max] = kelvin_limits(e);
        // A preset outside the light's range goes to the nearest limit: 2200 on a light from 2700
        // to 6500 sends 2700.
        return call("turn_on", {{"color_temp_kelvin", std::clamp(*p.kelvin, min, max)}}, "on");
      }
      return call("turn_on", {{"rgb_color", rgb_json(p.colour)}}, "on");
    }
    case HaControl::CoverStep: return call("step", nullptr, std::nullopt);
    case HaControl::CoverOpen: return call("open_cover", nullptr, "opening");
    case HaControl::CoverStop: return call("stop_cover", nullptr, std::nullopt);
    case HaControl::CoverClose: return call("close_cover", nullptr, "closing");
    case HaControl::CoverPosition: {
      const std::int64_t p = whole(in.value);
      // The expected state follows the rounded value: 0.4 becomes 0 and expects "closed", while 1
      // already expects "open".
      return call("set_cover_position", {{"position", p}}, p <= 0 ? "closed" : "open");
    }
    case HaControl::ClimateDown:
    case HaControl::ClimateUp:
      // Both buttons send the value as the finished target; the direction is not applied here, so
      // the caller must have stepped it already, as ha_climate_step does. Half degrees pass
      // through the float conversion exactly.
      return call("set_temperature", {{"temperature", static_cast<double>(static_cast<float>(in.value))}},
                  std::nullopt);
    case HaControl::MediaPrevious: return call("media_previous_track", nullptr, std::nullopt);
    case HaControl::MediaPlayPause: return call("media_play_pause", nullptr, std::nullopt);
    case HaControl::MediaNext: return call("media_next_track", nullptr, std::nullopt);
    case HaControl::MediaVolume:
      // Rounded to a whole percent before scaling to the 0 to 1 range of the service: 37.4 is sent
      // as 0.37.
      return call("volume_set", {{"volume_level", static_cast<double>(whole(in.value)) / 100.0}}, std::nullopt);
    case HaControl::LockPill:
      // Every state other than "locked" asks for locking, so an unknown or jammed lock is never
      // unlocked by this control.
      return e.state == "locked" ? call("unlock", nullptr, "unlocked") : call("lock", nullptr, "locked");
    case HaControl::FanSpeed: return call("set_percentage", {{"percentage", whole(in.value)}}, std::nullopt);
    // A select entity's state is its chosen option, so the option doubles as the expected state.
    case HaControl::SelectOption: return call("select_option", {{"option", in.option}}, in.option);
    case HaControl::VacuumStart: return call("start", nullptr, "cleaning");
    case HaControl::VacuumStop: return call("stop", nullptr, "idle");
    case HaControl::VacuumDock: return call("return_to_base", nullptr, "returning");
    case HaControl::ValveOpen: return call("open_valve", nullptr, "open");
    case HaControl::ValveStop: return call("stop_valve", nullptr, std::nullopt);
    case HaControl::ValveClose: return call("close_valve", nullptr, "closed");
    case HaControl::UpdateInstall: return call("install", nullptr, std::nullopt);
    // Asks for "on" whatever the current state is: running a scene or script is not a toggle.
    case HaControl::Run: return {new_ha_switch_call(id, true), id, std::nullopt};
    case HaControl::NumberValue: {
      const double v = static_cast<double>(static_cast<float>(in.value));
      // JSON has no NaN or infinity, so such a value is sent as null.
      return call("set_value", {{"value", std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr)}},
                  std::nullopt);
    }
  }
  // Each control returns above; this is reached only by a value outside the enumeration.
  return {};
}

CoverLabel ha_cover_step_label(const HaEntity& cover, const std::map<std::string, CoverStepMemory::Entry>& memory,
                             HaInstant now) {
  const CoverLabel stop{"стоп", "stop"};
  if (cover.state == "opening" || cover.state == "closing") return stop;
  for (const auto& [key, entry] : memory) {
    const auto bar = key.rfind('|');
    // The memory key ends in the entity id after its last bar; a key without a bar is taken as the
    // id itself.
    const std::string_view id = bar == std::string::npos ? std::string_view(key) : std::string_view(key).substr(bar + 1);
    // A remembered step counts only while the cover still reports the state recorded with it and
    // that state is not the target. Once the report changes, the label follows the state again.
    if (id != cover.entity_id || entry.state != cover.state || entry.target == cover.state) continue;
    // An entry stays in force for under 90 seconds: at 89 the label is "stop", at 90 it is
    // ignored. The first test treats an entry dated later than now as fresh.
    if (now < entry.at || now - entry.at < 90s) return stop;
  }
  if (cover.state == "open") return {"закрыть", "close"};
  // Reached for every other state too, such as an unavailable cover, not just for a closed one.
  return {"открыть", "open"};
}

float ha_climate_target(const HaEntity& e) {
  if (auto t = ha_number_attribute(e, "temperature")) return static_cast<float>(*t);
  if (auto c = ha_number_attribute(e, "current_temperature")) return static_cast<float>(*c);
  return 21.0f;
}

std::optional<double> ha_climate_current(const HaEntity& e) { return ha_number_attribute(e, "current_temperature"); }

float ha_climate_step(float target, int direction) {
  // Any direction that is not negative steps up. Each way checks only the limit it moves towards:
  // 34.8 goes up to 35, and 40 goes down to 39.5.
  return direction < 0 ? std::max(target - 0.5f, 5.0f) : std::min(target + 0.5f, 35.0f);
}

std::string ha_degrees_text(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f\xc2\xb0", t);
  return buf;
}

std::string ha_number_text(float value, float max) {
  char buf[48];
  // The upper limit picks the precision, not the value: a control reaching 100 shows whole
  // numbers, one reaching 1 shows 0.5 as it is.
  std::snprintf(buf, sizeof buf, max > 10 ? "%.0f" : "%.1f", value);
  return buf;
}

float ha_value_text_size(std::string_view text) {
  // Measured in characters because Cyrillic letters take two bytes each in UTF-8, and a byte count
  // would shrink such text too early. Up to 8 characters get 22, 9 to 13 get 19, longer text 15.
  const std::size_t n = utf8_length(text);
  return n <= 8 ? 22.0f : n <= 13 ? 19.0f : 15.0f;
}

std::uint32_t ha_fan_start(const HaEntity& fan, bool active) {
  // A reported percentage wins even for a fan that is off; the active flag only supplies a guess
  // when none is reported.
  return ha_fan_percentage(fan).value_or(active ? 100 : 0);
}

std::vector<std::string> ha_select_options(const HaEntity& e) {
  std::vector<std::string> out;
  const nlohmann::json* o = attr(e, "options");
  if (!o || !o->is_array()) return out;
  for (const auto& x : *o)
    if (x.is_string()) out.push_back(x.get<std::string>());
  return out;
}

std::string ha_media_app_text(const HaEntity& player, UiLang lang) {
  const nlohmann::json* a = attr(player, "app_name");
  if (!a || !a->is_string() || a->get_ref<const std::string&>().empty()) return tr(lang, "плеер", "player");
  return ellipsize(a->get_ref<const std::string&>(), 30);
}

std::string ha_pager_position(std::size_t index, std::size_t pages) {
  return std::to_string(index + 1) + " / " + std::to_string(pages);
}

std::string ha_pager_count(std::size_t tiles, UiLang lang) {
  const bool slavic = lang == UiLang::Russian || lang == UiLang::Ukrainian;
  return std::to_string(tiles) + (slavic ? " плиток" : " tiles");
}

// ---- after the grid ----------------------------------------------------------

std::vector<std::string> toggled_favorites(std::vector<std::string> favorites, const std::string& entity_id) {
  if (std::find(favorites.begin(), favorites.end(), entity_id) != favorites.end())
    std::erase(favorites, entity_id);
  else
    favorites.push_back(entity_id);
  return favorites;
}

std::optional<std::string> assign_ha_category(std::vector<HaCategory>& categories, const std::string& entity_id,
                                              const std::optional<std::string>& category_id) {
  // Runs before the target is looked up, so an entity ends up in one category at most. An id that
  // names no category therefore leaves the entity in none, and the result is empty just as for a
  // deliberate removal.
  for (HaCategory& c : categories) std::erase(c.entities, entity_id);
  if (!category_id) return std::nullopt;
  for (HaCategory& c : categories)
    if (c.id == *category_id) {
      c.entities.push_back(entity_id);
      return c.name;
    }
  return std::nullopt;
}

bool move_ha_tile(std::vector<HaCategory>& categories, const HaTileMove& move) {
  if (move.category >= categories.size()) return false;
  auto& list = categories[move.category].entities;
  const auto it = std::find(list.begin(), list.end(), move.entity_id);
  if (it == list.end()) return false;
  const auto p = static_cast<std::ptrdiff_t>(it - list.begin());
  // Computed in signed numbers so that a step of -1 from position 0 gives -1 and clamps to 0
  // instead of wrapping. The list holds at least the entity found above, so the upper bound is
  // never negative.
  const auto q = std::clamp<std::ptrdiff_t>(p + move.step, 0, static_cast<std::ptrdiff_t>(list.size()) - 1);
  if (q == p) return false;
  // The two entries change places and the ones between them stay put, so a step of 2 is not the
  // same as two steps of 1.
  std::swap(list[p], list[q]);
  return true;
}

void apply_ha_tile_requests(DeckApp& app, HaTileRequests& r, Instant now) {
  send_ha_page_calls(app, r.brightness, r.calls, r.settings_changed, now);
  // The toggle works on a copy of the list and hands that to the save; the status record itself is
  // not edited here. Without a status the request is dropped.
  if (r.favorite_toggle) {
    // Only the computer's own list is a safe base: posting another one
    // would replace everything it holds.
    if (app.link.computer_status)
      save_ha_favorites(app, toggled_favorites(app.link.computer_status->ha.favorites, *r.favorite_toggle), now);
  }
  if (r.category_assignment) {
    const auto& [id, category] = *r.category_assignment;
    // Edits the categories in place, so the save that follows writes the new arrangement.
    const auto name = assign_ha_category(app.ha.categories, id, category);
    // A refused save has said why; announcing the move would contradict it.
    if (save_ha_categories(app, now)) {
      // No name means the entity was taken out of its category or the id named none; both are
      // announced as having no category.
      const std::string label = name ? *name : std::string(tr(app.lang, "без категории", "no category"));
      show_toast_text(app, ellipsize(id, 32) + " \xe2\x86\x92 " + label, ToastKind::Info, now);
    }
  }
  // The move is tried first and a save follows only if the list changed, so pushing a tile against
  // the end writes nothing. An assignment in the same frame has already been applied, but it never
  // reorders the categories, so the move's category index still fits.
  if (r.move && move_ha_tile(app.ha.categories, *r.move)) save_ha_categories(app, now);
}

}  // namespace vtl
