// run_action on the UI thread: what it decides at once, and the one result
// each worker sends back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "binds/run_action.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/fake_daemon.hpp"
#include "support/fake_programs.hpp"
#include "support/loopback_http.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;

// Folds kind and words into one string so a single comparison checks both. An unset toast gives
// "", and a toast of a kind other than Error reads as "info: ".
std::string toast_of(const DeckApp& app) {
  if (!app.toast) return "";
  return (app.toast->kind == ToastKind::Error ? "error: " : "info: ") + app.toast->text;
}

// Every message that arrives within `limit`, then a short quiet spell to
// catch a second message from any worker.
std::vector<JobMsg> collect(AppFixture& f, std::size_t expected, std::chrono::milliseconds limit = 15s) {
  std::vector<JobMsg> out;
  const auto until = std::chrono::steady_clock::now() + limit;
  // Stops at the expected count or at the deadline, whichever comes first, and reports no failure
  // itself: a lost message shows up as a short vector, so callers must check the size or the
  // contents.
  while (out.size() < expected && std::chrono::steady_clock::now() < until) {
    if (auto m = f.app.job_rx.try_recv()) out.push_back(std::move(*m));
    else std::this_thread::sleep_for(5ms);
  }
  // With expected 0 the loop above does not run, so collect(f, 0, 0ms) comes down to this pause
  // and the drain after it: a stray worker message has 300 ms to appear.
  std::this_thread::sleep_for(300ms);
  while (auto m = f.app.job_rx.try_recv()) out.push_back(std::move(*m));
  return out;
}

// A message of another kind gives a text that matches no expectation, so the comparison in the
// test fails with readable words instead of an exception.
std::string text_of(const JobMsg& m) {
  const auto* t = std::get_if<JobMsg::TextResult>(&m.value);
  if (!t) return "not a text result";
  return t->result.ok() ? "ok: " + t->result.value() : "error: " + t->result.error();
}

DeckConfig without_computer() {
  DeckConfig c;
  c.last_page = "home";
  return c;
}

// The first launch case is wrong twice, with no computer and a blank target, and fixes the order
// of the checks: the missing computer is reported. The second shows that an ideographic space
// (U+3000) counts as blank too.
TEST(RunAction, DecidedOnTheUiThreadWithoutWorker) {
  struct Case {
    const char* what;
    bool with_computer;
    Action action;
    std::string toast;
    std::vector<SoundCue> cues;
  } cases[] = {
      {"none", true, Action::None{}, "", {}},
      {"launch without computer, blank target", false, Action::Launch{"  "}, "error: no computer", {SoundCue::Error}},
      {"launch blank target", true, Action::Launch{" \u3000 "}, "error: empty app name", {SoundCue::Error}},
      {"remote without computer", false, Action::Remote{"pc1", "lock"}, "error: no computer", {SoundCue::Error}},
      {"ha without computer", false, Action::Ha{{}, "light", "toggle", "", nullptr}, "error: no computer",
       {SoundCue::Error}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each case keeps the toast and the cues of one case out of the next.
    AppFixture f(c.with_computer ? AppFixture::with_host() : without_computer());
    f.app.lang = UiLang::English;
    run_action(f.app, c.action, f.clock.now());
    EXPECT_EQ(toast_of(f.app), c.toast);
    EXPECT_EQ(f.cues, c.cues);
    EXPECT_TRUE(collect(f, 0, 0ms).empty());
  }
}

// The name is matched without regard to outer spaces or case: " Timers " opens Page::Timers and is
// stored as "timers". An unknown name falls back to Home without a toast.
TEST(RunAction, PageActionSwitchesAtOnce) {
  AppFixture f;
  run_action(f.app, Action::Page{" Timers "}, f.clock.now());
  EXPECT_EQ(f.app.nav.page, Page::Timers);
  EXPECT_EQ(f.app.config.last_page, "timers");
  EXPECT_EQ(f.cues, std::vector<SoundCue>{SoundCue::Navigate});
  run_action(f.app, Action::Page{"no such page"}, f.clock.now());
  EXPECT_EQ(f.app.nav.page, Page::Home);
  EXPECT_FALSE(f.app.toast);
  EXPECT_TRUE(collect(f, 0, 0ms).empty());
}

// One fixture with a computer (the fake daemon), a loopback server and fake
// programs; every kind with a worker is started, several at once.
struct Busy : AppFixture {
  test::FakeDaemon daemon;
  test::LoopbackHttp server{test::ScriptedReply{200, "", {}, 200ms}};
  // Only fakes (and sh) on PATH: nothing real on the machine is touched.
  test::FakePrograms bin{test::FakePrograms::PathMode::Only};
  Busy() {
    std::filesystem::create_symlink("/bin/sh", bin.bin_dir() / "sh");
    // PATH holds nothing but this folder, so the head in the big-output test has to be linked in
    // by hand; echo and exit are built into the shell.
    for (const char* tool : {"head", "cat"}) std::filesystem::create_symlink(std::string("/usr/bin/") + tool, bin.bin_dir() / tool);
    app.config.hosts[0].url = daemon.base();
    app.config.hosts[0].token = "tok";
    // The token must equal the one put into hosts[0] above, since the daemon now requires it.
    daemon.require_token("tok");
    // The launch endpoint refuses, so a launch that still ends well got there by the fallback,
    // which costs a second request to the daemon.
    daemon.reply_json("POST", "/api/v1/apps/launch", R"({"error":"unknown app"})", 404);
    bin.add("wpctl", "exit 0", false);
    bin.add("playerctl", "exit 0", false);
    app.lang = UiLang::English;
  }
};

// The workers run side by side and finish in no fixed order, so the results are compared as
// multisets. These ignore order but keep duplicates: a text sent once or three times instead of
// twice fails the test.
TEST(RunAction, EachWorkerSendsExactlyOneTextResult) {
  Busy f;
  const Action actions[] = {
      Action::Shell{"echo hi"},
      Action::Volume{5},
      Action::Media{"play_pause"},
      Action::Launch{" calc.desktop "},
      Action::Remote{"no such computer", "lock"},
      Action::Ha{{}, "light", "toggle", "light.desk", nullptr},
      Action::Http{"post", f.server.url("/a"), {}, ""},
      Action::Http{"get", f.server.url("/b"), {}, ""},
      Action::Http{"get", "ftp://x", {}, ""},
  };
  for (int round = 0; round < 2; ++round)
    for (const auto& a : actions) run_action(f.app, a, f.clock.now());

  std::multiset<std::string> texts;
  // Nine actions in two rounds make 18 expected messages; a 19th that arrives during the quiet
  // spell would also end up in texts and break the comparison.
  for (const auto& m : collect(f, 2 * std::size(actions))) texts.insert(text_of(m));
  std::multiset<std::string> want;
  for (int round = 0; round < 2; ++round)
    want.insert({"ok: hi", "ok: volume +5%", "ok: media: play-pause", "ok: calc.desktop: started", "ok: пк: lock",
                 "ok: home assistant", "ok: post ok", "ok: get ok",
                 "error: ftp://x: адреса только http:// и https:// (проверьте подстановку {...})"});
  EXPECT_EQ(texts, want);
  // The remote action named no paired computer: it went to the active one.
  EXPECT_EQ(f.daemon.requests().size(), 2u * 4u);  // 2 × (launch, fallback, remote, ha)
  EXPECT_EQ(f.bin.calls("wpctl").size(), 2u);
}

TEST(RunAction, ShellAndLaunchSayTheyRunAndTheResultBecomesAToast) {
  Busy f;
  run_action(f.app, Action::Shell{"echo '  done  '"}, f.clock.now());
  EXPECT_EQ(toast_of(f.app), "info: running…");
  // Collecting takes the message off the queue without changing the app; the toast stays
  // "running…" until f.apply handles the message.
  auto msgs = collect(f, 1);
  ASSERT_EQ(msgs.size(), 1u);
  // Set to now so that the check after apply can show that the result itself moved the time back
  // by at least 5 s.
  f.app.link.status_requested_at = f.clock.now();
  f.apply(std::move(msgs[0]));
  EXPECT_EQ(toast_of(f.app), "info: done");
  EXPECT_LE(f.app.link.status_requested_at, f.clock.now() - 5s);  // the status poll is due

  f.app.toast.reset();
  f.daemon.reply_json("POST", "/api/v1/apps/launch", R"({"error":"unknown app"})", 404);
  // The daemon gives the same 404 as for " calc.desktop " in the test above, which still ended as
  // started; for "My App" the daemon's own words become the error.
  run_action(f.app, Action::Launch{"My App"}, f.clock.now());
  EXPECT_EQ(toast_of(f.app), "info: running…");
  msgs = collect(f, 1);
  ASSERT_EQ(msgs.size(), 1u);
  f.apply(std::move(msgs[0]));
  EXPECT_EQ(toast_of(f.app), "error: unknown app");
}

TEST(RunAction, HugeOddOutputStillEndsAsAToast) {
  Busy f;
  run_action(f.app, Action::Shell{"head -c 3000000 /dev/urandom; exit 0"}, f.clock.now());
  // INT32_MIN has no positive counterpart in 32 bits, so it is the step on which a plain negation
  // or absolute value would overflow.
  run_action(f.app, Action::Brightness{INT32_MIN}, f.clock.now());  // nothing installed for it
  auto msgs = collect(f, 2);
  ASSERT_EQ(msgs.size(), 2u);
  std::vector<std::string> texts;
  for (auto& m : msgs) {
    const auto* t = std::get_if<JobMsg::TextResult>(&m.value);
    ASSERT_TRUE(t);
    // The text is copied before apply, because t points into m and m is moved away on the next
    // line.
    texts.push_back(t->result.ok() ? t->result.value() : t->result.error());
    f.apply(std::move(m));
    EXPECT_TRUE(f.app.toast);
  }
  // The random output may sort either side of the fixed text.
  const auto fixed = std::find(texts.begin(), texts.end(), "no brightnessctl or light");
  ASSERT_NE(fixed, texts.end());
  texts.erase(fixed);
  // One text is left after the erase, the shell output: 3,000,000 random bytes have to come out as
  // valid UTF-8 of at most 120 characters.
  EXPECT_LE(utf8_length(texts[0]), 120u);
  EXPECT_TRUE(is_valid_utf8(texts[0]));
}

}  // namespace
}  // namespace vtl
