#include "ha/entity_list.hpp"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "ha/entity.hpp"
#include "ha/pending.hpp"
#include "ha/service_calls.hpp"
#include "util/text.hpp"
#include "util/unicode_case.hpp"

namespace vtl {

std::string ha_fold_case(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return ascii_lower(text);
  return unicode_lower(text);
}

HaEntityIndex ha_entity_index(const std::vector<HaEntity>& entities) {
  HaEntityIndex index;
  index.facts.reserve(entities.size());
  index.first.reserve(entities.size());
  std::unordered_set<std::string_view> areas;
  for (std::size_t i = 0; i < entities.size(); ++i) {
    const HaEntity& e = entities[i];
    const std::string_view domain = std::string_view(e.entity_id).substr(0, e.entity_id.find('.'));
    HaEntityFacts f;
    f.name = ha_fold_case(ha_entity_name(e));
    f.id = ha_fold_case(e.entity_id);
    f.rank = ha_domain_rank(domain);
    f.listed = ha_entity_visible(e, false);
    f.listed_all = ha_entity_visible(e, true);
    index.facts.push_back(std::move(f));
    index.first.try_emplace(e.entity_id, static_cast<std::uint32_t>(i));
    if (!e.area.empty()) areas.insert(e.area);
    index.any_cover = index.any_cover || domain == "cover";
  }
  index.areas = areas.size();
  return index;
}

std::uint64_t HaEntityList::next_revision() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

}  // namespace vtl
