#pragma once
// The pieces the page's cards are made of: a gap, the page card, a strong
// label, the selection mark of a row, a field a scripted hand can find,
// the delete glyph button and a panel's header row.
#include <functional>
#include <string>
#include <string_view>

#include <imgui.h>

#include "theme/palette.hpp"
#include "theme/widgets.hpp"

namespace vtl::ha_page {

void gap(float h);
StyledText strong_text(std::string text, float size, Colour c);
// Every card of the page: 8 px above it, the plain card look.
void page_card(const Palette& p, const std::function<void(float)>& body);
// The 16 px wide cell with a 6 px square that starts a status or source
// row, centred on the row's `height`.
void selection_mark(Colour c, float height);
// A text field whose place a scripted run can find.
bool noted_field(const char* id, const char* hint, std::string& text, float width, ImGuiInputTextFlags flags = 0);
bool delete_glyph_button(Role role, const Palette& p, std::string_view hover);
// A panel's title and note with a button at the right end; true when tapped.
bool panel_header(const Palette& p, float inner, const char* title, const char* note, Role role, const char* button,
                  bool show_button);

}  // namespace vtl::ha_page
