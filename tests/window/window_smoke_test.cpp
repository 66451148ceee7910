// The real window under SDL's offscreen driver: a GL context without a
// display. The screenshot stays in the build folder for review.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/png_check.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <set>
#include <thread>
#include <vector>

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

// A frame redraws only what changed since the last one; after a mark moved
// across a page of text and a picture was filled again under its name, the
// window shows what a whole redraw of the same frame shows.
TEST(Window, RedrawingOnlyTheChangesShowsWhatAWholeRedrawDoes) {
  int frame = 0;
  std::uint64_t picture = 0;
  std::vector<std::uint8_t> changed_only, whole;
  vtl::WindowApp app;
  app.frame = [&]() -> int {
    ++frame;
    auto fill = [&](ImU32 colour) {
      std::vector<std::uint32_t> px(16 * 16, colour);
      picture = vtl::upload_rgba_texture(reinterpret_cast<const unsigned char*>(px.data()), 16, 16, picture);
    };
    if (frame == 1) fill(IM_COL32(255, 0, 0, 255));
    if (frame == 5) fill(IM_COL32(0, 255, 0, 255));
    ImGui::SetNextWindowPos({40, 40});
    ImGui::SetNextWindowSize({900, 600});
    ImGui::Begin("page");
    for (int i = 0; i < 24; ++i) ImGui::Text("line %d of a page that does not change", i);
    ImGui::End();
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    const float x = 100.0f + 37.0f * static_cast<float>(std::min(frame, 8));
    dl->AddRectFilled({x, 300}, {x + 40, 340}, IM_COL32(255, 200, 0, 255));
    dl->AddCircle({x + 20, 400}, 18, IM_COL32(255, 255, 255, 255), 0, 3.0f);
    dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(picture)), {700, 500}, {764, 564});
    auto keep = [](std::vector<std::uint8_t>& into) {
      return [&into](int, int, std::vector<std::uint8_t> rgba) { into = std::move(rgba); };
    };
    if (frame == 12) vtl::request_window_screenshot(keep(changed_only));
    if (frame == 13) {
      // A window event has the next frame drawn whole.
      SDL_Event ev{};
      ev.type = SDL_WINDOWEVENT;
      ev.window.event = SDL_WINDOWEVENT_EXPOSED;
      SDL_PushEvent(&ev);
    }
    if (frame == 16) vtl::request_window_screenshot(keep(whole));
    if (frame == 17) vtl::request_close();
    return 0;
  };
  ASSERT_EQ(vtl::run_window(vtl::WindowOptions{}, app), 0);
  ASSERT_EQ(changed_only.size(), 1280u * 800u * 4u);
  ASSERT_EQ(whole.size(), changed_only.size());
  EXPECT_TRUE(changed_only == whole) << "a redraw of the changes left another picture than a whole redraw";
  // The picture shows its second filling.
  const std::size_t at = (532u * 1280u + 732u) * 4u;
  EXPECT_EQ(changed_only[at + 1], 255);
  EXPECT_EQ(changed_only[at], 0);
}
