/*
 * Wraps the toolkit's widgets so that each one placed is also reported to note_item with its
 * identity, rectangle and label. The wrappers pass their call to `noted`, which places the widget
 * and returns its result. The two buttons drop that result and answer with last_item_tapped
 * instead.
 */
#include "theme/toolkit_items.hpp"

#include <misc/cpp/imgui_stdlib.h>

#include "theme/tap.hpp"

namespace vtl {

namespace {

// The toolkit makes the item's identity, or the one its parts sit under, of
// the label under the current one, as ImGui::GetID does.
template <class Place>
bool noted(const char* label, Place&& place) {
  // Taken before the item is placed: an open tree node pushes its own identity, and the same label
  // would then give a different one.
  const ImGuiID id = ImGui::GetID(label);
  const bool result = place();
  // In a window that skips its items the widget places nothing, and the rectangle would be that of
  // an earlier item.
  if (!ImGui::GetCurrentWindowRead()->SkipItems)
    note_item(id, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()), label);
  return result;
}

}  // namespace

bool input_text(const char* label, std::string* text, ImGuiInputTextFlags flags) {
  return noted(label, [&] { return ImGui::InputText(label, text, flags); });
}

bool input_text_with_hint(const char* label, const char* hint, std::string* text, ImGuiInputTextFlags flags) {
  return noted(label, [&] { return ImGui::InputTextWithHint(label, hint, text, flags); });
}

bool input_text_multiline(const char* label, std::string* text, const ImVec2& size, ImGuiInputTextFlags flags) {
  return noted(label, [&] { return ImGui::InputTextMultiline(label, text, size, flags); });
}

// The toolkit builds this from several parts in one group, so the noted rectangle covers them
// together.
bool colour_edit3(const char* label, float col[3], ImGuiColorEditFlags flags) {
  return noted(label, [&] { return ImGui::ColorEdit3(label, col, flags); });
}

bool colour_edit4(const char* label, float col[4], ImGuiColorEditFlags flags) {
  return noted(label, [&] { return ImGui::ColorEdit4(label, col, flags); });
}

bool colour_picker3(const char* label, float col[3], ImGuiColorEditFlags flags) {
  return noted(label, [&] { return ImGui::ColorPicker3(label, col, flags); });
}

bool drag_scalar(const char* label, ImGuiDataType type, void* value, float speed, const void* min, const void* max,
                 const char* format, ImGuiSliderFlags flags) {
  return noted(label, [&] { return ImGui::DragScalar(label, type, value, speed, min, max, format, flags); });
}

// When this returns true the caller owes an ImGui::TreePop, unless the flags say that opening
// pushes nothing.
bool tree_node(const char* label, ImGuiTreeNodeFlags flags) {
  return noted(label, [&] { return ImGui::TreeNodeEx(label, flags); });
}

bool collapsing_header(const char* label, ImGuiTreeNodeFlags flags) {
  return noted(label, [&] { return ImGui::CollapsingHeader(label, flags); });
}

// The toolkit's buttons draw and hold the press; the hand says whether
// their release is a tap.
bool toolkit_button(const char* label, const ImVec2& size) {
  noted(label, [&] { return ImGui::Button(label, size); });
  // Has to follow the button directly, because it asks about the item placed last.
  return last_item_tapped();
}

// The toolkit requires a size other than zero on both axes, as there is no visible label to
// measure.
bool invisible_button(const char* label, const ImVec2& size, ImGuiButtonFlags flags) {
  noted(label, [&] { return ImGui::InvisibleButton(label, size, flags); });
  return last_item_tapped();
}

}  // namespace vtl
