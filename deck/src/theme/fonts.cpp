#include "theme/fonts.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "theme/font_cache.hpp"
#include "theme/font_chain.hpp"
#include "util/paths.hpp"

extern "C" {
extern const unsigned char vtl_font_archivo_begin[], vtl_font_archivo_end[];
extern const unsigned char vtl_font_material_begin[], vtl_font_material_end[];
extern const unsigned char vtl_font_jetbrains_begin[], vtl_font_jetbrains_end[];
extern const unsigned char vtl_font_noto_emoji_begin[], vtl_font_noto_emoji_end[];
extern const unsigned char vtl_font_archivo_sha256[32], vtl_font_material_sha256[32];
extern const unsigned char vtl_font_jetbrains_sha256[32], vtl_font_noto_emoji_sha256[32];
}

namespace vtl {
namespace {

constexpr char32_t kIconList[] = {
#include "theme/icon_codepoints.inc"
};

std::span<const unsigned char> blob(const unsigned char* b, const unsigned char* e) {
  return {b, static_cast<size_t>(e - b)};
}

Sha256Digest digest_of(const unsigned char (&d)[32]) {
  Sha256Digest out;
  std::copy(std::begin(d), std::end(d), out.begin());
  return out;
}

// Text blocks every text font contributes to: Latin with Latin-1 and
// Extended-A, Greek, Cyrillic, punctuation, currency, arrows.
constexpr ImWchar kTextRanges[] = {0x0020, 0x017F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2000, 0x206F,
                                   0x20A0, 0x20BF, 0x2116, 0x2122, 0x2190, 0x2199, 0x2212, 0x2212, 0};
// Large text (headings) needs fewer blocks, huge text (clock digits) only
// ASCII; keeps the atlas small.
constexpr ImWchar kLargeTextRanges[] = {0x0020, 0x017F, 0x0400, 0x045F, 0x2010, 0x203A, 0};
constexpr ImWchar kHugeTextRanges[] = {0x0020, 0x007E, 0};
constexpr float kHugeSize = 60.0f;
// Symbols and emoji drawn from the emoji font when the text font lacks them.
constexpr ImWchar kEmojiRanges[] = {0x2600, 0x27BF, 0x1F300, 0x1F64F, 0x1F680, 0x1F6FF, 0x1F900, 0x1F9FF, 0};
// Sizes above this get fewer text blocks.
constexpr float kLargeSize = 34.0f;

const std::vector<ImWchar>& icon_ranges() {
  static const std::vector<ImWchar> ranges = glyph_ranges(kIconList);
  return ranges;
}

// Emoji are baked into the body and small text styles and one larger size of
// each text family; other sizes borrow them when the widget kit draws.
bool carries_emoji(FontFamily family, float size, float text_scale) {
  float scaled = family == FontFamily::Monospace ? 13.5f * text_scale : 16.0f * text_scale;
  float other = family == FontFamily::Monospace ? 16.0f : 20.0f;
  return size == std::ceil(scaled - 0.01f) || size == other ||
         (family == FontFamily::Proportional && size == std::ceil(13.0f * text_scale - 0.01f));
}

const ImWchar* ranges_for(FontFamily family, std::string_view key, float size, float text_scale) {
  if (family == FontFamily::Material) return key == "material" ? icon_ranges().data() : kHugeTextRanges;
  if (key == "noto-emoji") return carries_emoji(family, size, text_scale) ? kEmojiRanges : nullptr;
  if (size > kHugeSize) return kHugeTextRanges;
  return size > kLargeSize ? kLargeTextRanges : kTextRanges;
}

// The whole file in one read; false when it cannot be read or is empty.
template <typename Bytes>
bool read_whole(const std::filesystem::path& p, Bytes& out) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) return false;
  const std::uintmax_t size = std::filesystem::file_size(p, ec);
  if (ec || size == 0) return false;
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  Bytes data(static_cast<std::size_t>(size), 0);
  if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size))) return false;
  out = std::move(data);
  return true;
}

struct BakedFont {
  float size;
  ImFont* font;
};

// Characters added to one font of a family at one baked size.
struct AddedGlyphs {
  FontFamily family;
  float size;
  std::string key;
  std::vector<char32_t> glyphs;  // ascending
  std::vector<ImWchar> ranges;   // the start-up ranges and these, while baked
};

struct NotedGlyph {
  FontFamily family;
  float size;
  char32_t c;
  auto operator<=>(const NotedGlyph&) const = default;
};

// Characters seen drawn with the fallback glyph, and what became of them.
struct GlyphDemand {
  std::vector<NotedGlyph> noted;  // in the frame being drawn
  std::array<std::vector<bool>, 3> absent;  // by family and code point; sized when first needed
  std::vector<AddedGlyphs> added;
  std::size_t added_count = 0;
  float added_area = 0.0f;
  std::size_t lookups = 0;
  bool full = false;
};

constexpr std::size_t kMaxNotedPerFrame = 4096;
constexpr char32_t kLastCodePoint = 0x10FFFF;

struct FontSet {
  FontDefinitions defs;
  FontRaster raster;
  std::filesystem::path cache_file;  // none when empty
  std::map<const void*, Sha256Digest> digests;  // of the font bytes, by address
  std::array<std::vector<BakedFont>, 3> baked;
  std::unique_ptr<FontChain> chain;  // made when first needed
  GlyphDemand demand;
};

// One font set per atlas; the atlas points at the font bytes it holds.
std::mutex g_sets_mutex;
std::map<const ImFontAtlas*, std::unique_ptr<FontSet>> g_sets;

FontSet* set_of(const ImFontAtlas* atlas) {
  if (!atlas || !atlas->UserData) return nullptr;
  std::lock_guard lock(g_sets_mutex);
  auto it = g_sets.find(atlas);
  return it != g_sets.end() && it->second.get() == atlas->UserData ? it->second.get() : nullptr;
}

// The toolkit's built-in font, unpacked once and shared by every size.
std::mutex g_toolkit_font_mutex;
std::vector<unsigned char> g_toolkit_font;

// The atlas unpacks its built-in font for every size it is added at; the
// sizes share one copy that the atlas does not own.
void share_toolkit_font(ImFontConfig& cfg) {
  if (!cfg.FontDataOwnedByAtlas || !cfg.FontData) return;
  std::lock_guard lock(g_toolkit_font_mutex);
  const auto* data = static_cast<const unsigned char*>(cfg.FontData);
  if (g_toolkit_font.empty()) g_toolkit_font.assign(data, data + cfg.FontDataSize);
  if (g_toolkit_font.size() != static_cast<std::size_t>(cfg.FontDataSize)) return;
  IM_FREE(cfg.FontData);
  cfg.FontData = g_toolkit_font.data();
  cfg.FontDataOwnedByAtlas = false;
}

AddedGlyphs* added_to(GlyphDemand& d, FontFamily family, float size, std::string_view key) {
  for (AddedGlyphs& a : d.added)
    if (a.family == family && a.size == size && a.key == key) return &a;
  return nullptr;
}

bool is_added(const GlyphDemand& d, const NotedGlyph& n) {
  for (const AddedGlyphs& a : d.added)
    if (a.family == n.family && a.size == n.size && std::binary_search(a.glyphs.begin(), a.glyphs.end(), n.c))
      return true;
  return false;
}

bool is_absent(const GlyphDemand& d, FontFamily family, char32_t c) {
  const std::vector<bool>& bits = d.absent[static_cast<size_t>(family)];
  return c < bits.size() && bits[c];
}

// The chain lookup, remembering a character no font has.
bool look_up(FontSet& set, FontFamily family, char32_t c, std::optional<std::string_view>& key) {
  GlyphDemand& d = set.demand;
  if (c > kLastCodePoint || is_absent(d, family, c)) return false;
  if (!set.chain) set.chain = std::make_unique<FontChain>(set.defs);
  ++d.lookups;
  key = set.chain->first_with(family, c);
  if (key) return true;
  std::vector<bool>& bits = d.absent[static_cast<size_t>(family)];
  if (bits.empty()) bits.resize(kLastCodePoint + 1);
  bits[c] = true;
  return false;
}

// The noted characters that some font of their family has, added within
// the bounds. True when any was.
bool take_noted(FontSet& set) {
  GlyphDemand& d = set.demand;
  if (d.noted.empty()) return false;
  std::vector<NotedGlyph> noted = std::move(d.noted);
  d.noted.clear();
  std::sort(noted.begin(), noted.end());
  noted.erase(std::unique(noted.begin(), noted.end()), noted.end());
  bool any = false;
  for (const NotedGlyph& n : noted) {
    // Added already: the bake did not give it after all; not tried again.
    if (is_added(d, n)) continue;
    std::optional<std::string_view> key;
    if (!look_up(set, n.family, n.c, key)) continue;
    const float cell = (n.size + 2.0f) * (n.size + 2.0f);
    if (d.added_count >= kMaxAddedGlyphs || d.added_area + cell > kMaxAddedGlyphArea) {
      d.full = true;
      break;
    }
    AddedGlyphs* a = added_to(d, n.family, n.size, *key);
    if (!a) a = &d.added.emplace_back(AddedGlyphs{n.family, n.size, std::string(*key), {}, {}});
    a->glyphs.insert(std::upper_bound(a->glyphs.begin(), a->glyphs.end(), n.c), n.c);
    ++d.added_count;
    d.added_area += cell;
    any = true;
  }
  return any;
}

// The start-up ranges of a font, with the characters added to it.
const ImWchar* ranges_with_added(FontSet& set, FontFamily family, std::string_view key, float size) {
  const ImWchar* base = ranges_for(family, key, size, set.raster.text_scale);
  AddedGlyphs* a = added_to(set.demand, family, size, key);
  if (!a) return base;
  a->ranges.clear();
  for (const ImWchar* r = base; r && *r; ++r) a->ranges.push_back(*r);
  for (char32_t c : a->glyphs) a->ranges.insert(a->ranges.end(), {static_cast<ImWchar>(c), static_cast<ImWchar>(c)});
  a->ranges.push_back(0);
  return a->ranges.data();
}

ImFont* bake_family(ImFontAtlas* atlas, FontSet& set, FontFamily family, float size) {
  return add_family_font(atlas, set.defs, family, size, set.raster.zoom,
                         [&](std::string_view key) { return ranges_with_added(set, family, key, size); });
}

Sha256Digest font_digest(FontSet& set, const void* data, int size) {
  auto it = set.digests.find(data);
  if (it == set.digests.end())
    it = set.digests.emplace(data, sha256({static_cast<const char*>(data), static_cast<std::size_t>(size)})).first;
  return it->second;
}

// The atlas from the cache file when it holds this very bake; else built,
// and the cache file rewritten.
// A bake with added characters is neither read from nor written to the
// cache: the next start bakes without them.
void build_or_restore(ImFontAtlas* atlas, FontSet& set) {
  if (set.cache_file.empty() || set.demand.added_count > 0) {
    atlas->Build();
    return;
  }
  const Sha256Digest key =
      atlas_input_key(*atlas, [&set](const void* data, int size) { return font_digest(set, data, size); });
  if (restore_atlas_file(*atlas, set.cache_file, key)) return;
  if (!atlas->Build() || !atlas->TexPixelsAlpha8) return;
  // A folder at the cache's place is not ours to remove, and nothing can be
  // renamed over it: this atlas is baked on every start instead.
  std::error_code ec;
  if (std::filesystem::is_directory(std::filesystem::symlink_status(set.cache_file, ec))) return;
  // A cache that cannot be written only costs the next start its time.
  (void)write_file_private(set.cache_file, serialize_atlas(*atlas, key));
}

// The smallest baked size of the family not below `size`, else the largest.
ImFont* baked_font(const FontSet& set, FontFamily family, float size) {
  const auto& list = set.baked[static_cast<size_t>(family)];
  if (list.empty()) return nullptr;
  for (const BakedFont& b : list)
    if (b.size >= size - 0.01f) return b.font;
  return list.back().font;
}

// Body text of the proportional family is the toolkit's default font.
ImFont* default_font(const FontSet& set) {
  return baked_font(set, FontFamily::Proportional, 16.0f * set.raster.text_scale);
}

// Needs no context: the atlas may be one that no context has yet.
std::atomic<std::uint64_t> g_bakes{0};

void bake_atlas(ImFontAtlas* atlas, FontSet& set) {
  g_bakes.fetch_add(1, std::memory_order_relaxed);
  atlas->Clear();
  // As tall as the glyphs need: a power of two would leave up to half of
  // the texture (and of the cache file) empty.
  atlas->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  for (auto& b : set.baked) b.clear();
  for (FontFamily f : {FontFamily::Proportional, FontFamily::Monospace, FontFamily::Material}) {
    for (float size : baked_sizes(f, set.raster.text_scale)) {
      if (ImFont* font = bake_family(atlas, set, f, size))
        set.baked[static_cast<size_t>(f)].push_back({size, font});
    }
  }
  build_or_restore(atlas, set);
  atlas->UserData = &set;
}

void bake(ImGuiContext* ctx, FontSet& set) {
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx);
  bake_atlas(ImGui::GetIO().Fonts, set);
  ImGui::GetIO().FontDefault = default_font(set);
  ImGui::SetCurrentContext(prev);
}

float clamp_raster(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 1.0f; }

// The atlas is rasterised at the zoom rounded up to a quarter, so that a
// zoom slider being dragged rebakes a few times, not in every frame.
FontRaster sane(FontRaster r) {
  r.zoom = std::ceil(clamp_raster(r.zoom, 0.25f, 4.0f) * 4.0f - 0.001f) / 4.0f;
  r.text_scale = clamp_raster(r.text_scale, 0.5f, 2.0f);
  return r;
}

// Two rasters bake the same atlas when the zoom and every baked size agree.
bool same_bake(const FontRaster& a, const FontRaster& b) {
  if (a.zoom != b.zoom) return false;
  for (FontFamily f : {FontFamily::Proportional, FontFamily::Monospace, FontFamily::Material})
    if (baked_sizes(f, a.text_scale) != baked_sizes(f, b.text_scale)) return false;
  return true;
}

// A new set for `atlas`, in place of any it had.
FontSet& new_set(const ImFontAtlas* atlas, FontDefinitions defs, const FontRaster& raster,
                 const std::filesystem::path& cache_file) {
  auto set = std::make_unique<FontSet>();
  set->defs = std::move(defs);
  set->raster = sane(raster);
  set->cache_file = cache_file;
  // The embedded fonts come with their digests: keying a cached atlas reads
  // none of their bytes.
  for (const EmbeddedFont& e : embedded_fonts()) set->digests.emplace(e.bytes.data(), e.digest);
  FontSet& raw = *set;
  std::lock_guard lock(g_sets_mutex);
  g_sets[atlas] = std::move(set);
  return raw;
}

}  // namespace

ImFont* add_family_font(ImFontAtlas* atlas, const FontDefinitions& defs, FontFamily family, float size,
                        float density, const std::function<const ImWchar*(std::string_view key)>& ranges_of) {
  ImFont* font = nullptr;
  for (const std::string& key : defs.family(family)) {
    const FontData* data = defs.find(key);
    const ImWchar* ranges = ranges_of(key);
    if (!data || !ranges) continue;
    ImFontConfig cfg;
    cfg.MergeMode = font != nullptr;
    cfg.RasterizerDensity = density;
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    cfg.SizePixels = size;
    cfg.GlyphRanges = ranges;
    std::snprintf(cfg.Name, sizeof cfg.Name, "%s %.1fpx", key.c_str(), size);
    ImFont* f;
    if (key == kToolkitDefaultFontKey) {
      f = atlas->AddFontDefault(&cfg);
      share_toolkit_font(atlas->ConfigData.back());
    } else {
      // Handed over as owned so that the atlas takes the bytes without a
      // copy of its own (one per size), then marked as not its own: they
      // outlive it in the font set.
      cfg.FontDataOwnedByAtlas = true;
      f = atlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(data->bytes.data()),
                                      static_cast<int>(data->bytes.size()), size, &cfg, ranges);
      atlas->ConfigData.back().FontDataOwnedByAtlas = false;
    }
    if (!font) font = f;
  }
  return font;
}

std::vector<ImWchar> glyph_ranges(std::span<const char32_t> glyphs) {
  std::vector<ImWchar> r;
  for (char32_t cp : glyphs) {
    r.push_back(static_cast<ImWchar>(cp));
    r.push_back(static_cast<ImWchar>(cp));
  }
  r.push_back(0);
  return r;
}

const FontData* FontDefinitions::find(std::string_view key) const {
  for (const FontData& f : fonts)
    if (f.key == key) return &f;
  return nullptr;
}

const std::vector<std::string>& FontDefinitions::family(FontFamily f) const {
  switch (f) {
    case FontFamily::Monospace: return monospace;
    case FontFamily::Material: return material;
    case FontFamily::Proportional: break;
  }
  return proportional;
}

std::span<const EmbeddedFont> embedded_fonts() {
  static const std::array<EmbeddedFont, 4> fonts = {{
      {"archivo", blob(vtl_font_archivo_begin, vtl_font_archivo_end), digest_of(vtl_font_archivo_sha256)},
      {"material", blob(vtl_font_material_begin, vtl_font_material_end), digest_of(vtl_font_material_sha256)},
      {"jetbrains", blob(vtl_font_jetbrains_begin, vtl_font_jetbrains_end), digest_of(vtl_font_jetbrains_sha256)},
      {"noto-emoji", blob(vtl_font_noto_emoji_begin, vtl_font_noto_emoji_end),
       digest_of(vtl_font_noto_emoji_sha256)},
  }};
  return fonts;
}

std::span<const char32_t> icon_codepoints() { return kIconList; }

SystemFontPaths default_system_font_paths() {
  return {
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
       "/usr/share/fonts/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf",
       "/usr/share/fonts/noto/NotoSansSymbols2-Regular.ttf",
       "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "/usr/share/fonts/TTF/DejaVuSansMono.ttf",
       "/usr/share/fonts/dejavu/DejaVuSansMono.ttf"},
  };
}

FontDefinitions build_font_definitions(const SystemFontPaths& paths) {
  FontDefinitions defs;
  // The toolkit's defaults: its built-in font in both families.
  defs.fonts.push_back({std::string(kToolkitDefaultFontKey), {}, {}});
  defs.proportional = {std::string(kToolkitDefaultFontKey)};
  defs.monospace = {std::string(kToolkitDefaultFontKey)};

  for (const EmbeddedFont& e : embedded_fonts()) defs.fonts.push_back({std::string(e.key), e.bytes, {}});

  std::vector<std::string> found;
  auto try_system = [&](const char* key, const std::vector<std::filesystem::path>& candidates) {
    for (const auto& p : candidates) {
      FontData d{key, {}, {}};
      if (!read_whole(p, d.owned)) continue;
      d.bytes = d.owned;
      defs.fonts.push_back(std::move(d));
      found.push_back(key);
      return;
    }
  };
  try_system("system-sans", paths.sans);
  try_system("system-mono", paths.mono);

  defs.proportional.insert(defs.proportional.begin(), {"archivo", "noto-emoji"});
  defs.monospace.insert(defs.monospace.begin(), {"jetbrains", "noto-emoji"});
  for (const std::string& k : found) {
    defs.proportional.push_back(k);
    defs.monospace.push_back(k);
  }
  defs.material = {"material", "archivo"};
  return defs;
}

std::vector<float> baked_sizes(FontFamily family, float text_scale) {
  std::vector<float> sizes;
  switch (family) {
    case FontFamily::Proportional:
      // A ladder for the widget kit's own sizes, then the text styles (Small,
      // Button, Body, Heading).
      sizes = {11.0f, 13.0f, 17.0f, 20.0f, 24.0f, 28.0f, 40.0f};
      for (float s : {13.0f, 15.0f, 16.0f, 30.0f}) sizes.push_back(s * text_scale);
      break;
    case FontFamily::Monospace:
      sizes = {11.0f, 16.0f, 24.0f, 48.0f, 92.0f};
      sizes.push_back(13.5f * text_scale);
      break;
    case FontFamily::Material:
      sizes = {14.0f, 17.0f, 21.0f, 26.0f, 34.0f, 52.0f};
      break;
  }
  // The toolkit bakes whole pixel sizes; a fraction draws from the next one up.
  for (float& s : sizes) s = std::ceil(s - 0.01f);
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

std::filesystem::path font_atlas_cache_path() { return cache_dir() / "fonts" / "atlas.bin"; }

void install_fonts(ImGuiContext* ctx, const FontRaster& raster, const std::filesystem::path& cache_file) {
  install_fonts(ctx, build_font_definitions(), raster, cache_file);
}

void install_fonts(ImGuiContext* ctx, FontDefinitions defs, const FontRaster& raster,
                   const std::filesystem::path& cache_file) {
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx);
  ImFontAtlas* fonts = ImGui::GetIO().Fonts;
  ImGui::SetCurrentContext(prev);

  bake(ctx, new_set(fonts, std::move(defs), raster, cache_file));
}

ImFontAtlas* prepare_font_atlas(const FontRaster& raster, const std::filesystem::path& cache_file) {
  ImFontAtlas* atlas = IM_NEW(ImFontAtlas)();
  bake_atlas(atlas, new_set(atlas, build_font_definitions(), raster, cache_file));
  return atlas;
}

bool use_prepared_fonts(ImGuiContext* ctx, const FontRaster& raster) {
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx);
  ImGuiIO& io = ImGui::GetIO();
  const FontSet* set = set_of(io.Fonts);
  const bool fits = set && io.Fonts->IsBuilt() && set->raster == sane(raster);
  if (fits) io.FontDefault = default_font(*set);
  ImGui::SetCurrentContext(prev);
  return fits;
}

bool update_fonts(ImGuiContext* ctx, const FontRaster& raster) {
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx);
  FontSet* set = set_of(ImGui::GetIO().Fonts);
  ImGui::SetCurrentContext(prev);
  FontRaster want = sane(raster);
  if (!set) {
    install_fonts(ctx, want);
    return true;
  }
  const bool added = take_noted(*set);
  if (!added && same_bake(set->raster, want)) return false;
  set->raster = want;
  bake(ctx, *set);
  return true;
}

bool note_missing_glyph(FontFamily family, float baked_size, char32_t c) {
  if (!ImGui::GetCurrentContext()) return false;
  FontSet* set = set_of(ImGui::GetIO().Fonts);
  if (!set) return false;
  GlyphDemand& d = set->demand;
  if (d.full || c > kLastCodePoint || is_absent(d, family, c) || d.noted.size() >= kMaxNotedPerFrame) return false;
  d.noted.push_back({family, baked_size, c});
  return true;
}

bool chain_has_glyph(FontFamily family, char32_t c) {
  if (!ImGui::GetCurrentContext()) return false;
  FontSet* set = set_of(ImGui::GetIO().Fonts);
  std::optional<std::string_view> key;
  return set && look_up(*set, family, c, key);
}

std::uint64_t font_bakes() { return g_bakes.load(std::memory_order_relaxed); }

GlyphDemandStats glyph_demand_stats() {
  if (!ImGui::GetCurrentContext()) return {};
  const FontSet* set = set_of(ImGui::GetIO().Fonts);
  if (!set) return {};
  return {set->demand.added_count, set->demand.lookups, set->demand.added_area};
}

SizedFont font_for(FontFamily family, float size) {
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  if (!ctx) return {};
  FontSet* set = set_of(ImGui::GetIO().Fonts);
  ImFont* baked = set ? baked_font(*set, family, size) : nullptr;
  return {baked ? baked : ImGui::GetFont(), size};
}

const FontDefinitions* installed_font_definitions() {
  if (!ImGui::GetCurrentContext()) return nullptr;
  const FontSet* set = set_of(ImGui::GetIO().Fonts);
  return set ? &set->defs : nullptr;
}

float largest_baked_size(FontFamily family) {
  if (!ImGui::GetCurrentContext()) return 0.0f;
  const FontSet* set = set_of(ImGui::GetIO().Fonts);
  if (!set || set->baked[static_cast<size_t>(family)].empty()) return 0.0f;
  return set->baked[static_cast<size_t>(family)].back().size;
}

ImFont* font_with_glyph(FontFamily family, float size, char32_t c) {
  if (!ImGui::GetCurrentContext()) return nullptr;
  FontSet* set = set_of(ImGui::GetIO().Fonts);
  if (!set) return nullptr;
  const auto& list = set->baked[static_cast<size_t>(family)];
  ImFont* below = nullptr;
  for (const BakedFont& b : list) {
    if (!b.font->FindGlyphNoFallback(static_cast<ImWchar>(c))) continue;
    if (b.size >= size - 0.01f) return b.font;
    below = b.font;
  }
  return below;
}

float text_width(FontFamily family, float size, std::string_view text) {
  SizedFont f = font_for(family, size);
  if (!f.font) return 0.0f;
  return f.font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
}

}  // namespace vtl
