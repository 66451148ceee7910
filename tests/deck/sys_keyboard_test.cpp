// Steam's keyboard once per focus, the own keyboard where Steam cannot be
// started, and the own keys' text reaching the focused field.
#include <gtest/gtest.h>
#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include <string>

#include "app/osk.hpp"
#include "support/fake_programs.hpp"
#include "support/imgui_headless.hpp"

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
  push_keyboard_text(ui.context(), "a");
  push_keyboard_text(ui.context(), "");
  push_keyboard_text(ui.context(), "bç");
  ui.frames(2, body);
  EXPECT_EQ(text, "abç");
}

}  // namespace
}  // namespace vtl
