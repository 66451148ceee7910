// Home Assistant entities as the page turns them into tiles and calls: any
// states reply that reads gives views, pages of tiles in groups, card texts
// and, for every control of a card with controls, a call for that entity
// that writes out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "ha/entity.hpp"
#include "ha/ha_client.hpp"
#include "ha/cards/card_calls.hpp"
#include "ha/cards/card_values.hpp"
#include "ha/cards/light_model.hpp"
#include "ha/domains.hpp"
#include "ha/tiles/tile_page.hpp"
#include "ha/tiles/view_model.hpp"

namespace {

using namespace vtl;

// The values a card's controls start from, as the cards read them.
std::vector<HaControlInput> control_inputs(const HaEntity& e) {
  // Starts with one default input, so every entity is tried at least once even if it offers no
  // temperature, position, volume or option.
  std::vector<HaControlInput> inputs(1);
  if (auto t = ha_light_temp_range(e)) inputs.push_back({double(t->value)});
  const HaNumberRange n = ha_number_range(e);
  inputs.push_back({double(n.value)});
  inputs.push_back({double(ha_climate_step(ha_climate_target(e), 1))});
  if (auto p = ha_cover_position(e)) inputs.push_back({double(*p)});
  if (auto v = ha_volume_start(e)) inputs.push_back({double(*v)});
  inputs.push_back({double(ha_fan_start(e, true))});
  // One input per option, so each text the entity lists is sent through the calls and must survive
  // being written as JSON.
  for (const std::string& option : ha_select_options(e)) inputs.push_back({0, {}, nullptr, option});
  HaControlInput colour;
  colour.rgb = ha_custom_colour_start(e);
  colour.preset = &kLightPresets[3];
  inputs.push_back(colour);
  return inputs;
}

// Tries every input with every control value from 0 to NumberValue, including pairs that do not
// belong together, such as a select option with a volume control. A control numbered after
// NumberValue would not be tried, so the bound must follow the enum.
void check_calls(const HaEntity& e) {
  for (const HaControlInput& in : control_inputs(e)) {
    for (int c = 0; c <= static_cast<int>(HaControl::NumberValue); ++c) {
      const QueuedHaCall q = ha_card_call(e, static_cast<HaControl>(c), in);
      fuzz::check(q.entity_id == e.entity_id, "a call is for its card's entity");
      fuzz::check(q.call.target == nlohmann::json{{"entity_id", e.entity_id}}, "a call targets its entity");
      fuzz::check(!q.call.domain.empty() && !q.call.service.empty(), "a call names a domain and a service");
      // The JSON library throws when a string to be written is not valid UTF-8; catching it here
      // reports the broken property by name instead of ending in an uncaught exception.
      try {
        (void)q.call.data.dump();
      } catch (const nlohmann::json::exception&) {
        fuzz::broken("a call's data writes out as JSON");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto list = parse_ha_state_list(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!list) return 0;
  const std::vector<HaEntity>& entities = *list;
  std::set<std::string> ids;
  std::vector<std::string> areas, favorites;
  HaView view{"view", "view", "", {}};
  HaCategory category{"c1", "category", {}};
  // Deals the entities out by index so that the lists overlap: with 7 entities, favourites get 0,
  // 3 and 6, the view gets 0, 2, 4 and 6, and the category gets 1, 3 and 5.
  for (std::size_t i = 0; i < entities.size(); ++i) {
    const HaEntity& e = entities[i];
    ids.insert(e.entity_id);
    // Each area is kept once, in the order it is first met; entities without an area add nothing.
    if (!e.area.empty() && std::find(areas.begin(), areas.end(), e.area) == areas.end()) areas.push_back(e.area);
    if (i % 3 == 0) favorites.push_back(e.entity_id);
    if (i % 2 == 0) view.entities.push_back(e.entity_id);
    if (i % 2 == 1) category.entities.push_back(e.entity_id);
  }
  const std::vector<HaView> views{view};
  const std::vector<HaCategory> categories{category};
  // The parity of the input's length sets the last member, so both of its values are reached
  // without spending input bytes on it.
  const HaTileSource source{entities, areas, views, categories, favorites, size % 2 == 1};
  const PendingHaChange pending;
  const HaInstant now{};
  for (const HaPageView& v : ha_page_views(source, UiLang::English)) {
    // The empty needle lists the view without a search; the second needle searches with the view's
    // own label.
    for (const std::string& needle : {std::string(), ha_search_needle(v.label)}) {
      const std::vector<HaEntity> tiles = ha_view_tiles(source, &v, needle, pending, now);
      for (const HaEntity& t : tiles) {
        fuzz::check(ids.count(t.entity_id) > 0, "a tile is one of the entities");
        // Only cards with controls queue calls.
        const HaCardSection section = ha_card_section(ha_entity_domain(t.entity_id));
        if (section != HaCardSection::StateText && section != HaCardSection::Value) check_calls(t);
      }
      // The order is the identity, so an index found in a group is directly a position in the
      // tiles.
      std::vector<std::uint32_t> order(tiles.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
      for (std::size_t first = 0; first < tiles.size(); first += kHaTilesPerPage) {
        // The last page may be short: were a page 4 tiles, 10 tiles would give pages of 4, 4 and
        // 2.
        const std::size_t count = std::min(kHaTilesPerPage, tiles.size() - first);
        std::vector<bool> seen(count, false);
        for (const HaTileGroup& g : group_ha_tiles(tiles, order, first, count))
          for (std::size_t i : g.tiles) {
            // Group indices count from the start of the whole list, so first is subtracted to get
            // the place on the page. The range tests come before the lookup and keep it inside the
            // vector.
            fuzz::check(i >= first && i < first + count && !seen[i - first], "groups hold each tile of the page once");
            seen[i - first] = true;
          }
        // The check above rules out strangers and repeats; this one rules out tiles left out.
        fuzz::check(std::all_of(seen.begin(), seen.end(), [](bool b) { return b; }), "every tile of a page is grouped");
      }
    }
  }
  // Runs over all entities, including those that no view listed; the results are dropped, as only
  // getting through the calls matters.
  for (const HaEntity& e : entities) {
    (void)ha_card_section(ha_entity_domain(e.entity_id));
    (void)ha_card_subtitle(e, UiLang::Russian);
    (void)ha_media_app_text(e, UiLang::English);
  }
  return 0;
}
