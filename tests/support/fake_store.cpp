/*
 * Runs an HTTP server on a loopback port in its own thread and answers each GET from a table the
 * test fills. The handler records the request, waits while its path is held, and only then looks
 * up the reply. One mutex guards the table, the held paths, the record and the stop flag, which
 * handlers and test share.
 */
#include "support/fake_store.hpp"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace vtl::test {

FakeStore::FakeStore() : server_(std::make_unique<httplib::Server>()) {
  server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    StoreReply reply{404, "not here", {}};
    {
      std::unique_lock lock(mu_);
      seen_.push_back({req.path, req.get_header_value("Accept"), req.get_header_value("User-Agent")});
      // The wait gives up the mutex, so the test can still call set() and requests() while a
      // request is parked here.
      released_.wait(lock, [&] { return stopping_ || !held_.contains(req.path); });
      if (auto it = replies_.find(req.path); it != replies_.end()) reply = it->second;
    }
    res.status = reply.status;
    for (const auto& [k, v] : reply.headers) res.set_header(k, v);
    res.set_content(reply.body, "application/octet-stream");
  });
  server_->set_keep_alive_max_count(1);  // stop() then never waits on an idle kept-alive connection
  // Binding before the thread starts means url() has its port by the time the constructor returns.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("fake store: cannot listen on 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeStore::~FakeStore() {
  {
    // The flag must be set before stop(): a handler still parked on a held path would keep the
    // listening thread from ending, and the join would hang.
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  released_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string FakeStore::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void FakeStore::set(const std::string& path, StoreReply reply) {
  std::lock_guard lock(mu_);
  replies_[path] = std::move(reply);
}

std::vector<StoreRequest> FakeStore::requests() const {
  std::lock_guard lock(mu_);
  return seen_;
}

void FakeStore::hold(const std::string& path) {
  std::lock_guard lock(mu_);
  held_.insert(path);
}

void FakeStore::release(const std::string& path) {
  {
    std::lock_guard lock(mu_);
    held_.erase(path);
  }
  released_.notify_all();
}

}  // namespace vtl::test
