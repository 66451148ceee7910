/*
 * Checks a configured HTTP request, sends it and turns the reply into one line of text or an
 * error. Address, method and headers are checked in that order before anything is sent. Refused
 * headers, client failures and real replies share one wording step, which tells them apart by
 * status, 0 meaning that no reply came.
 */
#include "binds/http_action.hpp"

#include <algorithm>

#include "util/text.hpp"

namespace vtl {
namespace {

bool is_token_char(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  // Setting bit 0x20 folds upper case onto lower: 'A' (0x41) becomes 'a' (0x61), while '@' (0x40)
  // becomes 0x60 and stays out of range.
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_header_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return is_token_char(c); });
}

// A value may not end the header line early or smuggle in another one.
bool is_header_value(std::string_view value) { return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos; }

bool is_blank_value(std::string_view value) {
  return value.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

Result<std::string> http_result_text(std::string_view method, std::string_view url, const HttpReply& outcome) {
  const std::string where = std::string(method) + " " + std::string(url);
  if (outcome.status == 0) return err(where + ": " + outcome.error_text());
  if (outcome.failed()) return err(outcome.error);
  // Comes before the status test, so an error reply with a binary body also ends here, without its
  // status.
  if (!is_valid_utf8(outcome.body)) return err("reply body is not valid UTF-8");
  std::string_view body = trim(outcome.body);
  if (outcome.status >= 200 && outcome.status <= 299) return ellipsize(body, 400);
  return err(where + ": HTTP " + std::to_string(outcome.status) + ": " + ellipsize(body, 240));
}

Result<std::string> run_http_action(const Action::Http& action, std::chrono::milliseconds limit) {
  const std::string url(trim(action.url));
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
    return err(url + ": адреса только http:// и https:// (проверьте подстановку {...})");
  std::string method = ascii_upper(trim(action.method));
  if (method.empty()) method = "GET";
  // A body stored with GET, HEAD or DELETE is left out of the request without an error.
  const bool with_body = method == "POST" || method == "PUT" || method == "PATCH";
  if (!with_body && method != "GET" && method != "HEAD" && method != "DELETE")
    return err("метод " + method + " не поддерживается");

  HttpRequest request;
  request.method = method;
  request.url = url;
  request.max_body = kHttpActionReplyCap;
  bool has_content_type = false;
  for (const auto& [name, value] : action.headers) {
    // One bad header stops the whole request; status 0 gets the message its method and address.
    if (!is_header_name(name) || !is_header_value(value) || !is_header_value(name))
      return http_result_text(method, url, HttpReply{0, {}, "invalid header " + name});
    has_content_type = has_content_type || ascii_eq_ignore_case(name, "content-type");
    // "Name;" is how curl is told to send a header with an empty value.
    request.headers.push_back(is_blank_value(value) ? name + ";" : name + ": " + value);
  }
  if (with_body) {
    request.body = action.body;
    // JSON is assumed only for a body that is not empty and has no Content-Type header of its own.
    if (!has_content_type && !action.body.empty()) request.content_type = "application/json";
  }

  // A fresh agent: nothing of one action's connection is reused by another.
  const HttpAgent agent(limit);
  Result<std::string> result = http_result_text(method, url, agent.perform(request));
  // The body is already trimmed, so a reply of whitespace alone counts as empty too.
  if (result.ok() && result.value().empty()) return action.method + " ok";
  return result;
}

}  // namespace vtl
