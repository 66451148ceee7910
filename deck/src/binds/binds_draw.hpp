#pragma once
// Small drawing pieces the binds page and the bind editor share.
#include <functional>
#include <string>
#include <string_view>

#include "theme/palette.hpp"
#include "theme/widgets.hpp"

namespace vtl::binds_ui {

// Exactly `px` between the last item and the next, whatever the item spacing.
void space(float px);
// A label centred on a row of controls `row_height` px high, followed on
// the same line by the next control at the row's top.
void row_label(std::string_view text, float size, Colour colour, float row_height = 42.0f);
// A label of `size` px; wrapped at the width left when `wrap` is set.
void label(std::string_view text, float size, Colour colour, bool wrap = false);
// A selectable button of the kit's option look at 13 px, noted under `note`
// (the text when empty) for scripted taps. True when tapped.
bool chip(Role role, const Palette& p, std::string_view text, bool selected, std::string_view note = {},
          std::string_view hover = {});
// The plain outlined button in the bad colour (delete): 13 px text, no fill,
// 1 px outline at 45 %. Noted under `note`.
bool danger_button(Role role, const Palette& p, std::string_view text, std::string_view note);
// Kit buttons noted under their text (or `note`).
bool themed(Role role, const Palette& p, std::string_view text, std::string_view note = {});
bool filled(Role role, const Palette& p, std::string_view text, std::string_view note = {});
// Runs `body` as a top-down block whose right edge is `width` px from the
// cursor, then continues on the same line.
// Notes the drop-down box about to be drawn (its width set or default)
// under `note` for scripted taps.
void note_box(std::string_view note);
void column(float width, const std::function<void()>& body);

}  // namespace vtl::binds_ui
