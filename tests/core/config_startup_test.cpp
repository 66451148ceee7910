// The start-up's reading and saving of the settings, in a temporary home.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "config/broken_file.hpp"
#include "config/config_json.hpp"
#include "config/settings_limits.hpp"
#include "config/startup.hpp"
#include "support/temp_env.hpp"

namespace vtl {
namespace {

using test::read_file;
using test::write_file;

// Runs load_startup_config in a temporary home and compares the returned config, the text on both
// streams and the files on disk. A normal start reads the settings, migrates them, applies the
// options and saves the result. An unreadable deck.json is remembered instead, and the next
// save_deck_config moves it aside before writing. That memory outlives a single call, so the
// fixture clears it after each test.
unsigned mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

class ConfigStartup : public ::testing::Test {
 protected:
  StartupConfig run(const StartupOptions& o) {
    // Empties both streams first, so that a check sees the text of the latest run alone.
    out.str("");
    err.str("");
    return load_startup_config(o, out, err);
  }
  // Without this, the first save of a later test could act on a broken file remembered here.
  void TearDown() override { forget_broken_config(); }

  // Must stay above deck: members are initialised in this order, and config_dir() has to see the
  // temporary home already.
  test::TempHome home;
  std::ostringstream out, err;
  fs::path deck = config_dir() / "deck.json";
};

TEST_F(ConfigStartup, FirstStartCreatesAPrivateFile) {
  StartupConfig s = run({});
  EXPECT_FALSE(s.exit_now);
  EXPECT_EQ(err.str(), "");
  ASSERT_TRUE(fs::exists(deck));
  EXPECT_EQ(mode_of(deck), 0600u);
  EXPECT_EQ(mode_of(config_dir()), 0700u);
  auto saved = read_deck_config(read_file(deck));
  ASSERT_TRUE(saved.ok());
  // Includes the random client_id: if it were not saved at the first start, the next start would
  // draw another.
  EXPECT_EQ(*saved, s.config);
  EXPECT_EQ(s.config.client_id.size(), 16u);
  EXPECT_EQ(s.config.last_page, "home");
}

TEST_F(ConfigStartup, ReadMigratedAndRewrittenWithoutUnknownKeys) {
  write_file(deck, R"({"device_name": "Mine", "foo": 1,
    "binds": [{"id": "b", "name": "n", "trigger": {"kind": "button", "device": "d", "code": "307", "label": "X"},
               "action": {"kind": "mute"}}]})");
  // The file has no input_rev and therefore counts as revision 0, which is why code 307 turns into
  // 308.
  StartupConfig s = run({});
  EXPECT_EQ(s.config.device_name, "Mine");
  EXPECT_EQ(s.config.input_rev, 1u);
  EXPECT_EQ(s.config.binds[0].trigger.get_if<Trigger::Button>()->code, "308");
  std::string saved = read_file(deck);
  // Saving writes the record and not the original text, so keys the reader skipped are lost.
  EXPECT_EQ(saved.find("\"foo\""), std::string::npos);
  EXPECT_NE(saved.find("\"client_id\": \"" + s.config.client_id + "\""), std::string::npos);
}

TEST_F(ConfigStartup, ResetPageAndHost) {
  DeckConfig c = default_deck_config();
  c.hosts = {HostConfig{"id-1", "Desk", "http://10.0.0.5:47830"}, HostConfig{"id-2", "Лаптоп", "http://10.0.0.6"}};
  write_file(deck, write_deck_config(c));

  // The name is matched without outer spaces and regardless of case for Latin letters, so "  DESK
  // " finds Desk.
  StartupConfig s = run({.page = "screen", .host = "  DESK "});
  EXPECT_EQ(s.config.active_host, "id-1");
  EXPECT_EQ(s.config.last_page, "screen");
  EXPECT_EQ(err.str(), "");

  // Case is not ignored for Cyrillic, so "лаптоп" misses "Лаптоп"; the start-up reports this and
  // goes on.
  s = run({.host = "лаптоп"});
  EXPECT_EQ(err.str(), "vantilane: computer «лаптоп» is not paired yet\n");
  s = run({.host = "10.0.0.6"});
  EXPECT_EQ(s.config.active_host, "id-2");
  // An empty name selects the first computer, even after id-2 was chosen.
  s = run({.host = ""});
  EXPECT_EQ(s.config.active_host, "id-1");

  std::string old_id = s.config.client_id;
  // The reset comes before the other options: the page still applies, but Desk is gone by the time
  // it is looked up.
  s = run({.reset = true, .page = "binds", .host = "Desk"});
  EXPECT_TRUE(s.config.hosts.empty());
  EXPECT_EQ(s.config.last_page, "binds");
  EXPECT_NE(s.config.client_id, old_id);
  EXPECT_EQ(err.str(), "vantilane: computer «Desk» is not paired yet\n");
}

// "pc-b" fits the address of the first entry and the exact id of the second. The earlier entry
// wins, not the closer match.
TEST_F(ConfigStartup, HostMatchesInListOrder) {
  DeckConfig c;
  c.hosts = {HostConfig{"a", "A", "http://pc-b"}, HostConfig{"pc-b", "B", "http://x"}};
  EXPECT_TRUE(select_host(c, "pc-b"));
  EXPECT_EQ(c.active_host, "a");
}

TEST_F(ConfigStartup, PrintConfigWritesNothing) {
  DeckConfig c = default_deck_config();
  c.device_name = "Deck 2";
  c.hosts = {HostConfig{"i", "Desk", "http://d"}};
  fs::path other = home.root() / "other" / "x.json";
  write_file(other, write_deck_config(c));
  // Compared after the run to show that printing does not rewrite the file.
  auto before = fs::last_write_time(other);

  StartupConfig s = run({.config = other, .print_config = true});
  EXPECT_TRUE(s.exit_now);
  EXPECT_EQ(out.str(), "config: " + other.string() + "\ndevice: Deck 2\nhosts:  1\n  Desk  http://d\n");
  EXPECT_EQ(fs::last_write_time(other), before);
  EXPECT_FALSE(fs::exists(config_dir()));

  // Even a reset leaves the disk alone when combined with printing; it just shows the defaults.
  run({.reset = true, .print_config = true});
  EXPECT_EQ(out.str(), "config: " + deck.string() + "\ndevice: Steam Deck\nhosts:  0\n");
  EXPECT_FALSE(fs::exists(config_dir()));
}

TEST_F(ConfigStartup, ConfigFileIsWrittenAndLaterSavesGoToDeckJson) {
  fs::path dir = home.root() / "shared";
  fs::create_directories(dir);
  ::chmod(dir.c_str(), 0755);
  fs::path other = dir / "x.json";
  write_file(other, R"({"device_name": "Other"})");

  // The given file is read and saved in place with mode 0600, while its existing folder stays at
  // 0755.
  StartupConfig s = run({.config = other});
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(mode_of(dir), 0755u) << "a folder we did not create keeps its mode";
  EXPECT_EQ(mode_of(other), 0600u);
  EXPECT_NE(read_file(other).find("\"device_name\": \"Other\""), std::string::npos);
  EXPECT_EQ(mode_of(config_dir()), 0700u);
  EXPECT_FALSE(fs::exists(deck));

  s.config.device_name = "Changed";
  // The save takes no path and goes to deck.json, so later changes never reach the file named by
  // the option.
  ASSERT_TRUE(save_deck_config(s.config).ok());
  EXPECT_NE(read_file(deck).find("\"Changed\""), std::string::npos);
  EXPECT_EQ(read_file(other).find("\"Changed\""), std::string::npos);

  // This is the path of a file. Its missing parent folders are created, and the innermost must be
  // private.
  fs::path fresh_dir = home.root() / "new" / "sub" / "y.json";
  run({.config = fresh_dir});
  EXPECT_EQ(mode_of(fresh_dir.parent_path()), 0700u);
}

TEST_F(ConfigStartup, BrokenFileSurvivesStartupAndTheFirstSave) {
  const std::string broken = "{\"device_name\": \"Mine\",\n  \"theme\": 5}";
  write_file(deck, broken);
  StartupConfig s = run({});
  // Fetched before the save, which clears the pending state; the path is still needed afterwards.
  auto pending = pending_broken_config();
  ASSERT_TRUE(pending);
  EXPECT_EQ(err.str(), "vantilane: ignoring unreadable config " + deck.string() +
                           ": invalid type: integer `5`, expected a string at line 2 column 12\n"
                           "vantilane: the unreadable config will be kept as " +
                           pending->aside.string() + " at the next save\n");
  EXPECT_EQ(s.config.device_name, "Steam Deck");
  EXPECT_EQ(read_file(deck), broken) << "the start-up save is skipped";

  ASSERT_TRUE(save_deck_config(s.config).ok());
  EXPECT_EQ(read_file(pending->aside), broken);
  EXPECT_TRUE(read_deck_config(read_file(deck)).ok());
  EXPECT_FALSE(pending_broken_config());

  // Only the first save moves anything.
  s.config.device_name = "Again";
  ASSERT_TRUE(save_deck_config(s.config).ok());
  EXPECT_EQ(read_file(pending->aside), broken);
}

TEST_F(ConfigStartup, BrokenConfigFileIsLeftAlone) {
  fs::path other = home.root() / "x.json";
  write_file(other, "{");
  StartupConfig s = run({.config = other});
  EXPECT_EQ(err.str(), "") << "a --config file that fails is ignored silently";
  EXPECT_EQ(read_file(other), "{");
  EXPECT_FALSE(pending_broken_config()) << "later saves go to deck.json, not there";
  ASSERT_TRUE(save_deck_config(s.config).ok());
  EXPECT_EQ(read_file(other), "{");
}

TEST_F(ConfigStartup, UnreadableFileIsSilentAndKept) {
  write_file(deck, "{}");
  ::chmod(deck.c_str(), 0);
  // A privileged process could read the file despite mode 0, so the test drops that ability and
  // then confirms that opening fails.
  test::WithoutFileOverride unprivileged;
  ASSERT_TRUE(unprivileged.ok());
  ASSERT_FALSE(std::ifstream(deck)) << "the file must be unreadable";
  run({});
  EXPECT_EQ(err.str(), "");
  // Although nothing is printed, the file is marked, so the next save moves it aside and does not
  // overwrite it.
  EXPECT_TRUE(pending_broken_config());
}

TEST_F(ConfigStartup, SaveFailureIsReportedAndNotFatal) {
  fs::create_directories(config_dir().parent_path());
  // A regular file in the place of the settings folder makes creating that folder fail.
  write_file(config_dir(), "not a folder");
  StartupConfig s = run({});
  // Just the start is compared, because the rest describes the cause.
  EXPECT_EQ(err.str().rfind("vantilane: cannot save the config: ", 0), 0u) << err.str();
  EXPECT_FALSE(s.exit_now);
}

// Bytes the start-up would refuse are never written: the save fails with
// the reader's message and the file on disk stays as it was.
TEST_F(ConfigStartup, ASaveTheReaderWouldRefuseLeavesTheOldFile) {
  DeckConfig c = default_deck_config();
  ASSERT_TRUE(save_deck_config(c).ok());
  const std::string before = read_file(deck);
  nlohmann::json deep = nlohmann::json::array();
  // Starting from one array, the loop adds kAddonValueDepth more, which gives one level too many.
  for (std::size_t i = 1; i < kAddonValueDepth + 1; ++i) deep = nlohmann::json::array({deep});
  c.addons.values["a"]["k"] = deep;
  Status saved = save_deck_config(c);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().rfind("recursion limit exceeded at line ", 0), 0u) << saved.error();
  EXPECT_EQ(read_file(deck), before);
  // The count of 1 is deck.json itself; a leftover from the refused save would make it 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(config_dir()), fs::directory_iterator()), 1) << "no temporary file";

  // Taking the inner element removes the outermost array and leaves exactly kAddonValueDepth
  // levels.
  c.addons.values["a"]["k"] = deep[0];
  ASSERT_TRUE(save_deck_config(c).ok()) << "one level less fits";
  EXPECT_EQ(read_deck_config(read_file(deck)).value(), c);
}

}  // namespace
}  // namespace vtl
