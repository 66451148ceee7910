#pragma once
// A discovery responder on 127.0.0.1 (ephemeral port): records every probe
// it receives and answers each one with the configured datagrams, in order.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vtl::test {

class UdpResponder {
 public:
  explicit UdpResponder(std::vector<std::string> replies = {});
  ~UdpResponder();
  UdpResponder(const UdpResponder&) = delete;
  UdpResponder& operator=(const UdpResponder&) = delete;

  std::uint16_t port() const { return port_; }
  void set_replies(std::vector<std::string> replies);
  std::vector<std::string> probes() const;

 private:
  void run();

  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mu_;
  std::vector<std::string> replies_;
  std::vector<std::string> probes_;
  std::thread thread_;
};

}  // namespace vtl::test
