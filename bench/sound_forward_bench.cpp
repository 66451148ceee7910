// The reader of the computer's sound forwarding a loopback stream from the
// fake daemon into a player's input that is drained at once, spectrum
// included (target ≥ 50 MB/s).
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "api/daemon_client.hpp"
#include "app/deck_app.hpp"
#include "audio/audio.hpp"
#include "support/fake_daemon.hpp"

namespace {

using namespace vtl;

// Times whole passes of a 32 MiB reply from the daemon through pc_sound_reader into a socket pair,
// while a second thread empties the other end. The daemon, client and spectrum are shared by all
// passes; the sockets and the drain thread are new in each.
void BM_ForwardLoopbackStream(benchmark::State& state) {
  test::FakeDaemon daemon;
  const std::size_t size = 32u << 20;
  std::string stream(size, '\0');
  // The low byte of i * 131 / 8, so the bytes vary: 0, 16, 32, 49 for i = 0 to 3.
  for (std::size_t i = 0; i < size; ++i) stream[i] = static_cast<char>((i * 131) >> 3);
  daemon.reply("GET", "/api/v1/audio/stream", {200, stream, "application/octet-stream"});
  const DaemonClient client = new_daemon_client(daemon.base(), "t");
  auto spectrum = std::make_shared<LocalSpectrum>();
  auto [tx, rx] = make_channel<JobMsg>();
  for (auto _ : state) {
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return state.SkipWithError("socketpair");
    std::size_t drained = 0;
    // Started before the reader, since a socket buffer cannot hold the whole stream and writes
    // would block.
    std::thread drain([&] {
      char buf[65536];
      for (ssize_t n; (n = ::read(sv[0], buf, sizeof buf)) > 0;) drained += static_cast<std::size_t>(n);
    });
    pc_sound_reader(tx, client, spectrum, sv[1], 48000, std::make_shared<std::atomic<bool>>(false));
    // Returns once read sees the end of the stream, which needs sv[1] closed; only after it may
    // drained be read here.
    drain.join();
    ::close(sv[0]);
    if (drained != size) state.SkipWithError("bytes lost");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ForwardLoopbackStream)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
