#include "support/window_shot.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/window.hpp"
#include "support/png_check.hpp"
#include "support/temp_env.hpp"

namespace vtl::test {

void shoot_window(const std::string& name, DeckConfig config, const std::function<void(DeckApp&)>& started) {
  namespace fs = std::filesystem;
  TempHome home;
  const fs::path png = fs::path(VTL_TEST_BUILD_DIR) / "artifacts" / name;
  fs::create_directories(png.parent_path());
  fs::remove(png);
  WindowOptions opts;
  opts.max_frames = 8;
  opts.screenshot = png;
  DeckRunHooks hooks;
  hooks.started = started;
  ASSERT_EQ(run_deck(opts, std::move(config), hooks), 0);
  const auto shot = summarize_png(png);
  ASSERT_TRUE(shot) << "no screenshot at " << png;
  EXPECT_EQ(shot->width, 1280);
  EXPECT_GT(shot->sampled_colours, 3u);
}

}  // namespace vtl::test
