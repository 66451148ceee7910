/*
 * Runs the HTTP client code against a scripted keep-alive server. The first tests check that an
 * odd reply does not spoil the requests around it, the next two count accepted connections to see
 * how clients share them, and the last swaps the function that sets curl options to see a refused
 * limit stop the request.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "api/daemon_client.hpp"
#include "api/http_agent.hpp"
#include "ha/ha_client.hpp"
#include "support/keepalive_http.hpp"
#include "support/older_curl.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::KeepAliveHttp;
using test::plain_reply;

HttpReply get(const HttpAgent& agent, const std::string& url) {
  HttpRequest request;
  request.url = url;
  return agent.perform(request);
}

// A first header line that starts with a blank is a continuation of
// nothing; the request after a good reply must not take it as one.
std::string folded_reply(char blank) {
  // The Content-Length of 2 still matches the body, so a reader that passes over the odd line can
  // finish the reply and keep the connection in step.
  return std::string("HTTP/1.1 200 OK\r\n") + blank + "X-Folded: yes\r\nContent-Length: 2\r\n\r\nok";
}

TEST(HttpAgentReplies, FoldedFirstHeaderAfterAGoodReply) {
  for (const char blank : {' ', '\t'}) {
    KeepAliveHttp server({plain_reply("first"), folded_reply(blank), plain_reply("third")});
    const HttpAgent agent(2s);
    const HttpReply first = get(agent, server.url("/a"));
    ASSERT_EQ(first.status, 200) << first.error;
    EXPECT_EQ(first.body, "first");

    const HttpReply folded = get(agent, server.url("/b"));
    // Refusing the reply and reading it in full are both accepted; a status of 200 with some other
    // body is not.
    EXPECT_TRUE(folded.failed() || (folded.status == 200 && folded.body == "ok"))
        << "status " << folded.status << " body " << folded.body;

    const HttpReply third = get(agent, server.url("/c"));
    ASSERT_EQ(third.status, 200) << third.error;
    EXPECT_EQ(third.body, "third");
  }
}

// The own-server fetch asks for the states and then the areas in one job.
TEST(HttpAgentReplies, FoldedAreasReplyLeavesTheStates) {
  const std::string states = R"([{"entity_id":"light.desk","state":"on"}])";
  for (int round = 0; round < 2; ++round) {
    // The states take the first reply and the areas the second, so the odd one may cost the areas
    // but not the entity already read.
    KeepAliveHttp server({plain_reply(states), folded_reply(' ')});
    const HaClient client(server.url(""), "tok", UiLang::English, 2s);
    auto fetched = client.fetch_states(1);
    ASSERT_TRUE(fetched.ok()) << fetched.error();
    ASSERT_EQ(fetched->entities.size(), 1u);
    EXPECT_TRUE(fetched->areas.empty());
  }
}

TEST(HttpAgentConnections, ClientsMadeApartReuseOneConnection) {
  KeepAliveHttp server({plain_reply("{}")});
  for (int i = 0; i < 12; ++i) {
    const DaemonClient client = new_daemon_client(server.url(""), "tok");
    // Odd rounds use the poll agent and even ones the command agent, and a client is gone before
    // the next is made. One connection for twelve requests therefore has to outlive its client and
    // serve both agents.
    const HttpAgent& agent = i % 2 ? client.poll_agent : client.command_agent;
    auto r = daemon_exchange(client.base, client.token, agent, WireRequest{"GET", "/api/v1/status"});
    ASSERT_TRUE(r.ok()) << r.error_text();
  }
  EXPECT_EQ(server.requests(), 12);
  EXPECT_EQ(server.accepted(), 1);
}

TEST(HttpAgentConnections, ParallelClientsStayWithinTheirNumber) {
  KeepAliveHttp server({plain_reply("{}")});
  constexpr int kThreads = 6;
  constexpr int kEach = 15;
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int k = 0; k < kEach; ++k) {
        // A new client per request makes 6 × 15 = 90 of them, so the connection limit checked
        // below must hold across clients.
        const DaemonClient client = new_daemon_client(server.url(""), "tok");
        auto r = daemon_exchange(client.base, client.token, client.poll_agent, WireRequest{"GET", "/x"});
        if (r.ok()) ++good;
      }
    });
  }
  // The threads use the server and the counter by reference; joining first makes both counts final
  // before they are read.
  for (auto& t : threads) t.join();
  EXPECT_EQ(good.load(), kThreads * kEach);
  // One connection at most per request running at the same time.
  EXPECT_LE(server.accepted(), kThreads);
}

// A limit the library refuses fails the request before anything is sent;
// the request never goes out without it.
TEST(HttpAgentLimits, ARefusedLimitFailsTheRequestUnsent) {
  const HttpAgent agent(2s);
  HttpRequest request;
  request.max_redirects = 3;
  request.ca_file = "/etc/ssl/certs/ca-certificates.crt";
  {
    KeepAliveHttp server({plain_reply("ok")});
    request.url = server.url("/a");
    // CURLOPT_LASTENTRY marks the end of curl's option list and is no real option, so this run
    // refuses nothing and proves the request itself is good.
    request.set_limit = test::curl_without(CURLOPT_LASTENTRY);
    const HttpReply sent = agent.perform(request);
    EXPECT_EQ(sent.status, 200) << sent.error;
    EXPECT_EQ(server.requests(), 1) << "a library that takes every limit sends the request";
  }
  const struct {
    const char* name;
    CURLoption option;
  } limits[] = {{"follow redirects", CURLOPT_FOLLOWLOCATION},   {"redirect count", CURLOPT_MAXREDIRS},
                {"redirect protocols", CURLOPT_REDIR_PROTOCOLS_STR}, {"certificates", CURLOPT_CAINFO},
                {"time limit", CURLOPT_TIMEOUT_MS},               {"body size", CURLOPT_MAXFILESIZE_LARGE}};
  for (const auto& limit : limits) {
    SCOPED_TRACE(limit.name);
    KeepAliveHttp server({plain_reply("ok")});
    request.url = server.url("/a");
    request.set_limit = test::curl_without(limit.option);
    const HttpReply refused = agent.perform(request);
    EXPECT_EQ(refused.error, curl_easy_strerror(CURLE_UNKNOWN_OPTION));
    EXPECT_EQ(refused.curl_code, CURLE_UNKNOWN_OPTION);
    EXPECT_EQ(refused.status, 0);
    EXPECT_EQ(server.accepted(), 0) << "nothing may reach the server";
  }
  // libcurl itself refuses a size limit past what it can hold.
  KeepAliveHttp server({plain_reply("ok")});
  request.url = server.url("/a");
  request.set_limit = nullptr;
  // With a 64-bit size_t this is 2^64 - 1, while curl takes the limit as a signed 64-bit number
  // that ends at 2^63 - 1.
  request.max_body = SIZE_MAX;
  const HttpReply too_big = agent.perform(request);
  EXPECT_EQ(too_big.error, curl_easy_strerror(CURLE_BAD_FUNCTION_ARGUMENT));
  EXPECT_EQ(server.accepted(), 0);
}

}  // namespace
}  // namespace vtl
