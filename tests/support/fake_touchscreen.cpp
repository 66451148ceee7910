/*
 * Feeds a scripted multitouch panel to the app's input threads and counts the gestures that come
 * out. report() queues kernel-style events, ScriptedPanel hands them one by one to the thread
 * reading the device, and the send hook installed by attach() counts gestures for posted(). The
 * queue and the count are shared structs, each with its own mutex and condition variable, so
 * threads may use them after the fixture is gone.
 */
#include "support/fake_touchscreen.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <set>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "input/input.hpp"
#include "input/input_feed.hpp"

namespace vtl::test {

namespace {

constexpr std::uint16_t kEvSyn = 0, kEvAbs = 3;
constexpr std::uint16_t kSlot = 47, kPosX = 53, kPosY = 54, kTrackingId = 57;
constexpr std::int32_t kAxisMax = 10000;

}  // namespace

// The panel's kernel events, written by the test and read by the reader
// thread; shared so that a reader outliving the test still finds them.
struct FakeTouchscreen::Script {
  std::mutex mu;
  std::condition_variable ready;
  std::deque<RawInputEvent> events;
  bool gone = false;
  bool read = false;  // a reader has the scripted device
  // Slots with a finger on them; report() uses this to tell a landing from a move.
  std::set<int> down;
  std::int32_t next_id = 100;

  void push(std::uint16_t type, std::uint16_t code, std::int32_t value) { events.push_back({type, code, value}); }
};

// The touchscreen gestures the coordinator posted to the UI thread.
struct FakeTouchscreen::Posts {
  std::mutex mu;
  std::condition_variable changed;
  int gestures = 0;
};

namespace {

DeviceInfo panel_info() { return DeviceInfo{"Scripted touchscreen", 0x0416, 0x1234, {}, {kSlot, kPosX, kPosY, kTrackingId}}; }

class ScriptedPanel final : public EventDevice {
 public:
  // Without a script: a later scan's look at the same device, never read.
  explicit ScriptedPanel(std::shared_ptr<FakeTouchscreen::Script> script) : script_(std::move(script)) {}
  const DeviceInfo& info() const override { return info_; }
  AxisRanges axis_ranges() override {
    return {{kSlot, {0, 9}}, {kPosX, {0, kAxisMax}}, {kPosY, {0, kAxisMax}}, {kTrackingId, {0, 65535}}};
  }
  int next(RawInputEvent& out) override {
    if (!script_) return ENODEV;
    std::unique_lock lock(script_->mu);
    script_->ready.wait(lock, [&] { return script_->gone || !script_->events.empty(); });
    // Events queued before the device went away are still delivered; ENODEV comes only once the
    // queue is empty.
    if (script_->events.empty()) return ENODEV;
    out = script_->events.front();
    script_->events.pop_front();
    return 0;
  }

 private:
  DeviceInfo info_ = panel_info();
  std::shared_ptr<FakeTouchscreen::Script> script_;
};

// Maps a screen fraction to panel units: 0.25 becomes 2500, 1.0 becomes 10000.
std::int32_t axis(float fraction) { return static_cast<std::int32_t>(std::lround(fraction * kAxisMax)); }

}  // namespace

FakeTouchscreen::FakeTouchscreen() : script_(std::make_shared<Script>()), posts_(std::make_shared<Posts>()) {
  std::filesystem::create_directories(tree_ / "input");
  std::filesystem::create_directories(tree_ / "class");
  // An ordinary file is enough: open_device in attach() goes by the name event0 and never opens
  // the file itself.
  std::ofstream(tree_ / "input" / "event0").put('\n');
}

FakeTouchscreen::~FakeTouchscreen() {
  {
    std::lock_guard lock(script_->mu);
    script_->gone = true;
  }
  script_->ready.notify_all();
}

void FakeTouchscreen::attach(DeckApp& app) {
  ScanEnv env;
  env.input_dir = (tree_ / "input").string();
  env.hidraw_class_dir = (tree_ / "class").string();
  env.dev_dir = (tree_ / "dev").string();
  env.open_device = [script = script_](const std::string& path) -> std::unique_ptr<EventDevice> {
    if (!path.ends_with("/event0")) return nullptr;
    std::lock_guard lock(script->mu);
    // Reading removes an event from the queue, so two readers would split one gesture between
    // them. The first open gets the script; later ones get a panel whose next() returns ENODEV at
    // once.
    if (script->read) return std::make_unique<ScriptedPanel>(nullptr);
    script->read = true;
    return std::make_unique<ScriptedPanel>(script);
  };
  start_input_threads(app, env);
  app.input_events.set_on_send(wake_ui, [posts = posts_, last = std::optional<PadState>()](const InputEvent& ev) mutable {
    // Gestures marked as the pad's are not counted. The hook's result still comes from
    // input_event_wakes, with `last` kept from one event to the next.
    if (const auto* g = std::get_if<InputEvent::Gesture>(&ev.v); g && !g->spec.pad) {
      {
        std::lock_guard lock(posts->mu);
        ++posts->gestures;
      }
      posts->changed.notify_all();
    }
    return input_event_wakes(ev, last);
  });
}

void FakeTouchscreen::report(const std::vector<Finger>& fingers, const std::vector<int>& lifted) {
  {
    std::lock_guard lock(script_->mu);
    for (const Finger& f : fingers) {
      // The slot goes first because the axis events after it apply to the slot last selected. A
      // finger landing in slot 0 at x 0.5 sends slot 0, tracking id 100, x 5000 and its y; moving
      // to 0.6 sends slot 0, x 6000 and y, with no new id, so it stays the same contact.
      script_->push(kEvAbs, kSlot, f.slot);
      if (script_->down.insert(f.slot).second) script_->push(kEvAbs, kTrackingId, script_->next_id++);
      script_->push(kEvAbs, kPosX, axis(f.at.x));
      script_->push(kEvAbs, kPosY, axis(f.at.y));
    }
    for (int slot : lifted) {
      script_->push(kEvAbs, kSlot, slot);
      // Tracking id -1 ends the contact. Forgetting the slot makes its next landing take a fresh
      // id.
      script_->push(kEvAbs, kTrackingId, -1);
      script_->down.erase(slot);
    }
    // The sync event closes the report, so the changes to all fingers count as one moment.
    script_->push(kEvSyn, 0, 0);
  }
  script_->ready.notify_all();
}

bool FakeTouchscreen::posted(int n) {
  std::unique_lock lock(posts_->mu);
  // `n` is a running total since the fixture was made, not a number of new gestures; if it is
  // already reached, this returns at once.
  return posts_->changed.wait_for(lock, std::chrono::seconds(20), [&] { return posts_->gestures >= n; });
}

}  // namespace vtl::test
