// The computer's applications: the request rule, the searches and the grid
// as plain functions; the icon pipeline with recorded jobs; the three jobs
// against the fake daemon; the control page drawn headless.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "binds/editor_model.hpp"
#include "control/control.hpp"
#include "control/control_model.hpp"
#include "link/computer_link.hpp"
#include "support/draw_text_probe.hpp"
#include "support/fake_daemon.hpp"
#include "support/job_wait.hpp"
#include "support/page_frames.hpp"
#include "control/control_page.hpp"
#include "pages/page_kit.hpp"
#include "support/picture_samples.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;
using test::FakeDaemon;
using test::PageFrames;

constexpr ImVec2 kDisplay{1280, 1400};

// The order differs from AppEntry's own, where kind comes before source and icon, so that tests
// can leave out the rarer values. With icon left at false the entry has no icon to ask for.
AppEntry entry(std::string id, std::string name, std::string comment = {}, std::string source = {},
               bool icon = false, AppKind kind = AppKind::Gui) {
  return AppEntry{std::move(id), std::move(name), std::move(comment), kind, std::move(source), icon};
}

// The ids run from app0 to app(n−1), and each entry has an icon, so each is a candidate for the
// icon pipeline.
std::vector<AppEntry> many_apps(int n) {
  std::vector<AppEntry> out;
  for (int i = 0; i < n; ++i) out.push_back(entry("app" + std::to_string(i), "App " + std::to_string(i), "", "", true));
  return out;
}

TEST(ControlModel, ListIsAskedForWhenOnlineAndOlderThan90s) {
  // The start is moved on by 1000 s so that the times 90 s back still lie after the clock's zero
  // point.
  const Instant now = Instant{} + 1000s;
  struct Row {
    bool online;
    std::optional<Instant> last;
    bool due;
  } rows[] = {
      {true, std::nullopt, true}, {true, now - 90s, false}, {true, now - 90s - 1ms, true},
      {true, now - 5s, false},    {false, std::nullopt, false},
  };
  // The limit itself is not yet due: at exactly 90 s the answer is no, one millisecond later it is
  // yes. A list that was never asked for is due at once, but not while the computer is offline.
  for (const Row& r : rows) EXPECT_EQ(app_list_due(r.online, r.last, now), r.due);
  // The action editor asks only for an empty list while none runs.
  EXPECT_FALSE(app_list_wanted(true, false, false, std::nullopt, now));
  // The second flag tells that the list is empty and the third that a request is running. Here the
  // running one blocks a second request.
  EXPECT_FALSE(app_list_wanted(true, true, true, std::nullopt, now));
  EXPECT_TRUE(app_list_wanted(true, true, false, std::nullopt, now));
}

// Both searches look at the name and the comment. The page also looks at the source, which its
// tiles show, and the picker at the id. The query is trimmed and case is ignored beyond ASCII too,
// as "ТЕРМ" finds "Терминал"; a blank query keeps the whole list.
TEST(ControlModel, PageSearchAndPickerSearchLookAtDifferentFields) {
  const std::vector<AppEntry> apps = {entry("org.mozilla.firefox", "firefox", "Web browser", "flatpak"),
                                      entry("term.desktop", "Терминал", "", "desktop", false, AppKind::Terminal)};
  struct Row {
    std::string query;
    std::vector<std::string> page, picker;  // ids found
  } rows[] = {
      {"   ", {"org.mozilla.firefox", "term.desktop"}, {"org.mozilla.firefox", "term.desktop"}},
      {" FIREFOX ", {"org.mozilla.firefox"}, {"org.mozilla.firefox"}},
      {"ТЕРМ", {"term.desktop"}, {"term.desktop"}},
      {"mozilla", {}, {"org.mozilla.firefox"}},  // only in the id
      {"flatpak", {"org.mozilla.firefox"}, {}},  // only in the source
      {"browser", {"org.mozilla.firefox"}, {"org.mozilla.firefox"}},
  };
  auto ids = [](const std::vector<AppEntry>& list) {
    std::vector<std::string> out;
    for (const AppEntry& e : list) out.push_back(e.id);
    return out;
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ids(apps_for_page_search(apps, r.query)), r.page) << r.query;
    EXPECT_EQ(ids(apps_for_search(apps, r.query)), r.picker) << r.query;
  }
}

// From 760 px there are two columns with 8 px between them: (760 − 8) / 2 = 376 and (1200 − 8) / 2
// = 596. A cell does not go below 220, even where the page is only 200 wide.
TEST(ControlModel, GridColumnsAndCellWidth) {
  struct Row {
    float width;
    int columns;
    float cell;
  } rows[] = {{759, 1, 759}, {760, 2, 376}, {200, 1, 220}, {1200, 2, 596}};
  for (const Row& r : rows) {
    const AppGrid g = app_grid(r.width);
    EXPECT_EQ(g.columns, r.columns) << r.width;
    EXPECT_FLOAT_EQ(g.cell_width, r.cell) << r.width;
  }
}

// The limits count the "…" as well: a comment keeps 71 characters plus it, 72 in all, and a source
// 47 plus it, 48 in all.
TEST(ControlModel, TileShortensItsTexts) {
  AppFixture f;
  const AppEntry e = entry("t", "htop", std::string(100, 'c'), std::string(60, 's'), false, AppKind::Terminal);
  AppTile t = app_tile(f.app, e);
  EXPECT_EQ(t.glyph, 0xEB8Eu);
  EXPECT_EQ(t.texture, 0u);
  EXPECT_EQ(t.comment, std::string(71, 'c') + "…");
  EXPECT_EQ(t.source, std::string(47, 's') + "…");
  // Textures are found by the application's id, so the next entry gets this one although it is a
  // new object with its icon flag off.
  f.app.apps.icon_textures["t"] = 9;
  EXPECT_EQ(app_tile(f.app, entry("t", "x")).texture, 9u);
  EXPECT_EQ(app_tile(f.app, entry("g", "x")).glyph, 0xE1BDu);
}

TEST(ControlApps, RefreshWithoutAComputerOnlySaysSo) {
  // An empty config has no computer, unlike the fixture's default, which comes with a host.
  AppFixture f{DeckConfig{}};
  f.app.lang = UiLang::Russian;
  refresh_app_list(f.app, f.clock.now());
  EXPECT_EQ(f.app.apps.error, "сначала выберите компьютер");
  EXPECT_FALSE(f.app.apps.in_flight);
  // The time of asking is noted even though no job was started. The 90 s rule counts from it, so
  // the page does not try again in each frame.
  EXPECT_EQ(f.app.apps.requested_at, f.clock.now());
  EXPECT_FALSE(f.app.toast);
  EXPECT_TRUE(f.jobs->launched.empty());
  // A launch answers a tap on a tile, so its failure goes into a toast, while the list keeps its
  // own in apps.error.
  launch_app(f.app, "x", "X", f.clock.now());
  ASSERT_TRUE(f.app.toast);
  EXPECT_EQ(f.app.toast->text, "нет активного компьютера");
}

// ---- icons ----------------------------------------------------------------

struct IconFixture : AppFixture {
  // One frame of the grid: fetch, decode, then the tiles drawn.
  void frame(const std::vector<AppEntry>& shown, const std::vector<std::string>& on_screen = {}) {
    // The order matters: ids noted as shown at the end of a frame are seen by the fetch of the
    // next one. A dropped icon therefore takes two frames to be asked for again.
    fetch_app_icon(app, shown, clock.now());
    app_icon_texture(app);
    for (const auto& id : on_screen) note_app_icon_shown(app, id);
  }
  // Hands in an answer as the finished job would, stamped with the current origin.
  void arrive(const std::string& id, Result<std::string> bytes) {
    apply(JobMsg::AppIcon{origin(), id, std::move(bytes)});
  }
  // Each id in at most one of the collections.
  void expect_disjoint() {
    // The five collections are the stages of one icon: asked for, bytes arrived, texture ready,
    // failed or dropped. An id in two of them would have two states at once, and the fetch could
    // ask again or a texture be kept twice.
    const AppListState& a = app.apps;
    std::map<std::string, int> seen;
    for (const auto& [id, _] : a.icon_bytes) ++seen[id];
    for (const auto& [id, _] : a.icon_textures) ++seen[id];
    for (const auto* set : {&a.icons_requested, &a.icons_failed, &a.icons_dropped})
      for (const auto& id : *set) ++seen[id];
    for (const auto& [id, n] : seen) EXPECT_EQ(n, 1) << id;
  }
};

// A frame starts at most 24 requests, so 60 icons take 24, 24 and 12. The recorded jobs are never
// answered here, and the fourth frame still asks for nothing, because the ids wait in
// icons_requested.
TEST(ControlIcons, SixtyAppsAskTwentyFourAFrame) {
  IconFixture f;
  const auto apps = many_apps(60);
  for (int want : {24, 48, 60, 60}) {
    f.frame(apps);
    EXPECT_EQ(f.jobs->count("app_icon"), want);
  }
  EXPECT_EQ(f.app.apps.icons_requested.size(), 60u);
  f.expect_disjoint();
}

// The longer side is fitted to 128 and nothing is enlarged: 512 × 256 becomes 128 × 64, while 1000
// × 1 would come to 0.128 px high and is kept at 1. The refusals test separate limits: 4097 × 1
// has few pixels but too long a side, and 2100 × 2000 has short sides but 4,200,000 pixels.
TEST(ControlIcons, DecodedFittedOrFailedForGood) {
  struct Row {
    const char* what;
    std::string bytes;
    std::uint32_t w, h;  // 0: refused
  };
  const std::vector<Row> rows = {
      {"512x256", test::sample_png(512, 256), 128, 64},
      {"1000x1", test::sample_png(1000, 1), 128, 1},
      {"64x64 kept", test::sample_jpeg(64, 64), 64, 64},
      {"claims 60000x60000", test::png_header_only(60000, 60000), 0, 0},
      {"side over 4096", test::png_header_only(4097, 1), 0, 0},
      {"over 4,194,304 pixels", test::sample_jpeg(2100, 2000), 0, 0},
      {"no image", "<svg xmlns='http://www.w3.org/2000/svg'/>", 0, 0},
  };
  for (const Row& r : rows) {
    IconFixture f;
    const std::vector<AppEntry> apps = {entry("a", "A", "", "", true)};
    // The first frame asks, the answer leaves the bytes, and the second frame decodes and uploads
    // them.
    f.frame(apps);
    f.arrive("a", r.bytes);
    f.frame(apps);
    if (r.w) {
      ASSERT_EQ(f.uploads.size(), 1u) << r.what;
      EXPECT_EQ(f.uploads[0].width, r.w) << r.what;
      EXPECT_EQ(f.uploads[0].height, r.h) << r.what;
      EXPECT_TRUE(f.app.apps.icon_textures.contains("a"));
    } else {
      EXPECT_TRUE(f.uploads.empty()) << r.what;
      EXPECT_TRUE(f.app.apps.icons_failed.contains("a")) << r.what;
    }
    // One more frame gives the fetch a chance to ask again; neither a texture nor a failure may
    // let it.
    f.frame(apps);
    EXPECT_EQ(f.jobs->count("app_icon"), 1) << r.what << ": never asked again";
    f.expect_disjoint();
  }
  IconFixture f;
  f.frame({entry("a", "A", "", "", true)});
  // A failed request ends in the same state as an unreadable picture. Without that the page would
  // ask for a missing icon in frame after frame.
  f.arrive("a", err(std::string("no icon (HTTP 404)")));
  f.frame({entry("a", "A", "", "", true)});
  EXPECT_EQ(f.jobs->count("app_icon"), 1) << "a failed request is not retried";
}

TEST(ControlIcons, CapKeepsWhatIsOnScreenAndNeverLoops) {
  IconFixture f;
  const auto apps = many_apps(300);
  const std::string png = test::sample_png(8, 8);
  std::vector<std::string> on_screen;
  for (int i = 0; i < 20; ++i) on_screen.push_back("app" + std::to_string(i));
  // Every request answered at once, frame after frame, until nothing is asked.
  int frames = 0;
  for (std::size_t asked = 0; frames < 200; ++frames) {
    f.frame(apps, on_screen);
    // The loop runs over a copy, because each arrive takes its id out of icons_requested.
    for (const std::string& id : std::set<std::string>(f.app.apps.icons_requested)) f.arrive(id, png);
    // A frame that started no new request ends the loop. If dropped icons were asked for again
    // unseen, the count would keep growing and the limit of 30 frames below would catch it.
    if (static_cast<std::size_t>(f.jobs->count("app_icon")) == asked) break;
    asked = f.jobs->count("app_icon");
  }
  EXPECT_LT(frames, 30);
  EXPECT_EQ(f.jobs->count("app_icon"), 300) << "each icon once";
  EXPECT_LE(f.app.apps.icon_textures.size(), 256u);
  for (const std::string& id : on_screen) EXPECT_TRUE(f.app.apps.icon_textures.contains(id)) << id;
  // At the 257th texture the 256 held ones are cut to the 20 on screen, so 256 − 20 = 236 go in
  // one sweep. The 44 icons still to come then fit under the cap and cause no second one.
  EXPECT_EQ(f.released.size(), 236u) << "the 236 off-screen textures went at the 257th";
  f.expect_disjoint();

  // A dropped icon comes back once its tile is drawn.
  ASSERT_TRUE(f.app.apps.icons_dropped.contains("app100"));
  // Two frames are needed: the first draws the tile and so takes the id off the dropped ones, and
  // the fetch of the second asks for it.
  f.frame(apps, {"app100"});
  f.frame(apps, {"app100"});
  EXPECT_EQ(f.jobs->count("app_icon"), 301);
  EXPECT_TRUE(f.app.apps.icons_requested.contains("app100"));
}

TEST(ControlIcons, AnotherComputerEmptiesAndReleases) {
  DeckConfig c = AppFixture::with_host();
  // The second host has to exist in the config for "pc2" to be selected.
  c.hosts.push_back(test::test_host("pc2", "laptop"));
  IconFixture f;
  f.app.config = c;
  f.app.apps.apps = many_apps(3);
  // The texture numbers 5 and 6 are what the release below must report, so that none is lost when
  // the map is emptied.
  f.app.apps.icon_textures = {{"app0", 5}, {"app1", 6}};
  f.app.apps.icons_failed = {"app2"};
  f.app.apps.error = "old error";
  f.app.apps.search = "ap";
  f.app.apps.requested_at = f.clock.now();
  select_active_computer(f.app, "pc2", f.clock.now());
  EXPECT_TRUE(f.app.apps.apps.empty());
  EXPECT_TRUE(f.app.apps.icon_textures.empty());
  // Failures are forgotten too: an icon that one computer could not give may be there on the next,
  // under the same id.
  EXPECT_TRUE(f.app.apps.icons_failed.empty());
  EXPECT_EQ(f.released, (std::vector<std::uint64_t>{5, 6}));
  // Only what belongs to the other computer's list is emptied; the typed search and the last error
  // stay.
  EXPECT_EQ(f.app.apps.error, "old error");
  EXPECT_EQ(f.app.apps.search, "ap");
  EXPECT_EQ(f.app.apps.requested_at, f.clock.now());
}

// ---- jobs against the fake daemon ------------------------------------------

struct JobsFixture : AppFixture {
  // The daemon is declared before the client because the client takes its address on construction.
  // The short limits keep the test with the hanging reply short.
  FakeDaemon daemon;
  DaemonClient client = new_daemon_client(daemon.base(), "t", DaemonLimits{2000ms, 1500ms});
};

TEST(ControlJobs, ListIsStrictAndAFailureKeepsThePreviousList) {
  JobsFixture f;
  f.apply(app_list_job(f.client, f.origin()));
  ASSERT_EQ(f.app.apps.apps.size(), 2u);
  EXPECT_EQ(f.app.apps.apps[1].kind, AppKind::Terminal);
  // Each body breaks one rule: a missing id, a missing name, an unknown kind, a name given twice,
  // an object in place of the array, and an element that is no object. A single bad entry refuses
  // the whole reply, so the two earlier applications stay.
  const std::vector<std::string> broken = {
      R"([{"name":"no id"}])",
      R"([{"id":"x"}])",
      R"([{"id":"x","name":"X","kind":"service"}])",
      R"([{"id":"x","name":"X","name":"Y"}])",
      R"({"id":"x","name":"X"})",
      R"([{"id":"x","name":"X"}, 5])",
  };
  for (const std::string& body : broken) {
    f.daemon.reply_json("GET", "/api/v1/apps", body);
    // Set by hand as a started request would, so the next check shows that a failure clears it
    // too. Left set, it would block later requests.
    f.app.apps.in_flight = true;
    f.apply(app_list_job(f.client, f.origin()));
    EXPECT_FALSE(f.app.apps.in_flight);
    // The position in the text shows that the refusal comes from reading the reply and not from
    // the connection.
    EXPECT_NE(f.app.apps.error.find(" at line "), std::string::npos) << body << ": " << f.app.apps.error;
    EXPECT_EQ(f.app.apps.apps.size(), 2u) << body;
  }
  f.daemon.set_mode("GET", "/api/v1/apps", test::FakeMode::Garbage);
  f.apply(app_list_job(f.client, f.origin()));
  EXPECT_FALSE(f.app.apps.error.empty());
  f.daemon.reply_json("GET", "/api/v1/apps", R"({"error":"no desktop files"})", 500);
  f.apply(app_list_job(f.client, f.origin()));
  // When the error reply carries a message of the daemon's, that is shown, with the status after
  // it.
  EXPECT_EQ(f.app.apps.error, "no desktop files (HTTP 500)");
  EXPECT_EQ(f.app.apps.apps.size(), 2u);
  EXPECT_FALSE(f.app.toast) << "no toast either way";

  f.daemon.set_mode("GET", "/api/v1/apps", test::FakeMode::Hang);
  f.apply(app_list_job(f.client, f.origin()));
  EXPECT_FALSE(f.app.apps.error.empty()) << "a hanging reply ends at the poll limit";
  EXPECT_EQ(f.app.apps.apps.size(), 2u);
}

TEST(ControlJobs, IconPathEscapesTheIdAndCapsTheBody) {
  JobsFixture f;
  // The id holds a space and the three characters that would split a URL. Unescaped, "/" would add
  // a path segment, "?" would start a query and "#" would cut the rest off; the empty query
  // checked below shows that none did.
  const std::string id = "a b/c?d#e";
  // The fetch would have put the id here; a result moves it on from there to the bytes or the
  // failures.
  f.app.apps.icons_requested.insert(id);
  f.apply(app_icon_job(f.client, f.origin(), id));
  auto req = f.daemon.requests().back();
  EXPECT_EQ(req.path, "/api/v1/apps/a%20b%2Fc%3Fd%23e/icon");
  EXPECT_EQ(req.query, "");
  EXPECT_EQ(req.header("authorization"), "Bearer t");
  EXPECT_EQ(f.app.apps.icon_bytes.at(id), FakeDaemon::sample_jpeg());

  // One byte more than 10 MiB. A body over the limit counts as a failure and is not cut short to a
  // partial picture.
  f.daemon.set_mode("GET", "/api/v1/apps/*/icon", test::FakeMode::Oversized, {}, 10 * 1048576 + 1);
  f.app.apps.icons_requested.insert("big");
  f.apply(app_icon_job(f.client, f.origin(), "big"));
  EXPECT_TRUE(f.app.apps.icons_failed.contains("big"));
  EXPECT_FALSE(f.app.apps.icons_requested.contains("big"));
}

TEST(ControlJobs, LaunchSaysStartedOrTheDaemonsError) {
  JobsFixture f;
  f.apply(launch_app_job(f.client, "firefox.desktop", "Firefox", UiLang::Russian));
  auto req = f.daemon.last("POST", "/api/v1/apps/launch");
  ASSERT_TRUE(req);
  // The daemon is sent the id alone; the name is there for the toast.
  EXPECT_EQ(nlohmann::json::parse(req->body), nlohmann::json({{"id", "firefox.desktop"}}));
  ASSERT_TRUE(f.app.toast);
  EXPECT_EQ(f.app.toast->text, "Firefox: запущено");
  EXPECT_EQ(f.app.toast->kind, ToastKind::Info);
  f.daemon.reply_json("POST", "/api/v1/apps/launch", R"({"error":"unknown application"})", 404);
  f.apply(launch_app_job(f.client, "gone", "Gone", UiLang::English));
  EXPECT_EQ(f.app.toast->text, "unknown application (HTTP 404)");
  EXPECT_EQ(f.app.toast->kind, ToastKind::Error);
}

TEST(ControlJobs, TapsAppliedInTheirOrder) {
  AppFixture f;
  // All taps of one frame are set together, so the result shows the order in which they are
  // carried out: power first, and in it run, ask, cancel, then the refresh and last the launch.
  ControlTaps taps;
  taps.power.run_now = PowerAction::lock;
  taps.power.ask = PowerAction::shut_down;
  taps.refresh = true;
  taps.launch = ControlTaps::Launch{"htop.desktop", "htop"};
  // The list was asked for just now, so the app_list job below comes from the tap and not from the
  // 90 s rule.
  f.app.apps.requested_at = f.clock.now();
  apply_control_taps(f.app, taps, f.clock.now());
  EXPECT_EQ(f.app.link.pending_power_action, PowerAction::shut_down) << "the question comes after the run";
  std::vector<std::string> kinds;
  for (const auto& j : f.jobs->launched) kinds.push_back(j.kind);
  // The lock leaves no job in this list, so the two kinds show the refresh going before the
  // launch.
  EXPECT_EQ(kinds, (std::vector<std::string>{"app_list", "launch_app"}));
  taps = {};
  taps.power.ask = PowerAction::restart;
  taps.power.cancel = true;
  apply_control_taps(f.app, taps, f.clock.now());
  EXPECT_FALSE(f.app.link.pending_power_action) << "cancel comes after ask";
}

// ---- the page ---------------------------------------------------------------

TEST(ControlPageFrames, States) {
  {
    // Without a computer in the config the page starts no job by itself. The blocks of this test
    // each end their page before the next one is built.
    PageFrames page(draw_control_page, kDisplay, DeckConfig{});
    page.frames(2);
    EXPECT_TRUE(page.shows("control"));
    EXPECT_TRUE(page.shows("power, applications and the screen of the computer from the deck."));
    EXPECT_TRUE(page.shows("the computer is offline"));
    EXPECT_TRUE(page.f.jobs->launched.empty());
    page.tap("refresh");
    page.frames(1);
    EXPECT_TRUE(page.shows("choose a computer first"));
    // An error takes the place of the note about an empty list, which would claim that the
    // computer had been asked.
    EXPECT_FALSE(page.shows("no applications with shortcuts were found on the computer."));
    EXPECT_FALSE(page.f.app.toast);
  }
  {
    PageFrames page(draw_control_page, kDisplay);
    page.f.online();
    page.frames(2);
    // The first frame asks, and the second finds the request still running.
    EXPECT_EQ(page.f.jobs->count("app_list"), 1) << "asked once while it runs";
    EXPECT_FALSE(page.shows("the computer is offline"));
    EXPECT_FALSE(page.shows("no applications with shortcuts were found on the computer.")) << "loading";
    // An answer with no applications ends the loading, and only then may the page say that none
    // were found.
    page.f.apply(JobMsg::Apps{page.f.origin(), std::vector<AppEntry>{}});
    page.frames(1);
    EXPECT_TRUE(page.shows("no applications with shortcuts were found on the computer."));
    EXPECT_TRUE(page.shows("0 on the computer"));
    page.f.apply(JobMsg::Apps{page.f.origin(), std::vector<AppEntry>{entry("f", "Firefox", "Browser", "flatpak"),
                                                                     entry("h", "htop", "", "", false, AppKind::Terminal)}});
    page.frames(2);
    EXPECT_TRUE(page.shows("Firefox"));
    EXPECT_TRUE(page.shows("flatpak"));
    EXPECT_TRUE(page.shows("2 on the computer"));
    EXPECT_TRUE(control_rect("start:h"));
    page.f.app.apps.search = "zzz";
    page.frames(1);
    EXPECT_TRUE(page.shows("nothing found"));
    EXPECT_TRUE(page.shows("2 on the computer")) << "the whole list is counted";
  }
  {
    PageFrames page(draw_control_page, kDisplay);
    // An error can stand without any answer from the computer, so the empty list must again stay
    // without its note.
    page.f.app.apps.error = "connection refused";
    page.frames(1);
    EXPECT_TRUE(page.shows("connection refused"));
    EXPECT_FALSE(page.shows("no applications with shortcuts were found on the computer."));
  }
}

TEST(ControlPageFrames, PowerQuestionAndLaunchTaps) {
  PageFrames page(draw_control_page, kDisplay);
  page.f.online();
  page.f.app.apps.apps = {entry("f", "Firefox"), entry("h", "htop")};
  // With the list just asked for, the 90 s rule starts no job, and the counts below come from taps
  // alone.
  page.f.app.apps.requested_at = page.f.clock.now();
  page.frames(2);
  page.tap("shut down");
  page.frames(1);
  EXPECT_TRUE(page.shows("really shut down?"));
  EXPECT_TRUE(page.shows("yes, do it"));
  // While the question stands it replaces the power buttons, so no second action can be tapped
  // over it.
  EXPECT_FALSE(control_rect("lock"));
  page.tap("cancel");
  page.frames(1);
  EXPECT_TRUE(control_rect("lock"));
  page.tap("start:h");
  EXPECT_EQ(page.f.jobs->count("launch_app"), 1);
  // A refresh while a request runs is carried out by the rule once it ends.
  page.f.app.apps.in_flight = true;
  page.tap("refresh");
  EXPECT_EQ(page.f.jobs->count("app_list"), 0);
  // A refresh starts no second job beside the running one. It clears the time of asking instead,
  // and the rule treats a list with no such time as due once the reply has ended the request.
  EXPECT_FALSE(page.f.app.apps.requested_at);
  // The reply brings the same list again, so what changes is that the request has ended.
  page.f.apply(JobMsg::Apps{page.f.origin(), page.f.app.apps.apps});
  page.frames(1);
  EXPECT_EQ(page.f.jobs->count("app_list"), 1);
}

// Both columns of a row keep the tile's 9 px top margin: the right cell,
// placed after the left one on the same line, once lost it.
TEST(ControlPageFrames, TilesOfBothColumnsStartAlike) {
  PageFrames page(draw_control_page, kDisplay);
  page.f.online();
  // The tiles differ in how much text they hold, from name, comment and source down to the name
  // alone, so neighbours have unequal heights and the alignment of a row is really tested.
  page.f.app.apps.apps = {entry("a", "Alpha", "first", "flatpak"), entry("b", "Beta", "second"),
                          entry("c", "Gamma", "third"), entry("d", "Delta")};
  page.f.app.apps.requested_at = page.f.clock.now();
  page.frames(2);
  const auto top_of = [&](const char* text) { return test::find_drawn_text(page.ui.draw_data(), text)->Min; };
  // The page places tiles in reading order: a and b form the first row, c and d the second.
  for (auto [left, right] : {std::pair{"a", "b"}, std::pair{"c", "d"}}) {
    const ImRect l = *control_rect(std::string("start:") + left), r = *control_rect(std::string("start:") + right);
    EXPECT_LT(l.Max.x, r.Min.x) << "two columns";
    EXPECT_FLOAT_EQ(l.Min.y, r.Min.y) << left << " and " << right;
  }
  EXPECT_FLOAT_EQ(top_of("Alpha").y, top_of("Beta").y);
  EXPECT_FLOAT_EQ(top_of("Gamma").y, top_of("Delta").y);
  // The second row starts below the taller tile of the first, with its gap.
  EXPECT_GT(top_of("Gamma").y, control_rect("start:a")->Max.y + 9);
}

TEST(ControlEndToEnd, ListsIconsAndLaunchesTheTappedOne) {
  FakeDaemon daemon;
  DeckConfig c = AppFixture::with_host();
  // The address goes into the config before the page is built from it. The daemon is declared
  // first and so outlives the page and its jobs.
  c.hosts[0].url = daemon.base();
  PageFrames page(draw_control_page, kDisplay, c);
  // Real jobs on threads replace the recorded ones. Their results come through job_tx and change
  // nothing until the test applies them, so each request below is followed by
  // apply_next_job_result.
  page.f.app.jobs = make_thread_jobs(page.f.app.job_tx);
  page.f.online();
  page.frames(1);
  test::apply_next_job_result(page.f);
  ASSERT_EQ(page.f.app.apps.apps.size(), 2u);
  page.frames(1);  // asks for Firefox's icon; htop has none
  test::apply_next_job_result(page.f);
  // The bytes have arrived, and these frames decode them and upload the texture.
  page.frames(2);
  EXPECT_TRUE(page.f.app.apps.icon_textures.contains("firefox.desktop"));
  // One request for the list and one for the icon: drawing further frames added none.
  EXPECT_EQ(daemon.requests().size(), 2u);
  page.tap("start:firefox.desktop");
  test::apply_next_job_result(page.f);
  auto launch = daemon.last("POST", "/api/v1/apps/launch");
  ASSERT_TRUE(launch);
  EXPECT_EQ(nlohmann::json::parse(launch->body).at("id"), "firefox.desktop");
  ASSERT_TRUE(page.f.app.toast);
  EXPECT_EQ(page.f.app.toast->text, "Firefox: started");
}

}  // namespace
}  // namespace vtl
