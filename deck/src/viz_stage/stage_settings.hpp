#pragma once
// The visualizer stage section at the bottom of the look page. Until the
// visualizer lands it shows the stored stage canvas and offers reset and
// apply; the stage controls come with the visualizer.
#include <chrono>

#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;
struct VizCfg;

// The stage fields of `viz` back at their defaults; the strip's fields stay.
void reset_stage_settings(VizCfg& viz);

// Draws the section in its own card, edits DeckConfig.viz and asks for the
// deferred save.
void viz_stage_settings_page(DeckApp& app, const Palette& p, std::chrono::steady_clock::time_point now);

}  // namespace vtl
