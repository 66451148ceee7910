/*
 * Builds daemon addresses and carries one request from a WireRequest to a reply body or a
 * DaemonError. daemon_exchange joins the address, adds the bearer token if asked, runs the agent,
 * then sorts the reply by status and ReplyKind. It keeps nothing between calls; the agent passed
 * in sets the time limit.
 */
#include "api/daemon_client.hpp"

#include "util/text.hpp"

namespace vtl {

DaemonClient new_daemon_client(std::string_view address, std::string token,
                               const DaemonLimits& limits) {
  return DaemonClient{normalize_daemon_url(address), std::move(token), HttpAgent(limits.command),
                      HttpAgent(limits.poll), limits};
}

std::string normalize_daemon_url(std::string_view text) {
  std::string_view t = trim(text);
  while (!t.empty() && t.back() == '/') t.remove_suffix(1);
  if (t.starts_with("http://") || t.starts_with("https://")) return std::string(t);
  return "http://" + std::string(t);
}

std::string join_daemon_url(std::string_view base, std::string_view path) {
  std::string url(base);
  if (path.empty() || path.front() != '/') url += '/';
  url += path;
  return url;
}

std::string path_segment(std::string_view value) {
  if (value == ".") return "%2E";
  if (value == "..") return "%2E%2E";
  return percent_encode(value);
}

DaemonResult<std::string> authorization_header(std::string_view token) {
  // The explicit length 3 keeps the NUL in the set, where the bare literal would end before it.
  // The agent passes headers as C strings, so a NUL would cut this one short.
  if (token.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    return DaemonError{"the stored token is not a valid header value", 0};
  }
  return "Authorization: Bearer " + std::string(token);
}

DaemonResult<std::string> daemon_exchange(std::string_view base, std::string_view token,
                                          const HttpAgent& agent, const WireRequest& request) {
  HttpRequest http;
  // The daemon knows these four; anything else is asked for as GET.
  const bool known = request.method == "POST" || request.method == "PATCH" || request.method == "DELETE";
  http.method = known ? request.method : "GET";
  http.url = join_daemon_url(base, request.path);
  if (request.with_token) {
    auto header = authorization_header(token);
    if (!header) return header.error();
    http.headers.push_back(std::move(header).value());
  }
  if (request.method == "POST" || request.method == "PATCH") {
    // A missing body goes out as the JSON text null, not as empty input.
    http.body = request.body ? *request.body : std::string("null");
    http.content_type = request.content_type.empty() ? kJsonContentType : request.content_type;
  }

  HttpReply reply = agent.perform(http);
  if (reply.status == 0) return DaemonError{reply.error_text(), 0, reply.curl_code};

  // Why the body cannot be taken as text, if it cannot.
  std::string unreadable = reply.error;
  if (unreadable.empty() && request.kind != ReplyKind::Bytes && !is_valid_utf8(reply.body)) {
    unreadable = "reply body is not valid UTF-8";
  }
  if (reply.status == 200) {
    // A time-out or an oversized body can follow a 200: the status stays, but the body is cleared.
    // Without this check an empty image would pass for a success.
    if (request.kind == ReplyKind::Bytes && reply.failed()) return DaemonError{reply.error, 200, reply.curl_code};
    if (request.kind == ReplyKind::Bytes) return std::move(reply.body);
    if (unreadable.empty()) return std::move(reply.body);
    // For an upload the 200 alone decides, so an unreadable body still ends in success.
    if (request.kind == ReplyKind::Upload) return std::string();
    return DaemonError{unreadable, 200, reply.curl_code};
  }
  if (!unreadable.empty() && request.kind == ReplyKind::Text)
    return DaemonError{unreadable, reply.status, reply.curl_code};
  // Bytes skipped the UTF-8 test above, so it is made here, before the body is searched for a
  // message.
  if (!unreadable.empty() || !is_valid_utf8(reply.body)) return DaemonError{daemon_error_text(""), reply.status};
  return DaemonError{daemon_error_text(reply.body), reply.status};
}

}  // namespace vtl
