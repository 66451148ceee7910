#pragma once
// A loopback release host over http or over TLS with a CA made for the test:
// a Gitea-type feed and files served with or without Content-Length, short,
// or redirected elsewhere.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "support/temp_env.hpp"

namespace httplib {
class Server;
}

namespace vtl::test {

// A CA and a certificate for 127.0.0.1 signed by it, made with openssl.
class TestCa {
 public:
  TestCa();
  const fs::path& ca_file() const { return ca_; }
  const fs::path& cert_file() const { return cert_; }
  const fs::path& key_file() const { return key_; }

 private:
  TempDir dir_;
  fs::path ca_, cert_, key_;
};

struct HostedFile {
  std::string body;
  bool declare_length = true;  // false: chunked, no Content-Length
  std::string redirect;        // non-empty: a 302 to this url instead
  int status = 200;
};

class ReleaseHost {
 public:
  // With a CA: https; without: plain http.
  explicit ReleaseHost(const TestCa* tls = nullptr);
  ~ReleaseHost();
  ReleaseHost(const ReleaseHost&) = delete;
  ReleaseHost& operator=(const ReleaseHost&) = delete;

  std::string base() const;  // "{scheme}://127.0.0.1:{port}"
  std::string host() const;  // "127.0.0.1:{port}"
  std::string url(const std::string& path) const { return base() + path; }
  void put(const std::string& path, HostedFile file);
  // The Gitea feed of "o/r" answers `json`.
  void feed(const std::string& json) { put("/api/v1/repos/o/r/releases", HostedFile{json}); }
  int hits(const std::string& path) const;

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  bool tls_ = false;
  mutable std::mutex mu_;
  std::map<std::string, HostedFile> files_;
  std::map<std::string, int> hits_;
  ScopedEnv no_proxy_{"no_proxy", "127.0.0.1,localhost"};
  ScopedEnv no_proxy_upper_{"NO_PROXY", "127.0.0.1,localhost"};
};

}  // namespace vtl::test
