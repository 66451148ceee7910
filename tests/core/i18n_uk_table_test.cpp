/*
 * Checks the Russian to Ukrainian text table against a key list file and for its own consistency.
 * uk_table gives the rows in order, and uk_text finds one row by its exact text. The list fixes
 * the relative order of rows, so a newly listed text needs its row in the matching place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "i18n/tr.hpp"
#include "i18n/uk_table.hpp"

namespace vtl {
namespace {

// The Russian interface texts the table must cover, in table order.
std::vector<std::string> listed_keys() {
  // A file that cannot be opened yields no keys, which the caller turns into a failure.
  std::ifstream in(std::filesystem::path(VTL_TEST_SOURCE_DIR) / "core/data/i18n_uk_keys.txt");
  std::vector<std::string> keys;
  for (std::string line; std::getline(in, line);) keys.push_back(line);
  return keys;
}

// A multiset keeps repeats, so losing one of two equal placeholders is noticed, while a
// translation may still put them in another order.
std::multiset<std::string> placeholders(std::string_view text) {
  static const std::regex re(R"(\{[^{}]*\})");
  std::multiset<std::string> out;
  std::string s(text);
  for (std::sregex_iterator it(s.begin(), s.end(), re), end; it != end; ++it) out.insert(it->str());
  return out;
}

TEST(UkTable, HoldsEveryListedTextOnceInOrder) {
  auto table = uk_table();

  std::set<std::string_view> seen;
  for (const UkRow& row : table) {
    EXPECT_TRUE(seen.insert(row.ru).second) << "repeated key: " << row.ru;
    EXPECT_FALSE(row.uk.empty()) << row.ru;
  }

  auto keys = listed_keys();
  ASSERT_FALSE(keys.empty());
  std::size_t at = 0;
  // The index only moves forward, so a row placed before the previous match counts as missing.
  // Rows that are not listed are skipped.
  for (const std::string& key : keys) {
    while (at < table.size() && table[at].ru != key) ++at;
    ASSERT_LT(at, table.size()) << "missing or out of order: " << key;
    ++at;
  }
}

TEST(UkTable, KeepsPlaceholdersOnBothSides) {
  for (const UkRow& row : uk_table()) EXPECT_EQ(placeholders(row.ru), placeholders(row.uk)) << row.ru;
}

TEST(UkTable, FixedRowsAndExactMatching) {
  struct Case {
    const char* ru;
    const char* uk;  // nullptr: not in the table
  } cases[] = {
      {"время вышло", "час вийшов"},
      {"круг", "коло"},
      {"выключить пакет", "вимкнути пакет"},
      {"сценарий сохранён", "сценарій збережено"},
      {"Громкость {percent}%", "Гучність {percent}%"},
      {"home assistant", "home assistant"},
      {"круг ", nullptr},
      {"Круг", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const char* got = uk_text(c.ru);
    if (c.uk == nullptr) {
      EXPECT_EQ(got, nullptr) << '"' << c.ru << '"';
    } else {
      ASSERT_NE(got, nullptr) << c.ru;
      EXPECT_STREQ(got, c.uk);
    }
  }
}

}  // namespace
}  // namespace vtl
