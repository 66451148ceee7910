// The updates card and the deck components rows drawn headless, the
// operations their buttons start, and the update jobs against a loopback
// release host through the real job threads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "app/deck_app.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/draw_text_probe.hpp"
#include "support/imgui_headless.hpp"
#include "support/page_frames.hpp"
#include "support/job_wait.hpp"
#include "support/release_host.hpp"
#include "support/temp_env.hpp"
#include "sys/components_section.hpp"
#include "sys/sys.hpp"
#include "sys/updates.hpp"
#include "sys/updates_section.hpp"
#include "theme/style.hpp"
#include "util/paths.hpp"
#include "util/process.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::find_drawn_text;

// Keeps the permission bits with setuid, setgid and sticky, and drops the file type. The struct
// starts zeroed, so a missing file reads as 0.
unsigned mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

// The running version is always 0.7.7 here, and whether the release is newer is the caller's word,
// not worked out from the two versions.
FoundRelease release(const std::string& version, bool newer, std::vector<ReleaseAsset> assets = {}) {
  FoundRelease r;
  r.current = "0.7.7";
  r.version = version;
  r.name = "v" + version;
  r.published = "2026-11-30T10:00:00Z";
  r.page_url = "https://h.example/o/r/releases/tag/v" + version;
  r.assets = std::move(assets);
  r.newer = newer;
  return r;
}

// Draws the components and the updates card in one window, so a test can press either and see what
// the other shows. Jobs are started through the fixture's recorder, and a test plays their results
// back with apply.
class SettingsCards : public test::PageFrames {
 public:
  SettingsCards()
      : PageFrames(
            [](DeckApp& app, const Palette& p, Instant now) {
              // The sections are drawn directly and not through the app's own frame, so the
              // frame's time has to be handed to the app here.
              app.last_frame_at = now;
              draw_components_section(app, p);
              draw_updates_card(app, p);
            },
            ImVec2(1280, 1400)) {}
  // A long text wraps, so its letters are counted instead.
  std::size_t drawn_count(char32_t cp) {
    std::size_t n = 0;
    // Counts glyphs by code point wherever they were drawn, so line breaks do not matter.
    for (const auto& g : test::drawn_glyphs(ui.draw_data())) n += g.cp == cp;
    return n;
  }
  SystemState& sys() { return f.app.sys; }
};

// Each case puts the state together by hand on new cards and names texts that must and must not be
// drawn. The hidden lists matter as much as the shown ones: they prove that one state's buttons
// give way to the next state's.
TEST(UpdatesCardFrames, EveryState) {
  // Two binary megabytes, so that half of it reads as 1.0 MB of 2.0 MB.
  const ReleaseAsset deck{"vtl-deck", "https://h.example/d/vtl-deck", 2 * 1024 * 1024, {}};
  struct Case {
    const char* what;
    std::function<void(SettingsCards&)> setup;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
  };
  const std::vector<Case> cases = {
      {"no release", [](SettingsCards&) {},
       {"updates", "v0.7.7", "check", update_source_label(builtin_update_source()), "empty keeps the built-in source"},
       {"download update", "up to date", "checking releases…"}},
      {"checking with an error",
       [](SettingsCards& c) {
         c.sys().update_check_running = true;
         c.sys().update_error = "h · o/r: HTTP 500: x";
       },
       {"checking releases…", "h · o/r: HTTP 500: x"}, {}},
      {"bad source",
       [](SettingsCards& c) { c.f.app.config.update_remote = "https://h.example/o"; },
       {"the address does not fit: нужен адрес вида https://хост/владелец/репозиторий: https://h.example/o"},
       {"empty keeps the built-in source"}},
      {"newer",
       [&](SettingsCards& c) {
         c.sys().found_release = release("0.8.0", true, {deck});
         // 500 letters pass the limit of 420; the count below expects 419 of them, with the
         // ellipsis as the last character.
         c.sys().found_release->notes = std::string(500, 'Q');
       },
       {"0.7.7 → 0.8.0", "2026-11-30", "download update", "release page", "QQQ…"},
       {"up to date", "install", "downloading"}},
      {"downloading",
       [&](SettingsCards& c) {
         c.sys().found_release = release("0.8.0", true, {deck});
         c.sys().update_downloading = true;
         c.sys().download_total = deck.size;
         // The card reads the progress from this shared counter, not from a message: 1048576 of
         // 2097152 bytes is 50%.
         c.sys().download_counter->store(deck.size / 2);
       },
       {"downloading", "50% · 1.0 MB of 2.0 MB"}, {"download update", "release page"}},
      {"up to date with an earlier download",
       [](SettingsCards& c) {
         // A finished download is offered by its own path, so it stays installable even when the
         // found release is not newer.
         c.sys().found_release = release("0.7.7", false);
         c.sys().downloaded_update_path = "/data/updates/vtl-deck";
       },
       {"up to date", "the update is downloaded and ready to install", "/data/updates/vtl-deck", "install",
        "open folder"},
       {"download update", "0.7.7 → 0.7.7"}},
      {"installed",
       [&](SettingsCards& c) {
         c.sys().found_release = release("0.8.0", true, {deck});
         c.sys().downloaded_update_path = "/data/updates/vtl-deck";
         // With both a downloaded path and this flag set, the flag wins, and the card offers the
         // restart instead of the install.
         c.sys().update_installed = true;
       },
       {"the update is installed — only a restart is left", "restart"}, {"ready to install", "open folder"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsCards cards;
    c.setup(cards);
    // The second frame is the one looked at, after sizes have been measured in the first.
    cards.frames(2);
    for (const std::string& t : c.shown) EXPECT_TRUE(cards.shows(t)) << "missing: " << t;
    for (const std::string& t : c.hidden) EXPECT_FALSE(cards.shows(t)) << "unexpected: " << t;
    if (cards.sys().found_release && !cards.sys().found_release->notes.empty()) {
      EXPECT_EQ(cards.drawn_count(U'Q'), 419u) << "notes end at 420 characters with the ellipsis";
    }
  }
}

// Follows one update through the card: press, recorded job, result fed in by hand, next press. No
// file is fetched or replaced here, so the paths need not exist.
TEST(UpdatesCardTaps, DownloadInstallAndCheck) {
  SettingsCards cards;
  auto& jobs = *cards.f.jobs;
  cards.f.app.config.update_remote = "https://127.0.0.1:9/o/r";
  // The wanted file comes last, behind the daemon and an archive whose name begins the same way,
  // so taking the first asset or matching by prefix would pick wrongly.
  cards.sys().found_release = release("0.8.0", true,
                                      {{"vtl-daemon", "https://127.0.0.1:9/d/vtl-daemon", 5, {}},
                                       {"vtl-deck.tar.gz", "https://127.0.0.1:9/d/vtl-deck.tar.gz", 6, {}},
                                       {"vtl-deck", "https://127.0.0.1:9/d/vtl-deck", 7, {}}});
  // Left over from an earlier update; starting a new download has to clear it, or the card would
  // go on offering a restart.
  cards.sys().update_installed = true;
  cards.frames(2);
  cards.tap("download update");
  ASSERT_EQ(jobs.downloads.size(), 1u);
  EXPECT_EQ(jobs.downloads[0].asset.name, "vtl-deck") << "no archive";
  EXPECT_EQ(jobs.downloads[0].host, "127.0.0.1:9");
  EXPECT_EQ(jobs.downloads[0].folder, data_dir() / "updates");
  EXPECT_TRUE(cards.sys().update_downloading);
  EXPECT_EQ(cards.sys().download_total, 7u);
  EXPECT_FALSE(cards.sys().update_installed);
  // Called directly, because the card shows no download button while a download runs.
  start_update_download(cards.f.app, cards.f.clock.now());
  EXPECT_EQ(jobs.downloads.size(), 1u) << "one download at a time";

  // Plays the end of the download job. The message carries the release the file belongs to, which
  // the install needs later.
  cards.f.apply(JobMsg::UpdateDownloaded{std::string("/u/vtl-deck"), "0.8.0"});
  EXPECT_EQ(cards.f.app.toast->text, "update downloaded");
  // From here the found release and the downloaded file disagree. The install must ask for 0.8.0:
  // the trial start compares the program's own words with that version and would refuse the file
  // under 0.8.1.
  cards.sys().found_release = release("0.8.1", true);  // a later check found another
  cards.frames(1);
  cards.tap("install");
  cards.tap("install");
  ASSERT_EQ(jobs.installs.size(), 1u) << "presses during an install are ignored";
  EXPECT_EQ(jobs.installs[0].downloaded, "/u/vtl-deck");
  EXPECT_EQ(jobs.installs[0].version, "0.8.0") << "the file must name the release it was downloaded from";
  EXPECT_EQ(jobs.installs[0].lang, UiLang::English);
  // The job's error reaches the toast word for word, and the installed flag stays down so that no
  // restart is offered.
  cards.f.apply(JobMsg::UpdateInstalled{err("скопировать: no space")});
  EXPECT_EQ(cards.f.app.toast->text, "скопировать: no space");
  EXPECT_FALSE(cards.sys().update_installed);

  cards.f.app.config.update_remote = "not an address";
  cards.frames(1);
  // The button for checking falls back to the built-in source when the address does not fit.
  // Leaving the address field, tested below, starts no check in that case.
  cards.tap("##updates-check");
  ASSERT_EQ(jobs.update_sources.size(), 1u);
  EXPECT_EQ(jobs.update_sources[0], builtin_update_source());
}

// The release is newer, so the button is drawn although there is nothing for the deck to fetch.
// The press must end in a toast and leave the downloading flag down, since no job would ever come
// back to clear it.
TEST(UpdatesCardTaps, NoDeckFileInTheRelease) {
  SettingsCards cards;
  cards.sys().found_release = release("0.8.0", true, {{"vtl-daemon", "https://h/d", 5, {}}});
  cards.frames(2);
  cards.tap("download update");
  EXPECT_TRUE(cards.f.jobs->downloads.empty());
  EXPECT_FALSE(cards.sys().update_downloading);
  EXPECT_EQ(cards.f.app.toast->text, "no deck file in the release");
}

TEST(UpdatesCardSource, EditingClearsLeavingSavesAndChecks) {
  SettingsCards cards;
  cards.sys().found_release = release("0.8.0", true);
  cards.sys().update_error = "old";
  cards.frames(2);
  // The rectangle is taken once and used for all later clicks, so the field has to stay in place
  // while the notes around it change.
  const auto field = control_rect("##update-remote");
  ASSERT_TRUE(field);
  const ImVec2 away(1200, 1350);
  // A click on an empty spot takes the focus from the field; the extra frame lets the card act on
  // that.
  auto leave = [&] {
    cards.ui.click(away, cards.drawer());
    cards.frames(1);
  };

  cards.ui.click(field->GetCenter(), cards.drawer());
  cards.ui.text("h/o");
  cards.frames(1);
  EXPECT_EQ(cards.f.app.config.update_remote, "h/o");
  EXPECT_FALSE(cards.sys().found_release) << "an edit drops the shown release";
  EXPECT_TRUE(cards.sys().update_error.empty());
  EXPECT_TRUE(cards.shows("the address does not fit"));
  leave();
  // The address is saved even though it does not fit; only the check is held back.
  EXPECT_EQ(cards.f.saves.size(), 1u);
  EXPECT_TRUE(cards.f.jobs->update_sources.empty()) << "no check for an address that does not fit";

  // The click lands to the right of the short text, which puts the cursor at its end. The typed
  // "/r" therefore completes "h/o" to "h/o/r", and an address without a scheme gets https.
  cards.ui.click(field->GetCenter(), cards.drawer());
  cards.ui.text("/r");
  cards.frames(1);
  leave();
  EXPECT_EQ(cards.f.saves.size(), 2u);
  ASSERT_EQ(cards.f.jobs->update_sources.size(), 1u);
  EXPECT_EQ(cards.f.jobs->update_sources[0].base, "https://h");
  // Answers the running check, so that the next one is not turned away as a second at the same
  // time.
  cards.f.apply(JobMsg::UpdateCheck{err("x")});

  cards.ui.click(field->GetCenter(), cards.drawer());
  leave();
  EXPECT_EQ(cards.f.saves.size(), 3u);
  EXPECT_EQ(cards.f.jobs->update_sources.size(), 2u) << "also without a change";
}

// Goes through the components card in one sitting: collapsed, expanded, a failed install, a good
// one, then collapsed again. The steps share one state, so their order matters.
TEST(ComponentsRows, ShowInstallAndResult) {
  SettingsCards cards;
  // One of three is marked as found, which gives the 1/3 in the header.
  cards.sys().components = {{"player", "/usr/bin/pw-play", true}, {"parec", "", false}, {"grim", "", false}};
  cards.frames(2);
  EXPECT_TRUE(cards.shows("deck components"));
  EXPECT_TRUE(cards.shows("1/3"));
  EXPECT_TRUE(cards.shows("some are missing — open the list to install them."));
  EXPECT_FALSE(cards.shows("the computer's sound"));

  cards.tap("details");
  EXPECT_TRUE(cards.sys().components_expanded);
  for (const char* t : {"hide", "the computer's sound", "/usr/bin/pw-play", "the deck's sound to the computer",
                        "screenshots", "install the missing ones",
                        "on SteamOS the root is opened for the install and closed again by itself."})
    EXPECT_TRUE(cards.shows(t)) << t;
  EXPECT_FALSE(cards.shows("some are missing"));

  const auto field = control_rect("##admin-password");
  ASSERT_TRUE(field);
  cards.ui.click(field->GetCenter(), cards.drawer());
  cards.ui.text("hunter2");
  cards.frames(1);
  EXPECT_FALSE(cards.shows("hunter2")) << "the field is masked";
  cards.tap("install the missing ones");
  ASSERT_EQ(cards.f.jobs->component_installs.size(), 1u);
  // Only the missing ones are passed on, in the order of the list; the player that was found is
  // left out.
  EXPECT_EQ(cards.f.jobs->component_installs[0].missing, (std::vector<std::string>{"parec", "grim"}));
  EXPECT_EQ(cards.f.jobs->component_installs[0].password, "hunter2");
  EXPECT_TRUE(cards.sys().components_installing);
  cards.frames(1);
  EXPECT_TRUE(cards.shows("installing…"));

  // A failure keeps the password for another try, while the success after it wipes it from the
  // state.
  cards.f.apply(JobMsg::ComponentsInstalled{err("Sorry, try again.")});
  EXPECT_EQ(cards.sys().admin_password, "hunter2") << "kept for another try";
  cards.f.apply(JobMsg::ComponentsInstalled{std::string(500, 'Q')});
  EXPECT_TRUE(cards.sys().admin_password.empty());
  EXPECT_EQ(cards.f.app.toast->text, "the components are installed");
  // The three rows set by hand are replaced by the single one the new check reports, and that one
  // is in place.
  EXPECT_EQ(cards.sys().components.size(), 1u) << "checked again after the install";
  cards.frames(1);
  EXPECT_TRUE(cards.shows("QQQ…"));
  EXPECT_EQ(cards.drawn_count(U'Q'), 419u);

  // Nothing is missing now: the button stays and says so.
  ASSERT_TRUE(cards.shows("install the missing ones"));
  EXPECT_TRUE(cards.shows("on SteamOS the root is opened for the install and closed again by itself."));
  cards.tap("install the missing ones");
  // The count is still the one from the first install: this press started no job.
  EXPECT_EQ(cards.f.jobs->component_installs.size(), 1u);
  EXPECT_EQ(cards.f.app.toast->text, "every component is in place");

  cards.tap("hide");
  EXPECT_FALSE(cards.sys().components_expanded);
  EXPECT_FALSE(cards.shows("install the missing ones"));
  EXPECT_TRUE(cards.shows("QQQ…")) << "the last output shows collapsed too";
  EXPECT_EQ(cards.drawn_count(U'Q'), 419u);
}

// Draws the cards in states chosen to bring out as many texts as possible and fails on each phrase
// reported without a translation. The states need not make sense as a whole, such as a check and a
// download at once, since only the wording counts.
TEST(SettingsCardsUkrainian, NothingMissing) {
  // Turns on the report of missing phrases to stderr; it has to be set before anything is
  // translated.
  test::ScopedEnv report("VTL_UK_MISSING", "1");
  ::testing::internal::CaptureStderr();
  const ReleaseAsset deck{"vtl-deck", "https://h.example/d/vtl-deck", 2048, {}};
  const std::vector<std::function<void(SettingsCards&)>> states = {
      [](SettingsCards& c) { c.f.app.config.update_remote = "h/o"; },
      [&](SettingsCards& c) {
        c.sys().update_check_running = true;
        c.sys().found_release = release("0.8.0", true, {deck});
        c.sys().update_downloading = true;
        c.sys().download_total = 2048;
        // Brings out the remaining time, which a transfer without a measured rate would not show.
        c.sys().download_rate.eta_shown = true;
        c.sys().components_expanded = true;
        c.sys().components_installing = true;
        c.sys().components = {{"player", "", false}, {"parec", "", false}, {"playerctl", "", false},
                              {"wtype", "", false},  {"xdotool", "", false}, {"grim", "", false}};
      },
      [&](SettingsCards& c) {
        c.sys().found_release = release("0.8.0", true, {deck});
        c.sys().downloaded_update_path = "/u/vtl-deck";
        c.sys().components_expanded = true;
        // These results and the start after them are here for the texts of their toasts, which the
        // drawing alone would not bring up.
        c.f.apply(JobMsg::UpdateCheck{release("0.8.0", true)});
        c.f.apply(JobMsg::UpdateDownloaded{std::string("/u/vtl-deck")});
        c.f.apply(JobMsg::ComponentsInstalled{std::string("ok")});
        start_components_install(c.f.app, c.f.clock.now());
      },
      [](SettingsCards& c) {
        c.sys().found_release = release("0.7.7", false);
        c.sys().downloaded_update_path = "/u/vtl-deck";
        c.sys().update_installed = true;
        // This release has no files, so the start ends in the toast about a missing deck file.
        start_update_download(c.f.app, c.f.clock.now());
      },
      [](SettingsCards& c) {
        c.sys().found_release = release("0.8.0", true);
        // The folder lives only as long as this function. That is enough, because install_update
        // finishes before it returns, and just its message is drawn later.
        test::TempDir dir;
        test::write_file(dir / "vtl-deck", "old program");
        test::write_file(dir / "new", "not a program");
        c.sys().downloaded_update_path = (dir / "new").string();
        c.f.apply(JobMsg::UpdateInstalled{
            install_update(dir / "new", dir / "vtl-deck", TrialStart{"0.8.0", UiLang::Ukrainian})});
      },
  };
  for (const auto& setup : states) {
    SettingsCards cards;
    // Has to come before the setup, as the results applied there are put into words at once.
    cards.f.app.lang = UiLang::Ukrainian;
    setup(cards);
    cards.frames(2);
  }
  // The capture ends only after all states are drawn. Other output on stderr is ignored; only the
  // translator's lines count as failures.
  std::istringstream err(::testing::internal::GetCapturedStderr());
  for (std::string line; std::getline(err, line);)
    if (line.starts_with("uk: no translation for ")) ADD_FAILURE() << line;
}

// The real job threads against a TLS release host.
class UpdateJobsLive : public ::testing::Test {
 protected:
  UpdateJobsLive() {
    f.app.lang = UiLang::English;
    // Swaps the recorder for the real job threads. They answer into the app's own channel, where
    // apply_next_job_result picks the results up, and they are given the test's authority so that
    // the host's certificate is accepted.
    f.app.jobs = make_thread_jobs(f.app.job_tx, UpdateHttp{ca.ca_file().string()});
    f.app.config.update_remote = host.base() + "/o/r";
  }
  // The order of these members matters. The home is replaced before the app is built, the
  // authority exists before the host that takes its address, and the app, being last, goes first
  // at the end, while its host is still there.
  test::TempHome home;
  test::TestCa ca;
  test::ReleaseHost host{&ca};
  test::AppFixture f;
};

// One update from the check to the replaced file, each step waiting for its job's result before
// the next one begins.
TEST_F(UpdateJobsLive, CheckDownloadInstall) {
  std::string body = "#!/bin/sh\necho 'vtl-deck 0.9.1'\nexit 0\n";
  // Padded with comment signs to exactly the 70000 bytes the feed announces. The script exits
  // before the padding, so the file still starts, names 0.9.1 and passes the trial.
  body.resize(70000, '#');
  host.feed(R"([{"tag_name":"v0.9.1","assets":[{"name":"vtl-deck","size":70000,"browser_download_url":")" +
            host.url("/d/vtl-deck") + R"("}]}])");
  host.put("/d/vtl-deck", test::HostedFile{body});

  start_update_check(f.app);
  test::apply_next_job_result(f);
  ASSERT_TRUE(f.app.sys.found_release) << f.app.sys.update_error;
  EXPECT_EQ(f.app.toast->text, "update available 0.9.1 · current 0.7.7");
  f.app.toast.reset();
  // The same release is found a second time; only the first find may raise the toast.
  start_update_check(f.app);
  test::apply_next_job_result(f);
  EXPECT_FALSE(f.app.toast) << "once per run";

  start_update_download(f.app, f.clock.now());
  test::apply_next_job_result(f);
  EXPECT_EQ(f.app.sys.downloaded_update_path, (data_dir() / "updates/vtl-deck").string());
  // The counter ends at the full size, so the card's progress would finish at 100%.
  EXPECT_EQ(f.app.sys.download_counter->load(), body.size());

  test::TempDir bin;
  test::write_file(bin / "vtl-deck.AppImage", "old");
  test::ScopedEnv appimage("APPIMAGE", (bin / "vtl-deck.AppImage").string());
  start_update_install(f.app, f.clock.now());
  test::apply_next_job_result(f);
  EXPECT_TRUE(f.app.sys.update_installed) << f.app.toast->text;
  EXPECT_EQ(test::read_file(bin / "vtl-deck.AppImage"), body);
  // The backup takes .old in place of the .AppImage ending, not after it.
  EXPECT_EQ(test::read_file(bin / "vtl-deck.old"), "old");

  // From now on the host answers with an empty list, which counts as an error and not as being up
  // to date.
  host.put("/api/v1/repos/o/r/releases", test::HostedFile{"[]"});
  start_update_check(f.app);
  test::apply_next_job_result(f);
  EXPECT_EQ(f.app.sys.update_error, "на " + host.host() + " · o/r пока нет релизов");
  EXPECT_TRUE(f.app.sys.found_release) << "a failed check keeps the release";
}

// The new file is started once before it replaces the program file; only
// one that ends well and names the release is installed, and only then is a
// restart offered.
TEST(UpdateTrialStart, OnlyAFileThatStartsAndNamesTheReleaseIsInstalled) {
  test::TempDir dir;
  const fs::path bin = dir / "bin", target = bin / "vtl-deck", downloaded = dir / "vtl-deck-0.8.0";
  // The trial runs a copy in the target's own folder, so the system's and the loader's messages
  // name this path and not the downloaded one.
  const fs::path beside = bin / ".vtl-deck.new", child = dir / "child";
  fs::create_directories(bin);
  // The text the dynamic loader prints when a library is missing, built with the path the trial
  // will run.
  const std::string loader = beside.string() +
                             ": error while loading shared libraries: libsodium.so.23: cannot open shared object "
                             "file: No such file or directory";
  const std::string installed = "обновление установлено: " + target.string() + " (перезапустите приложение)";
  struct Case {
    const char* what;
    std::string file;
    std::string toast;
    // Only the hanging case shortens this, so that the test waits one second rather than the full
    // limit.
    std::chrono::milliseconds limit = kTrialStartLimit;
  };
  // Each toast shows where its reason comes from: the first line of stderr and not the second, the
  // exit status when nothing was printed, the printed line when the version is another, the time
  // limit, or the system's refusal to run the file.
  const std::vector<Case> cases = {
      {"good", "#!/bin/sh\necho 'vtl-deck 0.8.0'\n", installed},
      {"loader error", "#!/bin/sh\necho '" + loader + "' >&2\necho 'and more' >&2\nexit 127\n", "restart: " + loader},
      {"status alone", "#!/bin/sh\nexit 3\n", "restart: " + beside.string() + ": код 3"},
      {"another version", "#!/bin/sh\necho 'vtl-deck 0.7.7'\n", "restart: vtl-deck 0.7.7"},
      {"hangs with a child", "#!/bin/sh\nsleep 60 &\necho $! > '" + child.string() + "'\nwait\n",
       "restart: " + beside.string() + ": время ожидания истекло", 1000ms},
      {"not executable", "<html>502 Bad Gateway</html>\n", "restart: " + beside.string() + ": Exec format error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the old program again, as the first one replaces it. The modes are
    // chosen to tell results apart: 0750 stays only if the target was not touched, and 0644 shows
    // that the install itself makes the file executable.
    test::write_file(target, "old program");
    fs::permissions(target, fs::perms(0750));
    test::write_file(downloaded, c.file);
    fs::permissions(downloaded, fs::perms(0644));
    SettingsCards cards;
    cards.sys().found_release = release("0.8.0", true);
    cards.sys().downloaded_update_path = downloaded.string();
    // The install runs here in the test's thread, and its result travels in the same message a job
    // would send, so the toast and the card are checked together with the file.
    cards.f.apply(JobMsg::UpdateInstalled{install_update(downloaded, target, TrialStart{"0.8.0", UiLang::English, c.limit})});
    cards.frames(2);
    ASSERT_TRUE(cards.f.app.toast);
    EXPECT_EQ(cards.f.app.toast->text, c.toast);
    const bool good = c.toast == installed;
    EXPECT_EQ(cards.f.app.toast->kind, good ? ToastKind::Info : ToastKind::Error);
    EXPECT_EQ(cards.shows("the update is installed — only a restart is left"), good);
    EXPECT_EQ(cards.shows("the update is downloaded and ready to install"), !good) << "no restart is offered";
    EXPECT_EQ(test::read_file(target), good ? c.file : "old program");
    EXPECT_EQ(mode_of(target), good ? 0755u : 0750u);
    EXPECT_FALSE(fs::exists(beside)) << "the trial copy is removed";
  }
  // The time limit ended the whole group, the child it started too.
  const std::string pid = test::read_file(child);
  ASSERT_FALSE(pid.empty());
  const fs::path stat = "/proc/" + std::string(trim(pid)) + "/stat";
  auto gone = [&] {
    const std::string line = test::read_file(stat);
    // The state letter follows the program's name in brackets. The name may itself hold brackets
    // and spaces, so the last closing one is searched for, and the letter sits two characters on.
    // Z is a process that has ended but was not yet collected, which counts as gone.
    const auto state = line.rfind(") ");
    return line.empty() || (state != std::string::npos && line[state + 2] == 'Z');
  };
  // The end of the process may show a little late, so it is looked for up to 10 seconds.
  for (int i = 0; i < 1000 && !gone(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(gone()) << "the child of the hung file still runs";
}

// The release bundle's layout, no AppImage: the program in its folder, the
// libraries in lib/ beside it. The app's own update road, run from there,
// replaces the running program's file, so that the system names the running
// file "(deleted)" at the restart, which still starts the installed file.
TEST(UpdateRoad, TheBundlesProgramIsReplacedAndRestartsIntoTheNewFile) {
  test::TempHome home;
  test::TestCa ca;
  test::ReleaseHost host{&ca};
  test::TempDir dir;
  const fs::path folder = dir / "vtl-deck-0.7.7";
  const fs::path program = folder / "vtl-deck";
  const fs::path marker = dir / "restarted";
  fs::create_directories(folder / "lib");
  test::write_file(folder / "lib/libzip.so.4", "bundled library");
  // The update runs in a process of its own, since it has to replace the file it is running from
  // and then end itself. Copying the file keeps its permissions, so it can be started.
  fs::copy_file(VTL_UPDATE_PROBE, program);
  // Read before the run, to be compared with the backup once the name holds the new program.
  const std::string probe = test::read_file(program);
  // Asked for its version, as in the trial, it answers and ends without touching the marker.
  // Started any other way it writes its path and its number of arguments, so the marker proves the
  // restart and not the trial.
  const std::string fresh = "#!/bin/sh\n[ \"$1\" = --version ] && exec echo 'vtl-deck 0.8.0'\necho \"$0 $#\" > '" +
                            marker.string() + "'\n";
  host.feed(R"([{"tag_name":"v0.8.0","assets":[{"name":"vtl-deck","size":)" + std::to_string(fresh.size()) +
            R"(,"browser_download_url":")" + host.url("/d/vtl-deck") + R"("}]}])");
  host.put("/d/vtl-deck", test::HostedFile{fresh});

  // Removed rather than left as it is: a value from the machine running the tests would send the
  // update to another file.
  test::ScopedEnv appimage("APPIMAGE", std::nullopt);
  const ProcessOutcome run = run_program(program.string(), {host.base() + "/o/r", ca.ca_file().string()},
                                         RunOptions{.timeout = std::chrono::seconds(60)});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The lines follow the road in order. Linux adds "(deleted)" to the running file's name once
  // that name leads to another file; no file is called that, so the restart has to go by the name
  // without it.
  EXPECT_EQ(run.out, "target: " + program.string() + "\n" +
                         "check: update available 0.8.0 · current 0.7.7\n" +
                         "download: update downloaded\n" +
                         "install: обновление установлено: " + program.string() + " (перезапустите приложение)\n" +
                         "running: " + program.string() + " (deleted)\n");
  EXPECT_EQ(test::read_file(program), fresh);
  EXPECT_EQ(mode_of(program), 0755u);
  EXPECT_EQ(test::read_file(folder / "vtl-deck.old"), probe) << "the program that ran is the backup";
  EXPECT_EQ(test::read_file(folder / "lib/libzip.so.4"), "bundled library") << "the libraries stay";
  // The restarted program outlives the probe and is not waited for, so the marker is looked for up
  // to 10 seconds.
  for (int i = 0; i < 1000 && test::read_file(marker).empty(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(test::read_file(marker), program.string() + " 0\n") << "the restart started the installed file";
}

// Covers both ends of a restart: the good one, which never returns, and the failed one, which
// returns and leaves a toast.
TEST(UpdateRestart, StartsTheProgramFileAndEnds) {
  test::TempHome home;
  test::TempDir dir;
  const auto marker = dir / "started";
  test::write_file(dir / "app", "#!/bin/sh\necho \"$#\" > '" + marker.string() + "'\n");
  fs::permissions(dir / "app", fs::perms(0755));
  test::ScopedEnv appimage("APPIMAGE", (dir / "app").string());
  test::AppFixture f;
  f.app.lang = UiLang::English;
  // A restart that works ends the process calling it, so it is tried in a child and the test reads
  // the exit status. 0 comes from the restart, 3 only if the call returned.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    restart_after_update(f.app, f.clock.now());
    // Leaves without running destructors; otherwise the child would delete the temporary folders
    // the parent still uses.
    std::_Exit(3);  // still running: the restart failed
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The program was started by the child that is now gone, so only its marker can be waited for,
  // up to 5 seconds.
  for (int i = 0; i < 500 && !fs::exists(marker); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(test::read_file(marker), "0\n") << "started with no arguments";

  // Without the execute permission the start fails, so this call can be made in the test's own
  // process and returns.
  fs::permissions(dir / "app", fs::perms(0644));
  restart_after_update(f.app, f.clock.now());
  ASSERT_TRUE(f.app.toast);
  EXPECT_TRUE(f.app.toast->text.starts_with("restart: ")) << f.app.toast->text;
  // The child saved in its own copy of memory, so the one save counted here belongs to the failed
  // restart.
  EXPECT_EQ(f.saves.size(), 1u) << "saved before the start";
}

}  // namespace
}  // namespace vtl
