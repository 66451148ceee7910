/*
 * Drives the reader loops that turn raw HID reports and evdev events into DeviceEvents, and checks
 * what they send and how they end. Reports go through a pipe; evdev events come from a scripted
 * device or, where the system permits, from a uinput device. A reader sends on a channel that the
 * test drains, and failures arrive on that same channel as a specially marked key event. The
 * hidraw loop also shares two flags with its owner: `stop` asks it to end, and it clears `alive`
 * when it has.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>

#include "input/hid_report.hpp"
#include "input/readers.hpp"
#include "support/deck_controller.hpp"

using namespace vtl;
using namespace std::chrono_literals;

namespace {

// Waits in slices of at most 20 ms and may return fewer than `want`, so callers check the size
// first. Asking for one more than expected, as in drain(rx, 2, 100ms), shows that nothing extra
// came within the limit.
std::vector<DeviceEvent> drain(Receiver<DeviceEvent>& rx, std::size_t want, std::chrono::milliseconds limit = 5s) {
  std::vector<DeviceEvent> out;
  const auto until = std::chrono::steady_clock::now() + limit;
  while (out.size() < want && std::chrono::steady_clock::now() < until)
    if (auto ev = rx.recv_until(std::chrono::steady_clock::now() + 20ms)) out.push_back(std::move(*ev));
  return out;
}

// A notice is a Keys event with code 0 and value -1 that carries its text in the device field; for
// other events the result is empty.
std::string notice_text(const DeviceEvent& ev) {
  auto* k = std::get_if<DeviceEvent::Key>(&ev.v);
  return k && k->code == 0 && k->value == -1 && k->kind == DeviceKind::Keys ? k->device : "";
}

using test::HidPipe;

std::vector<std::uint8_t> state_report(std::uint8_t byte8 = 0) {
  std::vector<std::uint8_t> r(64, 0);
  r[0] = 1;
  r[2] = 9;
  r[8] = byte8;
  return r;
}

}  // namespace

TEST(HidrawLoop, ReadsReportsAndStopsWithinAPause) {
  HidPipe pipe;
  auto [tx, rx] = make_channel<DeviceEvent>();
  std::atomic<bool> stop{false}, alive{true};
  std::thread reader([&, tx = tx] { read_hidraw_fd(pipe.node, "/dev/hidraw7", tx, stop, alive); });

  pipe.write_report(state_report(0x80));  // A down
  auto got = drain(rx, 3);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2], (DeviceEvent{DeviceEvent::Key{DeviceKind::DeckGamepad, 304, 1, "Steam Deck"}}));
  std::vector<std::uint8_t> odd = state_report();
  // One byte short of the 64 a state report has. The notice quotes the first bytes, 01 00 09, as
  // state_report set them.
  odd.resize(63);
  for (int i = 0; i < 50; ++i) pipe.write_report(odd);
  auto notice = drain(rx, 1);
  ASSERT_EQ(notice.size(), 1u);
  EXPECT_EQ(notice_text(notice[0]).rfind("/dev/hidraw7: unexpected report 01 00 09", 0), 0u);

  EXPECT_TRUE(alive.load());
  const auto asked = std::chrono::steady_clock::now();
  stop = true;
  reader.join();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 500ms);
  EXPECT_FALSE(alive.load());
  // F_GETFD fails on a descriptor that is no longer open: the loop closes the one it was given.
  EXPECT_EQ(fcntl(pipe.node, F_GETFD), -1) << "the node is closed";
}

TEST(HidrawLoop, ErrorsEndTheReaderWithOneNotice) {
  auto [tx, rx] = make_channel<DeviceEvent>();
  std::atomic<bool> stop{false}, alive{true};
  read_hidraw_reports("/nonexistent/hidraw9", tx, stop, alive);
  EXPECT_FALSE(alive.load());
  auto open_failed = drain(rx, 2, 100ms);
  ASSERT_EQ(open_failed.size(), 1u);
  EXPECT_EQ(notice_text(open_failed[0]), std::string("/nonexistent/hidraw9: ") + std::strerror(ENOENT));

  // A descriptor whose reads fail (a folder) stands in for an unplugged node.
  alive = true;
  read_hidraw_fd(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC), "/dev/hidraw3", tx, stop, alive);
  EXPECT_FALSE(alive.load());
  auto read_failed = drain(rx, 2, 100ms);
  ASSERT_EQ(read_failed.size(), 1u);
  EXPECT_EQ(notice_text(read_failed[0]), std::string("/dev/hidraw3: ") + std::strerror(EISDIR));

  // Stopped before the first read: ends at once, nothing sent.
  HidPipe pipe;
  stop = true;
  // Set again because the call before cleared it; otherwise the check below would hold without the
  // reader doing anything.
  alive = true;
  read_hidraw_fd(pipe.node, "/dev/hidraw7", tx, stop, alive);
  EXPECT_FALSE(alive.load());
  EXPECT_TRUE(drain(rx, 1, 30ms).empty());
}

namespace {

// A scripted event device: each step is an event or an errno.
class ScriptedDevice final : public EventDevice {
 public:
  struct Step {
    RawInputEvent ev;
    int err = 0;
  };
  ScriptedDevice(DeviceInfo info, AxisRanges ranges, std::deque<Step> steps)
      : info_(std::move(info)), ranges_(std::move(ranges)), steps_(std::move(steps)) {}
  const DeviceInfo& info() const override { return info_; }
  AxisRanges axis_ranges() override { return ranges_; }
  int next(RawInputEvent& out) override {
    // A script that runs out reads as an unplugged device, which ends the reader.
    if (steps_.empty()) return ENODEV;
    Step s = steps_.front();
    steps_.pop_front();
    out = s.ev;
    return s.err;
  }

 private:
  DeviceInfo info_;
  AxisRanges ranges_;
  std::deque<Step> steps_;
};

}  // namespace

TEST(EvdevReader, InterruptedReadsAreRetriedAndARealErrorEndsIt) {
  ScriptedDevice dev({"Pad", 0, 0, {304}, {0}}, {{0, {0, 255}}},
                     {{{3, 0, 255}}, {{}, EINTR}, {{}, EAGAIN}, {{1, 304, 1}}, {{0, 0, 0}}, {{}, ENODEV}, {{1, 305, 1}}});
  auto [tx, rx] = make_channel<DeviceEvent>();
  // The axis value 255 in 0..255 becomes 1.0, EINTR and EAGAIN are passed over, and the sync event
  // sends nothing. ENODEV gives the third event, a notice, and key 305 after it is never read.
  read_evdev_events(dev, "Pad", DeviceKind::Gamepad, tx);
  auto got = drain(rx, 4, 100ms);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (DeviceEvent{DeviceEvent::Axis{DeviceKind::Gamepad, 0, 1.0f}}));
  EXPECT_EQ(got[1], (DeviceEvent{DeviceEvent::Key{DeviceKind::Gamepad, 304, 1, "Pad"}}));
  EXPECT_EQ(notice_text(got[2]), std::string("Pad: ") + std::strerror(ENODEV));
}

TEST(EvdevReader, RealDeviceOpenRefusesWhatIsNotAnInputNode) {
  // No input device nodes here; a FIFO or plain file must not hang or pass.
  EXPECT_EQ(open_evdev_device("/nonexistent/event0"), nullptr);
  EXPECT_EQ(open_evdev_device("/dev/null"), nullptr);
  // mkdtemp writes the final name into this array, so it cannot be a string literal.
  char fifo[] = "/tmp/vtl-evXXXXXX";
  ASSERT_NE(mkdtemp(fifo), nullptr);
  const std::string path = std::string(fifo) + "/event0";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // A plain blocking open of a FIFO for reading waits until a writer comes, and none does here.
  EXPECT_EQ(open_evdev_device(path), nullptr);
  ::unlink(path.c_str());
  ::rmdir(fifo);
}

TEST(EvdevReader, RealDeviceThroughUinput) {
  if (::access("/dev/uinput", W_OK) != 0) GTEST_SKIP() << "/dev/uinput is not writable here";
  libevdev* proto = libevdev_new();
  libevdev_set_name(proto, "vtl test pad");
  libevdev_enable_event_type(proto, EV_KEY);
  libevdev_enable_event_code(proto, EV_KEY, BTN_SOUTH, nullptr);
  input_absinfo abs{0, 0, 255, 0, 0, 0};
  libevdev_enable_event_type(proto, EV_ABS);
  libevdev_enable_event_code(proto, EV_ABS, ABS_X, &abs);
  libevdev_uinput* ui = nullptr;
  const int rc = libevdev_uinput_create_from_device(proto, LIBEVDEV_UINPUT_OPEN_MANAGED, &ui);
  libevdev_free(proto);
  if (rc != 0) GTEST_SKIP() << "uinput refused a device: " << std::strerror(-rc);
  auto dev = open_evdev_device(libevdev_uinput_get_devnode(ui));
  ASSERT_NE(dev, nullptr);
  EXPECT_EQ(dev->info().name, "vtl test pad");
  EXPECT_TRUE(dev->info().keys.count(BTN_SOUTH));
  EXPECT_EQ(dev->axis_ranges().at(ABS_X).max, 255);
  // The axis must move away from its starting 0, since the kernel drops absolute values that do
  // not change.
  libevdev_uinput_write_event(ui, EV_ABS, ABS_X, 255);
  libevdev_uinput_write_event(ui, EV_KEY, BTN_SOUTH, 1);
  // evdev readers are handed events once the sync report closes the packet, and it comes out of
  // next() as the third event.
  libevdev_uinput_write_event(ui, EV_SYN, SYN_REPORT, 0);
  std::vector<RawInputEvent> got;
  for (int i = 0; i < 3; ++i) {
    RawInputEvent ev;
    ASSERT_EQ(dev->next(ev), 0);
    got.push_back(ev);
  }
  EXPECT_EQ(got[0].code, ABS_X);
  EXPECT_EQ(got[0].value, 255);
  EXPECT_EQ(got[1].code, BTN_SOUTH);
  EXPECT_EQ(got[2].type, EV_SYN);
  dev.reset();
  libevdev_uinput_destroy(ui);
}
