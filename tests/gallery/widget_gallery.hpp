#pragma once
// Every control of the widget kit on one screen, for screenshots and the
// frame-time benchmark.
#include <cstdint>
#include <string>

#include "theme/palette.hpp"

namespace vtl::gallery {

struct GalleryState {
  bool toggle_on = true;
  bool toggle_off = false;
  float level = 0.35f;
  std::uint32_t columns = 3;
  std::uint8_t tab = 0;
  std::string colour_text = "#3fd2ff";
};

// Draws the gallery in a window covering the display, on the palette's page
// background.
void draw_widget_gallery(const Palette& p, GalleryState& s);

}  // namespace vtl::gallery
