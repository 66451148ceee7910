// The Home Assistant page's derived model: after every change of one of
// its inputs the cached views, selection and tiles are what a fresh
// derivation gives, and a frame without a change keeps the model.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ha/ha_tiles_model.hpp"
#include "support/ha_entity_sample.hpp"

namespace vtl {
namespace {

using nlohmann::json;
using test::ha_entity;

HaEntity in_area(HaEntity e, std::string area) {
  e.area = std::move(area);
  return e;
}

struct Inputs {
  HaEntityList entities = std::vector<HaEntity>{
      in_area(ha_entity("light.b", "on", {{"friendly_name", "Ёлка"}}), "Kitchen"),
      in_area(ha_entity("light.a", "off", {{"friendly_name", "desk"}}), "Kitchen"),
      in_area(ha_entity("sensor.t", "21", {{"unit_of_measurement", "°C"}}), "Hall"),
      in_area(ha_entity("sensor.bad", "unknown"), "Attic"),
      ha_entity("switch.x", "off", {{"friendly_name", "Kettle"}}),
      ha_entity("media_player.tv", "off"),
  };
  std::vector<std::string> areas = {"Kitchen", "Empty"};
  std::vector<HaView> views = {HaView{"Main", "main", "", {"sensor.t", "light.b", "nope"}}};
  std::vector<HaCategory> categories = {HaCategory{"c1", "Evening", {"sensor.bad", "gone", "light.a"}}};
  std::vector<std::string> favorites = {"light.a"};
  bool show_unavailable = false;
  std::uint64_t view_index = 0;
  std::string search;
  UiLang lang = UiLang::English;
  PendingHaChange pending;

  HaTileSource source() const { return {entities, areas, views, categories, favorites, show_unavailable}; }
};

std::vector<std::string> described(const std::vector<HaEntity>& tiles) {
  std::vector<std::string> out;
  for (const HaEntity& e : tiles) out.push_back(e.entity_id + "=" + e.state);
  return out;
}

// The cached model against one worked out from nothing.
void expect_fresh(HaViewCache& cache, Inputs& in, const std::string& step) {
  SCOPED_TRACE(step);
  const HaTileSource source = in.source();
  const HaInstant now{};
  std::uint64_t fresh_index = in.view_index;
  const HaViewModel& m = ha_view_model(cache, source, in.entities, in.view_index, in.search, in.lang);

  const std::vector<HaPageView> views = ha_page_views(source, in.lang);
  if (fresh_index >= views.size()) fresh_index = 0;
  EXPECT_EQ(in.view_index, fresh_index);
  ASSERT_EQ(m.views.size(), views.size());
  for (std::size_t i = 0; i < views.size(); ++i) {
    EXPECT_EQ(m.views[i].label, views[i].label) << i;
    EXPECT_EQ(m.views[i].kind, views[i].kind) << i;
    EXPECT_EQ(m.views[i].index, views[i].index) << i;
    EXPECT_EQ(m.views[i].area, views[i].area) << i;
    EXPECT_EQ(m.views[i].count, views[i].count) << i;
  }
  const std::string needle = ha_search_needle(in.search);
  EXPECT_EQ(m.needle, needle);
  EXPECT_EQ(m.in_category, needle.empty() && views[fresh_index].kind == HaViewKind::Category);
  const auto tiles = ha_tile_copies(in.entities, m.selection, 0, m.selection.size(), in.pending, now);
  EXPECT_EQ(described(tiles), described(ha_view_tiles(source, &views[fresh_index], needle, in.pending, now)));
}

TEST(HaViewModel, FollowsEveryInput) {
  Inputs in;
  HaViewCache cache;
  const std::vector<std::pair<const char*, std::function<void(Inputs&)>>> steps = {
      {"first frame", [](Inputs&) {}},
      {"an unchanged frame", [](Inputs&) {}},
      {"a new states list",
       [](Inputs& i) {
         i.entities = std::vector<HaEntity>{in_area(ha_entity("light.c", "on"), "Porch"),
                                            in_area(ha_entity("light.a", "on", {{"friendly_name", "Desk"}}), "Hall"),
                                            ha_entity("media_player.tv", "playing")};
       }},
      {"an entity edited in place", [](Inputs& i) { i.entities[0].area = "Kitchen"; }},
      {"an entity added", [](Inputs& i) { i.entities.push_back(ha_entity("switch.x", "on")); }},
      {"a state that changes the listing", [](Inputs& i) { i.entities.edit()[2].state = "off"; }},
      {"the dashboard view", [](Inputs& i) { i.view_index = 1; }},
      {"a dashboard's members", [](Inputs& i) { i.views[0].entities = {"switch.x", "light.a"}; }},
      {"the favourites view", [](Inputs& i) { i.view_index = 2; }},
      {"a favourite added", [](Inputs& i) { i.favorites.push_back("light.c"); }},
      {"the category view", [](Inputs& i) { i.view_index = 3; }},
      {"a tile moved into the category", [](Inputs& i) { i.categories[0].entities.push_back("switch.x"); }},
      {"a category added before the rooms", [](Inputs& i) { i.categories.push_back({"c2", "Night", {"light.c"}}); }},
      {"a room view", [](Inputs& i) { i.view_index = 5; }},
      {"the areas of the reply", [](Inputs& i) { i.areas = {"Porch", "Hall"}; }},
      {"the unavailable ones shown",
       [](Inputs& i) {
         i.show_unavailable = true;
         i.entities.push_back(in_area(ha_entity("sensor.gone", "unavailable"), "Hall"));
       }},
      {"the unavailable ones hidden again", [](Inputs& i) { i.show_unavailable = false; }},
      {"a search by a Cyrillic name", [](Inputs& i) { i.search = " ЁЛ "; }},
      {"the list changes while searching",
       [](Inputs& i) { i.entities.push_back(ha_entity("light.tree", "on", {{"friendly_name", "ёлочка"}})); }},
      {"a search by id", [](Inputs& i) { i.search = "SWITCH"; }},
      {"a pending state over a found tile",
       [](Inputs& i) { i.pending.states["switch.x"] = PendingHaState{"off", HaInstant{}}; }},
      {"the search cleared", [](Inputs& i) { i.search.clear(); }},
      {"the language", [](Inputs& i) { i.lang = UiLang::Russian; }},
      {"a view index past the end", [](Inputs& i) { i.view_index = 40; }},
      {"the list emptied", [](Inputs& i) { i.entities.clear(); }},
  };
  for (const auto& [name, change] : steps) {
    change(in);
    expect_fresh(cache, in, name);
  }
}

TEST(HaViewModel, KeepsTheModelWhileNothingChanges) {
  Inputs in;
  HaViewCache cache;
  const HaViewModel& first = ha_view_model(cache, in.source(), in.entities, in.view_index, in.search, in.lang);
  const std::vector<std::uint32_t>* selection = &first.selection;
  const std::uint32_t* data = first.selection.data();
  const HaViewModel& again = ha_view_model(cache, in.source(), in.entities, in.view_index, in.search, in.lang);
  EXPECT_EQ(&again.selection, selection);
  EXPECT_EQ(again.selection.data(), data) << "not derived again";
  // Colours laid over the stored lights keep the facts and the order.
  in.entities.edit_keeping_facts()[0].attributes["rgb_color"] = {1, 2, 3};
  EXPECT_EQ(ha_view_model(cache, in.source(), in.entities, in.view_index, in.search, in.lang).selection.data(), data);
}

}  // namespace
}  // namespace vtl
