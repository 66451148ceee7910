#pragma once
// The visualizer painter's decisions: which bands each bar takes, the bar
// row's geometry and colours, and the shapes of one painted strip, as plain
// values that the painter draws and tests read.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "config/deck_config.hpp"
#include "spectrum/bands.hpp"
#include "theme/colour.hpp"

namespace vtl {

// The main colour (values above 0.72) and the dim one.
struct StripColours {
  Colour main;
  Colour dim;
};
// From the bar colour (`VizCfg.color`, else `fallback`) and the opacity.
StripColours strip_colours(const VizCfg& viz, Colour fallback);
// A colour's channels at alpha a, rounded to nearest.
Colour colour_at_alpha(Colour c, std::uint8_t a);

// Bar k's value: the largest of its bands, times the gain (50..200 %),
// clipped to 0..1. `count` is clamped to 4..24.
struct BarValues {
  std::array<float, kBandCount> v{};
  int count = 0;
};
BarValues bar_values(const Bands& levels, int bars, int gain);
// The first band and the end of bar k's range.
std::pair<int, int> bar_band_range(int k, int count);

// The row of bars in a strip W wide: gap, bar width and how many fit.
struct BarRow {
  float gap = 0;
  float width = 0;
  int count = 0;
};
BarRow bar_row(float w, int count, int gap);

enum class Ink : std::uint8_t { Main, Dim, Baseline };

struct VizBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float w() const { return x1 - x0; }
  float h() const { return y1 - y0; }
};
struct VizRect {
  VizBox box;
  Ink ink;
};
struct VizSegment {
  float x0, y0, x1, y1;
  float width;
  Ink ink;
};
struct VizDot {
  float x, y, r;
};

// Everything one strip paints.
struct VizPlan {
  std::vector<VizRect> rects;
  std::vector<VizSegment> spokes;
  std::vector<std::array<float, 2>> wave;  // polyline points, 1 px main
  std::optional<VizDot> centre;          // circular style, main colour
};

// Nothing (an empty plan) under 8 × 4 px.
VizPlan plan_visualizer(const VizCfg& viz, const Bands& levels, const VizBox& r);

// The preview widget's strip size and the area it takes in the layout.
struct PreviewSize {
  float w, h;          // the strip
  float area_w, area_h;
};
PreviewSize preview_size(const VizCfg& viz, float available_width);

}  // namespace vtl
