// The computer's screen in the real window: frames from the fake daemon
// drawn at their aspect in the page, replaced by newer ones, the full view
// over the whole window, the start and stop requests, and the frame
// requests ending with the page. Screenshots land in artifacts/.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <SDL.h>
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "pages/page_kit.hpp"
#include "screen/screen.hpp"
#include "support/fake_daemon.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One flat colour fills the whole picture, so a check at any point inside it gives the same answer
// and tells which reply of the fake daemon is being drawn.
std::string solid_jpeg(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  // The width is widened before the multiplication, so the product is computed as std::size_t; 640
  // by 400 gives 768000 bytes, three to a pixel.
  std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = r;
    rgb[i + 1] = g;
    rgb[i + 2] = b;
  }
  return encode_jpeg_rgb(std::string_view(reinterpret_cast<const char*>(rgb.data()), rgb.size()),
                         static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), 90)
      .value();
}

// A window screenshot as the callback delivers it: four bytes to a pixel, rows packed with no gap
// between them. Both at() and save() rely on that layout.
struct Shot {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
  std::array<int, 3> at(ImVec2 p) const {
    // The point is cut down to a whole pixel: in a picture 1280 wide, (10.7, 2.3) reads from byte
    // (2 * 1280 + 10) * 4 = 10280. The point must lie inside the picture, and as callers pass
    // toolkit points straight in, one point has to equal one pixel.
    const std::size_t i = (static_cast<std::size_t>(p.y) * w + static_cast<std::size_t>(p.x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  void save(const std::string& name) const {
    const fs::path dir = fs::path(VTL_TEST_BUILD_DIR) / "artifacts";
    fs::create_directories(dir);
    stbi_write_png((dir / name).c_str(), w, h, 4, rgba.data(), w * 4);
  }
};

// JPEG is lossy, so each channel may be off by up to 24: a wanted 220 accepts 196 to 244. The red
// and green test pictures lie 190 apart in the red channel, far beyond that.
bool near(std::array<int, 3> got, std::array<int, 3> want) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(got[i] - want[i]) > 24) return false;
  return true;
}

// Steps run one after another from the frame hook; each waits for its
// condition, then acts once.
struct Steps {
  struct Step {
    // Shown in the failure message when the script stops here. Only the pointer is kept, so it has
    // to be a literal or outlive the steps.
    const char* what;
    std::function<bool(DeckApp&)> ready;
    std::function<void(DeckApp&)> act;
  };
  std::vector<Step> steps;
  std::size_t next = 0;
  // Where a press made by tap() still has to be released; the next call of frame() sends the
  // release and clears it.
  std::optional<ImVec2> lift_at;
  std::optional<Shot> shot;
  // True from the request for a screenshot until its picture has been looked at, so only one
  // request is under way at a time.
  bool shot_asked = false;
  // One limit for the whole script, counted from when this object is made, not for each step.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + 60s;

  void frame(DeckApp& app) {
    // The release goes out in the frame after the press, and no step runs in that frame. It comes
    // before the end check, so even a tap made by the last step would be released.
    if (lift_at) {
      test::push_mouse_button(*lift_at, false);
      lift_at.reset();
      return request_repaint_after(20);
    }
    // A finished script and one out of time close the window the same way; only `next` tells them
    // apart afterwards. The size check also keeps steps[next] below in range.
    if (next == steps.size() || std::chrono::steady_clock::now() > deadline) return request_close();
    // The hook runs only when a frame is drawn, so a waiting step asks for another one; a still
    // page might otherwise draw none.
    if (!steps[next].ready(app)) return request_repaint_after(20);
    steps[next].act(app);
    ++next;
    request_repaint_after(20);
  }
  void tap(const std::string& label) {
    // The control must have been noted already, as the result is used without a check. The steps
    // look for it in their own condition or in the one before.
    const ImVec2 at = control_rect(label)->GetCenter();
    test::push_mouse_button(at, true);
    lift_at = at;
  }
  // Ready once a picture of a later frame has arrived that shows what is
  // `wanted`; until then a new one is taken (a frame fetched before the fake's
  // reply changed may still be on its way).
  std::function<bool(DeckApp&)> picture(std::function<bool(const Shot&)> wanted = {}) {
    // The condition is polled over several frames: the first call asks for a picture, later ones
    // wait for it, then `wanted` judges it. It holds a pointer to this object, so the Steps must
    // not be copied or moved once its steps are built.
    return [this, wanted](DeckApp&) {
      if (!shot_asked) {
        // Drops the picture an earlier step left, which would otherwise pass for the new one.
        shot.reset();
        shot_asked = true;
        request_window_screenshot([this](int w, int h, std::vector<std::uint8_t> rgba) {
          shot = Shot{w, h, std::move(rgba)};
        });
        return false;
      }
      if (!shot) return false;
      // Cleared whether or not the picture is accepted: after a refusal the next frame asks for a
      // new one. `shot` itself stays, for the step's action to read.
      shot_asked = false;
      return !wanted || wanted(*shot);
    };
  }
  const char* stuck_at() const { return next < steps.size() ? steps[next].what : "done"; }
};

TEST(ScreenWindow, FramesInThePageAndTheFullView) {
  test::TempHome home;
  test::FakeDaemon daemon;
  daemon.reply("GET", "/api/v1/monitor/frame", {200, solid_jpeg(640, 400, 220, 30, 30), "image/jpeg"});
  DeckConfig config = default_deck_config();
  config.lang = "en";
  config.last_page = "screen";
  config.style.animations = false;
  HostConfig host;
  host.id = "pc1";
  host.name = "desk";
  host.url = daemon.base();
  host.token = "t";
  config.hosts.push_back(host);
  config.active_host = "pc1";
  config.mirror_deck = false;

  Steps s;
  std::uint64_t frames_seen = 0;
  ImRect picture;
  auto centre_is = [](std::array<int, 3> colour) {
    return [colour](const Shot& shot) {
      // Looked up anew for each screenshot, and a missing picture counts as not ready yet.
      const auto picture = control_rect("##screen-picture");
      return picture && near(shot.at(picture->GetCenter()), colour);
    };
  };
  auto in_page = [&](const Shot& shot, std::array<int, 3> colour) {
    // Used without a check because centre_is found the rectangle just before, in the same call of
    // frame().
    picture = *control_rect("##screen-picture");
    // The picture keeps 640:400; beside it the area's own dark fill shows.
    EXPECT_NEAR(picture.GetWidth() / picture.GetHeight(), 1.6f, 0.01f);
    EXPECT_TRUE(near(shot.at(picture.GetCenter()), colour));
    // A picture stretched over its whole area would show its own colour here, four points left of
    // its edge.
    EXPECT_TRUE(near(shot.at(ImVec2(picture.Min.x - 4, picture.GetCenter().y)), {2, 2, 6}));
  };
  s.steps = {
      {"a frame drawn", [](DeckApp& a) { return a.share.screen_frames >= 1 && control_rect("##screen-picture"); },
       [](DeckApp&) {}},
      {"page picture", s.picture(centre_is({220, 30, 30})),
       [&](DeckApp& a) {
         in_page(*s.shot, {220, 30, 30});
         s.shot->save("screen_page.png");
         // Noted before the reply changes. One red frame may still be on its way, so the next step
         // waits for a count more than one higher: from 5 it waits for 7.
         frames_seen = a.share.screen_frames;
         daemon.reply("GET", "/api/v1/monitor/frame", {200, solid_jpeg(640, 400, 30, 200, 40), "image/jpeg"});
       }},
      {"a newer frame", [&](DeckApp& a) { return a.share.screen_frames > frames_seen + 1; }, [](DeckApp&) {}},
      {"newer picture", s.picture(centre_is({30, 200, 40})), [&](DeckApp&) { in_page(*s.shot, {30, 200, 40}); }},
      {"stop", [](DeckApp& a) { return a.link.computer_status && control_rect("stop the screen"); },
       [&](DeckApp&) { s.tap("stop the screen"); }},
      {"stop sent", [&](DeckApp&) { return daemon.last("POST", "/api/v1/monitor/stop").has_value(); },
       [&](DeckApp&) { EXPECT_EQ(daemon.last("POST", "/api/v1/monitor/stop")->body, "null"); }},
      {"fullscreen button", [](DeckApp& a) {
         // The status is tested first because it may be absent, and `running` can be read only
         // when it is there.
         return a.link.computer_status && a.link.computer_status->monitor.running && control_rect("fullscreen");
       },
       [&](DeckApp&) { s.tap("fullscreen"); }},
      {"full view", [](DeckApp& a) { return a.share.screen_full_view && a.share.screen_frames > 0; }, [](DeckApp&) {}},
      {"full picture",
       s.picture([](const Shot& shot) { return near(shot.at(ImVec2(shot.w / 2.0f, shot.h / 2.0f)), {30, 200, 40}); }),
       [&](DeckApp&) {
         const ImRect r = *control_rect("##screen-picture");
         // Fitted to the whole window (whose shape the fullscreen switch may change).
         const ImVec2 all = ImGui::GetMainViewport()->Size;
         EXPECT_NEAR(r.GetWidth() / r.GetHeight(), 1.6f, 0.01f);
         // Only one side has to match: in a window of 1920 by 1080 a 1.6 picture is 1728 by 1080,
         // filling the height and leaving bars at the sides.
         EXPECT_TRUE(std::abs(r.GetWidth() - all.x) < 1 || std::abs(r.GetHeight() - all.y) < 1);
         EXPECT_NEAR(r.GetCenter().x, all.x / 2, 1);
         EXPECT_NEAR(r.GetCenter().y, all.y / 2, 1);
         EXPECT_TRUE(near(s.shot->at(ImVec2(s.shot->w / 2.0f, s.shot->h / 2.0f)), {30, 200, 40}));
         s.shot->save("screen_full_view.png");
       }},
      {"close", [](DeckApp&) { return control_rect("screen-close").has_value(); },
       [&](DeckApp&) { s.tap("screen-close"); }},
      {"back in the page", [](DeckApp& a) { return !a.share.screen_full_view; },
       [&](DeckApp& a) {
         // The state is changed on both sides: the app's copy now, and the fake's status reply so
         // that later polls do not report a running screen.
         a.link.computer_status->monitor.running = false;
         daemon.reply("GET", "/api/v1/status", {404, "{}", "application/json"});
         open_page(a, Page::Home, Clock::now());
       }},
      {"stream ended", [](DeckApp& a) { return !a.share.screen_stream; },
       [&](DeckApp&) {
         std::this_thread::sleep_for(300ms);  // a request under way finishes
         // Cleared only after the wait, so a request that was still finishing is not counted
         // against the page that has been left.
         daemon.clear_requests();
       }},
      {"no more frames asked", [t = std::chrono::steady_clock::now() + 800ms](DeckApp&) {
         return std::chrono::steady_clock::now() > t;
       },
       [&](DeckApp& a) {
         for (const auto& r : daemon.requests()) EXPECT_NE(r.path, "/api/v1/monitor/frame");
         open_page(a, Page::Screen, Clock::now());
         daemon.reply("GET", "/api/v1/monitor/frame", {404, "{}", "application/json"});
       }},
      {"start",
       [](DeckApp& a) {
         // A status poll already under way when the reply turned 404 may
         // still bring back the running screen.
         if (a.link.computer_status) a.link.computer_status->monitor.running = false;
         return control_rect("start the screen").has_value();
       },
       [](DeckApp&) {}},
      {"placeholder", s.picture(), [&](DeckApp&) {
         s.shot->save("screen_placeholder.png");
         s.tap("start the screen");
       }},
      {"start sent", [&](DeckApp&) { return daemon.last("POST", "/api/v1/monitor/start").has_value(); },
       [](DeckApp&) {}},
  };
  WindowOptions opts;
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp& a) { s.frame(a); };
  ASSERT_EQ(run_deck(opts, config, hooks), 0);
  // run_deck also returns 0 when the script ran out of time, so the step count is what shows that
  // every step was reached.
  EXPECT_EQ(s.next, s.steps.size()) << "stuck at " << s.stuck_at();

  auto start = daemon.last("POST", "/api/v1/monitor/start");
  ASSERT_TRUE(start);
  EXPECT_NE(start->body.find(R"("sudo_password": "")"), std::string::npos) << start->body;
}

}  // namespace
}  // namespace vtl
