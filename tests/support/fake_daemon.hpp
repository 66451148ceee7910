#pragma once
// A fake vtl-daemon on 127.0.0.1: an HTTP server with a canned reply per
// endpoint (valid samples of every reply by default), a record of every
// request, misbehaviour per endpoint (stall, drop mid-body, garbage, oversized
// or endless replies, a body that never comes), an optional bearer token, and
// the UDP discovery responder. Nothing here ever leaves loopback.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_env.hpp"

namespace httplib {
class Server;
}

namespace vtl::test {

struct RecordedRequest {
  std::string method;
  std::string path;    // raw, as sent (percent escapes kept), without query
  std::string query;   // raw, after "?"
  std::multimap<std::string, std::string> headers;  // names in lower case
  std::map<std::string, std::string> params;        // decoded query values
  std::string body;
  int remote_port = 0;  // the same for requests on one kept-alive connection
  std::chrono::steady_clock::time_point at;  // when it arrived

  bool has_header(const std::string& name) const;
  std::string header(const std::string& name) const;  // "" when absent
};

enum class FakeMode {
  Normal,
  Stall,      // wait `delay`, then the canned reply
  Drop,       // headers and half the body, then the connection closes
  Garbage,    // 200 with bytes that are neither JSON nor UTF-8
  Oversized,  // 200 with `size` bytes (length declared or chunked)
  Flood,      // 200, chunked, endless
  Hang,       // 200 headers, then no body until the fake stops
};

struct CannedReply {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::map<std::string, std::string> headers;  // extra reply headers
};

struct EndpointBehaviour {
  CannedReply reply;
  // When set, the reply of each request in the normal mode (called on the
  // server's thread; it guards its own state).
  std::function<CannedReply(const RecordedRequest&)> respond;
  FakeMode mode = FakeMode::Normal;
  std::chrono::milliseconds delay{0};
  std::size_t size = 0;
  bool declare_length = true;
};

class FakeDaemon {
 public:
  // With `sample_replies` every endpoint of the daemon answers a valid sample.
  // A kept-alive connection is closed after `requests_per_connection`
  // requests (the server library's own default) or 1 s without one.
  explicit FakeDaemon(bool sample_replies = true, std::size_t requests_per_connection = 5);
  ~FakeDaemon();
  FakeDaemon(const FakeDaemon&) = delete;
  FakeDaemon& operator=(const FakeDaemon&) = delete;

  int port() const { return port_; }
  std::string base() const;  // "http://127.0.0.1:<port>"

  // `path` without query; a "*" segment matches any one segment. Exact
  // paths win over patterns.
  void reply(const std::string& method, const std::string& path, CannedReply reply);
  void reply_json(const std::string& method, const std::string& path, std::string json,
                  int status = 200);
  void behave(const std::string& method, const std::string& path, EndpointBehaviour behaviour);
  void set_mode(const std::string& method, const std::string& path, FakeMode mode,
                std::chrono::milliseconds delay = {}, std::size_t size = 0,
                bool declare_length = true);
  void respond(const std::string& method, const std::string& path,
               std::function<CannedReply(const RecordedRequest&)> respond);
  // Requests other than ping and pair then need "Bearer <token>".
  void require_token(std::string token);

  std::vector<RecordedRequest> requests() const;
  std::optional<RecordedRequest> last(const std::string& method, const std::string& path) const;
  void clear_requests();

  // Discovery: a UDP socket on 127.0.0.1; every datagram received is
  // recorded and answered with each of the configured datagrams.
  int discovery_port() const { return udp_port_; }
  void discovery_replies(std::vector<std::string> datagrams);
  std::vector<std::string> probes() const;

  // Samples of the daemon's replies, valid for their records.
  static std::string sample(const std::string& name);
  static const std::string& sample_jpeg();

 private:
  struct Route {
    std::string method;
    std::vector<std::string> segments;
    EndpointBehaviour behaviour;
  };
  void install_samples();
  std::optional<EndpointBehaviour> find(const std::string& method, const std::string& path) const;
  bool wait_or_stop(std::chrono::milliseconds d);  // false when stopping
  bool stopped() const;
  void udp_loop();

  // Loopback must never go through a proxy from the environment.
  ScopedEnv no_proxy_{"no_proxy", "127.0.0.1,localhost"};
  ScopedEnv no_proxy_upper_{"NO_PROXY", "127.0.0.1,localhost"};
  std::unique_ptr<httplib::Server> server_;
  std::thread http_thread_, udp_thread_;
  int port_ = 0;
  int udp_fd_ = -1;
  int udp_port_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool stopping_ = false;
  std::vector<Route> routes_;
  std::optional<std::string> token_;
  std::vector<RecordedRequest> requests_;
  std::vector<std::string> udp_replies_;
  std::vector<std::string> probes_;
};

}  // namespace vtl::test
