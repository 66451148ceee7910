// A states list with its per-entity facts: what the facts say, that any
// change through the list forgets them, and which attributes are kept.
#include <gtest/gtest.h>

#include "ha/entity.hpp"
#include "ha/entity_list.hpp"
#include "support/ha_entity_sample.hpp"

namespace vtl {
namespace {

using test::ha_entity;

// Each row of want belongs to the entity at the same place in the list. Names and ids are folded
// to lower case beyond ASCII too, so "Ёлка ÄÖ" becomes "ёлка äö". Without a friendly name the part
// of the id after the dot stands in, so cover.Blind is named "blind". For "weird" a number as
// friendly name is passed over and there is no dot, which leaves the name empty.
TEST(HaEntityList, FactsOfEachEntity) {
  std::vector<HaEntity> list = {
      ha_entity("light.b", "on", {{"friendly_name", "Ёлка ÄÖ"}}),
      ha_entity("sensor.bad", "unknown"),
      ha_entity("cover.Blind", "open"),
      ha_entity("light.b", "off"),
      ha_entity("weird", "on", {{"friendly_name", 5}}),
  };
  // Three entities get an area but two share one, so the count expected further down is 2; the
  // entities left without an area add nothing to it.
  list[0].area = "Hall";
  list[2].area = "Hall";
  list[3].area = "Attic";
  const HaEntityIndex index = ha_entity_index(list);
  // Fatal on a mismatch, because the loop below reads facts by the list's own positions.
  ASSERT_EQ(index.facts.size(), list.size());
  struct Want {
    std::string name, id;
    std::uint8_t rank;
    bool listed, listed_all;
  };
  const Want want[] = {
      {"ёлка äö", "light.b", 0, true, true},   {"bad", "sensor.bad", 20, false, false},
      {"blind", "cover.blind", 1, true, true}, {"b", "light.b", 0, true, true},
      {"", "weird", 10, false, false},
  };
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(list[i].entity_id);
    EXPECT_EQ(index.facts[i].name, want[i].name);
    EXPECT_EQ(index.facts[i].id, want[i].id);
    EXPECT_EQ(index.facts[i].rank, want[i].rank);
    EXPECT_EQ(index.facts[i].listed, want[i].listed);
    EXPECT_EQ(index.facts[i].listed_all, want[i].listed_all);
  }
  ASSERT_NE(index.find("light.b"), nullptr);
  EXPECT_EQ(*index.find("light.b"), 0u) << "the first with the id";
  EXPECT_EQ(index.find("light.c"), nullptr);
  EXPECT_EQ(index.areas, 2u);
  EXPECT_TRUE(index.any_cover);
}

// The facts are worked out on demand and kept, so comparing addresses shows whether they were
// reused. A change must move the revision as well as drop them.
TEST(HaEntityList, ChangesForgetTheFacts) {
  HaEntityList list = std::vector<HaEntity>{ha_entity("light.a", "on")};
  const auto before = list.revision();
  const HaEntityIndex* facts = &list.index();
  EXPECT_EQ(&list.index(), facts) << "worked out once";
  // A write through the subscript counts as a change. The light turns into a cover here, so
  // any_cover can be true only if the facts were worked out anew.
  list[0].entity_id = "cover.a";
  EXPECT_NE(list.revision(), before);
  EXPECT_TRUE(list.index().any_cover);
  const std::vector<std::pair<const char*, std::function<void(HaEntityList&)>>> changes = {
      {"push_back", [](HaEntityList& l) { l.push_back(ha_entity("light.b", "on")); }},
      {"edit", [](HaEntityList& l) { l.edit().pop_back(); }},
      {"assignment", [](HaEntityList& l) { l = std::vector<HaEntity>{}; }},
      {"clear", [](HaEntityList& l) { l.clear(); }},
      {"copy", [](HaEntityList& l) { l = HaEntityList(l); }},
  };
  // The changes run one after another on the same list, whose size goes 1, 2, 1, 0, 0, 0. Clearing
  // or copying a list that is already empty must therefore still move the revision.
  for (const auto& [name, change] : changes) {
    const auto r = list.revision();
    change(list);
    EXPECT_NE(list.revision(), r) << name;
    EXPECT_EQ(list.index().facts.size(), list.size()) << name;
  }
  // Facts worked out elsewhere are taken only when they fit the list.
  auto two = std::make_shared<const HaEntityIndex>(ha_entity_index({ha_entity("a.a", "on"), ha_entity("b.b", "on")}));
  // The facts handed over describe two entities and no cover, while the list holds one cover.
  list.assign({ha_entity("cover.c", "open")}, two);
  EXPECT_TRUE(list.index().any_cover) << "a list of another length is not believed";
}

TEST(HaEntityList, KeepsOnlyTheAttributesTheDeckReads) {
  HaEntity e = ha_entity("light.a", "on",
                         {{"friendly_name", "Desk"},
                          {"brightness", 128},
                          {"supported_color_modes", {"color_temp", "hs"}},
                          {"effect_list", {"none", "colorloop"}},
                          {"supported_features", 44},
                          {"icon", "mdi:lamp"}});
  ha_keep_read_attributes(e);
  EXPECT_EQ(e.attributes, (nlohmann::json{{"friendly_name", "Desk"},
                                          {"brightness", 128},
                                          {"supported_color_modes", {"color_temp", "hs"}}}));
  // Null attributes must stay null and not turn into an empty object.
  HaEntity bare = ha_entity("switch.a", "on", nullptr);
  ha_keep_read_attributes(bare);
  EXPECT_TRUE(bare.attributes.is_null());
}

}  // namespace
}  // namespace vtl
