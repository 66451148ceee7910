#pragma once
// What a fuzz target does when a property fails: say which, then abort so
// that libFuzzer keeps the input as a crash.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vtl::fuzz {

[[noreturn]] inline void broken(std::string_view what) {
  std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

inline void check(bool ok, std::string_view what) {
  if (!ok) broken(what);
}

}  // namespace vtl::fuzz
