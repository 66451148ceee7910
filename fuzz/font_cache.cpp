// The start-up's reading of its font cache, any bytes as the file: it never
// crashes, a file it refuses leaves the atlas as it was, and an atlas it
// takes has every metric within what a bake of its fonts gives, so that the
// toolkit measures and draws text with finite numbers. With the first byte
// odd, the rest is the payload under a header with the right key, length
// and sum (the way to the tables past the checksum); else the rest is the
// whole file.
#include <fcntl.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "theme/font_cache.hpp"
#include "util/digest.hpp"

namespace {

using namespace vtl;

// Two sizes of the toolkit's own font, the larger rasterised denser and
// with a merged source, all as the program bakes (its atlas is as tall as
// the glyphs need).
constexpr float kSizes[] = {8.0f, 13.0f};
constexpr ImWchar kMergedRanges[] = {0x0041, 0x005A, 0x2190, 0x2193, 0};

void add_fonts(ImFontAtlas& atlas) {
  atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  ImFontConfig small;
  small.SizePixels = kSizes[0];
  atlas.AddFontDefault(&small);
  ImFontConfig large;
  large.SizePixels = kSizes[1] + 0.6f;
  large.RasterizerDensity = 1.25f;
  atlas.AddFontDefault(&large);
  ImFontConfig merged = large;
  merged.MergeMode = true;
  merged.GlyphRanges = kMergedRanges;
  atlas.AddFontDefault(&merged);
}

Sha256Digest fonts_key() {
  static const Sha256Digest key = [] {
    ImFontAtlas atlas;
    add_fonts(atlas);
    return atlas_input_key(atlas, [](const void* data, int size) {
      return sha256({static_cast<const char*>(data), static_cast<std::size_t>(size)});
    });
  }();
  return key;
}

// The cache file as the input gives it.
std::string file_of(std::string_view input) {
  if (input.empty() || !(input[0] & 1)) return std::string(input.substr(input.empty() ? 0 : 1));
  const std::string_view payload = input.substr(1);
  const Sha256Digest key = fonts_key();
  const Sha256Digest sum = sha256(payload);
  const std::uint64_t length = payload.size();
  std::string file = "VTLATLAS";
  file.append(reinterpret_cast<const char*>(key.data()), key.size());
  file.append(reinterpret_cast<const char*>(&length), sizeof length);
  file.append(reinterpret_cast<const char*>(sum.data()), sum.size());
  file.append(payload);
  return file;
}

// Where the file is put for the reader: one per process, gone at exit.
struct Place {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("vtl-fuzz-font-cache." + std::to_string(::getpid()) + ".bin");
  ~Place() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  void put(const std::string& bytes) const {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    fuzz::check(fd >= 0, "the fuzz file can be written");
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      fuzz::check(n > 0, "the fuzz file is written whole");
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }
};

bool finite_within(float v, float reach) { return std::isfinite(v) && std::fabs(v) <= reach; }
bool unit(float v) { return v >= 0.0f && v <= 1.0f; }

void check_font(const ImFontAtlas& atlas, const ImFont& font, float size) {
  fuzz::check(font.FontSize == size, "a taken font has the size it was baked at");
  fuzz::check(finite_within(font.Ascent, size + 1) && finite_within(font.Descent, size + 1),
              "a taken font's ascent and descent are near its size");
  fuzz::check(font.MetricsTotalSurface >= 0 &&
                  font.MetricsTotalSurface <= static_cast<std::int64_t>(atlas.TexWidth) * atlas.TexHeight,
              "a taken font's surface fits the texture");
  const float reach = kGlyphReach * size;
  for (const ImFontGlyph& g : font.Glyphs) {
    fuzz::check(finite_within(g.AdvanceX, reach * IM_TABSIZE), "a taken glyph advances within reach");
    fuzz::check(finite_within(g.X0, reach) && finite_within(g.X1, reach) && finite_within(g.Y0, reach) &&
                    finite_within(g.Y1, reach) && g.X0 <= g.X1 && g.Y0 <= g.Y1,
                "a taken glyph's corners are in order and within reach");
    fuzz::check(unit(g.U0) && unit(g.V0) && unit(g.U1) && unit(g.V1) && g.U0 <= g.U1 && g.V0 <= g.V1,
                "a taken glyph's texels are in order and in the texture");
  }

  // What the toolkit then does with it: measure, wrap and draw.
  static const std::string sample = [] {
    std::string s = "\tWide\nlines ";
    for (int c = 0x20; c < 0x7F; ++c) s += static_cast<char>(c);
    return s + "\xc3\xa9\xe2\x86\x90\xf0\x9f\x8e\xae";
  }();
  const ImVec2 one = font.CalcTextSizeA(size, FLT_MAX, 0.0f, sample.c_str());
  const ImVec2 wrapped = font.CalcTextSizeA(size * 3, FLT_MAX, 40.0f, sample.c_str());
  fuzz::check(std::isfinite(one.x) && std::isfinite(one.y) && std::isfinite(wrapped.x) && std::isfinite(wrapped.y),
              "text in a taken font measures finite");
  ImDrawListSharedData shared;
  shared.TexUvWhitePixel = atlas.TexUvWhitePixel;
  shared.TexUvLines = atlas.TexUvLines;
  shared.FontSize = size;
  ImDrawList draw(&shared);
  draw._ResetForNewFrame();
  draw.PushClipRect({0, 0}, {4096, 4096});
  draw.PushTextureID(atlas.TexID);
  draw.AddText(&font, size, {10, 10}, IM_COL32_WHITE, sample.c_str(), nullptr, 200.0f);
  for (const ImDrawVert& v : draw.VtxBuffer)
    fuzz::check(std::isfinite(v.pos.x) && std::isfinite(v.pos.y) && unit(v.uv.x) && unit(v.uv.y),
                "text in a taken font is drawn at finite places from the texture");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Place place;
  place.put(file_of({reinterpret_cast<const char*>(data), size}));

  ImFontAtlas atlas;
  add_fonts(atlas);
  if (!restore_atlas_file(atlas, place.path, fonts_key())) {
    fuzz::check(!atlas.TexReady && !atlas.TexPixelsAlpha8 && atlas.CustomRects.empty(),
                "a refused file leaves the atlas");
    for (const ImFont* f : atlas.Fonts) fuzz::check(f->Glyphs.empty(), "a refused file adds no glyph");
    return 0;
  }
  fuzz::check(atlas.TexReady && atlas.TexPixelsAlpha8, "a taken file gives the texture");
  fuzz::check(atlas.TexWidth >= 512 && atlas.TexWidth <= 4096 && atlas.TexHeight > 0 && atlas.TexHeight <= 16384,
              "a taken texture has a side the build chooses");
  fuzz::check(unit(atlas.TexUvWhitePixel.x) && unit(atlas.TexUvWhitePixel.y), "the white pixel is in the texture");
  for (const ImVec4& l : atlas.TexUvLines)
    fuzz::check(unit(l.x) && unit(l.y) && unit(l.z) && unit(l.w), "the line texels are in the texture");
  fuzz::check(atlas.Fonts.Size == 2, "the fonts stay the ones added");
  for (int i = 0; i < atlas.Fonts.Size; ++i) check_font(atlas, *atlas.Fonts[i], kSizes[i]);
  return 0;
}
