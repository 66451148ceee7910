/*
 * Checks the sliding control centre panel and the volume and brightness controls behind it. The
 * slide tests move a manual clock by hand and step the state with advance_cc_slide, so no real
 * time passes. The level tests put scripted programs and a temporary directory tree in place of
 * the system's own, call the setters and readers, and then compare the recorded arguments, the
 * written files and the levels left in Levels. Setters prefer one source and fall back to the
 * next, so which fakes exist in a test decides the path taken.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "app/control_centre.hpp"
#include "support/fake_programs.hpp"
#include "support/manual_clock.hpp"
#include "support/temp_env.hpp"

namespace vtl {
namespace {

using test::FakePrograms;

// Owns the values that a setter updates through refs(), so it must outlive the call. An empty
// optional means the level is not known yet.
struct Levels {
  std::optional<std::uint8_t> volume, brightness;
  bool muted = false;
  LevelRefs refs() { return LevelRefs{volume, muted, brightness}; }
};
namespace fs = std::filesystem;

class CcSlide : public ::testing::Test {
 protected:
  test::ManualClock clock;
  ControlCentreState cc;
  void SetUp() override {
    cc.height = 400;
    // hidden is the part of the panel out of view: equal to height it is closed, at 0 it is fully
    // open.
    cc.hidden = 400;
  }
  // Runs the slide to its end; returns the time it took.
  double run_slide() {
    // Steps of 10 ms make the result exact to about one step. The 5 s cap lets a slide that never
    // ends fail the test instead of hanging it.
    double t = 0;
    while (advance_cc_slide(cc, clock.now())) {
      clock.advance_s(0.01);
      t += 0.01;
      if (t > 5) break;
    }
    return t;
  }
};

TEST_F(CcSlide, OpensWithinAFullSlideAndAsksForLevels) {
  set_control_centre_open(cc, true, true, clock.now());
  EXPECT_TRUE(cc.open);
  EXPECT_TRUE(cc.just_opened);
  std::optional<TimePoint> at;
  bool in_flight = false;
  EXPECT_TRUE(take_levels_request(cc, at, in_flight, clock.now()));
  clock.advance_s(0.15);
  advance_cc_slide(cc, clock.now());
  EXPECT_GT(cc.hidden, 0);
  // Halfway through the 0.30 s the slide must be ahead of linear motion: 1 - sin(45°) is about
  // 0.293, so at most about 118 of 400 may still be hidden, where linear motion would leave 200.
  EXPECT_LT(cc.hidden, 400 * (1 - std::sin(0.5 * 3.14159 / 2)) + 1);
  double t = 0.15 + run_slide();
  EXPECT_NEAR(t, 0.30, 0.011);
  EXPECT_EQ(cc.hidden, 0);
  EXPECT_FALSE(cc.animating);
}

// Turning round midway must not jump: the closing slide starts at the current hidden value and,
// having less way to go, takes less than the full 0.30 s.
TEST_F(CcSlide, CloseDuringOpeningStartsFromWhereItIs) {
  set_control_centre_open(cc, true, true, clock.now());
  clock.advance_s(0.1);
  advance_cc_slide(cc, clock.now());
  const float at = cc.hidden;
  set_control_centre_open(cc, false, true, clock.now());
  EXPECT_TRUE(cc.open) << "open until the slide ends";
  EXPECT_EQ(cc.anim_from, at);
  EXPECT_EQ(cc.anim_to, 400);
  EXPECT_LT(cc_slide_duration(cc.anim_from, cc.anim_to, 400), 0.30f);
  // A card height noted while the panel is moving has become the card_height in use once the slide
  // is over.
  cc.card_height_seen = 90;
  run_slide();
  EXPECT_FALSE(cc.open);
  EXPECT_EQ(cc.hidden, 400);
  EXPECT_EQ(cc.card_height, 90);
}

TEST_F(CcSlide, WithoutAnimationsAtOnce) {
  set_control_centre_open(cc, true, false, clock.now());
  EXPECT_TRUE(cc.open);
  EXPECT_EQ(cc.hidden, 0);
  EXPECT_FALSE(cc.animating);
  set_control_centre_open(cc, false, false, clock.now());
  EXPECT_FALSE(cc.open);
  EXPECT_EQ(cc.hidden, 400);
  // Closing a closed centre only drops the pull.
  cc.pull = 30;
  set_control_centre_open(cc, false, true, clock.now());
  EXPECT_EQ(cc.pull, 0);
  EXPECT_FALSE(cc.animating);
}

// The values fit 0.18 s plus 0.12 s times the share of the height travelled, with that share
// capped at 1. From 400 to 200 is half of 400, giving 0.18 + 0.06 = 0.24; a distance of 4000
// counts as a full slide.
TEST(CcSlideMath, Durations) {
  EXPECT_NEAR(cc_slide_duration(0, 0, 400), 0.18f, 1e-6);
  EXPECT_NEAR(cc_slide_duration(0, 400, 400), 0.30f, 1e-6);
  EXPECT_NEAR(cc_slide_duration(400, 200, 400), 0.24f, 1e-6);
  EXPECT_NEAR(cc_slide_duration(0, 4000, 400), 0.30f, 1e-6);
}

TEST(CcLevels, PacedAndNeverTwiceInFlight) {
  test::ManualClock clock;
  ControlCentreState cc;
  std::optional<TimePoint> at;
  bool in_flight = false;
  // A granted request sets in_flight through the reference, and the caller has to clear it when
  // the result arrives. Until then further requests are refused, however much time has passed.
  auto take = [&] { return take_levels_request(cc, at, in_flight, clock.now()); };
  EXPECT_FALSE(take()) << "closed";
  set_control_centre_open(cc, true, false, clock.now());
  EXPECT_TRUE(take());
  clock.advance_s(1);
  EXPECT_FALSE(take());
  clock.advance_s(1.5);
  EXPECT_FALSE(take()) << "still in flight";
  in_flight = false;  // the result arrived
  EXPECT_TRUE(take());
  in_flight = false;
  clock.advance_s(2.0);
  EXPECT_FALSE(take()) << "exactly 2 s is not more than 2 s";
  clock.advance_s(0.01);
  EXPECT_TRUE(take());
  // Reopening 1 s later with a reading in flight starts no second job, but
  // the next frame after the result starts one.
  clock.advance_s(1);
  set_control_centre_open(cc, false, false, clock.now());
  set_control_centre_open(cc, true, false, clock.now());
  EXPECT_FALSE(take());
  // Only 1 s has passed since the last request, so the 2 s pacing alone would refuse. The wish
  // raised by reopening outlived the refusal above and is granted now.
  in_flight = false;
  EXPECT_TRUE(take());
}

TEST(CcGeometry, WidthsAlphasCards) {
  // The width is the window less 24, held between 320 and 980: 800 gives 776, 300 would give 276
  // and is raised, 1280 would give 1256 and is cut.
  EXPECT_EQ(cc_panel_width(300), 320);
  EXPECT_EQ(cc_panel_width(1280), 980);
  EXPECT_EQ(cc_panel_width(800), 776);
  EXPECT_EQ(cc_backdrop_alpha(1), 96);
  EXPECT_EQ(cc_backdrop_alpha(0.5f), 48);
  EXPECT_EQ(cc_fill_alpha(1), 252);
  EXPECT_EQ(cc_fill_alpha(0.5f), 126);
  EXPECT_FLOAT_EQ(cc_handle_bar_width(0), 46);
  EXPECT_FLOAT_EQ(cc_handle_bar_width(100), 124);
  // The count is held between 1 and 4, also for no space or negative space: 200 / 90 gives 2, 2000
  // / 90 would give 22 and becomes 4, and a card taller than the space still counts as 1.
  struct Row {
    float space, card;
    int n;
  } rows[] = {{200, 90, 2}, {0, 90, 1}, {-50, 90, 1}, {2000, 90, 4}, {200, 10, 4}, {200, 1000, 1}};
  for (const Row& r : rows) EXPECT_EQ(cc_card_count(r.space, r.card), r.n) << r.space << " " << r.card;
}

TEST(CcTexts, VolumeTextAndReadAll) {
  EXPECT_EQ(cc_volume_text(UiLang::English, true, 55), "mute");
  EXPECT_EQ(cc_volume_text(UiLang::Russian, true, 55), "выкл");
  EXPECT_EQ(cc_volume_text(UiLang::English, false, 55), "55%");
  EXPECT_FALSE(cc_shows_read_all(0));
  EXPECT_TRUE(cc_shows_read_all(1));
}

TEST(CcLevels, QuieterAndLouder) {
  // An unknown volume is treated as 30, so one step of 5 leads to 35 or 25. Steps stop at 0 and
  // 100.
  EXPECT_EQ(louder_volume(std::nullopt), 35);
  EXPECT_EQ(quieter_volume(std::nullopt), 25);
  EXPECT_EQ(louder_volume(98), 100);
  EXPECT_EQ(quieter_volume(3), 0);
  EXPECT_EQ(louder_volume(40), 45);
}

// Setting a volume also unmutes, as a second command after the first has succeeded. Once wpctl
// exists as well, it gets the commands.
TEST(CcPrograms, VolumeThroughWpctlThenPactl) {
  FakePrograms fakes;
  fakes.add("pactl");
  Levels lv;
  lv.muted = true;
  ASSERT_TRUE(set_deck_volume(lv.refs(), 70).ok());
  EXPECT_EQ(lv.volume, 70);
  EXPECT_FALSE(lv.muted);
  auto calls = fakes.calls("pactl");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"set-sink-volume", "@DEFAULT_SINK@", "70%"}));
  EXPECT_EQ(calls[1].argv, (std::vector<std::string>{"set-sink-mute", "@DEFAULT_SINK@", "0"}));

  fakes.add("wpctl");
  // 250 is cut to 100 both in the argument passed on and in the level kept.
  ASSERT_TRUE(set_deck_volume(lv.refs(), 250).ok());
  EXPECT_EQ(lv.volume, 100);
  calls = fakes.calls("wpctl");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"set-volume", "@DEFAULT_AUDIO_SINK@", "100%"}));
  EXPECT_EQ(calls[1].argv, (std::vector<std::string>{"set-mute", "@DEFAULT_AUDIO_SINK@", "0"}));
}

// A tool that ran and failed is told apart from having no tool at all. The first reports the
// program's error output without its line end; the second leaves volume and mute as they were.
TEST(CcPrograms, VolumeFailuresAndMissingTools) {
  {
    FakePrograms fakes;
    fakes.add("wpctl", "echo 'no sink' >&2; exit 3");
    Levels lv;
    LevelOutcome r = set_deck_volume(lv.refs(), 40);
    EXPECT_EQ(r.failure, LevelFailure::Program);
    EXPECT_EQ(r.error, "no sink");
    EXPECT_EQ(fakes.calls("wpctl").size(), 1u) << "no unmute after a failed set";
  }
  {
    FakePrograms fakes(FakePrograms::PathMode::Only);
    Levels lv;
    lv.muted = true;
    EXPECT_EQ(set_deck_volume(lv.refs(), 40).failure, LevelFailure::NoTool);
    EXPECT_FALSE(lv.volume) << "nothing set: still unknown";
    EXPECT_TRUE(lv.muted);
  }
}

TEST(CcPrograms, HangingProgramIsCutShort) {
  FakePrograms fakes;
  // With exec, sleep takes over the script's own process, so ending that process leaves no
  // sleeping child behind.
  fakes.add("wpctl", "exec sleep 30", false);
  Levels lv;
  const auto start = std::chrono::steady_clock::now();
  LevelOutcome r = set_deck_volume(lv.refs(), 40, std::chrono::milliseconds(200));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.failure, LevelFailure::Program);
  // The bound is far above the 200 ms limit to allow for a slow machine, yet well below the 30 s
  // sleep.
  EXPECT_LT(took, std::chrono::seconds(10));
}

class Brightness : public ::testing::Test {
 protected:
  test::TempDir root;
  Levels lv;
  // Builds one device directory below the temporary root, which the tests pass to the code in
  // place of the real one. The returned path is that of the brightness file even when with_file is
  // false and nothing was created there.
  fs::path backlight(const std::string& name, const std::string& max, bool with_file = true) {
    fs::path dir = root / ("sys/class/backlight/" + name);
    fs::create_directories(dir);
    test::write_file(dir / "max_brightness", max);
    if (with_file) test::write_file(dir / "brightness", "0\n");
    return dir / "brightness";
  }
};

TEST_F(Brightness, WritesTheBacklightFile) {
  backlight("a0", "0\n");                   // maximum 0: skipped
  backlight("b1", "1000\n", false);         // no brightness file: skipped
  fs::path file = backlight("c2", " 255 \n");
  auto found = find_backlight(root.path());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->brightness_file, file);
  EXPECT_EQ(found->max, 255u);
  // Percentages are held between 1 and 100 and the result is rounded: 50% of 255 is 127.5 and is
  // written as 128, while 0 becomes 1%, 2.55, written as 3, so the screen never goes fully dark.
  struct Row {
    int percent;
    std::string written;
    int shown;
  } rows[] = {{50, "128\n", 50}, {0, "3\n", 1}, {100, "255\n", 100}, {150, "255\n", 100}};
  for (const Row& r : rows) {
    ASSERT_TRUE(set_deck_brightness(lv.refs(), r.percent, root.path()).ok());
    EXPECT_EQ(test::read_file(file), r.written) << r.percent;
    EXPECT_EQ(lv.brightness, r.shown);
  }
}

// A maximum that is not a number gives no backlight at all, although b1 would do; a maximum of 0
// is merely passed over.
TEST_F(Brightness, UnreadableMaximumEndsTheSearch) {
  backlight("a0", "lots");
  backlight("b1", "100");
  EXPECT_FALSE(find_backlight(root.path()));
}

// No backlight directory is created here, so each call goes on to the programs. brightnessctl
// comes before light, and the two take the percentage differently: "42%" with the sign, "7"
// without.
TEST_F(Brightness, FallsBackToProgramsThenReportsNoAccess) {
  {
    FakePrograms fakes;
    fakes.add("brightnessctl");
    fakes.add("light");
    ASSERT_TRUE(set_deck_brightness(lv.refs(), 42, root.path()).ok());
    auto calls = fakes.calls("brightnessctl");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"set", "42%"}));
    EXPECT_TRUE(fakes.calls("light").empty());
  }
  {
    FakePrograms fakes(FakePrograms::PathMode::Only);
    fakes.add("light", "exit 0", false);
    ASSERT_TRUE(set_deck_brightness(lv.refs(), 7, root.path()).ok());
    auto calls = fakes.calls("light");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"-S", "7"}));
  }
  {
    FakePrograms fakes;
    fakes.add("brightnessctl", "echo 'permission denied' >&2; exit 1");
    LevelOutcome r = set_deck_brightness(lv.refs(), 42, root.path());
    EXPECT_EQ(r.failure, LevelFailure::Program);
    EXPECT_EQ(r.error, "permission denied");
  }
  {
    FakePrograms fakes(FakePrograms::PathMode::Only);
    EXPECT_EQ(set_deck_brightness(lv.refs(), 42, root.path()).failure, LevelFailure::NoTool);
  }
}

TEST_F(Brightness, UnwritableBacklightFallsThroughToTheProgram) {
  fs::path file = backlight("a0", "100", false);
  // A directory under the file's name makes the write fail even for root, which removing write
  // permission would not.
  fs::create_directories(file);  // exists, but cannot be written as a file
  FakePrograms fakes;
  fakes.add("brightnessctl");
  ASSERT_TRUE(set_deck_brightness(lv.refs(), 60, root.path()).ok());
  EXPECT_EQ(fakes.calls("brightnessctl").size(), 1u);
}

}  // namespace
}  // namespace vtl

namespace vtl {
namespace {

// Readings are capped at 100, and a decimal comma works like a point. In the pactl text 26214 is
// passed over for 40%, since only a number with a percent sign counts. If the mute query fails,
// the volume is kept and taken as not muted.
TEST(CcReadings, VolumeFromWpctlOrPactl) {
  struct Row {
    const char* program;
    std::string body;
    std::optional<std::uint8_t> volume;
    bool muted;
  } rows[] = {
      {"wpctl", "echo 'Volume: 0.40 [MUTED]'", 40, true},
      {"wpctl", "echo 'Volume: 0,55'", 55, false},
      {"wpctl", "echo 'Volume: 1.70'", 100, false},
      {"wpctl", "echo 'nothing'", std::nullopt, false},
      {"pactl",
       "if [ \"$1\" = get-sink-mute ]; then echo 'Mute: YES'; else echo 'Volume: front-left: 26214 /  40% / -23.88 dB'; fi",
       40, true},
      {"pactl", "if [ \"$1\" = get-sink-mute ]; then exit 1; else echo 'Volume: 300% 120%'; fi", 100, false},
  };
  for (const Row& r : rows) {
    FakePrograms fakes(FakePrograms::PathMode::Only);
    fakes.add(r.program, r.body, false);
    auto v = read_deck_volume();
    ASSERT_EQ(v.has_value(), r.volume.has_value()) << r.body;
    if (!v) continue;
    EXPECT_EQ(v->volume, *r.volume) << r.body;
    EXPECT_EQ(v->muted, r.muted) << r.body;
  }
}

TEST_F(Brightness, ReadFromTheBacklightOrBrightnessctl) {
  fs::path file = backlight("a0", "255");
  test::write_file(file, "128\n");
  // 128 of 255 is 50.2%, so the value set for 50% reads back as 50.
  EXPECT_EQ(read_deck_brightness(root.path()), 50);
  test::write_file(file, "999\n");
  EXPECT_EQ(read_deck_brightness(root.path()), 100) << "a reading above the maximum counts as the maximum";
  test::TempDir empty;
  {
    FakePrograms fakes(FakePrograms::PathMode::Only);
    // printf turns the doubled percent sign into one and the escapes into a carriage return and
    // line feed, so the reader has to cope with that line end and with a further line after it.
    fakes.add("brightnessctl", "printf 'intel_backlight,backlight,1200,50%%,2400\\r\\nmore\\n'", false);
    EXPECT_EQ(read_deck_brightness(empty.path()), 50);
  }
  {
    FakePrograms fakes(FakePrograms::PathMode::Only);
    EXPECT_EQ(read_deck_brightness(empty.path()), std::nullopt);
  }
}

}  // namespace
}  // namespace vtl
