#pragma once
// The clock page: a live preview of the face with a full screen button,
// and the settings card under it; and the face over the whole window.
#include <imgui.h>
#include <imgui_internal.h>

#include "app/clock.hpp"
#include "config/deck_config.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;

// w = max(available, 280); h = max(min(w / 2, max(screen − 150, 240)), 220).
ImVec2 clock_preview_size(float available_width, float screen_height);

// How soon a face needs its next frame: 40 ms while it moves, 250 ms with
// seconds, else 1 s.
int clock_repaint_ms(const ClockCfg& clock);
// Asks the window for that frame.
void schedule_clock_repaint(const ClockCfg& clock);

// The page body. A change of the face (working copy) or of VizCfg made in
// the card marks one deferred save.
void clock_page(DeckApp& app, const Palette& p, Instant now);

// The face over the full-screen stage's rectangle.
void draw_fullscreen_clock(DeckApp& app, const Palette& p, const ImRect& rect);

}  // namespace vtl
