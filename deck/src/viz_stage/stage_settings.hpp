#pragma once
// The stage settings card: every visualizer setting in one card, on the
// visualizer page and at the end of the look page.
#include <chrono>

#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;

// Edits a working copy of the whole `VizCfg` that replaces the live one at
// the end of the call, then shows the strip's preview; any change asks for
// the deferred save.
void viz_stage_settings_page(DeckApp& app, const Palette& p, std::chrono::steady_clock::time_point now);

}  // namespace vtl
