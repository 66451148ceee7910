// The whole app under SDL's offscreen driver on its home page: a paired
// computer answered by the fake daemon on loopback, and the tiles of an
// enabled addon, one with its texts filled from the addon's settings. The
// last frame is kept for review.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "config/deck_config.hpp"
#include "link/computer_link.hpp"
#include "pages/page_kit.hpp"
#include "support/fake_daemon.hpp"
#include "support/png_check.hpp"
#include "support/temp_env.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;

TEST(HomeWindow, OnlineComputerWithAddonTiles) {
  test::TempHome home;
  test::FakeDaemon daemon;
  test::write_file(config_dir() / "addons" / "lights" / "addon.json",
                   R"({"id":"lights","name":"Lights","deck":{"tiles":[
                        {"title":"Hi {name}","subtitle":"{room} lights"},
                        {"title":"lamp","subtitle":"desk","icon":"\uE0F0","accent":"#ffcc00",
                         "action":{"kind":"shell","command":"true"}},
                        {"title":"clock","subtitle":"open","action":{"kind":"page","page":"clock"}}]}})");
  DeckConfig config = default_deck_config();
  config.lang = "en";
  config.last_page = "home";
  config.style.animations = false;
  config.hosts.push_back(HostConfig{.id = "pc1", .name = "studio", .url = daemon.base(), .token = "t"});
  config.active_host = "pc1";
  config.addons.enabled = {"lights"};
  config.style.home_tiles = {"gamepad"};  // the addon's tiles in the first row
  config.addons.values["lights"] = {{"name", "Ann"}, {"room", "kitchen"}};

  const fs::path png = fs::path(VTL_TEST_BUILD_DIR) / "artifacts" / "home_page.png";
  fs::create_directories(png.parent_path());
  fs::remove(png);
  bool online = false, tiles = false;
  DeckRunHooks hooks;
  hooks.started = [](DeckApp& app) { app.input.feed.input_device_names = {"Steam Deck Controller"}; };
  hooks.frame_done = [&](DeckApp& app) {
    online = online || active_computer_online(app, std::chrono::steady_clock::now());
    tiles = tiles || (control_rect("lamp") && control_rect("clock") && control_rect("Hi Ann") && control_rect("gamepad"));
  };
  WindowOptions opts;
  opts.max_frames = 40;
  opts.screenshot = png;
  ASSERT_EQ(run_deck(opts, config, hooks), 0);
  EXPECT_TRUE(online) << "the fake daemon's status arrived";
  EXPECT_TRUE(tiles);
  EXPECT_TRUE(daemon.last("GET", "/api/v1/status"));
  auto shot = test::summarize_png(png);
  ASSERT_TRUE(shot) << "no screenshot at " << png;
  EXPECT_EQ(shot->width, 1280);
  EXPECT_GT(shot->sampled_colours, 3u);
}

}  // namespace
}  // namespace vtl
