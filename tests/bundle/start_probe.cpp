// The programs the app starts, started by the app's own code in a process
// the test starts with an environment of its choosing, as Steam starts the
// app. VTL_PROBE_FOLDER in it names a folder with bin/ (stand-ins, also on
// PATH, that record their environment in records/). With "run" it names
// the window for SDL and changes a given variable, as the app may, then
// starts the sound player, parec, pacman through sudo, the system
// opener and, last, the restart of this very program. Started without
// arguments (the restart), it records its own environment. One line per
// starter on standard output; exit status 0 when each started.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "api/daemon_client.hpp"
#include "app/window.hpp"
#include "audio/deck_sound_share.hpp"
#include "audio/player.hpp"
#include "sys/admin.hpp"
#include "update/update_jobs.hpp"
#include "util/process.hpp"

namespace fs = std::filesystem;

namespace {

fs::path folder() {
  const char* given = std::getenv("VTL_PROBE_FOLDER");
  return given ? fs::path(given) : fs::path();
}

// The stand-ins are ended with their owner; each records first.
void wait_for(const fs::path& file) {
  for (int i = 0; i < 1000 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

template <class R>
bool report(const char* starter, const R& result) {
  std::printf("%s: %s\n", starter, result ? "started" : result.error().c_str());
  return result.ok();
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path records = folder() / "records";
  if (argc == 1) {
    std::ifstream in("/proc/self/environ", std::ios::binary);
    std::ofstream(records / "restart.env.part", std::ios::binary) << in.rdbuf();
    fs::rename(records / "restart.env.part", records / "restart.env");
    return 0;
  }
  if (argc != 2 || std::string(argv[1]) != "run") {
    std::fprintf(stderr, "usage: %s run\n", argv[0]);
    return 2;
  }
  vtl::name_app_for_sdl("vantilane");
  ::setenv("LD_LIBRARY_PATH", "/changed/later", 1);
  bool all = true;

  {
    const vtl::PlayerCommand cmd = vtl::choose_player(48000, vtl::find_executable);
    auto player = vtl::PlayerProcess::spawn(cmd.path.value_or(cmd.program), cmd.program, cmd.args);
    if (player) wait_for(records / (cmd.program + ".env"));
    all &= report("player", player);
  }
  {
    auto parec = vtl::start_deck_sound_capture(vtl::new_daemon_client("127.0.0.1:9", "token"));
    if (parec) wait_for(records / "parec.env");
    all &= report("parec", parec);
  }
  {
    const fs::path bin = folder() / "bin";
    auto installed = vtl::run_as_admin(vtl::UiLang::English, "password", bin / "pacman",
                                       vtl::install_arguments("pacman"), {bin});
    all &= report("sudo", installed);
  }
  all &= report("xdg-open", vtl::open_with_system("https://example.invalid/"));
  {
    auto target = vtl::update_target_path();
    all &= target ? report("restart", vtl::spawn_detached(target->string())) : report("restart", target);
  }
  return all ? 0 : 1;
}
