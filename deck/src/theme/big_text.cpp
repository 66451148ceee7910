#include "theme/big_text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "theme/widgets.hpp"

namespace vtl {
namespace {

struct BigFont {
  BigTextKey key;
  const ImFont* font = nullptr;  // null: could not be baked
};

// Characters a big text held beyond the glyphs it was asked with, found in
// a font of its family: at most this many per family (a glyph at the cap's
// size is ~0.3 MB).
constexpr std::size_t kMaxBigTextExtra = 32;

struct BigText {
  ImFontAtlas atlas;
  std::vector<BigFont> baked;
  std::vector<BigTextKey> asked;  // by the frame being drawn
  std::array<std::u32string, 3> extra;  // by family, ascending
  bool extra_grown = false;
};

BigText& big_text() {
  static BigText s;
  return s;
}

const BigFont* baked_font(const BigText& s, const BigTextKey& key) {
  for (const BigFont& b : s.baked)
    if (b.key == key) return &b;
  return nullptr;
}

void clear(BigText& s) {
  s.atlas.Clear();
  s.atlas.SetTexID(nullptr);
  s.baked.clear();
}

// Every asked font in a fresh atlas. A font that cannot be baked is kept as
// such, so that it is not asked for again in every frame.
void bake(BigText& s, std::vector<BigTextKey> keys) {
  clear(s);
  const FontDefinitions* defs = installed_font_definitions();
  std::vector<std::vector<ImWchar>> ranges;
  ranges.reserve(keys.size());
  ImFontAtlas& atlas = s.atlas;
  // A power-of-two height like the main atlas's: a software renderer
  // compiles its sampling code again for a texture of another kind.
  atlas.Flags |= ImFontAtlasFlags_NoMouseCursors | ImFontAtlasFlags_NoBakedLines;
  float widest = 0.0f;
  for (BigTextKey& key : keys) {
    const ImFont* font = nullptr;
    if (defs && !key.glyphs.empty()) {
      // The fallback glyph is the atlas's: for a character no font has.
      std::u32string glyphs = key.glyphs + s.extra[static_cast<size_t>(key.family)] + U'?';
      std::sort(glyphs.begin(), glyphs.end());
      glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
      const ImWchar* r = ranges.emplace_back(glyph_ranges(glyphs)).data();
      font = add_family_font(&atlas, *defs, key.family, key.px, 1.0f, [r](std::string_view) { return r; });
      widest = std::max(widest, key.px);
    }
    s.baked.push_back({std::move(key), font});
  }
  if (atlas.Fonts.empty()) return;
  // Wide enough for the widest glyph (about as wide as the size is high).
  int width = 512;
  while (width < 2.0f * widest && width < 4096) width *= 2;
  atlas.TexDesiredWidth = width;
  if (!atlas.Build()) {
    atlas.Clear();
    for (BigFont& b : s.baked) b.font = nullptr;
    return;
  }
  // The fonts keep their glyphs; the font files and ranges are not needed
  // after the build.
  atlas.ClearInputData();
}

}  // namespace

float big_text_px(float size, float zoom) {
  if (!std::isfinite(zoom) || zoom <= 0.0f) zoom = 1.0f;
  const float px = size * zoom;
  if (!std::isfinite(px) || px <= kBigTextStep) return kBigTextStep;
  return std::min(std::ceil(px / kBigTextStep - 0.001f) * kBigTextStep, kBigTextMaxPx);
}

std::u32string glyph_set(std::string_view utf8) {
  std::u32string out;
  const char* s = utf8.data();
  const char* end = s + utf8.size();
  while (s < end) {
    unsigned int c = 0;
    s += ImTextCharFromUtf8(&c, s, end);
    out.push_back(is_line_break(c) ? U' ' : static_cast<char32_t>(c));
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool needs_big_text(FontFamily family, float size) {
  const float largest = largest_baked_size(family);
  return largest > 0.0f && size > largest + 0.01f;
}

const ImFont* big_text_font(FontFamily family, float size, std::u32string_view glyphs) {
  if (glyphs.empty() || !needs_big_text(family, size)) return nullptr;
  const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
  BigTextKey key{family, big_text_px(size, scale), std::u32string(glyphs)};
  BigText& s = big_text();
  const BigFont* b = baked_font(s, key);
  if (std::find(s.asked.begin(), s.asked.end(), key) == s.asked.end()) s.asked.push_back(std::move(key));
  if (!b) {
    request_repaint();
    return nullptr;
  }
  return b->font && s.atlas.TexID ? b->font : nullptr;
}

bool update_big_text() {
  BigText& s = big_text();
  std::vector<BigTextKey> asked = std::move(s.asked);
  s.asked.clear();
  if (asked.empty()) {
    if (s.baked.empty()) return false;
    clear(s);
    return true;
  }
  const bool missing = std::any_of(asked.begin(), asked.end(), [&s](const BigTextKey& k) { return !baked_font(s, k); });
  if (!missing && !s.extra_grown) return false;
  s.extra_grown = false;
  bake(s, std::move(asked));
  return true;
}

bool note_big_text_glyph(FontFamily family, char32_t c) {
  if (!chain_has_glyph(family, c)) return false;
  std::u32string& extra = big_text().extra[static_cast<size_t>(family)];
  auto at = std::lower_bound(extra.begin(), extra.end(), c);
  if (at != extra.end() && *at == c) return true;
  if (extra.size() >= kMaxBigTextExtra) return true;
  extra.insert(at, c);
  big_text().extra_grown = true;
  request_repaint();
  return true;
}

ImFontAtlas& big_text_atlas() { return big_text().atlas; }

void forget_big_text() {
  BigText& s = big_text();
  clear(s);
  s.asked.clear();
  for (std::u32string& e : s.extra) e.clear();
  s.extra_grown = false;
}

}  // namespace vtl
