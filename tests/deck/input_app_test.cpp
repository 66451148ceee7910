// The input threads' reports as the application state takes them.
#include <gtest/gtest.h>

#include "app/update.hpp"
#include "input/input.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/temp_env.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;

// The test keeps the sending end and puts the receiving end into the app, so events sent here are
// taken by the next f.tick(). `wakes` counts the sends that would wake the frame loop.
struct InputApp : ::testing::Test {
  AppFixture f;
  Sender<InputEvent> tx;
  int wakes = 0;
  void SetUp() override {
    auto [t, r] = make_channel<InputEvent>();
    tx = t;
    f.app.input_events = std::move(r);
    // The second callable decides whether a send wakes. It owns `last`, which lives as long as the
    // lambda, so a snapshot can be compared with the one before it: equal snapshots in a row wake
    // once.
    f.app.input_events.set_on_send([this] { ++wakes; }, [last = std::optional<PadState>()](const InputEvent& ev) mutable {
      return input_event_wakes(ev, last);
    });
  }
  void send(InputEvent::Variant v) { tx.send(InputEvent{std::move(v)}); }
};

TEST_F(InputApp, DeviceReportsAndNotices) {
  send(InputEvent::Devices{{"Steam Deck (hidraw) \u00b7 /dev/hidraw2", "FTS3528 \u00b7 /dev/input/event5"}, true});
  // Ten equal notices in a row leave a single entry.
  for (int i = 0; i < 10; ++i) send(InputEvent::ReaderNotice{"/dev/hidraw2: Permission denied"});
  f.tick();
  const InputState& in = f.app.input;
  EXPECT_EQ(in.feed.input_device_names.size(), 2u);
  EXPECT_TRUE(in.feed.has_gamepad);
  EXPECT_TRUE(in.hidraw_active);
  EXPECT_EQ(in.feed.reader_notices, std::vector<std::string>{"/dev/hidraw2: Permission denied"});

  // Four new texts push out the oldest: after five different notices b, c, d and e are left, in
  // order of arrival.
  for (const char* n : {"b", "c", "d", "e"}) send(InputEvent::ReaderNotice{n});
  send(InputEvent::Devices{{"AT Keyboard \u00b7 /dev/input/event0"}, false});
  f.tick();
  EXPECT_EQ(in.feed.reader_notices, (std::vector<std::string>{"b", "c", "d", "e"}));
  // Both flags follow the latest Devices event and fall back to false when it names no hidraw
  // device and carries no gamepad.
  EXPECT_FALSE(in.hidraw_active);
  EXPECT_FALSE(in.feed.has_gamepad);
}

TEST_F(InputApp, IdleSnapshotsLeaveTheDesktopAtItsSlowPace) {
  f.app.config.viz.enabled = false;  // nothing animating
  f.clock.advance_s(10);
  // The coordinator posts all-zero snapshots every ~54 ms with nothing read.
  for (int i = 0; i < 40; ++i) {
    send(InputEvent::Snapshot{PadState{}});
    f.clock.advance(54ms);
    f.tick();
  }
  EXPECT_EQ(wakes, 1) << "only the first snapshot wakes the frame loop";
  // The equal snapshots span 40 x 54 = 2160 ms without counting as input, so the slow delay holds;
  // the moved stick below brings it down to 33.
  EXPECT_EQ(next_frame_delay_ms(deadline_inputs(f.app, f.clock.now())), 350);

  PadState moved;
  moved.lx = 0.4f;
  send(InputEvent::Snapshot{moved});
  f.tick();
  EXPECT_EQ(f.app.input.last_deck_input_at, f.clock.now());
  EXPECT_EQ(f.app.input.feed.input_snapshot, moved);
  EXPECT_EQ(wakes, 2);
  EXPECT_EQ(next_frame_delay_ms(deadline_inputs(f.app, f.clock.now())), 33);

  // Any other event wakes at once; a touching trackpad sample is input too.
  f.clock.advance_s(3);
  send(InputEvent::Trackpad{1, 0.2f, -0.3f, 900, true, true});
  // The sample without a touch still wakes, taking `wakes` from 2 to 4 together with the first,
  // but leaves last_touch of pad 0 empty.
  send(InputEvent::Trackpad{0, 0.0f, 0.0f, 0, false, false});
  f.tick();
  EXPECT_EQ(wakes, 4);
  EXPECT_EQ(f.app.input.last_deck_input_at, f.clock.now());
  const auto& right = f.app.input.feed.trackpad_view[1];
  EXPECT_EQ(right.samples, 1u);
  EXPECT_EQ(right.touching_samples, 1u);
  EXPECT_EQ(right.pressure, 900);
  ASSERT_TRUE(right.last_touch);
  EXPECT_EQ(right.last_touch->x, 0.2f);
  EXPECT_FALSE(f.app.input.feed.trackpad_view[0].last_touch);
}

TEST_F(InputApp, ThePointerReadsTheControllerSnapshot) {
  PadState s;
  // Out of range on purpose: 2.0 is cut to 1.0, while -0.5 passes unchanged.
  s.lx = 2.0f;
  s.ry = -0.5f;
  s.buttons = pad_button::DpadUp | pad_button::DpadRight | pad_button::A;
  PadAxes a = pad_axes_from_snapshot(s);
  EXPECT_EQ(a.lx, 1.0f);
  EXPECT_EQ(a.ry, -0.5f);
  EXPECT_TRUE(a.up && a.right);
  EXPECT_FALSE(a.down || a.left);
}

TEST(InputThreads, StartWithNoDevicesReportsIt) {
  AppFixture f;
  test::TempDir tmp;
  ScanEnv env;
  env.input_dir = (tmp / "input").string();
  env.hidraw_class_dir = (tmp / "class").string();
  env.dev_dir = (tmp / "dev").string();
  std::vector<std::string> started;
  std::vector<std::function<void()>> bodies;  // kept, not run
  env.spawn = [&](const std::string& name, std::function<void()> body) {
    started.push_back(name);
    // Holding the bodies keeps what they captured alive, among it the receiving end that the send
    // at the end of the test needs.
    bodies.push_back(std::move(body));
    return name != "vtl-input-scan";  // a thread that cannot start is left out
  };
  start_input_threads(f.app, env);
  // No body has run, so this status is found on the calling thread.
  EXPECT_EQ(f.app.input.input_status_codes, std::vector<std::string>{"no-devices"});
  EXPECT_EQ(started, (std::vector<std::string>{"vtl-input-coordinator", "vtl-input-scan"}));
  EXPECT_TRUE(f.app.pad_commands.send(PadStreamControl{PadStreamControl::Live{true}}))
      << "the coordinator holds the other end";
}

}  // namespace
}  // namespace vtl
