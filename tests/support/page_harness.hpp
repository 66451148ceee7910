#pragma once
// One page body drawn headless in a full-display window on an app built
// without a window: frames, drawn-text checks and taps on noted controls.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "app/config_save.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/draw_text_probe.hpp"
#include "support/imgui_headless.hpp"
#include "theme/style.hpp"

namespace vtl::test {

class PageHarness {
 public:
  using Body = std::function<void(DeckApp&, const Palette&, Instant)>;
  PageHarness(Body body, ImVec2 display = {1280, 1400}, DeckConfig config = AppFixture::with_host())
      : ui(ImGuiHeadless::ThemedFonts{}, display), f(std::move(config)), body_(std::move(body)) {
    apply_theme(ui.context(), true);
    f.app.lang = UiLang::English;
  }
  // The body as the page area draws it, then the frame's deferred save.
  void draw() {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration);
    body_(f.app, palette_for_mode(ui.context()), f.clock.now());
    ImGui::End();
    run_due_save(f.app, f.clock.now());
  }
  std::function<void()> drawer() {
    return [this] { draw(); };
  }
  void frames(int n = 1) { ui.frames(n, drawer()); }
  bool shows(std::string_view text, int occurrence = 0) {
    return find_drawn_text(ui.draw_data(), text, occurrence).has_value();
  }
  // Taps the control noted under `label` in the latest frame.
  void tap(std::string_view label) {
    const auto at = control_rect(label);
    ASSERT_TRUE(at) << "not drawn: " << label;
    ui.click(at->GetCenter(), drawer(), true);
    frames(1);
  }

  ImGuiHeadless ui;
  AppFixture f;

 private:
  Body body_;
};

}  // namespace vtl::test
