/*
 * Checks the lowest layer of talking to the daemon: building addresses, turning failures into
 * text, and one HTTP exchange. The exchange tests share a fixture that pairs a fake daemon on a
 * real socket with a client; a test sets up the fake's reply, sends a request and then looks at
 * both the result and what the fake recorded. A failure carries an HTTP status, or 0 when none was
 * received, and that status decides whether the shown text gets an "(HTTP n)" ending.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "api/daemon_client.hpp"
#include "support/fake_daemon.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::FakeDaemon;
using test::FakeMode;

TEST(DaemonUrl, Normalises) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"  192.168.1.20:47830// ", "http://192.168.1.20:47830"},
      {"https://192.168.1.20/", "https://192.168.1.20"},
      {"http://host", "http://host"},
      {"HTTP://host", "http://HTTP://host"},
      {"", "http://"},
      {" \t ", "http://"},
      {"host///", "http://host"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_daemon_url(c.in), c.out) << c.in;
}

// The path decides whether a slash is added, so there is exactly one between the two parts, and an
// empty path gives the root.
TEST(DaemonUrl, JoinsPaths) {
  EXPECT_EQ(join_daemon_url("http://h", "/api/v1/status"), "http://h/api/v1/status");
  EXPECT_EQ(join_daemon_url("http://h", "status"), "http://h/status");
  EXPECT_EQ(join_daemon_url("http://h", ""), "http://h/");
}

// An id must stay one segment of the path. A slash would split it, and "." or ".." would be
// resolved away as a step in the path, so these are escaped although dots are otherwise left
// alone. "..." has no such meaning and stays.
TEST(DaemonUrl, PathSegmentsCannotClimb) {
  EXPECT_EQ(path_segment("a/b"), "a%2Fb");
  EXPECT_EQ(path_segment(".."), "%2E%2E");
  EXPECT_EQ(path_segment("."), "%2E");
  EXPECT_EQ(path_segment("..."), "...");
  EXPECT_EQ(path_segment("org.app.Name"), "org.app.Name");
  EXPECT_EQ(path_segment("a b?c#d"), "a%20b%3Fc%23d");
}

TEST(DaemonErrorText, Formats) {
  EXPECT_EQ(format_daemon_error({"refused", 0}), "refused");
  EXPECT_EQ(format_daemon_error({"nope", 401}), "nope (HTTP 401)");
}

// The rules are tried in order: "error" if it is a text, then "detail" if it is a text, then the
// trimmed body, then a fixed text for an empty body. A text taken from a field keeps its outer
// spaces; only a raw body is trimmed.
TEST(DaemonErrorText, FromBody) {
  struct Case {
    std::string body;
    std::string text;
  } cases[] = {
      {R"({"error":"bad token","detail":"x"})", "bad token"},
      {R"({"error":5,"detail":"try later"})", "try later"},
      {R"({"detail":"only detail"})", "only detail"},
      {R"({"error":"  spaced  "})", "  spaced  "},
      {R"({"error":null})", R"({"error":null})"},
      {"  plain failure \n", "plain failure"},
      {"", "сервер не ответил"},
      {" \r\n\t", "сервер не ответил"},
      {"[1,2]", "[1,2]"},
      {R"(["error"])", R"(["error"])"},
  };
  for (const auto& c : cases) EXPECT_EQ(daemon_error_text(c.body), c.text) << c.body;
  const std::string long_text(400, 'a');
  // Long texts are cut to 300 characters, the last of them the ellipsis: 400 letters become 299
  // and "…".
  EXPECT_EQ(daemon_error_text(long_text), std::string(299, 'a') + "…");
}

// An "error" or "detail" that is empty or only white space says nothing:
// the next rule speaks, so that a failure never shows as its status alone.
TEST(DaemonErrorText, BlankErrorOrDetailIsPassedOver) {
  struct Case {
    std::string body;
    std::uint16_t status;
    std::string shown;
  } cases[] = {
      {R"({"error":""})", 503, R"({"error":""} (HTTP 503))"},
      {R"({"detail":""})", 500, R"({"detail":""} (HTTP 500))"},
      {R"({"error":" \t\n","detail":"busy"})", 503, "busy (HTTP 503)"},
      {R"({"error":"","detail":"  "})", 500, R"({"error":"","detail":"  "} (HTTP 500))"},
      {R"({"error":"down","detail":""})", 500, "down (HTTP 500)"},
      {"  ", 503, "сервер не ответил (HTTP 503)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_daemon_error({daemon_error_text(c.body), c.status}), c.shown) << c.body;
}

// The fake is declared before the client because members are built in that order and the client
// needs the fake's address. The client's two limits are 2000 ms for commands and 300 ms for polls;
// the stalls in the tests below are chosen around them.
class DaemonExchange : public ::testing::Test {
 protected:
  DaemonResult<std::string> get(const std::string& path, const HttpAgent& agent) {
    return daemon_exchange(fake.base(), "tok", agent, WireRequest{"GET", path});
  }
  DaemonResult<std::string> get(const std::string& path) { return get(path, client.command_agent); }

  FakeDaemon fake;
  DaemonClient client = new_daemon_client(fake.base(), "tok", {2000ms, 300ms});
};

TEST_F(DaemonExchange, SendsTokenAndUserAgent) {
  auto r = get("/api/v1/status");
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(r.value(), FakeDaemon::sample("status"));
  auto rec = fake.last("GET", "/api/v1/status");
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->header("authorization"), "Bearer tok");
  EXPECT_EQ(rec->header("user-agent"), "vantilane/0.7.7");
  EXPECT_TRUE(rec->body.empty());
  EXPECT_FALSE(rec->has_header("content-type"));
}

// An empty token is not the same as sending no token: that takes the switch in WireRequest, tested
// further down.
TEST_F(DaemonExchange, EmptyTokenStillSendsTheHeader) {
  auto r = daemon_exchange(fake.base(), "", client.command_agent, WireRequest{"GET", "/api/v1/status"});
  ASSERT_TRUE(r.ok());
  // The server trims the value; the header itself must be there.
  EXPECT_EQ(fake.last("GET", "/api/v1/status")->header("authorization"), "Bearer");
}

// A POST without a body sends the JSON word null, while DELETE drops the body it was given.
// Methods are matched by case and whatever is not known goes out as GET, as "post" and "PUT" show.
TEST_F(DaemonExchange, MethodDecidesBody) {
  struct Case {
    std::string method;
    std::optional<std::string> body;
    std::string seen_method;
    std::string seen_body;
  } cases[] = {
      {"POST", std::nullopt, "POST", "null"},
      {"POST", R"({"a": 1})", "POST", R"({"a": 1})"},
      {"PATCH", R"({"b": 2})", "PATCH", R"({"b": 2})"},
      {"DELETE", R"({"c": 3})", "DELETE", ""},
      {"post", R"({"d": 4})", "GET", ""},
      {"PUT", R"({"e": 5})", "GET", ""},
  };
  for (const auto& c : cases) {
    // The reply is set for all four methods so that the exchange succeeds whichever one is really
    // sent; the recorded request then tells which it was.
    for (const char* m : {"GET", "POST", "PATCH", "DELETE"}) fake.reply_json(m, "/x", "{}");
    fake.clear_requests();
    auto r = daemon_exchange(fake.base(), "tok", client.command_agent,
                             WireRequest{c.method, "/x", c.body});
    ASSERT_TRUE(r.ok()) << c.method << ": " << r.error_text();
    auto reqs = fake.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, c.seen_method) << c.method;
    EXPECT_EQ(reqs[0].body, c.seen_body) << c.method;
    if (c.seen_body.empty()) {
      EXPECT_FALSE(reqs[0].has_header("content-type")) << c.method;
    } else {
      EXPECT_EQ(reqs[0].header("content-type"), "application/json; charset=utf-8");
    }
  }
}

// Only 200 counts as success. Even a 201 with a good JSON body is a failure, and its body is then
// shown as the error text.
TEST_F(DaemonExchange, StatusesOtherThan200Fail) {
  struct Case {
    int status;
    std::string body;
    std::string shown;
  } cases[] = {
      {204, "", "сервер не ответил (HTTP 204)"},
      {201, R"({"ok":true})", R"({"ok":true} (HTTP 201))"},
      {401, R"({"error":"wrong token"})", "wrong token (HTTP 401)"},
      {401, R"({"error":3,"detail":"expired"})", "expired (HTTP 401)"},
      {500, std::string(400, 'e'), std::string(299, 'e') + "… (HTTP 500)"},
      {502, "<html><body>Bad Gateway</body></html>", "<html><body>Bad Gateway</body></html> (HTTP 502)"},
  };
  for (const auto& c : cases) {
    fake.reply("GET", "/x", {c.status, c.body, "text/plain"});
    auto r = get("/x");
    ASSERT_FALSE(r.ok()) << c.status;
    EXPECT_EQ(r.error().status, c.status);
    EXPECT_EQ(r.error_text(), c.shown);
  }
}

// Following the redirect would take the request to a second server, which here records that
// nothing reached it. The 302 itself comes back as the failure.
TEST_F(DaemonExchange, RedirectIsNotFollowed) {
  FakeDaemon other;
  fake.reply("GET", "/x", {302, "", "text/plain", {{"Location", other.base() + "/api/v1/status"}}});
  auto r = get("/x");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().status, 302);
  EXPECT_TRUE(other.requests().empty());
}

// A line break would end the header and start another one. The request therefore fails before
// anything is sent, with status 0, and the message must not repeat the token, since it may be
// shown.
TEST_F(DaemonExchange, TokenWithLineBreakIsNeverSent) {
  auto r = daemon_exchange(fake.base(), "SECRET\r\nX-Evil: 1", client.command_agent,
                           WireRequest{"GET", "/api/v1/status"});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().status, 0);
  EXPECT_EQ(r.error_text().find("SECRET"), std::string::npos);
  EXPECT_TRUE(fake.requests().empty());
}

TEST_F(DaemonExchange, WithoutTokenSendsNoAuthorization) {
  // The last value of the WireRequest turns the token off, even though one is passed in.
  auto r = daemon_exchange(fake.base(), "tok", client.command_agent,
                           WireRequest{"GET", "/api/v1/ping", std::nullopt, "", false});
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(fake.last("GET", "/api/v1/ping")->has_header("authorization"));
}

TEST(DaemonExchangeNoServer, RefusedHasNoStatus) {
  int port;
  {
    // The server is gone at the end of this block, which leaves a port number where nobody
    // listens.
    FakeDaemon gone(false);
    port = gone.port();
  }
  auto client = new_daemon_client("127.0.0.1:" + std::to_string(port), "tok");
  auto r = daemon_exchange(client.base, client.token, client.command_agent,
                           WireRequest{"GET", "/api/v1/status"});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().status, 0);
  EXPECT_FALSE(r.error().message.empty());
  EXPECT_EQ(r.error_text(), r.error().message);
}

TEST(DaemonExchangeNoServer, InvalidAddressFailsWithoutStatus) {
  auto client = new_daemon_client("", "tok");
  auto r = daemon_exchange(client.base, client.token, client.command_agent, WireRequest{"GET", "/x"});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().status, 0);
}

TEST_F(DaemonExchange, PollAgentGivesUpWhereCommandAgentWaits) {
  // The stall of 700 ms lies between the two limits, so the same reply is too late for the poll
  // agent and in time for the command agent.
  fake.set_mode("GET", "/api/v1/status", FakeMode::Stall, 700ms);
  auto polled = get("/api/v1/status", client.poll_agent);
  ASSERT_FALSE(polled.ok());
  EXPECT_EQ(polled.error().status, 0);
  auto commanded = get("/api/v1/status", client.command_agent);
  EXPECT_TRUE(commanded.ok()) << commanded.error_text();
}

TEST_F(DaemonExchange, BodyThatNeverComesEndsAtTheLimit) {
  fake.set_mode("GET", "/x", FakeMode::Hang);
  const auto start = std::chrono::steady_clock::now();
  auto r = get("/x", client.poll_agent);
  ASSERT_FALSE(r.ok());
  // The status line came before the body stalled, so the failure keeps 200 and not 0. The 3 s
  // bound below is loose on purpose; the limit is 300 ms.
  EXPECT_EQ(r.error().status, 200);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

// A 200 is no success until the whole body has been read and accepted. The cap is tested both with
// a declared length and without one, because the size is then known only by counting the bytes as
// they arrive.
TEST_F(DaemonExchange, BrokenBodiesFailWithTheirStatus) {
  struct Case {
    FakeMode mode;
    std::size_t size;
    bool declare_length;
    const char* what;
  } cases[] = {
      {FakeMode::Drop, 0, true, "closed mid-body"},
      {FakeMode::Garbage, 0, true, "not UTF-8"},
      {FakeMode::Oversized, kMaxReplyBytes + 1, true, "declared over the cap"},
      {FakeMode::Oversized, kMaxReplyBytes + 1, false, "chunked over the cap"},
      {FakeMode::Flood, 0, true, "endless"},
  };
  for (const auto& c : cases) {
    fake.set_mode("GET", "/api/v1/status", c.mode, {}, c.size, c.declare_length);
    auto r = get("/api/v1/status");
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error().status, 200) << c.what;
    EXPECT_FALSE(r.error().message.empty()) << c.what;
  }
  // Exactly the cap is still accepted; one byte more, as in the cases above, is not.
  fake.set_mode("GET", "/api/v1/status", FakeMode::Oversized, {}, kMaxReplyBytes, true);
  auto at_cap = get("/api/v1/status");
  ASSERT_TRUE(at_cap.ok()) << at_cap.error_text();
  EXPECT_EQ(at_cap.value().size(), kMaxReplyBytes);
}

TEST_F(DaemonExchange, OverCapMessageNamesTheLimit) {
  fake.set_mode("GET", "/x", FakeMode::Flood);
  auto r = get("/x");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "reply body larger than 10 MiB (HTTP 200)");
}

TEST_F(DaemonExchange, AgentKeepsItsConnectionAcrossCopies) {
  // The copy is made before any request, so no connection exists yet. Equal client ports on both
  // requests show that the copies share one agent and not just its settings.
  const DaemonClient copy = client;
  ASSERT_TRUE(get("/api/v1/ping").ok());
  ASSERT_TRUE(daemon_exchange(fake.base(), "tok", copy.command_agent, WireRequest{"GET", "/api/v1/status"}).ok());
  const auto reqs = fake.requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].remote_port, reqs[1].remote_port);
}

TEST_F(DaemonExchange, CopiesShareAgentsAcrossThreads) {
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i) {
    // Each thread holds its own copy of the client, but all six use the same poll agent behind it.
    // Six threads with five requests each must give 30 good replies.
    threads.emplace_back([copy = client, &good, base = fake.base()] {
      for (int k = 0; k < 5; ++k) {
        auto r = daemon_exchange(base, copy.token, copy.poll_agent, WireRequest{"GET", "/api/v1/ping"});
        if (r.ok()) ++good;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(good.load(), 30);
}

}  // namespace
}  // namespace vtl
