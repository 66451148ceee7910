#include "support/deck_controller.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <utility>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "input/input.hpp"
#include "input/input_feed.hpp"

namespace vtl::test {

HidPipe::HidPipe() {
  int fds[2];
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds), 0);
  node = fds[0];
  controller = fds[1];
}

HidPipe::~HidPipe() {
  if (controller >= 0) ::close(controller);
}

void HidPipe::write_report(const std::vector<std::uint8_t>& bytes) const {
  ASSERT_EQ(::write(controller, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

namespace {

void put_s16(std::vector<std::uint8_t>& r, std::size_t at, float unit) {
  const auto v = static_cast<std::int16_t>(std::lround(std::clamp(unit, -1.0f, 1.0f) * 32767.0f));
  r[at] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) & 0xFF);
  r[at + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
}

// Steam's virtual pad: its presence tells the scan that Steam holds the
// controller. Never read (the raw node takes its place).
class SteamVirtualPad final : public EventDevice {
 public:
  const DeviceInfo& info() const override { return info_; }
  AxisRanges axis_ranges() override { return {}; }
  int next(RawInputEvent&) override { return ENODEV; }

 private:
  DeviceInfo info_{"Steam Virtual Gamepad", 0x28DE, 0x11FF, {304, 305}, {0, 1}};
};

}  // namespace

std::vector<std::uint8_t> deck_state_report(const DeckControls& c) {
  std::vector<std::uint8_t> r(64, 0);
  r[0] = 1;
  r[2] = 9;
  if (c.a) r[8] |= 0x80;
  // The report's stick and trackpad y grow upwards.
  put_s16(r, 48, c.lx);
  put_s16(r, 50, c.ly);
  if (c.left_pad) {
    r[10] |= 0x08;
    put_s16(r, 16, c.left_pad->x);
    put_s16(r, 18, c.left_pad->y_up);
  }
  if (c.right_pad) {
    r[10] |= 0x10;
    put_s16(r, 20, c.right_pad->x);
    put_s16(r, 22, c.right_pad->y_up);
  }
  return r;
}

FakeDeckController::FakeDeckController() {
  namespace fs = std::filesystem;
  fs::create_directories(tree_ / "input");
  fs::create_directories(tree_ / "class" / "hidraw0" / "device");
  fs::create_directories(tree_ / "dev");
  std::ofstream(tree_ / "input" / "event0").put('\n');
  std::ofstream(tree_ / "class" / "hidraw0" / "device" / "uevent")
      << "DRIVER=hid-steam\nHID_ID=0003:000028DE:00001205\n";
  std::ofstream(tree_ / "dev" / "hidraw0").put('\n');
}

// The scan thread outlives the test; once the tree is gone it stops the
// reader, which then closes the node.
FakeDeckController::~FakeDeckController() = default;

void FakeDeckController::attach(DeckApp& app) {
  ScanEnv env;
  env.input_dir = (tree_ / "input").string();
  env.hidraw_class_dir = (tree_ / "class").string();
  env.dev_dir = (tree_ / "dev").string();
  env.open_device = [](const std::string& path) -> std::unique_ptr<EventDevice> {
    if (!path.ends_with("/event0")) return nullptr;
    return std::make_unique<SteamVirtualPad>();
  };
  // The reader takes the node and closes it when it ends; a reader the
  // rescan starts again later finds nothing to read.
  env.read_hidraw = [node = std::exchange(pipe_.node, -1), used = std::make_shared<std::atomic<bool>>(false)](
                        const std::string& path, const Sender<DeviceEvent>& tx, const std::atomic<bool>& stop,
                        std::atomic<bool>& alive) {
    if (node < 0 || used->exchange(true)) {
      alive = false;
      return;
    }
    read_hidraw_fd(node, path, tx, stop, alive);
  };
  start_input_threads(app, env);
  app.input_events.set_on_send(wake_ui, [last = std::optional<PadState>()](const InputEvent& ev) mutable {
    return input_event_wakes(ev, last);
  });
}

void FakeDeckController::hold(const DeckControls& c) {
  if (sent_ && c == held_) return;
  held_ = c;
  sent_ = true;
  pipe_.write_report(deck_state_report(c));
}

}  // namespace vtl::test
