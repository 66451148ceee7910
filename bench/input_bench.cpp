// The deck's input path: decoding one raw controller report, and one
// coordinator pass that applies a full batch of 129 events, posts a
// snapshot and sends a packet to a loopback receiver.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>

#include "input/coordinator.hpp"
#include "input/hid_report.hpp"

namespace {

using namespace vtl;

std::array<std::uint8_t, 64> busy_report() {
  std::array<std::uint8_t, 64> r{};
  r[0] = 1;
  r[2] = 9;
  r[8] = 0x81;
  r[10] = 0x18;
  // Only the low byte of the product is kept: i = 16 gives 592, stored as 80. Bytes 60 to 63 stay
  // zero.
  for (std::size_t i = 16; i < 60; ++i) r[i] = static_cast<std::uint8_t>(i * 37);
  return r;
}

void BM_DecodeDeckReport(benchmark::State& state) {
  const auto report = busy_report();
  for (auto _ : state) benchmark::DoNotOptimize(decode_deck_report(report));
}
BENCHMARK(BM_DecodeDeckReport);

void BM_CoordinatorPass129Events(benchmark::State& state) {
  const int sink = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof sa;
  // The port in sa is zero, so the system picks a free one. getsockname then writes it back into
  // sa, where the packet target below reads it.
  if (sink < 0 || ::bind(sink, reinterpret_cast<sockaddr*>(&sa), len) != 0 ||
      ::getsockname(sink, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    state.SkipWithError("no loopback socket");
    return;
  }
  // A hand-driven clock: the coordinator's lambda reads this variable by reference, so changing it
  // moves the coordinator's time.
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  auto [dev_tx, dev_rx] = make_channel<DeviceEvent>();
  auto [ctl_tx, ctl_rx] = make_channel<PadStreamControl>();
  auto [ev_tx, ev_rx] = make_channel<InputEvent>();
  InputCoordinator c(ev_tx, std::move(dev_rx), std::move(ctl_rx), [&] { return now; });
  // Both control messages wait in the channel until a pass takes them, so they are sent ahead of
  // the first one.
  ctl_tx.send(PadStreamControl{PadStreamControl::Target{
      PadTarget{*literal_socket_address("127.0.0.1", ntohs(sa.sin_port)), 1, "secret"}}});
  ctl_tx.send(PadStreamControl{PadStreamControl::Live{true}});
  float x = 0;
  std::uint8_t buf[128];
  for (auto _ : state) {
    // Refilling and draining are left out of the measurement, so only pass() is timed.
    state.PauseTiming();
    for (int i = 0; i < 129; ++i) {
      // Climbs in steps of 0.01 and jumps to -0.9 once past 0.9, so neighboring events never carry
      // the same value.
      x = x > 0.9f ? -0.9f : x + 0.01f;
      dev_tx.send(DeviceEvent{DeviceEvent::Axis{DeviceKind::Gamepad, static_cast<std::uint16_t>(i % 2 ? 0 : 3), x}});
    }
    // Empties the event channel, and the loop after it the socket, so that neither fills up over
    // the iterations. MSG_DONTWAIT makes recv fail rather than block once nothing is left.
    while (ev_rx.try_recv()) {
    }
    while (::recv(sink, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
    // Moves the clock on by about one 60 Hz frame, so no two passes see the same time.
    now += std::chrono::milliseconds(16);
    state.ResumeTiming();
    c.pass();
  }
  ::close(sink);
}
BENCHMARK(BM_CoordinatorPass129Events)->Unit(benchmark::kMicrosecond);

}  // namespace
