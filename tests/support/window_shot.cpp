#include "support/window_shot.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/window.hpp"
#include "support/window_script.hpp"
#include "support/temp_env.hpp"

namespace vtl::test {

void shoot_window(const std::string& name, DeckConfig config, const std::function<void(DeckApp&)>& started) {
  namespace fs = std::filesystem;
  TempHome home;
  const fs::path png = fresh_shot(name.c_str());
  WindowOptions opts;
  opts.max_frames = 8;
  opts.screenshot = png;
  DeckRunHooks hooks;
  hooks.started = started;
  ASSERT_EQ(run_deck(opts, std::move(config), hooks), 0);
  expect_screenshot(png);
}

}  // namespace vtl::test
