#pragma once
// The client of one computer's daemon: its base address, its bearer token
// and two agents (commands 12 s, polls 5 s). Kept-alive connections outlive
// the client (see HttpAgent), so a client made for each job reuses them.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "api/daemon_error.hpp"
#include "api/http_agent.hpp"

namespace vtl {

// Time limits of the agents. Tests shorten them; the app uses the defaults.
struct DaemonLimits {
  std::chrono::milliseconds command{12000};
  std::chrono::milliseconds poll{5000};
  std::chrono::milliseconds ping{5000};
  std::chrono::milliseconds pair{10000};
  std::chrono::milliseconds bluetooth{90000};
};

struct DaemonClient {
  std::string base;
  std::string token;
  HttpAgent command_agent;
  HttpAgent poll_agent;
  DaemonLimits limits;  // for the agents of ping, pair and Bluetooth actions
};

DaemonClient new_daemon_client(std::string_view address, std::string token,
                               const DaemonLimits& limits = {});

// Trimmed, trailing "/" removed, "http://" put in front unless it begins
// with "http://" or "https://".
std::string normalize_daemon_url(std::string_view text);

// base + path, with a "/" between them unless the path begins with one.
std::string join_daemon_url(std::string_view base, std::string_view path);

// One value placed in a path segment: percent-encoded, and a "." or ".."
// segment spelled with %2E so that it can never climb to another endpoint.
std::string path_segment(std::string_view value);

// "Authorization: Bearer <token>", or a DaemonError (status 0, token not
// quoted) when the token holds a line break and would start a header itself.
DaemonResult<std::string> authorization_header(std::string_view token);

// How a reply body is taken.
enum class ReplyKind {
  Text,    // JSON text: must be UTF-8; errors from the body
  Bytes,   // image bytes on 200; an unreadable error body counts as empty
  Upload,  // our own upload: an unreadable body counts as empty
};

struct WireRequest {
  std::string method = "GET";
  std::string path;
  std::optional<std::string> body;  // already serialized
  std::string content_type;
  bool with_token = true;
  ReplyKind kind = ReplyKind::Text;
};

// Sends one request and returns the body of a 200 reply, or the
// `DaemonError` of everything else. `base` and `token` come from the client
// (pairing passes them without a client).
DaemonResult<std::string> daemon_exchange(std::string_view base, std::string_view token,
                                          const HttpAgent& agent, const WireRequest& request);

inline constexpr const char* kJsonContentType = "application/json; charset=utf-8";

}  // namespace vtl
