#pragma once
// One page of the app drawn headless through the page dispatcher, with the
// recorded jobs and the manual clock of AppFixture; taps go through the
// toolkit's input queue onto controls noted by their label.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "pages/page_body.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/draw_text_probe.hpp"
#include "support/imgui_headless.hpp"
#include "theme/style.hpp"

namespace vtl::test {

class PageRig {
 public:
  explicit PageRig(Page page, DeckConfig config = AppFixture::with_host(), ImVec2 display = {1280, 1400})
      : ui(ImGuiHeadless::ThemedFonts{}, display), f(std::move(config)) {
    apply_theme(ui.context(), true);
    f.app.lang = UiLang::English;
    f.app.nav.page = page;
  }
  void body() {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration);
    draw_page_content(f.app, palette_for_mode(ui.context()), f.clock.now());
    ImGui::End();
  }
  std::function<void()> drawer() {
    return [this] { body(); };
  }
  void frames(int n = 1) { ui.frames(n, drawer()); }
  bool shows(std::string_view text) { return find_drawn_text(ui.draw_data(), text).has_value(); }
  // Taps the control noted under `label` in the latest frame.
  void tap(std::string_view label) {
    const auto at = control_rect(label);
    ASSERT_TRUE(at) << "not drawn: " << label;
    ui.click(at->GetCenter(), drawer(), true);
  }
  // The active computer's status arrived just now.
  void online() {
    f.app.link.computer_status = DaemonStatus{};
    f.app.link.status_received_at = f.clock.now();
  }

  ImGuiHeadless ui;
  AppFixture f;
};

}  // namespace vtl::test
