/*
 * Turns the device nodes present on the deck into labels for the UI and reader threads that send
 * DeviceEvents. A scan opens the event nodes, decides whether the controller is read through its
 * raw HID node or through its event device, then starts a reader for what is not being read yet.
 * InputScanState carries the running readers from one scan to the next, so a repeated scan starts
 * only what is new. The rescan loop reports to the UI only when the labels change.
 */
#include "input/device_scan.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace vtl {

namespace fs = std::filesystem;

namespace {

// A uevent file is a few hundred bytes; a longer one is cut.
constexpr std::size_t kUeventCap = 4096;

// The error_code overloads keep a missing or unreadable directory from throwing: it gives an empty
// list, and an error midway keeps the entries found so far.
std::vector<fs::path> listed(const std::string& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) out.push_back(it->path());
  return out;
}

// Reads at most kUeventCap bytes without waiting on a pipe or FIFO.
std::optional<std::string> read_capped(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out(kUeventCap, '\0');
  std::size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    // End of file before the cap: the string is cut to the bytes really read.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  out.resize(got);
  return out;
}

bool path_exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

std::optional<std::string> find_deck_hidraw(const ScanEnv& env) {
  for (const fs::path& entry : listed(env.hidraw_class_dir)) {
    auto text = read_capped(entry / "device" / "uevent");
    if (!text || !uevent_is_deck_controller(*text)) continue;
    const fs::path node = fs::path(env.dev_dir) / entry.filename();
    // The class entry and the device node share a name, so hidraw3 under the class directory is
    // looked for as /dev/hidraw3. The node must exist and the HID device must have no input
    // directory of its own.
    if (path_exists(node) && !path_exists(entry / "device" / "input")) return node.string();
  }
  return std::nullopt;
}

struct Opened {
  std::string path;
  std::unique_ptr<EventDevice> device;
};

}  // namespace

InputScan scan_input_devices(const ScanEnv& env, const Sender<DeviceEvent>& devices, InputScanState& state) {
  InputScan scan;
  std::vector<Opened> opened;
  for (const fs::path& p : listed(env.input_dir)) {
    if (!p.filename().string().starts_with("event")) continue;
    if (auto dev = env.open_device(p.string())) opened.push_back({p.string(), std::move(dev)});
  }
  // Both facts are gathered over all the opened devices before any is given a kind, because they
  // decide how the others are treated whatever the listing order.
  const bool steam_holds = std::any_of(opened.begin(), opened.end(), [](const Opened& o) { return is_steam_virtual_pad(o.device->info()); });
  const bool deck_pad = std::any_of(opened.begin(), opened.end(), [](const Opened& o) { return is_deck_gamepad(o.device->info()); });

  std::optional<std::string> node;
  // Without Steam's virtual pad the node stays empty, which also ends a raw reader left from an
  // earlier scan just below.
  if (steam_holds) node = find_deck_hidraw(env);

  bool kept = false;
  if (state.hidraw) {
    if (state.hidraw->alive->load() && node && *node == state.hidraw->path) {
      kept = true;
    } else {
      // The thread holds its own reference to the flag, so dropping the record here does not free
      // what it still polls.
      state.hidraw->stop->store(true);
      state.hidraw.reset();
    }
  }
  if (node && !kept) {
    // Each reader gets new flags; sharing the old ones would stop the new thread together with the
    // one it replaces.
    HidrawReader reader{*node, std::make_shared<std::atomic<bool>>(false), std::make_shared<std::atomic<bool>>(true)};
    auto read = env.read_hidraw;
    const bool started = env.spawn("vtl-input-hidraw-" + *node, [read, reader, tx = devices] {
      read(reader.path, tx, *reader.stop, *reader.alive);
    });
    // A reader that could not start is not kept, so the next scan retries.
    if (started) state.hidraw = reader;
  }
  if (node) {
    // hidraw_in_use recognises the raw node by this exact label prefix, so the two must change
    // together.
    scan.labels.push_back("Steam Deck (hidraw) \u00b7 " + *node);
    scan.has_gamepad = true;
  } else if (steam_holds && !deck_pad) {
    scan.statuses.push_back("deck-hidraw");
  }

  std::set<std::string> seen;
  for (Opened& o : opened) {
    seen.insert(o.path);
    const DeviceInfo& info = o.device->info();
    // With the raw node chosen, the same controller's event device is left out so that its input
    // does not arrive twice.
    if (node && is_deck_gamepad(info)) continue;
    if (is_steam_virtual_pad(info) && (node || deck_pad)) continue;
    DeviceKind kind;
    // The first matching branch decides, so a touch panel that also has keys is claimed as touch.
    // The taken flags live in the state and let one touch and one motion device be claimed across
    // scans.
    if (is_touch_capable(info) && !state.touch_taken) {
      kind = DeviceKind::Touch;
      state.touch_taken = true;
    } else if (has_gamepad_buttons(info)) {
      kind = info.abs.count(18) ? DeviceKind::DeckGamepad : DeviceKind::Gamepad;
      scan.has_gamepad = true;
    } else if (!is_touch_capable(info) && has_motion_name(info) && !state.motion_taken) {
      kind = DeviceKind::Motion;
      state.motion_taken = true;
    } else if (!info.keys.empty()) {
      kind = DeviceKind::Keys;
    } else {
      continue;
    }
    // The label is added before the reader check, so a device already being read stays in the
    // list; its newly opened handle is closed when the scan returns.
    scan.labels.push_back(device_label(info.name, o.path));
    if (state.readers.count(o.path)) continue;
    const std::string name = info.name.empty() ? "input" : info.name;
    // std::function needs a copyable body, which a captured unique_ptr would prevent.
    std::shared_ptr<EventDevice> dev(std::move(o.device));
    const bool started = env.spawn("vtl-input-" + o.path, [dev, name, kind, tx = devices] {
      read_evdev_events(*dev, name, kind, tx);
    });
    // A reader that could not start is not recorded, so the next scan retries.
    if (started) state.readers.insert(o.path);
  }
  // Forgetting the paths that did not open this time lets a device that returns under the same
  // path get a new reader.
  std::erase_if(state.readers, [&](const std::string& p) { return !seen.count(p); });
  if (scan.labels.empty()) scan.statuses.push_back("no-devices");
  return scan;
}

void rescan_pass(const ScanEnv& env, const Sender<DeviceEvent>& devices, const Sender<InputEvent>& events,
                 InputScanState& state, std::optional<std::vector<std::string>>& last) {
  InputScan scan = scan_input_devices(env, devices, state);
  // An empty `last` differs from any list, so the first pass posts even when no device was found.
  if (last && *last == scan.labels) return;
  last = scan.labels;
  events.send(InputEvent{InputEvent::Devices{std::move(scan.labels), scan.has_gamepad}});
}

void rescan_input_devices(ScanEnv env, Sender<DeviceEvent> devices, Sender<InputEvent> events, InputScanState state) {
  std::optional<std::vector<std::string>> last;
  for (;;) {
    // Sleeps before the first pass because start_input_threads has just scanned.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    rescan_pass(env, devices, events, state, last);
  }
}

}  // namespace vtl
