/*
 * Gives a test surroundings of its own. Environment and capability changes are tied to objects
 * whose constructor saves the old state and whose destructor restores it, so scopes that touch the
 * same variable must nest. Steps a process cannot simply take back, such as entering a mount
 * namespace or giving up root, happen in a forked child, which sends its report to the parent
 * through a pipe; an empty report means success.
 */
#include "support/temp_env.hpp"

#include <linux/capability.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sched.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "util/process.hpp"

namespace vtl::test {
namespace {

// Unset gives nullopt and empty gives "", so put_env can restore either state exactly.
std::optional<std::string> get_env(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? std::optional<std::string>(v) : std::nullopt;
}

// The variable as if the test process had been started with it: the code
// under test reads it, and the programs that code starts get it.
void put_env(const std::string& name, const std::optional<std::string>& value) {
  if (value) ::setenv(name.c_str(), value->c_str(), 1);
  else ::unsetenv(name.c_str());
  set_start_variable(name, value);
}

const char* const kVars[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "XDG_DESKTOP_DIR"};

}  // namespace

// old_ is read through name_ because the parameter has been moved from by then; name_ must stay
// declared before old_.
ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value)
    : name_(std::move(name)), old_(get_env(name_)) {
  put_env(name_, value);
}

ScopedEnv::~ScopedEnv() { put_env(name_, old_); }

TempDir::TempDir() {
  // mkdtemp overwrites the six X in place, so it needs a writable buffer, and afterwards tmpl
  // holds the real name.
  std::string tmpl = (fs::temp_directory_path() / "vtl-test-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only folders behind; make them removable first.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // The iterator hands out a folder before descending into it, so the owner's rights are added
    // before increment() has to open it.
    if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

TempHome::TempHome() {
  for (const char* v : kVars) saved_[v] = get_env(v);
  fs::create_directories(home());
  put_env("HOME", home().string());
  put_env("XDG_CONFIG_HOME", config_home().string());
  put_env("XDG_DATA_HOME", data_home().string());
  put_env("XDG_CACHE_HOME", cache_home().string());
  put_env("XDG_DESKTOP_DIR", std::nullopt);
}

// The variables go back first; the member dir_ is destroyed after this body, so HOME has left the
// directory before it is deleted.
TempHome::~TempHome() {
  for (auto& [k, v] : saved_) put_env(k, v);
}

namespace {

bool write_proc(const char* path, const std::string& text) {
  int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

// In the child: its own mount namespace, the tmpfs on top.
std::string enter_tmpfs(const fs::path& dir, std::size_t bytes) {
  if (::geteuid() == 0) {
    if (::unshare(CLONE_NEWNS) != 0) return std::string(kNoPrivateMounts) + "unshare: " + std::strerror(errno);
  } else {
    // Read before unshare: in a user namespace without a map both calls give the overflow id,
    // usually 65534.
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
      return std::string(kNoPrivateMounts) + "unshare: " + std::strerror(errno);
    // An ordinary user may write gid_map only after setgroups is denied, hence the order. For uid
    // 1000 the map is "1000 1000 1": one id, mapped to itself.
    if (!write_proc("/proc/self/setgroups", "deny") ||
        !write_proc("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !write_proc("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
      return "cannot map the user namespace";
  }
  // Nothing mounted here may show outside the child.
  // In a chroot or some containers "/" is not a mount point (EINVAL): the
  // tmpfs could then show on the host, so the caller is told to skip.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    if (errno == EINVAL)
      return std::string(kNoPrivateMounts) + "/ is not a mount point (a chroot or a container), so a tmpfs mounted "
                                             "here could show outside the test";
    return std::string("private mounts: ") + std::strerror(errno);
  }
  std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
    return std::string("mount tmpfs: ") + std::strerror(errno);
  return "";
}

}  // namespace

namespace {

// Runs `body` in a forked child and returns the text it reported, with a
// note when the child did not end normally.
std::string in_child(const std::function<std::string()>& body) {
  int fds[2];
  // Close-on-exec keeps the write end out of programs that body starts; one that lived on with it
  // would delay the parent's end of file.
  if (::pipe2(fds, O_CLOEXEC) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  // The child leaves through _exit, which skips destructors and inherited stdio buffers, so the
  // parent's objects, such as a TempDir, are not cleaned up twice.
  if (pid == 0) {
    ::close(fds[0]);
    std::string report = body();
    ssize_t ignored = ::write(fds[1], report.data(), report.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string report;
  char buf[512];
  // Read to the end before waitpid: a report larger than the pipe holds would otherwise block the
  // child while the parent waits for it.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    report.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The note also makes an empty report non-empty, so a crash does not pass for success.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return report + " (child ended abnormally)";
  return report;
}

}  // namespace

std::string on_private_tmpfs(const fs::path& dir, std::size_t bytes, const std::function<std::string()>& body) {
  fs::create_directories(dir);
  return in_child([&] {
    std::string report = enter_tmpfs(dir, bytes);
    return report.empty() ? body() : report;
  });
}

std::string as_unprivileged_user(const std::vector<fs::path>& folders, const std::function<std::string()>& body) {
  if (::geteuid() != 0) return in_child(body);
  for (const fs::path& folder : folders) {
    std::error_code ec;
    // lchown changes a symbolic link itself, so the owner of a link's target outside the folder
    // stays as it is.
    if (::lchown(folder.c_str(), kNobody, kNobody) != 0) return "chown " + folder.string() + ": " + std::strerror(errno);
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (::lchown(it->path().c_str(), kNobody, kNobody) != 0)
        return "chown " + it->path().string() + ": " + std::strerror(errno);
    if (ec) return "walk " + folder.string() + ": " + ec.message();
  }
  return in_child([&] {
    // The user id goes last, since after setuid the child lacks the right to change its groups.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
      return std::string(kNoUnprivilegedUser) + std::strerror(errno);
    return body();
  });
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const fs::path& path, const std::string& text) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

namespace {

bool caps(bool set, __user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

}  // namespace

WithoutFileOverride::WithoutFileOverride() {
  __user_cap_data_struct data[2] = {};
  if (!caps(false, data)) return;
  for (int i = 0; i < 2; ++i) saved_effective_[i] = data[i].effective;
  // These are bits 1, 2 and 3, so 0x0e is cleared in word 0. Only the effective set shrinks; the
  // permitted set keeps them, which lets the destructor raise them again on the same thread.
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
    data[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
  ok_ = caps(true, data);
}

WithoutFileOverride::~WithoutFileOverride() {
  if (!ok_) return;
  __user_cap_data_struct data[2] = {};
  if (!caps(false, data)) return;
  for (int i = 0; i < 2; ++i) data[i].effective = saved_effective_[i];
  caps(true, data);
}

std::string captured_output(const TempHome& home, const std::function<void()>& body) {
  const fs::path file = home.root() / "output.txt";
  // Text buffered earlier must leave before descriptors 1 and 2 change, or it would land in the
  // file; the flush after body keeps body's text in it.
  std::fflush(stdout);
  std::fflush(stderr);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int saved_out = ::dup(1), saved_err = ::dup(2);
  ::dup2(fd, 1);
  ::dup2(fd, 2);
  body();
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(saved_out, 1);
  ::dup2(saved_err, 2);
  ::close(saved_out);
  ::close(saved_err);
  ::close(fd);
  return read_file(file);
}

}  // namespace vtl::test
