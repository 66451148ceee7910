// The visualizer's two cards on the audio page, each in the page's card.
#include "audio/viz_sections.hpp"

#include "pages/look.hpp"
#include "viz/viz_settings.hpp"

namespace vtl {

void draw_viz_settings_section(DeckApp& app, const Palette& p, Instant now) {
  section_card(p, [&] { viz_settings_section(app, p, now); });
}

void draw_viz_strip_section(DeckApp& app, const Palette& p, Instant now) {
  section_card(p, [&] { clock_strip_placement(app, p, now); });
}

}  // namespace vtl
