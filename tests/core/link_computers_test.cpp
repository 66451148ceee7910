/*
 * Checks the operations on the list of paired computers in a DeckConfig: storing, forgetting,
 * stepping to the next and choosing one for a bind. The tests start from computers a, b and c with
 * b active. The active one is held as an id, so it can be unset or name a computer that is not in
 * the list.
 */
#include <gtest/gtest.h>

#include "link/computers.hpp"

using namespace vtl;

namespace {

DeckConfig three_computers() {
  DeckConfig c;
  for (auto [id, name] : {std::pair{"a", "Work"}, {"b", "Games"}, {"c", "Привет"}})
    c.hosts.push_back(paired_computer(id, name, std::string("http://") + id, "t", 0));
  c.active_host = "b";
  return c;
}

std::vector<std::string> ids(const DeckConfig& c) {
  std::vector<std::string> out;
  for (const auto& h : c.hosts) out.push_back(h.id);
  return out;
}

}  // namespace

TEST(StorePairedComputer, ReplacesInPlaceKeepingThePad) {
  DeckConfig c = three_computers();
  c.hosts[1].pad = DeckPad{"p1", "Deck pad", PadKind::DualSense, "s", 5};
  c.hosts[1].last_seen_ms = 9;

  // The result is the index of the stored entry: 1 when b is replaced, 3 when d is appended. The
  // new record brings name, url, token and time; only the pad is taken over from the old one.
  EXPECT_EQ(store_paired_computer(c, paired_computer("b", "Games 2", "http://new", "t2", 42)), 1u);
  EXPECT_EQ(ids(c), (std::vector<std::string>{"a", "b", "c"}));
  const HostConfig& b = c.hosts[1];
  EXPECT_EQ(b.name, "Games 2");
  EXPECT_EQ(b.url, "http://new");
  EXPECT_EQ(b.token, "t2");
  EXPECT_EQ(b.last_seen_ms, 42u);
  ASSERT_TRUE(b.pad);
  EXPECT_EQ(b.pad->id, "p1");

  EXPECT_EQ(store_paired_computer(c, paired_computer("d", "New", "http://d", "t", 1)), 3u);
  EXPECT_FALSE(c.hosts[3].pad);
  EXPECT_TRUE(c.hosts[3].auto_connect);
}

TEST(ForgetComputer, FirstRemainingBecomesActive) {
  DeckConfig c = three_computers();
  c.active_host = "c";
  forget_computer(c, "c");
  EXPECT_EQ(c.active_host, "a");
  // The active computer goes each time: a hands over to b, and after b nothing is left to be
  // active.
  forget_computer(c, "a");
  forget_computer(c, "b");
  EXPECT_TRUE(c.hosts.empty());
  EXPECT_FALSE(c.active_host);

  DeckConfig twice = three_computers();
  twice.hosts.push_back(twice.hosts[0]);  // the same id stored twice goes at once
  forget_computer(twice, "a");
  EXPECT_EQ(ids(twice), (std::vector<std::string>{"b", "c"}));
}

TEST(CycleComputers, FromActiveOrFromTheFirst) {
  DeckConfig c = three_computers();
  EXPECT_EQ(cycled_computer_id(c, +1), "c");
  c.active_host = "c";
  EXPECT_EQ(cycled_computer_id(c, +1), "a");
  c.active_host = "a";
  EXPECT_EQ(cycled_computer_id(c, -1), "c");
  c.active_host = "gone";
  // An unknown active id counts as the first computer, so one step forward lands on b.
  EXPECT_EQ(cycled_computer_id(c, +1), "b");
  c.hosts.resize(1);
  // With one computer left there is nothing to change to.
  EXPECT_EQ(cycled_computer_id(c, +1), std::nullopt);
}

TEST(ComputerForBind, IdOrAsciiCaseName) {
  const DeckConfig c = three_computers();
  struct Case {
    std::optional<std::string> host;
    std::string want;
  } cases[] = {
      {"a", "a"},          {"wORK", "a"},   {"games", "b"},
      {"привет", "b"},     // Cyrillic case differs: falls back to the active one
      {"Привет", "c"},     {"  ", "b"},     {std::nullopt, "b"},
      {" Work", "b"},      // not trimmed
      {"nobody", "b"},
  };
  for (const auto& k : cases) {
    const HostConfig* h = computer_for_bind(c, k.host);
    ASSERT_NE(h, nullptr) << k.host.value_or("<none>");
    EXPECT_EQ(h->id, k.want) << k.host.value_or("<none>");
  }
  DeckConfig none = c;
  none.active_host.reset();
  // An unknown name falls back to the active computer, so with none active the result is null and
  // callers must check for it.
  EXPECT_EQ(computer_for_bind(none, "nobody"), nullptr);
  EXPECT_EQ(active_computer(none), nullptr);
}
