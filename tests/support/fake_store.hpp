#pragma once
// A loopback web server standing in for an addon store: a scripted reply per
// path (404 for the rest), a record of every request, and paths held back
// (a slow store) until the test lets them answer.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/temp_env.hpp"

namespace httplib {
class Server;
}

namespace vtl::test {

struct StoreReply {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

struct StoreRequest {
  std::string path;
  std::string accept;
  std::string user_agent;
};

class FakeStore {
 public:
  FakeStore();
  ~FakeStore();
  FakeStore(const FakeStore&) = delete;
  FakeStore& operator=(const FakeStore&) = delete;

  std::string url(const std::string& path = "") const;
  void set(const std::string& path, StoreReply reply);
  std::vector<StoreRequest> requests() const;
  // Requests for `path` are recorded at once but answered, with the reply
  // set by then, only after release(path).
  void hold(const std::string& path);
  void release(const std::string& path);

 private:
  ScopedEnv no_proxy_{"no_proxy", "127.0.0.1,localhost"};
  ScopedEnv no_proxy_upper_{"NO_PROXY", "127.0.0.1,localhost"};
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  mutable std::mutex mu_;
  std::map<std::string, StoreReply> replies_;
  std::set<std::string> held_;
  bool stopping_ = false;
  std::condition_variable released_;
  std::vector<StoreRequest> seen_;
  std::thread thread_;
};

}  // namespace vtl::test
