/*
 * Tests how one button steps a cover through open, stop and close. decide() combines the reported
 * state with what it remembers of the last command for that server and cover, returns the service
 * to call, and stores or erases the entry. resolve_cover_step() first reads the state through an
 * HaClient and then uses the same memory, or answers "toggle" when no state can be had.
 * take_back() restores the memory after a refused command. Time is passed in from a manual clock,
 * so expiry is tested without waiting.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>
#include <vector>

#include "ha/cover_step.hpp"
#include "support/fake_home_assistant.hpp"
#include "support/manual_clock.hpp"

namespace vtl {
namespace {

using test::FakeHomeAssistant;
using test::ManualClock;

// A cover often still reports its old state just after a command. The same state again therefore
// means "under way" and gives stop, which also erases the entry. For "closed" three times:
// open_cover and remember, stop_cover and forget, open_cover again. A state that differs from the
// remembered one starts afresh, and "opening" or "closing" stops at once.
TEST(CoverStep, DecisionsFollowStateAndMemory) {
  // Each row is one press on the same cover, after `after_s` seconds.
  struct Press {
    // Counted from the previous press, not from the start: the first sequence presses at 0, 30 and
    // 31 seconds.
    double after_s;
    const char* state;
    const char* service;
    const char* remembered;  // state of the entry afterwards, nullptr: none
  };
  struct Sequence {
    const char* name;
    std::vector<Press> presses;
  } sequences[] = {
      {"closed, pressed twice, then again",
       {{0, "closed", "open_cover", "closed"}, {30, "closed", "stop_cover", nullptr},
        {1, "closed", "open_cover", "closed"}}},
      {"opened meanwhile", {{0, "closed", "open_cover", "closed"}, {10, "open", "close_cover", "open"}}},
      {"moving stops and forgets", {{0, "closed", "open_cover", "closed"}, {1, "opening", "stop_cover", nullptr}}},
      {"closing", {{0, "closing", "stop_cover", nullptr}}},
      {"memory of 95 s is gone", {{0, "closed", "open_cover", "closed"}, {95, "closed", "open_cover", "closed"}}},
      {"memory of 89.9 s still counts", {{0, "closed", "open_cover", "closed"}, {89.9, "closed", "stop_cover", nullptr}}},
      {"unavailable", {{0, "unavailable", "open_cover", "unavailable"}, {5, "unavailable", "stop_cover", nullptr}}},
      {"open twice", {{0, "open", "close_cover", "open"}, {5, "open", "stop_cover", nullptr}}},
  };
  for (const Sequence& s : sequences) {
    CoverStepMemory memory;
    ManualClock clock;
    for (const Press& p : s.presses) {
      // An entry still counts at 89.9 s and is gone at 95 s, so the limit lies between the two.
      clock.advance_s(p.after_s);
      EXPECT_EQ(memory.decide("http://ha", "cover.a", p.state, clock.now()), p.service) << s.name;
      auto entries = memory.snapshot();
      if (p.remembered) {
        // Entries are keyed by server address, "|" and entity id. The count has to be asserted
        // first because at() throws on a missing key.
        ASSERT_EQ(entries.count("http://ha|cover.a"), 1u) << s.name;
        const auto& e = entries.at("http://ha|cover.a");
        EXPECT_EQ(e.state, p.remembered) << s.name;
        // The target is the opposite of the remembered state; anything other than "open",
        // "unavailable" included, aims for "open".
        EXPECT_EQ(e.target, std::string(p.remembered) == "open" ? "closed" : "open") << s.name;
        EXPECT_EQ(e.at, clock.now()) << s.name;
      } else {
        EXPECT_TRUE(entries.empty()) << s.name;
      }
    }
  }
}

// A command the server refused moved nothing: taking its decision back
// leaves the cover's memory as the press found it, unless a later press on
// that cover decided meanwhile.
TEST(CoverStep, ARefusedCommandsDecisionIsTakenBack) {
  using Entries = std::map<std::string, CoverStepMemory::Entry>;
  ManualClock clock;
  const auto at0 = clock.now();
  // The entry that a press on a closed cover at at0 leaves behind, used both as a starting point
  // and as the expected result.
  const Entries opening = {{"http://ha|cover.a", {"closed", "open", at0}}};
  struct Case {
    const char* name;
    Entries before;
    const char* state;
    const char* service;
    bool later_press;  // a press on cover.a, reported open by then, decides before the refusal
    Entries after;
  } cases[] = {
      {"an open refused: nothing remembered", {}, "closed", "open_cover", false, {}},
      {"a stop refused: the cover still counts as commanded", opening, "closed", "stop_cover", false, opening},
      {"a stop while moving refused", opening, "opening", "stop_cover", false, opening},
      {"refused after a later press: that press's memory stays", {}, "closed", "open_cover", true,
       {{"http://ha|cover.a", {"open", "closed", at0}}}},
  };
  for (const Case& c : cases) {
    CoverStepMemory memory;
    // The clock is shared and moves on one second per row, so the press gets a different time from
    // at0. A restored entry must carry at0 again, not the time of the press.
    clock.advance_s(1);
    // Builds the starting memory through decide() itself: with nothing stored yet, the entry's own
    // state and time produce that same entry.
    for (const auto& [key, e] : c.before) (void)memory.decide("http://ha", "cover.a", e.state, e.at);
    (void)memory.decide("http://ha", "cover.b", "closed", clock.now());  // another cover's memory stays
    // Filled in by decide() with what take_back() needs to restore the earlier memory.
    CoverStepMemory::Undo undo;
    ASSERT_EQ(memory.decide("http://ha", "cover.a", c.state, clock.now(), &undo), c.service) << c.name;
    // "open" differs from the remembered "closed", so this press stores a new entry of its own.
    // take_back() must notice that the entry is no longer the one it is undoing and leave it.
    if (c.later_press) (void)memory.decide("http://ha", "cover.a", "open", at0);
    memory.take_back(undo);
    Entries after = memory.snapshot();
    // The undo concerns cover.a only. cover.b is checked and then removed so that the rest can be
    // compared with `after`.
    EXPECT_EQ(after.count("http://ha|cover.b"), 1u) << c.name;
    after.erase("http://ha|cover.b");
    EXPECT_EQ(after, c.after) << c.name;
  }
}

TEST(CoverStep, ExpiryRemovesOldEntriesOfEveryCoverButKeepsFutureOnes) {
  CoverStepMemory memory;
  ManualClock clock;
  (void)memory.decide("http://ha", "cover.old", "closed", clock.now());
  // Past the limit, so the following decisions on other covers have to sweep cover.old out,
  // although nobody presses it again.
  clock.advance_s(100);
  (void)memory.decide("http://ha", "cover.future", "closed", clock.now() + std::chrono::seconds(50));
  (void)memory.decide("http://ha", "cover.new", "closed", clock.now());
  auto entries = memory.snapshot();
  EXPECT_EQ(entries.count("http://ha|cover.old"), 0u);
  // Its time is 50 s ahead of the last decision. The negative age must not be mistaken for a very
  // old entry.
  EXPECT_EQ(entries.count("http://ha|cover.future"), 1u);
}

TEST(CoverStep, ResolvesAgainstTheServer) {
  FakeHomeAssistant ha;
  ha.set_entity_state("cover.a", "closed");
  ha.set_entity_state("cover.empty", "");
  HaClient client(ha.base(), FakeHomeAssistant::kToken);
  ManualClock clock;
  CoverStepMemory memory;
  struct Case {
    nlohmann::json target;
    std::string result;  // service, or the error text
    bool ok;
  } cases[] = {
      {{{"entity_id", "cover.a"}}, "open_cover", true},
      {{{"entity_id", {"cover.a", "cover.b"}}}, "stop_cover", true},
      {{{"entity_id", "cover.missing"}}, "toggle", true},
      {{{"entity_id", "cover.empty"}}, "toggle", true},
      {{{"entity_id", nlohmann::json::array()}}, kCoverStepNoEntity, false},
      {{{"entity_id", ""}}, kCoverStepNoEntity, false},
      {{{"entity_id", {""}}}, kCoverStepNoEntity, false},
      {{{"entity_id", 5}}, kCoverStepNoEntity, false},
      {nlohmann::json::array(), kCoverStepNoEntity, false},
  };
  // The rows share one memory and a clock that stands still. The first opens cover.a; the second,
  // whose list counts by its first id, finds it still closed, stops it and erases the entry. A
  // missing entity (404) and an empty state both fall back to "toggle" without storing anything,
  // which is why the memory is empty after the loop.
  for (const Case& c : cases) {
    // Forgets earlier rows, so that the check below shows that a target without a usable id is
    // turned down before any request is made.
    ha.server().clear_requests();
    auto service = resolve_cover_step(client, c.target, memory, clock.now());
    ASSERT_EQ(service.ok(), c.ok) << c.target;
    EXPECT_EQ(c.ok ? *service : service.error(), c.result) << c.target;
    if (!c.ok) {
      EXPECT_TRUE(ha.requests().empty()) << c.target;
    }
  }
  // A failed or empty read leaves the memory alone.
  EXPECT_TRUE(memory.snapshot().empty());
}

TEST(CoverStep, TwoServersKeepTwoMemories) {
  FakeHomeAssistant one, two;
  one.set_entity_state("cover.a", "closed");
  two.set_entity_state("cover.a", "closed");
  HaClient a(one.base(), FakeHomeAssistant::kToken), b(two.base(), FakeHomeAssistant::kToken);
  CoverStepMemory memory;
  ManualClock clock;
  EXPECT_EQ(resolve_cover_step(a, {{"entity_id", "cover.a"}}, memory, clock.now()).value(), "open_cover");
  // The same entity id on another server is another cover, so this opens too. If the key left out
  // the address it would be a second press and give stop_cover.
  EXPECT_EQ(resolve_cover_step(b, {{"entity_id", "cover.a"}}, memory, clock.now()).value(), "open_cover");
  EXPECT_EQ(memory.snapshot().size(), 2u);
  EXPECT_EQ(resolve_cover_step(a, {{"entity_id", "cover.a"}}, memory, clock.now()).value(), "stop_cover");
  // The stop erased only the first server's entry; the second server's is still there.
  EXPECT_EQ(memory.snapshot().size(), 1u);
}

TEST(CoverStep, ConcurrentPressesAreDecidedOneAfterTheOther) {
  // Pairs of presses on a closed cover: whatever the interleaving, exactly
  // one opens and the other stops.
  ManualClock clock;
  // Many rounds, each with an empty memory, give the threads a chance to meet in different orders.
  for (int round = 0; round < 200; ++round) {
    CoverStepMemory memory;
    std::string first, second;
    // Each thread writes its own string, read only after the joins, so the memory is what they
    // compete for. If looking up and storing were not one step, both could find no entry and both
    // would answer open_cover.
    std::thread t1([&] { first = memory.decide("http://ha", "cover.a", "closed", clock.now()); });
    std::thread t2([&] { second = memory.decide("http://ha", "cover.a", "closed", clock.now()); });
    t1.join();
    t2.join();
    // Either thread may come first, so the answers are compared without regard to order.
    std::multiset<std::string> got{first, second};
    ASSERT_EQ(got, (std::multiset<std::string>{"open_cover", "stop_cover"})) << round;
  }
}

}  // namespace
}  // namespace vtl
