#include "theme/font_cache.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace vtl {
namespace {

// Bumped whenever the layout below changes; part of the key.
constexpr std::uint32_t kFormat = 1;
constexpr char kMagic[8] = {'V', 'T', 'L', 'A', 'T', 'L', 'A', 'S'};
constexpr std::size_t kHeaderSize = sizeof kMagic + 32 + 8 + 32;
constexpr std::uint32_t kMaxSide = 16384;
constexpr int kLines = IM_DRAWLIST_TEX_LINES_WIDTH_MAX + 1;

template <typename T>
void put(std::string& out, T v) {
  static_assert(std::is_trivially_copyable_v<T>);
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Reads fixed-size values; once anything is missing every later read fails.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  template <typename T>
  T get() {
    T v{};
    if (!ok_ || bytes_.size() - pos_ < sizeof v) {
      ok_ = false;
      return v;
    }
    std::memcpy(&v, bytes_.data() + pos_, sizeof v);
    pos_ += sizeof v;
    return v;
  }
  float get_float() {
    const float v = get<float>();
    if (!std::isfinite(v)) ok_ = false;
    return v;
  }
  // True when `count` records of `size` bytes can still follow.
  bool room_for(std::uint64_t count, std::size_t size) {
    if (ok_ && count > (bytes_.size() - pos_) / size) ok_ = false;
    return ok_;
  }
  std::string_view rest() const { return bytes_.substr(pos_); }
  bool ok() const { return ok_; }
  void fail() { ok_ = false; }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

int font_index(const ImFontAtlas& atlas, const ImFont* font) {
  for (int i = 0; i < atlas.Fonts.Size; ++i)
    if (atlas.Fonts[i] == font) return i;
  return -1;
}

struct FontImage {
  float size = 0, ascent = 0, descent = 0;
  int surface = 0;
  std::vector<ImFontGlyph> glyphs;
};

struct AtlasImage {
  std::uint32_t width = 0, height = 0;
  ImVec2 white;
  ImVec4 lines[kLines];
  int pack_cursors = -1, pack_lines = -1;
  std::vector<ImFontAtlasCustomRect> rects;
  std::vector<int> rect_fonts;
  std::vector<FontImage> fonts;
  std::string_view pixels;
};

// What the build of one font of the atlas can give: its size, how far from
// the pen its glyphs can reach, and the characters it was asked for.
struct FontBounds {
  float size = 0;
  float reach = 0;
  std::vector<std::pair<char32_t, char32_t>> codepoints;  // sorted, closed

  bool has(char32_t c) const {
    auto it = std::upper_bound(codepoints.begin(), codepoints.end(), std::pair{c, char32_t(-1)});
    return it != codepoints.begin() && c <= std::prev(it)->second;
  }
};

std::vector<FontBounds> font_bounds(ImFontAtlas& atlas) {
  std::vector<FontBounds> out(static_cast<std::size_t>(atlas.Fonts.Size));
  for (const ImFontConfig& cfg : atlas.ConfigData) {
    const int i = font_index(atlas, cfg.DstFont);
    if (i < 0) continue;
    FontBounds& b = out[static_cast<std::size_t>(i)];
    if (!cfg.MergeMode) {
      // The build keeps whole pixels.
      b.size = std::trunc(cfg.SizePixels);
      b.reach = kGlyphReach * b.size;
    }
    for (const ImWchar* r = cfg.GlyphRanges ? cfg.GlyphRanges : atlas.GetGlyphRangesDefault(); r[0] && r[1]; r += 2)
      b.codepoints.emplace_back(r[0], r[1]);
  }
  // The lookup table copies the space into a tab; custom glyphs are the
  // atlas's own.
  for (FontBounds& b : out) b.codepoints.emplace_back(U'\t', U'\t');
  for (const ImFontAtlasCustomRect& r : atlas.CustomRects) {
    const int i = font_index(atlas, r.Font);
    if (i >= 0) out[static_cast<std::size_t>(i)].codepoints.emplace_back(r.GlyphID, r.GlyphID);
  }
  // Sorted and joined where they overlap (merged sources often ask for the
  // same characters again), so that a lookup needs only its neighbour.
  for (FontBounds& b : out) {
    auto& c = b.codepoints;
    std::sort(c.begin(), c.end());
    std::size_t kept = 0;
    for (const auto& r : c) {
      if (kept > 0 && r.first <= c[kept - 1].second)
        c[kept - 1].second = std::max(c[kept - 1].second, r.second);
      else
        c[kept++] = r;
    }
    c.resize(kept);
  }
  return out;
}

constexpr std::size_t kGlyphBytes = 4 + 9 * 4;
constexpr std::size_t kRectBytes = 4 * 2 + 4 + 3 * 4 + 4;

bool in_unit(float v) { return v >= 0.0f && v <= 1.0f; }
bool within(float v, float reach) { return v >= -reach && v <= reach; }

bool read_glyph(Reader& in, ImFontGlyph& g, const FontBounds& font) {
  const auto packed = in.get<std::uint32_t>();
  g.Colored = packed & 1u;
  g.Visible = (packed >> 1) & 1u;
  g.Codepoint = packed >> 2;
  g.AdvanceX = in.get_float();
  g.X0 = in.get_float();
  g.Y0 = in.get_float();
  g.X1 = in.get_float();
  g.Y1 = in.get_float();
  g.U0 = in.get_float();
  g.V0 = in.get_float();
  g.U1 = in.get_float();
  g.V1 = in.get_float();
  if (!in.ok() || (packed >> 2) > IM_UNICODE_CODEPOINT_MAX || !font.has(packed >> 2)) return false;
  // Corners and texels in order, all near the pen, all in the texture.
  const float r = font.reach;
  return g.X0 <= g.X1 && g.Y0 <= g.Y1 && within(g.X0, r) && within(g.X1, r) && within(g.Y0, r) &&
         within(g.Y1, r) && within(g.AdvanceX, r) && g.U0 <= g.U1 && g.V0 <= g.V1 && in_unit(g.U0) &&
         in_unit(g.V0) && in_unit(g.U1) && in_unit(g.V1);
}

// A side the build can give: the desired width, else one of its four; the
// height a power of two unless the atlas asks for none.
bool side_ok(const ImFontAtlas& atlas, std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
  const bool width_ok = atlas.TexDesiredWidth > 0 ? width == static_cast<std::uint32_t>(atlas.TexDesiredWidth)
                                                  : (width == 512 || width == 1024 || width == 2048 || width == 4096);
  const bool pow2 = (height & (height - 1)) == 0;
  return width_ok && (pow2 || (atlas.Flags & ImFontAtlasFlags_NoPowerOfTwoHeight));
}

// The payload, checked through: nothing in it can make the toolkit read
// outside the pixels or its tables, and every metric is one the build of
// these fonts could have given, so that text measures to finite sizes.
std::optional<AtlasImage> parse_payload(std::string_view payload, const ImFontAtlas& atlas,
                                        const std::vector<FontBounds>& bounds) {
  const int font_count = static_cast<int>(bounds.size());
  Reader in(payload);
  AtlasImage img;
  img.width = in.get<std::uint32_t>();
  img.height = in.get<std::uint32_t>();
  if (!side_ok(atlas, img.width, img.height)) return std::nullopt;
  img.white = {in.get_float(), in.get_float()};
  if (!in_unit(img.white.x) || !in_unit(img.white.y)) return std::nullopt;
  if (in.get<std::uint32_t>() != kLines) return std::nullopt;
  for (ImVec4& l : img.lines) {
    l = {in.get_float(), in.get_float(), in.get_float(), in.get_float()};
    if (!in_unit(l.x) || !in_unit(l.y) || !in_unit(l.z) || !in_unit(l.w)) return std::nullopt;
  }
  img.pack_cursors = in.get<std::int32_t>();
  img.pack_lines = in.get<std::int32_t>();

  const auto rect_count = in.get<std::uint32_t>();
  if (!in.room_for(rect_count, kRectBytes)) return std::nullopt;
  for (std::uint32_t i = 0; i < rect_count; ++i) {
    ImFontAtlasCustomRect r;
    r.Width = in.get<std::uint16_t>();
    r.Height = in.get<std::uint16_t>();
    r.X = in.get<std::uint16_t>();
    r.Y = in.get<std::uint16_t>();
    r.GlyphID = in.get<std::uint32_t>();
    r.GlyphAdvanceX = in.get_float();
    r.GlyphOffset = {in.get_float(), in.get_float()};
    const auto font = in.get<std::int32_t>();
    if (!in.ok() || font < -1 || font >= font_count || r.GlyphID > IM_UNICODE_CODEPOINT_MAX) return std::nullopt;
    if (r.IsPacked() && (r.X + r.Width > img.width || r.Y + r.Height > img.height)) return std::nullopt;
    img.rects.push_back(r);
    img.rect_fonts.push_back(font);
  }
  // The cursors' rectangle is always made, the lines' unless the atlas
  // bakes none; the toolkit takes both as packed.
  const auto packed_rect = [&](int id) {
    return id >= 0 && id < static_cast<int>(rect_count) && img.rects[static_cast<std::size_t>(id)].IsPacked();
  };
  if (!packed_rect(img.pack_cursors)) return std::nullopt;
  if (!packed_rect(img.pack_lines) && !(img.pack_lines == -1 && (atlas.Flags & ImFontAtlasFlags_NoBakedLines)))
    return std::nullopt;

  if (in.get<std::uint32_t>() != static_cast<std::uint32_t>(font_count)) return std::nullopt;
  const std::uint64_t area = std::uint64_t{img.width} * img.height;
  img.fonts.resize(static_cast<std::size_t>(font_count));
  for (std::size_t i = 0; i < img.fonts.size(); ++i) {
    FontImage& f = img.fonts[i];
    const FontBounds& b = bounds[i];
    f.size = in.get_float();
    f.ascent = in.get_float();
    f.descent = in.get_float();
    f.surface = in.get<std::int32_t>();
    // Ascent and descent part the size between them (the build rounds each
    // a pixel outwards).
    if (!in.ok() || f.size != b.size || !within(f.ascent, b.size + 1) || !within(f.descent, b.size + 1) ||
        f.surface < 0 || static_cast<std::uint64_t>(f.surface) > area)
      return std::nullopt;
    const auto glyphs = in.get<std::uint32_t>();
    // The toolkit's lookup needs a glyph and keeps 0xFFFF for "none".
    if (glyphs == 0 || glyphs >= 0xFFFF || !in.room_for(glyphs, kGlyphBytes)) return std::nullopt;
    f.glyphs.resize(glyphs);
    for (ImFontGlyph& g : f.glyphs)
      if (!read_glyph(in, g, b)) return std::nullopt;
  }
  if (!in.ok() || in.rest().size() != area) return std::nullopt;
  img.pixels = in.rest();
  return img;
}

void apply(ImFontAtlas& atlas, const AtlasImage& img) {
  // As the build does: sizes are whole pixels.
  for (ImFontConfig& cfg : atlas.ConfigData) cfg.SizePixels = static_cast<float>(static_cast<int>(cfg.SizePixels));
  atlas.ClearTexData();
  atlas.TexWidth = static_cast<int>(img.width);
  atlas.TexHeight = static_cast<int>(img.height);
  atlas.TexUvScale = ImVec2(1.0f / atlas.TexWidth, 1.0f / atlas.TexHeight);
  atlas.TexUvWhitePixel = img.white;
  for (int i = 0; i < kLines; ++i) atlas.TexUvLines[i] = img.lines[i];
  atlas.CustomRects.clear();
  for (std::size_t i = 0; i < img.rects.size(); ++i) {
    ImFontAtlasCustomRect r = img.rects[i];
    r.Font = img.rect_fonts[i] < 0 ? nullptr : atlas.Fonts[img.rect_fonts[i]];
    atlas.CustomRects.push_back(r);
  }
  atlas.PackIdMouseCursors = img.pack_cursors;
  atlas.PackIdLines = img.pack_lines;
  atlas.TexPixelsAlpha8 = static_cast<unsigned char*>(IM_ALLOC(img.pixels.size()));
  std::memcpy(atlas.TexPixelsAlpha8, img.pixels.data(), img.pixels.size());

  for (int i = 0; i < atlas.Fonts.Size; ++i) {
    ImFont* font = atlas.Fonts[i];
    const FontImage& f = img.fonts[static_cast<std::size_t>(i)];
    font->ClearOutputData();
    font->FontSize = f.size;
    font->Ascent = f.ascent;
    font->Descent = f.descent;
    font->ContainerAtlas = &atlas;
    font->Glyphs.resize(static_cast<int>(f.glyphs.size()));
    std::memcpy(font->Glyphs.Data, f.glyphs.data(), f.glyphs.size() * sizeof(ImFontGlyph));
    font->MetricsTotalSurface = f.surface;
    font->BuildLookupTable();
  }
  atlas.TexReady = true;
}

template <typename T>
void mix(Sha256& h, T v) {
  static_assert(std::is_trivially_copyable_v<T>);
  h.update(&v, sizeof v);
}

}  // namespace

Sha256Digest atlas_input_key(const ImFontAtlas& atlas, const FontDigestFn& font_digest) {
  Sha256 h;
  h.update("vtl font atlas");
  mix(h, kFormat);
  mix(h, std::uint32_t{0x01020304});  // byte order
  mix(h, IMGUI_VERSION_NUM);
  mix(h, sizeof(ImWchar));
  mix(h, sizeof(ImFontGlyph));
  mix(h, atlas.Flags);
  mix(h, atlas.TexDesiredWidth);
  mix(h, atlas.TexGlyphPadding);
  mix(h, atlas.FontBuilderIO != nullptr);
  mix(h, atlas.Fonts.Size);
  mix(h, atlas.ConfigData.Size);
  for (const ImFontConfig& c : atlas.ConfigData) {
    const Sha256Digest bytes = font_digest(c.FontData, c.FontDataSize);
    h.update(bytes.data(), bytes.size());
    mix(h, c.FontDataSize);
    mix(h, c.FontNo);
    mix(h, c.SizePixels);
    mix(h, c.OversampleH);
    mix(h, c.OversampleV);
    mix(h, c.PixelSnapH);
    mix(h, c.GlyphExtraSpacing);
    mix(h, c.GlyphOffset);
    mix(h, c.GlyphMinAdvanceX);
    mix(h, c.GlyphMaxAdvanceX);
    mix(h, c.MergeMode);
    mix(h, c.FontBuilderFlags);
    mix(h, c.RasterizerMultiply);
    mix(h, c.RasterizerDensity);
    mix(h, c.EllipsisChar);
    mix(h, font_index(atlas, c.DstFont));
    const ImWchar* r = c.GlyphRanges ? c.GlyphRanges : const_cast<ImFontAtlas&>(atlas).GetGlyphRangesDefault();
    for (; *r; ++r) mix(h, *r);
    mix(h, ImWchar{0});
  }
  return h.finish();
}

std::string serialize_atlas(const ImFontAtlas& atlas, const Sha256Digest& key) {
  std::string p;
  put(p, static_cast<std::uint32_t>(atlas.TexWidth));
  put(p, static_cast<std::uint32_t>(atlas.TexHeight));
  put(p, atlas.TexUvWhitePixel.x);
  put(p, atlas.TexUvWhitePixel.y);
  put(p, static_cast<std::uint32_t>(kLines));
  for (const ImVec4& l : atlas.TexUvLines) {
    put(p, l.x);
    put(p, l.y);
    put(p, l.z);
    put(p, l.w);
  }
  put(p, static_cast<std::int32_t>(atlas.PackIdMouseCursors));
  put(p, static_cast<std::int32_t>(atlas.PackIdLines));
  put(p, static_cast<std::uint32_t>(atlas.CustomRects.Size));
  for (const ImFontAtlasCustomRect& r : atlas.CustomRects) {
    put(p, r.Width);
    put(p, r.Height);
    put(p, r.X);
    put(p, r.Y);
    put(p, r.GlyphID);
    put(p, r.GlyphAdvanceX);
    put(p, r.GlyphOffset.x);
    put(p, r.GlyphOffset.y);
    put(p, static_cast<std::int32_t>(r.Font ? font_index(atlas, r.Font) : -1));
  }
  put(p, static_cast<std::uint32_t>(atlas.Fonts.Size));
  for (const ImFont* f : atlas.Fonts) {
    put(p, f->FontSize);
    put(p, f->Ascent);
    put(p, f->Descent);
    put(p, static_cast<std::int32_t>(f->MetricsTotalSurface));
    put(p, static_cast<std::uint32_t>(f->Glyphs.Size));
    for (const ImFontGlyph& g : f->Glyphs) {
      put(p, static_cast<std::uint32_t>(g.Colored | (g.Visible << 1) | (g.Codepoint << 2)));
      for (float v : {g.AdvanceX, g.X0, g.Y0, g.X1, g.Y1, g.U0, g.V0, g.U1, g.V1}) put(p, v);
    }
  }
  p.append(reinterpret_cast<const char*>(atlas.TexPixelsAlpha8),
           static_cast<std::size_t>(atlas.TexWidth) * static_cast<std::size_t>(atlas.TexHeight));

  std::string out(kMagic, sizeof kMagic);
  out.append(reinterpret_cast<const char*>(key.data()), key.size());
  put(out, static_cast<std::uint64_t>(p.size()));
  const Sha256Digest sum = sha256(p);
  out.append(reinterpret_cast<const char*>(sum.data()), sum.size());
  out += p;
  return out;
}

namespace {

// A cache file read in place (it is replaced by a rename, never rewritten
// where it stands): no copy of its megabytes on the heap. Only a regular
// file counts, and opening never waits: a pipe, a device, a socket or a
// folder at the place is no cache, and neither is a link (the file there is
// only ever one this program renamed into place).
class MappedFile {
 public:
  explicit MappedFile(const std::filesystem::path& p) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      void* m = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (m != MAP_FAILED) {
        data_ = m;
        size_ = static_cast<std::size_t>(st.st_size);
      }
    }
    ::close(fd);
  }
  ~MappedFile() {
    if (data_) ::munmap(data_, size_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace

bool restore_atlas_file(ImFontAtlas& atlas, const std::filesystem::path& file, const Sha256Digest& key) {
  const MappedFile cached(file);
  return !cached.bytes().empty() && restore_atlas(atlas, cached.bytes(), key);
}

bool restore_atlas(ImFontAtlas& atlas, std::string_view bytes, const Sha256Digest& key) {
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
  if (std::memcmp(bytes.data() + sizeof kMagic, key.data(), key.size()) != 0) return false;
  std::uint64_t size = 0;
  std::memcpy(&size, bytes.data() + sizeof kMagic + 32, sizeof size);
  const std::string_view payload = bytes.substr(kHeaderSize);
  if (size != payload.size()) return false;
  if (std::memcmp(bytes.data() + sizeof kMagic + 40, sha256(payload).data(), 32) != 0) return false;
  if (atlas.Fonts.empty() || atlas.Locked) return false;
  const std::optional<AtlasImage> img = parse_payload(payload, atlas, font_bounds(atlas));
  if (!img) return false;
  apply(atlas, *img);
  return true;
}

}  // namespace vtl
