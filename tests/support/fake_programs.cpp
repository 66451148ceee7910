/*
 * Writes shell scripts that stand in for real programs and reads back what they were given. The
 * constructor makes a script folder and a log folder and puts the first on PATH, add() writes a
 * script, and each run leaves its own files in the log, which calls() turns into records. The log
 * folder is the only channel between the script's process and the test.
 */
#include "support/fake_programs.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace vtl::test {

FakePrograms::FakePrograms(PathMode mode) : bin_(dir_ / "bin"), log_(dir_ / "log") {
  fs::create_directories(bin_);
  fs::create_directories(log_);
  const char* old = std::getenv("PATH");
  std::string path = bin_.string();
  // An unset or empty PATH adds no colon, as an empty entry would mean the current folder.
  if (mode == PathMode::Prepend && old && *old) path += std::string(":") + old;
  path_env_ = std::make_unique<ScopedEnv>("PATH", path);
}

void FakePrograms::add(const std::string& name, const std::string& body, bool read_stdin) {
  // Names sort in start order: nanosecond stamp, then the pid.
  std::string script = "#!/bin/sh\n";
  // Tools by full path: with PathMode::Only nothing else is on PATH.
  script += "f=\"" + log_.string() + "/" + name + ".$(/bin/date +%s%N).$$\"\n";
  // A NUL ends each argument, so spaces and newlines survive. With no arguments printf still
  // writes one NUL, which calls() reads as a single empty argument.
  script += "printf '%s\\0' \"$@\" > \"$f.argv\"\n";
  if (read_stdin) script += "/bin/cat > \"$f.stdin\"\n";
  script += body + "\n";
  fs::path p = bin_ / name;
  write_file(p, script);
  ::chmod(p.c_str(), 0755);
}

std::vector<FakeCall> FakePrograms::calls(const std::string& name) const {
  std::vector<fs::path> argv_files;
  const std::string prefix = name + ".";
  for (auto& e : fs::directory_iterator(log_)) {
    std::string f = e.path().filename().string();
    // After the prefix a log name reads "stamp.pid.argv", two dots. Without the count, "foo" would
    // also collect the runs of a program named "foo.sh", whose rest has three.
    if (f.rfind(prefix, 0) == 0 && e.path().extension() == ".argv" &&
        std::count(f.begin() + prefix.size(), f.end(), '.') == 2)
      argv_files.push_back(e.path());
  }
  std::sort(argv_files.begin(), argv_files.end());
  std::vector<FakeCall> out;
  for (auto& p : argv_files) {
    FakeCall call;
    std::string raw = read_file(p);
    size_t start = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\0') {
        call.argv.push_back(raw.substr(start, i - start));
        start = i + 1;
      }
    }
    fs::path in = p;
    in.replace_extension(".stdin");
    call.stdin_data = read_file(in);
    out.push_back(std::move(call));
  }
  return out;
}

std::vector<FakeCall> FakePrograms::wait_for_calls(const std::string& name, std::size_t count) const {
  for (int i = 0; i < 500; ++i) {
    auto got = calls(name);
    // The shell creates the argv file before printf fills it, so an empty argv on the newest call
    // means it is still being written.
    if (got.size() >= count && !got.back().argv.empty()) return got;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return calls(name);
}

}  // namespace vtl::test
