// The computer's lists changing under a held finger in the real window,
// against the fake daemon: a program opens another sound stream while the
// volume is dragged or a stream's chip is pressed; a notification arrives
// above the card being swiped or tapped; a scan finds a device before the
// one being tapped, or loses one. Each gesture stays on what it began on and
// acts once.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "pages/page_kit.hpp"
#include "support/fake_bluetooth.hpp"
#include "support/fake_daemon.hpp"
#include "support/fake_notification_feed.hpp"
#include "support/live_app.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"
#include "theme/hand.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using Ready = std::function<bool(DeckApp&)>;
using Act = std::function<void(DeckApp&)>;

void run(test::Script& s, const DeckConfig& config) {
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  ASSERT_EQ(run_deck(WindowOptions{}, config, hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
}

bool hand_holds_a_control() {
  const Hand h = held_by_hand();
  return h.held && (h.owner == HandOwner::Button || h.owner == HandOwner::Control);
}

Ready always() {
  return [](DeckApp&) { return true; };
}

// Where the finger is, and where the control it pressed stood when the
// list changed.
struct Finger {
  ImVec2 at;
  ImRect before;
};

// A finger goes down at `press` of the control noted under `label`, once
// that stands in view and still; the next step waits until the hand holds it.
std::shared_ptr<Finger> press_on(test::Script& s, const char* label, std::function<ImVec2(const ImRect&)> press) {
  auto finger = std::make_shared<Finger>();
  s.steps.push_back({"control in view", test::scrolled_into_view(label), [=](DeckApp&) {
                       // Whole pixels, as a touchscreen's pointer reports them.
                       const ImVec2 at = press(*control_rect(label));
                       finger->at = ImVec2(std::floor(at.x), std::floor(at.y));
                       test::push_finger(SDL_FINGERDOWN, finger->at);
                     }});
  s.steps.push_back({"held", [](DeckApp&) { return hand_holds_a_control(); }, [](DeckApp&) {}});
  return finger;
}

// The finger moves by `dx` in `n` steps, a frame each.
void slide(test::Script& s, const std::shared_ptr<Finger>& finger, float dx, int n) {
  for (int i = 0; i < n; ++i)
    s.steps.push_back({"slide", always(), [=](DeckApp&) {
                         finger->at.x += dx / static_cast<float>(n);
                         test::push_finger(SDL_FINGERMOTION, finger->at);
                       }});
}

// With the finger still down, `change` alters the peer's list; the step
// after waits until `shown` says the app took it and the pressed control
// stands still again, elsewhere when `moves`.
void change_list(test::Script& s, const char* label, const std::shared_ptr<Finger>& finger, Act change, Ready shown,
                 bool moves) {
  s.steps.push_back({"list changes", always(), [=](DeckApp& app) {
                       finger->before = *control_rect(label);
                       change(app);
                     }});
  s.steps.push_back({"new list shown",
                     [=, settled = test::control_settled(label)](DeckApp& app) mutable {
                       const auto now = control_rect(label);
                       const bool moved =
                           now && (now->Min.x != finger->before.Min.x || now->Min.y != finger->before.Min.y);
                       return settled(app) && shown(app) && (moved || !moves);
                     },
                     [](DeckApp&) {}});
}

void lift(test::Script& s, const std::shared_ptr<Finger>& finger) {
  s.steps.push_back({"lift", always(), [=](DeckApp&) { test::push_finger(SDL_FINGERUP, finger->at); }});
}

// The hand let go a few frames ago: whatever the release does is done.
Ready let_go() {
  return [frames = 0](DeckApp&) mutable {
    frames = hand_holds_a_control() ? 0 : frames + 1;
    return frames > 3;
  };
}

// After the lift, three more polls of the list: time for what the release
// sent, and for a second request, were there one.
void after_polls(test::Script& s, std::function<int()> polls) {
  auto at_lift = std::make_shared<int>(0);
  s.steps.push_back({"let go", let_go(), [=](DeckApp&) { *at_lift = polls(); }});
  s.steps.push_back({"three more polls", [=](DeckApp&) { return polls() >= *at_lift + 3; }, [](DeckApp&) {}});
}

int count(const test::FakeDaemon& daemon, const char* method, const std::string& path) {
  int n = 0;
  for (const auto& r : daemon.requests()) n += r.method == method && r.path == path;
  return n;
}

// ---- the sound page: a program opens another stream --------------------------

// The computer's answer for its sound sources.
std::string sources(std::vector<nlohmann::json> streams) { return nlohmann::json(streams).dump(); }

nlohmann::json stream(const char* name, const char* binary, int index) {
  return {{"name", name}, {"binary", binary}, {"index", index}, {"media", ""}};
}

DeckConfig sound_page(const test::FakeDaemon& daemon) {
  DeckConfig config = test::window_config(daemon, "audio");
  config.audio.source = "apps";
  config.audio.volume = 80;
  return config;
}

// The page asks for the sources again, as 16 s after their last answer.
void sources_aged(DeckApp& app) { app.sound.audio_sources_at = Clock::now() - 16s; }

bool two_sources(DeckApp& app) { return app.sound.audio_sources.size() == 2; }

TEST(ComputerListsWindow, VolumeDragHeldWhileAProgramOpensASecondStream) {
  test::TempHome home;
  test::FakeDaemon daemon;
  daemon.reply_json("GET", "/api/v1/audio/sources", sources({stream("Firefox", "firefox", 42)}));
  test::Script s;
  s.steps.push_back({"sources shown", [](DeckApp& a) { return a.sound.audio_sources.size() == 1; }, [](DeckApp&) {}});
  // On the knob: the slider shows the stored 80 %.
  auto finger = press_on(s, "audio-volume", [](const ImRect& track) {
    return ImVec2(track.Min.x + 0.8f * track.GetWidth(), track.GetCenter().y);
  });
  slide(s, finger, -40, 5);
  int at_change = -1;
  change_list(
      s, "audio-volume", finger,
      [&](DeckApp& app) {
        at_change = app.config.audio.volume;
        // The same program again, its new stream listed first.
        daemon.reply_json("GET", "/api/v1/audio/sources",
                          sources({stream("Firefox", "firefox", 57), stream("Firefox", "firefox", 42)}));
        sources_aged(app);
      },
      two_sources, false);
  slide(s, finger, -40, 5);
  int shown = -1;
  s.steps.push_back({"value under the finger", always(), [&, finger](DeckApp&) {
                       const ImRect track = *control_rect("audio-volume");
                       shown = static_cast<int>(std::lround((finger->at.x - track.Min.x) / track.GetWidth() * 100.0f));
                       EXPECT_TRUE(hand_holds_a_control()) << "the slider still holds the drag";
                     }});
  lift(s, finger);
  int stored = -1;
  s.steps.push_back({"let go", let_go(), [&](DeckApp& app) { stored = app.config.audio.volume; }});
  run(s, sound_page(daemon));

  EXPECT_LT(at_change, 80) << "the first half of the drag moved the volume";
  EXPECT_LT(shown, at_change) << "the second half moved the finger on";
  EXPECT_EQ(stored, shown) << "the volume is where the finger lifted";
}

TEST(ComputerListsWindow, StreamChipTapActsOnceOnThePressedStream) {
  struct Case {
    const char* what;
    nlohmann::json opened;  // the new stream, listed before the pressed one
    bool seen_moving;       // the pressed chip is the first of its text
  };
  const Case cases[] = {
      {"another program", stream("Chromium", "chromium", 57), true},
      {"the same program again", stream("Firefox", "firefox", 57), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempHome home;
    test::FakeDaemon daemon;
    daemon.reply_json("GET", "/api/v1/audio/sources", sources({stream("Firefox", "firefox", 42)}));
    test::Script s;
    const char* chip = "Firefox  firefox";
    auto finger = press_on(s, chip, [](const ImRect& r) { return r.GetCenter(); });
    change_list(
        s, chip, finger,
        [&](DeckApp& app) {
          daemon.reply_json("GET", "/api/v1/audio/sources", sources({c.opened, stream("Firefox", "firefox", 42)}));
          sources_aged(app);
        },
        two_sources, c.seen_moving);
    lift(s, finger);
    std::vector<std::string> chosen;
    s.steps.push_back({"let go", let_go(), [&](DeckApp& app) { chosen = app.config.audio.apps; }});
    run(s, sound_page(daemon));
    EXPECT_EQ(chosen, std::vector<std::string>{"Firefox"});
  }
}

// ---- notification cards: a new one arrives above ---------------------------

Notification note(std::uint64_t id) {
  return Notification{.id = id, .app = "chat", .summary = "message " + std::to_string(id), .body = "from the feed",
                      .ts = 1700000000000};
}

TEST(ComputerListsWindow, NotificationArrivingAboveLeavesTheGestureOnItsCard) {
  struct Case {
    const char* what;
    float swipe;  // 0: a tap
    std::vector<std::uint64_t> dismissed, opened;
  };
  const Case cases[] = {
      {"a swipe dismisses", 320, {2}, {}},
      {"a tap opens", 0, {}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempHome home;
    test::FakeDaemon daemon;
    test::NotificationFeed feed(daemon, {note(1), note(2), note(3)});
    test::Script s;
    s.steps.push_back({"cards shown", [](DeckApp& a) { return a.notes.live.size() == 3; }, [](DeckApp&) {}});
    auto finger = press_on(s, "message 2", [](const ImRect& r) { return r.GetCenter(); });
    if (c.swipe > 0) {
      slide(s, finger, 40, 2);
      s.steps.push_back({"swipe under way",
                         [](DeckApp& a) { return a.hook.card_drag && a.hook.card_drag->horizontal; },
                         [](DeckApp&) {}});
    }
    change_list(
        s, "message 2", finger, [&](DeckApp&) { feed.arrive(note(4)); },
        [](DeckApp& a) { return a.notes.live.size() == 4; }, true);
    if (c.swipe > 0) slide(s, finger, c.swipe - 40, 4);
    lift(s, finger);
    after_polls(s, [&] { return feed.polls(); });
    run(s, test::window_config(daemon, "notifications"));
    EXPECT_EQ(feed.dismissed(), c.dismissed);
    EXPECT_EQ(feed.opened(), c.opened);
  }
}

// ---- Bluetooth: a scan finds or loses a device before the tapped one --------

nlohmann::json device(const char* address, const char* name) {
  return {{"address", address}, {"name", name}, {"icon", "input-keyboard"}, {"paired", false},
          {"connected", false}, {"trusted", false}, {"blocked", false}, {"available", true}, {"rssi", -60}};
}

TEST(ComputerListsWindow, ScanChangeUnderATapActsOnceOnThePressedDevice) {
  const char* pressed = "22:22:22:22:22:02";
  struct Case {
    const char* what;
    std::vector<nlohmann::json> before;
    std::function<void(test::ScriptedBluetooth&)> change;
    std::size_t listed_after;
  };
  const Case cases[] = {
      {"a device found before it", {device(pressed, "Keyboard")},
       [](test::ScriptedBluetooth& bt) { bt.found(device("11:11:11:11:11:01", "Mouse"), 0); }, 2},
      // The one after it slides under the finger.
      {"a device before it gone",
       {device("11:11:11:11:11:01", "Mouse"), device(pressed, "Keyboard"), device("33:33:33:33:33:03", "Speaker")},
       [](test::ScriptedBluetooth& bt) { bt.gone("11:11:11:11:11:01"); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempHome home;
    test::FakeDaemon daemon;
    test::ScriptedBluetooth bt(daemon, {{"available", true}, {"powered", true}, {"discovering", true},
                                        {"adapter", "hci0"}, {"devices", c.before}, {"action_seq", 0}});
    const std::string label = std::string("connect:") + pressed;
    test::Script s;
    auto finger = press_on(s, label.c_str(), [](const ImRect& r) { return r.GetCenter(); });
    change_list(
        s, label.c_str(), finger, [&](DeckApp&) { c.change(bt); },
        [&](DeckApp& a) { return a.bt.status && a.bt.status->devices.size() == c.listed_after; }, true);
    lift(s, finger);
    after_polls(s, [&] { return count(daemon, "GET", "/api/v1/bluetooth"); });
    run(s, test::window_config(daemon, "bluetooth"));
    EXPECT_EQ(bt.actions(), std::vector<std::string>{std::string("pair_connect ") + pressed});
  }
}

}  // namespace
}  // namespace vtl
