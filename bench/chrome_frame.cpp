// CPU time of one frame of the chrome without a renderer: the raw-input hook,
// NewFrame, the top bar, the page area with a slide running, the navigation
// bar and the open control centre, Render.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "app/deck_app.hpp"
#include "app/input/hook.hpp"
#include "app/input/toolkit_feed.hpp"
#include "app/stage.hpp"
#include "headless_context.hpp"
#include "theme/style.hpp"

namespace {

using Headless = vtl::bench::HeadlessContext;

vtl::DeckApp make_app(vtl::TimePoint now) {
  vtl::DeckConfig config;
  config.last_page = "home";
  config.hosts.push_back(vtl::HostConfig{.id = "pc1", .name = "desk", .url = "http://127.0.0.1:47830", .token = "t"});
  config.active_host = "pc1";
  vtl::AppServices services;
  services.play_cue = [](const vtl::DeckConfig&, vtl::SoundCue) {};
  services.save_config = [](const vtl::DeckConfig&) { return vtl::Status{}; };
  vtl::DeckApp app = vtl::make_deck_app(config, now, services);
  app.clock_text = "12:34";
  app.sys.volume = 40;
  app.sys.brightness = 60;
  app.sys.battery = 80;
  app.sys.levels_in_flight = true;  // no level programs while measuring
  for (std::uint64_t id = 1; id <= 6; ++id)
    app.notes.live.push_back(vtl::Notification{.id = id, .app = "mail", .summary = "message", .body = "text"});
  app.notes.unread_count = 6;
  vtl::set_control_centre_open(app, true, now);
  return app;
}

void BM_ChromeFrameControlCentreAndSlide(benchmark::State& state) {
  Headless ui;
  vtl::apply_theme(ui.ctx, true);
  vtl::TimePoint now = vtl::Clock::now();
  vtl::DeckApp app = make_app(now);
  auto go = [&](vtl::Page p) { vtl::open_page(app, p, now); };
  for (auto _ : state) {
    now += std::chrono::milliseconds(16);
    // Keep a page slide in progress: restart it whenever it ends.
    if (!app.motion.slide.running) {
      app.motion.page_offset = -300;
      vtl::start_page_transition(app.motion, app.nav, vtl::adjacent_page(app, 1), -1152, 1152, -2000,
                                 vtl::MotionEnv{now, true}, go);
    }
    vtl::advance_page_slide(app.motion, app.nav, now, go);
    vtl::advance_cc_slide(app.cc, now);
    vtl::RawInput raw;
    vtl::preprocess_raw_input(app, raw, now);
    vtl::feed_toolkit_input(raw.events, ImGui::GetIO());
    ImGui::NewFrame();
    vtl::ChromeFrame frame = vtl::draw_chrome_body(app, now);
    vtl::draw_chrome_overlays(app, frame, now, false);
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
  }
}
BENCHMARK(BM_ChromeFrameControlCentreAndSlide)->Unit(benchmark::kMicrosecond);

}  // namespace
