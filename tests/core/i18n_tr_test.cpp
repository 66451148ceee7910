/*
 * Checks tr, which picks an interface text for a language, and the two functions that turn a
 * language setting into a UiLang and back. A text in the selected pack goes before the language;
 * otherwise the result comes from the caller's arguments or the Ukrainian table. The selection
 * outlives a single call, so tests set or clear it before lookups that depend on it. Returned
 * pointers must stay readable across reloads, also while other threads are translating.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "i18n/packs.hpp"
#include "i18n/tr.hpp"
#include "support/lang_pack_fixture.hpp"

namespace vtl {
namespace {

using test::LangPackTest;
namespace fs = std::filesystem;
using test::ScopedEnv;

TEST(Tr, PicksByLanguageWithoutPack) {
  // An active pack would override the languages below, so it is cleared first. UiLang::Pack with
  // no active pack then behaves like English.
  select_lang_pack(std::nullopt);
  EXPECT_STREQ(tr(UiLang::Russian, "круг", "lap"), "круг");
  EXPECT_STREQ(tr(UiLang::English, "круг", "lap"), "lap");
  EXPECT_STREQ(tr(UiLang::Ukrainian, "круг", "lap"), "коло");
  EXPECT_STREQ(tr(UiLang::Pack, "круг", "lap"), "lap");
  // Russian and English hand back the caller's own text.
  const char* ru = "круг";
  const char* en = "lap";
  // EXPECT_EQ on two char pointers compares addresses, unlike EXPECT_STREQ, so a copy with the
  // same letters would fail here.
  EXPECT_EQ(tr(UiLang::Russian, ru, en), ru);
  EXPECT_EQ(tr(UiLang::English, ru, en), en);
}

TEST(Tr, UkrainianMissFallsBackToRussian) {
  // Unset for this scope, so the deliberate miss prints nothing to stderr.
  ScopedEnv off("VTL_UK_MISSING", std::nullopt);
  const char* ru = "нет такого текста в таблице";
  EXPECT_EQ(tr(UiLang::Ukrainian, ru, "no such text"), ru);
}

// A miss that happens while the variable is unset must not be remembered as reported: the same key
// is still printed once after the variable is set. The key appears in the report exactly as
// passed, including its trailing space.
TEST(Tr, ReportsMissingUkrainianTextOnce) {
  {
    ScopedEnv off("VTL_UK_MISSING", std::nullopt);
    testing::internal::CaptureStderr();
    tr(UiLang::Ukrainian, "без отчёта ", "x");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  ScopedEnv on("VTL_UK_MISSING", "");  // set, even empty, counts
  testing::internal::CaptureStderr();
  tr(UiLang::Ukrainian, "без отчёта ", "x");
  tr(UiLang::Ukrainian, "без отчёта ", "x");
  tr(UiLang::Ukrainian, "другой текст", "x");
  tr(UiLang::Ukrainian, "круг", "lap");  // translated: never reported
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "uk: no translation for \"без отчёта \"\n"
            "uk: no translation for \"другой текст\"\n");
}

class TrPack : public LangPackTest {};

// A pack entry may be keyed by the Russian or by the English text: секундомер is not in this pack,
// but stopwatch is. A text found under neither key gives each language its usual result.
TEST_F(TrPack, ActivePackWinsForEveryLanguage) {
  add_pack("de.toml",
           "name = \"Deutsch\"\n"
           "[strings]\n"
           "\"круг\" = \"Runde\"\n"
           "\"stopwatch\" = \"Stoppuhr\"\n");
  reload_lang_packs();
  select_lang_pack("de");
  for (UiLang lang : {UiLang::Russian, UiLang::English, UiLang::Ukrainian, UiLang::Pack}) {
    EXPECT_STREQ(tr(lang, "круг", "lap"), "Runde");
    EXPECT_STREQ(tr(lang, "секундомер", "stopwatch"), "Stoppuhr");  // by the English text
  }
  EXPECT_STREQ(tr(UiLang::Pack, "таймеры", "timers"), "timers");
  EXPECT_STREQ(tr(UiLang::Ukrainian, "таймеры", "timers"), "таймери");
  EXPECT_STREQ(tr(UiLang::Russian, "таймеры", "timers"), "таймеры");
}

TEST_F(TrPack, PackTextOutlivesReloadsAndKeepsItsAddress) {
  fs::path file = add_pack("de.toml", "[strings]\n\"круг\" = \"Runde\"\n");
  reload_lang_packs();
  select_lang_pack("de");
  // This pointer is held through a reload with the same text, one with a new text and one after
  // the file is removed, and is read again at the end.
  const char* first = tr(UiLang::Pack, "круг", "lap");
  ASSERT_STREQ(first, "Runde");

  reload_lang_packs();
  // The same text reloaded is the same kept copy: reloads do not pile up.
  EXPECT_EQ(tr(UiLang::Pack, "круг", "lap"), first);

  test::write_file(file, "[strings]\n\"круг\" = \"Rennen\"\n");
  reload_lang_packs();
  EXPECT_STREQ(tr(UiLang::Pack, "круг", "lap"), "Rennen");
  fs::remove(file);
  reload_lang_packs();
  EXPECT_EQ(active_lang_pack_code(), std::nullopt);
  EXPECT_STREQ(first, "Runde");  // still readable
}

// Besides returning a language, lang_from_setting selects a pack when the setting matches a loaded
// code, so each row checks both results. Pack codes are tried before built-in names, which is why
// "ru" gives Pack here, and an unknown setting gives Russian.
TEST_F(TrPack, LangSettingMapsToIndexAndBack) {
  add_pack("de.toml", "name = \"Deutsch\"\n");
  add_pack("ru.toml", "");
  reload_lang_packs();
  struct Case {
    const char* setting;
    UiLang lang;
    std::optional<std::string> pack;
  } cases[] = {
      {"", UiLang::Russian, {}},
      {"  \t", UiLang::Russian, {}},
      {"en", UiLang::English, {}},
      {" ENG ", UiLang::English, {}},
      {"English", UiLang::English, {}},
      {"uk", UiLang::Ukrainian, {}},
      {"UA", UiLang::Ukrainian, {}},
      {"ukr", UiLang::Ukrainian, {}},
      {"Ukrainian", UiLang::Ukrainian, {}},
      {"українська", UiLang::Ukrainian, {}},
      {"Українська", UiLang::Russian, {}},  // only ASCII letters are lowered
      {"xx", UiLang::Russian, {}},
      {" DE ", UiLang::Pack, "de"},
      {"ru", UiLang::Pack, "ru"},  // a pack may take over a built-in name
  };
  for (const Case& c : cases) {
    // Cleared for each row so that a pack selected by one row cannot show up in the next.
    select_lang_pack(std::nullopt);
    EXPECT_EQ(lang_from_setting(c.setting), c.lang) << '"' << c.setting << '"';
    EXPECT_EQ(active_lang_pack_code(), c.pack) << '"' << c.setting << '"';
  }

  select_lang_pack(std::nullopt);
  EXPECT_EQ(lang_to_setting(UiLang::Russian), "ru");
  EXPECT_EQ(lang_to_setting(UiLang::English), "en");
  EXPECT_EQ(lang_to_setting(UiLang::Ukrainian), "uk");
  // With no active pack there is no code to store, and "en" agrees with tr, which uses the English
  // text in that state.
  EXPECT_EQ(lang_to_setting(UiLang::Pack), "en");
  select_lang_pack("de");
  EXPECT_EQ(lang_to_setting(UiLang::Pack), "de");
}

TEST_F(TrPack, ReloadWhileOtherThreadsTranslate) {
  fs::path file = add_pack("de.toml", "[strings]\n\"круг\" = \"Runde\"\n\"lap\" = \"Runde\"\n");
  reload_lang_packs();
  select_lang_pack("de");

  std::atomic<bool> stop{false};
  std::atomic<long> lookups{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&, t] {
      // Each worker keeps up to 256 recent pointers and rereads them on every turn, so texts from
      // earlier reloads are touched after newer ones have replaced them. A failed ASSERT returns
      // from the lambda and ends only this worker.
      std::vector<const char*> held;
      while (!stop.load()) {
        UiLang lang = static_cast<UiLang>(t);
        const char* s = tr(lang, "круг", "lap");
        held.push_back(s);
        if (held.size() > 256) held.erase(held.begin());
        // Every text ever handed out must still be readable.
        for (const char* h : held) ASSERT_GT(std::strlen(h), 0u);
        ++lookups;
      }
    });

  for (int i = 0; i < 60; ++i) {
    test::write_file(file, "[strings]\n\"круг\" = \"Runde " + std::to_string(i % 3) + "\"\n");
    reload_lang_packs();
    // The pack is switched off at i = 0, 7, 14 and so on, and back on one turn later, so reloads
    // run both with and without a selection.
    if (i % 7 == 0) select_lang_pack(std::nullopt);
    if (i % 7 == 1) select_lang_pack("de");
  }
  stop = true;
  // The workers capture locals of this test by reference, so they must be joined before it
  // returns.
  for (auto& w : workers) w.join();
  EXPECT_GT(lookups.load(), 0);
}

}  // namespace
}  // namespace vtl
