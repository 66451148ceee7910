// The phone page under a crowd: GETs of the form over loopback, one
// connection each, while 50 idle connections from other addresses stay open.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "ha/phone_link.hpp"
#include "support/raw_client.hpp"

namespace {

using namespace std::chrono_literals;

// Starts one session, parks the idle sockets on it, then times a full request and reply per
// iteration, checking the status line each time. The idle sockets are closed after the loop, so
// they stay held through the timing. If the session cannot start, the run is skipped with its
// error text.
void BM_PhoneFormGetWith50IdleConnections(benchmark::State& state) {
  vtl::PhoneLinkLimits limits;
  limits.silence = 600s;  // idle for the whole run
  limits.deadline = 600s;
  auto started = vtl::PhoneLinkSession::start("127.0.0.1", vtl::UiLang::English, std::chrono::steady_clock::now(),
                                              limits);
  if (!started) {
    state.SkipWithError(started.error().c_str());
    return;
  }
  auto session = std::move(started).value();
  std::vector<int> idle;
  for (int i = 0; i < 50; ++i) {
    const std::string from = "127.0.0." + std::to_string(2 + i / 8);
    idle.push_back(vtl::test::connect_loopback(session->port(), from.c_str()));
  }
  const std::string get = "GET " + session->path() + " HTTP/1.1\r\nHost: deck\r\n\r\n";
  for (auto _ : state) {
    const std::string reply = vtl::test::raw_exchange(session->port(), get);
    if (!reply.starts_with("HTTP/1.1 200 ")) {
      state.SkipWithError("the form was not served");
      break;
    }
  }
  state.counters["requests_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
  for (int fd : idle) {
    if (fd >= 0) ::close(fd);
  }
}
// Wall time, as waiting for a reply uses no CPU time on this thread.
BENCHMARK(BM_PhoneFormGetWith50IdleConnections)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
