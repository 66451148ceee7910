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
#include <fstream>
#include <string>
#include <set>
#include <thread>

#include "app/window.hpp"

namespace fs = std::filesystem;

namespace {

// Whether the process has a handler for SIGTERM, from /proc/<pid>/status.
bool catches_sigterm(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("SigCgt:", 0) == 0) {
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (SIGTERM - 1)) & 1ULL;
    }
  }
  return false;
}

}  // namespace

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
  // A SIGTERM before SDL catches it would kill the program outright, so wait
  // until the handler is in place (a slow start must not fail the test).
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!catches_sigterm(pid)) {
    ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "vtl-deck exited early";
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "vtl-deck never caught SIGTERM";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "vtl-deck exited early";
  ::kill(pid, SIGTERM);  // SDL turns this into a quit event
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
