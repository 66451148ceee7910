/*
 * Counts cue files in a fake player's recorded calls, after playing a click of its own and polling
 * until the click count rises.
 */
#include "support/cue_players.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "config/deck_config.hpp"
#include "theme/sound.hpp"

namespace vtl::test {
namespace {

// The cue must stand between dashes in the last argument, so "a-click-b" counts for "click" and
// "a-clicks-b" does not.
long count_file(const std::vector<FakeCall>& calls, std::string_view cue) {
  const std::string part = "-" + std::string(cue) + "-";
  long n = 0;
  for (const FakeCall& c : calls) n += !c.argv.empty() && c.argv.back().find(part) != std::string::npos;
  return n;
}

}  // namespace

long cue_plays(const FakePrograms& players, const std::string& program, std::string_view cue) {
  const long clicks = count_file(players.calls(program), "click");
  SoundCfg marker;
  marker.enabled = true;
  play_sound_cue(marker, SoundCue::Click);
  for (int i = 0; i < 500; ++i) {
    const auto calls = players.calls(program);
    // The marker is itself a click and is taken off: three recorded clicks give 2.
    if (count_file(calls, "click") > clicks) return count_file(calls, cue) - (cue == "click" ? 1 : 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << "the marker cue never reached " << program;
  return count_file(players.calls(program), cue);
}

}  // namespace vtl::test
