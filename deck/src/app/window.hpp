#pragma once
// The SDL window with its OpenGL context and the toolkit's frame loop.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vtl {

struct WindowOptions {
  std::string title = "vantilane";
  int width = 1280;
  int height = 800;
  bool fullscreen = false;
  // Stop after this many frames (tests); none runs until the window closes.
  std::optional<int> max_frames;
  // Written as PNG after the last frame when set (tests, CI artefacts).
  std::optional<std::filesystem::path> screenshot;
};

// Called once per frame between NewFrame and Render.
using FrameFn = std::function<void()>;

// Opens the window and runs frames until it is closed. Returns the process
// exit status; a window that cannot be opened prints "Error: ..." and gives 1.
int run_window(const WindowOptions& options, const FrameFn& frame);

}  // namespace vtl
