// The loopback fakes that scripts/frame-figures.sh runs the program against:
// a computer that answers everything (its spectrum moving like music, its
// screen a desktop-sized picture), a Home Assistant whose states never come,
// a port where nothing listens, and computers with long notification
// histories (notification_fakes.hpp). Prints their addresses, one per line,
// then serves until its input closes. Each "count" line on its input prints
// "traffic <connections> <requests>": what reached the computer since the
// last count (connections told apart by their client port). An argument
// sets how many requests the computer serves on one connection (5 without).
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>

#include "notification_fakes.hpp"
#include "support/fake_daemon.hpp"
#include "support/fake_home_assistant.hpp"
#include "support/picture_samples.hpp"

namespace {

// Bound and not listening: connections to it are refused at once.
int refused_port(int& fd) {
  fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return 0;
  return ntohs(a.sin_port);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vtl::test;
  const std::size_t per_connection = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 5;
  FakeDaemon computer(true, per_connection > 0 ? per_connection : 5);
  std::atomic<unsigned> seq{0};
  computer.respond("GET", "/api/v1/spectrum", [&seq](const RecordedRequest&) {
    const unsigned n = ++seq;
    std::string bands;
    for (int i = 0; i < 24; ++i) {
      const double v = 0.5 + 0.45 * std::sin(0.37 * n + 0.8 * i);
      bands += (i ? "," : "") + std::to_string(v);
    }
    return CannedReply{200, R"({"seq":)" + std::to_string(n) + R"(,"active":true,"source":"default","bands":[)" +
                                bands + "]}"};
  });
  computer.reply("GET", "/api/v1/monitor/frame", {200, vtl::test::sample_jpeg(1280, 800), "image/jpeg"});

  FakeHomeAssistant ha;
  ha.server().set_mode("GET", "/api/states", FakeMode::Hang);

  // Printed ahead of the others and flushed with them.
  const auto noted = notification_computers({10, 200, 1000});
  for (const auto& c : noted) std::printf("notes%zu %s\n", c.count, c.daemon->base().c_str());

  int fd = -1;
  const int port = refused_port(fd);
  std::printf("computer %s\nha %s\nha_token %s\nunreachable http://127.0.0.1:%d\n", computer.base().c_str(),
              ha.base().c_str(), FakeHomeAssistant::kToken, port);
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line != "count") continue;
    const auto seen = computer.requests();
    computer.clear_requests();
    std::set<int> ports;
    for (const auto& r : seen) ports.insert(r.remote_port);
    std::printf("traffic %zu %zu\n", ports.size(), seen.size());
    std::fflush(stdout);
  }
  if (fd >= 0) ::close(fd);
  return 0;
}
