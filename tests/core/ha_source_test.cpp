/*
 * Runs choose_ha_source over a table of configs and checks whether a client comes back and which
 * base address it holds. Each row fills the server list, the active id and the older url and token
 * pair, so a row shows which of the two sources is used or that neither is.
 */
#include <gtest/gtest.h>

#include "ha/source.hpp"

namespace vtl {
namespace {

TEST(HaSource, PicksTheSelectedUsableServerOrTheComputer) {
  const HaInstance abc{"abc", "one", "http://one:8123", "t1"};
  const HaInstance abc_blank{"abc", "blank", "http://blank", "  "};
  const HaInstance other{"xyz", "two", "two.lan:8123", "t2"};
  struct Case {
    const char* name;
    std::vector<HaInstance> servers;
    const char* active;
    const char* url;
    const char* token;
    const char* base;  // nullptr: the computer
  } cases[] = {
      {"spaces around the id", {other, abc}, "  abc ", "", "", "http://one:8123"},
      {"case differs", {abc}, "ABC", "", "", nullptr},
      {"first with blank token passed over", {abc_blank, abc}, "abc", "", "", "http://one:8123"},
      {"empty active with own servers", {abc}, "", "http://old", "t", nullptr},
      {"unknown id with own servers", {abc}, "nope", "http://old", "t", nullptr},
      {"older pair without own servers", {}, "anything", "old.lan", " tok ", "http://old.lan"},
      {"older pair incomplete", {}, "", "old.lan", " ", nullptr},
      {"nothing at all", {}, "", "", "", nullptr},
  };
  for (const Case& c : cases) {
    DeckConfig config;
    config.ha_instances = c.servers;
    config.ha_active = c.active;
    config.ha_url = c.url;
    config.ha_token = c.token;
    auto client = choose_ha_source(config);
    // ASSERT ends the test on a mismatch, so the address comparison below does not run with a null
    // base.
    ASSERT_EQ(client.has_value(), c.base != nullptr) << c.name;
    if (client) {
      EXPECT_EQ(client->base(), c.base) << c.name;
    }
  }
}

}  // namespace
}  // namespace vtl
