/*
 * Draws two headless ImGui frames and checks that some geometry results.
 */
#include <gtest/gtest.h>
#include "support/imgui_headless.hpp"
TEST(Headless, RunsFrames) {
  vtl::test::ImGuiHeadless ui;
  ui.frames(2, [] { ImGui::Begin("w"); ImGui::Text("hi"); ImGui::End(); });
  EXPECT_GT(ui.total_vertices(), 0);
}
