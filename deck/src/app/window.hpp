#pragma once
// The SDL window with its OpenGL context and the toolkit's frame loop.
#include <filesystem>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct ImGuiContext;
struct ImFontAtlas;

namespace vtl {

class InputPump;
struct RawInput;

struct WindowOptions {
  std::string title = "vantilane";
  std::string app_id = "vantilane";
  int width = 1280;
  int height = 800;
  int min_width = 880;
  int min_height = 620;
  bool fullscreen = false;
  // PNG bytes of the window icon; no icon when empty or undecodable.
  std::span<const unsigned char> icon_png;
  // Stop after this many frames (tests); none runs until the window closes.
  std::optional<int> max_frames;
  // Written as PNG after the last frame when set (tests, CI artefacts).
  std::optional<std::filesystem::path> screenshot;
};

// The application id SDL gives the window (the X11 class and the Wayland
// app id), as hints and in our own environment, whichever this SDL reads.
// The programs we start get the environment we were given, without it.
void name_app_for_sdl(const std::string& app_id);

// Called once per frame between NewFrame and Render.
using FrameFn = std::function<void()>;

// An application driven by the loop: `start` runs once when the window and
// its drawing context exist; `frame` runs every frame and returns how many
// ms may pass before the next frame is needed. Input and wake_ui() bring
// the next frame sooner.
struct WindowApp {
  std::function<void(ImGuiContext*)> start;
  std::function<int()> frame;
  // Between frames; true when the font atlas was rebuilt and must be
  // uploaded again.
  std::function<bool()> between_frames;
  // Before the toolkit begins a frame: the frame's raw input, in points,
  // which the app may rewrite before it is fed to the toolkit (the display
  // size is in points by then).
  std::function<void(RawInput&)> input_hook;
  // Run on a thread of its own while the window and GL come up, and done
  // before the toolkit's context is made: start-up work that needs neither
  // (the font atlas). No toolkit context exists while it runs.
  std::function<void()> prepare;
  // After `prepare`: the atlas the context draws with (it then owns it),
  // or null to keep its own.
  std::function<ImFontAtlas*()> font_atlas;
};

// The toolkit's part of one frame, also without a window: the input pump
// gives the toolkit its measures in points and the frame's input through the
// app's hook, `dt` seconds after the last frame; the frame runs and is
// rendered. Returns how many ms the frame allows before the next one.
int run_toolkit_frame(const WindowApp& app, InputPump& input, float dt);

// Opens the window and runs frames until it is closed. Returns the process
// exit status; a window that cannot be opened prints "Error: ..." and gives 1.
int run_window(const WindowOptions& options, WindowApp app);
// Frames back to back (tests).
int run_window(const WindowOptions& options, const FrameFn& frame);

// From any thread: the UI loop stops waiting and draws a frame.
void wake_ui();
// From any thread: the UI loop wakes for a background result when a person
// used the window lately (result_wakes_at_once).
void wake_ui_for_result();
// From the UI thread: the next frame comes at the latest after `ms`.
void request_repaint_after(int ms);
// From the UI thread: the window closes after this frame.
void request_close();
// From the UI thread: the interface zoom (physical pixels per point over
// the window's own scale), applied from the next frame on.
void set_ui_zoom(float zoom);
float ui_zoom();
// From the UI thread, with the window's GL context: an RGBA texture with
// linear filtering, created (existing 0) or refilled; its toolkit id.
std::uint64_t upload_rgba_texture(const unsigned char* rgba, int width, int height, std::uint64_t existing);
void release_texture(std::uint64_t id);
// From the UI thread: after this frame is drawn, its picture (RGBA rows top
// to bottom) goes to `done`, on the UI thread.
using ScreenshotFn = std::function<void(int width, int height, std::vector<std::uint8_t> rgba)>;
void request_window_screenshot(ScreenshotFn done);
// From the UI thread: the window enters or leaves fullscreen.
void set_window_fullscreen(bool on);

}  // namespace vtl
