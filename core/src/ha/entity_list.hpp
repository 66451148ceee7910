#pragma once
// A states list as the Home Assistant page reads it: the entities in reply
// order, with what every frame needs of each of them (its order key, whether
// it is listed, its case-folded name and id for the search, the first entity
// of each id) worked out once per list, on the job thread where the list is
// made. Any change through the list forgets those facts and gives it a new
// revision, by which the page knows its derived model is out of date.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "api/records.hpp"

namespace vtl {

struct HaEntityFacts {
  std::string name;  // ha_entity_name, case-folded
  std::string id;    // entity_id, case-folded
  std::uint8_t rank = 10;   // ha_domain_rank of the domain
  bool listed = false;      // ha_entity_visible(entity, false)
  bool listed_all = false;  // ha_entity_visible(entity, true)
};
HaEntityFacts ha_entity_facts(const HaEntity& entity);

// The tiles' order, for a stable sort: by domain rank, then by the
// case-folded name, byte-wise.
bool ha_tile_order(const HaEntityFacts& a, const HaEntityFacts& b);
bool compare_ha_entities(const HaEntity& a, const HaEntity& b);

struct HaEntityIndex {
  std::vector<HaEntityFacts> facts;  // one per entity, in list order
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // entity_id → the position of the first entity with it.
  std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> first;
  std::size_t areas = 0;  // distinct non-empty areas
  bool any_cover = false;

  bool listed(std::size_t i, bool show_all) const { return show_all ? facts[i].listed_all : facts[i].listed; }
  // The position of the first entity with this id, or none.
  const std::uint32_t* find(std::string_view id) const {
    const auto it = first.find(id);
    return it == first.end() ? nullptr : &it->second;
  }
};

HaEntityIndex ha_entity_index(const std::vector<HaEntity>& entities);
// Lowercased as the page compares names: plain ASCII without the Unicode
// tables, which give the same bytes for it.
std::string ha_fold_case(std::string_view text);

class HaEntityList {
 public:
  HaEntityList() = default;
  HaEntityList(std::vector<HaEntity> items) : items_(std::move(items)) {}  // NOLINT: a list is its entities
  HaEntityList(const HaEntityList& other) : items_(other.items_), index_(other.index_) {}
  HaEntityList(HaEntityList&& other) noexcept : items_(std::move(other.items_)), index_(std::move(other.index_)) {
    other.changed();
  }
  HaEntityList& operator=(const HaEntityList& other) {
    if (this != &other) {
      items_ = other.items_;
      index_ = other.index_;
      revision_ = content_revision_ = next_revision();
    }
    return *this;
  }
  HaEntityList& operator=(HaEntityList&& other) noexcept {
    if (this != &other) {
      items_ = std::move(other.items_);
      index_ = std::move(other.index_);
      revision_ = content_revision_ = next_revision();
      other.changed();
    }
    return *this;
  }
  HaEntityList& operator=(std::vector<HaEntity> items) {
    items_ = std::move(items);
    changed();
    return *this;
  }
  // A new list with the facts worked out for it (null: worked out on first use).
  void assign(std::vector<HaEntity> items, std::shared_ptr<const HaEntityIndex> index) {
    items_ = std::move(items);
    changed();
    if (index && index->facts.size() == items_.size()) index_ = std::move(index);
  }
  // Gives the whole list away with its facts, leaving this one empty, so
  // that both can be freed elsewhere.
  struct Taken {
    std::vector<HaEntity> items;
    std::shared_ptr<const HaEntityIndex> index;
  };
  Taken take() {
    Taken out{std::move(items_), std::move(index_)};
    items_.clear();
    changed();
    return out;
  }

  operator const std::vector<HaEntity>&() const { return items_; }  // NOLINT: read as the plain list
  const std::vector<HaEntity>& items() const { return items_; }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  const HaEntity& operator[](std::size_t i) const { return items_[i]; }

  // Every change through these forgets the facts.
  HaEntity& operator[](std::size_t i) {
    changed();
    return items_[i];
  }
  std::vector<HaEntity>& edit() {
    changed();
    return items_;
  }
  void push_back(HaEntity e) {
    changed();
    items_.push_back(std::move(e));
  }
  void clear() {
    changed();
    items_.clear();
  }
  // For changes that leave every fact and the order as they were: colours
  // laid over the stored lights.
  std::vector<HaEntity>& edit_keeping_facts() {
    content_revision_ = next_revision();
    return items_;
  }

  // Worked out now when the list came without them.
  const HaEntityIndex& index() const {
    if (!index_) index_ = std::make_shared<const HaEntityIndex>(ha_entity_index(items_));
    return *index_;
  }
  // Different for every content the list has held, as far as the facts
  // go; the content revision also changes with edits that keep them.
  std::uint64_t revision() const { return revision_; }
  std::uint64_t content_revision() const { return content_revision_; }

  bool operator==(const std::vector<HaEntity>& other) const { return items_ == other; }

 private:
  static std::uint64_t next_revision();
  void changed() {
    index_.reset();
    revision_ = next_revision();
    content_revision_ = revision_;
  }
  std::vector<HaEntity> items_;
  mutable std::shared_ptr<const HaEntityIndex> index_;
  std::uint64_t revision_ = next_revision();
  std::uint64_t content_revision_ = revision_;
};

}  // namespace vtl
