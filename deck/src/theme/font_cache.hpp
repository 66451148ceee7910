#pragma once
// The baked font atlas kept between runs: what the toolkit's build makes
// (the pixels, its custom rectangles and every font's glyph table), keyed by
// everything that goes into the build. Rasterising the fonts is most of the
// start-up time; reading this back is a copy.
#include <imgui.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "util/digest.hpp"

namespace vtl {

// The key of an atlas whose fonts are added but not built: the toolkit's
// version and record sizes, the atlas settings, and for every font source
// its bytes (through `font_digest`, which may remember digests), size,
// ranges, raster density and the other build settings.
using FontDigestFn = std::function<Sha256Digest(const void* data, int size)>;
Sha256Digest atlas_input_key(const ImFontAtlas& atlas, const FontDigestFn& font_digest);

// The built atlas as cache bytes under `key`.
std::string serialize_atlas(const ImFontAtlas& atlas, const Sha256Digest& key);

// How far from the pen, in the font's own size, a glyph's corners and its
// advance may lie in a cache; more is no bake of these fonts.
inline constexpr float kGlyphReach = 16.0f;

// Gives an atlas with the same fonts added, not built, what its build would
// have made, from cache bytes. False, with the atlas untouched, for bytes
// that are truncated, damaged, of another key or not a cache at all, and
// for metrics no build of these fonts gives: a font size other than its
// whole pixels, ascent or descent farther than the size (and a pixel) from
// the baseline, glyph corners or advances out of kGlyphReach, corners or
// texels out of order, texels outside the texture, characters the fonts
// were not asked for, a texture side the build does not choose.
bool restore_atlas(ImFontAtlas& atlas, std::string_view bytes, const Sha256Digest& key);

// restore_atlas from the file at `file` as the start-up reads it: only a
// regular file, opened without waiting (a pipe or a device there is no
// cache and never blocks).
bool restore_atlas_file(ImFontAtlas& atlas, const std::filesystem::path& file, const Sha256Digest& key);

}  // namespace vtl
