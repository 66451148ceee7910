#pragma once
// A page, or some of its cards, drawn headless the way the page area draws
// it: a full-window "page" window around the body, then what the frame does
// after it (dialogs drawn on top, the deferred save). The home folder is a
// fresh temporary one, so saves and exports never reach the real one.
#include <functional>
#include <string_view>

#include "support/deck_app_fixture.hpp"
#include "support/imgui_headless.hpp"
#include "support/temp_env.hpp"
#include "theme/palette.hpp"

namespace vtl::test {

class PageFrames {
 public:
  using Body = std::function<void(DeckApp&, const Palette&, Instant)>;

  PageFrames(Body body, ImVec2 display, DeckConfig config = AppFixture::with_host());
  PageFrames(ImGuiHeadless::SystemFonts, Body body, ImVec2 display, DeckConfig config = AppFixture::with_host());

  std::function<void()> drawer();
  void frames(int n = 1);
  bool shows(std::string_view text, int occurrence = 0) const;
  // Taps what the latest frame drew under a control label or as a text,
  // then draws one frame with the tap applied.
  void tap(std::string_view label);
  void tap_text(std::string_view text, int occurrence = 0);
  void tap_at(ImVec2 at);

  TempHome home;
  ImGuiHeadless ui;
  AppFixture f;
  // Runs after the page window in every frame.
  std::function<void(DeckApp&, Instant)> after;

 private:
  void settle();
  Body body_;
};

}  // namespace vtl::test
