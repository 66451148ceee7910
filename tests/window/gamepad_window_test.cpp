// The gamepad page in the real window: a screenshot per state (kept as
// artefacts), and a pad created from the page streaming to the computer's
// port + 1 until it is deleted from the page.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "config/config_json.hpp"
#include "support/fake_daemon.hpp"
#include "support/pad_listener.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"
#include "support/window_shot.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;

// The one host starts without a pad, so a pad found later in the saved file can only have come
// from the run itself.
DeckConfig gamepad_config(const std::string& url, bool dark) {
  DeckConfig c = default_deck_config();
  c.lang = "en";
  c.last_page = "gamepad";
  c.dark = dark;
  c.device_name = "deck";
  c.hosts.push_back(HostConfig{.id = "pc1", .name = "desk", .url = url, .token = "tok"});
  c.active_host = "pc1";
  return c;
}

// No fake daemon stands behind this address; what sets one picture apart from another is the theme
// and the state that setup puts into the app.
void shoot(const std::string& name, bool dark, const std::function<void(DeckApp&)>& setup) {
  test::shoot_window(name, gamepad_config("http://127.0.0.1:9", dark), setup);
}

TEST(GamepadWindow, ScreenshotOfEachState) {
  shoot("gamepad-no-pad-dark.png", true, [](DeckApp&) {});
  shoot("gamepad-live-light.png", false, [](DeckApp& a) {
    // The pad is written straight into the app's state together with pad_live, so the page draws a
    // live pad although none was created through a daemon.
    a.gamepad.active_pad = DeckPad{"1f", "deck · Xbox 360", PadKind::Xbox360, "k", 1};
    a.link.pad_live = true;
    a.gamepad.selected_control = 8;
    // Three separate bits, 0x811 together, so the picture has several buttons held at once beside
    // the trigger and the stick.
    a.input.feed.input_snapshot.buttons = 0x1 | 0x10 | 0x800;
    a.input.feed.input_snapshot.lt = 0.6f;
    a.input.feed.input_snapshot.lx = 0.8f;
    a.deck_view.labels = true;
  });
}

// Reads the file anew on each call, so it can be used both while the window is open and after it
// has closed. A file that can't be opened gives an empty string, which the callers' ASSERT on the
// parsed config is there to catch.
std::string saved_config() {
  std::ifstream in(deck_config_path());
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(GamepadEndToEnd, CreateStreamAndDeleteFromThePage) {
  test::TempHome home;
  test::FakeDaemon daemon;
  daemon.reply_json("POST", "/api/v1/pads",
                    R"({"pad":{"id":"1f","name":"deck · DualSense","kind":"dual_sense","bus_id":1,"dev_id":"1-1",)"
                    R"("created_at":1,"connected":true,"last_input_ms":0,"rumble":[0,0],"error":""},)"
                    R"("udp_secret":"s3cret"})");
  std::string status = test::FakeDaemon::sample("status");
  // The sample status names its pad "pad-1"; it is renamed to the id the create reply hands out,
  // so that the status lists the created pad. The 7 is the length of the search text with both
  // quotes, and the loop ends because the replacement doesn't contain that text.
  for (std::size_t at; (at = status.find("\"pad-1\"")) != std::string::npos;) status.replace(at, 7, "\"1f\"");
  daemon.reply_json("GET", "/api/v1/status", status);
  test::PadListener listener(AF_INET, static_cast<std::uint16_t>(daemon.port() + 1));
  // The port next to the daemon's may belong to another program; the test is then skipped, not
  // failed.
  if (listener.fd < 0) GTEST_SKIP() << "port " << daemon.port() + 1 << " is taken";

  // packets adds up over frames, so takes of 2, 2 and 1 reach the five the step waits for.
  // after_delete counts only what comes after the grace time.
  int packets = 0, after_delete = 0;
  std::chrono::steady_clock::time_point deleted_at;
  test::Script s;
  s.steps = {
      {"kind choice", test::control_settled("DualSense"), [&](DeckApp&) { s.tap("DualSense"); }},
      {"create button", test::control_settled("create pad"), [&](DeckApp&) { s.tap("create pad"); }},
      {"pad stored", [](DeckApp& a) { return a.gamepad.active_pad && a.link.pad_live; },
       [&](DeckApp&) {
         // Read while the window is still open: id and secret must be on disk as soon as the pad
         // is live, not only after quitting. A failed ASSERT in here leaves just this lambda, and
         // the script goes on.
         const auto config = read_deck_config(saved_config());
         ASSERT_TRUE(config);
         ASSERT_TRUE(config->hosts[0].pad);
         EXPECT_EQ(config->hosts[0].pad->id, "1f");
         EXPECT_EQ(config->hosts[0].pad->secret, "s3cret");
       }},
      {"packets", [&](DeckApp&) { return (packets += listener.take()) >= 5; }, [](DeckApp&) {}},
      {"delete button", test::control_settled("delete pad"),
       [&](DeckApp&) {
         s.tap("delete pad");
         // The grace time and the quiet time are both measured from this tap.
         deleted_at = std::chrono::steady_clock::now();
       }},
      {"quiet after the delete",
       [&](DeckApp&) {
         const auto since = std::chrono::steady_clock::now() - deleted_at;
         // Packets taken 100 ms after the tap are dropped, those taken at 200 ms count as a
         // failure. The step ends past 600 ms, which leaves about 450 ms of watched silence.
         if (since < 150ms) listener.take();  // what was under way may still land
         else after_delete += listener.take();
         return since > 600ms;
       },
       [&](DeckApp& a) {
         EXPECT_FALSE(a.gamepad.active_pad);
         EXPECT_FALSE(a.link.pad_live);
       }},
  };
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  ASSERT_EQ(run_deck(WindowOptions{}, gamepad_config(daemon.base(), true), hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();

  int posts = 0, deletes = 0;
  for (const auto& r : daemon.requests()) {
    if (r.method == "POST" && r.path == "/api/v1/pads") {
      ++posts;
      // The name joins the configured device_name "deck" with the chosen kind.
      EXPECT_EQ(nlohmann::json::parse(r.body), nlohmann::json({{"name", "deck · DualSense"}, {"kind", "dual_sense"}}));
    }
    // The path ends in the id from the create reply, so deleting some other pad would leave this
    // at zero.
    deletes += r.method == "DELETE" && r.path == "/api/v1/pads/1f";
  }
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(deletes, 1);
  EXPECT_EQ(after_delete, 0);
  const auto config = read_deck_config(saved_config());
  ASSERT_TRUE(config);
  // The pad stored earlier must be gone from the file as well, not just from the running app.
  EXPECT_FALSE(config->hosts[0].pad);
}

// The look switches write nothing at once; flipped just before the window
// closes, they are in deck.json all the same.
TEST(GamepadEndToEnd, LookSwitchesFlippedRightBeforeQuittingAreSaved) {
  test::TempHome home;
  test::Script s;
  // The label is captured by value because the loop variable changes, while s is captured by
  // reference and outlives the run.
  for (const char* label : {"labels", "glow", "sticks"})
    s.steps.push_back({label, test::scrolled_into_view(label), [&s, label](DeckApp&) { s.tap(label); }});
  // The last step only waits for the three flips in memory; the script then has nothing left to
  // do, so the window closes right after them.
  s.steps.push_back({"all flipped",
                     [](DeckApp& a) { return a.deck_view.labels && !a.deck_view.glow && !a.deck_view.sticks; },
                     [](DeckApp&) {}});
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  ASSERT_EQ(run_deck(WindowOptions{}, gamepad_config("http://127.0.0.1:9", true), hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
  const auto config = read_deck_config(saved_config());
  ASSERT_TRUE(config) << "deck.json unreadable";
  // One tap each has to leave labels on and the other two off, the same values the last step saw
  // in memory.
  EXPECT_TRUE(config->deck_view.labels);
  EXPECT_FALSE(config->deck_view.glow);
  EXPECT_FALSE(config->deck_view.sticks);
}

}  // namespace
}  // namespace vtl
