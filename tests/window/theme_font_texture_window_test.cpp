// The font atlas in the real window: uploaded as one channel that reads as
// white with the atlas in alpha, the CPU copies dropped after each upload,
// a rebake (zoom) uploaded again.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/window.hpp"
#include "theme/fonts.hpp"

namespace vtl {
namespace {

struct Shot {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
};

TEST(FontTexture, TextDrawsFromTheUploadedAtlasBeforeAndAfterARebake) {
  const ImVec2 at{100, 100};
  const float size = 48.0f;
  const char* text = "WMW Ж";
  int frame = 0;
  std::vector<bool> copies_gone;
  ImVec2 box;
  Shot before, after;

  WindowApp app;
  app.start = [](ImGuiContext* ctx) { install_fonts(ctx); };
  app.between_frames = [&] { return frame == 2 && update_fonts(ImGui::GetCurrentContext(), {1.5f, 1.0f}); };
  app.frame = [&] {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    copies_gone.push_back(!atlas->TexPixelsAlpha8 && !atlas->TexPixelsRGBA32 && atlas->TexID);
    SizedFont f = font_for(FontFamily::Proportional, size);
    box = f.font->CalcTextSizeA(f.size, 1e9f, 0.0f, text);
    ImGui::GetForegroundDrawList()->AddText(f.font, f.size, at, IM_COL32_WHITE, text);
    if (frame == 1 || frame == 3) {
      Shot* into = frame == 1 ? &before : &after;
      request_window_screenshot([into](int w, int h, std::vector<std::uint8_t> rgba) {
        *into = {w, h, std::move(rgba)};
      });
    }
    ++frame;
    return 0;
  };
  WindowOptions opts;
  opts.max_frames = 5;
  ASSERT_EQ(run_window(opts, std::move(app)), 0);

  ASSERT_EQ(copies_gone.size(), 5u);
  for (std::size_t i = 0; i < copies_gone.size(); ++i) EXPECT_TRUE(copies_gone[i]) << "frame " << i;

  for (const Shot* shot : {&before, &after}) {
    SCOPED_TRACE(shot == &before ? "first upload" : "after the rebake");
    ASSERT_EQ(shot->w, 1280);
    ASSERT_EQ(shot->h, 800);
    // Inside the text's box: glyph pixels are white (grey at their edges),
    // and the gaps between strokes stay background; a wrong upload gives
    // coloured or solid boxes, a missing one nothing.
    int lit = 0, dark = 0, tinted = 0;
    for (int y = static_cast<int>(at.y); y < static_cast<int>(at.y + box.y); ++y) {
      for (int x = static_cast<int>(at.x); x < static_cast<int>(at.x + box.x); ++x) {
        const std::uint8_t* p = &shot->rgba[(static_cast<std::size_t>(y) * shot->w + x) * 4];
        if (p[0] > 200) ++lit;
        if (p[0] < 40) ++dark;
        if (std::abs(p[0] - p[1]) > 12 || std::abs(p[1] - p[2]) > 30) ++tinted;
      }
    }
    const int area = static_cast<int>(box.x) * static_cast<int>(box.y);
    EXPECT_GT(lit, area / 20);
    EXPECT_GT(dark, area / 4);
    EXPECT_EQ(tinted, 0);
  }
}

}  // namespace
}  // namespace vtl
