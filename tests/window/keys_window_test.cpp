// Key chords typed at speed into a text field of the real window, as
// injected input and remote keyboards send them: the modifier's release
// right behind the key, within one poll of the window's events.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "app/deck_app.hpp"
#include "app/input/pump.hpp"
#include "app/window.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"

namespace vtl {
namespace {

constexpr const char* kField = "##addon-import";

struct ChordKey {
  SDL_Keycode key;
  bool down;
  Uint16 mods;
};

// Each inner list is pushed at once and taken in one poll; the next waits
// until the toolkit has taken all of it.
std::string typed_after(const std::vector<std::vector<ChordKey>>& polls) {
  test::TempHome home;
  DeckConfig config = default_deck_config();
  config.lang = "en";
  test::Script s;
  auto taken = [](DeckApp&) { return !toolkit_input_pending(); };
  s.steps.push_back({"import field", test::control_settled(kField), [&](DeckApp&) { s.tap(kField); }});
  s.steps.push_back({"field focused", [](DeckApp&) { return ImGui::GetIO().WantTextInput; },
                     [](DeckApp&) { test::push_text("abc/def"); }});
  s.steps.push_back({"text in", [](DeckApp& app) { return app.addons.import_path_input == "abc/def"; }, [](DeckApp&) {}});
  for (const std::vector<ChordKey>& poll : polls)
    s.steps.push_back({"keys taken", taken, [poll](DeckApp&) {
                         for (const ChordKey& k : poll) test::push_key(k.key, k.down, k.mods);
                       }});
  s.steps.push_back({"chord taken", taken, [](DeckApp&) { test::push_text("xyz"); }});
  s.steps.push_back({"xyz typed", [](DeckApp& app) { return app.addons.import_path_input.find("xyz") != std::string::npos; },
                     [](DeckApp&) {}});
  std::string field;
  DeckRunHooks hooks;
  hooks.started = [](DeckApp& app) { open_page(app, Page::Addons, Clock::now()); };
  hooks.frame_done = [&](DeckApp& app) {
    s.frame(app);
    field = app.addons.import_path_input;
  };
  EXPECT_EQ(run_deck(WindowOptions{}, config, hooks), 0);
  EXPECT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at() << " (field holds \"" << field << "\")";
  return field;
}

TEST(KeysWindow, QuickChordsKeepTheirModifiers) {
  const ChordKey ctrl_down{SDLK_LCTRL, true, KMOD_LCTRL}, ctrl_up{SDLK_LCTRL, false, KMOD_NONE};
  const ChordKey shift_down{SDLK_LSHIFT, true, KMOD_LSHIFT}, shift_up{SDLK_LSHIFT, false, KMOD_NONE};
  const struct {
    const char* what;
    std::vector<std::vector<ChordKey>> polls;
  } cases[] = {
      // After an idle spell a frame starts at the first event: the modifier
      // alone, the rest of the chord in the next poll.
      {"ctrl+a, ctrl taken first",
       {{ctrl_down}, {{SDLK_a, true, KMOD_LCTRL}, ctrl_up, {SDLK_a, false, KMOD_NONE}}}},
      {"ctrl+a in one poll", {{ctrl_down, {SDLK_a, true, KMOD_LCTRL}, ctrl_up, {SDLK_a, false, KMOD_NONE}}}},
      {"End, then shift+Home, shift taken first",
       {{{SDLK_END, true, KMOD_NONE}, {SDLK_END, false, KMOD_NONE}},
        {shift_down},
        {{SDLK_HOME, true, KMOD_LSHIFT}, shift_up, {SDLK_HOME, false, KMOD_NONE}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(typed_after(c.polls), "xyz") << c.what;
}

}  // namespace
}  // namespace vtl
