#pragma once
// The items that take input in each frame, while installed: the identities
// two items of one frame shared, and the labels the toolkit was handed.
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "theme/toolkit_items.hpp"

namespace vtl::test {

class ItemLedger final : public ItemSink {
 public:
  ItemLedger();
  ~ItemLedger() override;
  ItemLedger(const ItemLedger&) = delete;
  ItemLedger& operator=(const ItemLedger&) = delete;

  // Every identity two items of one frame shared since the ledger was
  // installed, as "window: label at (x, y) ×n" lines, once each.
  std::vector<std::string> shared();
  // Every label handed to the toolkit since then.
  const std::vector<std::string>& labels() const { return labels_; }
  std::size_t items_seen() const { return items_seen_; }
  // Where the n-th item handed to the toolkit under `label` was placed in
  // the latest frame.
  std::optional<ImRect> rect_of(std::string_view label, int occurrence = 0) const;

  void item(ImGuiID id, const ImRect& bb, std::string_view label) override;

 private:
  struct Seen {
    int count = 0;
    std::string window;
    std::string label;
    ImRect rect;
  };
  void close_frame();

  int frame_ = -1;
  std::size_t items_seen_ = 0;
  std::unordered_map<ImGuiID, Seen> frame_items_;
  std::vector<std::string> shared_;
  std::vector<std::string> labels_;
  std::vector<std::pair<std::string, ImRect>> frame_labels_;
};

}  // namespace vtl::test
