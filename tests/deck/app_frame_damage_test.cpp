// What changed between two frames, from their draw lists: a small moving
// mark over a page of text changes only its own old and new places; a frame
// drawn again the same changes nothing; layers that swap, and a texture
// filled again under its name, change what they cover.
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>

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

TEST(FrameDamage, DrawingIsClippedToTheArea) {
  Frames f;
  f.ui.frame([] { mark_at(100); });
  ImDrawData& dd = *f.ui.draw_data();
  clip_draw_data(dd, DamageArea{90, 290, 150, 350});
  for (int n = 0; n < dd.CmdListsCount; ++n)
    for (const ImDrawCmd& cmd : dd.CmdLists[n]->CmdBuffer) {
      const ImVec4 c = cmd.ClipRect;
      EXPECT_LE(c.x, c.z);
      EXPECT_LE(c.y, c.w);
      if (c.z > c.x && c.w > c.y) {
        EXPECT_GE(c.x, 90);
        EXPECT_GE(c.y, 290);
        EXPECT_LE(c.z, 150);
        EXPECT_LE(c.w, 350);
      }
    }
  // The mark still draws inside the area; the text beyond it is cut away.
  const FrameShapes clipped = frame_shapes(dd);
  std::size_t drawn = 0;
  for (const auto& list : clipped.lists)
    for (const auto& s : list.shapes) {
      ++drawn;
      EXPECT_TRUE(covers(DamageArea{90, 290, 150, 350}, {s.box.x0, s.box.y0}, {s.box.x1, s.box.y1}));
    }
  EXPECT_GT(drawn, 0u);
}

}  // namespace
}  // namespace vtl
