// The visualizer in the real app under SDL's offscreen driver: screenshots
// of its page, the full-screen stage in each style, the audio page's cards
// and the look page's stage card (kept as artefacts); and the spectrum poll
// against the fake daemon, only while a strip is shown.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "support/fake_daemon.hpp"
#include "support/png_check.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The computer must stay the first host: the end-to-end test puts the fake daemon's address and
// token into hosts[0]. With the address given here no spectrum arrives, so the screenshots feed
// their own.
DeckConfig viz_config(const std::string& page) {
  DeckConfig config = default_deck_config();
  config.lang = "en";
  config.last_page = page;
  config.hosts.push_back(HostConfig{.id = "desk", .name = "desk", .url = "http://127.0.0.1:9"});
  return config;
}

// A moving spectrum from the computer, fresh every frame.
void feed_bands(DeckApp& app) {
  std::vector<float> b(24);
  // Heights stay between 0.15 and 0.95, so no band is empty or full: band 0 gets 0.15, band 3
  // about 0.93.
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = 0.15f + 0.8f * std::fabs(std::sin(0.45f * static_cast<float>(i)));
  app.spectrum.bands = std::move(b);
  app.spectrum.bands_at = Clock::now();
}

// The tallest scroll area down to its end (the look page's last card).
void scroll_to_end() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ImGuiWindow* tallest = nullptr;
  // The context also keeps windows that are no longer drawn, hence the Active check. On a tie the
  // earlier window stays.
  for (ImGuiWindow* w : g.Windows)
    if (w->Active && (!tallest || w->ScrollMax.y > tallest->ScrollMax.y)) tallest = w;
  // The new scroll position takes effect when the window is next begun, so the shot needs at least
  // one more frame after this call.
  if (tallest) ImGui::SetScrollY(tallest, tallest->ScrollMax.y);
}

void shoot(const std::string& name, const std::string& page, const std::function<void(DeckApp&)>& setup,
           bool to_end = false) {
  test::TempHome home;
  const fs::path png = fs::path(VTL_TEST_BUILD_DIR) / "artifacts" / name;
  fs::create_directories(png.parent_path());
  // A picture left by an earlier run would otherwise pass for this one.
  fs::remove(png);
  WindowOptions opts;
  opts.max_frames = 10;
  opts.screenshot = png;
  DeckRunHooks hooks;
  hooks.started = [&](DeckApp& app) {
    setup(app);
    feed_bands(app);
  };
  // Runs after each frame, so the bands are renewed for the next one and the scroll follows the
  // page if its height still changes.
  hooks.frame_done = [&](DeckApp& app) {
    feed_bands(app);
    if (to_end) scroll_to_end();
  };
  ASSERT_EQ(run_deck(opts, viz_config(page), hooks), 0);
  const auto shot = test::summarize_png(png);
  ASSERT_TRUE(shot) << "no screenshot at " << png;
  EXPECT_EQ(shot->width, 1280);
  // A blank window or one with a flat fill has too few colours to pass.
  EXPECT_GT(shot->sampled_colours, 3u) << name;
}

TEST(VizWindow, Screenshots) {
  shoot("viz-page.png", "visualizer", [](DeckApp&) {});
  for (const char* style : {"bars", "dots", "wave", "circular"})
    shoot(std::string("viz-stage-") + style + ".png", "visualizer", [style](DeckApp& app) {
      app.config.viz.style = style;
      // As many bars as feed_bands makes bands.
      app.config.viz.bars = 24;
      // Compared as text, not as pointers; mirroring is on in the dots picture only.
      app.config.viz.mirror = std::string_view(style) == "dots";
      app.config.viz.peak = true;
      app.nav.fullscreen_visualizer = true;
    });
  shoot("viz-audio-cards.png", "audio", [](DeckApp&) {});
  shoot("viz-audio-placement.png", "audio", [](DeckApp&) {}, true);
  shoot("viz-page-card.png", "visualizer", [](DeckApp&) {}, true);
  shoot("viz-look-card.png", "theme", [](DeckApp&) {}, true);
}

TEST(VizEndToEnd, SpectrumOnlyWhileAStripIsShownAtItsRate) {
  test::TempHome home;
  test::FakeDaemon daemon;
  daemon.require_token("tok");
  DeckConfig config = viz_config("home");
  config.hosts[0].url = daemon.base();
  config.hosts[0].token = "tok";
  config.viz.nav = config.viz.shade = config.viz.clock = false;
  // 12 polls a second are 83.3 ms apart, which is where the 83 ms limit at the end comes from.
  config.viz.fps = 12;
  auto spectrum_times = [&] {
    std::vector<std::chrono::steady_clock::time_point> out;
    for (const auto& r : daemon.requests())
      if (r.path == "/api/v1/spectrum") out.push_back(r.at);
    return out;
  };

  test::Script s;
  std::chrono::steady_clock::time_point status_at;
  s.steps = {
      {"status", [](DeckApp& a) { return a.link.computer_status.has_value(); },
       [&](DeckApp&) { status_at = Clock::now(); }},
      {"half a second without a strip", [&](DeckApp&) { return Clock::now() - status_at > 500ms; },
       [&](DeckApp& a) {
         EXPECT_TRUE(spectrum_times().empty()) << "no strip on screen";
         a.config.viz.nav = true;
       }},
      {"frames for the top bar's strip", [&](DeckApp&) { return spectrum_times().size() >= 6; },
       [&](DeckApp& a) { a.config.viz.nav = false; }},
  };
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  WindowOptions opts;
  // The frame limit is only a backstop here; the hook below closes the window by the clock.
  opts.max_frames = 100000;
  // Stop a while after the strip was hidden again.
  std::optional<std::chrono::steady_clock::time_point> hidden_at;
  std::size_t seen_when_hidden = 0;
  hooks.frame_done = [&](DeckApp& app) {
    s.frame(app);
    // True once the last step's action has run, which switched the strip off. The count is taken
    // once, in that same frame, as the mark for the final check.
    if (s.next == s.steps.size() && !hidden_at) {
      hidden_at = Clock::now();
      seen_when_hidden = spectrum_times().size();
    }
    // Stays open for another half second, long enough for about six more polls if polling had not
    // stopped.
    if (hidden_at && Clock::now() - *hidden_at > 500ms) request_close();
    if (s.timed_out) request_close();
  };
  ASSERT_EQ(run_deck(opts, config, hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
  const auto times = spectrum_times();
  // The last step waited for six requests, so at least five gaps are measured here.
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 83ms) << "12 per second";
  EXPECT_LE(times.size(), seen_when_hidden + 1) << "at most the poll already in flight after the strip went";
}

}  // namespace
}  // namespace vtl
