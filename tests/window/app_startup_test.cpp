// vtl-deck as a program: its command line, start-up messages and window,
// run as a subprocess or in-process under SDL's offscreen driver.
#include <gtest/gtest.h>
#include "support/png_check.hpp"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "app/window_icon.hpp"
#include "config/config_json.hpp"
#include "support/temp_env.hpp"

#include <imgui.h>

namespace vtl {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int status = -1;
  std::string out;
  // The status stays -1 when the shell did not end by a normal exit, so a check for 0 or 1 cannot
  // pass by accident.
  std::string err;
};

// Runs vtl-deck through the shell with `env` prefixed (VAR=value ...).
ProgramRun run_deck_program(const test::TempHome& home, const std::string& args, const std::string& env = "") {
  // Each run overwrites the same two files, so the texts are read back into the result before the
  // next run. That lets one home serve several runs.
  const fs::path out = home.root() / "out.txt";
  const fs::path err = home.root() / "err.txt";
  // The variables stand before the command, so they hold for this one program. The paths are
  // quoted against spaces, while `args` is pasted as it is and the shell splits it:
  // "--print-config --host desk" becomes three arguments. A caller quotes what must stay together.
  // With stdin at /dev/null the program cannot wait for input.
  const std::string cmd = env + " '" + std::string(VTL_DECK_BINARY) + "' " + args + " >'" + out.string() +
                          "' 2>'" + err.string() + "' </dev/null";
  const int raw = std::system(cmd.c_str());
  ProgramRun r;
  // std::system returns a wait status, not the exit code: on Linux an exit with 1 arrives as 256,
  // and WEXITSTATUS turns that back into 1.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = test::read_file(out);
  r.err = test::read_file(err);
  return r;
}

TEST(Program, HelpAndVersion) {
  test::TempHome home;
  ProgramRun help = run_deck_program(home, "--help");
  EXPECT_EQ(help.status, 0);
  // The pieces are looked up one by one, so their order and the spacing between them are free. A
  // line break inside a piece would fail the test.
  for (const char* text : {"vantilane for the Steam Deck", "--fullscreen", "start in fullscreen", "--windowed",
                           "force a window, even on a handheld", "--host HOST",
                           "pair with or switch to a computer by name, id or address", "--page PAGE",
                           "open a page: home, computers, gamepad, screen, notifications, ha, binds, settings",
                           "--reset", "forget the local configuration and start over", "--print-config",
                           "print the config path and exit", "--config CONFIG",
                           "write the config to this path instead of the default", "-V,--version"})
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  // Checked before the next runs, so a folder found here can come from --help alone.
  EXPECT_FALSE(fs::exists(home.config_home() / "vantilane")) << "help writes nothing";

  ProgramRun version = run_deck_program(home, "-V");
  EXPECT_EQ(version.status, 0);
  // The whole output is compared, newline included, so a new version number has to be changed in
  // both checks.
  EXPECT_EQ(version.out, "vtl-deck 0.7.7\n");
  EXPECT_EQ(run_deck_program(home, "--version").out, "vtl-deck 0.7.7\n");

  ProgramRun bad = run_deck_program(home, "--nope");
  EXPECT_NE(bad.status, 0);
  EXPECT_NE(bad.err.find("--nope"), std::string::npos);
}

TEST(Program, StartUpMessages) {
  test::TempHome home;
  const fs::path file = home.config_home() / "vantilane/deck.json";
  // Valid JSON, but with a number as the device name. The config is refused as a whole, and the
  // listing below shows what is used instead: the name "Steam Deck" and no hosts.
  test::write_file(file, "{\"device_name\": 3}");
  ProgramRun listing = run_deck_program(home, "--print-config --host desk");
  EXPECT_EQ(listing.status, 0);
  // rfind with position 0 tries the start of the text and nothing else, so this asks for a prefix:
  // the path must be the first line.
  EXPECT_EQ(listing.out.rfind("config: " + file.string() + "\n", 0), 0u) << listing.out;
  EXPECT_NE(listing.out.find("device: Steam Deck\n"), std::string::npos);
  EXPECT_NE(listing.out.find("hosts:  0\n"), std::string::npos);
  EXPECT_NE(listing.err.find("vantilane: ignoring unreadable config " + file.string() + ": "), std::string::npos)
      << listing.err;
  // The refused config leaves no hosts, so "desk" cannot be found. The message comes even though
  // the run merely prints and exits.
  EXPECT_NE(listing.err.find("vantilane: computer «desk» is not paired yet"), std::string::npos) << listing.err;
  // The file must keep its bytes, or a user's mistake in it could no longer be mended by hand.
  EXPECT_EQ(test::read_file(file), "{\"device_name\": 3}") << "--print-config writes nothing";
}

TEST(Program, AFailedStartUpSaveIsReportedAndStartUpGoesOn) {
  // A folder cannot be created below a regular file, whoever runs the test. Taking away write
  // permission would not stop root.
  test::TempHome home;
  // The configuration folder's parent is a file: nothing can be written.
  test::write_file(home.root() / "blocked", "");
  // The unknown video driver ends the run at the window, and that error proves start-up got past
  // the failed save. The ASAN option matters in sanitizer builds, where a leak report would mix
  // into stderr.
  ProgramRun r = run_deck_program(home, "--windowed",
                           "XDG_CONFIG_HOME='" + (home.root() / "blocked").string() +
                               "' SDL_VIDEODRIVER=no-such-driver ASAN_OPTIONS=detect_leaks=0");
  EXPECT_NE(r.err.find("vantilane: cannot save the config: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Error: "), std::string::npos) << "start-up went on to the window";
}

TEST(Program, NoWindowIsAnErrorWithStatus1) {
  test::TempHome home;
  ProgramRun r = run_deck_program(home, "--windowed", "SDL_VIDEODRIVER=no-such-driver ASAN_OPTIONS=detect_leaks=0");
  EXPECT_EQ(r.status, 1);
  // A prefix check again: nothing may be printed before the error, so a home without a config must
  // start without a warning.
  EXPECT_EQ(r.err.rfind("Error: ", 0), 0u) << r.err;
}

TEST(AppWindow, BuildsTheAppRunsFramesAndKeepsAScreenshot) {
  test::TempHome home;
  // Kept in the build folder, outside the temporary home, so the picture can be looked at after
  // the run.
  const fs::path dir = fs::path(VTL_TEST_BUILD_DIR) / "artifacts";
  fs::create_directories(dir);
  const fs::path png = dir / "app.png";
  // A picture left by an earlier run would otherwise let the test pass when this run writes none.
  fs::remove(png);

  WindowOptions opts;
  opts.max_frames = 6;
  opts.screenshot = png;
  opts.icon_png = window_icon_png();
  DeckConfig config = default_deck_config();
  // The interface is scaled, yet the size expected below is still 1280 by 800: the scale must not
  // change the window.
  config.ui_scale = 1.2f;
  ASSERT_EQ(run_deck(opts, config), 0);

  auto shot = vtl::test::summarize_png(png);
  ASSERT_TRUE(shot) << "no screenshot at " << png;
  EXPECT_EQ(shot->width, 1280);
  EXPECT_EQ(shot->height, 800);
  EXPECT_GT(shot->sampled_colours, 3u) << "screenshot looks blank";
}

TEST(AppWindow, ScreenshotForTheComputerComesTopRowFirst) {
  WindowOptions opts;
  opts.max_frames = 3;
  int frame = 0;
  int w = 0, h = 0;
  std::vector<std::uint8_t> pixels;
  int rc = run_window(opts, [&] {
    // Drawn in the foreground list, above everything else, and 10 of 800 rows high, so it touches
    // one edge of the picture.
    ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(1280, 10), IM_COL32(255, 0, 0, 255));
    // The counter is raised first, so the request falls in the second of three frames and leaves
    // one more for the answer. The callback writes to locals by reference, so it must run before
    // they go out of scope.
    if (++frame == 2)
      request_window_screenshot([&](int width, int height, std::vector<std::uint8_t> rgba) {
        w = width;
        h = height;
        pixels = std::move(rgba);
      });
  });
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(w, 1280);
  ASSERT_EQ(h, 800);
  // 4 bytes a pixel make 4,096,000 in all. This stops the test before the indexing below could
  // read past a shorter buffer.
  ASSERT_EQ(pixels.size(), 1280u * 800 * 4);
  EXPECT_EQ(pixels[0], 255) << "the red band is the first row";
  EXPECT_EQ(pixels[1], 0);
  // The red byte of the last row's first pixel, at offset 4,090,880. A picture delivered bottom
  // row first would have the band here.
  EXPECT_NE(pixels[(799 * 1280) * 4], 255) << "and not the last";
}

TEST(AppWindow, IconDecodes) {
  const auto png = window_icon_png();
  auto info = test::image_info(png.data(), png.size());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 256);
  EXPECT_EQ(info->height, 256);
  EXPECT_EQ(info->channels, 3);
}

}  // namespace
}  // namespace vtl
