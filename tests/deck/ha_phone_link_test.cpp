#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ha/phone_link.hpp"
#include "support/manual_clock.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::ManualClock;

int connect_to(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Everything the server sends until it closes (or `limit` passes).
std::string read_all(int fd, std::chrono::milliseconds limit = 3s) {
  std::string out;
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

// One raw exchange; "" when nobody answers.
std::string exchange(int port, const std::string& bytes) {
  const int fd = connect_to(port);
  if (fd < 0) return "";
  ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  std::string out = read_all(fd);
  ::close(fd);
  return out;
}

std::string post(const std::string& path, const std::string& body) {
  return "POST " + path + " HTTP/1.1\r\nHost: deck\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string status_line(const std::string& reply) { return reply.substr(0, reply.find("\r\n")); }
std::string body_of(const std::string& reply) {
  const auto at = reply.find("\r\n\r\n");
  return at == std::string::npos ? "" : reply.substr(at + 4);
}

class PhoneLink : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = PhoneLinkSession::start("127.0.0.1", UiLang::English, clock.now(), limits);
    ASSERT_TRUE(s) << s.error();
    session = std::move(s).value();
  }
  PhoneLinkSession::Poll wait_poll() {
    for (int i = 0; i < 100; ++i) {
      auto p = session->poll(clock.now());
      if (!std::holds_alternative<PhoneLinkSession::Nothing>(p)) return p;
      std::this_thread::sleep_for(10ms);
    }
    return PhoneLinkSession::Nothing{};
  }
  void wait_thread_end() {
    for (int i = 0; i < 200 && !session->thread_ended(); ++i) std::this_thread::sleep_for(5ms);
  }

  ManualClock clock;
  PhoneLinkLimits limits{std::chrono::seconds(300), 600ms, 300ms};
  std::unique_ptr<PhoneLinkSession> session;
};

TEST_F(PhoneLink, AddressAndPath) {
  EXPECT_EQ(session->page_address(),
            "http://127.0.0.1:" + std::to_string(session->port()) + session->path());
  EXPECT_EQ(session->path().size(), 13u);
  EXPECT_FALSE(PhoneLinkSession::start("not an address", UiLang::English, clock.now()));
  auto elsewhere = PhoneLinkSession::start("192.0.2.1", UiLang::English, clock.now());
  ASSERT_FALSE(elsewhere);
  EXPECT_EQ(elsewhere.error().rfind("веб-страница: ", 0), 0u);
}

TEST_F(PhoneLink, RequestsThatDoNotSubmit) {
  const std::string path = session->path();
  struct Case {
    std::string request;
    std::string status;
    std::string body;  // part of the body
  } cases[] = {
      {"GET " + path + " HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK", "<form method=\"post\""},
      {"GET " + path + "?from=qr HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK", "name=\"token\""},
      {"GET " + path + "/ HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", "not found"},
      {"GET /favicon.ico HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", "not found"},
      {post("/wrongkey", "address=a&token=b"), "HTTP/1.1 404 Not Found", "not found"},
      {"HEAD " + path + " HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed", "method"},
      {"PUT " + path + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 405 Method Not Allowed", "method"},
      {"BREW " + path + " HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed", "method"},
      {post(path, "token=x"), "HTTP/1.1 400 Bad Request", "the address and the token are both needed"},
      {post(path, "junk&address=a&token=b"), "HTTP/1.1 400 Bad Request", "both needed"},
      {post(path, "address=a&token=+++"), "HTTP/1.1 400 Bad Request", "both needed"},
      {post(path, "address=a%0d%0aX:1&token=b"), "HTTP/1.1 400 Bad Request", "both needed"},
      {post(path, "address=a&token=b%00c"), "HTTP/1.1 400 Bad Request", "both needed"},
      {post(path, "address=a&token=\xff"), "HTTP/1.1 400 Bad Request", "body: "},
      {"POST " + path + " HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "HTTP/1.1 400 Bad Request", "body: "},
      {"POST " + path + " HTTP/1.1\r\nContent-Length: 16385\r\n\r\n", "HTTP/1.1 413 Payload Too Large", ""},
      {"GET " + path + " HTTP/1.1\r\nX: " + std::string(8300, 'x') + "\r\n\r\n", "HTTP/1.1 413 Payload Too Large", ""},
      {"garbage\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
  };
  for (const Case& c : cases) {
    const std::string reply = exchange(session->port(), c.request);
    EXPECT_EQ(status_line(reply), c.status) << c.request.substr(0, 80);
    EXPECT_NE(body_of(reply).find(c.body), std::string::npos) << c.request.substr(0, 80) << "\n" << reply.substr(0, 300);
  }
  EXPECT_TRUE(std::holds_alternative<PhoneLinkSession::Nothing>(session->poll(clock.now())));
  EXPECT_FALSE(session->thread_ended());
}

TEST_F(PhoneLink, HeadersOfThePages) {
  const std::string form = exchange(session->port(), "GET " + session->path() + " HTTP/1.1\r\n\r\n");
  EXPECT_NE(form.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos);
  EXPECT_NE(form.find("Cache-Control: no-store\r\n"), std::string::npos);
  const std::string missing = exchange(session->port(), post(session->path(), "address=a"));
  EXPECT_NE(missing.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos);
  const std::string method = exchange(session->port(), "DELETE " + session->path() + " HTTP/1.1\r\n\r\n");
  EXPECT_NE(method.find("Content-Type: text/plain"), std::string::npos);
}

TEST_F(PhoneLink, AcceptedPairIsHandedOverOnceAndTheThreadEnds) {
  const std::string body = "address=+http%3A%2F%2Fha.lan%3A8123+&token=ab%2Bc+d";
  const std::string reply = exchange(session->port(), post(session->path(), body));
  EXPECT_EQ(status_line(reply), "HTTP/1.1 200 OK");
  EXPECT_NE(reply.find("<h1>done</h1>"), std::string::npos);
  auto got = wait_poll();
  ASSERT_TRUE(std::holds_alternative<PhoneLinkPair>(got));
  EXPECT_EQ(std::get<PhoneLinkPair>(got), (PhoneLinkPair{"http://ha.lan:8123", "ab+c d"}));
  wait_thread_end();
  EXPECT_TRUE(session->thread_ended());
  EXPECT_EQ(exchange(session->port(), post(session->path(), body)), "");
}

TEST_F(PhoneLink, ABodyArrivingInPiecesAfterContinue) {
  const int fd = connect_to(session->port());
  ASSERT_GE(fd, 0);
  const std::string body = "address=ha&token=t";
  const std::string head = "POST " + session->path() + " HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n";
  ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
  std::string interim;
  for (int i = 0; i < 50 && interim.find("\r\n\r\n") == std::string::npos; ++i) {
    char buf[256];
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) > 0) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n > 0) interim.append(buf, static_cast<std::size_t>(n));
    }
  }
  EXPECT_EQ(interim, "HTTP/1.1 100 Continue\r\n\r\n");
  for (char c : body) {
    ::send(fd, &c, 1, MSG_NOSIGNAL);
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(status_line(read_all(fd)), "HTTP/1.1 200 OK");
  ::close(fd);
  EXPECT_TRUE(std::holds_alternative<PhoneLinkPair>(wait_poll()));
}

TEST_F(PhoneLink, ASilentPhoneIsDroppedAndTheNextOneServed) {
  const int quiet = connect_to(session->port());
  ASSERT_GE(quiet, 0);
  const auto started = std::chrono::steady_clock::now();
  const std::string partial = "GET " + session->path();
  ::send(quiet, partial.data(), partial.size(), MSG_NOSIGNAL);
  EXPECT_EQ(read_all(quiet, 3s), "");  // closed without a reply
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GE(waited, 500ms);
  EXPECT_LT(waited, 2500ms);
  ::close(quiet);
  EXPECT_EQ(status_line(exchange(session->port(), "GET " + session->path() + " HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK");
}

TEST_F(PhoneLink, StopEndsTheThreadAndARequestInProgressIsGone) {
  for (const bool post_body : {false, true}) {
    SetUp();
    const std::string head =
        post_body ? "POST " + session->path() + " HTTP/1.1\r\nContent-Length: 20\r\n\r\naddress=a" : "GET ";
    const int slow = connect_to(session->port());
    ASSERT_GE(slow, 0);
    ::send(slow, head.data(), head.size(), MSG_NOSIGNAL);
    std::this_thread::sleep_for(100ms);
    const auto stopped_at = std::chrono::steady_clock::now();
    session->stop();
    const std::string reply = read_all(slow, 2s);
    wait_thread_end();
    EXPECT_TRUE(session->thread_ended()) << head;
    EXPECT_LT(std::chrono::steady_clock::now() - stopped_at, 700ms) << head;
    EXPECT_EQ(status_line(reply), "HTTP/1.1 410 Gone") << head;
    EXPECT_EQ(body_of(reply), "gone");
    ::close(slow);
    EXPECT_EQ(connect_to(session->port()), -1);
    EXPECT_TRUE(std::holds_alternative<PhoneLinkSession::Nothing>(session->poll(clock.now())));
  }
}

TEST_F(PhoneLink, StopWhileIdleIsSeenWithinOneWait) {
  const auto stopped_at = std::chrono::steady_clock::now();
  session->stop();
  wait_thread_end();
  EXPECT_TRUE(session->thread_ended());
  EXPECT_LT(std::chrono::steady_clock::now() - stopped_at, 500ms);
}

TEST_F(PhoneLink, ExpiresOnlyAfterMoreThanItsLife) {
  clock.advance(300s);
  EXPECT_TRUE(std::holds_alternative<PhoneLinkSession::Nothing>(session->poll(clock.now())));
  clock.advance(1ms);
  EXPECT_TRUE(std::holds_alternative<PhoneLinkSession::Expired>(session->poll(clock.now())));
}

TEST(PhoneLinkBind, ListensOnlyOnTheGivenAddress) {
  ManualClock clock;
  auto s = PhoneLinkSession::start("127.0.0.2", UiLang::English, clock.now());
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(connect_to((*s)->port()), -1);  // 127.0.0.1 is another address
}

}  // namespace
}  // namespace vtl
