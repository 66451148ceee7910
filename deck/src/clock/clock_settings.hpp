#pragma once
// The whole content of the clock card, in its order: the face options, the
// strip's and the media box's look and place, speed and size, the face's
// colours, caption and icon, and the save and export row.
#include <cstdint>
#include <string>

#include "app/clock.hpp"
#include "config/deck_config.hpp"
#include "i18n/tr.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;

// `clock` is the page's working copy; VizCfg is edited in place in the
// live settings. Nothing here saves.
void clock_settings_page(DeckApp& app, const Palette& p, ClockCfg& clock, Instant now);

// A slider's float written back to an integer field: rounded half away from
// zero and clamped to the field's range.
template <class Int>
Int slider_to_int(float v);

void viz_size_sliders(UiLang lang, const Palette& p, VizCfg& viz);
void viz_style_choice(UiLang lang, const Palette& p, std::string& style);
void anchor_choice(UiLang lang, const Palette& p, std::string& anchor);
void viz_offset_sliders(UiLang lang, const Palette& p, VizCfg& viz);
void media_size_sliders(UiLang lang, const Palette& p, ClockCfg& clock);
void media_offset_sliders(UiLang lang, const Palette& p, ClockCfg& clock);
void clock_colour_row(UiLang lang, const Palette& p, ClockCfg& clock);

}  // namespace vtl
