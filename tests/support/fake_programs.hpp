#pragma once
// Fake programs on PATH: each records its argv and standard input, then
// runs a shell snippet (print something, exit with a status, sleep...).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_env.hpp"

namespace vtl::test {

struct FakeCall {
  std::vector<std::string> argv;  // arguments after the program name
  std::string stdin_data;
};

class FakePrograms {
 public:
  // `path_mode`: prepend the fake folder to PATH (default) or make it the
  // whole PATH so that no real program can be found.
  enum class PathMode { Prepend, Only };
  explicit FakePrograms(PathMode mode = PathMode::Prepend);

  // `body` is /bin/sh code run after recording, e.g. "echo 40; exit 0".
  // With `read_stdin` false the program leaves its standard input alone.
  void add(const std::string& name, const std::string& body = "exit 0", bool read_stdin = true);

  // Calls of one program in the order they started.
  std::vector<FakeCall> calls(const std::string& name) const;
  // Programs are often started without waiting: the calls once at least
  // `count` have recorded their argv, or what there is after 5 s.
  std::vector<FakeCall> wait_for_calls(const std::string& name, std::size_t count = 1) const;
  const fs::path& bin_dir() const { return bin_; }

 private:
  TempDir dir_;
  fs::path bin_, log_;
  std::unique_ptr<ScopedEnv> path_env_;
};

}  // namespace vtl::test
