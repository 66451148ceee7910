#pragma once
// Finds drawn text in a frame's draw data, so that page tests can tap a
// control by its label instead of by hand-computed coordinates.
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string_view>
#include <vector>

namespace vtl::test {

struct DrawnGlyph {
  char32_t cp;
  ImVec2 min, max;
  ImU32 col = 0;  // the quad's vertex colour
  float px = 0;   // the text size it was drawn at
  float texels = 0;  // the glyph's height in its texture
};

// Every glyph quad of the draw data, in drawing order.
std::vector<DrawnGlyph> drawn_glyphs(const ImDrawData* data);

// The glyph quads the frame in progress put so far in the shown window
// `name` (for a hook that runs inside a frame, before it is rendered);
// none while the window is not shown.
std::vector<DrawnGlyph> glyphs_drawn_in_window(const char* name);
// The same for every shown window, those glyphs only whose middle lies in
// `box`.
std::vector<DrawnGlyph> glyphs_drawn_within(const ImRect& box);

// The glyphs of the n-th (0-based) drawn occurrence of `text`, or none.
std::vector<DrawnGlyph> find_drawn_glyphs(const ImDrawData* data, std::string_view text, int occurrence = 0);
// The same among these glyphs.
std::vector<DrawnGlyph> find_drawn_glyphs(const std::vector<DrawnGlyph>& glyphs, std::string_view text,
                                          int occurrence = 0);

// The box of the n-th (0-based) drawn occurrence of `text` (white space
// ignored, since blank glyphs are not drawn), or nothing.
std::optional<ImRect> find_drawn_text(const ImDrawData* data, std::string_view text, int occurrence = 0);

// The text size in px that occurrence was drawn at (its first glyph's).
std::optional<float> drawn_text_px(const ImDrawData* data, std::string_view text, int occurrence = 0);

// Centre of that box.
std::optional<ImVec2> drawn_text_centre(const ImDrawData* data, std::string_view text, int occurrence = 0);

}  // namespace vtl::test
