/*
 * Checks how a sound player program is chosen and fed. The choice goes to the first installed of
 * pw-play, paplay and aplay, each with its own argument list, and a non-zero reported rate beats
 * the configured one. The finder is a lambda over a set of names, so the choice does not depend on
 * what the machine has installed. The last test starts a real child process and expects writes to
 * it to fail with false once it has exited.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>

#include "audio/player.hpp"

namespace vtl {
namespace {

TEST(SoundPlayer, FirstFoundPlayerWithItsExactArguments) {
  struct Row {
    std::set<std::string> installed;
    std::string program;
    bool found;
    std::vector<std::string> args;
  };
  // With nothing installed the result still names aplay and its arguments, but path stays empty,
  // so path alone tells whether a player was found.
  const std::vector<Row> rows = {
      {{"pw-play", "paplay", "aplay"},
       "pw-play",
       true,
       {"--raw", "--rate=44100", "--channels=2", "--format=s16", "--volume=1.00", "-"}},
      {{"paplay", "aplay"}, "paplay", true, {"--raw", "--format=s16le", "--rate=44100", "--channels=2", "--volume=65536"}},
      {{"aplay"}, "aplay", true, {"-q", "-t", "raw", "-f", "S16_LE", "-r", "44100", "-c", "2"}},
      {{}, "aplay", false, {"-q", "-t", "raw", "-f", "S16_LE", "-r", "44100", "-c", "2"}},
  };
  for (const Row& r : rows) {
    const PlayerCommand cmd = choose_player(44100, [&](const std::string& name) -> std::optional<std::filesystem::path> {
      if (!r.installed.count(name)) return std::nullopt;
      return "/opt/bin/" + name;
    });
    EXPECT_EQ(cmd.program, r.program);
    EXPECT_EQ(cmd.path.has_value(), r.found) << r.program;
    if (cmd.path) {
      EXPECT_EQ(*cmd.path, "/opt/bin/" + r.program);
    }
    EXPECT_EQ(cmd.args, r.args) << r.program;
  }
}

TEST(SoundPlayer, ReportedRateWinsOverTheSettings) {
  EXPECT_EQ(player_rate(44100u, 48000), 44100u);
  EXPECT_EQ(player_rate(0u, 48000), 48000u) << "a reported 0 means none";
  EXPECT_EQ(player_rate(std::nullopt, 44100), 44100u) << "no status held";
}

TEST(SoundPlayer, WritingToAPlayerThatHasGoneFailsQuietly) {
  auto player = PlayerProcess::spawn("/bin/true", "true", {});
  ASSERT_TRUE(player.ok()) << player.error();
  const int fd = player->take_input();
  // Waits until the child is gone, so that no reader is left on the pipe when the first block is
  // written.
  while (!player->exited()) {
  }
  // A SIGPIPE here would end the whole test program.
  const std::string block(65536, 'x');
  bool ok = true;
  for (int i = 0; i < 8 && ok; ++i) ok = write_to_player(fd, block);
  EXPECT_FALSE(ok);
  ::close(fd);
}

}  // namespace
}  // namespace vtl
