#pragma once
// The reader threads: one per event device in use and at most one on the
// controller's raw HID node. Each sends DeviceEvents to the coordinator.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "app/jobs.hpp"
#include "input/device_rules.hpp"
#include "input/evdev_map.hpp"
#include "input/input_messages.hpp"

namespace vtl {

struct RawInputEvent {
  std::uint16_t type = 0;
  std::uint16_t code = 0;
  std::int32_t value = 0;
};

// One opened event device: what the scan asks of it and the synchronised
// event stream the reader takes.
class EventDevice {
 public:
  virtual ~EventDevice() = default;
  virtual const DeviceInfo& info() const = 0;
  // Empty when a supported axis cannot be queried.
  virtual AxisRanges axis_ranges() = 0;
  // The next event: 0, or an errno (EINTR and EAGAIN are tried again).
  virtual int next(RawInputEvent& out) = 0;
};

// The device node at `path` through libevdev (read-write, else read-only;
// never grabbed). None for anything that is not a readable input device.
std::unique_ptr<EventDevice> open_evdev_device(const std::string& path);

// The event reader's body: returns when the device fails, after one notice.
void read_evdev_events(EventDevice& device, const std::string& name, DeviceKind kind, const Sender<DeviceEvent>& tx);

// The raw HID reader's body on an open, non-blocking descriptor; closes it
// and clears `alive` when it ends (on `stop` or a read error).
void read_hidraw_fd(int fd, const std::string& path, const Sender<DeviceEvent>& tx, const std::atomic<bool>& stop,
                    std::atomic<bool>& alive);
// Opens the node and runs read_hidraw_fd; an open failure is one notice.
void read_hidraw_reports(const std::string& path, const Sender<DeviceEvent>& tx, const std::atomic<bool>& stop,
                         std::atomic<bool>& alive);

}  // namespace vtl
