/*
 * Checks sound cues from the note tables to the started player. sound_pack_notes picks the notes,
 * synthesise_cue turns them into 16-bit samples, cue_wav_bytes adds the WAV header, and
 * cue_sound_path caches the result or returns the user's own file instead. play_sound_cue hands
 * that path to the first usable player. Tests with fake programs wait for recorded calls, because
 * a player is a separate process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

#include "config/deck_config.hpp"
#include "support/fake_programs.hpp"
#include "support/temp_env.hpp"
#include "theme/sound.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using test::FakeCall;
using test::FakePrograms;
using test::read_file;
using test::ScopedEnv;
using test::TempHome;
using test::write_file;

// memcpy avoids an unaligned read. The value comes out in the host's byte order, so the numbers
// expected from the little-endian WAV header hold on a little-endian machine.
std::uint32_t u32_at(const std::string& b, size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
std::uint16_t u16_at(const std::string& b, size_t at) {
  std::uint16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

SoundCfg sounds_on(std::string pack = "grid", std::uint8_t volume = 70) {
  SoundCfg s;
  s.enabled = true;
  s.pack = std::move(pack);
  s.volume = volume;
  return s;
}

std::vector<FakeCall> wait_for_calls(const FakePrograms& fakes, const std::string& name, size_t count = 1) {
  return fakes.wait_for_calls(name, count);
}

TEST(CueSynthesis, SampleCountsOfEveryPackAndCue) {
  // Per cue: the notes' whole-sample lengths plus their gaps.
  const std::pair<const char*, std::array<size_t, 7>> want[] = {
      {"grid", {1543, 3969, 5733, 5733, 11466, 13230, 22491}},
      {"soft", {2646, 4851, 7056, 7056, 10584, 14112, 23814}},
      {"pop", {2205, 3528, 5733, 5733, 7938, 11466, 17199}},
      {"chip", {1543, 2646, 4410, 4410, 7056, 11025, 16317}},
  };
  // The columns follow the numeric values of SoundCue, from Click to Startup. Lengths are cut to
  // whole samples: the 35 ms grid click is 0.035 * 44100 = 1543.5, so 1543.
  for (const auto& [pack, counts] : want)
    for (SoundCue cue : kSoundCues)
      EXPECT_EQ(synthesise_cue(sound_pack_notes(pack, cue), 70).size(), counts[size_t(cue)])
          << pack << " " << sound_cue_name(cue);
}

TEST(CueSynthesis, OnlyExactPackNamesSelectTheirNotes) {
  auto grid = sound_pack_notes("grid", SoundCue::Startup);
  EXPECT_EQ(grid.size(), 4u);
  EXPECT_EQ(sound_pack_notes("soft", SoundCue::Startup).size(), 3u);
  EXPECT_EQ(sound_pack_notes("chip", SoundCue::Click)[0].wave, Waveform::Square);
  EXPECT_EQ(sound_pack_notes("grid", SoundCue::Navigate)[0].wave, Waveform::Triangle);
  for (const char* other : {"Soft", "soft ", "", "Grid", "unknown"}) {
    auto notes = sound_pack_notes(other, SoundCue::Startup);
    // Equal data pointers show that an unknown name gets the grid table itself.
    EXPECT_EQ(notes.data(), grid.data()) << other;
    EXPECT_EQ(notes.size(), grid.size()) << other;
  }
}

TEST(CueSynthesis, GapsAreTrailingSilence) {
  auto notify = synthesise_cue(sound_pack_notes("grid", SoundCue::Notify), 70);
  // Two notes of 3528 and 7056 samples, then a gap of 882, which is 20 ms at 44100 Hz. The sample
  // just before the gap must not be zero, or the silence would have begun early.
  ASSERT_EQ(notify.size(), 3528u + 7056u + 882u);
  EXPECT_TRUE(std::all_of(notify.end() - 882, notify.end(), [](auto s) { return s == 0; }));
  EXPECT_NE(notify[notify.size() - 883], 0);
}

TEST(CueSynthesis, PitchLoudnessAndEnvelope) {
  auto click = synthesise_cue(sound_pack_notes("grid", SoundCue::Click), 70);
  EXPECT_EQ(click[0], 0);  // the envelope starts at zero
  // A sine changes sign twice per cycle, so 880 Hz over 35 ms gives 2 * 880 * 0.035 = 61.6
  // changes; the tolerance of 3 allows for the ends.
  int crossings = 0;
  for (size_t i = 1; i < click.size(); ++i) crossings += (click[i - 1] < 0) != (click[i] < 0);
  EXPECT_NEAR(crossings, 2 * 880 * 0.035, 3);  // an 880 Hz sine
  int peak = 0;
  for (auto s : click) peak = std::max(peak, std::abs(int(s)));
  const double ceiling = 0.16 * 0.7 * 0.9 * 32767;
  EXPECT_LE(peak, ceiling);
  EXPECT_GT(peak, 0.85 * ceiling);  // reached once the 6 ms attack is over

  // Volumes above 100 are capped, so 150 gives the same samples as 100.
  EXPECT_EQ(synthesise_cue(sound_pack_notes("pop", SoundCue::Open), 150),
            synthesise_cue(sound_pack_notes("pop", SoundCue::Open), 100));
  // The count below skips the first 300 samples, about 6.8 ms, because the envelope is still
  // rising from zero at the start.
  auto chip = synthesise_cue(sound_pack_notes("chip", SoundCue::Click), 100);
  // A square wave sits at ± the envelope: no sample crosses zero gradually.
  size_t small = std::count_if(chip.begin() + 300, chip.end(), [](auto s) { return std::abs(int(s)) < 1000; });
  EXPECT_EQ(small, 0u);
}

TEST(CueWav, HeaderOfTheGridClick) {
  auto samples = synthesise_cue(sound_pack_notes("grid", SoundCue::Click), 70);
  std::string wav = cue_wav_bytes(samples);
  // 1543 samples of two bytes make 3086 bytes after the 44-byte header. The RIFF size leaves out
  // the first 8 bytes of the file: 3130 - 8 = 3122.
  ASSERT_EQ(wav.size(), 44u + 3086u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(u32_at(wav, 4), 3122u);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32_at(wav, 16), 16u);
  EXPECT_EQ(u16_at(wav, 20), 1);  // PCM
  EXPECT_EQ(u16_at(wav, 22), 1);  // mono
  EXPECT_EQ(u32_at(wav, 24), 44100u);
  EXPECT_EQ(u32_at(wav, 28), 88200u);
  EXPECT_EQ(u16_at(wav, 32), 2);
  EXPECT_EQ(u16_at(wav, 34), 16);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(u32_at(wav, 40), 3086u);
  // Samples start at byte 44 and are signed, so sample 100 sits at byte 244 and is cast back to
  // int16 before the comparison.
  EXPECT_EQ(std::int16_t(u16_at(wav, 44 + 2 * 100)), samples[100]);
  EXPECT_EQ(cue_wav_bytes(synthesise_cue(sound_pack_notes("soft", SoundCue::Startup), 70)).size(), 47672u);
}

TEST(CueCache, FileNames) {
  // Spaces, dots, slashes, exclamation marks and non-ASCII letters are dropped, and an empty
  // result becomes grid. Because an existing file is replayed by name, a name that merely cleans
  // to a real pack's, such as "soft!", must not share that pack's file.
  const std::tuple<const char*, unsigned, const char*> cases[] = {
      {"grid", 70, "grid-click-70.wav"},   {"Soft!", 70, "Soft-click-70.wav"},
      {"", 70, "grid-click-70.wav"},       {"grid", 150, "grid-click-100.wav"},
      {"../x y", 5, "xy-click-5.wav"},     {"\xd0\x96", 70, "grid-click-70.wav"},
      {"pop", 70, "pop-click-70.wav"},     // a real pack keeps its name
      {"soft!", 70, "grid-click-70.wav"},  // plays the grid notes: never under the soft file
      {"c h i p", 70, "grid-click-70.wav"},
  };
  for (auto [pack, volume, name] : cases)
    EXPECT_EQ(sound_cache_file_name(pack, SoundCue::Click, volume), name) << pack;
}

TEST(CueCache, FolderFollowsXdgCacheHomeOnlyWhenAbsolute) {
  TempHome home;
  EXPECT_EQ(sound_cache_dir(), home.cache_home() / "vantilane/sounds");
  {
    // A relative value is ignored, as the XDG rules ask, and the folder falls back to .cache in
    // the home folder.
    ScopedEnv relative("XDG_CACHE_HOME", "rel/cache");
    EXPECT_EQ(sound_cache_dir(), home.home() / ".cache/vantilane/sounds");
  }
  {
    ScopedEnv absolute("XDG_CACHE_HOME", (home.root() / "c").string());
    EXPECT_EQ(sound_cache_dir(), home.root() / "c/vantilane/sounds");
  }
}

TEST(CueCache, WrittenOnceThenReused) {
  TempHome home;
  FakePrograms fakes(FakePrograms::PathMode::Only);
  SoundCfg s = sounds_on();
  auto path = cue_sound_path(s, SoundCue::Click);
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, sound_cache_dir() / "grid-click-70.wav");
  EXPECT_EQ(read_file(*path), cue_wav_bytes(synthesise_cue(sound_pack_notes("grid", SoundCue::Click), 70)));
  struct stat st{};
  ASSERT_EQ(::stat(sound_cache_dir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The changed content makes a second synthesis visible, since that would overwrite it.
  write_file(*path, "kept");  // an existing cache file is played as it is
  EXPECT_EQ(cue_sound_path(s, SoundCue::Click), path);
  EXPECT_EQ(read_file(*path), "kept");
  for (auto& e : fs::directory_iterator(sound_cache_dir()))
    EXPECT_EQ(e.path().extension(), ".wav") << e.path();  // no temporary left behind
}

TEST(CueCache, UnwritableCacheIsSilent) {
  TempHome home;
  // A regular file takes the place of the sounds folder's parent, so the folder cannot be created;
  // the caller gets nullopt.
  write_file(home.cache_home() / "vantilane", "a file, not a folder");
  EXPECT_EQ(cue_sound_path(sounds_on(), SoundCue::Click), std::nullopt);
}

TEST(CueUserFiles, RulesBeforeSynthesis) {
  TempHome home;
  const fs::path wav = home.root() / "my.wav";
  write_file(wav, "user sound");
  fs::create_symlink(wav, home.root() / "link.wav");
  fs::create_directories(home.root() / "dir.wav");

  SoundCfg s = sounds_on();
  s.back = "  " + wav.string() + "\t";
  EXPECT_EQ(cue_sound_path(s, SoundCue::Back), wav);
  // The path of the link itself is returned, not that of its target.
  s.back = (home.root() / "link.wav").string();
  EXPECT_EQ(cue_sound_path(s, SoundCue::Back), home.root() / "link.wav");
  for (const fs::path& bad : {home.root() / "missing.wav", home.root() / "dir.wav"}) {
    s.back = bad.string();
    EXPECT_EQ(cue_sound_path(s, SoundCue::Back), std::nullopt) << bad;
  }
  EXPECT_FALSE(fs::exists(sound_cache_dir()));  // a broken user file is not replaced by a tone

  // The loop left s.back on a folder, which gives nullopt by itself. With a playable file again,
  // the two results below can only come from volume 0 and from the disabled switch.
  s.back = wav.string();
  s.volume = 0;
  EXPECT_EQ(cue_sound_path(s, SoundCue::Back), std::nullopt);
  s.volume = 70;
  s.enabled = false;
  EXPECT_EQ(cue_sound_path(s, SoundCue::Back), std::nullopt);
}

TEST(CueUserFiles, RelativeNamesArePlayedByAbsolutePath) {
  TempHome home;
  const fs::path old_cwd = fs::current_path();
  fs::current_path(home.root());
  write_file(home.root() / "-x.wav", "dash");
  SoundCfg s = sounds_on();
  // A bare name with a leading dash would look like an option to the player; as an absolute path
  // it starts with a slash.
  s.click = "-x.wav";
  auto path = cue_sound_path(s, SoundCue::Click);
  // The working folder belongs to the whole process, so it is put back before the fatal check can
  // leave the test.
  fs::current_path(old_cwd);
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, home.root() / "-x.wav");
}

TEST(CuePlayers, TriedInOrderWithTheirArguments) {
  const std::pair<const char*, std::vector<std::string>> players[] = {
      {"pw-play", {}},
      {"paplay", {}},
      {"aplay", {"-q"}},
      {"ffplay", {"-nodisp", "-autoexit", "-loglevel", "quiet"}},
      {"mpv", {"--no-video", "--really-quiet"}},
  };
  // Each player alone, and each together with every later one: the earliest wins.
  for (size_t first = 0; first < std::size(players); ++first) {
    TempHome home;
    FakePrograms fakes(FakePrograms::PathMode::Only);
    // Round 0 installs all five players and the last round only mpv.
    for (size_t i = first; i < std::size(players); ++i) fakes.add(players[i].first, "exit 0", false);
    play_sound_cue(sounds_on(), SoundCue::Open);
    auto calls = wait_for_calls(fakes, players[first].first);
    ASSERT_EQ(calls.size(), 1u) << players[first].first;
    auto want = players[first].second;
    want.push_back((sound_cache_dir() / "grid-open-70.wav").string());
    EXPECT_EQ(calls[0].argv, want);
    // A later player started by mistake would need a moment to record its call; checking at once
    // could miss it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (size_t i = first + 1; i < std::size(players); ++i) EXPECT_TRUE(fakes.calls(players[i].first).empty());
  }
}

TEST(CuePlayers, NonExecutableFilesAreSkippedAndNoPlayerIsSilent) {
  TempHome home;
  FakePrograms fakes(FakePrograms::PathMode::Only);
  EXPECT_EQ(play_sound_file("/nonexistent.wav"), std::nullopt);
  play_sound_cue(sounds_on(), SoundCue::Error);
  EXPECT_TRUE(fs::is_regular_file(sound_cache_dir() / "grid-error-70.wav"));  // cached all the same

  // Without its execute bits pw-play must be passed over, although it comes first in the order.
  fakes.add("pw-play", "exit 0", false);
  ::chmod((fakes.bin_dir() / "pw-play").c_str(), 0644);
  fakes.add("paplay", "exit 0", false);
  EXPECT_EQ(play_sound_file(sound_cache_dir() / "grid-error-70.wav"), "paplay");
  EXPECT_EQ(wait_for_calls(fakes, "paplay").size(), 1u);
}

// Children of this process that have exited but were never waited for.
int zombie_children() {
  int zombies = 0;
  const std::string self = std::to_string(::getpid());
  for (auto& e : fs::directory_iterator("/proc")) {
    std::ifstream in(e.path() / "stat");
    std::string line;
    // Entries without a readable stat file, and processes that end during the walk, are skipped.
    if (!in || !std::getline(in, line)) continue;
    // The command name stands in parentheses and may itself hold spaces or parentheses, so the
    // fields are counted from the last one. In "12 (a b) Z 7", skipping two characters from there
    // leaves "Z 7": state Z, parent 7.
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    std::string ppid;
    std::istringstream rest(line.substr(close + 2));
    rest >> state >> ppid;
    if (ppid == self && state == 'Z') ++zombies;
  }
  return zombies;
}

TEST(CuePlayers, NoZombiesAfterManyCues) {
  TempHome home;
  FakePrograms fakes(FakePrograms::PathMode::Only);
  fakes.add("pw-play", "exit 0", false);
  for (int i = 0; i < 50; ++i) play_sound_cue(sounds_on(), kSoundCues[i % 7]);
  EXPECT_EQ(wait_for_calls(fakes, "pw-play", 50).size(), 50u);
  // The calls are recorded by now, but the last players may still be exiting; the pause gives them
  // time to end and be collected.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(zombie_children(), 0);
}

TEST(CueLabels, NamesAndSettingsFieldsFollowCueOrder) {
  SoundCfg s;
  // Each field holds its cue's position counted from 1, so a field tied to the wrong cue returns
  // the wrong number.
  s.click = "1";
  s.navigate = "2";
  s.open = "3";
  s.back = "4";
  s.notify = "5";
  s.error = "6";
  s.startup = "7";
  const char* names[] = {"click", "navigate", "open", "back", "notify", "error", "startup"};
  for (SoundCue cue : kSoundCues) {
    EXPECT_EQ(sound_cue_name(cue), names[size_t(cue)]);
    EXPECT_EQ(sound_cue_file(s, cue), std::to_string(size_t(cue) + 1));
  }
  EXPECT_STREQ(sound_cue_label(SoundCue::Navigate).second, "page");
}

}  // namespace
}  // namespace vtl
