#pragma once
// The screen page, the frame view and the full-window view.
#include <imgui.h>
#include <imgui_internal.h>

#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;

// The newest frame fitted into `rect`, or the waiting text.
void draw_monitor_frame_view(const DeckApp& app, Colour text, Colour outline, const ImRect& rect, bool no_outline);
// The page body: controls, frame area, settings card, sliders, hint.
void draw_screen_page(DeckApp& app, const Palette& p);
// The computer's screen over the whole window, drawn instead of the chrome.
void draw_screen_window(DeckApp& app, const Palette& p);

}  // namespace vtl
