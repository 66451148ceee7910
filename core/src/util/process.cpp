#include "util/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>
#include <system_error>

#include "util/text.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string os_error(int e) { return os_error_text(e); }

// Resolves what execve needs before fork: nothing unsafe may run in the child.
std::optional<std::string> resolve_program(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  if (auto p = find_executable(program)) return p->string();
  return std::nullopt;
}

struct Argv {
  std::vector<std::string> store;
  std::vector<char*> ptrs;
  Argv(const std::string& program, const std::vector<std::string>& args) {
    store.push_back(program);
    store.insert(store.end(), args.begin(), args.end());
    for (auto& s : store) ptrs.push_back(s.data());
    ptrs.push_back(nullptr);
  }
};

[[noreturn]] void child_fail(int report_fd) {
  int e = errno;
  ssize_t ignored = ::write(report_fd, &e, sizeof e);
  (void)ignored;
  _exit(127);
}

// Reads the errno a failed exec reported; 0 when exec succeeded (EOF).
int read_exec_error(int fd) {
  int e = 0;
  ssize_t n;
  do n = ::read(fd, &e, sizeof e);
  while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof e) ? e : 0;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool read_dmi_match(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  if (!is_valid_utf8(text)) return false;
  text = ascii_lower(text);
  return text.find("jupiter") != std::string::npos || text.find("galileo") != std::string::npos ||
         text.find("steam deck") != std::string::npos;
}

// Copies of the strings (setenv replaces entries of the original array in
// place), in arrays that are never freed: a thread may be starting a
// program with one while a test replaces it.
struct StartEnvironment {
  std::mutex mutex;
  std::deque<std::string> strings;
  std::deque<std::vector<char*>> arrays;
  std::atomic<char* const*> current{nullptr};

  void publish(std::vector<char*> array) {
    array.push_back(nullptr);
    current.store(arrays.emplace_back(std::move(array)).data());
  }
};

StartEnvironment& start_env() {
  static StartEnvironment& env = *new StartEnvironment;
  return env;
}

// Runs before any constructor of ours, with the array the process started
// with; lives in the program's init array, so every binary that can start
// a program has it.
__attribute__((constructor(101))) void keep_start_environment(int, char**, char** envp) {
  StartEnvironment& env = start_env();
  std::lock_guard lock(env.mutex);
  std::vector<char*> array;
  for (std::size_t i = 0; envp && envp[i]; ++i) array.push_back(env.strings.emplace_back(envp[i]).data());
  env.publish(std::move(array));
}

struct StartProgram {
  std::string path;
  int error = 0;
};

StartProgram& start_program() {
  static StartProgram& program = *new StartProgram;
  return program;
}

// Taken before main, so before anything of ours can install over it.
__attribute__((constructor(101))) void keep_program_file() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  StartProgram& program = start_program();
  program.error = ec ? ec.value() : 0;
  program.path = self.string();
}

}  // namespace

Result<fs::path> program_file_at_start() {
  const StartProgram& program = start_program();
  if (program.error) return err(os_error_text(program.error));
  return fs::path(program.path);
}

char* const* start_environment() {
  static char* const kNone[] = {nullptr};
  char* const* env = start_env().current.load();
  return env ? env : kNone;
}

void set_start_variable(const std::string& name, const std::optional<std::string>& value) {
  StartEnvironment& env = start_env();
  std::lock_guard lock(env.mutex);
  const std::string prefix = name + "=";
  std::vector<char*> array;
  bool placed = false;
  for (char* const* e = start_environment(); *e; ++e) {
    if (!std::string_view(*e).starts_with(prefix)) {
      array.push_back(*e);
    } else if (value && !placed) {
      array.push_back(env.strings.emplace_back(prefix + *value).data());
      placed = true;
    }
  }
  if (value && !placed) array.push_back(env.strings.emplace_back(prefix + *value).data());
  env.publish(std::move(array));
}

namespace {

// PATH lookup; an empty entry stands for the working folder.
std::optional<fs::path> search_path(const std::string& name, bool need_exec) {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::string_view rest(path);
  while (true) {
    size_t colon = rest.find(':');
    std::string_view entry = rest.substr(0, colon);
    fs::path candidate = entry.empty() ? fs::path(name) : fs::path(entry) / name;
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec) && (!need_exec || ::access(candidate.c_str(), X_OK) == 0))
      return candidate;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> find_in_path(const std::string& name) { return search_path(name, false); }

bool has_command(const std::string& name) { return find_in_path(name).has_value(); }

std::optional<fs::path> find_executable(const std::string& name) { return search_path(name, true); }

namespace {

// Starts the program detached; the errno of a start failure, else 0.
int start_detached(const std::string& program, const std::vector<std::string>& args) {
  auto resolved = resolve_program(program);
  if (!resolved) return ENOENT;
  Argv argv(*resolved, args);
  argv.ptrs[0] = const_cast<char*>(program.c_str());
  char* const* env = start_environment();

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return errno;
  // Double fork: the middle child exits at once and is reaped here, the
  // program itself is adopted by init, so nothing is left as a zombie.
  pid_t mid = ::fork();
  if (mid < 0) {
    int e = errno;
    ::close(report[0]);
    ::close(report[1]);
    return e;
  }
  if (mid == 0) {
    ::close(report[0]);
    ::setsid();
    pid_t pid = ::fork();
    if (pid < 0) child_fail(report[1]);
    if (pid > 0) _exit(0);
    int null = ::open("/dev/null", O_RDWR);
    if (null < 0) child_fail(report[1]);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (null > 2) ::close(null);
    ::execve(resolved->c_str(), argv.ptrs.data(), env);
    child_fail(report[1]);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(mid, &status, 0) < 0 && errno == EINTR) {
  }
  int e = read_exec_error(report[0]);
  ::close(report[0]);
  return e;
}

}  // namespace

Status spawn_detached(const std::string& program, const std::vector<std::string>& args) {
  if (int e = start_detached(program, args); e != 0) return err(program + ": " + os_error(e));
  return {};
}

Status open_with_system(const std::string& target) {
  if (!target.empty() && target[0] == '-')
    return err("нельзя открыть «" + target + "»: текст начинается с «-»");
  // Only the system's own words, without the program name.
  if (int e = start_detached("xdg-open", {target}); e != 0) return err(os_error(e));
  return {};
}

std::string os_error_text(int error) { return std::system_category().message(error); }

namespace {

// A descriptor that turns readable when the child exits; -1 where the
// kernel has none (before 5.3), and exits are then looked for every 20 ms.
int watch_exit(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// The child has ended; it is not reaped, so its id stays its own.
bool has_exited(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

}  // namespace

ProcessOutcome run_program(const std::string& program, const std::vector<std::string>& args,
                           const RunOptions& options) {
  ProcessOutcome outcome;
  auto resolved = resolve_program(program);
  if (!resolved) {
    outcome.start_error = ENOENT;
    return outcome;
  }
  Argv argv(*resolved, args);
  argv.ptrs[0] = const_cast<char*>(program.c_str());
  char* const* env = start_environment();

  int out[2] = {-1, -1}, errp[2] = {-1, -1}, report[2] = {-1, -1}, in[2] = {-1, -1};
  int exit_fd = -1;
  auto close_all = [&] {
    for (int* p : {out, errp, report, in}) {
      close_fd(p[0]);
      close_fd(p[1]);
    }
    close_fd(exit_fd);
  };
  // Standard input is a socket so that a program that exits without reading
  // it gives EPIPE from send() instead of a process-wide SIGPIPE.
  if (::pipe2(out, O_CLOEXEC) || ::pipe2(errp, O_CLOEXEC) || ::pipe2(report, O_CLOEXEC) ||
      (!options.stdin_data.empty() &&
       ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0)) {
    outcome.start_error = errno;
    close_all();
    return outcome;
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    outcome.start_error = errno;
    close_all();
    return outcome;
  }
  if (pid == 0) {
    if (options.own_group) ::setpgid(0, 0);
    int stdin_fd = in[1] >= 0 ? in[1] : ::open("/dev/null", O_RDONLY);
    if (stdin_fd < 0) child_fail(report[1]);
    if (::dup2(stdin_fd, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(errp[1], 2) < 0)
      child_fail(report[1]);
    ::execve(resolved->c_str(), argv.ptrs.data(), env);
    child_fail(report[1]);
  }
  close_fd(out[1]);
  close_fd(errp[1]);
  close_fd(report[1]);
  close_fd(in[1]);
  int e = read_exec_error(report[0]);
  close_fd(report[0]);
  if (e != 0) {
    close_all();
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    outcome.start_error = e;
    return outcome;
  }

  size_t written = 0;
  if (in[0] >= 0 && options.stdin_data.empty()) close_fd(in[0]);
  const auto deadline = options.timeout ? Clock::now() + *options.timeout : Clock::time_point::max();
  // With a time limit the child's exit is watched too: a program that lets
  // go of its output and goes on running is still held to the limit.
  bool exited = !options.timeout;
  if (!exited) exit_fd = watch_exit(pid);
  // Both pipes are drained together so a chatty program cannot fill one
  // while we block on the other.
  while (out[0] >= 0 || errp[0] >= 0 || !exited) {
    pollfd fds[4];
    int nfds = 0;
    int idx_out = -1, idx_err = -1, idx_in = -1, idx_exit = -1;
    if (out[0] >= 0) idx_out = nfds, fds[nfds++] = {out[0], POLLIN, 0};
    if (errp[0] >= 0) idx_err = nfds, fds[nfds++] = {errp[0], POLLIN, 0};
    if (in[0] >= 0) idx_in = nfds, fds[nfds++] = {in[0], POLLOUT, 0};
    if (!exited && exit_fd >= 0) idx_exit = nfds, fds[nfds++] = {exit_fd, POLLIN, 0};
    int wait_ms = -1;
    if (options.timeout) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        outcome.timed_out = true;
        break;
      }
      wait_ms = static_cast<int>(std::min<long long>(left.count(), 1000));
      if (!exited && exit_fd < 0) wait_ms = std::min(wait_ms, 20);
    }
    int rc = ::poll(fds, static_cast<nfds_t>(nfds), wait_ms);
    if (rc < 0 && errno == EINTR) continue;
    if (rc < 0) break;
    auto drain = [&](int idx, int& fd, std::string& sink) {
      if (idx < 0 || !(fds[idx].revents & (POLLIN | POLLHUP | POLLERR))) return;
      char buf[8192];
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0) {
        const size_t room = kMaxCapturedBytes - std::min(sink.size(), kMaxCapturedBytes);
        sink.append(buf, std::min(room, static_cast<size_t>(n)));
      } else if (n == 0 || errno != EINTR) {
        close_fd(fd);
      }
    };
    drain(idx_out, out[0], outcome.out);
    drain(idx_err, errp[0], outcome.err);
    if (idx_in >= 0 && fds[idx_in].revents) {
      ssize_t n = ::send(in[0], options.stdin_data.data() + written,
                         options.stdin_data.size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) written += static_cast<size_t>(n);
      if ((n < 0 && errno != EINTR && errno != EAGAIN) || written >= options.stdin_data.size())
        close_fd(in[0]);
    }
    if (!exited && (idx_exit >= 0 ? fds[idx_exit].revents != 0 : exit_fd < 0) && has_exited(pid)) {
      exited = true;
      close_fd(exit_fd);
    }
  }
  // Not reaped yet, so the id still names our child (and its group).
  if (outcome.timed_out) ::kill(options.own_group ? -pid : pid, SIGKILL);
  close_all();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

Result<std::string> run_capture(const std::string& program, const std::vector<std::string>& args,
                                const RunOptions& options) {
  return capture_result(program, run_program(program, args, options));
}

Result<std::string> capture_result(const std::string& program, const ProcessOutcome& r) {
  if (!r.started()) return err(program + ": " + os_error(r.start_error));
  if (r.timed_out) return err(program + ": время ожидания истекло");
  if (r.exit_code == 0) return std::string(trim(utf8_lossy(r.out)));
  std::string message(trim(utf8_lossy(r.err)));
  if (!message.empty()) return err(message);
  return err(program + ": код " + std::to_string(r.exit_code));
}

bool is_steam_deck(const fs::path& sys_root) {
  const fs::path dmi = sys_root / "sys/class/dmi/id";
  return read_dmi_match(dmi / "product_name") || read_dmi_match(dmi / "board_name");
}

}  // namespace vtl
