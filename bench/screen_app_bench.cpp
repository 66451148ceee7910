// The whole app on the screen page in an offscreen window, fed by a loopback
// fake daemon that answers every frame request at once with a 1280×800
// JPEG: frames shown per second over 10 s. Beside it, on the same window,
// the UI thread's share of one frame (decode and texture upload) and of one
// deck picture (drawing and read-back). Run with SDL_VIDEODRIVER=offscreen.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "screen/screen.hpp"
#include "support/fake_daemon.hpp"

namespace {

namespace fs = std::filesystem;
using Clk = std::chrono::steady_clock;

void private_home() {
  static const fs::path root = fs::temp_directory_path() / ("vtl-bench-screen-" + std::to_string(::getpid()));
  fs::create_directories(root);
  setenv("HOME", root.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / ".config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root / ".cache").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / ".local/share").c_str(), 1);
}

// A desktop-like 1280×800 picture: gradients and panels.
std::string desktop_jpeg() {
  std::string rgb(std::size_t{1280} * 800 * 3, '\0');
  for (std::size_t y = 0; y < 800; ++y)
    for (std::size_t x = 0; x < 1280; ++x) {
      char* p = &rgb[(y * 1280 + x) * 3];
      const bool panel = x > 200 && x < 900 && y > 100 && y < 600;
      p[0] = static_cast<char>(panel ? 230 : x / 6);
      p[1] = static_cast<char>(panel ? 230 : y / 4);
      p[2] = static_cast<char>(panel ? (y % 18 < 2 ? 20 : 230) : 90);
    }
  return vtl::encode_jpeg_rgb(rgb, 1280, 800, 80).value();
}

void BM_ScreenPageFramesPerSecond(benchmark::State& state) {
  private_home();
  vtl::test::FakeDaemon daemon;
  daemon.reply("GET", "/api/v1/monitor/frame", {200, desktop_jpeg(), "image/jpeg"});
  vtl::DeckConfig config = vtl::default_deck_config();
  config.sound.enabled = false;
  config.last_page = "screen";
  config.mirror_deck = false;
  vtl::HostConfig host;
  host.id = "pc1";
  host.name = "desk";
  host.url = daemon.base();
  host.token = "t";
  config.hosts.push_back(host);
  config.active_host = "pc1";
  for (auto _ : state) {
    std::uint64_t first = 0;
    Clk::time_point from{};
    double seconds = 0;
    std::uint64_t shown = 0;
    vtl::DeckRunHooks hooks;
    hooks.frame_done = [&](vtl::DeckApp& app) {
      if (!first) {
        if (app.share.screen_frames == 0) return;
        first = app.share.screen_frames;
        from = Clk::now();
        return;
      }
      seconds = std::chrono::duration<double>(Clk::now() - from).count();
      shown = app.share.screen_frames - first;
      if (seconds >= 10) vtl::request_close();
    };
    vtl::WindowOptions opts;
    if (vtl::run_deck(opts, config, hooks) != 0) state.SkipWithError("window failed");
    state.counters["fps"] = seconds > 0 ? static_cast<double>(shown) / seconds : 0;
  }
}
BENCHMARK(BM_ScreenPageFramesPerSecond)->Iterations(1)->Unit(benchmark::kSecond);

// Milliseconds of each step over `frames` frames of a bare window.
void BM_ScreenUiThreadShare(benchmark::State& state) {
  const std::string jpeg = desktop_jpeg();
  for (auto _ : state) {
    double decode_upload = 0, readback = 0;
    int frames = 0, shots = 0;
    std::uint64_t texture = 0;
    Clk::time_point asked{};
    vtl::WindowOptions opts;
    opts.max_frames = 120;
    vtl::run_window(opts, [&] {
      const auto t0 = Clk::now();
      auto img = vtl::decode_jpeg_rgba(jpeg);
      texture = vtl::upload_rgba_texture(img->pixels.data(), 1280, 800, texture);
      decode_upload += std::chrono::duration<double, std::milli>(Clk::now() - t0).count();
      ++frames;
      ImGui::GetForegroundDrawList()->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture)),
                                               ImVec2(0, 0), ImVec2(1280, 800));
      // The picture is read back after this frame is drawn.
      asked = Clk::now();
      vtl::request_window_screenshot([&](int, int, std::vector<std::uint8_t>) {
        readback += std::chrono::duration<double, std::milli>(Clk::now() - asked).count();
        ++shots;
      });
    });
    if (texture) vtl::release_texture(texture);
    state.counters["decode_upload_ms"] = frames ? decode_upload / frames : 0;
    state.counters["draw_readback_ms"] = shots ? readback / shots : 0;
  }
}
BENCHMARK(BM_ScreenUiThreadShare)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
