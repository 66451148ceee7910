// The Home Assistant page's model: the view list and its counts, what each
// view and a search show in what order, and the cache: after every change
// of one of its inputs the cached views, selection and tiles are what a
// fresh derivation gives, and a frame without a change keeps the model.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ha/tiles/shown_tiles.hpp"
#include "ha/tiles/view_model.hpp"
#include "support/ha_entity_sample.hpp"
#include "util/revised.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::ha_entity;

// Checks how the list of views and the tiles of each view follow from the entities, areas,
// dashboards, categories and favourites. ha_page_views and ha_view_tiles work everything out
// directly, while ha_view_model keeps its result in an HaViewCache as indices into the entity
// list. HaShownTiles then turns a slice of those indices into pointers and lays pending changes
// over copies. The direct path serves as the reference: after each change the cached path has to
// give the same views and the same tiles.
HaEntity in_area(HaEntity e, std::string area) {
  e.area = std::move(area);
  return e;
}

struct Inputs {
  // The lists below name ids that have no entity, such as "nope" and "gone", and an area nobody is
  // in. The entities include an unknown state and a Cyrillic name, so the odd cases are there from
  // the first frame.
  HaEntityList entities = std::vector<HaEntity>{
      in_area(ha_entity("light.b", "on", {{"friendly_name", "Ёлка"}}), "Kitchen"),
      in_area(ha_entity("light.a", "off", {{"friendly_name", "desk"}}), "Kitchen"),
      in_area(ha_entity("sensor.t", "21", {{"unit_of_measurement", "°C"}}), "Hall"),
      in_area(ha_entity("sensor.bad", "unknown"), "Attic"),
      ha_entity("switch.x", "off", {{"friendly_name", "Kettle"}}),
      ha_entity("media_player.tv", "off"),
  };
  Revised<std::vector<std::string>> areas = std::vector<std::string>{"Kitchen", "Empty"};
  Revised<std::vector<HaView>> views = std::vector<HaView>{HaView{"Main", "main", "", {"sensor.t", "light.b", "nope"}}};
  Revised<std::vector<HaCategory>> categories =
      std::vector<HaCategory>{HaCategory{"c1", "Evening", {"sensor.bad", "gone", "light.a"}}};
  Revised<std::vector<std::string>> favorites = std::vector<std::string>{"light.a"};
  bool show_unavailable = false;
  std::uint64_t view_index = 0;
  std::string search;
  UiLang lang = UiLang::English;
  PendingHaChange pending;

  // The lists are handed over in a fixed order, and revisions() has to follow the same order for
  // each revision to speak for its own list.
  HaTileSource source() const { return {entities, areas, views, categories, favorites, show_unavailable}; }
  // show_unavailable has no revision of its own, and neither have the view index, the search and
  // the language. They reach the model as plain values.
  HaSourceRevisions revisions() const {
    return {entities.revision(), areas.revision(), views.revision(), categories.revision(), favorites.revision()};
  }
  // The call can change view_index: one past the last view is put back to 0. The result refers to
  // the model inside the cache, so it follows later calls made with the same cache.
  const HaViewModel& model(HaViewCache& cache) {
    return ha_view_model(cache, source(), entities.index(), revisions(), view_index, search, lang);
  }
};

// Id and state together let a comparison notice a wrong order as well as a pending state that was
// not laid over.
std::vector<std::string> described(const std::vector<HaEntity>& tiles) {
  std::vector<std::string> out;
  for (const HaEntity& e : tiles) out.push_back(e.entity_id + "=" + e.state);
  return out;
}

std::vector<std::string> ids(const std::vector<HaEntity>& tiles) {
  std::vector<std::string> out;
  for (const HaEntity& e : tiles) out.push_back(e.entity_id);
  return out;
}

// A small home: a light in the kitchen, a sensor in the hall, an
// unavailable sensor in the attic, a switch and a person without a room.
struct Home {
  // These are plain vectors without revisions, enough for the functions that derive everything
  // anew on each call.
  std::vector<HaEntity> entities = {
      in_area(ha_entity("light.a", "on"), "Kitchen"),
      in_area(ha_entity("sensor.t", "21", {{"unit_of_measurement", "°C"}}), "Hall"),
      in_area(ha_entity("sensor.bad", "unavailable", {{"unit_of_measurement", "W"}}), "Attic"),
      ha_entity("switch.x", "off"),
      ha_entity("person.p", "home"),
  };
  std::vector<std::string> areas = {"Kitchen", "Empty"};
  // One member is available, one is unavailable and one does not exist, so the dashboard counts 1
  // by default and 2 once unavailable entities are shown.
  std::vector<HaView> views = {HaView{"Main", "main", "", {"light.a", "sensor.bad", "nope"}}};
  std::vector<HaCategory> categories = {HaCategory{"c1", "Evening", {"sensor.bad", "gone", "light.a"}}};
  std::vector<std::string> favorites = {"light.a", "gone"};
  bool show_unavailable = false;
  HaTileSource source() const { return {entities, areas, views, categories, favorites, show_unavailable}; }
};

TEST(HaViews, OrderAndCounts) {
  Home home;
  struct Want {
    std::string label;
    HaViewKind kind;
    std::uint64_t count;
  };
  // A failed ASSERT leaves only this lambda. That is enough to keep the loop from reading past the
  // end of the shorter list.
  const auto check = [](const std::vector<HaPageView>& got, const std::vector<Want>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].label, want[i].label) << i;
      EXPECT_EQ(got[i].kind, want[i].kind) << i;
      EXPECT_EQ(got[i].count, want[i].count) << want[i].label;
    }
  };
  // The empty area and the attic (only an unavailable sensor) are dropped.
  check(ha_page_views(home.source(), UiLang::English),
        {{"whole home", HaViewKind::Home, 4},
         {"Main", HaViewKind::Dashboard, 1},
         {"\xe2\x98\x85 favorites", HaViewKind::Favorites, 2},
         {"Evening", HaViewKind::Category, 3},
         {"Kitchen", HaViewKind::Room, 1},
         {"Hall", HaViewKind::Room, 1},
         {"no room", HaViewKind::NoRoom, 2}});
  // Showing the unavailable adds sensor.bad to the whole home, 4 to 5, and to Main, 1 to 2, and
  // brings back the attic. Evening stays at 3, because a category counts the ids it lists, "gone"
  // included. Without favourites their view disappears.
  home.show_unavailable = true;
  home.favorites.clear();
  check(ha_page_views(home.source(), UiLang::Russian),
        {{"весь дом", HaViewKind::Home, 5},
         {"Main", HaViewKind::Dashboard, 2},
         {"Evening", HaViewKind::Category, 3},
         {"Kitchen", HaViewKind::Room, 1},
         {"Hall", HaViewKind::Room, 1},
         {"Attic", HaViewKind::Room, 1},
         {"без комнаты", HaViewKind::NoRoom, 2}});
}

TEST(HaViews, NoRoomOnlyBesideRooms) {
  Home home;
  // With no rooms at all, a "no room" view would only repeat the whole home, so it must not be
  // offered.
  home.entities = {ha_entity("switch.x", "off")};
  home.areas.clear();
  const auto views = ha_page_views(home.source(), UiLang::English);
  for (const HaPageView& v : views) EXPECT_NE(v.kind, HaViewKind::NoRoom);
}

TEST(HaTiles, SelectionPerViewKind) {
  Home home;
  const auto views = ha_page_views(home.source(), UiLang::English);
  const PendingHaChange none;
  const HaInstant now{};
  // The first number is a position in the view list checked above: 0 is the whole home, 3 is
  // Evening, 4 is Kitchen and 6 is "no room".
  struct Case {
    std::size_t view;
    std::vector<std::string> want;
  } cases[] = {
      {0, {"light.a", "switch.x", "person.p", "sensor.t"}},  // rank, then name
      {1, {"light.a"}},                                      // listed ones of the view
      {2, {"light.a"}},                                      // a missing favourite shows nothing
      {3, {"sensor.bad", "light.a"}},                        // the category's order, unfiltered
      {4, {"light.a"}},
      {6, {"switch.x", "person.p"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ids(ha_view_tiles(home.source(), &views[c.view], "", none, now)), c.want) << views[c.view].label;

  // A view can outlive the category it points to. There is one category here, so index 7 must give
  // no tiles instead of reading past the end.
  HaPageView stale = views[3];
  stale.index = 7;
  EXPECT_TRUE(ha_view_tiles(home.source(), &stale, "", none, now).empty()) << "a category no longer there";
}

TEST(HaTiles, SearchFindsHiddenEntitiesByNameOrId) {
  Home home;
  // The unknown state keeps this sensor out of the ordinary views, so only a search can bring it
  // up.
  home.entities.push_back(ha_entity("sensor.q", "unknown", {{"friendly_name", "Ёлка Ток"}}));
  const auto views = ha_page_views(home.source(), UiLang::English);
  const PendingHaChange none;
  // The needle is trimmed and lowered to "ёлка", Cyrillic included. The view passed along is the
  // dashboard, which does not list sensor.q, so a search covers the whole home whichever view is
  // open.
  EXPECT_EQ(ids(ha_view_tiles(home.source(), &views[1], ha_search_needle("  ёЛКА "), none, {})),
            std::vector<std::string>{"sensor.q"});
  // This sensor has no friendly name, so the match is on its id.
  EXPECT_EQ(ids(ha_view_tiles(home.source(), &views[1], ha_search_needle("BAD"), none, {})),
            std::vector<std::string>{"sensor.bad"});
  EXPECT_EQ(ha_search_needle("   "), "") << "spaces only: no search";
}

TEST(HaTiles, PendingChangesGoOnTheCopiesOnly) {
  Home home;
  // The stored value of 10 is on the 0 to 255 scale of the attribute, while the pending brightness
  // below is a percentage.
  home.entities[0].attributes = {{"brightness", 10}};
  const auto views = ha_page_views(home.source(), UiLang::English);
  PendingHaChange pending;
  const HaInstant now = HaInstant{} + 100s;
  pending.states["light.a"] = {"off", now};
  // 50 percent of 255 is 127.5, which is rounded to the 128 expected below. Both changes are
  // stamped with the current time, so neither counts as old.
  pending.brightness["light.a"] = {50, now};
  const auto tiles = ha_view_tiles(home.source(), &views[0], "", pending, now);
  ASSERT_EQ(tiles[0].entity_id, "light.a");
  EXPECT_EQ(tiles[0].state, "off");
  EXPECT_EQ(tiles[0].attributes["brightness"], 128);
  // The stored entity must stay as reported, because it is what the tile returns to once the
  // pending change is gone.
  EXPECT_EQ(home.entities[0].state, "on");
  EXPECT_EQ(home.entities[0].attributes["brightness"], 10);
}

// The cached model against one worked out from nothing.
void expect_fresh(HaViewCache& cache, Inputs& in, const std::string& step) {
  SCOPED_TRACE(step);
  const HaTileSource source = in.source();
  const HaInstant now{};
  // The index is copied first, because the call to the model may correct it in place. The copy
  // then goes through the same correction here and the two are compared.
  std::uint64_t fresh_index = in.view_index;
  const HaViewModel& m = in.model(cache);

  const std::vector<HaPageView> views = ha_page_views(source, in.lang);
  // The lookups below need at least one view, since index 0 has to exist after this correction.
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
  // A search switches the category tab off as well: the flag is true only when the needle is empty
  // and the view is a category.
  EXPECT_EQ(m.in_category, needle.empty() && views[fresh_index].kind == HaViewKind::Category);
  // A new HaShownTiles holds no copies from earlier steps, and the slice covers the whole
  // selection, so every tile is compared and not just one page.
  HaShownTiles shown;
  std::vector<HaEntity> tiles;
  for (const HaEntity* e : shown.update(in.entities, m.selection, 0, m.selection.size(), in.pending, now))
    tiles.push_back(*e);
  EXPECT_EQ(described(tiles), described(ha_view_tiles(source, &views[fresh_index], needle, in.pending, now)));
}

TEST(HaViewModel, FollowsEveryInput) {
  Inputs in;
  HaViewCache cache;
  // The steps build on each other and share one cache, so their order matters. View 5, for
  // example, is the first room only because the step before it added a second category. The edits
  // also take different routes, such as assignment, operator[], push_back and edit(), and the
  // cache has to notice each of them.
  const std::vector<std::pair<const char*, std::function<void(Inputs&)>>> steps = {
      {"first frame", [](Inputs&) {}},
      {"an unchanged frame", [](Inputs&) {}},
      {"a new states list",
       [](Inputs& i) {
         // The whole list is replaced, so indices kept from the old one would now lead to other
         // entities or past the end.
         i.entities = std::vector<HaEntity>{in_area(ha_entity("light.c", "on"), "Porch"),
                                            in_area(ha_entity("light.a", "on", {{"friendly_name", "Desk"}}), "Hall"),
                                            ha_entity("media_player.tv", "playing")};
       }},
      {"an entity edited in place", [](Inputs& i) { i.entities[0].area = "Kitchen"; }},
      {"an entity added", [](Inputs& i) { i.entities.push_back(ha_entity("switch.x", "on")); }},
      {"a state that changes the listing", [](Inputs& i) { i.entities.edit()[2].state = "off"; }},
      {"the dashboard view", [](Inputs& i) { i.view_index = 1; }},
      {"a dashboard's members", [](Inputs& i) { i.views.edit()[0].entities = {"switch.x", "light.a"}; }},
      {"the favourites view", [](Inputs& i) { i.view_index = 2; }},
      {"a favourite added", [](Inputs& i) { i.favorites.edit().push_back("light.c"); }},
      {"the category view", [](Inputs& i) { i.view_index = 3; }},
      {"a tile moved into the category", [](Inputs& i) { i.categories.edit()[0].entities.push_back("switch.x"); }},
      {"a category added before the rooms",
       [](Inputs& i) { i.categories.edit().push_back({"c2", "Night", {"light.c"}}); }},
      {"a room view", [](Inputs& i) { i.view_index = 5; }},
      {"the areas of the reply", [](Inputs& i) { i.areas = std::vector<std::string>{"Porch", "Hall"}; }},
      {"the unavailable ones shown",
       [](Inputs& i) {
         // No other entity is unavailable at this point, so without the added sensor neither this
         // step nor the next one would change what is listed.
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
    // The change is made before the cache is asked, and the step's name is passed on so that a
    // failure tells which change went unnoticed.
    change(in);
    expect_fresh(cache, in, name);
  }
}

TEST(HaViewModel, KeepsTheModelWhileNothingChanges) {
  Inputs in;
  HaViewCache cache;
  const HaViewModel& first = in.model(cache);
  // Addresses are remembered instead of contents, because a model derived again would look just
  // the same.
  const std::vector<std::uint32_t>* selection = &first.selection;
  const std::uint32_t* data = first.selection.data();
  // This has to be a copy of the number. first refers to the model in the cache, so reading it
  // later would compare the new revision with itself.
  const std::uint64_t revision = first.selection_revision;
  const HaViewModel& again = in.model(cache);
  EXPECT_EQ(&again.selection, selection);
  EXPECT_EQ(again.selection.data(), data) << "not derived again";
  EXPECT_EQ(again.selection_revision, revision);
  // Colours laid over the stored lights keep the facts and the order.
  in.entities.edit_keeping_facts()[0].attributes["rgb_color"] = {1, 2, 3};
  EXPECT_EQ(in.model(cache).selection.data(), data);
}

// The shown tiles are the stored entities themselves; only an entity with a
// young pending change is drawn from a copy, made again when the change or
// the entity is new, and dropped once the change has grown old.
TEST(HaShownTiles, CopyOnlyWhatAPendingChangeAltersAndOnlyWhenItChanges) {
  HaEntityList entities = std::vector<HaEntity>{ha_entity("light.a", "off", {{"brightness", 10}}),
                                                ha_entity("switch.b", "off")};
  // The selection runs against the list on purpose: tile 0 is entity 1 and tile 1 is entity 0, so
  // mixing up a position with an index shows at once.
  const std::vector<std::uint32_t> selection = {1, 0};
  PendingHaChange pending;
  HaShownTiles shown;
  // The clock starts away from zero, and each later call passes its own time, so ageing is tested
  // without waiting.
  const HaInstant t0 = HaInstant{} + 100s;
  auto tiles = shown.update(entities, selection, 0, 2, pending, t0);
  EXPECT_EQ(tiles[0], &entities[1]);
  EXPECT_EQ(tiles[1], &entities[0]) << "no pending change: the stored entity";

  // Only light.a gets pending changes, so switch.b must still come back as the stored entity
  // itself.
  pending.states["light.a"] = {"on", t0};
  pending.brightness["light.a"] = {50, t0};
  tiles = shown.update(entities, selection, 0, 2, pending, t0);
  EXPECT_EQ(tiles[0], &entities[1]);
  ASSERT_NE(tiles[1], &entities[0]);
  EXPECT_EQ(tiles[1]->state, "on");
  EXPECT_EQ(tiles[1]->attributes["brightness"], 128);
  EXPECT_EQ(entities[0].state, "off") << "the stored entity keeps what was reported";
  // The copy's address is kept to show that a second later, with nothing new, the same copy is
  // handed out again.
  const HaEntity* copy = tiles[1];
  EXPECT_EQ(shown.update(entities, selection, 0, 2, pending, t0 + 1s)[1], copy) << "nothing new: the same copy";

  // A newer value under the same id makes the copy out of date: 80 percent of 255 is 204.
  pending.brightness["light.a"] = {80, t0 + 2s};
  EXPECT_EQ(shown.update(entities, selection, 0, 2, pending, t0 + 2s)[1]->attributes["brightness"], 204);
  // The edit leaves the facts alone, so the selection would stay as it is, but the copy must still
  // be renewed. With the pending brightness cleared, the entity's own 30 shows through.
  entities.edit_keeping_facts()[0].attributes["brightness"] = 30;
  pending.brightness.clear();
  const HaEntity* again = shown.update(entities, selection, 0, 2, pending, t0 + 3s)[1];
  EXPECT_EQ(again->attributes["brightness"], 30) << "a changed entity is copied again";
  // The pending state is three seconds old here and still counts, so the new copy carries it as
  // well.
  EXPECT_EQ(again->state, "on");
  // The entry is still in pending; its age alone ends its effect, and the result is again a
  // pointer to the stored entity.
  EXPECT_EQ(shown.update(entities, selection, 0, 2, pending, t0 + 6s)[1], &entities[0])
      << "the state is 6 s old: the stored entity again";
  // Here the slice starts at position 1 and holds one tile, though the selection has two.
  EXPECT_EQ(shown.update(entities, selection, 1, 1, pending, t0 + 6s).size(), 1u) << "only the page's tiles";
}

}  // namespace
}  // namespace vtl
