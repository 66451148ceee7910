/*
 * Registers itself as the toolkit's item sink for its lifetime and groups the reported items by
 * id, frame by frame. close_frame() turns ids seen at least twice into report lines, either when
 * an item of a new frame arrives or when shared() asks.
 */
#include "support/item_ledger.hpp"

#include <algorithm>
#include <cstdio>

namespace vtl::test {

ItemLedger::ItemLedger() { set_item_sink(this); }

ItemLedger::~ItemLedger() { set_item_sink(nullptr); }

void ItemLedger::close_frame() {
  for (const auto& [id, seen] : frame_items_) {
    if (seen.count < 2) continue;
    char where[96];
    std::snprintf(where, sizeof where, " at (%.0f, %.0f) ×%d", static_cast<double>(seen.rect.Min.x),
                  static_cast<double>(seen.rect.Min.y), seen.count);
    std::string line = seen.window + ": " + (seen.label.empty() ? "(a kit area)" : seen.label) + where;
    // Position and count are part of the line, so the same clash at another place is listed again.
    if (std::find(shared_.begin(), shared_.end(), line) == shared_.end()) shared_.push_back(std::move(line));
  }
  frame_items_.clear();
}

void ItemLedger::item(ImGuiID id, const ImRect& bb, std::string_view label) {
  if (ImGui::GetFrameCount() != frame_) {
    close_frame();
    frame_labels_.clear();
    frame_ = ImGui::GetFrameCount();
  }
  ++items_seen_;
  Seen& seen = frame_items_[id];
  // The first holder of an id supplies window, label and place; later ones only raise the count.
  if (seen.count++ == 0) {
    const ImGuiWindow* w = ImGui::GetCurrentWindowRead();
    seen.window = w ? w->Name : "";
    seen.label = std::string(label);
    seen.rect = bb;
  }
  if (!label.empty()) frame_labels_.emplace_back(label, bb);
  if (!label.empty() && std::find(labels_.begin(), labels_.end(), label) == labels_.end()) labels_.emplace_back(label);
}

std::optional<ImRect> ItemLedger::rect_of(std::string_view label, int occurrence) const {
  for (const auto& [l, rect] : frame_labels_)
    if (l == label && occurrence-- == 0) return rect;
  return std::nullopt;
}

std::vector<std::string> ItemLedger::shared() {
  close_frame();
  // No frame count equals -1, so the next item starts a fresh group even within the same frame.
  frame_ = -1;
  return shared_;
}

}  // namespace vtl::test
