// vtl-deck's settings options, run as a program in a temporary home.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "config/config_json.hpp"
#include "support/temp_env.hpp"

namespace vtl {
namespace {

// A status of -1 stands for a run that did not end in a normal exit, so a check for 0 cannot pass
// by accident.
struct Outcome {
  int status = -1;
  std::string out, err;
};

class AppCli : public ::testing::Test {
 protected:
  // The arguments go into a shell command as they are, so a caller must quote any path in them.
  // Both output files are overwritten by the next run and are read only after std::system has
  // returned.
  Outcome vtl_deck(const std::string& args) {
    fs::path o = home.root() / "stdout", e = home.root() / "stderr";
    std::string cmd = std::string("'") + VTL_DECK_BINARY + "' " + args + " >'" + o.string() + "' 2>'" + e.string() + "'";
    int rc = std::system(cmd.c_str());
    return Outcome{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, test::read_file(o), test::read_file(e)};
  }
  test::TempHome home;
  // Members are initialised in declaration order, so config_dir() is asked only after the
  // temporary home exists; keep this below home.
  fs::path deck = config_dir() / "deck.json";
};

TEST_F(AppCli, PrintConfigWithoutAFile) {
  Outcome r = vtl_deck("--print-config");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "config: " + deck.string() + "\ndevice: Steam Deck\nhosts:  0\n");
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(fs::exists(config_dir()));
}

TEST_F(AppCli, PrintConfigShowsTheOptionsEffect) {
  DeckConfig c = default_deck_config();
  c.device_name = "Deck Ω";
  c.hosts = {HostConfig{"id1", "Desk", "http://10.0.0.2:47830"}, HostConfig{"id2", "Den", "http://10.0.0.3"}};
  std::string text = write_deck_config(c);
  test::write_file(deck, text);

  // The stored name is "Den"; the empty error output shows that "den" finds it too.
  Outcome r = vtl_deck("--print-config --host den --page binds");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "config: " + deck.string() +
                       "\ndevice: Deck Ω\nhosts:  2\n  Desk  http://10.0.0.2:47830\n  Den  http://10.0.0.3\n");
  EXPECT_EQ(r.err, "");

  // The reset empties the host list before --host is looked up, so even the stored "Desk" counts
  // as not paired. The file keeps its text.
  r = vtl_deck("--print-config --reset --host Desk");
  EXPECT_EQ(r.out, "config: " + deck.string() + "\ndevice: Steam Deck\nhosts:  0\n");
  EXPECT_EQ(r.err, "vantilane: computer «Desk» is not paired yet\n");
  EXPECT_EQ(test::read_file(deck), text) << "--print-config never writes";
}

TEST_F(AppCli, PrintConfigWithAConfigFile) {
  fs::path other = home.root() / "mine.json";
  // An array is accepted in place of an object, with fields taken by position: "Other" becomes the
  // device name and the inner list the hosts.
  test::write_file(other, R"(["Other", "id", [{"id": "i", "name": "PC", "url": "http://pc"}]])");
  Outcome r = vtl_deck("--print-config --config '" + other.string() + "'");
  EXPECT_EQ(r.out, "config: " + other.string() + "\ndevice: Other\nhosts:  1\n  PC  http://pc\n");

  // Text after a complete array spoils the whole file: the name falls back to the default instead
  // of staying "Other".
  test::write_file(other, "[\"Other\"] x");
  r = vtl_deck("--print-config --config '" + other.string() + "'");
  EXPECT_EQ(r.out, "config: " + other.string() + "\ndevice: Steam Deck\nhosts:  0\n");
  EXPECT_EQ(r.err, "") << "a --config file that fails is ignored silently";
  EXPECT_EQ(test::read_file(other), "[\"Other\"] x");
}

TEST_F(AppCli, BrokenDefaultFileIsReportedWithoutBeingTouched) {
  // The stray brace is the 12th character, which is the column the message must name.
  test::write_file(deck, "{\"hosts\": [}");
  Outcome r = vtl_deck("--print-config");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "vantilane: ignoring unreadable config " + deck.string() + ": expected value at line 1 column 12\n");
  EXPECT_EQ(test::read_file(deck), "{\"hosts\": [}");
}

TEST_F(AppCli, BadCommandLineIsTheParsers) {
  Outcome r = vtl_deck("--no-such-option");
  EXPECT_NE(r.status, 0);
  EXPECT_FALSE(fs::exists(config_dir()));
  r = vtl_deck("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--print-config"), std::string::npos);
}

}  // namespace
}  // namespace vtl
