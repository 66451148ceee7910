#pragma once
// A blocking HTTP agent over libcurl: one time limit for the whole exchange,
// our user agent, HTTP error statuses handed back as replies, redirects only
// followed when a request asks for it. Each request has an easy handle of
// its own; kept-alive connections live in a process-wide cache, so every
// agent, copied or made anew, reuses them (a request running beside another
// takes a second cache, which then stays for later requests).
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vtl {

// One option that narrows what a request may do (api/curl_limits.hpp),
// and what hands it to libcurl: its answer, a CURLcode, for the easy
// handle `curl`. Null: libcurl's own setter; tests stand in for a library
// that refuses one.
struct CurlLimit;
using CurlLimitSetter = int (*)(void* curl, const CurlLimit& limit);

inline constexpr std::size_t kMaxReplyBytes = 10u * 1024u * 1024u;

// Said when a request failed and nothing gave a reason. Russian only by
// design.
inline constexpr const char* kNoAnswerText = "сервер не ответил";

struct HttpRequest {
  std::string method = "GET";  // GET, HEAD, POST, PUT, PATCH or DELETE
  std::string url;
  std::vector<std::string> headers;          // "Name: value", sent in this order
  std::optional<std::string> body;           // POST, PUT and PATCH send it
  std::string content_type;                  // empty: no Content-Type of our own
  std::size_t max_body = kMaxReplyBytes;     // reply bytes kept before failing
  // Redirects followed, http and https only and never from https down to
  // http; 0 (the daemon's case) hands a redirect back as the reply.
  int max_redirects = 0;
  // The certificates an https server must chain to instead of the
  // system's (tests with a CA of their own); empty: the system's.
  std::string ca_file;
  // Streaming: the bytes of a 200 reply go here as they arrive instead of
  // into the reply; returning false ends the exchange quietly.
  std::function<bool(std::string_view)> on_data;
  // Checked while waiting; when it turns true the exchange ends quietly.
  const std::atomic<bool>* stop = nullptr;
  CurlLimitSetter set_limit = nullptr;
};

struct HttpReply {
  std::uint16_t status = 0;  // 0: no HTTP reply arrived
  std::string body;
  // Set when the exchange or the body read failed, and whenever no HTTP
  // reply arrived and the exchange was not stopped.
  std::string error;
  int curl_code = 0;         // libcurl's result code with `error`, 0 otherwise
  bool stopped = false;      // ended by `stop` or by `on_data`
  bool failed() const { return !error.empty(); }
  // Why the exchange failed: its error, else kNoAnswerText. Never empty.
  std::string error_text() const { return failed() ? error : kNoAnswerText; }
};

// What libcurl's result code of a failed exchange says, so callers never
// read it from the words of the error text.
bool is_time_out(int curl_code);
// The peer was never reached or stopped answering: its name did not
// resolve, the connection was refused or broke, or the time ran out.
bool is_no_connection(int curl_code);
// The request never left: the exchange could not be set up, a name did
// not resolve, the connection was refused, or the TLS handshake or the
// peer's certificate failed. Unlike a time-out or a broken connection,
// these end before a byte of the request is sent.
bool is_never_sent(int curl_code);

class HttpAgent {
 public:
  // A zero limit means none.
  explicit HttpAgent(std::chrono::milliseconds limit);
  std::chrono::milliseconds limit() const;
  HttpReply perform(const HttpRequest& request) const;

 private:
  std::chrono::milliseconds limit_;
};

extern const char* const kUserAgent;

}  // namespace vtl
