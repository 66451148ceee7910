// Renders the widget gallery in dark and light mode in a real GL window
// (SDL's offscreen driver in tests), writes a PNG of each, and checks that
// each mode's page background is the one its palette names.
#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "app/input/pump.hpp"
#include "gallery/widget_gallery.hpp"
#include "theme/fonts.hpp"
#include "theme/style.hpp"

namespace {

// A picture as OpenGL hands it over: four bytes per pixel, bottom row first.
struct Shot {
  std::vector<unsigned char> rgba;
  int w = 0, h = 0;
  // Top-down pixel.
  std::array<unsigned char, 3> at(int x, int y) const {
    // Row 0 of the data is the bottom of the picture, so y is turned round: y = h - 3 reads row 2.
    // Nothing checks the range; x and y must lie inside the picture.
    const unsigned char* p = rgba.data() + (static_cast<size_t>(h - 1 - y) * w + x) * 4;
    return {p[0], p[1], p[2]};
  }
};

// Reads the frame just drawn, so it has to run before the buffers are swapped, after which their
// content is undefined.
Shot grab(int w, int h) {
  Shot s;
  s.w = w;
  s.h = h;
  s.rgba.resize(static_cast<size_t>(w) * h * 4);
  // Rows are packed without padding, which the index in Shot::at and the stride given to the PNG
  // writer both assume.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, s.rgba.data());
  return s;
}

bool same(std::array<unsigned char, 3> px, vtl::Colour c) { return px[0] == c.r && px[1] == c.g && px[2] == c.b; }

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path out = argc > 1 ? argv[1] : "artifacts";
  std::filesystem::create_directories(out);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "Error: %s\n", SDL_GetError());
    return 1;
  }
  // SDL reads these attributes when it creates the window and context, so they must come first.
  // Version 3.2 core is what the shader line "#version 150" needs.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
  SDL_Window* window = SDL_CreateWindow("widget gallery", 0, 0, 1280, 800, SDL_WINDOW_OPENGL);
  // A failed window also leaves the context null, so one check covers both.
  SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!gl) {
    std::fprintf(stderr, "Error: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_MakeCurrent(window, gl);
  ImGuiContext* ctx = ImGui::CreateContext();
  // No layout is loaded or saved, so an earlier run cannot change the pictures.
  ImGui::GetIO().IniFilename = nullptr;
  vtl::install_fonts(ctx);
  ImGui_ImplOpenGL3_Init("#version 150");

  vtl::gallery::GalleryState state;
  int failures = 0;
  // The window's platform step, gone before the context.
  auto input = std::make_unique<vtl::InputPump>(ctx, window);
  for (bool dark : {true, false}) {
    vtl::apply_theme(ctx, dark);
    vtl::Palette p = vtl::palette_for_mode(ctx);
    // Several frames let ImGui settle sizes it only knows after drawing once; the last one is
    // captured.
    for (int frame = 0; frame < 12; ++frame) {
      SDL_Event ev;
      while (SDL_PollEvent(&ev)) input->event(ev);
      ImGui_ImplOpenGL3_NewFrame();
      input->begin_frame(1.0f / 60.0f, {});
      ImGui::NewFrame();
      vtl::gallery::draw_widget_gallery(p, state);
      ImGui::Render();
      int w = 0, h = 0;
      // The size in pixels, which can differ from the window's size on a scaled display.
      SDL_GL_GetDrawableSize(window, &w, &h);
      glViewport(0, 0, w, h);
      // Magenta shows up wherever the gallery fails to paint its background.
      glClearColor(1, 0, 1, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
      if (frame == 11) {
        Shot shot = grab(w, h);
        auto path = out / (dark ? "gallery-dark.png" : "gallery-light.png");
        // The data is bottom row first and PNG is top row first.
        stbi_flip_vertically_on_write(1);
        if (!stbi_write_png(path.c_str(), w, h, 4, shot.rgba.data(), w * 4)) {
          std::fprintf(stderr, "cannot write %s\n", path.c_str());
          ++failures;
        }
        // The bottom-left corner is page background in the gallery.
        auto px = shot.at(2, h - 3);
        if (!same(px, p.bg)) {
          std::fprintf(stderr, "%s background is %d,%d,%d, palette bg is %d,%d,%d\n", dark ? "dark" : "light",
                       px[0], px[1], px[2], p.bg.r, p.bg.g, p.bg.b);
          ++failures;
        }
      }
      SDL_GL_SwapWindow(window);
    }
  }
  // If both palettes had the same background, the pixel checks could not tell the modes apart.
  if (vtl::default_dark_palette().bg == vtl::default_light_palette().bg) ++failures;

  // The input step holds the ImGui context and the window, so it goes first. The renderer then
  // frees its GL objects while the GL context still exists.
  input.reset();
  ImGui_ImplOpenGL3_Shutdown();
  vtl::forget_theme_styles(ctx);
  ImGui::DestroyContext(ctx);
  SDL_GL_DeleteContext(gl);
  SDL_DestroyWindow(window);
  SDL_Quit();
  std::printf("gallery: %s\n", failures ? "FAILED" : "ok");
  return failures ? 1 : 0;
}
