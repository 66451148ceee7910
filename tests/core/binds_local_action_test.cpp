// Deck-local actions against fake programs on PATH.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "binds/local_action.hpp"
#include "support/fake_programs.hpp"

namespace vtl {
namespace {

using test::FakePrograms;
using test::ScopedEnv;
using Args = std::vector<std::string>;

// check() looks for stray calls only among these names, so a program the runner newly learns to
// use must be added here or its calls go unnoticed.
const char* const kAllPrograms[] = {"wpctl", "pactl", "amixer", "brightnessctl", "light",
                                    "playerctl", "wtype", "xdotool", "xdg-open"};

// Only the named fakes (and sh) are on PATH.
struct Deck {
  FakePrograms bin{FakePrograms::PathMode::Only};
  // The body is the shell script run by each fake. An empty list leaves a deck with sh alone,
  // which the "nothing installed" cases rely on.
  explicit Deck(const std::vector<std::string>& installed, const std::string& body = "exit 0") {
    // With PATH cut down to the fakes, sh could not be found by name without this link.
    std::filesystem::create_symlink("/bin/sh", bin.bin_dir() / "sh");
    for (const auto& p : installed) bin.add(p, body, false);
  }
};

// One run and its expected outcome. The text is the success message when ok is true and the error
// otherwise. The order of the installed programs has no meaning, because the preference belongs to
// the runner.
struct Case {
  const char* what;
  std::vector<std::string> installed;
  Action action;
  UiLang lang;
  std::optional<std::string> wayland;  // WAYLAND_DISPLAY, unset when none
  std::string program;                 // the one program run; "" for none
  Args argv;
  bool ok;
  std::string text;
};

// Runs the action on a fresh deck and checks the result, then the calls recorded by the fakes. The
// expected program must have run exactly once with exactly these arguments, and none of the others
// may have run, so a fallback tried in passing is caught too.
void check(const Case& c) {
  SCOPED_TRACE(c.what);
  Deck deck(c.installed);
  ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
  auto r = run_action_locally(c.action, c.lang);
  ASSERT_EQ(r.ok(), c.ok) << (r.ok() ? r.value() : r.error());
  EXPECT_EQ(r.ok() ? r.value() : r.error(), c.text);
  // An empty program name matches no entry, so every fake must then be without calls.
  for (const char* p : kAllPrograms) {
    auto calls = deck.bin.calls(p);
    if (p == c.program) {
      // Stops before calls[0] is read from an empty list.
      ASSERT_EQ(calls.size(), 1u) << p;
      EXPECT_EQ(calls[0].argv, c.argv);
    } else {
      EXPECT_TRUE(calls.empty()) << p << " ran";
    }
  }
}

const std::vector<std::string> kSound = {"wpctl", "pactl", "amixer"};
const UiLang en = UiLang::English;
const UiLang ru = UiLang::Russian;

// The runner prefers wpctl, then pactl, then amixer, whatever the install order. A step is sent as
// its size with the sign behind it, so 5 becomes "5%+"; a step of 0 is sent as "1%+" while the
// message keeps +0%. The size of INT_MIN, 2147483648, does not fit an int and needs a wider type.
// Levels above 100 are capped in both the argument and the message.
TEST(LocalAction, Sound) {
  const Case cases[] = {
      {"step up", kSound, Action::Volume{5}, en, {}, "wpctl", {"set-volume", "@DEFAULT_AUDIO_SINK@", "5%+"}, true,
       "volume +5%"},
      {"zero step", kSound, Action::Volume{0}, ru, {}, "wpctl", {"set-volume", "@DEFAULT_AUDIO_SINK@", "1%+"}, true,
       "громкость +0%"},
      {"pactl only", {"pactl"}, Action::Volume{-10}, en, {}, "pactl", {"set-sink-volume", "@DEFAULT_SINK@", "10%-"},
       true, "volume -10%"},
      {"smallest delta", {"amixer"}, Action::Volume{INT_MIN}, en, {}, "amixer", {"sset", "Master", "2147483648%-"},
       true, "volume -2147483648%"},
      {"level capped", kSound, Action::VolumeSet{255}, en, {}, "wpctl", {"set-volume", "@DEFAULT_AUDIO_SINK@", "100%"},
       true, "volume 100%"},
      {"pactl before amixer", {"amixer", "pactl"}, Action::VolumeSet{40}, ru, {}, "pactl",
       {"set-sink-volume", "@DEFAULT_SINK@", "40%"}, true, "громкость 40%"},
      {"mute pactl", {"pactl", "amixer"}, Action::Mute{}, ru, {}, "pactl", {"set-sink-mute", "@DEFAULT_SINK@", "toggle"},
       true, "звук переключён"},
      {"mute amixer", {"amixer"}, Action::Mute{}, en, {}, "amixer", {"sset", "Master", "toggle"}, true, "sound toggled"},
      {"mute wpctl", kSound, Action::Mute{}, en, {}, "wpctl", {"set-mute", "@DEFAULT_AUDIO_SINK@", "toggle"}, true,
       "sound toggled"},
      {"nothing installed", {}, Action::Volume{5}, en, {}, "", {}, false, "no wpctl, pactl or amixer"},
      {"nothing installed ru", {"light"}, Action::Mute{}, ru, {}, "", {}, false, "нет wpctl, pactl или amixer"},
  };
  for (const auto& c : cases) check(c);
}

// With light the direction is an option and not a suffix: -A raises, -U lowers and -S sets a
// level. Steps go without a percent sign and levels with one. A step of 0 counts as raising by 0,
// unlike the volume step.
TEST(LocalAction, Backlight) {
  const Case cases[] = {
      {"brightnessctl first", {"brightnessctl", "light"}, Action::Brightness{-5}, en, {}, "brightnessctl",
       {"set", "5%-"}, true, "brightness -5%"},
      {"light lowers", {"light"}, Action::Brightness{-5}, en, {}, "light", {"-U", "5"}, true, "brightness -5%"},
      {"light zero", {"light"}, Action::Brightness{0}, ru, {}, "light", {"-A", "0"}, true, "яркость +0%"},
      {"light smallest delta", {"light"}, Action::Brightness{INT_MIN}, en, {}, "light", {"-U", "2147483648"}, true,
       "brightness -2147483648%"},
      {"light level", {"light"}, Action::BrightnessSet{40}, en, {}, "light", {"-S", "40%"}, true, "brightness 40%"},
      {"level capped", {"brightnessctl"}, Action::BrightnessSet{150}, ru, {}, "brightnessctl", {"set", "100%"}, true,
       "яркость 100%"},
      {"nothing installed", kSound, Action::Brightness{1}, en, {}, "", {}, false, "no brightnessctl or light"},
      {"nothing installed ru", {}, Action::BrightnessSet{1}, ru, {}, "", {}, false, "нет brightnessctl или light"},
  };
  for (const auto& c : cases) check(c);
}

// wtype is used when WAYLAND_DISPLAY is set, even to an empty value, and wtype is installed;
// otherwise xdotool gets the combination whole. For wtype the last part is the key and the others
// are modifiers, pressed in order and released in reverse: ctrl+alt+t presses ctrl, alt and t,
// then lets go of alt before ctrl.
TEST(LocalAction, MediaAndKeys) {
  const std::vector<std::string> typers = {"wtype", "xdotool"};
  // Modifiers are lower-cased before names are mapped (control to ctrl; super, win and meta to
  // logo), while the key keeps its case, as in Return. Spaces are trimmed around the whole
  // combination but not around its parts. A blank combination is refused before any program is
  // looked for, so its error appears even on a bare deck. Media names are matched by exact case,
  // and an unknown one is passed on unchanged.
  const Case cases[] = {
      {"play_pause", {"playerctl"}, Action::Media{"play_pause"}, en, {}, "playerctl", {"play-pause"}, true,
       "media: play-pause"},
      {"prev", {"playerctl"}, Action::Media{"prev"}, ru, {}, "playerctl", {"previous"}, true, "медиа: previous"},
      {"other case kept", {"playerctl"}, Action::Media{"Play_Pause"}, en, {}, "playerctl", {"Play_Pause"}, true,
       "media: Play_Pause"},
      {"no playerctl", {}, Action::Media{"next"}, en, {}, "", {}, false, "playerctl is not installed"},
      {"wtype", typers, Action::Key{"ctrl+alt+t"}, en, "wayland-0", "wtype",
       {"-M", "ctrl", "-M", "alt", "-k", "t", "-m", "alt", "-m", "ctrl"}, true, "pressed ctrl+alt+t"},
      {"logo", typers, Action::Key{"Super+Return"}, ru, "", "wtype", {"-M", "logo", "-k", "Return", "-m", "logo"}, true,
       "нажато Super+Return"},
      {"names mapped after lower-casing", typers, Action::Key{" CONTROL+Win+Meta+ÄLT+x "}, en, "w", "wtype",
       {"-M", "ctrl", "-M", "logo", "-M", "logo", "-M", "ält", "-k", "x", "-m", "ält", "-m", "logo", "-m", "logo", "-m",
        "ctrl"},
       true, "pressed CONTROL+Win+Meta+ÄLT+x"},
      {"parts not trimmed", typers, Action::Key{"ctrl + t"}, en, "w", "wtype", {"-M", "ctrl ", "-k", " t", "-m", "ctrl "},
       true, "pressed ctrl + t"},
      {"empty parts", typers, Action::Key{"+"}, en, "w", "wtype", {"-M", "", "-k", "", "-m", ""}, true, "pressed +"},
      {"no wayland", typers, Action::Key{"Super+Return"}, en, {}, "xdotool", {"key", "Super+Return"}, true,
       "pressed Super+Return"},
      {"wayland without wtype", {"xdotool"}, Action::Key{"a"}, en, "w", "xdotool", {"key", "a"}, true, "pressed a"},
      {"no typer", {"playerctl"}, Action::Key{"a"}, en, "w", "", {}, false, "no wtype or xdotool"},
      {"blank combo", {}, Action::Key{" \t "}, ru, "w", "", {}, false, "пустая комбинация"},
  };
  for (const auto& c : cases) check(c);
}

TEST(LocalAction, AFoundProgramsFailureIsFinal) {
  Deck deck({"wpctl"}, "echo ' device busy ' >&2; exit 1");
  // Would succeed if it were tried, so the empty call list below proves that the runner falls back
  // only when a program is absent, not when it fails.
  deck.bin.add("pactl", "exit 0", false);
  auto r = run_action_locally(Action::Volume{5}, en);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "device busy");
  EXPECT_TRUE(deck.bin.calls("pactl").empty());

  // Prints nothing to stderr, so the error is made from the program name and the exit code instead
  // of the trimmed output.
  Deck silent({"playerctl"}, "exit 4");
  auto m = run_action_locally(Action::Media{"next"}, en);
  ASSERT_FALSE(m.ok());
  EXPECT_EQ(m.error(), "playerctl: код 4");
}

TEST(LocalAction, Shell) {
  // Longer than a message may be: the result keeps 119 characters and adds "…", which makes 120.
  const std::string long_output(300, 'x');
  struct ShellCase {
    std::string command;
    UiLang lang;
    bool ok;
    std::string text;
  } cases[] = {
      {"echo '  hi  '", en, true, "hi"},
      {"true", en, true, "command finished"},
      {"true", ru, true, "команда выполнена"},
      {"printf " + long_output, en, true, std::string(119, 'x') + "…"},
      {"echo bad >&2; exit 1", en, false, "bad"},
      {"exit 7", ru, false, "код 7"},
  };
  // On success the text is the trimmed output, or a fixed phrase if there is none. On failure it
  // is the trimmed stderr, or the exit code if that is empty.
  for (const auto& c : cases) {
    auto r = run_action_locally(Action::Shell{c.command}, c.lang);
    ASSERT_EQ(r.ok(), c.ok) << c.command;
    EXPECT_EQ(r.ok() ? r.value() : r.error(), c.text) << c.command;
  }
}

// An opened URL is not waited for, so the fake may record its call after the action has returned.
// Polls every 10 ms, 500 times, which is about 5 seconds, and gives an empty list on timeout for
// the caller to check.
std::vector<test::FakeCall> wait_for_calls(const FakePrograms& bin, const std::string& name) {
  for (int i = 0; i < 500; ++i) {
    auto calls = bin.calls(name);
    if (!calls.empty()) return calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

TEST(LocalAction, UrlIsOpenedWithoutWaiting) {
  Deck deck({"xdg-open"}, "sleep 5");
  const auto started = std::chrono::steady_clock::now();
  auto r = run_action_locally(Action::Url{" https://example.org/a b "}, ru);
  // The fake sleeps for 5 seconds, so returning in less than 4 shows that the runner did not wait
  // for it to end.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value(), "открыто");
  auto calls = wait_for_calls(deck.bin, "xdg-open");
  ASSERT_EQ(calls.size(), 1u);
  // The address arrives as one argument with its spaces untouched, so no shell splits it on the
  // way.
  EXPECT_EQ(calls[0].argv, Args{" https://example.org/a b "});

  // A leading "-" would be an option of xdg-open.
  auto option = run_action_locally(Action::Url{"--help"}, en);
  EXPECT_FALSE(option.ok());

  // Even without waiting, a failed start must be reported: with no xdg-open on PATH the system's
  // own error text comes back.
  Deck none({});
  auto missing = run_action_locally(Action::Url{"https://example.org"}, en);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory");
}

}  // namespace
}  // namespace vtl

namespace vtl {
namespace {

// Every text of the deck-local runner has its Ukrainian row.
TEST(LocalAction, UkrainianHasEveryText) {
  // One program each for media, sound and backlight, so that these actions reach their success
  // texts.
  Deck deck({"playerctl", "wpctl", "brightnessctl"});
  // Keeps the key action independent of the session the tests run in.
  ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  ScopedEnv report("VTL_UK_MISSING", "1");
  testing::internal::CaptureStderr();
  // The blank key is there for the text about an empty combination.
  const Action actions[] = {Action::Shell{"true"}, Action::Volume{1}, Action::VolumeSet{1}, Action::Mute{},
                            Action::Brightness{1}, Action::BrightnessSet{1}, Action::Media{"next"},
                            Action::Key{"a"}, Action::Key{" "}};
  for (const auto& a : actions) (void)run_action_locally(a, UiLang::Ukrainian);
  // Runs the same actions with nothing installed to reach the texts about missing programs.
  // Results are ignored in both rounds, as only the report on stderr counts.
  Deck bare({});
  for (const auto& a : actions) (void)run_action_locally(a, UiLang::Ukrainian);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace vtl
