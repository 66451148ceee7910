// What the app hands to the programs it starts: the environment it was
// started with, unchanged, whatever it sets for itself afterwards. The app's
// own code runs in a probe the test starts as Steam starts the app.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_env.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

// A stand-in that copies the environment its start handed it (the kernel's
// record, which no shell rewrites), then runs `body`.
void add_recorder(const fs::path& folder, const std::string& name, const std::string& body) {
  const std::string record = (folder / "records" / name).string() + ".env";
  const fs::path program = folder / "bin" / name;
  write_file(program, "#!/bin/sh\n/bin/cat /proc/$$/environ > '" + record + ".part' && /bin/mv '" + record +
                          ".part' '" + record + "'\n" + body + "\n");
  ::chmod(program.c_str(), 0755);
}

// Runs the probe with exactly `env`; its exit status and output.
std::pair<int, std::string> run_probe(const std::vector<std::string>& env, const fs::path& output) {
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(VTL_START_PROBE), const_cast<char*>("run"), nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, argv[0], &files, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return {-1, "cannot start the probe"};
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(output)};
}

std::vector<std::string> recorded(const fs::path& record) {
  for (int i = 0; i < 1000 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::string raw = read_file(record);
  std::vector<std::string> out;
  for (std::size_t start = 0, end; start < raw.size(); start = end + 1) {
    end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    out.push_back(raw.substr(start, end - start));
  }
  return out;
}

TEST(StartEnvironment, EveryStartedProgramGetsTheEnvironmentTheAppWasGiven) {
  test::TempDir dir;
  const fs::path folder = dir.path();
  fs::create_directories(folder / "records");
  add_recorder(folder, "pw-play", "exit 0");
  add_recorder(folder, "parec", "exit 0");
  add_recorder(folder, "pacman", "exit 1");  // needs root: sudo runs it
  add_recorder(folder, "sudo", "/bin/cat > /dev/null; exit 0");
  add_recorder(folder, "xdg-open", "exit 0");

  // As Steam starts a shortcut: its runtime's library folders around the
  // machine's, its overlay preloaded (here from folders that do not exist).
  const std::vector<std::string> given = {
      "PATH=" + (folder / "bin").string() + ":/usr/bin:/bin",
      "HOME=" + folder.string(),
      "LD_LIBRARY_PATH=/nonexistent/steam-runtime/pinned_libs_64:/usr/lib/x86_64-linux-gnu:/nonexistent/"
      "steam-runtime/usr/lib/x86_64-linux-gnu",
      "LD_PRELOAD=/nonexistent/ubuntu12_32/gameoverlayrenderer.so:/nonexistent/ubuntu12_64/gameoverlayrenderer.so",
      "SteamAppId=0",
      "VTL_PROBE_FOLDER=" + folder.string(),
  };
  const auto [status, output] = run_probe(given, folder / "output");
  ASSERT_EQ(status, 0) << output;

  const struct {
    const char* starter;
    const char* record;
  } starters[] = {
      {"the sound player", "pw-play.env"},
      {"parec for the deck's sound", "parec.env"},
      {"the package manager, tried as the user", "pacman.env"},
      {"sudo with the package manager", "sudo.env"},
      {"the system opener", "xdg-open.env"},
      {"the restart after an update", "restart.env"},
  };
  for (const auto& s : starters) EXPECT_EQ(recorded(folder / "records" / s.record), given) << s.starter;
}

}  // namespace
}  // namespace vtl
