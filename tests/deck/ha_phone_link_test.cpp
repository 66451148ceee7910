/*
 * Exercises a phone link session over real loopback sockets: the tests write raw bytes, the
 * session's own thread answers them, and the outcome is collected with poll. Two kinds of time are
 * involved: the life of the session follows a manual clock handed in by the test, while dropping
 * slow clients and stopping run in real time. The PhoneLink fixture starts one session per test,
 * and PhoneLinkCaps tightens the connection limits before that same start. An accepted pair is
 * handed over once and also ends the thread, so tests that need a live session submit last. The
 * crowd and bind tests start their own sessions.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "ha/phone_link.hpp"
#include "support/manual_clock.hpp"
#include "support/raw_client.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::ManualClock;
using test::connect_loopback;
const auto& post = test::form_post;
using test::raw_exchange;
using test::read_until_close;

// A GET or POST head of exactly `size` bytes, blank line included.
std::string head_of_size(const std::string& request_line, std::size_t size) {
  // The filler makes up what is left after the start and the four closing bytes. For a GET with
  // the 13-character path the start is 31 bytes, so a size of 8192 needs 8157 fillers. The size
  // must be at least the start plus 4, as the subtraction is unsigned.
  const std::string start = request_line + " HTTP/1.1\r\nX: ";
  return start + std::string(size - start.size() - 4, 'x') + "\r\n\r\n";
}

// Waits (at most `limit`) until the server has sent something on `fd`.
bool wait_readable(int fd, std::chrono::milliseconds limit = 10s) {
  // A close by the server counts as readable too, so true means either data or the end of the
  // connection. A timeout and an error both give false.
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(limit.count())) == 1;
}

// A reply without a line break is returned whole, so a connection closed without an answer gives
// an empty status line that matches no expected one.
std::string status_line(const std::string& reply) { return reply.substr(0, reply.find("\r\n")); }
std::string body_of(const std::string& reply) {
  // The 4 skips the blank line itself. A reply cut off inside its head has no body.
  const auto at = reply.find("\r\n\r\n");
  return at == std::string::npos ? "" : reply.substr(at + 4);
}

class PhoneLink : public ::testing::Test {
 protected:
  // The limits are read here, so a derived fixture has to set its own before calling this. The
  // manual clock's current time becomes the start of the session's life.
  void SetUp() override {
    auto s = PhoneLinkSession::start("127.0.0.1", UiLang::English, clock.now(), limits);
    ASSERT_TRUE(s) << s.error();
    session = std::move(s).value();
  }
  // Gives the session's thread about a second to produce something, in 100 polls 10 ms apart, and
  // returns Nothing when that time runs out. A pair it returns is used up: later polls do not see
  // it again.
  PhoneLinkSession::Poll wait_poll() {
    for (int i = 0; i < 100; ++i) {
      auto p = session->poll(clock.now());
      if (!std::holds_alternative<PhoneLinkSession::Nothing>(p)) return p;
      std::this_thread::sleep_for(10ms);
    }
    return PhoneLinkSession::Nothing{};
  }
  // Waits for at most about a second and reports nothing itself, so callers check thread_ended
  // afterwards.
  void wait_thread_end() {
    for (int i = 0; i < 200 && !session->thread_ended(); ++i) std::this_thread::sleep_for(5ms);
  }

  ManualClock clock;
  // The 300 s life runs on the manual clock and costs no real time. The values below a second keep
  // the real waits short, such as the drop of a silent phone.
  PhoneLinkLimits limits{std::chrono::seconds(300), 600ms, 300ms};
  std::unique_ptr<PhoneLinkSession> session;
};

TEST_F(PhoneLink, AddressAndPath) {
  EXPECT_EQ(session->page_address(),
            "http://127.0.0.1:" + std::to_string(session->port()) + session->path());
  // One slash and twelve characters of key. The slash belongs to the path, which is why the
  // address above joins port and path directly.
  EXPECT_EQ(session->path().size(), 13u);
  EXPECT_FALSE(PhoneLinkSession::start("not an address", UiLang::English, clock.now()));
  auto elsewhere = PhoneLinkSession::start("192.0.2.1", UiLang::English, clock.now());
  ASSERT_FALSE(elsewhere);
  // rfind with position 0 is a prefix test: the error starts with the words for "web page", and
  // the system's reason may follow.
  EXPECT_EQ(elsewhere.error().rfind("веб-страница: ", 0), 0u);
}

// All requests go to one session, each on its own connection. None of them may hand over a pair or
// end the thread, which is checked once after the loop.
TEST_F(PhoneLink, RequestsThatDoNotSubmit) {
  const std::string path = session->path();
  // Sizes are chosen around the limits: a head of 8192 bytes is served and one of 8193 is refused,
  // and a declared length of 16385, one past 16 KiB, is refused although no body follows. Strings
  // holding a NUL are built with an explicit length, because a plain literal would end at it.
  struct Case {
    std::string request;
    std::string status;
    // An empty text is found in any body, so such a case checks the status alone.
    std::string body;  // part of the body
  } cases[] = {
      {"GET " + path + " HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK", "<form method=\"post\""},
      {"GET " + path + "?from=qr HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK", "name=\"token\""},
      {"GET " + path + "/ HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", "not found"},
      {"GET /favicon.ico HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", "not found"},
      {post("/wrongkey", "address=a&token=b"), "HTTP/1.1 404 Not Found", "not found"},
      // A reply to HEAD has no body.
      {"HEAD " + path + " HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed", ""},
      {"PUT " + path + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 405 Method Not Allowed", "method"},
      {"BREW " + path + " HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed", "method"},
      {post(path, "token=x"), "HTTP/1.1 400 Bad Request", "the address and the token are both needed"},
      {post(path, "junk&address=a&token=b"), "HTTP/1.1 400 Bad Request", "both needed"},
      {post(path, "address=a&token=+++"), "HTTP/1.1 400 Bad Request", "both needed"},
      {post(path, "address=a%0d%0aX:1&token=b"), "HTTP/1.1 400 Bad Request", "both needed"},
      {post(path, "address=a&token=b%00c"), "HTTP/1.1 400 Bad Request", "both needed"},
      {post(path, "address=a&token=\xff"), "HTTP/1.1 400 Bad Request", "body: "},
      {"POST " + path + " HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "HTTP/1.1 400 Bad Request", "body: "},
      {"POST " + path + " HTTP/1.1\r\nContent-Length: 16385\r\n\r\n", "HTTP/1.1 413 Content Too Large", ""},
      {head_of_size("GET " + path, 8192), "HTTP/1.1 200 OK", "<form method=\"post\""},
      {head_of_size("GET " + path, 8193), "HTTP/1.1 413 Content Too Large", ""},
      {head_of_size("POST " + path, 14000), "HTTP/1.1 413 Content Too Large", ""},
      // Past the library's buffer the library answers.
      {head_of_size("GET " + path, 20000), "HTTP/1.1 431 Request Header Fields Too Large", ""},
      {"POST " + path + " HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\na", "HTTP/1.1 400 Bad Request", ""},
      {"GET " + path + "\x01 HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
      {"GET " + path + " HTTP/2\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
      // What the library cuts to C strings hides the rest: a NUL in the
      // path or a header, a name with a space before its colon, a folded
      // line. None of them is what it looks like.
      {"GET " + path + std::string("\0junk", 5) + " HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
      {"GET " + path + "?from=qr" + std::string("\0x", 2) + " HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
      {"GET " + path + " HTTP/1.1\r\nX-Note: a" + std::string("\0b", 2) + "\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
      {"POST " + path + " HTTP/1.1\r\nTransfer-Encoding : chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n",
       "HTTP/1.1 400 Bad Request", ""},
      {"POST " + path + " HTTP/1.1\r\nTransfer-Encoding:\r\n chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n",
       "HTTP/1.1 400 Bad Request", ""},
      {"POST " + path + " HTTP/1.1\r\nX-Note: a\r\n Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n",
       "HTTP/1.1 400 Bad Request", ""},
      // Queries, cookies, bare line feeds and spaces around values are all still read.
      {"GET " + path + "?from=qr&x=%41 HTTP/1.1\r\nHost: deck\r\nCookie: a=b; c=d\r\nX-Note:  spaced  \r\n\r\n",
       "HTTP/1.1 200 OK", "name=\"token\""},
      {"GET " + path + " HTTP/1.1\nHost: deck\n\n", "HTTP/1.1 200 OK", "name=\"token\""},
      {"garbage here\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
  };
  for (const Case& c : cases) {
    const std::string reply = raw_exchange(session->port(), c.request);
    // The request is cut to 80 characters in the message, as some are thousands of bytes long.
    EXPECT_EQ(status_line(reply), c.status) << c.request.substr(0, 80);
    EXPECT_NE(body_of(reply).find(c.body), std::string::npos) << c.request.substr(0, 80) << "\n" << reply.substr(0, 300);
  }
  EXPECT_TRUE(std::holds_alternative<PhoneLinkSession::Nothing>(session->poll(clock.now())));
  EXPECT_FALSE(session->thread_ended());
}

// The refusal of an incomplete form is an HTML page like the form itself, since a browser shows
// it; a wrong method gets plain text.
TEST_F(PhoneLink, HeadersOfThePages) {
  const std::string form = raw_exchange(session->port(), "GET " + session->path() + " HTTP/1.1\r\n\r\n");
  EXPECT_NE(form.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos);
  // Tells the browser to keep no copy of the page.
  EXPECT_NE(form.find("Cache-Control: no-store\r\n"), std::string::npos);
  const std::string missing = raw_exchange(session->port(), post(session->path(), "address=a"));
  EXPECT_NE(missing.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos);
  const std::string method = raw_exchange(session->port(), "DELETE " + session->path() + " HTTP/1.1\r\n\r\n");
  EXPECT_NE(method.find("Content-Type: text/plain"), std::string::npos);
}

// Covers the whole way of a good pair: decoded, handed over by one poll, and followed by the end
// of the thread and the listener.
TEST_F(PhoneLink, AcceptedPairIsHandedOverOnceAndTheThreadEnds) {
  // A plus is a space and %2B a real plus, so "ab%2Bc+d" becomes "ab+c d". Pluses must be replaced
  // before the percent codes are decoded, or the real one would be lost too.
  const std::string body = "address=+http%3A%2F%2Fha.lan%3A8123+&token=ab%2Bc+d";
  const std::string reply = raw_exchange(session->port(), post(session->path(), body));
  EXPECT_EQ(status_line(reply), "HTTP/1.1 200 OK");
  EXPECT_NE(reply.find("<h1>done</h1>"), std::string::npos);
  auto got = wait_poll();
  ASSERT_TRUE(std::holds_alternative<PhoneLinkPair>(got));
  EXPECT_EQ(std::get<PhoneLinkPair>(got), (PhoneLinkPair{"http://ha.lan:8123", "ab+c d"}));
  wait_thread_end();
  EXPECT_TRUE(session->thread_ended());
  // Sending the same pair again gets no answer at all, because nothing listens any more.
  EXPECT_EQ(raw_exchange(session->port(), post(session->path(), body)), "");
}

// The client sends its head, waits for the interim answer, and only then sends the body byte by
// byte. The server has to keep the request open across many small reads.
TEST_F(PhoneLink, ABodyArrivingInPiecesAfterContinue) {
  const int fd = connect_loopback(session->port());
  ASSERT_GE(fd, 0);
  const std::string body = "address=ha&token=t";
  const std::string head = "POST " + session->path() + " HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n";
  ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
  std::string interim;
  // Collects up to the first blank line, for at most about a second. The exact comparison below
  // also shows that no final reply was mixed in.
  for (int i = 0; i < 50 && interim.find("\r\n\r\n") == std::string::npos; ++i) {
    char buf[256];
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) > 0) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n > 0) interim.append(buf, static_cast<std::size_t>(n));
    }
  }
  EXPECT_EQ(interim, "HTTP/1.1 100 Continue\r\n\r\n");
  // 18 bytes with a pause of 5 ms each take about 90 ms, short enough not to run into the
  // fixture's limits.
  for (char c : body) {
    ::send(fd, &c, 1, MSG_NOSIGNAL);
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(status_line(read_until_close(fd)), "HTTP/1.1 200 OK");
  ::close(fd);
  EXPECT_TRUE(std::holds_alternative<PhoneLinkPair>(wait_poll()));
}

// An unfinished request must not hold its connection for good, and dropping it must leave the
// listener working for the next client.
TEST_F(PhoneLink, ASilentPhoneIsDroppedAndTheNextOneServed) {
  const int quiet = connect_loopback(session->port());
  ASSERT_GE(quiet, 0);
  const auto started = std::chrono::steady_clock::now();
  // The request line breaks off after the path, so there is nothing complete to answer.
  const std::string partial = "GET " + session->path();
  ::send(quiet, partial.data(), partial.size(), MSG_NOSIGNAL);
  EXPECT_EQ(read_until_close(quiet, 3s), "");  // closed without a reply
  const auto waited = std::chrono::steady_clock::now() - started;
  // The lower bound shows that the client was given time to go on. The upper one stays below the 3
  // s of the read, so the server ended the connection and not the reader's own timeout.
  EXPECT_GE(waited, 500ms);
  EXPECT_LT(waited, 2500ms);
  ::close(quiet);
  EXPECT_EQ(status_line(raw_exchange(session->port(), "GET " + session->path() + " HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK");
}

TEST_F(PhoneLink, StopEndsEveryConnectionAndRequestsInProgressAreGone) {
  // Five stages of a request: nothing sent, half a method, a head without its blank line, a body
  // with 9 of its 20 bytes, and a wrong key that is answered without waiting for the body.
  const std::string heads[] = {
      "", "GET ", "GET " + session->path() + " HTTP/1.1\r\nHost: deck\r\n",
      "POST " + session->path() + " HTTP/1.1\r\nContent-Length: 20\r\n\r\naddress=a",
      "POST /wrongkey HTTP/1.1\r\nContent-Length: 20\r\n\r\n"};
  std::vector<std::pair<int, std::string>> clients;
  // Fifteen connections are spread over three client addresses, five on each, because the session
  // limits how many one address may hold.
  const char* from[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4"};
  for (int round = 0; round < 3; ++round) {
    for (const std::string& head : heads) {
      const int fd = connect_loopback(session->port(), from[round]);
      ASSERT_GE(fd, 0);
      ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
      clients.emplace_back(fd, head);
    }
  }
  // The wrong keys are answered once read; the last of them was accepted
  // after every other connection, so all are open on the server now.
  for (const auto& [fd, head] : clients) {
    if (head.starts_with("POST /wrongkey")) {
      ASSERT_TRUE(wait_readable(fd)) << "no answer to a wrong key";
    }
  }
  // Taken before the call, so the time spent in stop itself counts towards the 500 ms.
  const auto stopped_at = std::chrono::steady_clock::now();
  session->stop();
  for (auto& [fd, head] : clients) {
    const std::string reply = read_until_close(fd, 2s);
    // Measured from the stop for every client, not per read, so the whole group has to be finished
    // within half a second.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped_at, 500ms) << head;
    if (head.starts_with("POST /wrongkey")) {
      EXPECT_EQ(status_line(reply), "HTTP/1.1 404 Not Found") << "answered before the stop";
    } else {
      // Even a client that has not sent a byte is told that the page is gone.
      EXPECT_EQ(status_line(reply), "HTTP/1.1 410 Gone") << head;
      EXPECT_EQ(body_of(reply), "gone");
    }
    ::close(fd);
  }
  wait_thread_end();
  EXPECT_TRUE(session->thread_ended());
  EXPECT_EQ(connect_loopback(session->port()), -1);
  // The half-sent form must not turn into a pair when its connection is ended.
  EXPECT_TRUE(std::holds_alternative<PhoneLinkSession::Nothing>(session->poll(clock.now())));
}

// With no connection open there is no traffic to wake the thread, so it has to notice the stop by
// itself within its wait.
TEST_F(PhoneLink, StopWhileIdleIsSeenWithinOneWait) {
  const auto stopped_at = std::chrono::steady_clock::now();
  session->stop();
  wait_thread_end();
  EXPECT_TRUE(session->thread_ended());
  EXPECT_LT(std::chrono::steady_clock::now() - stopped_at, 500ms);
}

// The limit itself still belongs to the life: at 300 s the poll gives Nothing, and one millisecond
// later it gives Expired. No real time passes.
TEST_F(PhoneLink, ExpiresOnlyAfterMoreThanItsLife) {
  clock.advance(300s);
  EXPECT_TRUE(std::holds_alternative<PhoneLinkSession::Nothing>(session->poll(clock.now())));
  clock.advance(1ms);
  EXPECT_TRUE(std::holds_alternative<PhoneLinkSession::Expired>(session->poll(clock.now())));
}

// One connection serves one request. Whatever follows in the same bytes must be neither answered
// nor acted on, even if it is a valid pair.
TEST_F(PhoneLink, RequestsPipelinedAfterTheFirstAreNotServed) {
  const std::string pair = post(session->path(), "address=ha&token=t");
  const std::string form = raw_exchange(session->port(), "GET " + session->path() + " HTTP/1.1\r\n\r\n" + pair);
  EXPECT_EQ(status_line(form), "HTTP/1.1 200 OK");
  // The search starts at 1 to step over the status line at the front, so any hit would be a second
  // reply.
  EXPECT_EQ(form.find("HTTP/1.1", 1), std::string::npos) << "one reply only";
  // Waits the full second, so that a pair taken up late would still be caught.
  EXPECT_TRUE(std::holds_alternative<PhoneLinkSession::Nothing>(wait_poll()));

  // Of two valid pairs sent together the first one counts: "ha" arrives and "other" is never seen.
  const std::string twice = raw_exchange(session->port(), pair + post(session->path(), "address=other&token=u"));
  EXPECT_NE(twice.find("<h1>done</h1>"), std::string::npos);
  EXPECT_EQ(twice.find("HTTP/1.1", 1), std::string::npos);
  auto got = wait_poll();
  ASSERT_TRUE(std::holds_alternative<PhoneLinkPair>(got));
  EXPECT_EQ(std::get<PhoneLinkPair>(got), (PhoneLinkPair{"ha", "t"}));
  EXPECT_TRUE(std::holds_alternative<PhoneLinkSession::Nothing>(wait_poll()));
}

// On TCP, closing a socket with unread input resets the connection, and the client can then lose a
// reply that was already sent. The server therefore has to take in leftover bytes before it
// closes.
TEST_F(PhoneLink, AReplyIsReadBeforeTheClientsLeftoverInputIsDropped) {
  const int fd = connect_loopback(session->port());
  ASSERT_GE(fd, 0);
  // The 4000 extra bytes lie beyond the declared length of the form, so they are input that no
  // request claims.
  const std::string request = post(session->path(), "address=a") + std::string(4000, 'z');
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  ASSERT_TRUE(wait_readable(fd)) << "the reply starts before more input comes";
  // Sent once the reply has begun, so it reaches the server while the connection is being wound
  // up.
  const std::string more(32 * 1024, 'z');
  ::send(fd, more.data(), more.size(), MSG_NOSIGNAL);
  const std::string reply = read_until_close(fd);
  EXPECT_EQ(status_line(reply), "HTTP/1.1 400 Bad Request");
  // The closing tag comes last in the page, so finding it shows that nothing was cut off.
  EXPECT_NE(reply.find("</html>"), std::string::npos) << "the whole reply";
  ::close(fd);
}

// Connections that never finish their request: one client address gets a
// few, all of them a bounded number, and each one a bounded time.
class PhoneLinkCaps : public PhoneLink {
 protected:
  void SetUp() override {
    // The deadline is far shorter than the permitted silence, so a client dropped before 5 s was
    // dropped by the deadline.
    limits.deadline = 1500ms;
    limits.silence = 5s;
    // Two per address and four in total: two client addresses are enough to fill every place.
    limits.per_address = 2;
    limits.total = 4;
    // Comes last, because the session is started in there with the limits as they stand.
    PhoneLink::SetUp();
  }
  // True when the server closed `fd` without a reply within `limit`.
  static bool closed_silently(int fd, std::chrono::milliseconds limit) { return read_until_close(fd, limit).empty(); }
  std::string get() const { return "GET " + session->path() + " HTTP/1.1\r\n\r\n"; }
  // Until the page thread holds `n` connections, so that the ones made so
  // far are older than the next.
  void until_open(std::size_t n) const {
    // A connect returns as soon as the kernel has completed it, before the page thread has
    // accepted it. Waiting for the count, for up to 10 s, fixes the order of age that eviction
    // depends on.
    for (int i = 0; i < 2000 && session->open_connections() != n; ++i) std::this_thread::sleep_for(5ms);
    ASSERT_EQ(session->open_connections(), n);
  }
};

TEST_F(PhoneLinkCaps, OneAddressGetsItsShareAndTheOldestMakesRoom) {
  const int a1 = connect_loopback(session->port(), "127.0.0.2");
  const int a2 = connect_loopback(session->port(), "127.0.0.2");
  until_open(2);
  // The third connection from one address exceeds its share of two although the session as a whole
  // still has room. The connect itself succeeds, and the close follows.
  const int a3 = connect_loopback(session->port(), "127.0.0.2");
  ASSERT_GE(a3, 0);
  pollfd p{a3, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 1000), 1) << "over the per-address cap: closed at once";
  EXPECT_TRUE(closed_silently(a3, 100ms));
  ::close(a3);

  // Two more from another address bring the total to its limit of four.
  const int b1 = connect_loopback(session->port(), "127.0.0.3");
  const int b2 = connect_loopback(session->port(), "127.0.0.3");
  until_open(4);
  // All four places are taken by idle clients; the phone still gets in.
  EXPECT_EQ(status_line(raw_exchange(session->port(), get())), "HTTP/1.1 200 OK");
  // No waiting is needed here: the phone has been answered by now, and its place was made by
  // closing a1.
  p = pollfd{a1, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 1) << "the oldest idle connection made room";
  EXPECT_TRUE(closed_silently(a1, 100ms));
  for (int fd : {a1, a2, b1, b2}) ::close(fd);
}

// The client is never silent for long, so only the limit on the whole request can stop it.
TEST_F(PhoneLinkCaps, ARequestTrickledPastItsDeadlineIsDropped) {
  const int fd = connect_loopback(session->port(), "127.0.0.2");
  ASSERT_GE(fd, 0);
  const auto started = std::chrono::steady_clock::now();
  const std::string head = get();
  std::string reply;
  // 26 of the 30 bytes are sent, about 200 ms apart, which would take some 5.2 s, well past the
  // 1.5 s deadline. The four bytes of the blank line are left out, so the request never becomes
  // complete.
  for (std::size_t i = 0; i + 4 < head.size() && reply.empty(); ++i) {
    ::send(fd, &head[i], 1, MSG_NOSIGNAL);
    reply = read_until_close(fd, 200ms);
    // An empty read can mean either silence or a close; this poll tells them apart and ends the
    // loop on a close.
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) == 1) break;  // closed by the server
  }
  const auto lasted = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(reply, "");
  EXPECT_GE(lasted, 1500ms);
  EXPECT_LT(lasted, 3000ms) << "the silence limit alone would let it go on";
  ::close(fd);
}

// Counts the entries of Linux's list of the process's open descriptors. The one used for the
// listing is included on every call, so two counts can be compared.
std::size_t open_files() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Forty clients trickle a byte every 2 s into heads and bodies, with and
// without the key, and reconnect whenever they are dropped; the phone is
// answered all the same.
TEST(PhoneLinkCrowd, FortyTricklersDoNotKeepThePhoneOut) {
  // Taken before any socket exists and compared at the very end, so a descriptor left open by
  // either side shows up.
  const std::size_t files_before = open_files();
  ManualClock clock;
  // Started without limits of its own, so the session's defaults are what is tested here.
  auto started = PhoneLinkSession::start("127.0.0.1", UiLang::English, clock.now());
  ASSERT_TRUE(started) << started.error();
  std::unique_ptr<PhoneLinkSession> session = std::move(started).value();
  const int port = session->port();
  const std::string path = session->path();
  // A complete and well-formed pair that differs from the phone's, so the final check would show
  // if one of these were accepted.
  const std::string body = "address=http%3A%2F%2Fevil.lan%3A8123&token=evil-token";
  const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  // What is sent at once, then what trickles.
  const std::pair<std::string, std::string> kinds[] = {
      {"", "GET " + path + " HTTP/1.1\r\nHost: deck\r\n\r\n"},
      {"", "GET /wrongkey HTTP/1.1\r\nHost: deck\r\n\r\n"},
      {"POST " + path + " HTTP/1.1\r\n" + length, body},
      {"POST /wrongkey HTTP/1.1\r\n" + length, body},
  };
  // The state of one slow client: a descriptor of -1 means not connected, sent counts the bytes
  // trickled on the current connection, and next is the earliest time for another.
  struct Trickler {
    int fd = -1;
    std::string from;
    std::size_t kind = 0;
    std::size_t sent = 0;
    std::chrono::steady_clock::time_point next;
  };
  std::vector<Trickler> tricklers(40);
  for (std::size_t i = 0; i < tricklers.size(); ++i) {
    tricklers[i].from = "127.0.0." + std::to_string(2 + i / 8);
    tricklers[i].kind = i % 4;
  }
  // The flag and the counter are what both threads touch while the trickle runs; the clients
  // themselves belong to the trickling thread until it is joined.
  std::atomic<bool> done{false};
  std::atomic<int> connects{0};
  // One thread drives all forty clients, so no step in the loop may wait for long: the polls
  // return at once and each round ends with a sleep of 20 ms.
  std::thread trickle([&] {
    const auto start = std::chrono::steady_clock::now();
    while (!done.load()) {
      const auto now = std::chrono::steady_clock::now();
      for (std::size_t i = 0; i < tricklers.size(); ++i) {
        Trickler& t = tricklers[i];
        if (t.fd >= 0) {
          pollfd p{t.fd, POLLIN, 0};
          if (::poll(&p, 1, 0) == 1) {  // answered or dropped: come back
            ::close(t.fd);
            t.fd = -1;
          }
        }
        if (t.fd < 0) {
          t.fd = connect_loopback(port, t.from.c_str());
          // Once the listener is gone the connect fails, and the client is tried again in the next
          // round.
          if (t.fd < 0) continue;
          ++connects;
          const std::string& first = kinds[t.kind].first;
          ::send(t.fd, first.data(), first.size(), MSG_NOSIGNAL);
          t.sent = 0;
          // Spreads the first bytes 50 ms apart, so client 39 begins 1.95 s in and the sends do
          // not bunch up within the 2 s interval. A client that reconnects after that time sends
          // its first byte at once.
          t.next = std::max(now, start + static_cast<int>(i) * 50ms);
        }
        const std::string& drip = kinds[t.kind].second;
        // Stops one byte short of the end, so none of these requests is ever complete, however
        // long it lives.
        if (now >= t.next && t.sent + 1 < drip.size()) {
          ::send(t.fd, &drip[t.sent++], 1, MSG_NOSIGNAL);
          t.next = now + 2s;
        }
      }
      std::this_thread::sleep_for(20ms);
    }
  });

  // The phone, from its own address, over longer than a trickler may live.
  std::vector<double> answer_ms;
  const auto phone_until = std::chrono::steady_clock::now() + 13s;
  while (std::chrono::steady_clock::now() < phone_until) {
    const auto at = std::chrono::steady_clock::now();
    const std::string reply = raw_exchange(port, "GET " + path + " HTTP/1.1\r\nHost: deck\r\n\r\n");
    const auto took = std::chrono::steady_clock::now() - at;
    answer_ms.push_back(std::chrono::duration<double, std::milli>(took).count());
    EXPECT_EQ(status_line(reply), "HTTP/1.1 200 OK");
    EXPECT_LT(took, 2s);
    std::this_thread::sleep_for(500ms);
  }
  const auto at = std::chrono::steady_clock::now();
  // The phone submits last, because an accepted pair closes the page.
  const std::string reply = raw_exchange(port, post(path, "address=http%3A%2F%2Fha.lan%3A8123&token=good"));
  answer_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - at).count());
  EXPECT_NE(reply.find("<h1>done</h1>"), std::string::npos);
  EXPECT_LT(std::chrono::steady_clock::now() - at, 2s);

  PhoneLinkSession::Poll got = PhoneLinkSession::Nothing{};
  // The session is not the fixture's, so the wait for the pair is written out here.
  for (int i = 0; i < 100 && std::holds_alternative<PhoneLinkSession::Nothing>(got); ++i) {
    got = session->poll(clock.now());
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(std::holds_alternative<PhoneLinkPair>(got));
  EXPECT_EQ(std::get<PhoneLinkPair>(got), (PhoneLinkPair{"http://ha.lan:8123", "good"}));
  // Leaves a moment for a second pair to turn up; there must be none.
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(std::holds_alternative<PhoneLinkSession::Nothing>(session->poll(clock.now()))) << "stored once";

  done = true;
  // The thread has to be finished before the descriptors are closed below, as it opens and closes
  // them itself.
  trickle.join();
  for (Trickler& t : tricklers) {
    if (t.fd >= 0) ::close(t.fd);
  }
  session->stop();
  for (int i = 0; i < 200 && !session->thread_ended(); ++i) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(session->thread_ended());
  // Forty connects are only the first round, so a higher number proves that clients were dropped
  // and came back.
  EXPECT_GT(connects.load(), 40) << "dropped tricklers came back";
  // Sorted so that the middle element is the median and the last one the maximum. The printed line
  // is for information and decides nothing.
  std::sort(answer_ms.begin(), answer_ms.end());
  std::printf("phone answers under the trickle: %zu, median %.1f ms, max %.1f ms; trickler connects %d\n",
              answer_ms.size(), answer_ms[answer_ms.size() / 2], answer_ms.back(), connects.load());
  // Valid only now, with the thread ended and every client closed.
  EXPECT_EQ(open_files(), files_before);
}

// On Linux the whole 127 range reaches the local machine, so a listener on all addresses would
// accept this connection. The refusal shows that the session bound just the address it was given.
TEST(PhoneLinkBind, ListensOnlyOnTheGivenAddress) {
  ManualClock clock;
  auto s = PhoneLinkSession::start("127.0.0.2", UiLang::English, clock.now());
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(connect_loopback((*s)->port()), -1);  // 127.0.0.1 is another address
}

}  // namespace
}  // namespace vtl
