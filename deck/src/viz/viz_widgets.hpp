#pragma once
// Small pieces the visualizer's cards share.
#include <string_view>

#include "pages/page_kit.hpp"
#include "theme/palette.hpp"

namespace vtl {

// An option chip: strong text on accent-soft with an accent outline when
// selected, muted on well with a line outline otherwise. True when tapped.
bool viz_chip(Role role, FlowRow& row, const Palette& p, std::string_view text, bool selected, float size,
              float min_h = 30.0f, std::string_view note_as = {});

// A label in a flow row.
void viz_row_label(FlowRow& row, std::string_view text, float size, Colour colour);

// Space of `w` px in a flow row.
void viz_row_space(FlowRow& row, float w);

// A text wrapped at `width` px (or the available width when smaller).
void wrapped_note(std::string_view text, Colour colour, float width, float size = 13.0f);

}  // namespace vtl
