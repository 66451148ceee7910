#pragma once
// Small layout pieces the computer pages share: framed cards, a spinner,
// content pinned to the right edge.
#include <imgui.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "i18n/tr.hpp"
#include "theme/palette.hpp"
#include "theme/toolkit_window.hpp"
#include "theme/widgets.hpp"

namespace vtl {

struct CardLook {
  Colour fill;
  Colour border;
  float border_width = 1.0f;
  float radius = 0.0f;
  ImVec4 margin{18, 18, 18, 18};  // left, top, right, bottom
};

// The page's plain card: card fill, 1 px line border, the palette's radius
// (0..40), inner margin 18.
CardLook plain_card(const Palette& p);

// Draws `body` inside a card as wide as the available space; the body gets
// the inner width. Returns the card's rectangle.
ImRect card_frame(const CardLook& look, const std::function<void(float inner_width)>& body);

// The toolkit's selectable whose text stays readable on the selection fill;
// a selected one keeps that fill while hovered or held. True when tapped;
// a row of an open list closes the list at its tap, and only then.
bool option_selectable(const char* label, bool selected, ImGuiSelectableFlags flags = 0, ImVec2 size = {});

// The kit's themed and accent-filled buttons, noted under their text; true
// when tapped. Without a role the text is the button's role (with its
// repeat number when the text is drawn twice under one scope in a frame):
// give one where the text changes with the state, and list items their
// item's scope.
bool plain_button(Role role, std::string_view text, const Palette& p);
bool primary_button(Role role, std::string_view text, const Palette& p);
bool plain_button(std::string_view text, const Palette& p);
bool primary_button(std::string_view text, const Palette& p);

// The key a list item opens its id scope with (ItemScope): the item's own
// key, and for a key met again in the same list (a manifest that declares a
// setting twice, a store that lists a package twice), that key and the count
// of its repeats, so that no two items share an identity while none depends
// on its place in the list.
class ItemKeys {
 public:
  std::string next(std::string_view key);

 private:
  std::map<std::string, int, std::less<>> seen_;
};

// Where the labelled controls of these pages were drawn in the latest
// frame, so that a scripted run can tap them as a finger would.
void note_control(std::string_view label, const ImRect& rect);
std::optional<ImRect> control_rect(std::string_view label);

// Exactly `px` between the last item and the next, whatever the item
// spacing. An empty item ends it, so that the window's extent follows.
void vspace(float px);

// Places `body` so that it ends at `right` (screen x), on the current line;
// its width is measured each frame and used the next.
void right_aligned(const char* id, float right, const std::function<void()>& body);

// `body` in a group whose available width ends `width` px right of the
// cursor (cards inside it are that wide).
void width_column(float width, const std::function<void()>& body);

// Lays out items left to right and starts a new line when the next one
// would cross the right edge.
class FlowRow {
 public:
  explicit FlowRow(float gap = -1.0f) : gap_(gap), right_(ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x) {}
  void next(float width) {
    if (!first_) {
      ImGui::SameLine(0.0f, gap_);
      if (ImGui::GetCursorScreenPos().x + width > right_) ImGui::NewLine();
    }
    first_ = false;
  }

 private:
  float gap_;
  float right_;
  bool first_ = true;
};

// Width of a proportional text on one line.
float label_width(std::string_view text, float size);
// Width of a button whose text is `size` px: the text and the style's
// button padding.
float button_width(std::string_view text, float size);
// A card's caption: the kit's caption text in the faint colour.
void card_caption(const Palette& p, std::string_view text);
// A label placed right after the previous item on its line, centred on it.
void inline_label(std::string_view text, float size, Colour colour);
void inline_label(const StyledText& text);
// A switch with its label (muted, `size` px) in a flow row; `trailing` px
// follow the label. True when flipped. The label is the switch's role (as a
// button's text is) and its note.
bool switch_item(FlowRow& row, const Palette& p, bool& value, std::string_view label, float trailing,
                 float size = 12.5f);
bool switch_item(Role role, FlowRow& row, const Palette& p, bool& value, std::string_view label, float trailing,
                 float size = 12.5f);

// A top-down column `width` px wide after `margin` px (to 1/32 px): the
// layout's right edge moves in while the body draws.
void in_column(float margin, float width, const std::function<void()>& body);

// A turning arc of the given diameter in the accent colour.
void spinner(Colour colour, float size);

// "Русский", "English", "Українська" or "Custom".
const char* language_name(UiLang lang);

}  // namespace vtl
