#pragma once
// A raw keep-alive HTTP/1.1 server on 127.0.0.1 that answers each request
// with bytes written by the test (so a reply may break HTTP's rules), keeps
// every connection open for the next request (or, asked to, closes it once
// answered), and counts the connections it accepted. Each connection has a
// thread of its own.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_env.hpp"

namespace vtl::test {

// "HTTP/1.1 200 OK" with a declared length and the body.
std::string plain_reply(const std::string& body);

class KeepAliveHttp {
 public:
  // The n-th request (over all connections) gets replies[n]; later ones the last.
  explicit KeepAliveHttp(std::vector<std::string> replies, bool close_after_reply = false);
  ~KeepAliveHttp();
  KeepAliveHttp(const KeepAliveHttp&) = delete;
  KeepAliveHttp& operator=(const KeepAliveHttp&) = delete;

  std::string url(const std::string& path = "/") const;
  int accepted() const { return accepted_.load(); }
  int requests() const { return requests_.load(); }

 private:
  void serve();
  void talk(int fd);
  std::string next_reply();

  ScopedEnv no_proxy_{"no_proxy", "127.0.0.1,localhost"};
  ScopedEnv no_proxy_upper_{"NO_PROXY", "127.0.0.1,localhost"};
  std::vector<std::string> replies_;
  bool close_after_reply_ = false;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::atomic<int> requests_{0};
  std::mutex mu_;
  std::vector<std::thread> talkers_;
  std::thread thread_;
};

}  // namespace vtl::test
