// Every probe here goes to 127.0.0.1 only.
#include <gtest/gtest.h>

#include "discovery/udp_probe.hpp"
#include "support/udp_responder.hpp"

using namespace vtl;
using namespace std::chrono_literals;

namespace {

ProbeOptions loopback_only(std::uint16_t port) {
  ProbeOptions o;
  o.targets = {{"127.0.0.1", port}};
  o.window = 300ms;
  o.receive_timeout = 50ms;
  return o;
}

struct Received {
  std::string bytes, sender;
};

}  // namespace

TEST(DiscoveryTargets, BroadcastLoopbackAndSubnet) {
  EXPECT_EQ(default_discovery_targets("192.168.1.37"),
            (std::vector<UdpTarget>{{"255.255.255.255", 47832}, {"127.0.0.1", 47832}, {"192.168.1.255", 47832}}));
  EXPECT_EQ(default_discovery_targets(std::nullopt),
            (std::vector<UdpTarget>{{"255.255.255.255", 47832}, {"127.0.0.1", 47832}}));
  EXPECT_EQ(default_discovery_targets("not an address", 9).size(), 2u);
}

TEST(DiscoveryProbe, SendsTheProbeAndCollectsRepliesWithSender) {
  test::UdpResponder responder({"first", std::string(3000, 'x')});
  std::vector<Received> got;
  auto options = loopback_only(responder.port());
  // An unusable target is skipped and does not stop the probe.
  options.targets.insert(options.targets.begin(), UdpTarget{"nonsense", 1});
  const auto started = std::chrono::steady_clock::now();
  Status st = probe_and_collect(options, [&](std::string_view bytes, const std::string& sender) {
    got.push_back({std::string(bytes), sender});
  });
  ASSERT_TRUE(st.ok()) << st.error();
  EXPECT_GE(std::chrono::steady_clock::now() - started, options.window);

  EXPECT_EQ(responder.probes(), std::vector<std::string>{"VANTILANE1?"});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].bytes, "first");
  EXPECT_EQ(got[0].sender, "127.0.0.1");
  EXPECT_EQ(got[1].bytes, std::string(kDiscoveryDatagramMax, 'x'));
}

TEST(DiscoveryProbe, SilenceEndsAfterTheWindow) {
  test::UdpResponder responder;
  int calls = 0;
  Status st = probe_and_collect(loopback_only(responder.port()), [&](std::string_view, const std::string&) { ++calls; });
  EXPECT_TRUE(st.ok());
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(responder.probes().size(), 1u);
}

TEST(DiscoverySocket, BindsAnEphemeralPort) {
  auto sock = open_discovery_socket();
  ASSERT_TRUE(sock.ok()) << sock.error();
  EXPECT_NE(sock->local_port(), 0);
}
