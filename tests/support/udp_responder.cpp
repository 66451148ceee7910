/*
 * Answers UDP datagrams on loopback from a background thread that runs from the constructor to the
 * destructor. The test thread swaps replies and reads probes while run() works, so both lists are
 * touched there only under mu_.
 */
#include "support/udp_responder.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace vtl::test {

UdpResponder::UdpResponder(std::vector<std::string> replies) : replies_(std::move(replies)) {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) throw std::runtime_error("udp responder: socket");
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    ::close(fd_);
    throw std::runtime_error("udp responder: bind");
  }
  socklen_t len = sizeof sa;
  // Binding to port 0 let the kernel choose a free port; this reads back which one.
  getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
  port_ = ntohs(sa.sin_port);
  thread_ = std::thread([this] { run(); });
}

UdpResponder::~UdpResponder() {
  stop_ = true;
  thread_.join();
  ::close(fd_);
}

void UdpResponder::set_replies(std::vector<std::string> replies) {
  std::lock_guard lock(mu_);
  replies_ = std::move(replies);
}

std::vector<std::string> UdpResponder::probes() const {
  std::lock_guard lock(mu_);
  return probes_;
}

void UdpResponder::run() {
  char buf[65536];
  while (!stop_) {
    pollfd p{fd_, POLLIN, 0};
    // The 20 ms limit lets the loop notice stop_ when no datagram comes, so the destructor's join
    // returns.
    if (::poll(&p, 1, 20) <= 0) continue;
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) continue;
    // Copied under the lock and sent after it, so a slow send does not hold up set_replies() or
    // probes().
    std::vector<std::string> replies;
    {
      std::lock_guard lock(mu_);
      probes_.emplace_back(buf, static_cast<size_t>(n));
      replies = replies_;
    }
    for (const auto& r : replies)
      ::sendto(fd_, r.data(), r.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
  }
}

}  // namespace vtl::test
