// The loopback fakes that scripts/frame-figures.sh runs the program against:
// a computer that answers everything (its spectrum moving like music, its
// screen a desktop-sized picture), a Home Assistant whose states never come,
// and a port where nothing listens. Prints their addresses, one per line,
// then serves until its input closes.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>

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

int main() {
  using namespace vtl::test;
  FakeDaemon computer;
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

  int fd = -1;
  const int port = refused_port(fd);
  std::printf("computer %s\nha %s\nha_token %s\nunreachable http://127.0.0.1:%d\n", computer.base().c_str(),
              ha.base().c_str(), FakeHomeAssistant::kToken, port);
  std::fflush(stdout);
  char buf[256];
  while (::read(STDIN_FILENO, buf, sizeof buf) > 0) {
  }
  if (fd >= 0) ::close(fd);
  return 0;
}
