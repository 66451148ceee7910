#pragma once
// The deck's own sound sent to the computer: parec's raw output posted in
// 100 ms blocks by the "vtl-share-audio" thread.
#include <sys/types.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "api/daemon_client.hpp"
#include "util/result.hpp"

namespace vtl {

struct DeckApp;
struct HostConfig;

inline constexpr std::size_t kDeckSoundBlock = 19'200;  // 4,800 stereo s16 frames at 48 kHz

// The capture program, owned by the UI thread, and the sender's stop flag.
// Destroying it stops the sender, kills the program and reaps it.
class SoundShareHandle {
 public:
  SoundShareHandle(pid_t pid, std::shared_ptr<std::atomic<bool>> stop) : pid_(pid), stop_(std::move(stop)) {}
  SoundShareHandle(SoundShareHandle&& o) noexcept : pid_(o.pid_), stop_(std::move(o.stop_)) { o.pid_ = -1; }
  SoundShareHandle& operator=(SoundShareHandle&& o) noexcept;
  SoundShareHandle(const SoundShareHandle&) = delete;
  SoundShareHandle& operator=(const SoundShareHandle&) = delete;
  ~SoundShareHandle() { stop(); }

  pid_t pid() const { return pid_; }

 private:
  void stop();
  pid_t pid_ = -1;
  std::shared_ptr<std::atomic<bool>> stop_;
};

// parec's arguments, in order.
std::vector<std::string> deck_sound_capture_args();

// Starts parec (found on PATH, run without a shell) and its sender thread
// posting to `client`. The errors are the deck's own Russian texts.
Result<SoundShareHandle> start_deck_sound_capture(const DaemonClient& client);

// Body of "vtl-share-audio": reads exact blocks from `fd` and posts them;
// ends at the end of the output, a read error, the stop flag or the third
// failed post in a row. Closes `fd`.
void deck_sound_share_thread(const DaemonClient& client, int fd, const std::atomic<bool>& stop);

// The sound part of the sharing, every frame: a capture exists exactly while
// mirror_deck, mirror_sound and the computer's want are all on and a start
// succeeded.
void keep_deck_sound_share(DeckApp& app);

}  // namespace vtl
