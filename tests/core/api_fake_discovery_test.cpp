/*
 * Sends UDP probes over loopback to the fake daemon's discovery port and checks the datagrams that
 * come back. The first probe must bring one readable response; the second shows that replies
 * chosen by the test arrive as given and in order, even when they are not valid.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "discovery/discovery_response.hpp"
#include "support/fake_daemon.hpp"

namespace vtl {
namespace {

// Sends one probe to the fake's responder and collects what comes back.
std::vector<std::string> probe(int port, const std::string& payload) {
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::sendto(fd, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  std::vector<std::string> replies;
  char buf[2048];
  pollfd p{fd, POLLIN, 0};
  // A reply starts the 300 ms wait anew, so the list ends after that long a silence. Without an
  // answer it is empty, which the size check in the test then reports.
  while (::poll(&p, 1, 300) > 0) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0) break;
    replies.emplace_back(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return replies;
}

TEST(FakeDiscovery, AnswersProbesOnLoopback) {
  test::FakeDaemon fake;
  auto replies = probe(fake.discovery_port(), kDiscoveryProbe);
  ASSERT_EQ(replies.size(), 1u);
  auto r = json::read<DiscoveryResponse>(replies[0]);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->magic, kDiscoveryProbe);
  EXPECT_EQ(r->port, fake.port());
  EXPECT_EQ(fake.probes(), std::vector<std::string>{kDiscoveryProbe});

  fake.discovery_replies({"not json", R"({"magic":"VANTILANE1?"})"});
  EXPECT_EQ(probe(fake.discovery_port(), "x"), (std::vector<std::string>{"not json", R"({"magic":"VANTILANE1?"})"}));
}

}  // namespace
}  // namespace vtl
