/*
 * Runs the app for a few frames, then checks the picture that the run left behind. The shorter
 * overload forwards to the longer one with default options, so both take the same path.
 */
#include "support/window_shot.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/window.hpp"
#include "support/window_script.hpp"
#include "support/temp_env.hpp"

namespace vtl::test {

void shoot_window(const std::string& name, DeckConfig config, const std::function<void(DeckApp&)>& started) {
  shoot_window(name, std::move(config), started, ShotOptions{});
}

void shoot_window(const std::string& name, DeckConfig config, const std::function<void(DeckApp&)>& started,
                  const ShotOptions& options) {
  namespace fs = std::filesystem;
  // Declared outside the condition so that a fresh home lasts until the function returns, past the
  // run and the picture check.
  std::optional<TempHome> home;
  if (options.fresh_home) home.emplace();
  const fs::path png = fresh_shot(name.c_str());
  WindowOptions opts;
  opts.max_frames = 8;
  opts.screenshot = png;
  opts.width = options.width;
  DeckRunHooks hooks;
  hooks.started = started;
  hooks.frame_done = options.frame_done;
  ASSERT_EQ(run_deck(opts, std::move(config), hooks), 0);
  expect_screenshot(png, options.width);
}

}  // namespace vtl::test
