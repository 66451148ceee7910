/*
 * Parses the fonts that carry bytes once, at construction, then answers character lookups from
 * those faces in family order.
 */
#include "theme/font_chain.hpp"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace vtl {

struct FontChain::Face {
  // Points into the font's bytes without copying them, so the definitions must outlive the chain.
  stbtt_fontinfo info{};
  bool ok = false;
};

FontChain::FontChain(const FontDefinitions& defs) : defs_(defs) {
  faces_.reserve(defs.fonts.size());
  for (const FontData& f : defs.fonts) {
    auto face = std::make_unique<Face>();
    if (!f.bytes.empty()) {
      const int offset = stbtt_GetFontOffsetForIndex(f.bytes.data(), 0);
      face->ok = offset >= 0 && stbtt_InitFont(&face->info, f.bytes.data(), offset) != 0;
    }
    // Pushed even when parsing failed, keeping indices equal to those of defs_.fonts.
    faces_.push_back(std::move(face));
  }
}

FontChain::~FontChain() = default;

bool FontChain::has(std::string_view key, char32_t c) const {
  // Answered first, as this font is registered without bytes and has no usable face.
  if (key == kToolkitDefaultFontKey) return c >= 0x20 && c <= 0xFF;
  for (std::size_t i = 0; i < defs_.fonts.size(); ++i) {
    if (defs_.fonts[i].key != key) continue;
    const Face& f = *faces_[i];
    return f.ok && stbtt_FindGlyphIndex(&f.info, static_cast<int>(c)) != 0;
  }
  return false;
}

// The returned view points into the definitions' own key strings.
std::optional<std::string_view> FontChain::first_with(FontFamily family, char32_t c) const {
  for (const std::string& key : defs_.family(family))
    if (has(key, c)) return std::string_view(key);
  return std::nullopt;
}

}  // namespace vtl
