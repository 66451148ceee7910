// The baked atlas kept in the cache folder: what is read back draws exactly
// what a fresh bake draws, and a cache that is not this bake's is never used
// but baked anew and replaced.
#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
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
  struct stat after {};
  ASSERT_EQ(::stat(cache.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, st.st_ino) << "a cache that was used is not written again";
  EXPECT_EQ(test::read_file(cache), written);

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
}

// A start with fonts installed from `cache`, made on a thread of its own so
// that one caught in opening the cache fails here instead of hanging: a
// pipe it still waits on after the bound is opened for writing, which lets
// it go on.
std::unique_ptr<OwnAtlas> start_with(const fs::path& cache) {
  std::mutex m;
  std::condition_variable cv;
  std::unique_ptr<OwnAtlas> made;
  bool done = false;
  std::thread start([&] {
    auto a = std::make_unique<OwnAtlas>(small_definitions(), FontRaster{}, cache);
    std::lock_guard lock(m);
    made = std::move(a);
    done = true;
    cv.notify_all();
  });
  std::unique_lock lock(m);
  if (!cv.wait_for(lock, std::chrono::seconds(60), [&] { return done; })) {
    ADD_FAILURE() << "the start still waits on what stands at the cache's place";
    const int fd = ::open(cache.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  lock.unlock();
  start.join();
  return made;
}

// What else can stand at the cache's place, left there by hand or by
// another program: none of it is a cache, none of it can hold the start, and
// the bake goes on. A pipe, a socket or a link is replaced by the new file;
// a folder is not ours to remove and stays, without leftovers beside it.
TEST(FontCache, WhatIsNoRegularFileAtTheCachePlaceIsBakedPast) {
  test::TempDir ref_dir;
  OwnAtlas reference(small_definitions(), {}, ref_dir / "atlas.bin");
  const std::string good = test::read_file(ref_dir / "atlas.bin");

  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool replaced;
  } cases[] = {
      {"pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, true},
      {"link to a pipe",
       [](const fs::path& p) {
         ASSERT_EQ(::mkfifo((p.string() + ".pipe").c_str(), 0600), 0);
         fs::create_symlink(p.string() + ".pipe", p);
       },
       true},
      {"socket",
       [](const fs::path& p) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         ASSERT_GE(fd, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         ASSERT_LT(p.string().size(), sizeof addr.sun_path);
         std::strcpy(addr.sun_path, p.c_str());
         EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
         ::close(fd);
       },
       true},
      {"folder", [](const fs::path& p) { fs::create_directories(p / "inner"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const fs::path cache = dir / "fonts/atlas.bin";
    fs::create_directories(cache.parent_path());
    c.make(cache);
    for (int start = 0; start < 2; ++start) {
      SCOPED_TRACE(start == 0 ? "first start" : "next start");
      const std::unique_ptr<OwnAtlas> a = start_with(cache);
      ASSERT_TRUE(a);
      expect_same_atlas(a->atlas(), reference.atlas());
    }
    if (c.replaced) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(cache)));
      EXPECT_EQ(test::read_file(cache), good);
    } else {
      EXPECT_TRUE(fs::is_directory(fs::symlink_status(cache / "inner")));
    }
    for (const auto& e : fs::directory_iterator(cache.parent_path()))
      EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
  }
}

// A cache whose header, key and sum are right but whose metrics no bake of
// these fonts gives: were it taken, the toolkit would measure text and lay
// out windows with infinities. It is baked past and replaced.
TEST(FontCache, ACacheWithMetricsNoBakeGivesIsBakedAnew) {
  test::TempDir dir;
  const fs::path cache = dir / "fonts/atlas.bin";
  OwnAtlas reference(small_definitions(), {}, cache);
  const std::string good = test::read_file(cache);
  Sha256Digest key{};
  std::memcpy(key.data(), good.data() + 8, key.size());

  const auto glyph = [](ImFontAtlas& a, ImWchar c) { return const_cast<ImFontGlyph*>(a.Fonts[0]->FindGlyph(c)); };
  const struct {
    const char* name;
    std::function<void(ImFontAtlas&)> damage;
  } crafted[] = {
      {"font size 1e-30", [](ImFontAtlas& a) { a.Fonts[0]->FontSize = 1e-30f; }},
      {"font size 3e38", [](ImFontAtlas& a) { a.Fonts[0]->FontSize = 3e38f; }},
      {"negative font size", [](ImFontAtlas& a) { a.Fonts[0]->FontSize = -a.Fonts[0]->FontSize; }},
      {"ascent far above the size", [](ImFontAtlas& a) { a.Fonts[0]->Ascent = 1e30f; }},
      {"descent far below the size", [](ImFontAtlas& a) { a.Fonts[0]->Descent = -3e38f; }},
      {"advance near the float limit", [&](ImFontAtlas& a) { glyph(a, 'A')->AdvanceX = FLT_MAX; }},
      {"advance not a number", [&](ImFontAtlas& a) { glyph(a, 'A')->AdvanceX = std::nanf(""); }},
      {"corner far off", [&](ImFontAtlas& a) { glyph(a, 'A')->X1 = 1e30f; }},
      {"corners swapped", [&](ImFontAtlas& a) { std::swap(glyph(a, 'A')->Y0, glyph(a, 'A')->Y1); }},
      {"texels outside the texture", [&](ImFontAtlas& a) { glyph(a, 'A')->U1 = 1.5f; }},
      {"a character not asked for", [&](ImFontAtlas& a) { glyph(a, 'A')->Codepoint = 0x10FFFF; }},
      {"negative surface", [](ImFontAtlas& a) { a.Fonts[0]->MetricsTotalSurface = -1; }},
      {"texture width no build chooses", [](ImFontAtlas& a) { a.TexWidth -= 1; }},
      {"white pixel outside the texture", [](ImFontAtlas& a) { a.TexUvWhitePixel.x = 2.0f; }},
      {"line texels outside the texture", [](ImFontAtlas& a) { a.TexUvLines[3].z = -1.0f; }},
      {"no cursor rectangle", [](ImFontAtlas& a) { a.PackIdMouseCursors = -1; }},
  };
  for (const auto& c : crafted) {
    SCOPED_TRACE(c.name);
    test::write_file(cache, good);
    OwnAtlas restored(small_definitions(), {}, cache);
    ASSERT_EQ(serialize_atlas(restored.atlas(), key), good) << "crafted from a cache with its own key";
    c.damage(restored.atlas());
    test::write_file(cache, serialize_atlas(restored.atlas(), key));
    OwnAtlas rebaked(small_definitions(), {}, cache);
    expect_same_atlas(rebaked.atlas(), reference.atlas());
    EXPECT_EQ(test::read_file(cache), good) << "the cache is written again";
  }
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

// A source merged over characters the font asked for already (the bake
// keeps the first glyph): its bake is one the cache reads back.
TEST(FontCache, ABakeWithOverlappingMergedRangesReadsBack) {
  static const ImWchar again[] = {0x0041, 0x005A, 0x2190, 0x2193, 0};
  const auto add = [](ImFontAtlas& atlas) {
    atlas.AddFontDefault();
    ImFontConfig merged;
    merged.MergeMode = true;
    merged.GlyphRanges = again;
    atlas.AddFontDefault(&merged);
  };
  const auto digest = [](const void* data, int size) {
    return sha256({static_cast<const char*>(data), static_cast<size_t>(size)});
  };
  ImFontAtlas baked;
  add(baked);
  const Sha256Digest key = atlas_input_key(baked, digest);
  ASSERT_TRUE(baked.Build());
  ImFontAtlas read;
  add(read);
  ASSERT_TRUE(restore_atlas(read, serialize_atlas(baked, key), key));
  EXPECT_EQ(read.Fonts[0]->Glyphs.Size, baked.Fonts[0]->Glyphs.Size);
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
