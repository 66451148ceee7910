// The loopback Home Assistant that scripts/ha-figures.sh runs the program
// against: a home of the given number of entities (ha_home_fixture.hpp)
// whose first light flips every 2 s, so that every states poll carries a
// change. Prints its address and token, one per line, then serves until its
// input closes.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "ha_home_fixture.hpp"
#include "support/fake_home_assistant.hpp"

int main(int argc, char** argv) {
  using namespace vtl;
  const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
  const bench::HaHomeFixture on = bench::ha_home_fixture(count, true);
  const bench::HaHomeFixture off = bench::ha_home_fixture(count, false);
  test::FakeHomeAssistant ha;
  ha.set_states(on.states);
  ha.server().reply("POST", "/api/template", test::CannedReply{200, on.areas, "text/plain; charset=utf-8", {}});
  std::atomic<bool> done{false};
  std::thread flipper([&] {
    bool lit = true;
    while (!done) {
      for (int i = 0; i < 20 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      lit = !lit;
      ha.set_states(lit ? on.states : off.states);
    }
  });
  std::printf("ha %s\nha_token %s\nbytes_per_entity %zu\n", ha.base().c_str(), test::FakeHomeAssistant::kToken,
              count ? on.states.size() / count : 0);
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  done = true;
  flipper.join();
  return 0;
}
