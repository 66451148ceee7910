/*
 * Binds a non-blocking UDP socket to loopback in the constructor and drains it on demand. A failed
 * setup leaves fd at -1, which ok() reports and which makes the readers return nothing. take() is
 * built on take_datagrams(), and both empty the queue, so a datagram is seen by one call only.
 */
#include "support/pad_listener.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace vtl::test {

PadListener::PadListener(int family, std::uint16_t want) {
  fd = ::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_storage sa{};
  socklen_t len;
  if (family == AF_INET) {
    auto& a = reinterpret_cast<sockaddr_in&>(sa);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(want);
    len = sizeof a;
  } else {
    auto& a = reinterpret_cast<sockaddr_in6&>(sa);
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    a.sin6_port = htons(want);
    len = sizeof a;
  }
  // getsockname overwrites sa with the bound address, which is how a kernel-chosen port is learned
  // when want is 0.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&sa), len) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    if (fd >= 0) ::close(fd);
    fd = -1;
    return;
  }
  port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in&>(sa).sin_port
                                 : reinterpret_cast<sockaddr_in6&>(sa).sin6_port);
}

PadListener::~PadListener() {
  if (fd >= 0) ::close(fd);
}

std::vector<std::vector<std::uint8_t>> PadListener::take_datagrams() {
  std::vector<std::vector<std::uint8_t>> out;
  std::uint8_t buf[256];
  // An empty queue makes recv return -1 and ends the loop. A zero-length datagram returns 0 and is
  // kept as an empty vector; one over 256 bytes is cut to 256.
  for (ssize_t got; fd >= 0 && (got = ::recv(fd, buf, sizeof buf, 0)) >= 0;) out.emplace_back(buf, buf + got);
  return out;
}

int PadListener::take() {
  int n = 0;
  // The size is tested first, so the tag and byte 8 are read within bounds. Datagrams that do not
  // match are consumed as well.
  for (const auto& p : take_datagrams())
    if (p.size() == 64 && std::string(p.begin(), p.begin() + 4) == "VTLI" && p[8] == 0x1f) ++n;
  return n;
}

}  // namespace vtl::test
