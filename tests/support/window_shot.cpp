#include "support/window_shot.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/window.hpp"
#include "support/png_check.hpp"
#include "support/temp_env.hpp"

namespace vtl::test {

void shoot_window(const std::string& name, DeckConfig config, const std::function<void(DeckApp&)>& started) {
  shoot_window(name, std::move(config), started, ShotOptions{});
}

void shoot_window(const std::string& name, DeckConfig config, const std::function<void(DeckApp&)>& started,
                  const ShotOptions& options) {
  namespace fs = std::filesystem;
  std::optional<TempHome> home;
  if (options.fresh_home) home.emplace();
  const fs::path png = fs::path(VTL_TEST_BUILD_DIR) / "artifacts" / name;
  fs::create_directories(png.parent_path());
  fs::remove(png);
  WindowOptions opts;
  opts.max_frames = 8;
  opts.screenshot = png;
  opts.width = options.width;
  DeckRunHooks hooks;
  hooks.started = started;
  hooks.frame_done = options.frame_done;
  ASSERT_EQ(run_deck(opts, std::move(config), hooks), 0);
  const auto shot = summarize_png(png);
  ASSERT_TRUE(shot) << "no screenshot at " << png;
  EXPECT_EQ(shot->width, options.width);
  EXPECT_GT(shot->sampled_colours, 3u);
}

}  // namespace vtl::test
