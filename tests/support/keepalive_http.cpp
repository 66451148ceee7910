/*
 * Sends scripted bytes over connections that stay open. One thread accepts, and each accepted
 * socket gets a thread in talk(), which cuts requests out of the byte stream and answers each with
 * next_reply(). Both threads wait for input at most 20 ms at a time, so they soon notice
 * stopping_.
 */
#include "support/keepalive_http.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "support/loopback_http.hpp"

namespace vtl::test {

std::string plain_reply(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

KeepAliveHttp::KeepAliveHttp(std::vector<std::string> replies, bool close_after_reply)
    : replies_(std::move(replies)), close_after_reply_(close_after_reply) {
  // next_reply() indexes size() - 1, so the list must never be empty.
  if (replies_.empty()) replies_.push_back(plain_reply("{}"));
  listen_fd_ = bound_loopback_socket(port_);
  ::listen(listen_fd_, 64);
  thread_ = std::thread([this] { serve(); });
}

KeepAliveHttp::~KeepAliveHttp() {
  stopping_ = true;
  // The accepting thread is joined first; after that talkers_ can no longer grow while the loop
  // walks it.
  thread_.join();
  for (auto& t : talkers_) t.join();
  ::close(listen_fd_);
}

std::string KeepAliveHttp::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string KeepAliveHttp::next_reply() {
  // The atomic increment gives each request its own index across connections. With two replies,
  // requests 0, 1 and 2 get replies 0, 1 and 1.
  const auto n = static_cast<std::size_t>(requests_++);
  return replies_[std::min(n, replies_.size() - 1)];
}

void KeepAliveHttp::serve() {
  while (!stopping_) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++accepted_;
    std::lock_guard lock(mu_);
    talkers_.emplace_back([this, fd] {
      talk(fd);
      ::close(fd);
    });
  }
}

void KeepAliveHttp::talk(int fd) {
  std::string raw;
  char buf[16384];
  while (!stopping_) {
    const std::size_t head_end = raw.find("\r\n\r\n");
    if (head_end != std::string::npos) {
      // Requests here carry no body unless they declare one.
      std::size_t length = 0;
      const std::size_t at = raw.find("Content-Length: ");
      // The name with its colon and space is 16 characters. A match beyond head_end lies in the
      // body and does not count.
      if (at != std::string::npos && at < head_end) length = std::stoul(raw.substr(at + 16));
      if (raw.size() >= head_end + 4 + length) {
        // Removes just this request; bytes of a following one stay in `raw` and are examined
        // before the next poll.
        raw.erase(0, head_end + 4 + length);
        const std::string out = next_reply();
        std::size_t done = 0;
        while (done < out.size()) {
          // send may take only part of the data. MSG_NOSIGNAL turns a closed peer into an error
          // return instead of a SIGPIPE that would end the process.
          const ssize_t n = ::send(fd, out.data() + done, out.size() - done, MSG_NOSIGNAL);
          if (n <= 0) return;
          done += static_cast<std::size_t>(n);
        }
        if (close_after_reply_) return;
        continue;
      }
    }
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    raw.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace vtl::test
