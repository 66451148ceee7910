/*
 * Checks how a scan of the input directories picks the devices to read, labels them and starts
 * their readers. ScanTree builds a fake tree of nodes in a temporary folder and replaces the
 * opening of devices, the starting of threads and the raw node reader with hooks, so a scan does
 * its work on the test's thread and its results can be read as soon as it returns. InputScanState
 * carries over from scan to scan and keeps a device from getting a second reader. rescan_pass adds
 * a comparison with the last labels and posts an event when they differ.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sys/stat.h>

#include "input/device_scan.hpp"
#include "support/temp_env.hpp"

using namespace vtl;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Sends one key (code 999) so the reader's kind shows, then fails.
class OneKeyDevice final : public EventDevice {
 public:
  explicit OneKeyDevice(DeviceInfo info) : info_(std::move(info)) {}
  const DeviceInfo& info() const override { return info_; }
  AxisRanges axis_ranges() override { return {}; }
  int next(RawInputEvent& out) override {
    // ENODEV on the second call ends the reader, so its loop returns and the spawn hook can run it
    // in place.
    if (sent_) return ENODEV;
    sent_ = true;
    out = RawInputEvent{1, 999, 1};
    return 0;
  }

 private:
  DeviceInfo info_;
  bool sent_ = false;
};

// The fields are name, vendor, product, key codes and axis codes. The HID_ID values given to
// add_hidraw repeat the vendor and product of kDeckPad where a match is wanted.
const DeviceInfo kVirtualPad{"Steam Virtual Gamepad", 0x28DE, 0x11FF, {304, 305}, {0, 1}};
const DeviceInfo kDeckPad{"Steam Deck", 0x28DE, 0x1205, {304, 305, 316}, {0, 1, 16, 17, 18, 19}};
const DeviceInfo kScreen{"FTS3528:00 2808:1015", 0, 0, {330}, {0, 1, 53, 54, 57}};
const DeviceInfo kKeyboard{"AT Keyboard", 1, 1, {1, 28, 57}, {}};
const DeviceInfo kMotion{"Steam Deck Motion Sensors", 0x28DE, 0x1205, {}, {0, 1, 2, 3, 4, 5}};

// The hooks in env capture `this`, so a ScanTree must stay where it was built and must not be
// copied.
struct ScanTree {
  test::TempDir tmp;
  std::map<std::string, DeviceInfo> devices;  // by file name under input/
  std::vector<std::string> spawned;
  bool refuse_threads = false;
  int hidraw_reads = 0;
  bool hidraw_dies = false;
  Sender<DeviceEvent> tx;
  Receiver<DeviceEvent> rx;
  ScanEnv env;
  InputScanState state;

  ScanTree() {
    auto [t, r] = make_channel<DeviceEvent>();
    tx = t;
    rx = std::move(r);
    fs::create_directories(tmp / "input");
    fs::create_directories(tmp / "class");
    fs::create_directories(tmp / "dev");
    env.input_dir = (tmp / "input").string();
    env.hidraw_class_dir = (tmp / "class").string();
    env.dev_dir = (tmp / "dev").string();
    env.open_device = [this](const std::string& path) -> std::unique_ptr<EventDevice> {
      auto it = devices.find(fs::path(path).filename().string());
      if (it == devices.end()) return nullptr;
      return std::make_unique<OneKeyDevice>(it->second);
    };
    // Readers run at once on the scanning thread.
    env.spawn = [this](const std::string& name, std::function<void()> body) {
      if (refuse_threads) return false;
      spawned.push_back(name);
      body();
      return true;
    };
    env.read_hidraw = [this](const std::string&, const Sender<DeviceEvent>&, const std::atomic<bool>&,
                             std::atomic<bool>& alive) {
      // Unless hidraw_dies is set, `alive` stays true after this returns, so to later scans the
      // raw reader still looks busy.
      ++hidraw_reads;
      if (hidraw_dies) alive = false;
    };
  }
  // The file lets the scan find the name, the map entry lets it open; remove() has to undo both.
  void add(const std::string& file, DeviceInfo info) {
    std::ofstream(tmp / "input" / file).put('\n');
    devices[file] = std::move(info);
  }
  void remove(const std::string& file) {
    fs::remove(tmp / "input" / file);
    devices.erase(file);
  }
  // has_input adds an `input` folder beside uevent, which makes the scan pass the node over, as
  // with hidraw1 below.
  void add_hidraw(const std::string& name, const std::string& hid_id, bool has_input = false, bool node = true) {
    fs::create_directories(tmp / "class" / name / "device");
    std::ofstream(tmp / "class" / name / "device" / "uevent") << "DRIVER=hid-steam\nHID_ID=" << hid_id << "\n";
    if (has_input) fs::create_directories(tmp / "class" / name / "device" / "input");
    if (node) std::ofstream(tmp / "dev" / name).put('\n');
  }
  std::string path(const std::string& file) const { return (tmp / "input" / file).string(); }
  std::string node(const std::string& name) const { return (tmp / "dev" / name).string(); }
  InputScan scan() { return scan_input_devices(env, tx, state); }
  // The kind each reader started in the last scan gave its device.
  std::map<std::string, DeviceKind> kinds() {
    // Emptying the channel means the next call sees only readers started since. The readers'
    // closing notices are skipped, as their code is not 999.
    std::map<std::string, DeviceKind> out;
    while (auto ev = rx.try_recv())
      if (auto* k = std::get_if<DeviceEvent::Key>(&ev->v); k && k->code == 999) out[k->device] = k->kind;
    return out;
  }
};

// Directory listings come in no fixed order, so labels are compared without regard to it, but
// duplicates still count.
std::multiset<std::string> as_set(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

}  // namespace

TEST(DeviceScan, NothingReadableGivesNoDevices) {
  ScanTree t;
  t.add("event0", kKeyboard);
  t.devices.clear();  // the node is there but cannot be opened
  std::ofstream(t.tmp / "input" / "mice").put('\n');
  InputScan s = t.scan();
  EXPECT_TRUE(s.labels.empty());
  EXPECT_FALSE(s.has_gamepad);
  EXPECT_EQ(s.statuses, std::vector<std::string>{"no-devices"});

  // A missing folder gives the same status as one where nothing opens, not an error.
  t.env.input_dir = (t.tmp / "missing").string();
  EXPECT_EQ(t.scan().statuses, std::vector<std::string>{"no-devices"});
}

TEST(DeviceScan, SteamHoldingTheControllerWithItsRawNode) {
  ScanTree t;
  t.add("event1", kVirtualPad);
  t.add("event2", kDeckPad);
  t.add("event3", kScreen);
  t.add_hidraw("hidraw1", "0003:000028DE:00001205", /*has_input=*/true);
  t.add_hidraw("hidraw2", "0003:000028DE:00001205");
  t.add_hidraw("hidraw3", "0003:0000045E:00001205");
  InputScan s = t.scan();
  ASSERT_FALSE(s.labels.empty());
  EXPECT_EQ(s.labels[0], "Steam Deck (hidraw) \u00b7 " + t.node("hidraw2"));
  EXPECT_EQ(as_set(s.labels), as_set({"Steam Deck (hidraw) \u00b7 " + t.node("hidraw2"), kScreen.name + " \u00b7 " + t.path("event3")}));
  EXPECT_TRUE(s.has_gamepad);
  EXPECT_TRUE(s.statuses.empty());
  EXPECT_EQ(t.hidraw_reads, 1);
  // Neither pad shows up here: with the raw node read, the virtual pad and the deck's own device
  // get no reader and no label.
  EXPECT_EQ(t.kinds(), (std::map<std::string, DeviceKind>{{kScreen.name, DeviceKind::Touch}}));
  EXPECT_NE(std::find(t.spawned.begin(), t.spawned.end(), "vtl-input-hidraw-" + t.node("hidraw2")), t.spawned.end());

  // A live reader on the same node stays; a dead one is started again.
  t.scan();
  EXPECT_EQ(t.hidraw_reads, 1);
  t.state.hidraw->alive->store(false);
  t.scan();
  EXPECT_EQ(t.hidraw_reads, 2);
  // The node gone: the reader is told to stop and forgotten.
  auto stop = t.state.hidraw->stop;
  fs::remove(t.node("hidraw2"));
  t.scan();
  EXPECT_TRUE(stop->load());
  EXPECT_FALSE(t.state.hidraw);
}

TEST(DeviceScan, HowTheControllerIsReachedWithoutARawNode) {
  {
    // Steam holds it and nothing else reaches it: the virtual pad is read.
    ScanTree t;
    t.add("event1", kVirtualPad);
    InputScan s = t.scan();
    EXPECT_EQ(s.statuses, std::vector<std::string>{"deck-hidraw"});
    EXPECT_TRUE(s.has_gamepad);
    EXPECT_EQ(t.kinds(), (std::map<std::string, DeviceKind>{{kVirtualPad.name, DeviceKind::Gamepad}}));
  }
  {
    // Steam not running: the deck's own gamepad device, no raw reader.
    ScanTree t;
    t.add("event2", kDeckPad);
    t.add("event4", kMotion);
    // This node would match, but without the virtual pad the scan does not use it, hence zero raw
    // reads.
    t.add_hidraw("hidraw2", "0003:28DE:1205");
    InputScan s = t.scan();
    EXPECT_TRUE(s.statuses.empty());
    EXPECT_EQ(t.hidraw_reads, 0);
    // Both devices share vendor and product, so these alone do not decide the kind.
    EXPECT_EQ(t.kinds(), (std::map<std::string, DeviceKind>{{kDeckPad.name, DeviceKind::DeckGamepad},
                                                            {kMotion.name, DeviceKind::Motion}}));
  }
  {
    // Steam holds it, the deck's device is there: the virtual pad is skipped.
    ScanTree t;
    t.add("event1", kVirtualPad);
    t.add("event2", kDeckPad);
    InputScan s = t.scan();
    EXPECT_EQ(s.labels, std::vector<std::string>{kDeckPad.name + " \u00b7 " + t.path("event2")});
    EXPECT_TRUE(s.statuses.empty());
  }
}

TEST(DeviceScan, ClassificationRules) {
  ScanTree t;
  // Four cases: a nameless device is labelled "input"; key 304 makes a gamepad even with Gyro in
  // the name; axes without keys and ACCEL in the name make motion; neither keys nor axes leaves
  // the device out.
  t.add("event0", {"", 0, 0, {272}, {}});
  t.add("event1", {"Gyro Pad", 0, 0, {304}, {}});
  t.add("event2", {"BMI260 ACCEL", 0, 0, {}, {0, 1, 2}});
  t.add("event3", {"lid switch", 0, 0, {}, {}});
  InputScan s = t.scan();
  EXPECT_EQ(as_set(s.labels), as_set({"input \u00b7 " + t.path("event0"), "Gyro Pad \u00b7 " + t.path("event1"),
                                      "BMI260 ACCEL \u00b7 " + t.path("event2")}));
  EXPECT_EQ(t.kinds(), (std::map<std::string, DeviceKind>{
                           {"input", DeviceKind::Keys}, {"Gyro Pad", DeviceKind::Gamepad}, {"BMI260 ACCEL", DeviceKind::Motion}}));

  // Touch and motion are taken once per run: later ones fall to the other rules.
  t.add("event5", kScreen);
  t.scan();
  EXPECT_EQ(t.kinds(), (std::map<std::string, DeviceKind>{{kScreen.name, DeviceKind::Touch}}));
  // With touch and motion taken, keys decide: 330 falls to Keys, 304 to Gamepad, and the two
  // devices without keys get neither reader nor label.
  t.add("event6", {"second screen", 0, 0, {330}, {0, 1}});
  t.add("event7", {"touch pad", 0, 0, {304}, {53}});
  t.add("event8", {"bare touch", 0, 0, {}, {53}});
  t.add("event9", {"Accel two", 0, 0, {}, {0}});
  InputScan later = t.scan();
  EXPECT_EQ(t.kinds(), (std::map<std::string, DeviceKind>{
                           {"second screen", DeviceKind::Keys}, {"touch pad", DeviceKind::Gamepad}}));
  EXPECT_EQ(std::count_if(later.labels.begin(), later.labels.end(),
                          [](const std::string& l) { return l.starts_with("bare touch") || l.starts_with("Accel two"); }),
            0);
}

TEST(DeviceScan, RescanPostsOnlyWhenTheLabelsChange) {
  ScanTree t;
  auto [ev_tx, ev_rx] = make_channel<InputEvent>();
  // Empty at first, which differs from a list with no labels, so the first pass posts even without
  // devices.
  std::optional<std::vector<std::string>> last;
  auto posts = [&] {
    std::vector<InputEvent::Devices> out;
    while (auto ev = ev_rx.try_recv()) out.push_back(std::get<InputEvent::Devices>(ev->v));
    return out;
  };
  rescan_pass(t.env, t.tx, ev_tx, t.state, last);
  EXPECT_EQ(posts().size(), 1u) << "the first pass always posts";
  rescan_pass(t.env, t.tx, ev_tx, t.state, last);
  EXPECT_TRUE(posts().empty());

  t.add("event3", kKeyboard);
  rescan_pass(t.env, t.tx, ev_tx, t.state, last);
  auto plugged = posts();
  ASSERT_EQ(plugged.size(), 1u);
  EXPECT_EQ(plugged[0].labels, std::vector<std::string>{kKeyboard.name + " \u00b7 " + t.path("event3")});
  EXPECT_EQ(t.spawned.size(), 1u);

  // Only has_gamepad changing posts nothing.
  t.devices["event3"] = DeviceInfo{kKeyboard.name, 1, 1, {304}, {}};
  rescan_pass(t.env, t.tx, ev_tx, t.state, last);
  EXPECT_TRUE(posts().empty());

  // Unplugged and back: a new reader.
  t.remove("event3");
  // The pass without the node also forgets its path; that is why the same path gets a second
  // reader below.
  rescan_pass(t.env, t.tx, ev_tx, t.state, last);
  EXPECT_EQ(posts().at(0).labels, std::vector<std::string>{});
  t.add("event3", kKeyboard);
  rescan_pass(t.env, t.tx, ev_tx, t.state, last);
  EXPECT_EQ(t.spawned.size(), 2u);
}

TEST(DeviceScan, AReaderThatCannotStartIsTriedAgain) {
  ScanTree t;
  t.add("event3", kKeyboard);
  t.add("event1", kVirtualPad);
  t.add_hidraw("hidraw0", "0003:28DE:1205");
  t.refuse_threads = true;
  InputScan s = t.scan();
  // Two, not three: the virtual pad is left out in favour of the raw node.
  EXPECT_EQ(s.labels.size(), 2u) << "labels do not depend on the thread";
  EXPECT_TRUE(t.state.readers.empty());
  EXPECT_FALSE(t.state.hidraw);
  t.refuse_threads = false;
  t.scan();
  // A path is recorded once its reader has started, so a refused one is tried in the next scan.
  EXPECT_EQ(t.state.readers, std::set<std::string>{t.path("event3")});
  EXPECT_TRUE(t.state.hidraw);
  EXPECT_EQ(t.hidraw_reads, 1);
}

TEST(DeviceScan, AFifoOrOversizedUeventNeverHangsTheScan) {
  ScanTree t;
  // The virtual pad makes the scan look for the raw node; the FIFO goes
  // through the real opener.
  t.add("event1", kVirtualPad);
  // Copied out first: the new hook calls it, and going through env.open_device would call itself.
  auto fake = t.env.open_device;
  t.env.open_device = [&](const std::string& path) {
    return t.devices.count(fs::path(path).filename().string()) ? fake(path) : open_evdev_device(path);
  };
  ASSERT_EQ(mkfifo((t.tmp / "input" / "event0").c_str(), 0600), 0);
  fs::create_directories(t.tmp / "class" / "hidraw0" / "device");
  ASSERT_EQ(mkfifo((t.tmp / "class" / "hidraw0" / "device" / "uevent").c_str(), 0600), 0);
  // The node exists, so it is the FIFO in place of uevent that keeps hidraw0 from being chosen, as
  // the status below shows.
  std::ofstream(t.tmp / "dev" / "hidraw0").put('\n');
  InputScan s = t.scan();
  EXPECT_EQ(s.labels, std::vector<std::string>{kVirtualPad.name + " \u00b7 " + t.path("event1")});
  EXPECT_EQ(s.statuses, std::vector<std::string>{"deck-hidraw"});
}
