// Big text: the baked size chosen for a shown size, when the second atlas
// is baked again, and drawing from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "support/imgui_headless.hpp"
#include "theme/big_text.hpp"
#include "theme/texture_id.hpp"
#include "theme/widgets.hpp"

namespace vtl {
namespace {

TEST(BigTextPx, ShownPixelsRoundedUpToTheStepAndCapped) {
  struct Case {
    float size, zoom, px;
  } cases[] = {
      {350, 1, 352},   {352, 1, 352},  {352.5f, 1, 368}, {340, 1, 352},  {200, 1.5f, 304},  {234, 1.5f, 352},
      {41, 1, 48},     {10, 1, 16},    {0, 1, 16},       {2000, 1, 768}, {600, 2, 768},     {350, 0, 352},
      {350, -1, 352},  {350, std::numeric_limits<float>::quiet_NaN(), 352},
      {std::numeric_limits<float>::infinity(), 1, 16},
  };
  for (const Case& c : cases) EXPECT_EQ(big_text_px(c.size, c.zoom), c.px) << c.size << " × " << c.zoom;
}

TEST(GlyphSet, AscendingUniqueWithoutLineBreaks) {
  EXPECT_EQ(glyph_set("12:21\n am"), U" 12:am");
  EXPECT_EQ(glyph_set("пн 01"), U" 01нп");
  EXPECT_EQ(glyph_set(""), U"");
}

class BigTextTest : public ::testing::Test {
 protected:
  // The big text state is the process's: earlier frames of other tests may
  // have asked for fonts.
  BigTextTest() { forget_big_text(); }
  ~BigTextTest() override { forget_big_text(); }
  // One frame's asks, then what happens between frames; the renderer's
  // part is a texture id.
  bool between_frames() {
    const bool changed = update_big_text();
    if (changed && !big_text_atlas().Fonts.empty()) big_text_atlas().SetTexID(texture_id(7));
    return changed;
  }
  test::ImGuiHeadless ui{test::ImGuiHeadless::ThemedFonts{}};
  const std::u32string digits = U"0123456789:";
};

TEST_F(BigTextTest, BakedOnceAStepAndFamilyAreAskedAndDroppedWhenNoneIs) {
  const float largest = largest_baked_size(FontFamily::Proportional);
  ASSERT_GT(largest, 0.0f);
  // At or below the atlas's sizes no font is needed or asked for.
  EXPECT_FALSE(needs_big_text(FontFamily::Proportional, largest));
  EXPECT_EQ(big_text_font(FontFamily::Proportional, largest, digits), nullptr);
  EXPECT_FALSE(between_frames());

  // Asked, baked between frames, drawn from the next frame on.
  EXPECT_EQ(big_text_font(FontFamily::Proportional, 350, digits), nullptr);
  EXPECT_TRUE(between_frames());
  const ImFont* f = big_text_font(FontFamily::Proportional, 350, digits);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->FontSize, 352.0f);
  EXPECT_NE(f->FindGlyphNoFallback('7'), nullptr);
  EXPECT_EQ(f->FindGlyphNoFallback('x'), nullptr);  // only what it was asked for
  EXPECT_FALSE(between_frames());

  // A size within the same step is the same font: nothing is baked again.
  EXPECT_EQ(big_text_font(FontFamily::Proportional, 340, digits), f);
  EXPECT_FALSE(between_frames());

  // Another step, another family, another pixel scale or other glyphs bake
  // again.
  struct Ask {
    FontFamily family;
    float size, scale;
    std::u32string glyphs;
    float px;
  } asks[] = {
      {FontFamily::Proportional, 353, 1, digits, 368},
      {FontFamily::Monospace, 350, 1, digits, 352},
      {FontFamily::Proportional, 350, 1.5f, digits, 528},
      {FontFamily::Proportional, 350, 1, digits + U" apm", 352},
  };
  for (const Ask& a : asks) {
    ImGui::GetIO().DisplayFramebufferScale = ImVec2(a.scale, a.scale);
    EXPECT_EQ(big_text_font(a.family, a.size, a.glyphs), nullptr) << a.px;
    EXPECT_TRUE(between_frames()) << a.px;
    const ImFont* g = big_text_font(a.family, a.size, a.glyphs);
    ASSERT_NE(g, nullptr) << a.px;
    EXPECT_EQ(g->FontSize, a.px);
    EXPECT_FALSE(between_frames()) << a.px;
    ImGui::GetIO().DisplayFramebufferScale = ImVec2(1, 1);
  }

  // Two texts of one frame share the atlas; a frame that asks for one of
  // them keeps it.
  big_text_font(FontFamily::Proportional, 350, digits);
  EXPECT_EQ(big_text_font(FontFamily::Monospace, 200, digits), nullptr);
  EXPECT_TRUE(between_frames());
  EXPECT_EQ(big_text_atlas().Fonts.Size, 2);
  EXPECT_NE(big_text_font(FontFamily::Monospace, 200, digits), nullptr);
  EXPECT_FALSE(between_frames());

  // A frame without big text drops the fonts (the renderer frees the
  // texture).
  EXPECT_TRUE(between_frames());
  EXPECT_TRUE(big_text_atlas().Fonts.empty());
  EXPECT_FALSE(between_frames());
}

TEST_F(BigTextTest, TextIsDrawnFromTheBigFontOnlyWhenItHasEveryGlyph) {
  big_text_font(FontFamily::Proportional, 300, digits);
  ASSERT_TRUE(between_frames());
  const ImFont* big = big_text_font(FontFamily::Proportional, 300, digits);
  ASSERT_NE(big, nullptr);
  ui.frame([&] {
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    StyledText t = sized_text("12:30", 300, kWhite);
    EXPECT_TRUE(draw_styled_text_in(dl, t, big, ImVec2(10, 10), ImVec2(0, 0)));
    // Its own texture, quads as many as visible glyphs.
    ASSERT_GE(dl->CmdBuffer.Size, 1);
    const ImDrawCmd* with_big = nullptr;
    for (const ImDrawCmd& cmd : dl->CmdBuffer)
      if (cmd.TextureId == texture_id(7)) with_big = &cmd;
    ASSERT_NE(with_big, nullptr);
    EXPECT_EQ(with_big->ElemCount, 5u * 6u);
    // Placed as the text is laid out in the atlas.
    const float width = styled_text_size(t).x;
    float right = 0;
    for (const ImDrawVert& v : dl->VtxBuffer) right = std::max(right, v.pos.x);
    EXPECT_NEAR(right, 10 + width, 0.06f * 300);
    const int vertices = dl->VtxBuffer.Size;
    t.text = "12:30 x";
    EXPECT_FALSE(draw_styled_text_in(dl, t, big, ImVec2(10, 10), ImVec2(0, 0)));
    EXPECT_EQ(dl->VtxBuffer.Size, vertices);
  });
}

}  // namespace
}  // namespace vtl
