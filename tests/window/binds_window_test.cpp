// The binds page in the real app under SDL's offscreen driver: a gesture
// bind captured from a mouse swipe on the window and saved, the default set
// tapped twice, and screenshots of the page and the editor (kept as
// artefacts).
#include <gtest/gtest.h>

#include <string>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "binds/binds_model.hpp"
#include "binds/editor_model.hpp"
#include "config/config_json.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"
#include "support/window_shot.hpp"
#include "util/paths.hpp"

namespace vtl {
namespace {


DeckConfig binds_config(const char* lang) {
  DeckConfig config = default_deck_config();
  // The tests find buttons by their visible text, so the language has to be fixed.
  config.lang = lang;
  config.last_page = "binds";
  config.hosts.push_back(HostConfig{.id = "desk", .name = "desk", .url = "http://127.0.0.1:9"});
  return config;
}

DeckConfig saved_config() {
  // Reads from the current config folder, so the test's temporary home must still exist when this
  // is called.
  auto read = read_deck_config(test::read_file(config_dir() / "deck.json"));
  // A fatal assertion cannot be used in a function that returns a value. An unreadable file is
  // recorded as a failure and an empty config returned, so the caller can go on without touching a
  // missing value.
  EXPECT_TRUE(read) << "deck.json unreadable";
  return read ? *read : DeckConfig{};
}

void push_mouse(Uint32 type, int x, int y) {
  // SDL_Event is a union: the type decides which member is read, so just the matching one is
  // filled and the rest stays zero.
  SDL_Event ev{};
  ev.type = type;
  if (type == SDL_MOUSEMOTION) {
    ev.motion.x = x;
    ev.motion.y = y;
  } else {
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.button.clicks = 1;
    ev.button.x = x;
    ev.button.y = y;
  }
  // SDL copies the event into its queue, so the local may go. The app sees it when it next polls,
  // which is why the scripts wait for the effect in a later step.
  SDL_PushEvent(&ev);
}

TEST(BindsWindow, MouseSwipeCapturedAndSaved) {
  test::TempHome home;
  test::Script s;
  s.steps = {
      {"new bind button", test::control_settled("+ new bind"), [&](DeckApp&) { s.tap("+ new bind"); }},
      {"capturing",
       [](DeckApp& a) { return a.binds.capture_mode && a.binds.bind_editor && !a.hook.touch.start; },
       [](DeckApp&) {
         // The wait before this also asks that the button tap's own touch has ended, so the press
         // begins a fresh gesture. The motion first brings the pointer to where the press lands.
         push_mouse(SDL_MOUSEMOTION, 900, 450);
         push_mouse(SDL_MOUSEBUTTONDOWN, 900, 450);
       }},
      {"pressed", [](DeckApp& a) { return a.hook.capture_press.has_value(); },
       [](DeckApp&) {
         // From (900, 450) to (300, 470) is 600 pixels left and 20 down, clearly a left swipe. It
         // is sent after the app has noted the press, so press and release are not taken in one
         // frame.
         push_mouse(SDL_MOUSEMOTION, 300, 470);
         push_mouse(SDL_MOUSEBUTTONUP, 300, 470);
       }},
      {"captured", [](DeckApp& a) { return !a.binds.capture_mode; }, [](DeckApp&) {}},
      {"save button", test::control_settled("editor:save"), [&](DeckApp&) { s.tap("editor:save"); }},
      {"editor closed", [](DeckApp& a) { return !a.binds.bind_editor; }, [](DeckApp&) {}},
  };
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  ASSERT_EQ(run_deck(WindowOptions{}, binds_config("en"), hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();

  const DeckConfig saved = saved_config();
  // Fatal, because the checks below index the first bind.
  ASSERT_EQ(saved.binds.size(), 1u);
  GestureSpec left;
  left.kind = GestureKind::Swipe;
  left.fingers = 1;
  left.dir = GestureDir::Left;
  EXPECT_EQ(saved.binds[0].trigger, Trigger(Trigger::Gesture{left}));
  // Nothing was typed in the editor, so this name must have been made from the gesture.
  EXPECT_EQ(saved.binds[0].name, "1 finger: swipe left");
  // The id's length is checked, not its characters.
  EXPECT_EQ(saved.binds[0].id.size(), 16u);
}

TEST(BindsWindow, DefaultSetTappedTwiceAddsSixOnce) {
  struct Case {
    const char* lang;
    std::vector<std::string> names;
  } cases[] = {
      {"en",
       {"sound: mute", "volume −", "volume +", "brightness −", "three fingers right: computers",
        "four fingers down: notifications"}},
      {"ru",
       {"звук: выключить", "громкость −", "громкость +", "яркость −", "три пальца вправо: компьютеры",
        "четыре пальца вниз: уведомления"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    // A new home for each language, or the second round would find the binds saved by the first.
    test::TempHome home;
    const std::string button = std::string(c.lang) == "en" ? "default set" : "набор по умолчанию";
    test::Script s;
    // The last step cannot wait for just any toast, as the one from the first tap may still be up.
    // It waits for a text without the digit 6, which tells "nothing added" from a report of six
    // binds.
    s.steps = {
        {"first tap", test::control_settled(button.c_str()), [&](DeckApp&) { s.tap(button); }},
        {"six binds", [](DeckApp& a) { return a.config.binds.size() == 6; }, [](DeckApp&) {}},
        {"second tap", test::control_settled(button.c_str()), [&](DeckApp&) { s.tap(button); }},
        {"already there", [](DeckApp& a) { return a.toast && a.toast->text.find("6") == std::string::npos; },
         [](DeckApp&) {}},
    };
    DeckRunHooks hooks;
    hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
    ASSERT_EQ(run_deck(WindowOptions{}, binds_config(c.lang), hooks), 0);
    ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
    std::vector<std::string> names;
    for (const Bind& b : saved_config().binds) names.push_back(b.name);
    // Comparing the whole list checks order and number together: a second tap that added the set
    // again would give twelve names. The names are saved as text in the language in use, hence a
    // list for each.
    EXPECT_EQ(names, c.names);
  }
}

void shoot(const std::string& name, const std::function<void(DeckApp&)>& setup) {
  test::shoot_window(name, binds_config("en"), setup);
}

TEST(BindsWindow, Screenshots) {
  shoot("binds-empty.png", [](DeckApp&) {});
  shoot("binds-rows.png", [](DeckApp& app) {
    // The ids come from a counter, "0", "1" and so on, instead of chance, so the set is the same
    // in each run. The lambda is mutable because it advances its own copy of the counter.
    merge_default_binds(app.config.binds, UiLang::English, [n = 0]() mutable { return std::to_string(n++); });
    // Safe to index after the merge into an empty list, which gives six binds. The picture then
    // has a switched-off row among the others.
    app.config.binds[1].enabled = false;
  });
  shoot("binds-editor-gesture.png", [](DeckApp& app) {
    BindEditor e = new_bind_editor();
    GestureSpec tap;
    tap.pad = PadSide::Right;
    tap.zone = PadZone{4, 0, 4};
    e.trigger = Trigger::Gesture{tap};
    e.action = default_action_for_choice(8);
    // The editor is open as long as this optional holds a value, so filling it replaces the taps
    // that would lead there.
    app.binds.bind_editor = e;
  });
  shoot("binds-editor-http.png", [](DeckApp& app) {
    BindEditor e = new_bind_editor();
    e.name = "webhook";
    e.trigger = Trigger::Button{"steam deck", "705", "R4"};
    e.action = Action::Http{"POST", "https://example.com/hook", {{"Content-Type", "application/json"}}, "{\"on\":true}"};
    e.bind_id = "0123456789abcdef";
    app.binds.bind_editor = e;
  });
}

}  // namespace
}  // namespace vtl
