// Release updates: the download from a loopback TLS host with the checksum
// computed while streaming, and the choice of release and deck file in a
// feed of 10 releases with 20 assets each.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "support/release_host.hpp"
#include "update/release.hpp"
#include "update/update_jobs.hpp"

namespace {

using namespace vtl;

// The key authority, the host and the 64 MiB body are set up before the loop, so an iteration is
// one whole download_update call into the same folder.
static void BM_DownloadWithChecksum(benchmark::State& state) {
  const std::size_t size = 64u << 20;
  test::TestCa ca;
  test::ReleaseHost host(&ca);
  std::string body(size, '\0');
  // Spreads the index over the byte values so the body isn't one repeated byte: i = 1 gives
  // 0x9E3779B1, whose bits 24 to 31 are 0x9E, and i = 2 gives 0x3C.
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>(i * 2654435761u >> 24);
  host.put("/d/vtl-deck", test::HostedFile{body});
  test::TempDir dir;
  const ReleaseAsset asset{"vtl-deck", host.url("/d/vtl-deck"), size, {}};
  const UpdateHttp http{ca.ca_file().string()};
  const std::optional<std::string> sum = std::string(64, '0');  // hashed in full, then refused
  std::atomic<std::uint64_t> counter{0};
  for (auto _ : state) {
    auto r = download_update(asset, sum, dir / "updates", host.host(), counter, UiLang::English, http);
    // The checksum is refused on purpose, so an error in r is expected and the byte counter tells
    // whether the whole body arrived. From the second iteration on this holds only if
    // download_update starts the count anew.
    if (counter.load() != size) state.SkipWithError(r ? "short" : r.error().c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
// Wall time is used because CPU time would leave out the waits on the socket and overstate the
// throughput.
BENCHMARK(BM_DownloadWithChecksum)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string feed_of(int releases, int assets) {
  std::string out = "[";
  for (int r = 0; r < releases; ++r) {
    if (r) out += ",";
    out += R"({"tag_name":"v0.)" + std::to_string(r) + R"(.1","name":"r","body":"notes","html_url":"https://h/r",)"
           R"("published_at":"2026-11-30T10:00:00Z","assets":[)";
    for (int a = 0; a < assets; ++a) {
      if (a) out += ",";
      // The deck file comes last: with 20 assets, indexes 0 to 18 are daemon archives and 19 is
      // the deck, so a search from the front passes all the others first.
      const std::string name = a == assets - 1 ? "vtl-deck-x86_64" : "vtl-daemon-" + std::to_string(a) + ".tar.gz";
      out += R"({"name":")" + name + R"(","size":123456,"browser_download_url":"https://h/d/)" + name + R"("})";
    }
    out += "]}";
  }
  return out + "]";
}

static void BM_ChooseReleaseAndAsset(benchmark::State& state) {
  const std::string feed = feed_of(10, 20);
  const UpdateSource source{"https://h", "o/r", false};
  for (auto _ : state) {
    auto found = read_release_feed(source, 200, feed);
    auto asset = choose_deck_asset(found->assets, false);
    benchmark::DoNotOptimize(asset);
  }
}
BENCHMARK(BM_ChooseReleaseAndAsset)->Unit(benchmark::kMicrosecond);

}  // namespace
