// The control page and the Bluetooth page in the real window against the
// fake daemon: the applications listed with their icons and one started
// with a tap; two Bluetooth devices shown and one disconnected. A
// screenshot of each page is kept.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "config/config_json.hpp"
#include "support/fake_daemon.hpp"
#include "support/live_app.hpp"
#include "support/picture_samples.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"

namespace vtl {
namespace {

// Adds one for each request whose method and path both match exactly, so a fetch of
// /api/v1/apps/steam.desktop/icon does not count towards /api/v1/apps.
int count(const test::FakeDaemon& daemon, const char* method, const std::string& path) {
  int n = 0;
  for (const auto& r : daemon.requests()) n += r.method == method && r.path == path;
  return n;
}

TEST(ControlWindow, ApplicationsWithIconsAndALaunch) {
  test::TempHome home;
  test::FakeDaemon daemon;
  // Three of the four entries carry has_icon and htop leaves it out, so the first step waits for
  // exactly three icon textures; giving htop an icon means changing that number too.
  daemon.reply_json("GET", "/api/v1/apps",
                    R"([{"id":"firefox.desktop","name":"Firefox","comment":"Web browser","source":"flatpak","has_icon":true},)"
                    R"({"id":"org.gnome.Files","name":"Files","comment":"Access and organize files","has_icon":true},)"
                    R"({"id":"steam.desktop","name":"Steam","comment":"Application for managing games","has_icon":true},)"
                    R"({"id":"htop.desktop","name":"htop","comment":"Process viewer","kind":"terminal"}])");
  daemon.reply("GET", "/api/v1/apps/*/icon", {200, test::sample_png(256, 256), "image/png"});
  const auto png = test::fresh_shot("control-page.png");
  test::Script s;
  // The screenshot comes before the tap, so the picture shows the page without the launch toast.
  // The steps refer to s itself, which therefore has to outlive run_deck.
  s.steps = {
      {"icons", [](DeckApp& a) { return a.apps.icon_textures.size() == 3; }, [](DeckApp&) {}},
      {"tile", test::control_settled("start:steam.desktop"), [](DeckApp&) {}},
      test::screenshot_step(png),
      {"start", test::control_settled("start:steam.desktop"), [&](DeckApp&) { s.tap("start:steam.desktop"); }},
      {"started", [](DeckApp& a) { return a.toast && a.toast->text == "Steam: started"; }, [](DeckApp&) {}},
  };
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  // Returns once the window has closed, so everything below looks at a finished run; the timeout
  // is checked first because it names the step that got stuck.
  ASSERT_EQ(run_deck(WindowOptions{}, test::window_config(daemon, "control"), hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
  const auto launch = daemon.last("POST", "/api/v1/apps/launch");
  ASSERT_TRUE(launch);
  // Compared as parsed JSON: key order and spacing don't matter, but a missing or additional field
  // fails.
  EXPECT_EQ(nlohmann::json::parse(launch->body), nlohmann::json({{"id", "steam.desktop"}}));
  // The list is fetched once for the whole run; neither drawing the icons nor the launch may ask
  // for it again.
  EXPECT_EQ(count(daemon, "GET", "/api/v1/apps"), 1);
  test::expect_screenshot(png);
}

TEST(BluetoothWindow, TwoDevicesAndADisconnect) {
  test::TempHome home;
  test::FakeDaemon daemon;
  // The first device is connected and is tapped through its "disconnect:" control. The second has
  // an empty name and no connected field, and is awaited as "connect:" plus its address.
  daemon.reply_json("GET", "/api/v1/bluetooth",
                    R"({"available":true,"powered":true,"discovering":true,"adapter":"hci0 · 00:1A:7D:DA:71:13","devices":[)"
                    R"({"address":"AA:BB:CC:DD:EE:FF","name":"WH-1000XM4","icon":"audio-headphones","paired":true,)"
                    R"("trusted":true,"connected":true,"battery":80},)"
                    R"({"address":"11:22:33:44:55:66","name":"","icon":"input-keyboard","rssi":-64,"battery":21}]})");
  // The message here is the text the last step expects in the toast, so the two have to change
  // together.
  daemon.reply_json("POST", "/api/v1/bluetooth/action", R"({"ok":true,"started":false,"message":"disconnected"})");
  const auto png = test::fresh_shot("bluetooth-page.png");
  test::Script s;
  // Named outside the steps because one takes its c_str() and another captures it by reference; it
  // has to stay alive until the run ends.
  const std::string disconnect = "disconnect:AA:BB:CC:DD:EE:FF";
  s.steps = {
      {"devices", [](DeckApp& a) { return a.bt.status && a.bt.status->devices.size() == 2; }, [](DeckApp&) {}},
      {"settled", test::control_settled("connect:11:22:33:44:55:66"), [](DeckApp&) {}},
      test::screenshot_step(png),
      {"disconnect", test::control_settled(disconnect.c_str()), [&](DeckApp&) { s.tap(disconnect); }},
      {"answered", [](DeckApp& a) { return a.toast && a.toast->text == "disconnected"; }, [](DeckApp&) {}},
  };
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  ASSERT_EQ(run_deck(WindowOptions{}, test::window_config(daemon, "bluetooth"), hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
  const auto sent = daemon.last("POST", "/api/v1/bluetooth/action");
  // Stops here if no action was posted, since the next check dereferences the request.
  ASSERT_TRUE(sent);
  EXPECT_EQ(nlohmann::json::parse(sent->body),
            nlohmann::json({{"action", "disconnect"}, {"address", "AA:BB:CC:DD:EE:FF"}}));
  test::expect_screenshot(png);
}

}  // namespace
}  // namespace vtl
