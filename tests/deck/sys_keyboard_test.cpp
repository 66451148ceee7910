// Steam's keyboard once per focus, the own keyboard where Steam cannot be
// started, the own keys' text reaching the focused field, and every key of
// the own keyboard whole inside its panel on every screen the app allows.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <gtest/gtest.h>
#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include <string>

#include "app/input/toolkit_feed.hpp"
#include "app/osk.hpp"
#include "app/window.hpp"
#include "support/fake_programs.hpp"
#include "support/imgui_headless.hpp"
#include "theme/palette.hpp"
#include "theme/style.hpp"

namespace vtl {
namespace {

TEST(SteamKeyboard, AskedOncePerFocus) {
  test::FakePrograms programs(test::FakePrograms::PathMode::Only);
  programs.add("steam", "exit 0", false);
  KeyboardState kb;
  for (bool focus : {true, true, true, false, true}) on_text_focus(kb, focus, [] { return open_steam_keyboard(); });
  const auto calls = programs.wait_for_calls("steam", 2);
  ASSERT_EQ(calls.size(), 2u) << "one per focus, not per frame";
  EXPECT_EQ(calls[0].argv, std::vector<std::string>{"steam://open/keyboard"});
  EXPECT_FALSE(kb.open);
}

TEST(SteamKeyboard, OwnKeyboardWithoutSteam) {
  test::FakePrograms programs(test::FakePrograms::PathMode::Only);
  EXPECT_FALSE(open_steam_keyboard());
  KeyboardState kb;
  on_text_focus(kb, true, [] { return open_steam_keyboard(); });
  EXPECT_TRUE(kb.open) << "at once, on the first focused frame";
}

TEST(SteamKeyboard, OwnKeysTypeIntoTheFocusedField) {
  test::ImGuiHeadless ui;
  std::string text;
  auto body = [&] {
    ImGui::Begin("w");
    ImGui::SetKeyboardFocusHere();
    ImGui::InputText("##f", &text);
    ImGui::End();
  };
  ui.frames(2, body);
  feed_toolkit_input({RawEvent::text_event("a"), RawEvent::text_event(""), RawEvent::text_event("bç")},
                     ImGui::GetIO());
  ui.frames(2, body);
  EXPECT_EQ(text, "abç");
}

// The deck's own screen, the deck zoomed as far as it goes, and the smallest
// window at the largest desktop zoom, in points.
TEST(OwnKeyboard, EveryKeyOfEveryLayoutLiesWholeInsideThePanel) {
  const struct {
    const char* what;
    ImVec2 window;
    float zoom;
  } screens[] = {
      {"1280x800", {1280, 800}, 1.0f},
      {"1280x800 zoomed", {1280, 800}, 1.5f},
      {"narrowest window zoomed", {static_cast<float>(WindowOptions{}.min_width), static_cast<float>(WindowOptions{}.min_height)}, 1.7f},
  };
  for (const auto& screen : screens) {
    const ImVec2 points(screen.window.x / screen.zoom, screen.window.y / screen.zoom);
    test::ImGuiHeadless ui(test::ImGuiHeadless::ThemedFonts{}, points);
    apply_theme(ui.context(), true);
    const Palette p = palette_for_mode(true);
    for (UiLang lang : {UiLang::English, UiLang::Ukrainian})
      for (int layout = 0; layout < 3; ++layout) {
        SCOPED_TRACE(std::string(screen.what) + (lang == UiLang::English ? " en" : " uk") + " layout " +
                     std::to_string(layout));
        KeyboardState kb;
        kb.open = true;
        kb.shift = layout == 1;
        kb.symbols = layout == 2;
        ui.frames(3, [&] { draw_keyboard(kb, p, lang); });  // measured, then placed
        ASSERT_TRUE(kb.panel);
        // What the panel shows: its rectangle within its inner margins.
        const ImRect shown(kb.panel->Min + ImVec2(kKeyboardMargin, kKeyboardMargin),
                           kb.panel->Max - ImVec2(kKeyboardMargin, kKeyboardMargin));
        EXPECT_EQ(kb.hits.size(), 3u * 10 + 2 + 5 + 1) << "the rows, the mode row and done";
        for (const KeyHit& h : kb.hits) {
          EXPECT_TRUE(shown.Contains(h.rect)) << "key at " << h.rect.Min.x << ".." << h.rect.Max.x << ", "
                                              << h.rect.Min.y << ".." << h.rect.Max.y << " outside "
                                              << shown.Min.x << ".." << shown.Max.x;
          EXPECT_GT(h.rect.GetWidth(), 30.0f) << "still a key a finger can hit";
        }
        EXPECT_TRUE(ImRect(ImVec2(0, 0), points).Contains(shown)) << "what the panel shows stays on the screen: " << shown.Min.y << ".." << shown.Max.y;
      }
  }
}

}  // namespace
}  // namespace vtl
