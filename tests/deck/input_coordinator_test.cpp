#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "input/coordinator.hpp"
#include "support/manual_clock.hpp"
#include "support/pad_listener.hpp"

using namespace vtl;
using namespace std::chrono_literals;

namespace {

// Where the coordinator streams to: the listener's loopback address.
PadTarget target_of(const test::PadListener& l, int family, std::uint32_t pad, std::string secret) {
  return PadTarget{*literal_socket_address(family == AF_INET ? "127.0.0.1" : "[::1]", l.port), pad, std::move(secret)};
}

std::uint32_t seq_of(const std::vector<std::uint8_t>& p) { return p[12] | p[13] << 8 | p[14] << 16 | std::uint32_t(p[15]) << 24; }

struct Rig {
  test::ManualClock clock;
  Sender<DeviceEvent> dev_tx;
  Sender<PadStreamControl> ctl_tx;
  Receiver<InputEvent> events;
  std::optional<InputCoordinator> c;

  Rig() {
    auto [dtx, drx] = make_channel<DeviceEvent>();
    auto [ctx, crx] = make_channel<PadStreamControl>();
    auto [etx, erx] = make_channel<InputEvent>();
    dev_tx = dtx;
    ctl_tx = ctx;
    events = std::move(erx);
    c.emplace(etx, std::move(drx), std::move(crx), [this] { return clock.now(); });
  }
  void live(bool on) { ctl_tx.send(PadStreamControl{PadStreamControl::Live{on}}); }
  void target(std::optional<PadTarget> t) { ctl_tx.send(PadStreamControl{PadStreamControl::Target{std::move(t)}}); }
  void key(std::uint16_t code, int value = 1) { dev_tx.send(DeviceEvent{DeviceEvent::Key{DeviceKind::Gamepad, code, value, "pad"}}); }
  // One pass after `step` of manual time (the pass's own wait is real time).
  void pass(std::chrono::milliseconds step = 0ms) {
    clock.advance(step);
    ASSERT_TRUE(c->pass());
  }
  template <class T>
  std::vector<T> taken() {
    std::vector<T> out;
    while (auto ev = events.try_recv())
      if (auto* v = std::get_if<T>(&ev->v)) out.push_back(*v);
    return out;
  }
};

}  // namespace

TEST(Coordinator, StreamsToIpv4AndIpv6WithOneSequence) {
  test::PadListener v4(AF_INET), v6(AF_INET6);
  ASSERT_TRUE(v4.ok());
  Rig r;
  r.c->start({"pad · /dev/input/event3"}, true);
  EXPECT_EQ(r.taken<InputEvent::Devices>(), (std::vector{InputEvent::Devices{{"pad · /dev/input/event3"}, true}}));

  r.key(304);
  r.live(true);
  r.target(target_of(v4, AF_INET, 0x0a0b0c0d, "abc"));
  r.pass();
  auto first = v4.take_datagrams();
  ASSERT_EQ(first.size(), 1u) << "the first packet goes out in the pass that takes the target";
  PadState held;
  held.buttons = pad_button::A;
  const PadPacket want = build_pad_packet(held, 0x0a0b0c0d, 1, secret_digest("abc"));
  EXPECT_EQ(first[0], std::vector<std::uint8_t>(want.begin(), want.end()));

  // At most one every 16 ms, whether anything changed or not.
  r.pass(10ms);
  EXPECT_TRUE(v4.take_datagrams().empty());
  r.pass(6ms);
  auto second = v4.take_datagrams();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(seq_of(second[0]), 2u);

  // Clock readings from before the last packet count as no time passed.
  r.clock.advance(-1s);
  r.pass();
  EXPECT_TRUE(v4.take_datagrams().empty());
  r.clock.advance(1s);

  if (v6.ok()) {
    r.target(target_of(v6, AF_INET6, 7, ""));
    r.pass();
    auto over6 = v6.take_datagrams();
    ASSERT_EQ(over6.size(), 1u);
    EXPECT_EQ(seq_of(over6[0]), 3u) << "a new target keeps counting";
    const SecretDigest empty = secret_digest("");
    EXPECT_TRUE(std::equal(empty.begin(), empty.end(), over6[0].begin() + 16));
  }

  // No target: nothing, though live stays on; a target again resumes.
  r.target(std::nullopt);
  r.pass(20ms);
  r.pass(20ms);
  EXPECT_TRUE(v4.take_datagrams().empty());
  EXPECT_TRUE(v6.take_datagrams().empty());
  r.target(target_of(v4, AF_INET, 1, "abc"));
  r.pass();
  auto resumed = v4.take_datagrams();
  ASSERT_EQ(resumed.size(), 1u);
  EXPECT_EQ(seq_of(resumed[0]), v6.ok() ? 4u : 3u);
}

TEST(Coordinator, LastLiveOfAPassWins) {
  test::PadListener v4(AF_INET);
  ASSERT_TRUE(v4.ok());
  Rig r;
  r.target(target_of(v4, AF_INET, 1, "s"));
  r.live(true);
  r.live(false);
  r.pass();
  r.pass(20ms);
  EXPECT_TRUE(v4.take_datagrams().empty());
  r.live(false);
  r.live(true);
  r.pass(1ms);
  EXPECT_EQ(v4.take_datagrams().size(), 1u);
}

TEST(Coordinator, AppliesAtMost129EventsAPass) {
  Rig r;
  for (int i = 0; i < 500; ++i) r.key(static_cast<std::uint16_t>(1000 + i));
  std::vector<std::size_t> per_pass;
  for (int i = 0; i < 4; ++i) {
    r.pass(1ms);
    auto keys = r.taken<InputEvent::Key>();
    per_pass.push_back(keys.size());
  }
  EXPECT_EQ(per_pass, (std::vector<std::size_t>{129, 129, 129, 113}));
}

TEST(Coordinator, SnapshotsOnChangeAndEvery50msWhenIdle) {
  Rig r;
  // Idle: the first pass posts (the last snapshot lies a second back), then
  // each pass is 6 ms and the next comes in the pass that reaches 54 ms.
  std::vector<int> at;
  for (int i = 0; i < 30; ++i) {
    r.pass(i ? 6ms : 0ms);
    if (!r.taken<InputEvent::Snapshot>().empty()) at.push_back(i * 6);
  }
  EXPECT_EQ(at, (std::vector<int>{0, 54, 108, 162}));

  // A change posts at once, with the new state.
  r.dev_tx.send(DeviceEvent{DeviceEvent::Axis{DeviceKind::Gamepad, 0, 0.5f}});
  r.pass(1ms);
  auto snaps = r.taken<InputEvent::Snapshot>();
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_EQ(snaps[0].state.lx, 0.5f);
  // An event that changes nothing: a snapshot once 16 ms have passed.
  r.key(1, 0);
  r.pass(10ms);
  EXPECT_TRUE(r.taken<InputEvent::Snapshot>().empty());
  r.key(1, 0);
  r.pass(6ms);
  EXPECT_EQ(r.taken<InputEvent::Snapshot>().size(), 1u);
}

TEST(Coordinator, TouchscreenGestureAtTheEndOfAPass) {
  Rig r;
  auto touch = [&](DeviceEvent::TouchPoint p) { r.dev_tx.send(DeviceEvent{p}); };
  touch({0, {}, {}, 4});
  touch({0, 0.2f, {}, {}});
  touch({0, {}, 0.5f, {}});
  r.pass();
  EXPECT_TRUE(r.taken<InputEvent::Gesture>().empty()) << "a finger is still down";
  touch({0, 0.6f, {}, {}});
  touch({0, {}, {}, -1});
  r.pass(100ms);
  EXPECT_EQ(r.taken<InputEvent::Gesture>(),
            (std::vector{InputEvent::Gesture{GestureSpec{GestureKind::Swipe, 1, GestureDir::Right, {}, {}}}}));

  // With contact messages the gesture is judged at contact up and not posted.
  r.dev_tx.send(DeviceEvent{DeviceEvent::TouchContact{true}});
  touch({0, 0.2f, {}, {}});
  r.dev_tx.send(DeviceEvent{DeviceEvent::TouchContact{false}});
  r.pass(10ms);
  r.pass(10ms);
  EXPECT_TRUE(r.taken<InputEvent::Gesture>().empty());
}

TEST(Coordinator, EndsWhenEveryDeviceSenderIsGone) {
  Rig r;
  r.key(304);
  r.dev_tx = Sender<DeviceEvent>();
  EXPECT_TRUE(r.c->pass()) << "what was queued is still applied";
  EXPECT_FALSE(r.c->pass());
}

TEST(CoordinatorWait, StreamControlEndsAnIdleWait) {
  // The coordinator waits on its device channel; a stream control message
  // pokes that wait through the waker. A long deadline shows the poke.
  auto [dev_tx, dev_rx] = make_channel<DeviceEvent>();
  auto [ctl_tx, ctl_rx] = make_channel<PadStreamControl>();
  ctl_rx.set_on_send(dev_rx.waker());
  const auto start = std::chrono::steady_clock::now();
  std::thread sender([tx = ctl_tx] {
    std::this_thread::sleep_for(20ms);
    tx.send(PadStreamControl{PadStreamControl::Live{true}});
  });
  EXPECT_FALSE(dev_rx.recv_until(start + 60s));
  sender.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  EXPECT_TRUE(ctl_rx.try_recv());
  EXPECT_FALSE(dev_rx.closed());
}
