#pragma once
// The baked font atlas kept between runs: what the toolkit's build makes
// (the pixels, its custom rectangles and every font's glyph table), keyed by
// everything that goes into the build. Rasterising the fonts is most of the
// start-up time; reading this back is a copy.
#include <imgui.h>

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

// Gives an atlas with the same fonts added, not built, what its build would
// have made, from cache bytes. False, with the atlas untouched, for bytes
// that are truncated, damaged, of another key or not a cache at all.
bool restore_atlas(ImFontAtlas& atlas, std::string_view bytes, const Sha256Digest& key);

}  // namespace vtl
