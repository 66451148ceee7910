#pragma once
// The socket half of LAN discovery: send the probe to a list of IPv4
// targets and hand every datagram that comes back to a callback until the
// collection window closes. Reading the replies is discovery.hpp's job.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/discovery_response.hpp"
#include "util/result.hpp"

namespace vtl {

// Longer datagrams are cut to this size.
inline constexpr std::size_t kDiscoveryDatagramMax = 2048;

struct UdpTarget {
  std::string ipv4;  // dotted form
  std::uint16_t port = kDiscoveryPort;
  bool operator==(const UdpTarget&) const = default;
};

// An owned UDP socket descriptor, closed when dropped.
class UdpSocket {
 public:
  UdpSocket() = default;
  explicit UdpSocket(int fd) : fd_(fd) {}
  ~UdpSocket();
  UdpSocket(UdpSocket&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  UdpSocket& operator=(UdpSocket&& o) noexcept;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  int fd() const { return fd_; }
  // The local port the system chose; 0 when unknown.
  std::uint16_t local_port() const;

 private:
  int fd_ = -1;
};

// IPv4 UDP socket bound to 0.0.0.0, any free port.
Result<UdpSocket> open_discovery_socket();

// The deck's address on the local network: the source address the system
// would pick for a route to the internet. No datagram is sent.
std::optional<std::string> local_ipv4_address();

// 255.255.255.255, 127.0.0.1 and, with a local address, its /24 broadcast
// address; all on `port`.
std::vector<UdpTarget> default_discovery_targets(const std::optional<std::string>& local_ipv4,
                                                 std::uint16_t port = kDiscoveryPort);

struct ProbeOptions {
  std::vector<UdpTarget> targets;
  std::chrono::milliseconds window{1200};          // after the last send
  std::chrono::milliseconds receive_timeout{250};  // one receive at most
};

// Bytes of one received datagram and the dotted IPv4 address it came from.
using DatagramSink = std::function<void(std::string_view bytes, const std::string& sender_ipv4)>;

// Opens the socket, allows broadcasts, sets the receive limit (each failure
// ends the probe with the system's text), sends the probe to every target
// (send failures ignored) and feeds every datagram to `sink` until the
// window has passed.
Status probe_and_collect(const ProbeOptions& options, const DatagramSink& sink);

}  // namespace vtl
