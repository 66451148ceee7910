#pragma once
// Every item that takes input reports its identity here in the frame it is
// placed: the kit's own areas, and the toolkit's selectables, boxes, fields,
// colour editors, drags, headers and buttons placed through the kit's
// helpers. A check over the whole app installs a sink to find two items of
// one frame under one identity.
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>

namespace vtl {

class ItemSink {
 public:
  virtual ~ItemSink() = default;
  // `label`: the text the toolkit was handed for it; empty for the kit's own.
  virtual void item(ImGuiID id, const ImRect& bb, std::string_view label) = 0;
};

// Installs `sink`, or removes it with nullptr (UI thread only).
void set_item_sink(ItemSink* sink);
void note_item(ImGuiID id, const ImRect& bb, std::string_view label = {});
// The toolkit's last item, unless the window skips its items.
void note_last_item(std::string_view label);

// The toolkit's own fields, colour editors, drags, headers and buttons,
// placed as the toolkit places them and noted under their label. The
// buttons are true when tapped (theme/hand.hpp).
bool input_text(const char* label, std::string* text, ImGuiInputTextFlags flags = 0);
bool input_text_with_hint(const char* label, const char* hint, std::string* text, ImGuiInputTextFlags flags = 0);
bool input_text_multiline(const char* label, std::string* text, const ImVec2& size = {}, ImGuiInputTextFlags flags = 0);
bool colour_edit3(const char* label, float col[3], ImGuiColorEditFlags flags = 0);
bool colour_edit4(const char* label, float col[4], ImGuiColorEditFlags flags = 0);
bool colour_picker3(const char* label, float col[3], ImGuiColorEditFlags flags = 0);
bool drag_scalar(const char* label, ImGuiDataType type, void* value, float speed, const void* min = nullptr,
                 const void* max = nullptr, const char* format = nullptr, ImGuiSliderFlags flags = 0);
bool tree_node(const char* label, ImGuiTreeNodeFlags flags = 0);
bool collapsing_header(const char* label, ImGuiTreeNodeFlags flags = 0);
bool toolkit_button(const char* label, const ImVec2& size = {});
bool invisible_button(const char* label, const ImVec2& size, ImGuiButtonFlags flags = 0);

// The identity of `key` (a name or id from a user or a peer) under the
// current one, made of every byte of it: the toolkit would read "###" in it
// as the start of an identity of its own.
ImGuiID key_id(std::string_view key);
// Pushes key_id(key); pair with ImGui::PopID().
void push_key_id(std::string_view key);

}  // namespace vtl
