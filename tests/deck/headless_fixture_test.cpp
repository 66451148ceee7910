// The headless toolkit context that page and widget tests stand on: input
// must reach widgets through the event queue exactly as the backends send it.
#include <gtest/gtest.h>

#include "support/imgui_headless.hpp"

TEST(Headless, ClickAndTouchReachAButton) {
  vtl::test::ImGuiHeadless ui;
  int clicks = 0;
  auto body = [&] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({400, 300});
    ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::SetCursorScreenPos({100, 100});
    if (ImGui::Button("tap", {120, 60})) ++clicks;
    ImGui::End();
  };
  ui.frames(2, body);
  EXPECT_GT(ui.total_vertices(), 0);
  ui.click({150, 130}, body);
  ui.click({150, 130}, body, /*touch=*/true);
  ui.click({350, 250}, body);  // outside
  EXPECT_EQ(clicks, 2);
}
