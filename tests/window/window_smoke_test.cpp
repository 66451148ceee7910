// The real window under SDL's offscreen driver: a GL context without a
// display. The screenshot stays in the build folder for review.
#include <gtest/gtest.h>
#include <imgui.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/png_check.hpp"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "app/window.hpp"

namespace fs = std::filesystem;

TEST(Window, RendersFramesAndWritesScreenshot) {
  const fs::path dir = fs::path(VTL_TEST_BUILD_DIR) / "artifacts";
  fs::create_directories(dir);
  const fs::path png = dir / "window.png";
  fs::remove(png);

  vtl::WindowOptions opts;
  opts.max_frames = 5;
  opts.screenshot = png;
  int rc = vtl::run_window(opts, [] {
    ImGui::SetNextWindowPos({40, 40});
    ImGui::SetNextWindowSize({600, 300});
    ImGui::Begin("smoke");
    ImGui::TextUnformatted("vantilane");
    ImGui::Button("button", {200, 80});
    ImGui::End();
  });
  ASSERT_EQ(rc, 0);

  auto shot = vtl::test::summarize_png(png);
  ASSERT_TRUE(shot) << "no screenshot at " << png;
  EXPECT_EQ(shot->width, 1280);
  EXPECT_EQ(shot->height, 800);
  EXPECT_GT(shot->sampled_colours, 3u) << "screenshot looks blank";
}

TEST(Window, RealProgramRunsUntilAskedToQuit) {
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::execl(VTL_DECK_BINARY, "vtl-deck", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Still drawing after a while means the window and GL context opened.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "vtl-deck exited early";
  ::kill(pid, SIGTERM);  // SDL turns this into a quit event
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
