// The custom colour being edited on a light card, in the whole app driven
// headless: picked with the toolkit's colour picker by taps, it stays what
// the card shows while the tiles are laid out anew (another view, a search)
// and after a visit to another page.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <regex>
#include <set>
#include <string>

#include "pages/page_kit.hpp"
#include "support/deck_frames.hpp"
#include "support/draw_text_probe.hpp"
#include "support/temp_env.hpp"

namespace vtl {
namespace {

using test::DeckFrames;

// Every "#RRGGBB" text of the last frame.
std::set<std::string> hex_texts(const ImDrawData* dd) {
  std::string all;
  for (const test::DrawnGlyph& g : test::drawn_glyphs(dd))
    if (g.cp < 0x80) all.push_back(static_cast<char>(g.cp));
  std::set<std::string> out;
  const std::regex hex("#[0-9A-F]{6}");
  for (auto it = std::sregex_iterator(all.begin(), all.end(), hex); it != std::sregex_iterator(); ++it)
    out.insert(it->str());
  return out;
}

TEST(HaLightColour, TheEditedColourOutlivesNewLayoutsAndPageVisits) {
  DeckFrames d;
  d.resize(ImVec2(1280, 1600));  // the light's card in view on the whole home
  d.f.app.lang = UiLang::English;
  test::seed_home_assistant(d);
  d.show(Page::Ha);
  const char* button = "light.strip custom colour";
  ASSERT_TRUE(control_rect(button));
  const std::set<std::string> before = hex_texts(d.ui.draw_data());
  ASSERT_TRUE(before.contains("#0AC8C8")) << "the light's own colour to start with";

  // The picker opens under the button; a tap in its colour square picks.
  d.tap(control_rect(button)->GetCenter());
  ASSERT_FALSE(GImGui->OpenPopupStack.empty());
  const ImGuiWindow* picker = GImGui->OpenPopupStack.back().Window;
  ASSERT_TRUE(picker);
  d.tap(picker->InnerRect.Min + ImVec2(40, 50));
  std::string edited;
  for (const std::string& hex : hex_texts(d.ui.draw_data()))
    if (!before.contains(hex)) edited = hex;
  ASSERT_FALSE(edited.empty()) << "the picked colour is shown";
  auto shown = [&] { return hex_texts(d.ui.draw_data()).contains(edited); };

  // Another view holding the light: the arrow's first tap may only close
  // the picker.
  for (int i = 0; i < 12 && !test::find_drawn_text(d.ui.draw_data(), "Living room"); ++i)
    d.tap(control_rect("ha view next")->GetCenter());
  ASSERT_TRUE(test::find_drawn_text(d.ui.draw_data(), "Living room"));
  ASSERT_TRUE(control_rect(button)) << "the light is in this view";
  EXPECT_TRUE(shown()) << "after a view change";

  d.f.app.ha.search = "strip";
  d.frames(2);
  ASSERT_TRUE(control_rect(button));
  EXPECT_TRUE(shown()) << "in the search's results";

  d.f.app.ha.search.clear();
  for (Page away : {Page::Clock, Page::Timers}) {
    d.show(away);
    d.show(Page::Ha);
    ASSERT_TRUE(control_rect(button));
    EXPECT_TRUE(shown()) << "after a visit to " << page_id(away);
  }
}

// On the handheld a long touch is the one long press: a secondary click at
// the lift, which holds the press, so that the lift taps nothing. It removes
// the colour held once, though the next colour slides under the still
// finger, and calls nothing; a short touch calls for the colour.
TEST(HaLightColour, ALongTouchOnTheHandheldRemovesOnePaletteColourOnce) {
  test::ScopedEnv handheld("GAMESCOPE_WAYLAND_DISPLAY", "gamescope-0");
  DeckFrames d;
  d.resize(ImVec2(1280, 1600));
  d.f.app.lang = UiLang::English;
  test::seed_home_assistant(d);
  d.f.app.config.light_colors = {{1, 2, 3}, {40, 50, 60}, {70, 80, 90}};
  d.show(Page::Ha);
  const auto second = control_rect("light.strip palette 1");
  ASSERT_TRUE(second);
  const ImVec2 at = second->GetCenter();
  d.send(test::finger_events(SDL_FINGERDOWN, at, ImVec2(1280, 1600)));
  d.frames(60);  // 0.96 s
  EXPECT_EQ(d.f.app.config.light_colors.size(), 3u) << "nothing happens while the finger is down";
  d.send(test::finger_events(SDL_FINGERUP, at, ImVec2(1280, 1600)));
  d.frames(6);
  EXPECT_EQ(d.f.app.config.light_colors, (std::vector<HaRgb>{{1, 2, 3}, {70, 80, 90}}));
  EXPECT_TRUE(d.f.jobs->ha_calls.empty());

  d.tap(control_rect("light.strip palette 0")->GetCenter());
  ASSERT_EQ(d.f.jobs->ha_calls.size(), 1u);
  EXPECT_EQ(d.f.jobs->ha_calls[0].data, nlohmann::json({{"rgb_color", {1, 2, 3}}}));
  EXPECT_EQ(d.f.app.config.light_colors.size(), 2u);
}

// A long touch lifted in the frame in which the next finger lands (as after
// a stalled frame) is the same long press, and each lift is judged by its
// own press: the first removes its colour and taps nothing, the next taps
// the colour it went down on.
TEST(HaLightColour, ALongTouchLiftedAsTheNextFingerLandsIsStillALongPress) {
  test::ScopedEnv handheld("GAMESCOPE_WAYLAND_DISPLAY", "gamescope-0");
  const ImVec2 window(1280, 1600);
  DeckFrames d;
  d.resize(window);
  d.f.app.lang = UiLang::English;
  test::seed_home_assistant(d);
  d.f.app.config.light_colors = {{1, 2, 3}, {40, 50, 60}, {70, 80, 90}};
  d.show(Page::Ha);
  const auto first = control_rect("light.strip palette 0"), second = control_rect("light.strip palette 1");
  ASSERT_TRUE(first && second);
  d.send(test::finger_events(SDL_FINGERDOWN, second->GetCenter(), window));
  d.frames(60);  // 0.96 s
  d.send(test::finger_events(SDL_FINGERUP, second->GetCenter(), window));
  d.send(test::finger_events(SDL_FINGERDOWN, first->GetCenter(), window));
  d.frames(6);
  EXPECT_EQ(d.f.app.config.light_colors, (std::vector<HaRgb>{{1, 2, 3}, {70, 80, 90}}));
  EXPECT_TRUE(d.f.jobs->ha_calls.empty()) << "the long press's lift tapped nothing";
  d.send(test::finger_events(SDL_FINGERUP, first->GetCenter(), window));
  d.frames(2);
  ASSERT_TRUE(d.frames_until([] { return !toolkit_input_pending(); }, 20));
  d.frame();
  ASSERT_EQ(d.f.jobs->ha_calls.size(), 1u);
  EXPECT_EQ(d.f.jobs->ha_calls[0].data, nlohmann::json({{"rgb_color", {1, 2, 3}}}));
}

}  // namespace
}  // namespace vtl
