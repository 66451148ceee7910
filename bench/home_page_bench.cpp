// CPU per frame of the home page: the status frame, nine page cards, twenty
// tiles from ten enabled addons and three notifications, drawn headless with
// the program's fonts.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "addons/addons.hpp"
#include "app/deck_app.hpp"
#include "app/frame_damage.hpp"
#include "headless_context.hpp"
#include "pages/home.hpp"
#include "theme/style.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vtl;

struct Stage {
  bench::TempConfigHome home{"home"};
  fs::path root = home.root;
  bench::HeadlessContext ui;
  ImGuiContext* ctx = ui.ctx;
  std::unique_ptr<DeckApp> app;

  Stage() {
    DeckConfig cfg = default_deck_config();
    for (int i = 0; i < 10; ++i) {
      const std::string id = "addon" + std::to_string(i);
      const fs::path dir = root / "vantilane" / "addons" / id;
      fs::create_directories(dir);
      std::ofstream(dir / "addon.json") << R"({"id": ")" << id << R"(", "name": "Addon )" << i
                                        << R"(", "deck": {"tiles": [
          {"title": "lamp", "subtitle": "{room}", "accent": "#ffcc00",
           "action": {"kind": "shell", "command": "echo {room}"}},
          {"title": "scene", "action": {"kind": "ha", "domain": "scene", "service": "turn_on",
                                        "entity": "scene.{room}", "data": {"area": "{room}"}}}]}})";
      cfg.addons.enabled.push_back(id);
      cfg.addons.values[id]["room"] = "kitchen";
    }
    cfg.hosts.push_back(HostConfig{.id = "pc1", .name = "studio", .url = "http://127.0.0.1:1", .token = "t"});
    cfg.active_host = "pc1";
    cfg.binds.resize(4);
    AppServices quiet = default_services();
    quiet.play_cue = [](const DeckConfig&, SoundCue) {};
    const auto now = std::chrono::steady_clock::now();
    app = std::make_unique<DeckApp>(make_deck_app(cfg, now, quiet));
    app->lang = UiLang::English;
    app->input.feed.input_device_names = {"Steam Deck Controller"};
    DaemonStatus s;
    s.version = "0.7.7";
    s.ha.configured = s.ha.connected = true;
    s.ha.entities = 42;
    app->link.computer_status = s;
    app->link.status_received_at = now;
    for (std::uint64_t id = 1; id <= 3; ++id)
      app->notes.live.push_back(Notification{.id = id, .app = "mail", .summary = "message " + std::to_string(id)});
    app->notes.unread_count = 3;
    install_theme(cfg.style);
    apply_theme(ctx, true);
  }
  void frame() {
    bench::fullscreen_frame("home", [&] { draw_home_page(*app, palette_for_mode(ctx), std::chrono::steady_clock::now()); });
  }
};

Stage& stage() {
  static Stage s;
  return s;
}

// The page as drawn every frame: the addon listing read at most once a second.
void BM_HomePageFrame(benchmark::State& state) {
  Stage& s = stage();
  s.frame();
  for (auto _ : state) s.frame();
}
BENCHMARK(BM_HomePageFrame)->Unit(benchmark::kMicrosecond);

// What a drawn frame adds to find the area it changed, at worst: the digest
// of every triangle of the page, sorted, compared with the last frame's (a
// list drawn as before is taken over whole instead).
void BM_HomePageChangedArea(benchmark::State& state) {
  Stage& s = stage();
  s.frame();
  FrameShapes last = frame_shapes(*ImGui::GetDrawData());
  for (auto _ : state) {
    FrameShapes now = frame_shapes(*ImGui::GetDrawData());
    benchmark::DoNotOptimize(changed_area(last, now));
    last = std::move(now);
  }
  std::size_t triangles = 0;
  for (const auto& list : last.lists) triangles += list.shapes.size();
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_HomePageChangedArea)->Unit(benchmark::kMicrosecond);

// For comparison: every manifest read and parsed in every frame.
void BM_HomePageFrameListingEachFrame(benchmark::State& state) {
  Stage& s = stage();
  for (auto _ : state) {
    forget_addon_listing();
    s.frame();
  }
}
BENCHMARK(BM_HomePageFrameListingEachFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
