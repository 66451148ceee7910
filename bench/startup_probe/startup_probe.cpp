// Preloaded into vtl-deck by scripts/startup-figures.sh: measures the real
// program without a build of its own. It notes when the first frame is
// presented (the first buffer swap or copy to the window), lets the program
// idle, then reports its memory from inside the process and ends it.
//
//   VTL_PROBE_T0       wall-clock start (seconds, as bash's EPOCHREALTIME)
//   VTL_PROBE_OUT      file the figures are written to
//   VTL_PROBE_IDLE_S   seconds of idling before the memory figures (5)
#include <SDL.h>
#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

double now_s() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

struct Snapshot {
  double rss_mb = 0;
  double peak_rss_mb = 0;
  double heap_mb = 0;
};

double field_kb(const std::string& text, const char* name) {
  const auto at = text.find(name);
  return at == std::string::npos ? 0 : std::atof(text.c_str() + at + std::strlen(name));
}

std::string slurp(const char* path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Snapshot snapshot() {
  Snapshot s;
  const std::string status = slurp("/proc/self/status");
  s.rss_mb = field_kb(status, "VmRSS:") / 1024.0;
  s.peak_rss_mb = field_kb(status, "VmHWM:") / 1024.0;
  const struct mallinfo2 m = mallinfo2();
  s.heap_mb = static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
  return s;
}

// Resident memory by kind of mapping: the GL stack's libraries (the
// gallium/llvmpipe driver, LLVM and the dispatch libraries), the program's
// own file, every other library, and memory of no file (heap, stacks, the
// driver's own blocks).
struct ResidentKinds {
  double gl_libs_mb = 0, program_mb = 0, other_libs_mb = 0, anon_mb = 0;
};

ResidentKinds resident_kinds() {
  char exe[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  const std::string self = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string();
  std::ifstream in("/proc/self/smaps");
  std::string line;
  double* kind = nullptr;
  ResidentKinds r;
  while (std::getline(in, line)) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17) {
      static const char* const kGl[] = {"libgallium", "libLLVM", "_dri.so", "mesa", "libGLX", "libEGL",
                                        "libGL.so", "libOpenGL", "libglapi", "libGLdispatch", "libdrm"};
      const auto slash = line.find('/');
      const std::string path = slash == std::string::npos ? std::string() : line.substr(slash);
      kind = &r.anon_mb;
      if (!path.empty()) kind = path == self ? &r.program_mb : &r.other_libs_mb;
      for (const char* name : kGl)
        if (path.find(name) != std::string::npos) kind = &r.gl_libs_mb;
      if (path.rfind("/SYSV", 0) == 0) kind = nullptr;  // the image shared with the X server
    } else if (kind && line.rfind("Rss:", 0) == 0) {
      *kind += std::atof(line.c_str() + 4) / 1024.0;
    }
  }
  return r;
}

std::atomic<bool> g_first{false};
Snapshot g_before_gl, g_after_gl, g_at_first_frame;
// Milliseconds from the start to: the window asked for, the GL context made.
double g_window_ms = -1, g_context_ms = -1;

double since_start_ms() {
  const char* t0 = std::getenv("VTL_PROBE_T0");
  return t0 ? (now_s() - std::atof(t0)) * 1000.0 : -1.0;
}

FILE* out_file() {
  const char* path = std::getenv("VTL_PROBE_OUT");
  return path ? std::fopen(path, "w") : nullptr;
}

void report_later(double first_frame_ms) {
  const char* idle_env = std::getenv("VTL_PROBE_IDLE_S");
  const double idle = idle_env ? std::atof(idle_env) : 5.0;
  std::thread([first_frame_ms, idle] {
    std::this_thread::sleep_for(std::chrono::duration<double>(idle));
    const Snapshot s = snapshot();
    FILE* f = out_file();
    if (!f) f = stderr;
    std::fprintf(f, "first_frame_ms %.1f\n", first_frame_ms);
    std::fprintf(f, "window_ms %.1f\n", g_window_ms);
    std::fprintf(f, "gl_context_ms %.1f\n", g_context_ms);
    std::fprintf(f, "idle_s %.1f\n", idle);
    std::fprintf(f, "rss_mb %.1f\n", s.rss_mb);
    std::fprintf(f, "peak_rss_mb %.1f\n", s.peak_rss_mb);
    std::fprintf(f, "first_frame_peak_rss_mb %.1f\n", g_at_first_frame.peak_rss_mb);
    std::fprintf(f, "heap_mb %.1f\n", s.heap_mb);
    const ResidentKinds kinds = resident_kinds();
    std::fprintf(f, "gl_libs_rss_mb %.1f\n", kinds.gl_libs_mb);
    std::fprintf(f, "program_rss_mb %.1f\n", kinds.program_mb);
    std::fprintf(f, "other_libs_rss_mb %.1f\n", kinds.other_libs_mb);
    std::fprintf(f, "anon_rss_mb %.1f\n", kinds.anon_mb);
    std::fprintf(f, "gl_bringup_rss_mb %.1f\n", g_after_gl.rss_mb - g_before_gl.rss_mb);
    std::fprintf(f, "gl_bringup_heap_mb %.1f\n", g_after_gl.heap_mb - g_before_gl.heap_mb);
    std::fflush(f);
    _exit(0);
  }).detach();
}

}  // namespace

// The window is where SDL loads the GL stack; from before it to after the
// context is what bringing up GL costs.
extern "C" SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  using Fn = SDL_Window* (*)(const char*, int, int, int, int, Uint32);
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "SDL_CreateWindow"));
  g_window_ms = since_start_ms();
  g_before_gl = snapshot();
  return real(title, x, y, w, h, flags);
}

extern "C" SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) {
  using Fn = SDL_GLContext (*)(SDL_Window*);
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "SDL_GL_CreateContext"));
  SDL_GLContext ctx = real(window);
  g_context_ms = since_start_ms();
  g_after_gl = snapshot();
  return ctx;
}

namespace {
void first_frame_shown() {
  if (g_first.exchange(true)) return;
  const double ms = since_start_ms();
  g_at_first_frame = snapshot();
  report_later(ms);
}
void presented_by_copy() { first_frame_shown(); }
}  // namespace

#include "../present_hook.hpp"

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  using Fn = void (*)(SDL_Window*);
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  real(window);
  first_frame_shown();
}
