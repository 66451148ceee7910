// The floor the frame and start-up figures are read against: a bare window
// on the same stack as vtl-deck (SDL2, an OpenGL 3.2 core context, the same
// window flags and swap interval), without the toolkit or the app.
//
//   bare_window          clears, draws one small quad moving across the
//                        window and swaps whole, 60 times a second
//   bare_window --once   clears once, swaps, then only waits for events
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

GLuint shader(GLenum kind, const char* source) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const bool once = argc > 1 && std::strcmp(argv[1], "--once") == 0;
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
    if (!once) {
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
