/*
 * Picks a command-line player for raw stereo sound, starts it as a child process fed through a
 * socket pair, and pushes bytes into it. The PlayerProcess that spawn returns owns both the pid
 * and the write end, with -1 marking either as not held. take_input passes the descriptor to its
 * caller, after which exited and end no longer close it. write_to_player needs only that bare
 * descriptor, so it shares no state with the object.
 */
#include "audio/player.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "util/process.hpp"

namespace vtl {

PlayerCommand choose_player(std::uint32_t rate,
                            const std::function<std::optional<std::filesystem::path>(const std::string&)>& find) {
  const std::string r = std::to_string(rate);
  const std::vector<PlayerCommand> table = {
      {"pw-play", {}, {"--raw", "--rate=" + r, "--channels=2", "--format=s16", "--volume=1.00", "-"}},
      {"paplay", {}, {"--raw", "--format=s16le", "--rate=" + r, "--channels=2", "--volume=65536"}},
      {"aplay", {}, {"-q", "-t", "raw", "-f", "S16_LE", "-r", r, "-c", "2"}},
  };
  for (const PlayerCommand& c : table) {
    if (auto path = find(c.program)) {
      PlayerCommand found = c;
      found.path = std::move(path);
      return found;
    }
  }
  return table.back();
}

std::uint32_t player_rate(std::optional<std::uint32_t> reported, std::uint32_t settings_rate) {
  return reported && *reported != 0 ? *reported : settings_rate;
}

PlayerProcess::PlayerProcess(PlayerProcess&& o) noexcept : pid_(o.pid_), input_(o.input_) {
  o.pid_ = -1;
  o.input_ = -1;
}

PlayerProcess& PlayerProcess::operator=(PlayerProcess&& o) noexcept {
  if (this != &o) {
    // The child held so far is killed and reaped first; overwriting its pid and descriptor would
    // leak both.
    end();
    pid_ = o.pid_;
    input_ = o.input_;
    o.pid_ = -1;
    o.input_ = -1;
  }
  return *this;
}

PlayerProcess::~PlayerProcess() { end(); }

Result<PlayerProcess> PlayerProcess::spawn(const std::filesystem::path& path, const std::string& program,
                                           const std::vector<std::string>& args) {
  int sv[2];
  // Close-on-exec keeps the child from inheriting the write end, which would hold its own input
  // open. The copy made on descriptor 0 loses that flag and survives the exec.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return err(os_error_text(errno));
  // The player only reads; our end only writes.
  ::shutdown(sv[0], SHUT_WR);
  ::shutdown(sv[1], SHUT_RD);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, sv[0], 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> all;
  all.reserve(args.size() + 1);
  all.push_back(program);
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of `all`, so `all` must stay unchanged until the spawn returns.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), start_environment());
  posix_spawn_file_actions_destroy(&fa);
  ::close(sv[0]);
  // posix_spawn returns the error number itself, so the text comes from rc and not errno.
  if (rc != 0) {
    ::close(sv[1]);
    return err(os_error_text(rc));
  }
  PlayerProcess p;
  p.pid_ = pid;
  p.input_ = sv[1];
  return p;
}

int PlayerProcess::take_input() {
  const int fd = input_;
  input_ = -1;
  return fd;
}

bool PlayerProcess::exited() {
  if (pid_ <= 0) return true;
  int status = 0;
  const pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r != pid_) return false;
  // Once reaped, the pid can be reused by the system, so it is forgotten before end() could signal
  // it.
  pid_ = -1;
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  return true;
}

void PlayerProcess::end() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  // A signal can interrupt the wait; stopping there would leave a zombie.
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

bool write_to_player(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes: if 1000 of 4096 go out, the loop carries on with the
    // other 3096.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace vtl
