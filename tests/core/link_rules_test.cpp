/*
 * Table-style checks of the pure rules behind a computer link: online state, daemon restarts,
 * cycling through computers, link addresses, the pairing form and power actions. The tests hand
 * every input over, time points included, so they need no network and no waiting. They share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include "link/active_computer.hpp"
#include "link/pairing.hpp"
#include "link/power.hpp"

using namespace vtl;
using namespace std::chrono_literals;

TEST(OnlineRule, ThreeSecondsAfterTheLastGoodReply) {
  const SteadyTime t0 = SteadyTime{} + 1h;
  // The limit is exclusive: 2990 ms after the reply is online, exactly 3000 ms is not.
  EXPECT_TRUE(is_computer_online(true, t0, t0 + 2990ms));
  EXPECT_FALSE(is_computer_online(true, t0, t0 + 3000ms));
  EXPECT_FALSE(is_computer_online(false, t0, t0));
  EXPECT_TRUE(is_computer_online(true, t0, t0 - 1s));  // clock went backwards
}

TEST(DaemonRestart, UptimeFallingMoreThanTwoSeconds) {
  struct Case {
    std::uint64_t held, fresh;
    bool restarted;
  } cases[] = {
      {100, 97, true}, {100, 98, false}, {100, 100, false}, {100, 5000, false},
      {5, UINT64_MAX, false},  // a sum that would wrap is not a restart
      {UINT64_MAX, 0, true},
  };
  // From 100 to 98 is a drop of exactly 2 and passes as jitter; 97 makes it 3 and counts as a
  // restart.
  for (const auto& c : cases) EXPECT_EQ(daemon_restarted(c.held, c.fresh), c.restarted) << c.held << " " << c.fresh;
}

TEST(CycleComputers, WrapsBothWays) {
  EXPECT_EQ(cycled_index(3, 1, +1), 2u);
  EXPECT_EQ(cycled_index(3, 2, +1), 0u);
  EXPECT_EQ(cycled_index(3, 0, -1), 2u);
  // Seven steps back from 0 among three leaves remainder -1, which must wrap to 2 and not go
  // negative.
  EXPECT_EQ(cycled_index(3, 0, -7), 2u);
  EXPECT_EQ(cycled_index(1, 0, +1), std::nullopt);
  EXPECT_EQ(cycled_index(0, 0, -1), std::nullopt);
}

TEST(DaemonLinkAddress, BracketsIpv6Literals) {
  EXPECT_EQ(daemon_link_address("192.168.1.20", 47830), "http://192.168.1.20:47830");
  EXPECT_EQ(daemon_link_address("fe80::1", 47830), "http://[fe80::1]:47830");
  // Brackets already present are kept, not doubled.
  EXPECT_EQ(daemon_link_address("[fe80::1]", 1), "http://[fe80::1]:1");
  EXPECT_EQ(daemon_link_address("pc.local", 80), "http://pc.local:80");
}

TEST(PairingForm, ChecksAddressThenPassword) {
  auto problem = [](auto r) { return std::get<PairingProblem>(r); };
  EXPECT_EQ(problem(check_pairing_form("  \t", "", "pw", "Deck", "id")), PairingProblem::no_address);
  EXPECT_EQ(problem(check_pairing_form("", "", "", "Deck", "id")), PairingProblem::no_address);
  EXPECT_EQ(problem(check_pairing_form("host", "", "", "Deck", "id")), PairingProblem::no_password);

  // The address is trimmed, and a blank name falls back to the device name.
  auto args = std::get<PairingJobArgs>(check_pairing_form(" 192.168.1.20:47830 ", "   ", "  ", "Steam Deck", "abc"));
  EXPECT_EQ(args.address, "192.168.1.20:47830");
  EXPECT_EQ(args.password, "  ");  // blanks are a password too
  EXPECT_EQ(args.client_name, "Steam Deck");
  EXPECT_EQ(args.client_id, "abc");
  EXPECT_EQ(std::get<PairingJobArgs>(check_pairing_form("h", " Den ", "p", "Deck", "")).client_name, "Den");
}

TEST(PowerActions, WireWordsAndConfirmation) {
  std::string words;
  for (auto a : kPowerActions) {
    const auto& info = power_action_info(a);
    words += std::string(info.wire) + (info.asks_first ? "? " : " ");
  }
  EXPECT_EQ(words, "lock sleep reboot? shutdown? screen_off ");
}

