// An own Home Assistant server's states fetch with 2000 entities: reading
// the replies alone, and the whole fetch (both requests) over loopback.
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <thread>

#include "ha/ha_client.hpp"

namespace {

// Both reply builders and the size check after the fetch use this count, so they change together.
constexpr int kEntities = 2000;

std::string states_reply() {
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < kEntities; ++i) {
    // Multiples of three become lights and the rest sensors: 0 gives light.l0, 1 gives sensor.s1.
    // area_lines() repeats this rule and has to stay in step with it, or its lines would name
    // entities that the states reply lacks.
    const std::string id = (i % 3 ? "sensor.s" : "light.l") + std::to_string(i);
    // Sensors get the light attributes too, so all entries are about equally long to parse.
    list.push_back({{"entity_id", id},
                    {"state", i % 3 ? "21.5" : "on"},
                    {"attributes",
                     {{"friendly_name", "Entity " + std::to_string(i)},
                      {"unit_of_measurement", "°C"},
                      {"brightness", 200},
                      {"supported_color_modes", {"color_temp", "hs"}},
                      {"rgb_color", {255, 180, 90}},
                      {"hs_color", {30.5, 64.7}},
                      {"xy_color", {0.52, 0.41}}}},
                    {"last_changed", "2026-01-02T03:04:05.123456+00:00"},
                    {"last_updated", "2026-01-02T03:04:05.123456+00:00"},
                    {"context", {{"id", "01HXYZ" + std::to_string(i)}, {"parent_id", nullptr}, {"user_id", nullptr}}}});
  }
  return list.dump();
}

std::string area_lines() {
  std::string out;
  for (int a = 0; a < 40; ++a) out += "~A~area_" + std::to_string(a) + "\tRoom " + std::to_string(a) + "\n";
  // Only even entities get a room, so half of them appear here. For i = 42 the line is
  // "~E~light.l42", a tab and "Room 2". As i is even, i % 40 is too, and the odd rooms stay
  // without entities.
  for (int i = 0; i < kEntities; i += 2)
    out += "~E~" + std::string(i % 3 ? "sensor.s" : "light.l") + std::to_string(i) + "\tRoom " + std::to_string(i % 40) + "\n";
  return out;
}

void BM_ReadStatesAndAreas(benchmark::State& state) {
  const std::string states = states_reply();
  const std::string areas = area_lines();
  for (auto _ : state) {
    vtl::HaStates s;
    s.entities = vtl::parse_ha_state_list(states).value();
    vtl::apply_ha_area_lines(s, areas);
    benchmark::DoNotOptimize(s);
  }
  // Counts both texts, since each iteration reads the states and the area lines once.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (states.size() + areas.size())));
}
BENCHMARK(BM_ReadStatesAndAreas)->Unit(benchmark::kMillisecond);

void BM_FetchStatesOverLoopback(benchmark::State& state) {
  const std::string states = states_reply();
  const std::string areas = area_lines();
  httplib::Server server;
  server.set_tcp_nodelay(true);  // as real servers do; Nagle would add a delayed-ACK wait
  // Both handlers capture the reply strings by reference, so the strings have to outlive the
  // server thread, which is joined before they go out of scope.
  server.Get("/api/states", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(states, "application/json");
  });
  server.Post("/api/template", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(areas, "text/plain");
  });
  // Binding comes before the thread starts, so the port is already known when the client's address
  // is built.
  const int port = server.bind_to_any_port("127.0.0.1");
  // listen_after_bind() blocks until stop(), hence a thread of its own. The wait that follows
  // keeps the first request from being sent before the server runs.
  std::thread loop([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();
  const vtl::HaClient client("127.0.0.1:" + std::to_string(port), "token");
  for (auto _ : state) {
    auto s = client.fetch_states(1);
    // A reply with too few entities fails the run as well. SkipWithError does not leave the
    // function: the loop ends after this pass, and the stop and join below still run.
    if (!s || s->entities.size() != kEntities) state.SkipWithError("fetch failed");
    benchmark::DoNotOptimize(s);
  }
  // Has to come before join(), which would otherwise wait forever on the listening thread.
  server.stop();
  loop.join();
}
// Wall time, because the server's work and the waiting on the socket don't show in this thread's
// CPU time.
BENCHMARK(BM_FetchStatesOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
