#pragma once
// The fonts the program carries, the system fallback fonts, and their
// families baked into the toolkit's atlas.
#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/digest.hpp"

namespace vtl {

enum class FontFamily { Proportional, Monospace, Material };

// Key of the toolkit's own built-in font in the font definitions.
inline constexpr std::string_view kToolkitDefaultFontKey = "toolkit-default";

// One font file registered under a key: embedded bytes, bytes read from a
// system font, or the toolkit's built-in font (no bytes).
struct FontData {
  std::string key;
  std::span<const unsigned char> bytes;
  std::vector<unsigned char> owned;  // backing store of a system font
};

struct FontDefinitions {
  std::vector<FontData> fonts;  // in registration order
  std::vector<std::string> proportional;
  std::vector<std::string> monospace;
  std::vector<std::string> material;

  const FontData* find(std::string_view key) const;
  const std::vector<std::string>& family(FontFamily f) const;
};

struct EmbeddedFont {
  std::string_view key;
  std::span<const unsigned char> bytes;
  Sha256Digest digest;  // of `bytes`, taken when they were embedded
};

// "archivo", "material", "jetbrains", "noto-emoji", in that order.
std::span<const EmbeddedFont> embedded_fonts();
// The icon code points the interface draws (all in the icon font).
std::span<const char32_t> icon_codepoints();

struct SystemFontPaths {
  std::vector<std::filesystem::path> sans;
  std::vector<std::filesystem::path> mono;
};
SystemFontPaths default_system_font_paths();

// The font data and families: the embedded fonts, the first readable file of
// each system fallback, and the family orders.
FontDefinitions build_font_definitions(const SystemFontPaths& paths = default_system_font_paths());

// How the atlas is rasterised: `zoom` is the interface zoom (pixels per
// point), `text_scale` the theme's font factor of the text styles.
struct FontRaster {
  float zoom = 1.0f;
  float text_scale = 1.0f;
  bool operator==(const FontRaster&) const = default;
};

// <cache home>/vantilane/fonts/atlas.bin: the program's baked atlas, the
// last one baked.
std::filesystem::path font_atlas_cache_path();

// Builds the font definitions and bakes the families into the context's atlas
// (before the first frame). Nothing is reported; missing system fonts only
// shorten the fallback chains. With a `cache_file` (font_atlas_cache_path()
// for the program) a bake of the same fonts, sizes, ranges and raster is
// read from there instead, and every bake that was not is written there.
void install_fonts(ImGuiContext* ctx, const FontRaster& raster = {}, const std::filesystem::path& cache_file = {});
void install_fonts(ImGuiContext* ctx, FontDefinitions defs, const FontRaster& raster,
                   const std::filesystem::path& cache_file = {});

// The atlas install_fonts would bake, made (with IM_NEW) and baked before
// any context exists, on any thread while no context is current. A context
// takes it as its io.Fonts, which it then owns; then use_prepared_fonts.
ImFontAtlas* prepare_font_atlas(const FontRaster& raster, const std::filesystem::path& cache_file);
// Whether the context's atlas was prepared for this raster; if so its body
// font becomes the context's default. If not, install_fonts is still due.
bool use_prepared_fonts(ImGuiContext* ctx, const FontRaster& raster);

// Rebakes the atlas when the zoom (in quarter steps) or the text scale
// (through the whole pixel sizes it bakes) differ from the ones it was baked
// at, or when characters noted in the last frame (note_missing_glyph) were
// found in a font of their family and added; call between frames. True when
// it rebuilt (the renderer must upload the font texture again). The cache
// file given at installation holds only bakes without added characters.
bool update_fonts(ImGuiContext* ctx, const FontRaster& raster);

// Counts the bakes of any atlas: text measured under one count may measure
// differently under the next.
std::uint64_t font_bakes();

// Characters a text brings that the start-up ranges lack are added to the
// atlas when they are first drawn, at most this many (family, size and
// character each) and cells of at most this many logical px² in all, so
// that hostile text cannot grow the atlas without end.
inline constexpr std::size_t kMaxAddedGlyphs = 4096;
inline constexpr float kMaxAddedGlyphArea = 2048.0f * 2048.0f;

// During a frame: `c` was drawn with the fallback glyph of the family's font
// baked at `baked_size` px. Kept for the next update_fonts unless no font of
// the family has it (as found before) or the added set is full. True when
// kept: a later frame may draw it.
bool note_missing_glyph(FontFamily family, float baked_size, char32_t c);

// Whether some font of the family's chain has `c`. Looked up once: a
// character none has is remembered as such.
bool chain_has_glyph(FontFamily family, char32_t c);

struct GlyphDemandStats {
  std::size_t added = 0;    // characters added, counted per family and size
  std::size_t lookups = 0;  // chain lookups made
  float added_area = 0.0f;  // their cells, logical px²
};
GlyphDemandStats glyph_demand_stats();

// The font of the current context's atlas that draws `family` at `size` px:
// the smallest baked size not below it (else the largest). Without installed
// fonts the current toolkit font.
struct SizedFont {
  ImFont* font = nullptr;
  float size = 0.0f;
};
SizedFont font_for(FontFamily family, float size);

// The font definitions the current context's atlas was baked from; null
// without installed fonts.
const FontDefinitions* installed_font_definitions();
// The largest size baked for `family` in the current context's atlas (0
// without installed fonts): text above it is drawn scaled up.
float largest_baked_size(FontFamily family);

// Glyph ranges of exactly these code points (a pair of equal bounds each,
// closed by 0).
std::vector<ImWchar> glyph_ranges(std::span<const char32_t> glyphs);

// Adds `family` at `size` px, rasterised at `density` pixels per px, to an
// atlas that is not built yet: every font of the family in order, each with
// the ranges `ranges_of` gives its key (none: left out), merged so that a
// glyph the first lacks comes from the next. The family's font, or null.
ImFont* add_family_font(ImFontAtlas* atlas, const FontDefinitions& defs, FontFamily family, float size,
                        float density, const std::function<const ImWchar*(std::string_view key)>& ranges_of);

// A baked font of `family` that has a glyph for `c`, nearest to `size`
// (larger sizes first); null when none has it.
ImFont* font_with_glyph(FontFamily family, float size, char32_t c);

// Width of `text` on one line in that font.
float text_width(FontFamily family, float size, std::string_view text);

// The sizes baked for a family at a text scale (logical px), ascending.
std::vector<float> baked_sizes(FontFamily family, float text_scale);

}  // namespace vtl
