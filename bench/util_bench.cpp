// Private atomic write of a settings-sized file, fsync included.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "util/paths.hpp"

static void BM_WriteFilePrivate64K(benchmark::State& state) {
  // mkdtemp replaces the X characters in place, so the template must be a writable string;
  // afterwards tmpl is the folder's real name.
  std::string tmpl = (std::filesystem::temp_directory_path() / "vtl-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const std::filesystem::path target = std::filesystem::path(tmpl) / "deck.json";
  const std::string bytes(64 * 1024, 'x');
  // The target stays the same, so after the first iteration the write replaces an existing file.
  for (auto _ : state) {
    auto st = vtl::write_file_private(target, bytes);
    if (!st.ok()) state.SkipWithError(st.error().c_str());
  }
  // The factor must match the size of bytes above, or the reported throughput is wrong.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64 * 1024);
  std::filesystem::remove_all(tmpl);
}
BENCHMARK(BM_WriteFilePrivate64K)->Unit(benchmark::kMicrosecond);
