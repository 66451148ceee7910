#pragma once
// Shared by the widget kit's sources: reserving areas and reading their
// interaction, fonts pushed at a size, and the small painters.
#include <imgui.h>
#include <imgui_internal.h>

#include "theme/style.hpp"
#include "theme/widgets.hpp"

namespace vtl::kit {

enum class Sense { Hover, Click, ClickDrag };

// Places an element of `size` at the layout cursor.
ImRect reserve(ImVec2 size);
// Registers `bb` under `id` and reads its interaction this frame.
Response interact(const ImRect& bb, ImGuiID id, Sense sense);
// A drag on `id` ends here without a release: the pointer is free for the
// page (its drag scrolling), and no end of the drag is reported.
void let_go(ImGuiID id);
// A press that goes down on the control while a popup stands open is the
// control's own, as any press it takes: for the control that opened the
// popup, whose lift decides whether the popup closes. The toolkit would
// close the popup at the press and give the control nothing.
void take_beneath_popup(const Response& r);
// A held slider's own memory in the hand's record: nothing unless `id`
// holds the pointer.
void hold_slider(ImGuiID id, float grab_offset, SlideLock lock, std::optional<float> live);
// reserve + interact under `id` (0 for an area that only hovers).
Response allocate(ImVec2 size, Sense sense, ImGuiID id);

// Filled and outlined rectangles; the outline lies `width` px inside the edge.
void fill_rect(ImDrawList* dl, const ImRect& r, Colour c, float rounding);
void outline_inside(ImDrawList* dl, const ImRect& r, Colour c, float width, float rounding);

// A framed clickable button with a styled text centred, sized to the text
// plus the style's button padding, at least the minimum control height and
// at least `min`.
struct ButtonLook {
  StyledText text;
  Colour fill;
  Colour outline;
  float rounding = 0;
  ImVec2 min{0, 0};
  bool enabled = true;
  std::string_view tooltip;
  std::optional<ImRect> place;  // exact square instead of the layout flow
};
Response framed_button(Role role, const ButtonLook& look);
Response framed_button_under(ImGuiID id, const ButtonLook& look);
// The option button's look: bold white on `accent` when selected, else
// `ink` on `card` with a `line-strong` outline.
ButtonLook choice_look(const Palette& p, std::string_view text, bool selected, float size);

// What the applied style holds for the mode the toolkit draws in.
const StyleExtras& style_extras();
float body_text_size();

}  // namespace vtl::kit
