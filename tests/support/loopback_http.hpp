#pragma once
// A bare HTTP/1.1 server on 127.0.0.1 for clients that send requests of
// their own making: it keeps each request as it came on the wire (method,
// target, headers in their order, body) and answers every one with the
// scripted reply, optionally after a delay. One request per connection.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/temp_env.hpp"

namespace vtl::test {

struct WireRequestSeen {
  std::string method;
  std::string target;  // as in the request line (absolute through a proxy)
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The value of the first header of that name, ASCII case ignored; "" when absent.
  std::string header(const std::string& name) const;
  bool has_header(const std::string& name) const;
};

struct ScriptedReply {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds delay{0};
  bool declare_length = true;  // false: the body ends when the connection closes
};

class LoopbackHttp {
 public:
  explicit LoopbackHttp(ScriptedReply reply = {});
  ~LoopbackHttp();
  LoopbackHttp(const LoopbackHttp&) = delete;
  LoopbackHttp& operator=(const LoopbackHttp&) = delete;

  std::string url(const std::string& path = "/") const;
  int port() const { return port_; }
  void set_reply(ScriptedReply reply);
  std::vector<WireRequestSeen> requests() const;

 private:
  void serve();
  void handle(int fd);

  // Loopback never goes through a proxy from the environment.
  ScopedEnv no_proxy_{"no_proxy", "127.0.0.1,localhost"};
  ScopedEnv no_proxy_upper_{"NO_PROXY", "127.0.0.1,localhost"};
  int listen_fd_ = -1;
  int port_ = 0;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool stopping_ = false;
  ScriptedReply reply_;
  std::vector<WireRequestSeen> seen_;
  std::thread thread_;
};

// A socket bound to a free port of 127.0.0.1, not yet listening; `port` gets the port.
int bound_loopback_socket(int& port);

// A loopback port that nothing listens on.
int closed_loopback_port();

// A plain client: one form POST to 127.0.0.1:port and everything the
// server sent back before it closed (or 3 s passed); "" when nobody listens.
std::string post_form(int port, const std::string& path, const std::string& body);

}  // namespace vtl::test
