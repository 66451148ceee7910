/*
 * Answers one request per connection with the current script and records what was read. A single
 * thread accepts and handles connections in turn, so a delayed reply also holds up the next
 * client. mu_ guards the script, the recorded requests and stopping_, which the test's thread and
 * the server's share.
 */
#include "support/loopback_http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

#include "support/raw_client.hpp"

namespace vtl::test {

namespace {

bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // The casts matter: tolower is undefined for a negative char.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

void write_all(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string WireRequestSeen::header(const std::string& name) const {
  for (const auto& [n, v] : headers)
    if (same_name(n, name)) return v;
  return {};
}

bool WireRequestSeen::has_header(const std::string& name) const {
  for (const auto& h : headers)
    if (same_name(h.first, name)) return true;
  return false;
}

LoopbackHttp::LoopbackHttp(ScriptedReply reply) : reply_(std::move(reply)) {
  listen_fd_ = bound_loopback_socket(port_);
  ::listen(listen_fd_, 64);
  thread_ = std::thread([this] { serve(); });
}

LoopbackHttp::~LoopbackHttp() {
  {
    // Setting the flag under the lock keeps handle() from missing the wake-up between its check of
    // stopping_ and its wait.
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  thread_.join();
  ::close(listen_fd_);
}

std::string LoopbackHttp::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackHttp::set_reply(ScriptedReply reply) {
  std::lock_guard lock(mu_);
  reply_ = std::move(reply);
}

std::vector<WireRequestSeen> LoopbackHttp::requests() const {
  std::lock_guard lock(mu_);
  return seen_;
}

void LoopbackHttp::serve() {
  while (true) {
    {
      std::lock_guard lock(mu_);
      if (stopping_) return;
    }
    pollfd p{listen_fd_, POLLIN, 0};
    // The 50 ms limit bounds how long an idle server takes to see stopping_.
    if (::poll(&p, 1, 50) <= 0) continue;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    handle(fd);
    ::close(fd);
  }
}

void LoopbackHttp::handle(int fd) {
  std::string raw;
  std::size_t head_end = std::string::npos;
  char buf[65536];
  // False means that 2 s passed without data, the peer closed, or the read failed.
  auto read_more = [&] {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return false;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    raw.append(buf, static_cast<std::size_t>(n));
    return true;
  };
  while ((head_end = raw.find("\r\n\r\n")) == std::string::npos)
    if (!read_more()) return;

  WireRequestSeen req;
  std::size_t line_end = raw.find("\r\n");
  std::string request_line = raw.substr(0, line_end);
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target has 6 - 3 - 1 = 2 characters:
  // "/a".
  std::size_t sp1 = request_line.find(' ');
  std::size_t sp2 = request_line.rfind(' ');
  req.method = request_line.substr(0, sp1);
  req.target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
  std::size_t pos = line_end + 2;
  std::size_t length = 0;
  // head_end is where the last header's own line break starts, so that line is still found whole.
  // With no headers, pos already lies past head_end and the loop is skipped.
  while (pos < head_end) {
    std::size_t eol = raw.find("\r\n", pos);
    std::string line = raw.substr(pos, eol - pos);
    std::size_t colon = line.find(':');
    std::string name = line.substr(0, colon);
    std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    if (same_name(name, "content-length")) length = std::stoul(value);
    req.headers.emplace_back(std::move(name), std::move(value));
    pos = eol + 2;
  }
  // When the body stops early, the request is still recorded with the part that arrived.
  while (raw.size() < head_end + 4 + length)
    if (!read_more()) break;
  req.body = raw.substr(head_end + 4, length);

  ScriptedReply reply;
  {
    std::unique_lock lock(mu_);
    // Recorded before the delay, so a test can see the request while its reply is pending. The
    // script is copied at the same moment; a set_reply() during the wait affects later requests.
    seen_.push_back(req);
    reply = reply_;
    // The wait releases mu_, so the test's calls are not blocked by the delay. When the server is
    // stopping, the connection closes without a reply.
    if (cv_.wait_for(lock, reply.delay, [&] { return stopping_; })) return;
  }
  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Scripted\r\nConnection: close\r\n";
  for (const auto& [n, v] : reply.headers) out += n + ": " + v + "\r\n";
  if (reply.declare_length) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  out += "\r\n";
  // A HEAD reply keeps the headers, including the declared length of the body it leaves out.
  if (req.method != "HEAD") out += reply.body;
  write_all(fd, out);
}

int bound_loopback_socket(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // Zeroed, so the port is 0 and the kernel picks a free one; getsockname then reads back which.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) throw std::runtime_error("bind failed");
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

int closed_loopback_port() {
  int port = 0;
  // The socket never listened, and closing it releases the port.
  int fd = bound_loopback_socket(port);
  ::close(fd);
  return port;
}

std::string post_form(int port, const std::string& path, const std::string& body) {
  return raw_exchange(port, form_post(path, body));
}

}  // namespace vtl::test
