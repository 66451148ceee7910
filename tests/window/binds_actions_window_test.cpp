// An action started from the real window (SDL's offscreen driver): an
// enabled addon's home tile with a shell action, tapped by finger.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "addons/addons.hpp"
#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "support/fake_programs.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"

namespace vtl {
namespace {

TEST(ActionsWindow, AddonTileStartsItsShellCommand) {
  test::TempHome home;
  test::FakePrograms bin;  // in front of the real PATH: sh is still found
  bin.add("fake-tool", "exit 0", false);
  test::write_file(addons_dir() / "tools" / "addon.json",
                   R"({"id":"tools","name":"Tools","deck":{"tiles":[)"
                   R"({"title":"run the tool","action":{"kind":"shell","command":"fake-tool one 'two words' ''"}}]}})");
  forget_addon_listing();

  DeckConfig config = default_deck_config();
  config.lang = "en";
  config.last_page = "home";
  HostConfig host;
  host.id = "pc1";
  host.name = "desk";
  host.url = "http://127.0.0.1:1";  // nothing answers; the tile needs no computer
  config.hosts.push_back(host);
  config.active_host = "pc1";
  config.addons.enabled = {"tools"};

  test::Script s;
  s.steps = {
      // Below the home page's fold at the window's size: in view first, where a finger reaches it.
      {"addon tile", test::scrolled_into_view("run the tool"), [&](DeckApp&) { s.tap("run the tool"); }},
      {"tool started", [&](DeckApp&) { return !bin.calls("fake-tool").empty(); }, [](DeckApp&) {}},
  };
  WindowOptions opts;
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  ASSERT_EQ(run_deck(opts, config, hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
  forget_addon_listing();

  const auto calls = bin.calls("fake-tool");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"one", "two words", ""}));
}

}  // namespace
}  // namespace vtl
