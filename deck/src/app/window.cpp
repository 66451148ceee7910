#include "app/window.hpp"

#include "app/frame_pace.hpp"
#include "app/input/pump.hpp"
#include "app/present/presenter.hpp"
#include "theme/big_text.hpp"

#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <thread>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace vtl {
namespace {

std::atomic<bool> g_sdl_ready{false};
std::atomic<Uint32> g_wake_event{0};
// When the window last got input (its opening counts), for
// wake_ui_for_result.
std::atomic<Instant::rep> g_last_input{0};
int g_repaint_ms = INT_MAX;
bool g_close_requested = false;
SDL_Window* g_window = nullptr;
float g_zoom = 1.0f;
const Presenter* g_presenter = nullptr;

ScreenshotFn g_screenshot;
GLuint g_font_texture = 0;
GLuint g_big_text_texture = 0;
// How often each texture was filled again under its name: the same triangles
// over it then draw a new picture.
std::unordered_map<GLuint, std::uint32_t> g_texture_generation;

std::uint32_t texture_generation(ImTextureID id) {
  const auto it = g_texture_generation.find(static_cast<GLuint>(reinterpret_cast<std::intptr_t>(id)));
  return it == g_texture_generation.end() ? 0 : it->second;
}
bool g_font_swizzle = false;

// An atlas goes up as one channel that reads as white with the atlas in
// alpha (what the toolkit's RGBA copy would hold, at a quarter of the size
// and without making that copy), where the context can swizzle; then the
// CPU copies are dropped. A rebake makes new ones, uploaded here again.
void upload_atlas(ImFontAtlas* atlas, GLuint& texture) {
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  if (g_font_swizzle)
    atlas->GetTexDataAsAlpha8(&pixels, &w, &h);
  else
    atlas->GetTexDataAsRGBA32(&pixels, &w, &h);
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  if (!texture) glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (g_font_swizzle) {
    const GLint white_alpha[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, white_alpha);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  ++g_texture_generation[texture];
  atlas->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture)));
  atlas->ClearTexData();
}

void upload_font_atlas() { upload_atlas(ImGui::GetIO().Fonts, g_font_texture); }

void free_texture(GLuint& texture) {
  g_texture_generation.erase(texture);
  if (texture) glDeleteTextures(1, &texture);
  texture = 0;
}

// The big text atlas after a bake, or its texture freed when it holds none.
void upload_big_text() {
  ImFontAtlas& atlas = big_text_atlas();
  if (atlas.Fonts.empty() || !atlas.TexPixelsAlpha8)
    free_texture(g_big_text_texture);
  else
    upload_atlas(&atlas, g_big_text_texture);
}

// Texture swizzles came with GL 3.3.
bool gl_can_swizzle() {
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  return major > 3 || (major == 3 && minor >= 3) || SDL_GL_ExtensionSupported("GL_ARB_texture_swizzle");
}

std::vector<std::uint8_t> read_back(int w, int h) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL rows run bottom-up.
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  std::vector<std::uint8_t> tmp(row);
  for (int y = 0; y < h / 2; ++y) {
    std::uint8_t* a = rgba.data() + y * row;
    std::uint8_t* b = rgba.data() + (h - 1 - y) * row;
    std::copy(a, a + row, tmp.data());
    std::copy(b, b + row, a);
    std::copy(tmp.data(), tmp.data() + row, b);
  }
  return rgba;
}

bool write_screenshot(const std::filesystem::path& path, int w, int h) {
  const std::vector<std::uint8_t> rgba = read_back(w, h);
  return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

// The display's refresh period where the window is; 60 Hz when unknown.
Clock::duration display_period(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return refresh_period(0);
  return refresh_period(mode.refresh_rate);
}

// The longest single wait for events: a signal taken by another thread than
// this one does not end the wait; the next pump sees it.
constexpr int kLongestWaitMs = 250;

void set_icon(SDL_Window* window, std::span<const unsigned char> png) {
  if (png.empty()) return;
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
  if (!px) return;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (s) {
    SDL_SetWindowIcon(window, s);
    SDL_FreeSurface(s);
  }
  stbi_image_free(px);
}

}  // namespace

void wake_ui() {
  const Uint32 type = g_wake_event.load();
  if (!g_sdl_ready.load() || type == 0) return;
  SDL_Event ev{};
  ev.type = type;
  SDL_PushEvent(&ev);
}

void wake_ui_for_result() {
  const Instant last{Instant::duration(g_last_input.load(std::memory_order_relaxed))};
  if (result_wakes_at_once(last, Clock::now())) wake_ui();
}

void request_repaint_after(int ms) { g_repaint_ms = std::min(g_repaint_ms, std::max(ms, 0)); }

void request_close() { g_close_requested = true; }

std::uint64_t upload_rgba_texture(const unsigned char* rgba, int width, int height, std::uint64_t existing) {
  if (!g_window) return 0;
  GLuint tex = static_cast<GLuint>(existing);
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  if (!tex) {
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    glBindTexture(GL_TEXTURE_2D, tex);
    ++g_texture_generation[tex];
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return tex;
}

void release_texture(std::uint64_t id) {
  if (!g_window || !id) return;
  GLuint tex = static_cast<GLuint>(id);
  g_texture_generation.erase(tex);
  glDeleteTextures(1, &tex);
}

void request_window_screenshot(ScreenshotFn done) { g_screenshot = std::move(done); }

void set_ui_zoom(float zoom) { g_zoom = zoom > 0 ? zoom : 1.0f; }

int run_toolkit_frame(const WindowApp& app, InputPump& input, float dt) {
  input.begin_frame(dt, app.input_hook);
  ImGui::NewFrame();
  g_repaint_ms = INT_MAX;
  const int asked = app.frame ? app.frame() : 0;
  ImGui::Render();
  return std::min(asked, g_repaint_ms);
}
float ui_zoom() { return g_zoom; }

PresentWay window_present_way() { return g_presenter ? g_presenter->way() : PresentWay::kept_frame; }

void set_window_fullscreen(bool on) {
  if (g_window) SDL_SetWindowFullscreen(g_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void name_app_for_sdl(const std::string& app_id) {
  SDL_SetHint(SDL_HINT_APP_NAME, app_id.c_str());
  for (const char* name : {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"}) {
    SDL_SetHint(name, app_id.c_str());
    setenv(name, app_id.c_str(), 0);
  }
}

namespace {

// The window with its GL context, the toolkit's context on it.
struct OpenWindow {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
};

// Makes the window, its GL context and the toolkit's context, and starts
// the app; none (after "Error: ...") when the window cannot be made.
std::optional<OpenWindow> open_window(const WindowOptions& options, const WindowApp& app) {
  name_app_for_sdl(options.app_id);
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "1");
  // SDL asks an X11 compositor to stand aside for its windows; the
  // desktop would then stop compositing, and a copied rectangle can tear.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Alongside the window and GL, which mostly wait on the display and the
  // driver's loading; joined on every way out.
  std::jthread preparing;
  if (app.prepare) preparing = std::jthread(app.prepare);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "Error: %s\n", SDL_GetError());
    return std::nullopt;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
  if (!window) {
    std::fprintf(stderr, "Error: %s\n", SDL_GetError());
    SDL_Quit();
    return std::nullopt;
  }
  SDL_SetWindowMinimumSize(window, options.min_width, options.min_height);
  g_window = window;
  set_icon(window, options.icon_png);
  SDL_GLContext gl = SDL_GL_CreateContext(window);
  if (!gl) {
    std::fprintf(stderr, "Error: %s\n", SDL_GetError());
    g_window = nullptr;
    SDL_DestroyWindow(window);
    SDL_Quit();
    return std::nullopt;
  }
  SDL_GL_MakeCurrent(window, gl);
  // Adaptive vsync, else plain. Whether the swap then waits is not trusted
  // (some drivers accept it and do not wait): the loop paces itself.
  if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  g_wake_event = SDL_RegisterEvents(1);
  g_sdl_ready = true;

  IMGUI_CHECKVERSION();
  if (preparing.joinable()) preparing.join();
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Settings live in deck.json; the toolkit keeps no files of its own.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui_ImplOpenGL3_Init("#version 150");
  // The renderer's objects are made now, not in the first frame, and its
  // own font texture goes: the atlas is uploaded here (upload_font_atlas).
  ImGui_ImplOpenGL3_CreateDeviceObjects();
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  // The prepared atlas comes in only now: the renderer's own texture above
  // is made from the context's empty atlas, not as a four-channel copy of it.
  if (ImFontAtlas* atlas = app.font_atlas ? app.font_atlas() : nullptr) {
    IM_DELETE(io.Fonts);
    io.Fonts = atlas;  // owned by the context as its own was
  }
  g_font_swizzle = gl_can_swizzle();
  g_zoom = 1.0f;
  forget_big_text();
  if (app.start) app.start(ctx);
  upload_font_atlas();
  return OpenWindow{window, gl};
}

void close_window(const OpenWindow& open) {
  g_texture_generation.clear();
  g_sdl_ready = false;
  g_window = nullptr;
  g_screenshot = nullptr;
  free_texture(g_font_texture);
  // A later window's context does not have the big text texture.
  forget_big_text();
  free_texture(g_big_text_texture);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext();
  SDL_GL_DeleteContext(open.gl);
  SDL_DestroyWindow(open.window);
  SDL_Quit();
}

// Where the loop stands between frames.
struct Loop {
  FramePace pace;
  int frames = 0;
  // The toolkit settles hover and release states one frame after input.
  int eager_frames = 2;
  bool soon = true;
  Uint64 last_count = 0;  // SDL's counter at the latest frame's start
};

Loop start_loop(SDL_Window* window) {
  const Instant opened = Clock::now();
  g_last_input.store(opened.time_since_epoch().count(), std::memory_order_relaxed);
  g_close_requested = false;
  // The first frame comes at once.
  return Loop{FramePace{display_period(window), opened - display_period(window), opened}};
}

// Window events after which the window may lie elsewhere or have another
// size than its last frame was drawn for.
bool moves_or_sizes(Uint8 event) {
  switch (event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN: return true;
    default: return false;
  }
}

// Events until the next frame is due: input and wake-ups bring it to the
// next refresh, never sooner. False when the window closes.
bool take_events(InputPump& input, SDL_Window* window, Loop& loop, Presenter& presenter) {
  bool running = true;
  for (;;) {
    const int ms = ms_until(next_frame_at(loop.pace, loop.soon), Clock::now());
    SDL_Event ev;
    // A signal that another thread took is seen at the next pump. What is
    // queued is taken without pumping again.
    bool got = false;
    if (ms > 0) {
      got = SDL_WaitEventTimeout(&ev, std::min(ms, kLongestWaitMs)) != 0;
    } else {
      SDL_PumpEvents();
      got = SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
    }
    while (got) {
      input.event(ev);
      if (ev.type == SDL_QUIT) running = false;
      if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_CLOSE &&
          ev.window.windowID == SDL_GetWindowID(window))
        running = false;
      if (ev.type != g_wake_event.load()) {
        loop.eager_frames = 2;
        g_last_input.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
      }
      if (ev.type == SDL_WINDOWEVENT) {
        presenter.redraw_whole();
        if (moves_or_sizes(ev.window.event)) presenter.window_changed();
        loop.pace.period = display_period(window);
      }
      loop.soon = true;
      got = SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
    }
    if (!running || ms == 0) break;
  }
  return running;
}

// The toolkit's frame, after what it draws with is uploaded. How many ms it
// allows before the next one.
int run_frame(const WindowApp& app, InputPump& input, Loop& loop, Presenter& presenter) {
  loop.pace.last_start = Clock::now();
  // The time step from SDL's counter, read once at the start of every frame
  // as the toolkit's stock SDL backend read it (the frame probes count
  // frames by that read).
  const Uint64 count = SDL_GetPerformanceCounter();
  const float dt = loop.frames > 0 ? static_cast<float>(static_cast<double>(count - loop.last_count) /
                                                        static_cast<double>(SDL_GetPerformanceFrequency()))
                                   : 0.0f;
  loop.last_count = count;
  if (app.between_frames && app.between_frames()) {
    upload_font_atlas();
    presenter.redraw_whole();
  }
  if (update_big_text()) upload_big_text();
  ImGui_ImplOpenGL3_NewFrame();
  const int asked = run_toolkit_frame(app, input, dt);
  if (loop.eager_frames > 0) --loop.eager_frames;
  // Input the toolkit or the pump still holds (keys, then a tap) is taken
  // at the next refresh.
  loop.soon = loop.eager_frames > 0 || toolkit_input_pending();
  ++loop.frames;
  return asked;
}

// The frame to the window, and the screenshots asked for from its picture.
void present_frame(const WindowOptions& options, bool last, Loop& loop, Presenter& presenter) {
  const bool wanted = (last && options.screenshot) || g_screenshot;
  presenter.present(*ImGui::GetDrawData(), wanted, [&](int w, int h) {
    if (g_screenshot) {
      ScreenshotFn done = std::move(g_screenshot);
      g_screenshot = nullptr;
      done(w, h, read_back(w, h));
    }
    if (last && options.screenshot && !write_screenshot(*options.screenshot, w, h))
      std::fprintf(stderr, "Error: cannot write %s\n", options.screenshot->c_str());
  });
  if (presenter.settling()) loop.soon = true;
}

}  // namespace

int run_window(const WindowOptions& options, WindowApp app) {
  const std::optional<OpenWindow> open = open_window(options, app);
  if (!open) return 1;
  {
    Presenter presenter(open->window, texture_generation);
    g_presenter = &presenter;
    InputPump input(ImGui::GetCurrentContext(), open->window);
    Loop loop = start_loop(open->window);
    while (take_events(input, open->window, loop, presenter)) {
      const int asked = run_frame(app, input, loop, presenter);
      const bool last = options.max_frames && loop.frames >= *options.max_frames;
      present_frame(options, last, loop, presenter);
      frame_asked(loop.pace, Clock::now(), asked);
      if (last || g_close_requested) break;
    }
    g_presenter = nullptr;
  }
  close_window(*open);
  return 0;
}

int run_window(const WindowOptions& options, const FrameFn& frame) {
  return run_window(options, WindowApp{{}, [&frame] {
                                         frame();
                                         return 0;
                                       }});
}

}  // namespace vtl
