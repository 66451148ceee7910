// End to end in the real app under SDL's offscreen driver: the settings
// page finds a newer release on a loopback TLS host, downloads the deck's
// file, installs it over $APPIMAGE and restarts into it. The app runs in a
// child process, since a restart ends the process that asks for it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "config/config_json.hpp"
#include "pages/page_kit.hpp"
#include "support/release_host.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"
#include "util/paths.hpp"
#include "util/digest.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string hex_sha256(std::string_view bytes) { return hex_digest(sha256(bytes)); }

// The child's whole run: the release host, then the app. Its exit status
// says how far it came (0: restarted; 2: the host could not be set up).
int run_app(const std::string& fresh) {
  test::TestCa ca;
  test::ReleaseHost host(&ca);
  const std::string sum = hex_sha256(fresh);
  host.feed(R"([{"tag_name":"v9.0.0","assets":[)"
            R"({"name":"vtl-deck-x86_64.AppImage.sha256","browser_download_url":")" +
            host.url("/d/sum") + R"("},{"name":"vtl-deck-x86_64.AppImage","browser_download_url":")" +
            host.url("/d/app") + R"("}]}])");
  host.put("/d/app", test::HostedFile{fresh});
  host.put("/d/sum", test::HostedFile{sum + "  vtl-deck-x86_64.AppImage\n"});

  DeckConfig config = default_deck_config();
  config.lang = "en";
  config.last_page = "settings";
  config.style.animations = false;
  config.update_remote = host.base() + "/o/r";
  // Without a computer the app opens on the computers page.
  config.hosts.push_back(HostConfig{.id = "pc1", .name = "studio", .url = "http://127.0.0.1:9", .token = "t"});
  test::Script script;
  std::string seen;  // for the report of a run that got stuck
  // The first tap after a toast has come and gone is sometimes lost in this
  // offscreen run; a button that shows no effect after a second is tapped again.
  auto tapped_again = [&script, &seen](const char* label, std::function<bool(DeckApp&)> done) {
    return [&script, &seen, label, done, frames = 0](DeckApp& app) mutable {
      if (done(app)) return true;
      if (++frames % 60 == 0 && control_rect(label)) {
        seen += std::string("(again: ") + label + ")";
        script.tap(label);
      }
      return false;
    };
  };
  // A toast over the button would take the tap: each step waits for it to go.
  auto when = [](std::function<bool(DeckApp&)> state, const char* label) {
    return [state, view = test::scrolled_into_view(label)](DeckApp& app) mutable {
      return state(app) && !app.toast && view(app);
    };
  };
  script.steps = {
      {"a newer release", when([](DeckApp& a) { return a.sys.found_release && a.sys.found_release->newer; },
                               "download update"),
       [&](DeckApp&) { script.tap("download update"); }},
      {"downloaded", when([](DeckApp& a) { return !a.sys.downloaded_update_path.empty(); }, "install"),
       [&](DeckApp&) { script.tap("install"); }},
      {"install started", tapped_again("install", [](DeckApp& a) { return a.sys.update_installing || a.sys.update_installed; }),
       [](DeckApp&) {}},
      {"installed", when([](DeckApp& a) { return a.sys.update_installed; }, "restart"),
       [&](DeckApp&) {
         if (host.hits("/d/sum") != 1) std::_Exit(3);  // the checksum was not fetched
         script.tap("restart");
       }},
      {"the process ends", tapped_again("restart", [](DeckApp&) { return false; }), [](DeckApp&) {}},
  };
  DeckRunHooks hooks;
  hooks.started = [&](DeckApp& app) { app.jobs = make_thread_jobs(app.job_tx, UpdateHttp{ca.ca_file().string()}); };
  hooks.frame_done = [&](DeckApp& app) {
    script.frame(app);
    if (app.toast && seen.find(app.toast->text) == std::string::npos) seen += app.toast->text + " | ";
  };
  run_deck(WindowOptions{}, config, hooks);
  std::fprintf(stderr, "stuck at: %s; toasts: %s\n", script.stuck_at(), seen.c_str());
  return 10 + static_cast<int>(script.next);
}

TEST(UpdateEndToEnd, SettingsPageDownloadInstallRestart) {
  test::TempHome home;
  test::TempDir dir;
  const fs::path program = dir / "vtl-deck.AppImage";
  const fs::path marker = dir / "restarted";
  test::write_file(program, "#!/bin/sh\nexit 0\n");
  fs::permissions(program, fs::perms(0755));
  const std::string fresh =
      "#!/bin/sh\n[ \"$1\" = --version ] && exec echo 'vtl-deck 9.0.0'\necho new > '" + marker.string() + "'\n";
  test::ScopedEnv appimage("APPIMAGE", program.string());

  // Forked before any thread exists; the host and the app live in the child.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) std::_Exit(run_app(fresh));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "exit status " << WEXITSTATUS(status) << " (10 + the step it was stuck at)";

  for (int i = 0; i < 500 && !fs::exists(marker); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(test::read_file(marker), "new\n") << "the restart started the installed file";
  EXPECT_EQ(test::read_file(program), fresh);
  EXPECT_EQ(test::read_file(dir / "vtl-deck.old"), "#!/bin/sh\nexit 0\n");
  EXPECT_EQ(test::read_file(data_dir() / "updates/vtl-deck-x86_64.AppImage"), fresh);
  auto saved = read_deck_config(test::read_file(deck_config_path()));
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_TRUE(saved->update_remote.ends_with("/o/r")) << "saved before the restart";
}

}  // namespace
}  // namespace vtl
