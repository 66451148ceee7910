/*
 * Reads event devices through libevdev and the controller's raw HID node with plain reads, and
 * turns both into DeviceEvents on one channel. An event device is opened without blocking for the
 * scan and switched to blocking at its reader's first read. The raw node stays non-blocking and is
 * polled, so that its stop flag is noticed while the controller is silent. A read failure ends
 * either reader after one notice.
 */
#include "input/readers.hpp"

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "input/hid_report.hpp"

namespace vtl {

namespace {

std::string errno_text(int e) { return std::strerror(e); }

void send_all(const Sender<DeviceEvent>& tx, std::vector<DeviceEvent>& batch) {
  for (DeviceEvent& ev : batch) tx.send(std::move(ev));
  batch.clear();
}

// Owns both the descriptor and the libevdev handle. libevdev_free does not close the descriptor,
// so the destructor does both. Name, ids and supported codes are copied once, so info() needs no
// further query.
class EvdevDevice final : public EventDevice {
 public:
  EvdevDevice(int fd, libevdev* dev) : fd_(fd), dev_(dev) {
    const char* name = libevdev_get_name(dev);
    info_.name = name ? name : "";
    info_.vendor = static_cast<std::uint16_t>(libevdev_get_id_vendor(dev));
    info_.product = static_cast<std::uint16_t>(libevdev_get_id_product(dev));
    for (unsigned code = 0; code <= KEY_MAX; ++code)
      if (libevdev_has_event_code(dev, EV_KEY, code)) info_.keys.insert(static_cast<std::uint16_t>(code));
    for (unsigned code = 0; code <= ABS_MAX; ++code)
      if (libevdev_has_event_code(dev, EV_ABS, code)) info_.abs.insert(static_cast<std::uint16_t>(code));
  }
  ~EvdevDevice() override {
    libevdev_free(dev_);
    ::close(fd_);
  }
  const DeviceInfo& info() const override { return info_; }
  AxisRanges axis_ranges() override {
    AxisRanges out;
    for (std::uint16_t code : info_.abs) {
      const input_absinfo* a = libevdev_get_abs_info(dev_, code);
      // One axis without a range empties the whole map, so the caller gets either every range or
      // none.
      if (!a) return {};
      out[code] = AxisRange{a->minimum, a->maximum};
    }
    return out;
  }
  int next(RawInputEvent& out) override {
    if (!blocking_) {
      // Opened without blocking so that the scan never hangs; the reader
      // thread may wait.
      const int flags = fcntl(fd_, F_GETFL);
      if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
      blocking_ = true;
    }
    input_event ev{};
    // After a SYNC status the reads use the sync flag until libevdev has handed over each missed
    // change. Example: events are dropped, this call sets syncing_, later calls return the changes
    // one by one, and -EAGAIN then brings back normal blocking reads.
    const unsigned mode = syncing_ ? LIBEVDEV_READ_FLAG_SYNC : LIBEVDEV_READ_FLAG_NORMAL | LIBEVDEV_READ_FLAG_BLOCKING;
    const int rc = libevdev_next_event(dev_, mode, &ev);
    if (rc == LIBEVDEV_READ_STATUS_SYNC) {
      // Events were dropped: the changes since then come as ordinary events.
      syncing_ = true;
    } else if (rc == -EAGAIN && syncing_) {
      // The backlog is used up, which is no failure: EAGAIN makes the reader call again, now in
      // normal mode.
      syncing_ = false;
      return EAGAIN;
    } else if (rc < 0) {
      // libevdev reports errors as negative errno values; the interface promises positive ones.
      return -rc;
    }
    out = RawInputEvent{ev.type, ev.code, ev.value};
    return 0;
  }

 private:
  int fd_;
  libevdev* dev_;
  DeviceInfo info_;
  bool blocking_ = false;
  bool syncing_ = false;
};

}  // namespace

std::unique_ptr<EventDevice> open_evdev_device(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st{};
  // Refuses regular files, directories and pipes before libevdev is asked about them.
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  libevdev* dev = nullptr;
  if (libevdev_new_from_fd(fd, &dev) != 0) {
    ::close(fd);
    return nullptr;
  }
  // From here the device object owns the descriptor; the earlier exits close it themselves.
  return std::make_unique<EvdevDevice>(fd, dev);
}

void read_evdev_events(EventDevice& device, const std::string& name, DeviceKind kind, const Sender<DeviceEvent>& tx) {
  EvdevMapper mapper(kind, name, device.axis_ranges());
  std::vector<DeviceEvent> batch;
  for (;;) {
    RawInputEvent ev;
    const int err = device.next(ev);
    // Retrying at once does not spin, since a normal read waits in the kernel for the next event.
    if (err == EINTR || err == EAGAIN) continue;
    if (err != 0) {
      tx.send(reader_notice_event(name + ": " + errno_text(err)));
      return;
    }
    mapper.map(ev.type, ev.code, ev.value, batch);
    send_all(tx, batch);
  }
}

void read_hidraw_fd(int fd, const std::string& path, const Sender<DeviceEvent>& tx, const std::atomic<bool>& stop,
                    std::atomic<bool>& alive) {
  // Kept outside the loop because it carries what one report leaves for the next.
  HidReportState state;
  std::vector<DeviceEvent> batch;
  std::uint8_t buf[kDeckReportSize];
  while (!stop.load()) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      handle_hid_read(state, std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)), path, batch);
      send_all(tx, batch);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      tx.send(reader_notice_event(path + ": " + errno_text(errno)));
      break;
    }
    // Reached when no report is waiting or a read gives zero bytes. The pause limits idle polling
    // to about 250 reads a second and lets `stop` be seen within a few milliseconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  ::close(fd);
  // Cleared last, after the close, so a scan that finds the reader dead can start another on a
  // node this one has let go.
  alive.store(false);
}

void read_hidraw_reports(const std::string& path, const Sender<DeviceEvent>& tx, const std::atomic<bool>& stop,
                         std::atomic<bool>& alive) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    tx.send(reader_notice_event(path + ": " + errno_text(errno)));
    // Without this the scan would go on keeping a reader that has already ended.
    alive.store(false);
    return;
  }
  read_hidraw_fd(fd, path, tx, stop, alive);
}

}  // namespace vtl
