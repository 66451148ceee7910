// The floor the frame and start-up figures are read against: a bare window
// on the same stack as vtl-deck (SDL2, an OpenGL 3.2 core context, the same
// window flags and swap interval), without the toolkit or the app.
//
//   bare_window          clears, draws one small quad moving across the
//                        window and swaps whole, 60 times a second
//   bare_window --once   clears once, swaps, then only waits for events
//   bare_window --once-drawn
//                        as --once, but the one frame is drawn as a toolkit
//                        draws one: a textured, vertex-coloured, blended
//                        program, a font-atlas-sized single-channel texture
//                        uploaded, and the whole window covered in small
//                        quads sampling it (the driver's share of a first
//                        frame, without the toolkit or the app)
//
// Runs until the window closes or SIGTERM. The figures' probes are preloaded
// into it as into vtl-deck; the time is read once a frame, as the toolkit's
// backend does, so that they count its frames.
#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

const char* const kVertex = R"(#version 150
in vec2 pos;
uniform vec4 rect;  // x, y, w, h in clip space
void main() { gl_Position = vec4(rect.xy + pos * rect.zw, 0.0, 1.0); }
)";
const char* const kFragment = R"(#version 150
out vec4 colour;
void main() { colour = vec4(0.95, 0.75, 0.2, 1.0); }
)";

const char* const kAtlasVertex = R"(#version 150
in vec2 pos;
in vec2 uv;
in vec4 col;
uniform vec2 size;
out vec2 f_uv;
out vec4 f_col;
void main() {
  f_uv = uv;
  f_col = col;
  gl_Position = vec4(pos / size * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0);
}
)";
const char* const kAtlasFragment = R"(#version 150
uniform sampler2D atlas;
in vec2 f_uv;
in vec4 f_col;
out vec4 colour;
void main() { colour = vec4(f_col.rgb, f_col.a * texture(atlas, f_uv).r); }
)";

GLuint shader(GLenum kind, const char* source) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const bool drawn_once = argc > 1 && std::strcmp(argv[1], "--once-drawn") == 0;
  const bool once = drawn_once || (argc > 1 && std::strcmp(argv[1], "--once") == 0);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "Error: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  const int w = 1280, h = 800;
  SDL_Window* window = SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!gl) {
    std::fprintf(stderr, "Error: %s\n", SDL_GetError());
    return 1;
  }
  if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);

  GLuint program = 0, vao = 0, vbo = 0;
  GLint rect = -1;
  if (!once) {
    program = glCreateProgram();
    glAttachShader(program, shader(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program, shader(GL_FRAGMENT_SHADER, kFragment));
    glBindAttribLocation(program, 0, "pos");
    glLinkProgram(program);
    rect = glGetUniformLocation(program, "rect");
    const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  }

  GLsizei atlas_quads = 0;
  if (drawn_once) {
    program = glCreateProgram();
    glAttachShader(program, shader(GL_VERTEX_SHADER, kAtlasVertex));
    glAttachShader(program, shader(GL_FRAGMENT_SHADER, kAtlasFragment));
    glBindAttribLocation(program, 0, "pos");
    glBindAttribLocation(program, 1, "uv");
    glBindAttribLocation(program, 2, "col");
    glLinkProgram(program);
    // A texture the size of the app's font atlas, with glyph-like content.
    const int side = 2048;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(side) * side);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    // The window in 16 x 16 quads, each from its own part of the texture.
    struct Vertex {
      float x, y, u, v;
      unsigned char rgba[4];
    };
    std::vector<Vertex> vertices;
    for (int y = 0; y < h; y += 16)
      for (int x = 0; x < w; x += 16) {
        const float u = static_cast<float>(x % side) / side, v = static_cast<float>(y % side) / side;
        const float du = 16.0f / side;
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        const Vertex a{fx, fy, u, v, {230, 230, 240, 255}}, b{fx + 16, fy, u + du, v, {230, 230, 240, 255}},
            c{fx, fy + 16, u, v + du, {230, 230, 240, 255}}, d{fx + 16, fy + 16, u + du, v + du, {230, 230, 240, 255}};
        vertices.insert(vertices.end(), {a, b, c, b, d, c});
      }
    atlas_quads = static_cast<GLsizei>(vertices.size());
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(2 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(4 * sizeof(float)));
  }

  using Steady = std::chrono::steady_clock;
  const auto period = std::chrono::microseconds(16667);
  auto next = Steady::now();
  const double hz = static_cast<double>(SDL_GetPerformanceFrequency());
  bool running = true;
  bool drawn = false;
  while (running) {
    SDL_Event ev;
    if (once && drawn) {
      if (SDL_WaitEvent(&ev) && ev.type == SDL_QUIT) running = false;
      continue;
    }
    while (SDL_PollEvent(&ev))
      if (ev.type == SDL_QUIT) running = false;
    const auto now = Steady::now();
    if (now < next) {
      std::this_thread::sleep_for(next - now);
      continue;
    }
    next += period;
    if (next < now) next = now + period;
    // Once a frame, as the toolkit's backend reads it.
    const double t = static_cast<double>(SDL_GetPerformanceCounter()) / hz;
    glViewport(0, 0, w, h);
    glClearColor(0.08f, 0.08f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (drawn_once) {
      glEnable(GL_BLEND);
      glBlendEquation(GL_FUNC_ADD);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glEnable(GL_SCISSOR_TEST);
      glScissor(0, 0, w, h);
      glUseProgram(program);
      glUniform2f(glGetUniformLocation(program, "size"), static_cast<float>(w), static_cast<float>(h));
      glDrawArrays(GL_TRIANGLES, 0, atlas_quads);
      glDisable(GL_SCISSOR_TEST);
      glDisable(GL_BLEND);
    } else if (!once) {
      // A quad of 82 x 40 pixels, one pixel further every frame.
      const float x = static_cast<float>(static_cast<long>(t * 60.0) % (w - 82));
      glUseProgram(program);
      glUniform4f(rect, 2.0f * x / w - 1.0f, 0.0f, 2.0f * 82 / w, 2.0f * 40 / h);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    SDL_GL_SwapWindow(window);
    drawn = true;
  }
  SDL_GL_DeleteContext(gl);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
