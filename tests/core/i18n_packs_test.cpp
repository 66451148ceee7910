/*
 * Exercises loading of language packs from a folder of TOML files: how codes, names, order and
 * errors come out, what a reload does to the selected pack, and how the template is built and
 * written. The fixture tests write files, call reload_lang_packs, then read the summaries, the
 * error list or the texts that tr returns. Loaded packs, errors and the selection are state kept
 * between calls, so files must be reloaded after a change, and a pack must be selected before its
 * texts can be looked up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i18n/packs.hpp"
#include "i18n/tr.hpp"
#include "i18n/uk_table.hpp"
#include "support/lang_pack_fixture.hpp"

namespace vtl {
namespace {

using test::LangPackTest;
namespace fs = std::filesystem;

class LangPacks : public LangPackTest {};

// The code comes from the file stem unless the file sets one, and it is trimmed and lowered, so "
// FR " gives fr. A missing or blank name falls back to the upper-cased code: pt_BR with a name of
// two spaces shows as PT_BR.
TEST_F(LangPacks, CodesNamesAndOrder) {
  add_pack("de.toml", "name = \"Deutsch\"\nauthor = \" Anna \"\n");
  add_pack("fr.toml", "code = \" FR \"\n");
  add_pack("pt.toml", "code = \"pt_BR\"\nname = \"  \"\n");
  add_pack("b.toml", "name = \"ärger\"\n");  // upper-cased for sorting: ÄRGER after DEUTSCH
  add_pack("a.toml", "name = \"Deutsch\"\n");  // same name: path order kept
  std::vector<LangPackSummary> want = {
      {"a", "Deutsch", "", 0},
      {"de", "Deutsch", "Anna", 0},
      {"fr", "FR", "", 0},
      {"pt_br", "PT_BR", "", 0},
      {"b", "ärger", "", 0},
  };
  EXPECT_EQ(reload_lang_packs(), want);
  EXPECT_EQ(list_lang_packs(), want);
  EXPECT_TRUE(lang_pack_errors().empty());
}

// Trimming comes before the emptiness check. Of the five lines only круг and lap stay, which gives
// a count of 2; an empty value, a blank value and a blank key are dropped. A dropped text then
// falls back to the English argument, so таймеры gives timers.
TEST_F(LangPacks, StringsAreTrimmedAndEmptyOnesDropped) {
  add_pack("de.toml",
           "[strings]\n"
           "\" круг \" = \" Runde \"\n"
           "\"таймеры\" = \"\"\n"
           "\"шаблон\" = \"   \"\n"
           "\"  \" = \"leer\"\n"
           "\"lap\" = \"Runde\"\n");
  auto packs = reload_lang_packs();
  ASSERT_EQ(packs.size(), 1u);
  EXPECT_EQ(packs[0].count, 2u);
  select_lang_pack("de");
  EXPECT_STREQ(tr(UiLang::Pack, "круг", "x"), "Runde");
  EXPECT_STREQ(tr(UiLang::Pack, "таймеры", "timers"), "timers");
}

// Each bad file yields one error and does not stop good.toml from loading. In path order the files
// are big, good, my.lang, n, s, t, u, v, w and z, and leaving out good gives the nine indexes
// checked below.
TEST_F(LangPacks, BadFilesAreReportedAndSkipped) {
  auto good = add_pack("good.toml", "name = \"Good\"\n");
  auto number = add_pack("n.toml", "code = 5\n");
  auto syntax = add_pack("s.toml", "name = \"unterminated\n");
  auto nested = add_pack("t.toml", "[strings]\n\"круг\" = { a = 1 }\n");
  auto twice = add_pack("u.toml", "name = \"a\"\nname = \"b\"\n");
  auto dotted = add_pack("my.lang.toml", "");
  auto badcode = add_pack("v.toml", "code = \"en us\"\n");
  auto binary = add_pack("w.toml", std::string("name = \"\xff\xfe\"\n"));
  // Lowered, this code equals the one good.toml already holds, and the later file in path order is
  // the one reported.
  auto dup = add_pack("z.toml", "code = \"GOOD\"\n");
  auto huge = lang_pack_dir() / "big.toml";
  // One byte over the limit is the smallest size that is too large. Growing an empty file avoids
  // building that much text.
  fs::resize_file(add_pack("big.toml", ""), kMaxLangPackBytes + 1);

  auto packs = reload_lang_packs();
  ASSERT_EQ(packs.size(), 1u);
  EXPECT_EQ(packs[0].code, "good");

  auto errors = lang_pack_errors();
  ASSERT_EQ(errors.size(), 9u);
  // With position 0, rfind can match only at the start, so this is a prefix test. It leaves the
  // rest of the parser's message unpinned.
  auto starts = [](const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; };
  // Load order is path order.
  EXPECT_TRUE(starts(errors[0], huge.string() + ": file too large")) << errors[0];
  EXPECT_EQ(errors[1], dotted.string() + ": bad code: my.lang");
  // Columns count from one: "code = " takes seven characters, so the 5 stands in column 8, where
  // the caret in the next check also points.
  EXPECT_TRUE(starts(errors[2], number.string() + ": TOML parse error at line 1, column 8\n")) << errors[2];
  EXPECT_NE(errors[2].find("1 | code = 5\n  |        ^\n"), std::string::npos) << errors[2];
  EXPECT_TRUE(starts(errors[3], syntax.string() + ": TOML parse error at line 1,")) << errors[3];
  EXPECT_TRUE(starts(errors[4], nested.string() + ": TOML parse error at line 2,")) << errors[4];
  EXPECT_TRUE(starts(errors[5], twice.string() + ": TOML parse error at line 2,")) << errors[5];
  EXPECT_EQ(errors[6], badcode.string() + ": bad code: en us");
  EXPECT_TRUE(starts(errors[7], binary.string() + ": ")) << errors[7];
  EXPECT_EQ(errors[8], dup.string() + ": повторяется код good");
  (void)good;
}

// The extension matches in either letter case, and the entry must be a regular file once links are
// followed. A file named just .toml has a stem but no extension, so it is passed over like
// notes.txt and the folder. Skipped entries are not errors.
TEST_F(LangPacks, OnlyRegularTomlFilesCount) {
  add_pack("upper.TOML", "");
  add_pack(".toml", "");
  add_pack("notes.txt", "");
  fs::create_directories(lang_pack_dir() / "dir.toml");
  fs::create_symlink(lang_pack_dir() / "upper.TOML", lang_pack_dir() / "link.toml");
  fs::create_symlink(lang_pack_dir() / "gone", lang_pack_dir() / "dangling.toml");
  auto packs = reload_lang_packs();
  ASSERT_EQ(packs.size(), 2u);  // the link is followed; the dangling one is skipped
  EXPECT_EQ(packs[0].code, "link");
  EXPECT_EQ(packs[1].code, "upper");
  EXPECT_TRUE(lang_pack_errors().empty());
}

// Codes are trimmed and lowered before they are compared, both for selecting and for
// has_lang_pack. Selecting an unknown code clears the selection instead of keeping the previous
// pack.
TEST_F(LangPacks, SelectionAndReload) {
  auto de = add_pack("de.toml", "[strings]\n\"круг\" = \"Runde\"\n");
  add_pack("fr.toml", "");
  reload_lang_packs();

  select_lang_pack(" DE ");
  EXPECT_EQ(active_lang_pack_code(), "de");
  EXPECT_TRUE(has_lang_pack(" De"));
  EXPECT_FALSE(has_lang_pack("it"));
  select_lang_pack("it");
  EXPECT_EQ(active_lang_pack_code(), std::nullopt);
  // The failed selection above already cleared the pack, so one is selected again to show that
  // nullopt clears it too.
  select_lang_pack("de");
  select_lang_pack(std::nullopt);
  EXPECT_EQ(active_lang_pack_code(), std::nullopt);

  // A reload keeps the active pack with its new texts while its code exists.
  select_lang_pack("de");
  test::write_file(de, "[strings]\n\"круг\" = \"Rennen\"\n");
  reload_lang_packs();
  EXPECT_EQ(active_lang_pack_code(), "de");
  EXPECT_STREQ(tr(UiLang::Pack, "круг", "lap"), "Rennen");
  // With the file gone its code is gone after the reload, so the selection drops and tr returns
  // the English argument.
  fs::remove(de);
  reload_lang_packs();
  EXPECT_EQ(active_lang_pack_code(), std::nullopt);
  EXPECT_STREQ(tr(UiLang::Pack, "круг", "lap"), "lap");
}

// A loaded pack, an error and a selection are set up first, so the empty results at the end prove
// that the reload cleared them.
TEST_F(LangPacks, MissingFolderClearsEverything) {
  add_pack("de.toml", "");
  add_pack("bad.toml", "code = 1\n");
  reload_lang_packs();
  select_lang_pack("de");
  ASSERT_EQ(lang_pack_errors().size(), 1u);

  fs::remove_all(lang_pack_dir());
  EXPECT_TRUE(reload_lang_packs().empty());
  EXPECT_TRUE(list_lang_packs().empty());
  EXPECT_TRUE(lang_pack_errors().empty());
  EXPECT_EQ(active_lang_pack_code(), std::nullopt);
  EXPECT_FALSE(fs::exists(lang_pack_dir()));  // not created by loading
}

TEST(LangPackTemplate, HeaderSortingAndEscaping) {
  // The expected order is byte order: "+" comes before "2", "2" before "a", and Cyrillic letters
  // last because their UTF-8 bytes are above the ASCII range.
  EXPECT_EQ(lang_pack_template_of({"яркость −", "a \"q\" \\ b", "+ x", "24 часа"}),
            "# vantilane language pack\n"
            "# Fill the right-hand side; an empty line keeps the built-in text.\n"
            "# Put this file into the folder below and press \"reload\" in settings.\n"
            "code = \"xx\"\n"
            "name = \"Your language\"\n"
            "author = \"you\"\n"
            "\n"
            "[strings]\n"
            "\"+ x\" = \"\"\n"
            "\"24 часа\" = \"\"\n"
            "\"a \\\"q\\\" \\\\ b\" = \"\"\n"
            "\"яркость −\" = \"\"\n");
}

TEST(LangPackTemplate, ListsEveryTableText) {
  const std::string text = lang_pack_template();
  std::size_t entries = 0;
  // Counting starts at the [strings] header, and ++at steps past each hit so that it is not found
  // twice. If the header were absent, at would be npos, the count would stay 0 and the check below
  // would fail.
  for (std::size_t at = text.find("[strings]\n"); (at = text.find(" = \"\"\n", at)) != std::string::npos; ++at)
    ++entries;
  EXPECT_EQ(entries, uk_table().size());
  EXPECT_NE(text.find("\n\"яркость −\" = \"\"\n"), std::string::npos);
}

TEST_F(LangPacks, TemplateRoundTrip) {
  auto path = write_lang_pack_template();
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(*path, lang_pack_dir() / "template.toml");
  const std::string text = test::read_file(*path);
  EXPECT_EQ(text, lang_pack_template());

  // An unfilled template is already a valid pack. Its count is 0 because empty values are dropped
  // on load.
  std::vector<LangPackSummary> want = {{"xx", "Your language", "you", 0}};
  EXPECT_EQ(reload_lang_packs(), want);

  // Filling one line makes it a working pack.
  std::string filled = text;
  // The quotes belong to the searched text, so a longer key that merely ends in круг cannot match.
  // If the line were not found, replace would throw on npos.
  const std::string line = "\"круг\" = \"\"\n";
  filled.replace(filled.find(line), line.size(), "\"круг\" = \"kolo\"\n");
  test::write_file(*path, filled);
  ASSERT_EQ(reload_lang_packs()[0].count, 1u);
  select_lang_pack("xx");
  EXPECT_STREQ(tr(UiLang::Pack, "круг", "lap"), "kolo");

  // Written in place again, not appended.
  ASSERT_TRUE(write_lang_pack_template().ok());
  EXPECT_EQ(test::read_file(*path), lang_pack_template());
}

TEST_F(LangPacks, TemplateWriteFailureGivesSystemText) {
  // A plain file stands where the folder should be, so the write fails with ENOTDIR. The expected
  // text is taken from the error code because its wording depends on the platform.
  test::write_file(lang_pack_dir().parent_path() / "lang", "not a folder");
  auto path = write_lang_pack_template();
  ASSERT_FALSE(path.ok());
  EXPECT_EQ(path.error(), std::error_code(ENOTDIR, std::generic_category()).message());
}

}  // namespace
}  // namespace vtl
