// The http action against a loopback server that records the wire request.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "binds/http_action.hpp"
#include "support/loopback_http.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHttp;
using test::ScriptedReply;
using Headers = std::map<std::string, std::string>;

// The prefix keeps a success and a failure with the same text from comparing equal.
std::string text_of(const Result<std::string>& r) { return (r.ok() ? "ok: " : "error: ") + (r.ok() ? r.value() : r.error()); }

// Status 0 means that no reply came, and the client's text follows the method and address. An
// error text next to a real status is returned alone, whatever the status. Otherwise 2xx gives the
// trimmed body and any other status an error that quotes it. Quoted bodies are cut with the
// ellipsis counted in: 500 letters become 399 and "…" on success, 300 become 239 and "…" on
// failure.
TEST(HttpResultText, RepliesAndFailures) {
  const std::string u = "http://h/x";
  struct Case {
    HttpReply reply;
    std::string want;
  } cases[] = {
      {{0, "", "Could not connect to server"}, "error: GET http://h/x: Could not connect to server"},
      {{200, "  hello\n", ""}, "ok: hello"},
      {{204, "", ""}, "ok: "},
      {{200, std::string(400, 'a'), ""}, "ok: " + std::string(400, 'a')},
      {{299, std::string(500, 'a'), ""}, "ok: " + std::string(399, 'a') + "…"},
      {{404, "Not Found", ""}, "error: GET http://h/x: HTTP 404: Not Found"},
      {{500, " \n", ""}, "error: GET http://h/x: HTTP 500: "},
      {{503, std::string(300, 'b'), ""}, "error: GET http://h/x: HTTP 503: " + std::string(239, 'b') + "…"},
      {{301, "", ""}, "error: GET http://h/x: HTTP 301: "},
      {{200, "", "reply body larger than 1 MiB"}, "error: reply body larger than 1 MiB"},
      {{404, "", "reply body larger than 1 MiB"}, "error: reply body larger than 1 MiB"},
      {{200, "a\xff", ""}, "error: reply body is not valid UTF-8"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(http_result_text("GET", u, c.reply)), c.want);
}

// How each stored method goes out, with its body and content type.
TEST(HttpAction, MethodsBodiesAndContentType) {
  struct Case {
    // The method is trimmed and uppercased for sending, and an empty one becomes GET. The result
    // text keeps the stored spelling, so " patch " gives "ok:  patch  ok" with its spaces.
    std::string method;
    // Sent for POST, PUT and PATCH, byte for byte even with a NUL or invalid UTF-8 inside; GET and
    // DELETE drop it.
    std::string body;
    // A Content-Type given here replaces the default application/json, whatever the case of its
    // name. The default is added only when a body is sent, so the empty POST goes out without one.
    Headers headers;
    std::string sent_method;
    std::string sent_body;
    std::string content_type;  // "" when none was sent
    std::string result;
  } cases[] = {
      {" patch ", "{\"a\":1}", {}, "PATCH", "{\"a\":1}", "application/json", "ok:  patch  ok"},
      {"put", "abc", {}, "PUT", "abc", "application/json", "ok: put ok"},
      {"post", "", {}, "POST", "", "", "ok: post ok"},
      {"POST", "x", {{"content-TYPE", "text/plain"}}, "POST", "x", "text/plain", "ok: POST ok"},
      {"POST", std::string("\0\xff\n", 3), {}, "POST", std::string("\0\xff\n", 3), "application/json", "ok: POST ok"},
      {"get", "ignored", {}, "GET", "", "", "ok: get ok"},
      {"", "", {}, "GET", "", "", "ok:  ok"},
      {"delete", "ignored", {}, "DELETE", "", "", "ok: delete ok"},
      {"head", "", {}, "HEAD", "", "", "ok: head ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    // The reply body is empty on purpose, since only then is the result text made from the method.
    LoopbackHttp server(ScriptedReply{200, ""});
    auto r = run_http_action(Action::Http{c.method, server.url("/hook"), c.headers, c.body});
    EXPECT_EQ(text_of(r), c.result);
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, c.sent_method);
    EXPECT_EQ(seen[0].target, "/hook");
    EXPECT_EQ(seen[0].body, c.sent_body);
    EXPECT_EQ(seen[0].header("Content-Type"), c.content_type);
    // The header lookup above cannot show a duplicate, so the count makes sure that the default
    // type is not sent beside the stored one.
    EXPECT_EQ(std::count_if(seen[0].headers.begin(), seen[0].headers.end(),
                            [](const auto& h) { return ascii_eq_ignore_case(h.first, "content-type"); }),
              c.content_type.empty() ? 0 : 1);
  }
}

// The address is checked before the method, and the method before the headers: "options" with an
// ftp address reports the address. The scheme must be lowercase, and messages show the address
// trimmed. Header names may not be empty or contain a space or colon, and values may not contain
// line breaks or NUL, which could otherwise start a header of their own.
TEST(HttpAction, RefusedBeforeSending) {
  LoopbackHttp server;
  struct Case {
    Action::Http action;
    std::string want;
  } cases[] = {
      {{"GET", " ftp://127.0.0.1/x ", {}, ""},
       "error: ftp://127.0.0.1/x: адреса только http:// и https:// (проверьте подстановку {...})"},
      {{"GET", "HTTP://127.0.0.1/", {}, ""},
       "error: HTTP://127.0.0.1/: адреса только http:// и https:// (проверьте подстановку {...})"},
      {{" options ", server.url(), {}, ""}, "error: метод OPTIONS не поддерживается"},
      {{"options", "ftp://x", {}, ""}, "error: ftp://x: адреса только http:// и https:// (проверьте подстановку {...})"},
      {{"get", server.url(), {{"Bad Name", "1"}}, ""}, "error: GET " + server.url() + ": invalid header Bad Name"},
      {{"get", server.url(), {{"X-Ok", "a\r\nInjected: 1"}}, ""}, "error: GET " + server.url() + ": invalid header X-Ok"},
      {{"get", server.url(), {{"X-Nul", std::string("a\0b", 3)}}, ""}, "error: GET " + server.url() + ": invalid header X-Nul"},
      {{"post", server.url(), {{"", "v"}}, "x"}, "error: POST " + server.url() + ": invalid header "},
      {{"post", server.url(), {{"X:Y", "v"}}, "x"}, "error: POST " + server.url() + ": invalid header X:Y"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(run_http_action(c.action)), c.want);
  // None of the rows may reach the server, so each refusal has to come before the request is sent.
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpAction, HeadersInNameOrderWithOurUserAgent) {
  LoopbackHttp server(ScriptedReply{200, " done "});
  // The map sorts by name, so the order written here does not matter. The entry with an empty
  // value must be sent as well and not dropped.
  Headers headers = {{"X-B", "2"}, {"Authorization", "Bearer z"}, {"A-First", "1"}, {"X-Empty", ""}};
  auto r = run_http_action(Action::Http{"GET", "  " + server.url("/q?a=1") + "\t", headers, ""});
  EXPECT_EQ(text_of(r), "ok: done");
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].target, "/q?a=1");
  EXPECT_EQ(seen[0].header("User-Agent"), "vantilane/0.7.7");
  std::vector<std::string> ours;
  // Keeps just the headers set above, leaving out those the client adds itself, such as
  // User-Agent.
  for (const auto& [name, value] : seen[0].headers)
    if (headers.count(name)) ours.push_back(name + "=" + value);
  EXPECT_EQ(ours, (std::vector<std::string>{"A-First=1", "Authorization=Bearer z", "X-B=2", "X-Empty="}));
}

TEST(HttpAction, StatusesAreRepliesAndRedirectsAreNotFollowed) {
  LoopbackHttp server(ScriptedReply{404, "Not Found"});
  const std::string url = server.url("/missing");
  EXPECT_EQ(text_of(run_http_action(Action::Http{"get", url, {}, ""})), "error: GET " + url + ": HTTP 404: Not Found");

  // The redirect points back to the same server, so following it would show up as a third request
  // in the count below.
  server.set_reply(ScriptedReply{302, "moved", {{"Location", server.url("/elsewhere")}}});
  EXPECT_EQ(text_of(run_http_action(Action::Http{"post", url, {}, "b"})), "error: POST " + url + ": HTTP 302: moved");
  EXPECT_EQ(server.requests().size(), 2u);
}

// The limit is inclusive: 1048577 bytes are refused, while exactly 1048576 are accepted and then
// shortened to 399 characters and "…" like any other long body.
TEST(HttpAction, ReplyOverOneMebibyteIsRefused) {
  for (bool declared : {true, false}) {
    LoopbackHttp server(ScriptedReply{200, std::string(1024 * 1024 + 1, 'x'), {}, 0ms, declared});
    EXPECT_EQ(text_of(run_http_action(Action::Http{"GET", server.url(), {}, ""})), "error: reply body larger than 1 MiB")
        << declared;
  }
  LoopbackHttp exact(ScriptedReply{200, std::string(1024 * 1024, 'y')});
  auto r = run_http_action(Action::Http{"GET", exact.url(), {}, ""});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value(), std::string(399, 'y') + "…");
}

TEST(HttpAction, NoReplyGivesMethodAddressAndClientText) {
  // The server holds its reply for 5 s and the call may take 300 ms. The 4 s bound lies between
  // the two, so it leaves room for a slow machine but still fails if the call waits for the reply.
  LoopbackHttp slow(ScriptedReply{200, "late", {}, 5s});
  const auto started = std::chrono::steady_clock::now();
  auto timed_out = run_http_action(Action::Http{"get", slow.url("/slow"), {}, ""}, 300ms);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
  ASSERT_FALSE(timed_out.ok());
  EXPECT_EQ(timed_out.error().rfind("GET " + slow.url("/slow") + ": ", 0), 0u) << timed_out.error();
  // Only the presence of some text after the prefix is checked, because its wording comes from the
  // HTTP client.
  EXPECT_GT(timed_out.error().size(), ("GET " + slow.url("/slow") + ": ").size());

  const std::string refused_url = "http://127.0.0.1:" + std::to_string(test::closed_loopback_port()) + "/";
  auto refused = run_http_action(Action::Http{"DELETE", refused_url, {}, ""});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().rfind("DELETE " + refused_url + ": ", 0), 0u) << refused.error();
}

TEST(HttpAction, ProxyFromTheEnvironmentIsUsed) {
  LoopbackHttp proxy(ScriptedReply{200, "via proxy"});
  // The variable must stay set until the call returns, and ScopedEnv holds it for the rest of the
  // test. The .invalid host name never resolves, so this reply can only come through the proxy.
  test::ScopedEnv http_proxy("http_proxy", proxy.url());
  auto r = run_http_action(Action::Http{"GET", "http://example.invalid/p", {}, ""});
  EXPECT_EQ(text_of(r), "ok: via proxy");
  auto seen = proxy.requests();
  ASSERT_EQ(seen.size(), 1u);
  // A proxy is sent the whole address as the request target, where a direct request would carry
  // just "/p".
  EXPECT_EQ(seen[0].target, "http://example.invalid/p");
}

}  // namespace
}  // namespace vtl
