#pragma once
// The local command-line player of the computer's sound: which program, its
// exact command line, and the child process that owns it.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace vtl {

struct PlayerCommand {
  std::string program;                 // "pw-play", "paplay" or "aplay"
  std::optional<std::filesystem::path> path;  // where PATH has it; none: not found
  std::vector<std::string> args;       // after the program name
};

// The first of pw-play, paplay and aplay that `find` locates, with its
// arguments for raw s16 stereo at `rate`. None found: aplay, without a path.
PlayerCommand choose_player(std::uint32_t rate,
                            const std::function<std::optional<std::filesystem::path>(const std::string&)>& find);

// The player's rate: the computer's reported rate, or the settings' when
// none is reported (no status or 0).
std::uint32_t player_rate(std::optional<std::uint32_t> reported, std::uint32_t settings_rate);

// A child whose standard input is the write end we hold (a socket, so that
// writing to a player that has gone gives EPIPE instead of SIGPIPE) and
// whose output goes nowhere. Only its owner kills and reaps it; the pid
// stays ours until reaped, so a kill never reaches a reused pid.
class PlayerProcess {
 public:
  PlayerProcess() = default;
  PlayerProcess(PlayerProcess&& o) noexcept;
  PlayerProcess& operator=(PlayerProcess&& o) noexcept;
  PlayerProcess(const PlayerProcess&) = delete;
  PlayerProcess& operator=(const PlayerProcess&) = delete;
  ~PlayerProcess();  // ends it: kill, then wait

  // Starts `path` (absolute) without a shell; argv[0] is `program`. The
  // error is the system's text.
  static Result<PlayerProcess> spawn(const std::filesystem::path& path, const std::string& program,
                                     const std::vector<std::string>& args);

  pid_t pid() const { return pid_; }
  // The write end of its input, handed over once (-1 after).
  int take_input();
  // Without waiting: true once it has exited (it is then reaped). A failed
  // query counts as still running.
  bool exited();
  // SIGKILL (ignored when it fails), close our input end, wait.
  void end();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
};

// Writes all of `bytes` to a player's input; false once the player has gone.
bool write_to_player(int fd, std::string_view bytes);

}  // namespace vtl
