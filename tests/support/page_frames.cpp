/*
 * Draws a page body frame by frame in headless ImGui and turns labels or drawn text into clicks.
 * Both constructors end in settle(), and frames and clicks alike run the closure from drawer().
 * Lookups read what the latest frame left behind, so frames() has to run before shows() or a tap
 * by name.
 */
#include "support/page_frames.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include "pages/page_kit.hpp"
#include "support/draw_text_probe.hpp"
#include "theme/style.hpp"

namespace vtl::test {

// Members are built in declaration order, so the temporary home is in place before the interface
// and the app.
PageFrames::PageFrames(Body body, ImVec2 display, DeckConfig config)
    : ui(ImGuiHeadless::ThemedFonts{}, display), f(std::move(config)), body_(std::move(body)) {
  settle();
}

PageFrames::PageFrames(ImGuiHeadless::SystemFonts fonts, Body body, ImVec2 display, DeckConfig config)
    : ui(fonts, display), f(std::move(config)), body_(std::move(body)) {
  settle();
}

void PageFrames::settle() {
  apply_theme(ui.context(), true);
  f.app.lang = UiLang::English;
}

std::function<void()> PageFrames::drawer() {
  // The closure holds this and must not outlive the object. The after hook runs once End() has
  // closed the page window, so it can open windows of its own.
  return [this] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration);
    body_(f.app, palette_for_mode(ui.context()), f.clock.now());
    ImGui::End();
    if (after) after(f.app, f.clock.now());
  };
}

void PageFrames::frames(int n) { ui.frames(n, drawer()); }

bool PageFrames::shows(std::string_view text, int occurrence) const {
  return find_drawn_text(ui.draw_data(), text, occurrence).has_value();
}

void PageFrames::tap_at(ImVec2 at) {
  ui.click(at, drawer(), true);
  frames(1);
}

void PageFrames::tap(std::string_view label) {
  const auto at = control_rect(label);
  // ASSERT_TRUE returns from tap() alone: the failure is recorded, but the calling test goes on
  // unless it checks for it.
  ASSERT_TRUE(at) << "not drawn: " << label;
  tap_at(at->GetCenter());
}

void PageFrames::tap_text(std::string_view text, int occurrence) {
  const auto at = drawn_text_centre(ui.draw_data(), text, occurrence);
  ASSERT_TRUE(at) << "not drawn: " << text;
  tap_at(*at);
}

}  // namespace vtl::test
