/*
 * Builds one facts record per entity, at the entity's own position, and an index over them. Both
 * ways of comparing tiles go through those facts, so they agree on the order. Revisions come from
 * one counter shared by all lists.
 */
#include "ha/entity_list.hpp"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "ha/entity.hpp"
#include "ha/domains.hpp"
#include "ha/service_calls.hpp"
#include "util/text.hpp"
#include "util/unicode_case.hpp"

namespace vtl {

std::string ha_fold_case(std::string_view text) {
  // Where char is signed, bytes from 0x80 up would be negative and pass as ASCII without the cast.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return ascii_lower(text);
  return unicode_lower(text);
}

HaEntityFacts ha_entity_facts(const HaEntity& e) {
  HaEntityFacts f;
  f.name = ha_fold_case(ha_entity_name(e));
  f.id = ha_fold_case(e.entity_id);
  f.rank = ha_domain_of(e.entity_id).rank;
  f.listed = ha_entity_visible(e, false);
  f.listed_all = ha_entity_visible(e, true);
  return f;
}

bool ha_tile_order(const HaEntityFacts& a, const HaEntityFacts& b) {
  if (a.rank != b.rank) return a.rank < b.rank;
  return a.name < b.name;
}

bool compare_ha_entities(const HaEntity& a, const HaEntity& b) {
  return ha_tile_order(ha_entity_facts(a), ha_entity_facts(b));
}

HaEntityIndex ha_entity_index(const std::vector<HaEntity>& entities) {
  HaEntityIndex index;
  index.facts.reserve(entities.size());
  index.first.reserve(entities.size());
  // Views into the entities' own strings; only the count outlives this function.
  std::unordered_set<std::string_view> areas;
  for (std::size_t i = 0; i < entities.size(); ++i) {
    const HaEntity& e = entities[i];
    index.facts.push_back(ha_entity_facts(e));
    // An id met again keeps its earlier position: a, b, a gives a→0, b→1.
    index.first.try_emplace(e.entity_id, static_cast<std::uint32_t>(i));
    if (!e.area.empty()) areas.insert(e.area);
    index.any_cover = index.any_cover || ha_entity_domain(e.entity_id) == "cover";
  }
  index.areas = areas.size();
  return index;
}

std::uint64_t HaEntityList::next_revision() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

}  // namespace vtl
