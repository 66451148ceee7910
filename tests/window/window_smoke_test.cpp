// The real window under SDL's offscreen driver: a GL context without a
// display. The screenshot stays in the build folder for review.
#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/png_check.hpp"
#include "support/temp_env.hpp"
#include "support/x_display.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <set>
#include <thread>
#include <vector>

#include "app/present/present.hpp"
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

// Start-up work that needs no window runs beside its making, on a thread of
// its own and before any toolkit context; the context is made with the atlas
// it leaves and draws with it.
TEST(Window, PreparesBesideTheWindowAndMakesTheContextWithThatAtlas) {
  std::thread::id prepared_on;
  bool context_while_preparing = true;
  ImFontAtlas* atlas = nullptr;
  bool drawn_with_it = false;
  int frames = 0;
  vtl::WindowApp app;
  app.prepare = [&] {
    prepared_on = std::this_thread::get_id();
    context_while_preparing = ImGui::GetCurrentContext() != nullptr;
    atlas = IM_NEW(ImFontAtlas)();
    atlas->AddFontDefault();
    atlas->Build();
  };
  app.font_atlas = [&] { return atlas; };
  // Not turned into the renderer's four-channel texture on the way: that
  // copy is four times the atlas and not what the app uploads.
  app.start = [&](ImGuiContext* ctx) {
    drawn_with_it = ctx->IO.Fonts == atlas && atlas->IsBuilt() && atlas->TexPixelsAlpha8 && !atlas->TexPixelsRGBA32;
  };
  app.frame = [&] {
    if (++frames == 2) vtl::request_close();
    ImGui::TextUnformatted("vantilane");
    return 0;
  };
  ASSERT_EQ(vtl::run_window(vtl::WindowOptions{}, app), 0);
  EXPECT_NE(prepared_on, std::thread::id{});
  EXPECT_NE(prepared_on, std::this_thread::get_id());
  EXPECT_FALSE(context_while_preparing);
  EXPECT_TRUE(drawn_with_it);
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

// Two pictures of `channels` bytes a pixel, 1280 wide, byte for byte.
void expect_same_picture(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want,
                         std::size_t channels, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  const auto differ = std::mismatch(got.begin(), got.end(), want.begin());
  const std::size_t px = static_cast<std::size_t>(differ.first - got.begin()) / channels;
  EXPECT_TRUE(differ.first == got.end()) << what << ": a redraw of the changes left another picture than a whole "
                                          << "redraw, first at x " << px % 1280 << ", y " << px / 1280;
}

// A frame redraws only what changed since the last one. At every zoom, after
// each kind of change, the window shows byte for byte what a whole redraw of
// the same frame shows. Edges fall on fractions of pixels on purpose: the
// renderer cuts clip rectangles to whole pixels its own way. With
// `window_images` the X server's picture of the window after each present
// is compared too: what reached the window, not only what was drawn.
// `spoil_back_buffer`: the back buffer is painted over after the first frame,
// as a driver that does not keep its contents would leave it.
void expect_partial_redraws_exact(vtl::PresentWay way, bool window_images, bool spoil_back_buffer = false) {
  const char* const changes[] = {"a mark moved by a fraction of a pixel", "the upper half of a strip",
                                 "the lower half of a strip", "a popup closed over the page",
                                 "a picture filled again"};
  constexpr int kChanges = static_cast<int>(std::size(changes));
  // Frames before the first change: the zoom and the popup settle.
  constexpr int kSettle = 6;
  for (const float zoom : {0.8f, 1.0f, 1.25f, 1.27f, 1.5f, 2.0f}) {
    SCOPED_TRACE(zoom);
    int frame = 0;
    std::uint64_t picture = 0;
    // Per change: the frame that made it, redrawn in part, then the same
    // frame drawn whole.
    std::vector<std::vector<std::uint8_t>> partial(kChanges), whole(kChanges);
    // The same as the X server shows them once presented.
    std::vector<std::vector<std::uint8_t>> shown_partial(kChanges), shown_whole(kChanges);
    vtl::PresentWay used = vtl::PresentWay::whole;
    vtl::WindowApp app;
    app.start = [zoom](ImGuiContext*) { vtl::set_ui_zoom(zoom); };
    app.frame = [&]() -> int {
      ++frame;
      // Change k is made at frame kSettle + 2k + 1; the frame after it draws
      // the same whole.
      const int since = frame - kSettle - 1;
      const int made = since < 0 ? 0 : std::min(since / 2 + 1, kChanges);
      used = vtl::window_present_way();
      if (spoil_back_buffer && frame == 2) {
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
      }
      // The frame before this one is on the window by now.
      if (window_images && since >= 1 && since <= 2 * kChanges) {
        auto shown = vtl::test::x_window_rgb(SDL_GL_GetCurrentWindow());
        if (shown) ((since - 1) % 2 == 0 ? shown_partial : shown_whole)[(since - 1) / 2] = std::move(*shown);
      }
      auto fill = [&](ImU32 colour) {
        std::vector<std::uint32_t> px(16 * 16, colour);
        picture = vtl::upload_rgba_texture(reinterpret_cast<const unsigned char*>(px.data()), 16, 16, picture);
      };
      if (frame == 1) fill(IM_COL32(255, 0, 0, 255));
      if (since == 2 * 4) fill(IM_COL32(0, 255, 0, 255));

      ImGui::SetNextWindowPos({40.5f, 40.25f});
      ImGui::SetNextWindowSize({900, 600});
      ImGui::Begin("page");
      for (int i = 0; i < 24; ++i) ImGui::Text("line %d of a page that does not change", i);
      if (frame == 2) ImGui::OpenPopup("menu");
      ImGui::SetNextWindowPos({480.7f, 100.3f});
      // Closed as a tap beside it closes it: gone from this frame on.
      if (since == 2 * 3) ImGui::ClosePopupToLevel(0, true);
      if (ImGui::BeginPopup("menu")) {
        for (const char* item : {"first choice", "second choice", "third choice"}) ImGui::Selectable(item);
        ImGui::EndPopup();
      }
      ImGui::End();

      ImDrawList* dl = ImGui::GetForegroundDrawList();
      const float x = made >= 1 ? 100.7f : 100.3f;
      dl->AddRectFilled({x, 300}, {x + 40, 340}, IM_COL32(255, 200, 0, 255));
      dl->AddCircle({x + 20, 200}, 18, IM_COL32(255, 255, 255, 255), 0, 3.0f);
      dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(picture)), {400.6f, 250.2f},
                   {464.1f, 314.7f});
      // A strip of 24 bars and their baseline in a clip on fractions, as the
      // top bar's spectrum: its upper then its lower half moves.
      dl->PushClipRect({198.6f, 10.4f}, {345.3f, 35.7f});
      dl->AddRectFilled({190, 5}, {350, 40}, IM_COL32(40, 40, 60, 255));
      for (int i = 0; i < 24; ++i) {
        const bool moved = (i >= 12 && made >= 2) || (i < 12 && made >= 3);
        const float top = 30.0f - static_cast<float>((i * 7) % 13) - (moved ? 6.3f : 0.0f);
        const float left = 198.6f + 6.11f * static_cast<float>(i);
        dl->AddRectFilled({left, top}, {left + 4.9f, 36.5f}, IM_COL32(90, 200, 255, 255));
      }
      dl->AddLine({190, 34.6f}, {350, 34.6f}, IM_COL32(255, 255, 255, 255), 1.3f);
      dl->PopClipRect();

      auto keep = [](std::vector<std::uint8_t>& into) {
        return [&into](int, int, std::vector<std::uint8_t> rgba) { into = std::move(rgba); };
      };
      if (since >= 0 && since < 2 * kChanges) {
        if (since % 2 == 0) {
          vtl::request_window_screenshot(keep(partial[since / 2]));
          // A window event has the next frame drawn whole.
          SDL_Event ev{};
          ev.type = SDL_WINDOWEVENT;
          ev.window.event = SDL_WINDOWEVENT_EXPOSED;
          SDL_PushEvent(&ev);
        } else {
          vtl::request_window_screenshot(keep(whole[since / 2]));
        }
      }
      if (since == 2 * kChanges) vtl::request_close();
      return 0;
    };
    ASSERT_EQ(vtl::run_window(vtl::WindowOptions{}, app), 0);
    for (int k = 0; k < kChanges; ++k) {
      SCOPED_TRACE(changes[k]);
      ASSERT_EQ(partial[k].size(), 1280u * 800u * 4u);
      expect_same_picture(partial[k], whole[k], 4, "drawn");
      if (!window_images) continue;
      ASSERT_EQ(shown_partial[k].size(), 1280u * 800u * 3u) << "no picture of the window";
      expect_same_picture(shown_partial[k], shown_whole[k], 3, "on the window");
      // The window shows what the whole redraw drew.
      std::vector<std::uint8_t> drawn_rgb;
      for (std::size_t i = 0; i < whole[k].size(); i += 4) drawn_rgb.insert(drawn_rgb.end(), &whole[k][i], &whole[k][i + 3]);
      expect_same_picture(drawn_rgb, shown_whole[k], 3, "drawn and on the window");
    }
    EXPECT_STREQ(vtl::present_way_name(used), vtl::present_way_name(way));
    // The picture shows its second filling.
    const std::size_t at =
        (static_cast<std::size_t>(282.0f * zoom) * 1280u + static_cast<std::size_t>(432.0f * zoom)) * 4u;
    EXPECT_EQ(whole.back()[at + 1], 255);
    EXPECT_EQ(whole.back()[at], 0);
  }
}

TEST(Window, RedrawingOnlyTheChangesShowsWhatAWholeRedrawDoes) {
  // SDL's offscreen driver is EGL: the picture is kept offscreen.
  expect_partial_redraws_exact(vtl::PresentWay::kept_frame, false);
}

// Under X11 with Mesa's GLX the changed rectangle is drawn into the back
// buffer and copied to the window alone; the kept frame stays on demand.
class WindowOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb_.running()) GTEST_SKIP() << xvfb_.why();
    display_.emplace("DISPLAY", xvfb_.name());
    driver_.emplace("SDL_VIDEODRIVER", "x11");
  }
  vtl::test::XvfbDisplay xvfb_{1280, 800};
  std::optional<vtl::test::ScopedEnv> display_, driver_;
};

TEST_F(WindowOnX, CopyingOnlyTheChangedRectangleShowsWhatAWholeRedrawDoes) {
  expect_partial_redraws_exact(vtl::PresentWay::copy_sub_buffer, true);
}

TEST_F(WindowOnX, ABackBufferThatLosesItsPixelsFallsBackToTheKeptFrame) {
  expect_partial_redraws_exact(vtl::PresentWay::kept_frame, true, true);
}

TEST_F(WindowOnX, TheKeptFrameOnDemandShowsWhatAWholeRedrawDoes) {
  const vtl::test::ScopedEnv kept("VTL_KEPT_FRAME", "1");
  expect_partial_redraws_exact(vtl::PresentWay::kept_frame, true);
}

TEST_F(WindowOnX, EveryFrameDrawnWholeOnDemandShowsWhatAWholeRedrawDoes) {
  const vtl::test::ScopedEnv whole("VTL_WHOLE_REDRAW", "1");
  expect_partial_redraws_exact(vtl::PresentWay::whole, true);
}

// A top bar, a page and a bottom bar placed by the window's `size`, and a
// mark at `mark_x` over them.
void draw_sized_layout(ImVec2 size, float mark_x) {
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  dl->AddRectFilled({0, 0}, {size.x, 40.4f}, IM_COL32(200, 60, 60, 255));
  dl->AddRectFilled({0, size.y - 50.6f}, {size.x, size.y}, IM_COL32(60, 60, 200, 255));
  ImGui::SetNextWindowPos({40.5f, 60.25f});
  ImGui::SetNextWindowSize({size.x - 81.0f, size.y - 130.0f});
  ImGui::Begin("page");
  for (int i = 0; i < 20; ++i) ImGui::Text("line %d of a page that does not change", i);
  ImGui::End();
  ImGui::GetForegroundDrawList()->AddRectFilled({mark_x, 300}, {mark_x + 40, 340}, IM_COL32(255, 200, 0, 255));
}

// A window made smaller from outside (as a window manager or xdotool does it)
// shows its new picture in the first frame drawn at the new size: what
// reached the window then is what a whole redraw at that size shows. Before
// the shrink a mark moves, so that frames redraw only their changes.
TEST_F(WindowOnX, AShrunkWindowShowsItsNewPictureInTheFirstFrameAtTheNewSize) {
  constexpr int kW = 1000, kH = 700;
  const struct {
    const char* forced;
    vtl::PresentWay way;
  } ways[] = {{nullptr, vtl::PresentWay::copy_sub_buffer},
              {"VTL_KEPT_FRAME", vtl::PresentWay::kept_frame},
              {"VTL_WHOLE_REDRAW", vtl::PresentWay::whole}};
  for (const auto& w : ways) {
    SCOPED_TRACE(vtl::present_way_name(w.way));
    std::optional<vtl::test::ScopedEnv> forced;
    if (w.forced) forced.emplace(w.forced, "1");
    int frame = 0, shrunk_at = 0;
    bool resized = false;
    vtl::PresentWay used = vtl::PresentWay::whole;
    std::vector<std::uint8_t> shown_first, shown_whole, drawn_whole;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    vtl::WindowApp app;
    app.frame = [&]() -> int {
      ++frame;
      used = vtl::window_present_way();
      SDL_Window* window = SDL_GL_GetCurrentWindow();
      const ImVec2 size = ImGui::GetIO().DisplaySize;
      if (!shrunk_at && size.x == kW && size.y == kH) {
        shrunk_at = frame;
        // The next frame is drawn whole.
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.event = SDL_WINDOWEVENT_EXPOSED;
        SDL_PushEvent(&ev);
      }
      if (shrunk_at && frame == shrunk_at + 1) {
        if (auto shown = vtl::test::x_window_rgb(window)) shown_first = std::move(*shown);
        vtl::request_window_screenshot([&](int, int, std::vector<std::uint8_t> rgba) {
          for (std::size_t i = 0; i < rgba.size(); i += 4) drawn_whole.insert(drawn_whole.end(), &rgba[i], &rgba[i + 3]);
        });
      }
      if (shrunk_at && frame == shrunk_at + 2) {
        if (auto shown = vtl::test::x_window_rgb(window)) shown_whole = std::move(*shown);
        vtl::request_close();
      }
      if (frame == 8) resized = vtl::test::x_resize_window(window, kW, kH);
      if (std::chrono::steady_clock::now() > deadline) vtl::request_close();

      // The mark moves by a fraction of a pixel until the shrink is asked for.
      draw_sized_layout(size, 300.3f + (frame < 8 && frame % 2 ? 0.4f : 0.0f));
      return 0;
    };
    ASSERT_EQ(vtl::run_window(vtl::WindowOptions{}, app), 0);
    ASSERT_TRUE(resized) << "not an X11 window";
    ASSERT_NE(shrunk_at, 0) << "no frame was drawn at the new size";
    EXPECT_STREQ(vtl::present_way_name(used), vtl::present_way_name(w.way));
    const std::size_t bytes = static_cast<std::size_t>(kW) * kH * 3;
    ASSERT_EQ(shown_first.size(), bytes) << "no picture of the window after the shrink";
    ASSERT_EQ(shown_whole.size(), bytes);
    ASSERT_EQ(drawn_whole.size(), bytes);
    auto expect_same = [&](const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want,
                           const char* what) {
      const auto differ = std::mismatch(got.begin(), got.end(), want.begin());
      const std::size_t px = static_cast<std::size_t>(differ.first - got.begin()) / 3;
      EXPECT_TRUE(differ.first == got.end())
          << what << ": first at x " << px % kW << ", y " << px / kW;
    };
    expect_same(shown_first, shown_whole, "the first frame after the shrink on the window, and a whole redraw");
    expect_same(drawn_whole, shown_whole, "a whole redraw drawn and on the window");
  }
}

// A frame as drawn, RGB rows top to bottom.
struct DrawnFrame {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

// Why the window's picture is not `drawn` from the window's top-left corner
// on; empty when it is.
std::string misplaced(const DrawnFrame& drawn, const std::vector<std::uint8_t>& shown, int width, int height) {
  if (width != drawn.width || height != drawn.height)
    return "the window is " + std::to_string(width) + " x " + std::to_string(height) + ", its frame " +
           std::to_string(drawn.width) + " x " + std::to_string(drawn.height);
  const auto differ = std::mismatch(shown.begin(), shown.end(), drawn.rgb.begin());
  if (differ.first == shown.end()) return {};
  const std::size_t px = static_cast<std::size_t>(differ.first - shown.begin()) / 3;
  // Where the frame's first row, its top bar, shows on the window.
  const auto row = [width](const std::vector<std::uint8_t>& rgb, int y) {
    return rgb.begin() + static_cast<std::ptrdiff_t>(y) * width * 3;
  };
  int top = 0;
  while (top < height && !std::equal(row(shown, top), row(shown, top) + width * 3, row(drawn.rgb, 0))) ++top;
  return "the window shows another picture than its frame, first at x " + std::to_string(px % width) + ", y " +
         std::to_string(px / width) + "; the frame's top row is at the window's row " +
         (top < height ? std::to_string(top) : std::string("none"));
}

int count_window_events(void* count, SDL_Event* ev) {
  if (ev->type == SDL_WINDOWEVENT) ++*static_cast<std::atomic<std::uint64_t>*>(count);
  return 0;
}

// Under a window manager that maximizes the window under a title bar as it
// takes it, whenever that is: up before the window opens; taking the window
// between the GL context and the first frame (the driver then has the size
// asked for, the window another from the first frame on); or after frames
// presented by rectangles. Every frame asks for its own picture, and a mark
// moves in each, so that each copies a rectangle. Before the next frame the
// X server's picture of the window is that picture from the window's
// top-left corner, unless the window changed in between (its next frame is
// whole, and compared in turn), until frames at the manager's size have been
// compared.
TEST_F(WindowOnX, UnderAWindowManagerThatMaximizesItEveryFrameLandsWhereItsLayoutIs) {
  enum class Takes { before_open, before_first_frame, after_frames };
  const struct {
    const char* what;
    Takes when;
  } timings[] = {{"up before the window opens", Takes::before_open},
                 {"taking the window between the context and the first frame", Takes::before_first_frame},
                 {"taking the window after frames by rectangles", Takes::after_frames}};
  // The frame before which the manager starts, for the last.
  constexpr int kTakesAt = 6;
  constexpr int kComparedFramed = 8;
  for (const auto& t : timings) {
    SCOPED_TRACE(t.what);
    std::optional<vtl::test::WindowManager> wm;
    std::string fault;
    // The manager up, and the window framed at another size than asked for.
    auto take_window = [&](SDL_Window* window) {
      wm.emplace(xvfb_.name());
      if (!wm->running()) {
        fault = wm->why();
        return;
      }
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      for (;;) {
        const std::optional<vtl::test::XPlace> place = vtl::test::x_window_place(window);
        if (!window || (place && place->framed && place->viewable && place->height != 800)) return;
        if (std::chrono::steady_clock::now() > deadline) {
          fault = "the window manager did not take the window";
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    };
    if (t.when == Takes::before_open) {
      take_window(nullptr);
      if (!vtl::test::WindowManager::installed()) GTEST_SKIP() << fault;
      ASSERT_EQ(fault, "");
    }
    int frame = 0, compared = 0, compared_framed = 0, compared_before = 0;
    std::atomic<std::uint64_t> events{0};
    std::uint64_t events_at_drawn = 0;
    std::optional<DrawnFrame> drawn;
    std::optional<vtl::test::XPlace> place;
    vtl::PresentWay used = vtl::PresentWay::whole;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    vtl::WindowApp app;
    app.start = [&](ImGuiContext*) {
      SDL_AddEventWatch(count_window_events, &events);
      if (t.when == Takes::before_first_frame) take_window(SDL_GL_GetCurrentWindow());
    };
    app.frame = [&]() -> int {
      ++frame;
      used = vtl::window_present_way();
      SDL_Window* window = SDL_GL_GetCurrentWindow();
      // The frame before this one, on the window now.
      if (drawn) {
        const auto shown = vtl::test::x_window_rgb(window);
        place = vtl::test::x_window_place(window);
        // What came in before the picture is waiting then.
        const bool changed = events != events_at_drawn || vtl::test::x_events_waiting(window);
        if (!changed && shown && place && place->viewable && fault.empty()) {
          fault = misplaced(*drawn, *shown, place->width, place->height);
          if (!fault.empty()) fault = "frame " + std::to_string(frame - 1) + ": " + fault;
          ++compared;
          if (place->framed) ++compared_framed;
          if (!wm) ++compared_before;
        }
        drawn.reset();
      }
      if (t.when == Takes::after_frames && frame == kTakesAt) take_window(window);
      if (!fault.empty() || compared_framed >= kComparedFramed || std::chrono::steady_clock::now() > deadline) {
        SDL_DelEventWatch(count_window_events, &events);
        vtl::request_close();
      }
      vtl::request_window_screenshot([&](int w, int h, std::vector<std::uint8_t> rgba) {
        DrawnFrame d{w, h, std::vector<std::uint8_t>(rgba.size() / 4 * 3)};
        for (std::size_t i = 0, o = 0; i < rgba.size(); i += 4, o += 3) std::copy_n(&rgba[i], 3, &d.rgb[o]);
        drawn = std::move(d);
        events_at_drawn = events;
      });
      draw_sized_layout(ImGui::GetIO().DisplaySize, 300.0f + static_cast<float>(frame % 8 * 5));
      return 0;
    };
    ASSERT_EQ(vtl::run_window(vtl::WindowOptions{}, app), 0);
    EXPECT_EQ(fault, "");
    EXPECT_STREQ(vtl::present_way_name(used), vtl::present_way_name(vtl::PresentWay::copy_sub_buffer));
    if (fault.empty()) {
      EXPECT_GE(compared_framed, kComparedFramed) << "too few frames at the window manager's size were compared ("
                                                  << compared << " in all, of " << frame << ")";
    }
    if (t.when == Takes::after_frames) {
      EXPECT_GE(compared_before, 3) << "too few frames before the manager came";
    }
    // Maximized under a title bar.
    ASSERT_TRUE(place);
    EXPECT_TRUE(place->framed);
    EXPECT_GT(place->y, 0);
    EXPECT_LT(place->height, 800);
  }
}

// A compositing desktop goes on compositing while the window is up: SDL
// asks by default that its windows bypass the compositor, under which a
// copied rectangle can tear.
TEST_F(WindowOnX, TheWindowDoesNotAskToBypassTheCompositor) {
  std::optional<long> bypass, pid;
  vtl::WindowApp app;
  app.frame = [&]() -> int {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    bypass = vtl::test::x_window_cardinal(window, "_NET_WM_BYPASS_COMPOSITOR");
    pid = vtl::test::x_window_cardinal(window, "_NET_WM_PID");
    vtl::request_close();
    return 0;
  };
  ASSERT_EQ(vtl::run_window(vtl::WindowOptions{}, app), 0);
  // The window's own properties are read.
  ASSERT_EQ(pid, std::optional<long>(::getpid()));
  EXPECT_NE(bypass, std::optional<long>(1));
}
