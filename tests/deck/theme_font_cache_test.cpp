// The baked atlas kept in the cache folder: what is read back draws exactly
// what a fresh bake draws, and a cache that is not this bake's is never used
// but baked anew and replaced.
#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_env.hpp"
#include "theme/font_cache.hpp"
#include "theme/fonts.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;

// A context with an atlas of its own, fonts installed with a cache file.
class OwnAtlas {
 public:
  OwnAtlas(FontDefinitions defs, const FontRaster& raster, const fs::path& cache) {
    ImGuiContext* prev = ImGui::GetCurrentContext();
    ctx_ = ImGui::CreateContext();
    install_fonts(ctx_, std::move(defs), raster, cache);
    ImGui::SetCurrentContext(prev);
  }
  // A context made with an atlas prepared before it, which it then owns.
  explicit OwnAtlas(ImFontAtlas* prepared) {
    ImGuiContext* prev = ImGui::GetCurrentContext();
    ctx_ = ImGui::CreateContext(prepared);
    ctx_->FontAtlasOwnedByContext = true;
    ImGui::SetCurrentContext(prev);
  }
  ~OwnAtlas() { ImGui::DestroyContext(ctx_); }
  OwnAtlas(const OwnAtlas&) = delete;
  OwnAtlas& operator=(const OwnAtlas&) = delete;
  ImGuiContext* ctx() const { return ctx_; }
  ImFontAtlas& atlas() const {
    ImGuiContext* prev = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(ctx_);
    ImFontAtlas* a = ImGui::GetIO().Fonts;
    ImGui::SetCurrentContext(prev);
    return *a;
  }

 private:
  ImGuiContext* ctx_ = nullptr;
};

// The toolkit's built-in font alone: bakes in moments, so that every damaged
// cache below can be rebaked.
FontDefinitions small_definitions() {
  FontDefinitions defs;
  defs.fonts.push_back({std::string(kToolkitDefaultFontKey), {}, {}});
  defs.proportional = {std::string(kToolkitDefaultFontKey)};
  defs.monospace = {std::string(kToolkitDefaultFontKey)};
  return defs;
}

bool same_glyph(const ImFontGlyph& a, const ImFontGlyph& b) {
  return a.Codepoint == b.Codepoint && a.Visible == b.Visible && a.Colored == b.Colored &&
         a.AdvanceX == b.AdvanceX && a.X0 == b.X0 && a.Y0 == b.Y0 && a.X1 == b.X1 && a.Y1 == b.Y1 && a.U0 == b.U0 &&
         a.V0 == b.V0 && a.U1 == b.U1 && a.V1 == b.V1;
}

template <typename T>
bool same_vector(const ImVector<T>& a, const ImVector<T>& b) {
  return a.Size == b.Size && (a.Size == 0 || std::memcmp(a.Data, b.Data, sizeof(T) * a.Size) == 0);
}

// Everything the toolkit reads when it draws text and shapes.
void expect_same_atlas(const ImFontAtlas& got, const ImFontAtlas& want) {
  ASSERT_EQ(got.TexWidth, want.TexWidth);
  ASSERT_EQ(got.TexHeight, want.TexHeight);
  ASSERT_TRUE(got.TexPixelsAlpha8 && want.TexPixelsAlpha8);
  EXPECT_EQ(std::memcmp(got.TexPixelsAlpha8, want.TexPixelsAlpha8, static_cast<size_t>(got.TexWidth) * got.TexHeight),
            0);
  EXPECT_TRUE(got.TexReady);
  EXPECT_EQ(got.TexUvScale.x, want.TexUvScale.x);
  EXPECT_EQ(got.TexUvScale.y, want.TexUvScale.y);
  EXPECT_EQ(got.TexUvWhitePixel.x, want.TexUvWhitePixel.x);
  EXPECT_EQ(got.TexUvWhitePixel.y, want.TexUvWhitePixel.y);
  EXPECT_EQ(std::memcmp(got.TexUvLines, want.TexUvLines, sizeof got.TexUvLines), 0);
  EXPECT_EQ(got.PackIdMouseCursors, want.PackIdMouseCursors);
  EXPECT_EQ(got.PackIdLines, want.PackIdLines);
  ASSERT_EQ(got.CustomRects.Size, want.CustomRects.Size);
  for (int i = 0; i < got.CustomRects.Size; ++i) {
    const ImFontAtlasCustomRect &a = got.CustomRects[i], &b = want.CustomRects[i];
    EXPECT_TRUE(a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height && a.GlyphID == b.GlyphID)
        << "custom rect " << i;
  }
  ASSERT_EQ(got.Fonts.Size, want.Fonts.Size);
  for (int i = 0; i < got.Fonts.Size; ++i) {
    const ImFont &a = *got.Fonts[i], &b = *want.Fonts[i];
    SCOPED_TRACE(b.GetDebugName());
    EXPECT_EQ(a.FontSize, b.FontSize);
    EXPECT_EQ(a.Ascent, b.Ascent);
    EXPECT_EQ(a.Descent, b.Descent);
    EXPECT_EQ(a.MetricsTotalSurface, b.MetricsTotalSurface);
    EXPECT_EQ(a.FallbackChar, b.FallbackChar);
    EXPECT_EQ(a.FallbackAdvanceX, b.FallbackAdvanceX);
    EXPECT_EQ(a.EllipsisChar, b.EllipsisChar);
    EXPECT_EQ(a.EllipsisCharCount, b.EllipsisCharCount);
    EXPECT_EQ(a.EllipsisWidth, b.EllipsisWidth);
    EXPECT_EQ(a.EllipsisCharStep, b.EllipsisCharStep);
    EXPECT_EQ(a.ContainerAtlas, &got);
    EXPECT_EQ(a.ConfigDataCount, b.ConfigDataCount);
    EXPECT_FALSE(a.DirtyLookupTables);
    EXPECT_EQ(std::memcmp(a.Used4kPagesMap, b.Used4kPagesMap, sizeof a.Used4kPagesMap), 0);
    EXPECT_TRUE(same_vector(a.IndexAdvanceX, b.IndexAdvanceX));
    EXPECT_TRUE(same_vector(a.IndexLookup, b.IndexLookup));
    ASSERT_EQ(a.Glyphs.Size, b.Glyphs.Size);
    for (int g = 0; g < a.Glyphs.Size; ++g) ASSERT_TRUE(same_glyph(a.Glyphs[g], b.Glyphs[g])) << "glyph " << g;
    ASSERT_TRUE(a.FallbackGlyph && b.FallbackGlyph);
    EXPECT_EQ(a.FallbackGlyph - a.Glyphs.Data, b.FallbackGlyph - b.Glyphs.Data);
  }
}

struct DrawnText {
  std::vector<ImDrawVert> vertices;
  std::vector<ImDrawIdx> indices;
};

// One frame that draws `text` in every family at several sizes, through the
// widget kit's font choice, plus an anti-aliased thick line (the baked
// line texture).
DrawnText draw_sample(const OwnAtlas& a, const char* text) {
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(a.ctx());
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = {800, 600};
  io.DeltaTime = 1.0f / 60.0f;
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
  ImGui::NewFrame();
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  float y = 0;
  for (FontFamily family : {FontFamily::Proportional, FontFamily::Monospace, FontFamily::Material}) {
    for (float size : {12.0f, 16.0f, 21.0f, 40.0f}) {
      SizedFont f = font_for(family, size);
      dl->AddText(f.font, f.size, {0, y}, IM_COL32_WHITE, text);
      y += size;
    }
  }
  dl->AddLine({10, 10}, {300, 200}, IM_COL32_WHITE, 3.0f);
  ImGui::Render();
  DrawnText out;
  const ImDrawData* dd = ImGui::GetDrawData();
  for (int n = 0; n < dd->CmdListsCount; ++n) {
    const ImDrawList* list = dd->CmdLists[n];
    out.vertices.insert(out.vertices.end(), list->VtxBuffer.begin(), list->VtxBuffer.end());
    out.indices.insert(out.indices.end(), list->IdxBuffer.begin(), list->IdxBuffer.end());
  }
  ImGui::SetCurrentContext(prev);
  return out;
}

bool same_drawing(const DrawnText& a, const DrawnText& b) {
  return a.indices == b.indices && a.vertices.size() == b.vertices.size() &&
         std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(ImDrawVert)) == 0;
}

TEST(FontCache, ProgramFontsReadBackEqualAFreshBake) {
  test::TempDir dir;
  const fs::path cache = dir / "fonts/atlas.bin";
  const FontRaster raster{1.25f, 1.1f};
  OwnAtlas fresh(build_font_definitions(), raster, cache);
  ASSERT_TRUE(fs::is_regular_file(cache)) << "a bake writes the cache";
  struct stat st {};
  ASSERT_EQ(::stat(cache.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string written = test::read_file(cache);

  OwnAtlas cached(build_font_definitions(), raster, cache);
  expect_same_atlas(cached.atlas(), fresh.atlas());
  EXPECT_EQ(test::read_file(cache), written) << "a cache that was used is left as it is";

  // Latin, Cyrillic, Greek, punctuation, an emoji, an icon, one missing.
  const char* sample = "Agy жЁ ω «…» ☀ 🎮 \xee\x80\x80 \xf0\x9f\xa7\xbf\xf4\x8f\xbf\xbf";
  EXPECT_TRUE(same_drawing(draw_sample(cached, sample), draw_sample(fresh, sample)));
}

// The program bakes its atlas on another thread while the window comes up,
// before any context exists; a context made with it draws as one whose
// fonts were installed, and it serves only the raster it was made for.
TEST(FontCache, AnAtlasPreparedOnAnotherThreadServesAContextMadeWithIt) {
  test::TempDir dir;
  const fs::path cache = dir / "fonts/atlas.bin";
  const FontRaster raster{1.25f, 1.1f};
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(nullptr);
  ImFontAtlas* made = nullptr;
  std::thread([&] { made = prepare_font_atlas(raster, cache); }).join();
  ImGui::SetCurrentContext(prev);
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(fs::is_regular_file(cache)) << "a bake off the UI thread writes the cache too";
  OwnAtlas prepared(made);
  EXPECT_FALSE(use_prepared_fonts(prepared.ctx(), {2.0f, 1.1f})) << "another zoom wants another bake";
  EXPECT_FALSE(use_prepared_fonts(prepared.ctx(), {1.25f, 1.5f})) << "another text scale too";
  ASSERT_TRUE(use_prepared_fonts(prepared.ctx(), raster));

  OwnAtlas installed(build_font_definitions(), raster, cache);
  expect_same_atlas(prepared.atlas(), installed.atlas());
  ImGuiContext* was = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(prepared.ctx());
  const ImFont* body = ImGui::GetIO().FontDefault;
  ImGui::SetCurrentContext(installed.ctx());
  const ImFont* installed_body = ImGui::GetIO().FontDefault;
  ImGui::SetCurrentContext(was);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->FontSize, installed_body->FontSize);
  EXPECT_EQ(body->Glyphs.Size, installed_body->Glyphs.Size);
  const char* sample = "Agy жЁ ω «…» ☀ 🎮 \xee\x80\x80";
  EXPECT_TRUE(same_drawing(draw_sample(prepared, sample), draw_sample(installed, sample)));
}

// The cache file after `damage`, and how a start with it goes.
struct Damage {
  const char* name;
  std::function<void(std::string&)> damage;
};

TEST(FontCache, ADamagedOrForeignCacheIsBakedAnewAndReplaced) {
  test::TempDir dir;
  const fs::path cache = dir / "fonts/atlas.bin";
  OwnAtlas reference(small_definitions(), {}, cache);
  const std::string good = test::read_file(cache);
  ASSERT_GT(good.size(), 1000u);

  const Damage cases[] = {
      {"empty", [](std::string& b) { b.clear(); }},
      {"header only", [](std::string& b) { b.resize(80); }},
      {"cut in the tables", [](std::string& b) { b.resize(b.size() / 8); }},
      {"last byte missing", [](std::string& b) { b.pop_back(); }},
      {"one byte more", [](std::string& b) { b.push_back('\0'); }},
      {"flipped pixel", [](std::string& b) { b[b.size() - 100] ^= 0x40; }},
      {"flipped line table byte", [](std::string& b) { b[600] ^= 0x01; }},
      {"flipped glyph table byte", [](std::string& b) { b[1300] ^= 0x01; }},
      {"flipped key byte", [](std::string& b) { b[12] ^= 0x80; }},
      {"not a cache", [](std::string& b) { b.assign(b.size(), 'x'); }},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = good;
    c.damage(bytes);
    test::write_file(cache, bytes);
    OwnAtlas rebaked(small_definitions(), {}, cache);
    expect_same_atlas(rebaked.atlas(), reference.atlas());
    EXPECT_EQ(test::read_file(cache), good) << "the cache is written again";
  }

  // Not a file at all: the bake goes on, without a cache.
  fs::remove(cache);
  fs::create_directories(cache);
  OwnAtlas no_file(small_definitions(), {}, cache);
  expect_same_atlas(no_file.atlas(), reference.atlas());
}

TEST(FontCache, AnotherBakeIsNotReadFromTheCache) {
  test::TempDir dir;
  const fs::path cache = dir / "fonts/atlas.bin";
  OwnAtlas first(small_definitions(), {}, cache);
  const std::string at_one = test::read_file(cache);

  const struct {
    const char* name;
    FontRaster raster;
  } cases[] = {{"zoom", {1.5f, 1.0f}}, {"text scale", {1.0f, 1.3f}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::write_file(cache, at_one);
    OwnAtlas other(small_definitions(), c.raster, cache);
    EXPECT_NE(test::read_file(cache), at_one) << "rebaked and rewritten";
    // What the cache now holds is the new bake.
    OwnAtlas again(small_definitions(), c.raster, cache);
    expect_same_atlas(again.atlas(), other.atlas());
  }
}

TEST(FontCache, KeyFollowsTheFontBytes) {
  // Two atlases with the same fonts added differ in key exactly when a
  // font's bytes do.
  const auto key_with = [](const char* marker) {
    ImFontAtlas atlas;
    atlas.AddFontDefault();
    return atlas_input_key(atlas, [marker](const void*, int) { return sha256(marker); });
  };
  EXPECT_EQ(key_with("a"), key_with("a"));
  EXPECT_NE(key_with("a"), key_with("b"));
}

}  // namespace
}  // namespace vtl
