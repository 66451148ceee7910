// Thousands of damaged settings documents: every one is read or rejected
// cleanly, and whatever is accepted writes back to something that reads the
// same.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "config/config_json.hpp"
#include "config/migrate.hpp"
#include "support/deck_config_samples.hpp"

namespace vtl {
namespace {

// Damages a valid settings document by cutting it short or editing random bytes, then passes the
// result to check. That function accepts two outcomes: an error that carries a position, or a
// config whose migrated text reads back and writes out identically. A last test feeds in extreme
// nesting, which must be refused by a depth limit.
void check(const std::string& doc) {
  auto r = read_deck_config(doc);
  if (!r.ok()) {
    EXPECT_NE(r.error().find(" at line "), std::string::npos) << r.error();
    return;
  }
  DeckConfig migrated = migrate_deck_config(*r);
  std::string text = write_deck_config(migrated);
  auto back = read_deck_config(text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(write_deck_config(*back), text);
}

TEST(ConfigFuzz, DamagedDocumentsNeverCrash) {
  const std::string base = write_deck_config(test::large_deck_config(3, 12));
  // The fixed seed repeats the same sequence of edits on each run, so a failing document can be
  // produced again.
  std::mt19937 rng(20261217);
  // Gives an index from 0 to n - 1, so n must not be 0: n - 1 would wrap to the largest size_t.
  // Four edits erase at most 32 bytes, far too few to empty the document.
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };

  for (std::size_t cut = 0; cut < base.size(); cut += 7) check(base.substr(0, cut));

  for (int i = 0; i < 2500; ++i) {
    std::string doc = base;
    int edits = 1 + static_cast<int>(pick(4));
    for (int e = 0; e < edits; ++e) {
      std::size_t at = pick(doc.size());
      switch (pick(5)) {
        case 0: doc[at] = static_cast<char>(doc[at] ^ (1 << pick(8))); break;
        case 1: doc.erase(at, 1 + pick(8)); break;
        case 2: doc.insert(at, doc.substr(pick(doc.size()), 1 + pick(30))); break;
        // The literal holds 13 characters, since `\"` and `\\` count as one each; pick(13) must
        // change with it.
        case 3: doc[at] = "{}[],:\"\\0-e.n"[pick(13)]; break;
        default: doc.insert(at, std::string(1 + pick(300), pick(2) ? '[' : '{')); break;
      }
    }
    check(doc);
  }
}

TEST(ConfigFuzz, DeepNestingIsRefused) {
  for (const char* open : {"[", "{\"a\":"}) {
    std::string doc = "{\"foo\": ";
    // The brackets are never closed, so a reader without a depth limit would recurse 100,000
    // levels or report an early end instead of this error.
    for (int i = 0; i < 100000; ++i) doc += open;
    auto r = read_deck_config(doc);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().rfind("recursion limit exceeded at line 1", 0), 0u) << r.error();
  }
}

}  // namespace
}  // namespace vtl
