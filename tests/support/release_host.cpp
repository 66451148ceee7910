/*
 * Runs an HTTP or HTTPS server on a free loopback port in its own thread and answers from a
 * path-to-file map that tests fill with put(). TestCa creates the certificate files by running
 * openssl, and has to be built before a host that uses TLS. The map and the hit counts are shared
 * between the server's threads and the test, so both are used under mu_.
 */
#include "support/release_host.hpp"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

#include "util/process.hpp"

namespace vtl::test {

namespace {
void openssl(const std::vector<std::string>& args) {
  const ProcessOutcome r = run_program("openssl", args);
  if (!r.succeeded()) throw std::runtime_error("openssl failed: " + r.err);
}
}  // namespace

// The order matters: the CA signs the host's request, so the CA, the request and the extension
// file must exist before the last command.
TestCa::TestCa() : ca_(dir_ / "ca.pem"), cert_(dir_ / "host.pem"), key_(dir_ / "host.key") {
  const std::string ca_key = (dir_ / "ca.key").string(), csr = (dir_ / "host.csr").string();
  const std::string ext = (dir_ / "host.ext").string();
  // Clients that connect by IP address match it against this subjectAltName entry.
  write_file(ext, "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
  // With -nodes the key is written unencrypted, so openssl does not stop to ask for a passphrase.
  openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", ca_key,
           "-out", ca_.string(), "-days", "2", "-subj", "/CN=vantilane test CA"});
  openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key_.string(),
           "-out", csr, "-subj", "/CN=127.0.0.1"});
  openssl({"x509", "-req", "-in", csr, "-CA", ca_.string(), "-CAkey", ca_key, "-CAcreateserial", "-out",
           cert_.string(), "-days", "2", "-extfile", ext});
}

ReleaseHost::ReleaseHost(const TestCa* tls) : tls_(tls != nullptr) {
  if (tls) {
    server_ = std::make_unique<httplib::SSLServer>(tls->cert_file().c_str(), tls->key_file().c_str());
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  if (!server_->is_valid()) throw std::runtime_error("release host: bad certificate");
  server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    // The entry is copied under the lock and answered after its release, so a slow transfer does
    // not block put(), and a later put() does not alter a reply under way.
    HostedFile file;
    {
      std::lock_guard lock(mu_);
      // Counted before the lookup, so requests that end in 404 show up in hits() too.
      ++hits_[req.path];
      auto it = files_.find(req.path);
      if (it == files_.end()) {
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
      }
      file = it->second;
    }
    // A redirect wins over the entry's status and body.
    if (!file.redirect.empty()) {
      res.set_redirect(file.redirect, 302);
      return;
    }
    res.status = file.status;
    if (file.declare_length) {
      res.set_content(file.body, "application/octet-stream");
      return;
    }
    // The provider runs after this handler has returned, so the closure shares ownership of the
    // body.
    auto body = std::make_shared<std::string>(std::move(file.body));
    res.set_chunked_content_provider("application/octet-stream",
                                     [body](std::size_t offset, httplib::DataSink& sink) {
                                       // Sends up to 65536 bytes a call. A body of 100000 goes out
                                       // as 65536 and then 34464, and the second call ends the
                                       // stream. An empty body writes nothing and ends at once.
                                       if (offset < body->size())
                                         sink.write(body->data() + offset, std::min<std::size_t>(65536, body->size() - offset));
                                       if (offset + 65536 >= body->size()) sink.done();
                                       return true;
                                     });
  });
  // Binding before the thread starts makes port_ known to the constructor and lets a failure be
  // thrown from here.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("release host: cannot listen on 127.0.0.1");
  // The wait that follows holds the constructor until the server runs, so tests can connect at
  // once and stop() finds a running server.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ReleaseHost::~ReleaseHost() {
  // stop() makes the listening call return; the join then keeps the maps and the mutex alive until
  // the thread is done with them.
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string ReleaseHost::base() const { return std::string(tls_ ? "https" : "http") + "://" + host(); }
std::string ReleaseHost::host() const { return "127.0.0.1:" + std::to_string(port_); }

void ReleaseHost::put(const std::string& path, HostedFile file) {
  std::lock_guard lock(mu_);
  // Replaces an earlier entry for the path; its hit count carries on.
  files_[path] = std::move(file);
}

int ReleaseHost::hits(const std::string& path) const {
  std::lock_guard lock(mu_);
  // find() leaves the map unchanged, so asking about a path that was not requested gives 0 without
  // adding an entry.
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

}  // namespace vtl::test
