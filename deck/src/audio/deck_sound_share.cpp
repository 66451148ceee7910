/*
 * Sends the deck's own sound to the computer. parec records the default monitor into a pipe, and a
 * thread reads fixed blocks from it and sends each through the client. keep_deck_sound_share
 * starts or drops this to match the settings. The handle holds the program's pid and shares the
 * stop flag with the thread; the thread owns the pipe's read end and closes it when it finishes.
 */
#include "audio/deck_sound_share.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "api/daemon_api.hpp"
#include "app/deck_app.hpp"
#include "app/jobs.hpp"
#include "util/process.hpp"

namespace vtl {

namespace {

// Exactly `n` bytes into `out`; false at the end of the output or on error.
bool read_exact(int fd, char* out, std::size_t n) {
  // A pipe may hand over less than asked for, so the parts are added up.
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, out + got, n - got);
    if (r > 0) {
      got += static_cast<std::size_t>(r);
    } else if (r < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

// Waiting after the kill keeps the ended program from staying as a zombie.
void kill_and_reap(pid_t pid) {
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

SoundShareHandle& SoundShareHandle::operator=(SoundShareHandle&& o) noexcept {
  if (this != &o) {
    // The program held so far is ended first, or its pid would be lost.
    stop();
    pid_ = o.pid_;
    stop_ = std::move(o.stop_);
    o.pid_ = -1;
  }
  return *this;
}

void SoundShareHandle::stop() {
  // The flag is set before the kill, so a read that still completes is not sent.
  if (stop_) stop_->store(true);
  // The sender's pending read ends with the program.
  if (pid_ > 0) kill_and_reap(pid_);
  // Makes a second call harmless, as the system may give the old pid to another process.
  pid_ = -1;
}

std::vector<std::string> deck_sound_capture_args() {
  return {"--device=@DEFAULT_MONITOR@", "--format=s16le", "--rate=" + std::to_string(48000),
          "--channels=" + std::to_string(2), "--latency-msec=40", "--raw"};
}

Result<SoundShareHandle> start_deck_sound_capture(const DaemonClient& client) {
  const auto program = find_executable("parec");
  if (!program) return err("на деке нет parec (нужен pipewire-pulse или pulseaudio-utils)");
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return err("parec не отдал поток");

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  const std::string path = program->string();
  std::vector<std::string> args = deck_sound_capture_args();
  args.insert(args.begin(), "parec");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), start_environment());
  // The write end is closed next; if we kept it, the reader would never see the end of the stream.
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    // posix_spawn returns the error number instead of setting errno.
    return err(std::string("parec: ") + std::strerror(rc));
  }
  auto stop = std::make_shared<std::atomic<bool>>(false);
  SoundShareHandle handle(pid, stop);
  const int fd = out[0];
  // Client and flag are captured by value, so the thread does not depend on the caller's objects.
  const bool started = spawn_named("vtl-share-audio", [client, fd, stop] { deck_sound_share_thread(client, fd, *stop); });
  if (!started) {
    ::close(fd);
    return err(std::string("parec: ") + std::strerror(EAGAIN));
  }
  return handle;
}

void deck_sound_share_thread(const DaemonClient& client, int fd, const std::atomic<bool>& stop) {
  std::string block(kDeckSoundBlock, '\0');
  int failures = 0;
  while (!stop.load()) {
    if (!read_exact(fd, block.data(), block.size())) break;
    if (stop.load()) break;
    // Counts failures in a row: two failures, a success and a failure leave 1.
    failures = send_deck_audio(client, block) ? 0 : failures + 1;
    if (failures >= 3) break;
  }
  ::close(fd);
}

void keep_deck_sound_share(DeckApp& app) {
  SoundState& s = app.sound;
  const DeckConfig& c = app.config;
  if (!(c.mirror_deck && c.mirror_sound && app.share.deck_wanted)) {
    s.share_sound.reset();
    return;
  }
  if (s.share_sound) return;
  const HostConfig* host = active_host(app.config);
  if (!host) return;
  auto started = start_deck_sound_capture(new_daemon_client(host->url, host->token));
  if (started) {
    s.share_sound.emplace(std::move(started).value());
    s.share_sound_error.clear();
  } else if (started.error() != s.share_sound_error) {
    s.share_sound_error = started.error();
  }
}

}  // namespace vtl
