// Stand-ins until the visualizer's own sections are joined in.
#include "audio/viz_sections.hpp"

namespace vtl {

void draw_viz_settings_section(DeckApp&, const Palette&, Instant) {}
void draw_viz_strip_section(DeckApp&, const Palette&, Instant) {}

}  // namespace vtl
