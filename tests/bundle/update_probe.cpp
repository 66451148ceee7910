// The update road as the settings page runs it, without the window, in a
// program put where the release bundle puts vtl-deck: the release check of
// the source given, the download of the deck's file, the install over this
// very program file and the restart, each by the app's own operation and
// job thread. One line per step on standard output: the program file, then
// the toast (or the error) each step ends with, and what the system names
// as the running file just before the restart. A restart that starts ends
// this process with status 0; any step that fails ends it with 1.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "app/deck_app.hpp"
#include "app/job_msg.hpp"
#include "config/config_json.hpp"
#include "sys/updates.hpp"
#include "update/update_jobs.hpp"

namespace {

using Clock = std::chrono::steady_clock;

void say(const char* step, const std::string& text) {
  std::printf("%s: %s\n", step, text.c_str());
  std::fflush(stdout);
}

// Applies the one result the started job sends, as the frame loop does.
bool apply_result(vtl::DeckApp& app, const char* step) {
  const auto until = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < until) {
    if (auto msg = app.job_rx.try_recv()) {
      app.toast.reset();
      vtl::apply_job_msg(app, std::move(*msg), Clock::now());
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  say(step, "no result in 60 s");
  return false;
}

std::string toast_text(const vtl::DeckApp& app) { return app.toast ? app.toast->text : std::string("no toast"); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <release source> <CA file>\n", argv[0]);
    return 2;
  }
  auto target = vtl::update_target_path();
  say("target", target ? target->string() : target.error());
  if (!target) return 1;

  vtl::DeckConfig config = vtl::default_deck_config();
  config.lang = "en";
  config.update_remote = argv[1];
  vtl::AppServices services = vtl::default_services();
  services.play_cue = nullptr;  // no sound player for a probe
  vtl::DeckApp app = vtl::make_deck_app(std::move(config), Clock::now(), std::move(services));
  app.lang = vtl::UiLang::English;
  app.jobs = vtl::make_thread_jobs(app.job_tx, vtl::UpdateHttp{argv[2]});

  vtl::start_update_check(app);
  if (!apply_result(app, "check")) return 1;
  const auto& found = app.sys.found_release;
  say("check", found ? (found->newer ? toast_text(app) : "not newer: " + found->version) : app.sys.update_error);
  if (!found || !found->newer) return 1;

  vtl::start_update_download(app, Clock::now());
  if (!apply_result(app, "download")) return 1;
  say("download", toast_text(app));
  if (app.sys.downloaded_update_path.empty()) return 1;

  vtl::start_update_install(app, Clock::now());
  if (!apply_result(app, "install")) return 1;
  say("install", toast_text(app));
  if (!app.sys.update_installed) return 1;

  std::error_code ec;
  say("running", std::filesystem::read_symlink("/proc/self/exe", ec).string());
  app.toast.reset();
  vtl::restart_after_update(app, Clock::now());
  say("restart", toast_text(app));
  return 1;
}
