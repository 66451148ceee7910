// The page dispatcher and the home dashboard drawn headless, tapped where
// they were drawn: page cards, the connect tile (with a scan answered on
// loopback) and addon tiles from addon folders in a temporary config home.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "addons/addons.hpp"
#include "pages/home.hpp"
#include "pages/page_body.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/draw_readback.hpp"
#include "support/draw_text_probe.hpp"
#include "support/fake_daemon.hpp"
#include "support/imgui_headless.hpp"
#include "support/job_wait.hpp"
#include "support/temp_env.hpp"
#include "theme/palette.hpp"

using namespace vtl;
using namespace vtl::test;
using namespace std::chrono_literals;

namespace {

// Adds a temporary home to the app fixture, so that addon folders are written and read there,
// along with a headless ImGui context. The addon listing is forgotten at both ends, so that one
// test's folders do not show up in the next.
struct HomeFixture : AppFixture {
  TempHome home;
  ImGuiHeadless gui{ImGuiHeadless::ThemedFonts{}};
  Palette p = default_dark_palette();

  explicit HomeFixture(DeckConfig c = with_host()) : AppFixture(std::move(c)) {
    app.lang = UiLang::English;
    forget_addon_listing();
  }
  ~HomeFixture() { forget_addon_listing(); }

  // Draws the home page unless given another one, whatever nav.page says. The returned function
  // keeps a pointer to the fixture and must not outlive it.
  std::function<void()> page(void (*draw)(DeckApp&, const Palette&, Instant) = draw_home_page) {
    return [this, draw] {
      begin_fullscreen_window();
      draw(app, p, clock.now());
      ImGui::End();
    };
  }
  // Looks at the last frame drawn and draws nothing itself, so frames have to be run first. After
  // a change to the app, the answer stays old until the next frame.
  bool shows(std::string_view text) { return find_drawn_text(gui.draw_data(), text).has_value(); }
  // Draws twice (right-aligned parts settle), then taps the labelled control.
  bool tap(const std::string& label, const std::function<void()>& draw) {
    gui.frames(2, draw);
    auto r = control_rect(label);
    if (!r) return false;
    gui.click(r->GetCenter(), draw, true);
    return true;
  }
  // The folder name and the id in the manifest are given separately, because the app may see them
  // differ.
  void add_addon(const std::string& folder, const std::string& manifest) {
    write_file(addons_dir() / folder / "addon.json", manifest);
  }
};

// Viiper stays off here, which is where "viiper off · 1 pads" in the expected lines comes from.
DaemonStatus status_with_pads() {
  DaemonStatus s;
  s.version = "0.7.7";
  s.pads.resize(1);
  return s;
}

}  // namespace

TEST(PageBody, EachPageReachesItsOwnBodyThenTheClosingSpace) {
  HomeFixture f(DeckConfig{});
  auto title = [&](Page p) { return page_title(p, UiLang::English); };
  const std::pair<Page, std::string> cases[] = {
      {Page::Home, "connect a computer"},
      {Page::Clock, title(Page::Clock)},
      {Page::Timers, "a countdown, a stopwatch and a pomodoro — with presets and a cue at the end."},
      {Page::Visualizer, title(Page::Visualizer)},
      {Page::Computers, "one deck, many PCs. switch with a single tap."},
      {Page::Control, "power, applications and the screen of the computer from the deck."},
      {Page::Bluetooth, "headphones, keyboards and other devices of the computer."},
      {Page::Gamepad, title(Page::Gamepad)},
      {Page::Media, "player, cover art and system sound — all from the deck."},
      {Page::Screen, "an extra 1280×800 monitor for the deck, right inside this tab."},
      {Page::Audio, "pc audio"},
      {Page::Notifications, "everything that pops up on the PC shows up here too."},
      {Page::Ha, title(Page::Ha)},
      {Page::Binds, title(Page::Binds)},
      {Page::Addons, "packages extend the deck and the daemon: themes, clocks, tiles, sounds and actions on the computer."},
      {Page::Settings, "look, language and behaviour of the app on the deck."},
      {Page::Theme, "everything you can tune: palette, css, density, pages and sounds."},
  };
  // Ties the table to the number of pages: a page added without a row here fails the test instead
  // of going unchecked.
  ASSERT_EQ(std::size(cases), kPageCount);
  // The second pass opens the bind editor over each page. It takes the place of the page's body,
  // so the page's text must be gone, but the closing space still comes last.
  for (bool editor : {false, true}) {
    for (const auto& [page, text] : cases) {
      f.app.nav.page = page;
      if (editor) f.app.binds.bind_editor = BindEditor{}; else f.app.binds.bind_editor.reset();
      ImVec2 closing;
      f.gui.frame([&] {
        begin_fullscreen_window();
        draw_page_body(f.app, f.p, f.clock.now());
        // Gives the size of the last item laid out, so it has to be read right after the page body
        // and before the window ends.
        closing = ImGui::GetItemRectSize();
        ImGui::End();
      });
      EXPECT_EQ(closing.y, kPageClosingSpace) << page_id(page);
      EXPECT_EQ(f.shows(text), !editor) << page_id(page) << (editor ? " under the editor" : "");
      // Drawing a page, with or without the editor, must not turn to another one.
      EXPECT_EQ(f.app.nav.page, page);
    }
  }
}

TEST(HomePage, NoComputerShowsOnlyTheFrameTheWarningAndTheConnectTile) {
  HomeFixture f(DeckConfig{});
  // A notification is held although no computer is paired, so that the check for a missing "latest
  // notifications" below means something.
  f.app.notes.live = {Notification{}};
  // The code must show up as its sentence, and the raw "linux-only" is checked to be absent.
  f.app.input.input_status_codes = {"linux-only"};
  f.gui.frames(2, f.page());
  for (const char* text : {"no computer", "no computer selected or it is offline", "offline", "no controller access",
                           "sudo usermod -aG input $USER", "connect a computer",
                           "run vtl-daemon on the PC and pair with its password",
                           "steam deck controller input is linux only"})
    EXPECT_TRUE(f.shows(text)) << text;
  for (const char* text : {"latest notifications", "countdown, stopwatch and pomodoro", "buttons and gestures",
                           "linux-only"})
    EXPECT_FALSE(f.shows(text)) << text;
  const auto tile = control_rect("connect a computer");
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->GetHeight(), 220);
}

TEST(HomePage, OnlineAndOfflineStatusWithCardsAndNewestNotifications) {
  // One second is within the three-second limit and five is past it. The age changes just the
  // online word and the status line, while the cards and notifications stay in both cases.
  for (const auto age : {1s, 5s}) {
    HomeFixture f;
    f.app.link.computer_status = status_with_pads();
    f.app.link.status_received_at = f.clock.now() - age;
    Notification n;
    n.id = 1;
    // The notification has no app name, so the word "system" is expected in its place.
    n.summary = "build finished";
    n.urgency = 2;
    f.app.notes.live = {n};
    f.app.notes.unread_count = 1;
    f.gui.frames(2, f.page());
    const bool online = age < 3s;
    EXPECT_EQ(f.shows("online"), online);
    EXPECT_EQ(f.shows("0.7.7 · connected · viiper off · 1 pads"), online);
    EXPECT_EQ(f.shows("0.7.7 · offline · viiper off · 1 pads"), !online);
    for (const char* text : {"gamepad", "computers", "1 · desk", "latest notifications", "system", "build finished"})
      EXPECT_TRUE(f.shows(text)) << text;
    EXPECT_FALSE(f.shows("connect a computer"));
  }
}

TEST(HomePage, PageCardAndAllOpenTheirPages) {
  HomeFixture f;
  // Tall enough that "all" lies inside the window: a control drawn past its
  // edge is out of a finger's reach.
  ImGui::GetIO().DisplaySize = ImVec2(1280, 1200);
  f.app.notes.live = {Notification{}};
  ASSERT_TRUE(f.tap("timers", f.page()));
  EXPECT_EQ(f.app.nav.page, Page::Timers);
  // Opening a page also records it as the last one and saves the config. The saved copy is checked
  // as well as the live one, since a change held only in memory would be lost.
  EXPECT_EQ(f.app.config.last_page, "timers");
  ASSERT_FALSE(f.saves.empty());
  EXPECT_EQ(f.saves.back().last_page, "timers");

  // The drawing function shows the home page in any case. The reset makes sure that the page found
  // after the next tap was set by that tap.
  f.app.nav.page = Page::Home;
  ASSERT_TRUE(f.tap("all", f.page()));
  EXPECT_EQ(f.app.nav.page, Page::Notifications);
}

TEST(HomePage, ConnectTileOpensThePairingFormAndScansTheNetwork) {
  HomeFixture f(DeckConfig{});
  FakeDaemon daemon;
  // The answer is set before the tap, because the scan starts with the tap and its window is
  // short.
  daemon.discovery_replies(
      {R"({"magic":"VANTILANE1?","name":"studio","daemon_id":"d-1","version":"0.7.7","port":47830,"setup_done":true})"});
  const int port = daemon.discovery_port();
  // Replaces the probe's settings, so the scan asks one loopback address at the fake daemon's port
  // and not the real network. The 250 ms window keeps the wait for the result short.
  f.app.services.discovery_probe = [port] {
    ProbeOptions o;
    o.targets = {{"127.0.0.1", static_cast<std::uint16_t>(port)}};
    o.window = 250ms;
    o.receive_timeout = 50ms;
    return o;
  };
  ASSERT_TRUE(f.tap("connect a computer", f.page()));
  EXPECT_EQ(f.app.nav.page, Page::Computers);
  EXPECT_TRUE(f.app.link.pair_form_open);
  // The tap returns while the scan is still running. The found computers appear once the job's
  // result has been applied below.
  EXPECT_TRUE(f.app.link.scan_in_flight);
  apply_next_job_result(f);
  // One target was given, so one probe must have arrived.
  EXPECT_EQ(daemon.probes().size(), 1u);
  ASSERT_EQ(f.app.link.found_computers.size(), 1u);
  EXPECT_EQ(f.app.link.found_computers[0].name, "studio");
}

TEST(HomePage, AddonTilesOfEnabledAddonsOnlyAndAPageTileTurnsThePage) {
  HomeFixture f;
  // The filter holds for page cards and not for addon tiles: "virtual pad" goes away while the
  // tiles of "lights" stay.
  f.app.config.style.home_tiles = {"timers"};
  f.add_addon("lights", R"({"id":"lights","name":"Lights","deck":{"tiles":[
      {"title":"to the clock","action":{"kind":"page","page":"clock"}},
      {"title":"lamp","accent":"#ffcc00","action":{"kind":"shell","command":"true"}}]}})");
  f.add_addon("hidden", R"({"id":"hidden","name":"Hidden","deck":{"tiles":[{"title":"not enabled"}]}})");
  // This addon is enabled, but its tile gives "title" twice. Neither of the two values may be
  // drawn.
  f.add_addon("broken", R"({"id":"broken","deck":{"tiles":[{"title":"broken","title":"twice"}]}})");
  fs::create_directories(addons_dir() / "fifo");
  // Opening a FIFO for reading normally blocks until somebody writes to it. With no writer here, a
  // plain open of the manifest would hang the test.
  ASSERT_EQ(::mkfifo((addons_dir() / "fifo" / "addon.json").c_str(), 0600), 0);
  f.app.config.addons.enabled = {"lights", "broken", "fifo"};

  f.gui.frames(2, f.page());  // a FIFO as manifest must not stall the frame
  for (const char* text : {"timers", "to the clock", "lamp", "Lights"}) EXPECT_TRUE(f.shows(text)) << text;
  for (const char* text : {"not enabled", "broken", "twice", "virtual pad"}) EXPECT_FALSE(f.shows(text)) << text;

  // A tile with a page action goes the same way as a page card: it turns the page and records it
  // as the last one.
  ASSERT_TRUE(f.tap("to the clock", f.page()));
  EXPECT_EQ(f.app.nav.page, Page::Clock);
  EXPECT_EQ(f.app.config.last_page, "clock");
}

TEST(HomePage, EnablingAnAddonShowsItsTilesInTheNextFrame) {
  HomeFixture f;
  f.add_addon("lights", R"({"id":"lights","name":"Lights","deck":{"tiles":[{"title":"lamp"}]}})");
  // These frames run with the folder already there but the addon not enabled. After that only the
  // config changes and a single frame is drawn, so the tiles must follow the enabled list at once
  // and not a result kept from before.
  f.gui.frames(2, f.page());
  EXPECT_FALSE(f.shows("lamp"));
  f.app.config.addons.enabled = {"lights"};
  f.gui.frame(f.page());
  EXPECT_TRUE(f.shows("lamp"));
}

TEST(HomePage, AddonTileTextsFilledFromTheAddonsSettings) {
  HomeFixture f;
  f.add_addon("greet", R"({"id":"greet","name":"Greet","deck":{"tiles":[
      {"title":"Hi {name}","subtitle":"{settings.city}, {nowhere}"}]}})");
  f.app.config.addons.enabled = {"greet"};
  // Values are stored under the addon's id. The tile reaches them both by the bare key, {name},
  // and with the prefix, {settings.city}, while {nowhere} has no value and must stay readable as
  // text.
  f.app.config.addons.values["greet"] = {{"name", "Ann"}, {"city", "Kyiv"}};
  f.gui.frames(2, f.page());
  EXPECT_TRUE(f.shows("Hi Ann"));
  EXPECT_TRUE(f.shows("Kyiv, {nowhere}")) << "a key without a value stays as written";
  EXPECT_FALSE(f.shows("Hi {name}"));
}
