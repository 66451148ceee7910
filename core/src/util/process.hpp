#pragma once
// Finding, starting and running local programs.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "util/result.hpp"

namespace vtl {

// First PATH entry holding a regular file of that name (execute bit ignored).
std::optional<std::filesystem::path> find_in_path(const std::string& name);
bool has_command(const std::string& name);
// Like find_in_path, but the file must be executable by us.
std::optional<std::filesystem::path> find_executable(const std::string& name);

// The environment every program we start gets: this process's own as it
// was handed to it, copied before main runs. Variables set later for our
// own use (SDL's window class) never reach the programs, and a library
// path the launcher gave us passes on as given. Null-terminated, never
// freed.
char* const* start_environment();
// Sets (none: removes) a variable in that environment, for a process that
// stands in for another start: tests put their fake programs on the PATH
// the started programs see. The app itself never calls it.
void set_start_variable(const std::string& name, const std::optional<std::string>& value);

// This program's file as the system named it before main ran: an install
// that renames a new file over it leaves that path naming the new file,
// while the running executable then reads "PATH (deleted)".
Result<std::filesystem::path> program_file_at_start();

// Starts a program with null standard streams and does not wait for it.
// The child is detached so that it never lingers as a zombie.
Status spawn_detached(const std::string& program, const std::vector<std::string>& args = {});

// "xdg-open <target>", started without waiting. Texts beginning with "-"
// are refused: xdg-open would read them as options.
Status open_with_system(const std::string& target);

struct RunOptions {
  std::string stdin_data;                                   // written, then closed
  // Killed after this, whatever it does meanwhile (even with its output
  // closed); none: waited for however long it runs.
  std::optional<std::chrono::milliseconds> timeout;
  // The program leads a process group of its own, and at the time limit the
  // whole group is killed, with whatever it started.
  bool own_group = false;
};

// Bytes of each output stream kept; the rest is read and dropped, so a
// program that prints without end cannot exhaust memory.
inline constexpr std::size_t kMaxCapturedBytes = 1024 * 1024;

// How a program run to completion ended, before any wording.
struct ProcessOutcome {
  int start_error = 0;  // errno when the program could not be started
  bool timed_out = false;
  int exit_code = 0;    // -1 when ended by a signal
  std::string out;      // raw bytes, at most kMaxCapturedBytes
  std::string err;
  bool started() const { return start_error == 0; }
  bool succeeded() const { return started() && !timed_out && exit_code == 0; }
};

// Runs a program (looked up on PATH unless it holds a "/") without a
// shell and waits for it.
ProcessOutcome run_program(const std::string& program, const std::vector<std::string>& args,
                           const RunOptions& options = {});

// The system's description of an error number.
std::string os_error_text(int error);

// Runs a program to completion and returns its trimmed standard output, or
// the trimmed standard error / "{program}: код {status}" on failure.
Result<std::string> run_capture(const std::string& program, const std::vector<std::string>& args,
                                const RunOptions& options = {});
// run_capture's reading of a run that has ended.
Result<std::string> capture_result(const std::string& program, const ProcessOutcome& run);

// Steam Deck hardware, from DMI names under `sys_root` (normally "/").
bool is_steam_deck(const std::filesystem::path& sys_root = "/");

}  // namespace vtl
