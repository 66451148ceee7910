#pragma once
// Finding the deck's input devices, deciding how each is read, and starting
// their reader threads; the rescan thread repeats it every 3 s.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/jobs.hpp"
#include "input/readers.hpp"

namespace vtl {

struct HidrawReader {
  std::string path;
  std::shared_ptr<std::atomic<bool>> stop;
  std::shared_ptr<std::atomic<bool>> alive;
};

// Kept from one scan to the next.
struct InputScanState {
  std::optional<HidrawReader> hidraw;
  std::set<std::string> readers;
  bool touch_taken = false;
  bool motion_taken = false;
};

struct InputScan {
  std::vector<std::string> labels;
  bool has_gamepad = false;
  std::vector<std::string> statuses;
};

// Where the scan looks and how it opens and starts things; tests point it at
// temporary trees and fakes.
struct ScanEnv {
  std::string input_dir = "/dev/input";
  std::string hidraw_class_dir = "/sys/class/hidraw";
  std::string dev_dir = "/dev";
  std::function<std::unique_ptr<EventDevice>(const std::string& path)> open_device = open_evdev_device;
  // Starts a named detached thread; false when none could start.
  std::function<bool(const std::string& name, std::function<void()> body)> spawn =
      [](const std::string& name, std::function<void()> body) { return spawn_named(name.c_str(), std::move(body)); };
  std::function<void(const std::string& path, const Sender<DeviceEvent>&, const std::atomic<bool>& stop,
                     std::atomic<bool>& alive)>
      read_hidraw = read_hidraw_reports;
};

InputScan scan_input_devices(const ScanEnv& env, const Sender<DeviceEvent>& devices, InputScanState& state);

// One pass of the rescan loop: scans and posts the labels when they differ
// from `last` (none: never posted).
void rescan_pass(const ScanEnv& env, const Sender<DeviceEvent>& devices, const Sender<InputEvent>& events,
                 InputScanState& state, std::optional<std::vector<std::string>>& last);
// The "vtl-input-scan" thread's body; never returns.
[[noreturn]] void rescan_input_devices(ScanEnv env, Sender<DeviceEvent> devices, Sender<InputEvent> events,
                                       InputScanState state);

}  // namespace vtl
