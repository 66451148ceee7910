/*
 * Opens IPv4 TCP connections to loopback, sends prepared bytes and collects the reply.
 * raw_exchange() chains connecting, sending, reading and closing; callers of connect_loopback()
 * own the descriptor and close it themselves.
 */
#include "support/raw_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace vtl::test {

namespace {

sockaddr_in loopback(const char* address, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, address, &a.sin_addr);
  return a;
}

}  // namespace

int connect_loopback(int port, const char* from) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (from) {
    // Port 0 fixes just the source address and leaves the source port to the kernel.
    const sockaddr_in local = loopback(from, 0);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
  }
  const sockaddr_in a = loopback("127.0.0.1", port);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string read_until_close(int fd, std::chrono::milliseconds limit) {
  std::string out;
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    // Short waits of 50 ms let the loop check the deadline on a silent connection, so it can
    // overrun the limit by about that much.
    if (::poll(&p, 1, 50) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // Zero means the server closed and a negative value an error; either way the bytes read so far
    // are returned.
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

std::string form_post(const std::string& path, const std::string& body) {
  // Content-Length tells the server where the body ends while the connection stays open for the
  // reply.
  return "POST " + path + " HTTP/1.1\r\nHost: deck\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string raw_exchange(int port, const std::string& bytes, const char* from) {
  const int fd = connect_loopback(port, from);
  if (fd < 0) return "";
  ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  // A server that keeps the connection open holds this up for the full default limit of three
  // seconds.
  std::string out = read_until_close(fd);
  ::close(fd);
  return out;
}

}  // namespace vtl::test
