#pragma once
// The on-screen keyboard and the text field typed into: a tap on the field
// that has the focus opens the keyboard again, and while the panel is open
// the scroll areas holding the field move it above the panel; they move
// back when the panel closes.
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/osk.hpp"
#include "theme/hand.hpp"

namespace vtl {

struct FieldFollow {
  std::optional<ImRect> field;    // the focused field as drawn in the last frame
  bool focused_at_press = false;  // the press went down on it while it had the focus
  // A scroll area moved for the panel, the scroll it had before and the
  // page shown then.
  struct Lift {
    ImGuiID window = 0;
    float scroll_y = 0;
    std::uint64_t page_serial = 0;
  };
  std::vector<Lift> lifted;
};

// Kept with the toolkit context, whose windows and rectangles it names.
FieldFollow& field_follow(ImGuiContext* ctx);

// The text field holding the keyboard focus as drawn in this frame, and the
// window it lies in.
struct FocusedField {
  ImRect rect;
  ImGuiID window = 0;
  ImGuiID id = 0;  // the field's own
};
std::optional<FocusedField> focused_text_field();

// What the field rule reads of the frame besides the hand: the press
// reached the toolkit, the primary button came up.
struct FieldFrame {
  bool pressed = false;
  bool lifted = false;
};
FieldFrame toolkit_field_frame();

// A tap on the text field that already had the focus when the press began
// (the first tap gives the focus, which opens the keyboard on its own): it
// went down on the field, lifted over it, and the tap rule says it tapped.
// `field` is the focused field drawn in this frame; it is remembered.
bool text_field_tapped(FieldFollow& ff, const std::optional<FocusedField>& field, const Hand& h, FieldFrame now);

// How far the field must move up to stand fully above the panel's top,
// `gap` points clear of it; 0 when it does already.
float field_lift(const ImRect& field, float panel_top, float gap = 12.0f);

// Room below a page while the panel is open, so that a field at the very
// end of the page can still scroll above the panel.
float keyboard_room(const KeyboardState& kb, float screen_bottom);

// Moves the scroll areas around the field (the innermost first) until it
// stands above the panel; puts them back once the panel is closed.
void keep_field_above_panel(FieldFollow& ff, const KeyboardState& kb, const std::optional<FocusedField>& field,
                            std::uint64_t page_serial);

// Once per frame after the page is drawn. `open_steam` asks Steam for its
// keyboard and says whether it started.
template <class OpenSteam>
void follow_text_field(KeyboardState& kb, std::uint64_t page_serial, OpenSteam&& open_steam) {
  FieldFollow& ff = field_follow(ImGui::GetCurrentContext());
  const std::optional<FocusedField> field = focused_text_field();
  const bool tapped = text_field_tapped(ff, field, held_by_hand(), toolkit_field_frame());
  if (tapped && !kb.open && !open_steam()) kb.open = true;
  keep_field_above_panel(ff, kb, field, page_serial);
}

}  // namespace vtl
