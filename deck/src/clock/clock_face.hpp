#pragma once
// The clock face painter: one of four faces (grid, digital, analog,
// minimal) by ClockCfg.style, each with its time, date line and caption, and
// over it the visualizer strip, the now-playing box and the corner badges.
// Keeps nothing between frames; the decisions are plain functions below.
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <optional>
#include <string>

#include "clock/clock_texts.hpp"
#include "config/deck_config.hpp"
#include "i18n/tr.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;

// What the face shows besides the time, gathered once per frame.
struct ClockFaceInputs {
  std::optional<std::string> notification_text;
  std::optional<std::string> media_title;
  std::optional<std::string> media_artist;
  std::optional<ImTextureID> cover_texture;
  bool playing = false;
  std::uint8_t headset_level = 0;
  std::optional<std::string> headset_name;
  std::uint32_t unread_count = 0;
  float time = 0;  // toolkit time in seconds, drives the animations
  UiLang lang = UiLang::Russian;
  bool has_battery = false;
  std::uint8_t battery_level = 0;
};

ClockFaceInputs clock_face_inputs(const DeckApp& app, UiLang lang, float time);

FaceColours face_colours(const ClockCfg& clock, const Palette& p);

enum class FaceStyle { Grid, Digital, Analog, Minimal };
// "analog", "digital", "minimal" exactly; anything else is the grid.
FaceStyle face_style(const std::string& style);

// The grid face's background lines: step in px and the accent's alpha.
struct GridLook {
  float step = 16;
  std::uint8_t alpha = 8;
};
GridLook grid_look(float face_height, const ThemeCfg& theme);

// The accent bar under the grid face's time: 0.28 × the text width within
// 32 .. 0.32 × W; on a face under 100 px the limits cross and the bar takes
// their middle.
float accent_bar_length(float time_text_width, float face_width);

// A box of `size` placed by an anchor code inside the face with its margin
// and offsets, kept 2 px inside when it fits.
ImRect place_on_face(const ImRect& face, ImVec2 size, std::string_view anchor, float offset_x, float offset_y);

// The visualizer box's size on the face.
ImVec2 face_viz_size(const ImRect& face, const VizCfg& viz);

// The now-playing box: whether it shows, its size, and its two parts.
struct MediaBoxLayout {
  bool shown = false;
  bool cover = false;
  bool title = false;
  ImVec2 size{0, 0};
  float cover_side = 0;
  float opacity = 1;
};
MediaBoxLayout media_box_layout(const ClockCfg& clock, const ClockFaceInputs& in, float face_width);

// White on a dark face bottom (luminance under 128), else `strong`.
Colour pill_text_colour(Colour face_bottom, const Palette& p);

// Paints the face into `rect` (clipped to it), with the time from the
// application's local-time source.
void draw_clock_face(ImDrawList* dl, const ImRect& rect, const DeckApp& app, const Palette& p, const ClockCfg& clock,
                     const ClockFaceInputs& in);
void draw_clock_face(ImDrawList* dl, const ImRect& rect, const DeckApp& app, const Palette& p, const ClockCfg& clock,
                     const ClockFaceInputs& in, const ClockTime& now);

}  // namespace vtl
