#pragma once
// A page drawn headless for frame benchmarks: the application state with
// quiet cues and saves, English, the dark theme, one full-window frame.
#include <imgui.h>

#include <chrono>
#include <functional>
#include <memory>

#include "app/deck_app.hpp"
#include "headless_context.hpp"

namespace vtl::bench {

struct PageStage {
  HeadlessContext ui;
  std::unique_ptr<DeckApp> app;

  PageStage() {
    DeckConfig cfg = default_deck_config();
    cfg.lang = "en";
    AppServices quiet = default_services();
    quiet.play_cue = [](const DeckConfig&, SoundCue) {};
    quiet.save_config = [](const DeckConfig&) { return Status{}; };
    app = std::make_unique<DeckApp>(make_deck_app(cfg, std::chrono::steady_clock::now(), quiet));
    app->lang = UiLang::English;
    install_theme(cfg.style);
    apply_theme(ui.ctx, true);
  }

  void frame(const std::function<void(DeckApp&, const Palette&, Instant)>& body) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration);
    body(*app, palette_for_mode(ui.ctx), std::chrono::steady_clock::now());
    ImGui::End();
    ImGui::Render();
  }
};

}  // namespace vtl::bench
