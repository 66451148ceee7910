#pragma once
// Texts from users and peers (names, titles, options) are drawn as they
// are, never read as a toolkit label, and their widget's identity comes
// from the caller's key, never from the text.
#include <imgui.h>

#include <string_view>

#include "theme/toolkit_items.hpp"

namespace vtl {

// The option selectable under `key` with `text` drawn over it in the
// toolkit's current font and text colour; as wide as the text when `fit`,
// else across the line. Either way the layout measures the whole text.
bool text_selectable(int key, std::string_view text, bool selected, bool fit = false);

// The toolkit's combo box under `id` (a fixed label of the program) with
// `preview` drawn in its box; true while its list is open, then pair with
// ImGui::EndCombo().
bool begin_text_combo(const char* id, std::string_view preview, ImGuiComboFlags flags = 0);

}  // namespace vtl
