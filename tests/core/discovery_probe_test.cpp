// Every probe here goes to 127.0.0.1 only; nothing is broadcast.
#include <gtest/gtest.h>

#include "discovery/discovery.hpp"
#include "support/fake_daemon.hpp"

using namespace vtl;
using namespace std::chrono_literals;

namespace {

// Replaces the whole target list, so the default broadcast addresses are not used. The 300 ms
// window spans six receive timeouts of 50 ms, so a quiet socket does not hold a receive past the
// window by much.
ProbeOptions loopback_only(int port) {
  ProbeOptions o;
  o.targets = {{"127.0.0.1", static_cast<std::uint16_t>(port)}};
  o.window = 300ms;
  o.receive_timeout = 50ms;
  return o;
}

// `extra` is pasted in before the closing brace, so it must start with a comma, as in
// `,"os":"linux"`. Nothing is escaped: a quote in `name` or `id` would break the JSON.
std::string reply(const std::string& name, const std::string& id, const std::string& extra = "") {
  return R"({"magic":"VANTILANE1?","name":")" + name + R"(","daemon_id":")" + id +
         R"(","version":"1.2","port":47830,"setup_done":true)" + extra + "}";
}

}  // namespace

TEST(DiscoveryTargets, BroadcastLoopbackAndSubnet) {
  EXPECT_EQ(default_discovery_targets("192.168.1.37"),
            (std::vector<UdpTarget>{{"255.255.255.255", 47832}, {"127.0.0.1", 47832}, {"192.168.1.255", 47832}}));
  EXPECT_EQ(default_discovery_targets(std::nullopt),
            (std::vector<UdpTarget>{{"255.255.255.255", 47832}, {"127.0.0.1", 47832}}));
  // Text that doesn't parse as an address counts as no address, leaving the same two targets as
  // nullopt.
  EXPECT_EQ(default_discovery_targets("not an address", 9).size(), 2u);
}

TEST(DiscoveryProbe, SendsTheProbeAndCollectsRepliesWithSender) {
  test::FakeDaemon daemon;
  // The second reply is longer than kDiscoveryDatagramMax, so it should arrive cut to that length
  // instead of being dropped.
  daemon.discovery_replies({"first", std::string(3000, 'x')});
  std::vector<std::pair<std::string, std::string>> got;
  auto options = loopback_only(daemon.discovery_port());
  // An unusable target is skipped and does not stop the probe.
  options.targets.insert(options.targets.begin(), UdpTarget{"nonsense", 1});
  const auto started = std::chrono::steady_clock::now();
  // The bytes come as a view, so they are copied before being kept beyond the callback.
  Status st = probe_and_collect(options, [&](std::string_view bytes, const std::string& sender) {
    got.emplace_back(std::string(bytes), sender);
  });
  ASSERT_TRUE(st.ok()) << st.error();
  // The probe listens for the full window even when replies came early, since it can't know
  // whether more will follow.
  EXPECT_GE(std::chrono::steady_clock::now() - started, options.window);

  // Exactly one probe is recorded: it is sent once to each usable target and not repeated during
  // the window.
  EXPECT_EQ(daemon.probes(), std::vector<std::string>{"VANTILANE1?"});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], std::make_pair(std::string("first"), std::string("127.0.0.1")));
  EXPECT_EQ(got[1].first, std::string(kDiscoveryDatagramMax, 'x'));
}

TEST(DiscoverySocket, BindsAnEphemeralPort) {
  auto sock = open_discovery_socket();
  ASSERT_TRUE(sock.ok()) << sock.error();
  EXPECT_NE(sock->local_port(), 0);
}

TEST(DiscoveryReplies, FilterAndFillTheAddress) {
  // The rows share one FoundComputers and depend on their order: "duplicate id" is refused only
  // because the first row already took id 1. `address` is what a kept row should end up with;
  // refused rows leave it empty.
  struct Case {
    const char* what;
    std::string datagram;
    bool kept;
    std::string address = "";
  } cases[] = {
      {"object", reply("pc", "1"), true, "10.0.0.7"},
      {"empty address", reply("pc", "2", R"(,"address":"")"), true, "10.0.0.7"},
      {"own address", reply("pc", "3", R"(,"address":"192.168.1.9")"), true, "192.168.1.9"},
      {"unknown key", reply("pc", "4", R"(,"os":"linux")"), true, "10.0.0.7"},
      {"array form", R"(["VANTILANE1?","pc","5","1.0",47830,false])", true, "10.0.0.7"},
      {"duplicate id", reply("other", "1"), false},
      {"magic differs", R"({"magic":"VANTILANE2?","name":"pc","daemon_id":"x1","version":"1","port":1,"setup_done":true})", false},
      {"magic longer", R"({"magic":"VANTILANE1??","name":"pc","daemon_id":"x2","version":"1","port":1,"setup_done":true})", false},
      {"no setup_done", R"({"magic":"VANTILANE1?","name":"pc","daemon_id":"x3","version":"1","port":1})", false},
      {"no port", R"({"magic":"VANTILANE1?","name":"pc","daemon_id":"x4","version":"1","setup_done":true})", false},
      {"key twice", reply("pc", "x5", R"(,"name":"again")"), false},
      {"not json", "VANTILANE1?", false},
      {"cut short", reply("pc", "x6").substr(0, 30), false},
      {"nul then more", reply("pc", "x7") + std::string("\0{}", 3), false},
  };
  FoundComputers found;
  std::vector<std::string> addresses;
  for (const auto& c : cases) {
    // The second argument is the sender's address. It fills in for a missing or empty "address",
    // while an address given in the reply wins.
    EXPECT_EQ(found.accept(c.datagram, "10.0.0.7"), c.kept) << c.what;
    if (c.kept) addresses.push_back(c.address);
  }
  auto list = found.take_sorted();
  ASSERT_EQ(list.size(), 5u);
  // The expected addresses are in row order. They line up with the sorted list because the five
  // kept replies are all named "pc" and the sort is stable.
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].address, addresses[i]) << i;
  EXPECT_EQ(list[0].daemon_id, "1");
  EXPECT_EQ(list[0].name, "pc");  // the first reply of id 1 won
}

TEST(DiscoveryReplies, AFloodKeepsTheFirstComputersOnly) {
  FoundComputers found;
  // Starting at 1000 keeps the numbers at four digits, so byte order equals arrival order. With
  // plain numbers "pc10" would sort before "pc2" and the checks on front and back would not hold.
  for (int i = 0; i < 200; ++i) found.accept(reply("pc" + std::to_string(1000 + i), std::to_string(i)), "10.0.0.1");
  const auto list = found.take_sorted();
  ASSERT_EQ(list.size(), FoundComputers::kMaxComputers);
  EXPECT_EQ(list.front().name, "pc1000");
  EXPECT_EQ(list.back().name, "pc" + std::to_string(1000 + FoundComputers::kMaxComputers - 1));
}

TEST(DiscoveryReplies, SortedByNameBytesStably) {
  FoundComputers found;
  for (auto [name, id] : {std::pair{"beta", "1"}, {"alpha", "2"}, {"Alpha", "3"}, {"alpha", "4"}})
    ASSERT_TRUE(found.accept(reply(name, id), "10.0.0.1"));
  std::string order;
  for (const auto& f : found.take_sorted()) order += f.name + "/" + f.daemon_id + " ";
  // Bytes are compared, so 'A' (0x41) comes before 'a' (0x61). The two "alpha" entries keep their
  // arrival order, 2 then 4.
  EXPECT_EQ(order, "Alpha/3 alpha/2 alpha/4 beta/1 ");
}

TEST(DiscoverComputers, AgainstALoopbackDaemon) {
  test::FakeDaemon daemon;
  // Four datagrams make two computers: the garbage is dropped and the second reply with id "z"
  // loses to the first, so the name stays "zeta".
  daemon.discovery_replies({reply("zeta", "z"), "garbage", reply("Zeta again", "z"), reply("Mint", "m")});
  auto found = discover_computers(loopback_only(daemon.discovery_port()));
  ASSERT_TRUE(found.ok()) << found.error();
  ASSERT_EQ(found->size(), 2u);
  EXPECT_EQ((*found)[0].name, "Mint");
  EXPECT_EQ((*found)[1].name, "zeta");
  EXPECT_EQ((*found)[1].address, "127.0.0.1");

  // Hearing nobody is a success with an empty list, not an error.
  daemon.discovery_replies({});
  auto none = discover_computers(loopback_only(daemon.discovery_port()));
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}
