/*
 * Sends the discovery probe over one UDP socket and passes what comes back to a callback.
 * probe_and_collect opens the socket, sends to the targets and then receives on the same socket,
 * since a reply addressed to the probe's sender arrives there. UdpSocket owns the descriptor, so
 * the early returns close it. The address found by local_ipv4_address can be given to
 * default_discovery_targets to reach the local subnet as well.
 */
#include "discovery/udp_probe.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vtl {
namespace {

// Call this before anything else can change errno; in the returns below the text is made before
// the socket's destructor calls close.
std::string errno_text() { return std::strerror(errno); }

std::optional<sockaddr_in> ipv4_endpoint(const std::string& dotted, std::uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  if (inet_pton(AF_INET, dotted.c_str(), &sa.sin_addr) != 1) return std::nullopt;
  return sa;
}

// Any routable address outside the LAN will do: connect() on UDP only asks
// the system which interface it would use.
constexpr const char* kRouteProbeAddress = "1.1.1.1";

}  // namespace

UdpSocket::~UdpSocket() {
  if (fd_ >= 0) ::close(fd_);
}

UdpSocket& UdpSocket::operator=(UdpSocket&& o) noexcept {
  // Without this test, assigning a socket to itself would close the descriptor it keeps.
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

std::uint16_t UdpSocket::local_port() const {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
  return ntohs(sa.sin_port);
}

Result<UdpSocket> open_discovery_socket() {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return err(errno_text());
  UdpSocket sock(fd);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  any.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) return err(errno_text());
  return sock;
}

std::optional<std::string> local_ipv4_address() {
  auto sock = open_discovery_socket();
  if (!sock) return std::nullopt;
  auto remote = ipv4_endpoint(kRouteProbeAddress, 80);
  if (!remote) return std::nullopt;
  if (::connect(sock->fd(), reinterpret_cast<sockaddr*>(&*remote), sizeof *remote) != 0) return std::nullopt;
  sockaddr_storage local{};
  socklen_t len = sizeof local;
  // connect has fixed the route, so the socket's own address is now the one the system picked, no
  // longer the wildcard.
  if (getsockname(sock->fd(), reinterpret_cast<sockaddr*>(&local), &len) != 0) return std::nullopt;
  if (local.ss_family != AF_INET) return std::nullopt;
  char text[INET_ADDRSTRLEN] = {};
  const auto& in = reinterpret_cast<const sockaddr_in&>(local);
  if (!inet_ntop(AF_INET, &in.sin_addr, text, sizeof text)) return std::nullopt;
  return std::string(text);
}

std::vector<UdpTarget> default_discovery_targets(const std::optional<std::string>& local_ipv4,
                                                 std::uint16_t port) {
  std::vector<UdpTarget> targets{{"255.255.255.255", port}, {"127.0.0.1", port}};
  if (local_ipv4) {
    in_addr a{};
    if (inet_pton(AF_INET, local_ipv4->c_str(), &a) == 1) {
      // ntohl puts the first byte on top, where the mask expects it: a last byte of 37 becomes 255
      // and the other three stay.
      a.s_addr = htonl((ntohl(a.s_addr) & 0xFFFFFF00u) | 0xFFu);
      char text[INET_ADDRSTRLEN] = {};
      if (inet_ntop(AF_INET, &a, text, sizeof text)) targets.push_back({text, port});
    }
  }
  return targets;
}

Status probe_and_collect(const ProbeOptions& options, const DatagramSink& sink) {
  auto opened = open_discovery_socket();
  if (!opened) return err(opened.error());
  const int fd = opened->fd();
  int yes = 1;
  // The kernel refuses sends to a broadcast address without this option.
  if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes) != 0) return err(errno_text());
  timeval tv{};
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(options.receive_timeout).count();
  // 250 ms is 250000 µs and gives 0 s and 250000 µs; 1500 ms gives 1 s and 500000 µs. A timeout of
  // zero would make recvfrom wait without limit.
  tv.tv_sec = static_cast<time_t>(us / 1000000);
  tv.tv_usec = static_cast<suseconds_t>(us % 1000000);
  if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) return err(errno_text());

  for (const auto& t : options.targets) {
    auto sa = ipv4_endpoint(t.ipv4, t.port);
    if (!sa) continue;
    (void)::sendto(fd, kDiscoveryProbe, std::strlen(kDiscoveryProbe), MSG_NOSIGNAL,
                   reinterpret_cast<sockaddr*>(&*sa), sizeof *sa);
  }

  const auto deadline = std::chrono::steady_clock::now() + options.window;
  char buf[kDiscoveryDatagramMax];
  // The clock is read between receives, so the last one may overrun: with the defaults the loop
  // ends after about 1200 + 250 = 1450 ms at the latest, plus the time spent in sink.
  while (std::chrono::steady_clock::now() < deadline) {
    sockaddr_in from{};
    socklen_t len = sizeof from;
    // Without MSG_TRUNC the kernel cuts a longer datagram to the buffer.
    ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0 || from.sin_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &from.sin_addr, text, sizeof text)) continue;
    // The view points into buf, which the next receive overwrites, so a sink must copy what it
    // keeps. An empty datagram arrives as an empty view.
    sink(std::string_view(buf, static_cast<std::size_t>(n)), std::string(text));
  }
  return {};
}

}  // namespace vtl
