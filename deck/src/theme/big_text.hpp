#pragma once
// Text drawn far above the atlas's largest baked size (the clock's digits)
// would be the atlas glyphs scaled up, and blurry. Such text comes from a
// second, small atlas instead: only the glyphs the text can hold, baked at
// its size on screen. A frame asks for a font; the bake happens between
// frames, and until it is uploaded the text is drawn from the scaled atlas
// glyphs. The start-up atlas is not touched. UI thread only.
#include <imgui.h>

#include <string>
#include <string_view>

#include "theme/fonts.hpp"

namespace vtl {

// Baked sizes go up in steps, so that a window or font factor that changes
// a little does not bake again; and no higher than the cap (a glyph of that
// size is ~0.3 MB): larger text is drawn scaled up from it.
inline constexpr float kBigTextStep = 16.0f;
inline constexpr float kBigTextMaxPx = 768.0f;

// The pixel size a text shown at `size` px under `zoom` pixels per px is
// baked at: the shown pixels rounded up to the step, at most the cap.
float big_text_px(float size, float zoom);

// What one big font is baked for.
struct BigTextKey {
  FontFamily family = FontFamily::Proportional;
  float px = 0.0f;
  std::u32string glyphs;  // ascending, each once
  bool operator==(const BigTextKey&) const = default;
};

// The code points of a UTF-8 text, ascending, each once; a line break
// stands for the space it is drawn as.
std::u32string glyph_set(std::string_view utf8);

// True when text of `family` at `size` px is above the largest size the
// current context's atlas bakes for it (never without installed fonts).
bool needs_big_text(FontFamily family, float size);

// The font for a text of `family` shown at `size` px, baked for `glyphs`
// (a text drawn in it must keep to them) at big_text_px of the size and the
// frame's pixel scale; null when the size needs none, or until it is baked
// and uploaded (it is asked for then, and a repaint requested).
const ImFont* big_text_font(FontFamily family, float size, std::u32string_view glyphs);

// Between frames: bakes the fonts the last frame asked for when one is
// missing (only those), or drops them all when it asked for none. True when
// the atlas changed: the renderer uploads big_text_atlas() again and sets
// its texture, or frees the texture when the atlas holds no font.
bool update_big_text();

// During a frame: a big text of `family` holds `c`, which its font lacks.
// False when no font of the family has it (drawn as the fallback glyph);
// else it is baked into the family's big fonts at the next update (up to a
// few per family) and the text is drawn from the atlas until then.
bool note_big_text_glyph(FontFamily family, char32_t c);
ImFontAtlas& big_text_atlas();

// Drops every font and what was asked (the renderer's texture is gone).
void forget_big_text();

}  // namespace vtl
