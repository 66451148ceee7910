// What changed between two frames, from their draw lists: a small moving
// mark over a page of text changes only its own old and new places; a frame
// drawn again the same changes nothing; layers that swap, and a texture
// filled again under its name, change what they cover.
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <vector>

#include "app/frame_damage.hpp"
#include "support/imgui_headless.hpp"

namespace vtl {
namespace {

struct Frames {
  test::ImGuiHeadless ui;
  FrameShapes shapes(const std::function<void()>& body, const TextureGeneration& generation = {}) {
    ui.frame(body);
    return frame_shapes(*ui.draw_data(), generation);
  }
};

void page_of_text() {
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize({1280, 800});
  ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration);
  for (int i = 0; i < 30; ++i) ImGui::Text("line %d of a page that does not change", i);
  ImGui::End();
}

void mark_at(float x) {
  page_of_text();
  ImGui::GetForegroundDrawList()->AddRectFilled({x, 300}, {x + 40, 340}, IM_COL32(255, 0, 0, 255));
}

bool covers(const DamageArea& a, ImVec2 min, ImVec2 max) {
  return a.x0 <= min.x && a.y0 <= min.y && a.x1 >= max.x && a.y1 >= max.y;
}

TEST(FrameDamage, AMovingMarkChangesOnlyWhereItWasAndIs) {
  Frames f;
  const FrameShapes before = f.shapes([] { mark_at(100); });
  const FrameShapes again = f.shapes([] { mark_at(100); });
  EXPECT_FALSE(changed_area(before, again).has_value());

  const FrameShapes moved = f.shapes([] { mark_at(200); });
  const auto area = changed_area(again, moved);
  ASSERT_TRUE(area.has_value());
  EXPECT_TRUE(covers(*area, {100, 300}, {240, 340}));
  // Whole pixels around the two places, nothing of the text.
  EXPECT_EQ(*area, (DamageArea{99, 299, 241, 341}));

  // Gone is a change too.
  const auto gone = changed_area(moved, f.shapes(page_of_text));
  ASSERT_TRUE(gone.has_value());
  EXPECT_EQ(*gone, (DamageArea{199, 299, 241, 341}));
}

TEST(FrameDamage, ListsDrawnAsBeforeAreTakenOverAndStillCompared) {
  Frames f;
  f.ui.frame([] { mark_at(100); });
  FrameShapes first = frame_shapes(*f.ui.draw_data());
  const FrameShapes copy = first;
  f.ui.frame([] { mark_at(200); });
  // The page's list is taken over from `first`; only the mark's is new.
  const FrameShapes moved = frame_shapes(*f.ui.draw_data(), {}, &first);
  ASSERT_EQ(moved.lists.size(), copy.lists.size());
  EXPECT_EQ(changed_area(first, moved), changed_area(copy, moved));
  EXPECT_EQ(*changed_area(first, moved), (DamageArea{99, 299, 241, 341}));
}

TEST(FrameDamage, LayersThatSwapChangeWhereTheyOverlap) {
  Frames f;
  auto two = [](bool b_on_top) {
    return [b_on_top] {
      auto window = [](const char* name, ImVec2 at) {
        ImGui::SetNextWindowPos(at);
        ImGui::SetNextWindowSize({300, 200});
        ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::TextUnformatted(name);
        ImGui::End();
      };
      window("a", {100, 100});
      window("b", {250, 150});
      ImGui::SetWindowFocus(b_on_top ? "b" : "a");
    };
  };
  // Each order drawn twice: a focus change may show only from the next frame.
  f.shapes(two(true));
  const FrameShapes b_top = f.shapes(two(true));
  f.shapes(two(false));
  const FrameShapes a_top = f.shapes(two(false));
  const auto area = changed_area(b_top, a_top);
  ASSERT_TRUE(area.has_value());
  EXPECT_TRUE(covers(*area, {250, 150}, {400, 300}));
}

TEST(FrameDamage, ATextureFilledAgainChangesWhatItCovers) {
  Frames f;
  const auto picture = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(7));
  auto image = [picture] {
    page_of_text();
    ImGui::GetForegroundDrawList()->AddImage(picture, {500, 500}, {564, 548});
  };
  unsigned generation = 1;
  const TextureGeneration of = [&](ImTextureID id) { return id == picture ? generation : 0u; };
  const FrameShapes first = f.shapes(image, of);
  EXPECT_FALSE(changed_area(first, f.shapes(image, of)).has_value());
  ++generation;
  const auto area = changed_area(first, f.shapes(image, of));
  ASSERT_TRUE(area.has_value());
  EXPECT_EQ(*area, (DamageArea{499, 499, 565, 549}));
}

// The zooms the settings offer and some between them: the toolkit's units
// fall on fractions of pixels.
constexpr float kZooms[] = {0.8f, 1.0f, 1.25f, 1.27f, 1.5f, 2.0f};

// The grid of a 1280 x 800 window at a zoom, as the window gives the frame.
PixelGrid grid_at(float zoom) {
  ImDrawData dd;
  dd.DisplaySize = ImVec2(1280.0f / zoom, 800.0f / zoom);
  dd.FramebufferScale = ImVec2(zoom, zoom);
  return pixel_grid(dd);
}

// What a narrowed clip must keep: the pixels its own scissor kept, within
// the area. Drawing a partial frame then sets exactly the pixels a whole
// redraw sets there, whichever way the renderer cuts fractions.
void expect_keeps_exactly(const ImVec4& narrowed, const ImVec4& clip, const PixelArea& area, const PixelGrid& grid) {
  const PixelArea want = intersect(scissor_pixels(clip, grid), area);
  const PixelArea got = scissor_pixels(narrowed, grid);
  if (want.empty())
    EXPECT_TRUE(got.empty()) << got.x0 << "," << got.y0 << " " << got.x1 << "," << got.y1;
  else
    EXPECT_EQ(got, want) << "got " << got.x0 << "," << got.y0 << " " << got.x1 << "," << got.y1 << ", want "
                         << want.x0 << "," << want.y0 << " " << want.x1 << "," << want.y1;
}

TEST(FrameDamage, AnAreaTakesWholePixelsWithinTheWindow) {
  const PixelGrid grid = grid_at(1.25f);
  // Rows count from the bottom, as GL's do.
  EXPECT_EQ(area_pixels(DamageArea{99, 299, 241, 341}, grid, 1280, 800), (PixelArea{123, 373, 302, 427}));
  EXPECT_EQ(area_pixels(DamageArea{-5, -5, 2000, 2000}, grid, 1280, 800), (PixelArea{0, 0, 1280, 800}));
  EXPECT_TRUE(area_pixels(DamageArea{}, grid, 1280, 800).empty());
}

TEST(FrameDamage, NarrowedClipsKeepExactlyTheChangedPixelsTheirScissorKept) {
  // Clip edges on fractions: a strip in the top bar, a page, one that
  // reaches past the window's corner, the whole window.
  const ImVec4 clips[] = {{198.6f, 10.4f, 345.3f, 35.7f},
                          {40.5f, 40.25f, 940.75f, 640.5f},
                          {-3.3f, 700.1f, 20.2f, 900.9f},
                          {0, 0, 2000, 2000}};
  const DamageArea areas[] = {{250, 9, 400, 23}, {99, 22, 271, 341}, {0, 0, 10, 10}, {0, 0, 1600, 1000}};
  for (float zoom : kZooms) {
    SCOPED_TRACE(zoom);
    const PixelGrid grid = grid_at(zoom);
    for (const DamageArea& a : areas) {
      const PixelArea area = area_pixels(a, grid, 1280, 800);
      for (const ImVec4& clip : clips)
        expect_keeps_exactly(clip_for_pixels(intersect(scissor_pixels(clip, grid), area), grid), clip, area, grid);
      // A pixel or a row alone.
      const PixelArea one{area.x0, area.y0, area.x0 + 1, area.y0 + 1};
      expect_keeps_exactly(clip_for_pixels(one, grid), {0, 0, 2000, 2000}, one, grid);
    }
  }
}

TEST(FrameDamage, DrawingIsClippedToTheArea) {
  Frames f;
  f.ui.frame([] { mark_at(100.3f); });
  ImDrawData& dd = *f.ui.draw_data();
  for (float zoom : kZooms) {
    SCOPED_TRACE(zoom);
    dd.FramebufferScale = ImVec2(zoom, zoom);
    const PixelGrid grid = pixel_grid(dd);
    const PixelArea area = area_pixels(DamageArea{90, 290, 150, 350}, grid, 1280, 800);
    std::vector<ImVec4> clips;
    for (int n = 0; n < dd.CmdListsCount; ++n)
      for (const ImDrawCmd& cmd : dd.CmdLists[n]->CmdBuffer) clips.push_back(cmd.ClipRect);
    clip_draw_data(dd, area);
    std::size_t at = 0;
    for (int n = 0; n < dd.CmdListsCount; ++n)
      for (ImDrawCmd& cmd : dd.CmdLists[n]->CmdBuffer) {
        expect_keeps_exactly(cmd.ClipRect, clips[at], area, grid);
        cmd.ClipRect = clips[at++];
      }
  }
  // The mark still draws inside the area; the text beyond it is cut away.
  dd.FramebufferScale = ImVec2(1, 1);
  clip_draw_data(dd, area_pixels(DamageArea{90, 290, 150, 350}, pixel_grid(dd), 1280, 800));
  const FrameShapes clipped = frame_shapes(dd);
  std::size_t drawn = 0;
  for (const auto& list : clipped.lists)
    for (const auto& s : list.shapes) {
      ++drawn;
      // Narrowed clips lie half a pixel inside the area's pixels at most.
      EXPECT_TRUE(covers(DamageArea{89.5f, 289.5f, 150.5f, 350.5f}, {s.box.x0, s.box.y0}, {s.box.x1, s.box.y1}));
    }
  EXPECT_GT(drawn, 0u);
}

}  // namespace
}  // namespace vtl
