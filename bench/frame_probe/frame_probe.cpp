// Preloaded into vtl-deck by scripts/frame-figures.sh: frame figures of the
// real program without a build of its own. A frame is counted when the
// toolkit's SDL backend begins it (its one time reading per frame) and when
// it is presented (the buffer swap, or a rectangle copied to the window with
// glXCopySubBufferMESA). After a settling time it measures a span and writes
// the figures, the CPU also per kind of thread (the UI thread, the software
// rasterizer's, the rest); the program keeps running.
//
//   VTL_PROBE_OUT      file the figures are written to
//   VTL_PROBE_SETTLE_S seconds after the first frame before measuring (3)
//   VTL_PROBE_SPAN_S   seconds measured (10)
//   VTL_PROBE_TAP      "x,y,s": a tap at window pixel (x, y), s seconds after
//                      the first frame (a way into views that are not saved)
//   VTL_PROBE_SCROLL   "x,y": from the settling time on, the mouse wheel turns
//                      at window pixel (x, y), 40 notches down and back up, 30
//                      a second, again and again
// Besides the totals it writes the UI thread's CPU per built frame (mean,
// 95th percentile, worst) and the resident memory at the end of the span.
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <time.h>
#include <unistd.h>

namespace {

using Steady = std::chrono::steady_clock;

// Times of frames in seconds since the first; written by the UI thread
// only, read by the reporter behind the published count.
struct Marks {
  static constexpr std::size_t kMax = 1 << 20;
  std::unique_ptr<double[]> at{new double[kMax]};
  // The marking thread's CPU seconds at each mark.
  std::unique_ptr<double[]> cpu{new double[kMax]};
  std::atomic<std::size_t> count{0};
  void add(double t, double thread_cpu) {
    const std::size_t n = count.load(std::memory_order_relaxed);
    if (n == kMax) return;
    at[n] = t;
    cpu[n] = thread_cpu;
    count.store(n + 1, std::memory_order_release);
  }
};

Marks g_built, g_shown;
std::atomic<bool> g_started{false};
Steady::time_point g_first;

double since_first() { return std::chrono::duration<double>(Steady::now() - g_first).count(); }

double clock_seconds(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double cpu_seconds() { return clock_seconds(CLOCK_PROCESS_CPUTIME_ID); }

// The UI thread's CPU per built frame in (t0, t1]: from the start of a
// frame to the start of the next, in ms.
struct FrameCpu {
  double mean = 0, p95 = 0, worst = 0;
};

FrameCpu frame_cpu(const Marks& m, double t0, double t1) {
  const std::size_t n = m.count.load(std::memory_order_acquire);
  std::vector<double> ms;
  for (std::size_t i = 0; i + 1 < n; ++i)
    if (m.at[i] > t0 && m.at[i + 1] <= t1) ms.push_back((m.cpu[i + 1] - m.cpu[i]) * 1000.0);
  FrameCpu out;
  if (ms.empty()) return out;
  double sum = 0;
  for (double x : ms) sum += x;
  out.mean = sum / static_cast<double>(ms.size());
  std::sort(ms.begin(), ms.end());
  out.p95 = ms[std::min(ms.size() - 1, static_cast<std::size_t>(0.95 * static_cast<double>(ms.size())))];
  out.worst = ms.back();
  return out;
}

long resident_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// CPU seconds of the process's threads so far, by kind: the thread that
// runs main (the UI loop), llvmpipe's rasterizer threads, and the others.
struct ThreadCpu {
  double main = 0, raster = 0, other = 0;
};

ThreadCpu thread_cpu() {
  ThreadCpu out;
  const std::string main_tid = std::to_string(getpid());
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return out;
  while (const dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    const std::string task = std::string("/proc/self/task/") + e->d_name;
    // The first field: nanoseconds spent on a CPU.
    std::ifstream sched(task + "/schedstat");
    double ns = 0;
    if (!(sched >> ns)) continue;
    std::ifstream comm_in(task + "/comm");
    std::string comm;
    std::getline(comm_in, comm);
    const double s = ns * 1e-9;
    if (main_tid == e->d_name)
      out.main += s;
    else if (comm.rfind("llvmpipe", 0) == 0)
      out.raster += s;
    else
      out.other += s;
  }
  closedir(dir);
  return out;
}

double env_or(const char* name, double fallback) {
  const char* v = std::getenv(name);
  return v ? std::atof(v) : fallback;
}

struct Span {
  std::size_t frames = 0;
  double longest_gap = 0;
  std::size_t peak_in_a_second = 0;
};

// Frames in (t0, t1]; the longest gap counts the edges of the span too.
Span measure(const Marks& m, double t0, double t1) {
  Span s;
  const std::size_t n = m.count.load(std::memory_order_acquire);
  const double* at = m.at.get();
  double prev = t0;
  for (std::size_t i = 0; i < n; ++i) {
    if (at[i] <= t0) {
      prev = at[i];
      continue;
    }
    if (at[i] > t1) break;
    ++s.frames;
    s.longest_gap = std::max(s.longest_gap, at[i] - prev);
    prev = at[i];
  }
  s.longest_gap = std::max(s.longest_gap, t1 - prev);
  // The most frames in any one second of the span.
  std::size_t lo = 0;
  for (std::size_t hi = 0; hi < n; ++hi) {
    if (at[hi] <= t0 || at[hi] > t1) continue;
    while (at[lo] <= t0 || at[lo] <= at[hi] - 1.0) ++lo;
    s.peak_in_a_second = std::max(s.peak_in_a_second, hi - lo + 1);
  }
  return s;
}

void push_button(int x, int y, bool down) {
  SDL_Event ev{};
  if (down) {
    ev.type = SDL_MOUSEMOTION;
    ev.motion.x = x;
    ev.motion.y = y;
    SDL_PushEvent(&ev);
    ev = SDL_Event{};
  }
  ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  ev.button.button = SDL_BUTTON_LEFT;
  ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  ev.button.clicks = 1;
  ev.button.x = x;
  ev.button.y = y;
  SDL_PushEvent(&ev);
}

void tap_later() {
  const char* spec = std::getenv("VTL_PROBE_TAP");
  int x = 0, y = 0;
  double s = 0;
  if (!spec || std::sscanf(spec, "%d,%d,%lf", &x, &y, &s) != 3) return;
  std::thread([x, y, s] {
    std::this_thread::sleep_for(std::chrono::duration<double>(s));
    push_button(x, y, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    push_button(x, y, false);
  }).detach();
}

void push_wheel(int x, int y, int step) {
  SDL_Event ev{};
  ev.type = SDL_MOUSEMOTION;
  ev.motion.x = x;
  ev.motion.y = y;
  SDL_PushEvent(&ev);
  ev = SDL_Event{};
  ev.type = SDL_MOUSEWHEEL;
  ev.wheel.y = step;
  ev.wheel.preciseY = static_cast<float>(step);
  ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&ev);
}

void scroll_later() {
  const char* spec = std::getenv("VTL_PROBE_SCROLL");
  int x = 0, y = 0;
  if (!spec || std::sscanf(spec, "%d,%d", &x, &y) != 2) return;
  std::thread([x, y] {
    std::this_thread::sleep_for(std::chrono::duration<double>(env_or("VTL_PROBE_SETTLE_S", 3) - 1.0));
    for (;;)
      for (int step : {-1, 1})
        for (int i = 0; i < 40; ++i) {
          push_wheel(x, y, step);
          std::this_thread::sleep_for(std::chrono::microseconds(33333));
        }
  }).detach();
}

void report_later() {
  std::thread([] {
    const double settle = env_or("VTL_PROBE_SETTLE_S", 3), span = env_or("VTL_PROBE_SPAN_S", 10);
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    const double t0 = since_first(), cpu0 = cpu_seconds();
    const ThreadCpu threads0 = thread_cpu();
    std::this_thread::sleep_for(std::chrono::duration<double>(span));
    const double t1 = since_first(), cpu1 = cpu_seconds();
    const ThreadCpu threads1 = thread_cpu();
    const Span built = measure(g_built, t0, t1), shown = measure(g_shown, t0, t1);
    const FrameCpu ui = frame_cpu(g_built, t0, t1);
    const char* path = std::getenv("VTL_PROBE_OUT");
    FILE* f = path ? std::fopen(path, "w") : nullptr;
    if (!f) f = stderr;
    const double secs = t1 - t0;
    std::fprintf(f, "span_s %.2f\n", secs);
    std::fprintf(f, "built_fps %.1f\n", static_cast<double>(built.frames) / secs);
    std::fprintf(f, "shown_fps %.1f\n", static_cast<double>(shown.frames) / secs);
    std::fprintf(f, "peak_built_in_1s %zu\n", built.peak_in_a_second);
    std::fprintf(f, "cpu_pct %.2f\n", 100.0 * (cpu1 - cpu0) / secs);
    std::fprintf(f, "main_cpu_pct %.2f\n", 100.0 * (threads1.main - threads0.main) / secs);
    std::fprintf(f, "raster_cpu_pct %.2f\n", 100.0 * (threads1.raster - threads0.raster) / secs);
    std::fprintf(f, "other_cpu_pct %.2f\n", 100.0 * (threads1.other - threads0.other) / secs);
    std::fprintf(f, "longest_gap_ms %.0f\n", built.longest_gap * 1000.0);
    std::fprintf(f, "longest_shown_gap_ms %.0f\n", shown.longest_gap * 1000.0);
    std::fprintf(f, "ui_ms_mean %.2f\n", ui.mean);
    std::fprintf(f, "ui_ms_p95 %.2f\n", ui.p95);
    std::fprintf(f, "ui_ms_worst %.2f\n", ui.worst);
    std::fprintf(f, "rss_kb %ld\n", resident_kb());
    if (f != stderr) std::fclose(f);
  }).detach();
}

void note_frame(Marks& m) {
  if (!g_started.exchange(true)) {
    g_first = Steady::now();
    report_later();
    tap_later();
    scroll_later();
  }
  m.add(since_first(), clock_seconds(CLOCK_THREAD_CPUTIME_ID));
}

}  // namespace

// The window loop reads SDL's counter once at the start of every frame.
extern "C" Uint64 SDL_GetPerformanceCounter(void) {
  using Fn = Uint64 (*)();
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "SDL_GetPerformanceCounter"));
  note_frame(g_built);
  return real();
}

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  using Fn = void (*)(SDL_Window*);
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  real(window);
  note_frame(g_shown);
}

static void presented_by_copy() { note_frame(g_shown); }

#include "../present_hook.hpp"
