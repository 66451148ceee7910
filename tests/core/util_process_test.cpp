/*
 * Starts small shell scripts as real child processes and checks the outcome that run_capture,
 * spawn_detached and open_with_system report for them. The expected texts fix both the captured
 * output and the exact error wording. Several tests end by counting unreaped children of the whole
 * test process, so a child leaked earlier in the same process would also fail them. The remaining
 * tests cover the PATH lookup that precedes a start, Steam Deck detection from DMI files under a
 * made-up root, and random hex strings.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <fstream>
#include <set>
#include <thread>

#include "support/fake_programs.hpp"
#include "support/temp_env.hpp"
#include "util/process.hpp"
#include "util/random.hpp"

using namespace vtl;
using namespace vtl::test;

namespace {

// Children of this process that have exited but were never reaped.
int zombie_children() {
  int zombies = 0;
  const std::string self = std::to_string(::getpid());
  for (auto& e : fs::directory_iterator("/proc")) {
    std::string name = e.path().filename();
    // Process folders in /proc have purely numeric names, so a name with any other character is
    // skipped.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(e.path() / "stat");
    std::string line;
    // A process may end between the listing and this read; its stat file then gives no line and is
    // passed over.
    if (!std::getline(in, line)) continue;
    // The command name sits in parentheses and may itself hold spaces or ")", so the fields are
    // counted from the last ")". For "42 (a) b) Z 7", skipping ") " leaves "Z 7": state Z, parent
    // 7.
    auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid == self && state == "Z") ++zombies;
  }
  return zombies;
}

}  // namespace

TEST(FindInPath, EntriesInOrderRegularFilesOnly) {
  TempDir dir;
  fs::create_directories(dir / "a/prog");  // a folder named like the program
  // Folder b comes before c on PATH, so this plain file is what find_in_path returns, while
  // find_executable has to go on to c.
  write_file(dir / "b/prog", "not executable");
  write_file(dir / "c/prog", "#!/bin/sh\n");
  ::chmod((dir / "c/prog").c_str(), 0755);
  {
    ScopedEnv p("PATH", (dir / "a").string() + ":" + (dir / "b").string() + ":" + (dir / "c").string());
    EXPECT_EQ(find_in_path("prog"), dir / "b/prog");  // execute bit plays no part
    EXPECT_EQ(find_executable("prog"), dir / "c/prog");
    EXPECT_FALSE(has_command("nothing-like-this"));
  }
  {
    // Empty entries stand for the working folder.
    const fs::path old = fs::current_path();
    // The working folder belongs to the whole process, so it is put back before dir is deleted and
    // later tests run.
    fs::current_path(dir / "b");
    ScopedEnv p("PATH", "/nonexistent::");
    // An empty entry yields the bare relative name, not the full path of dir/b.
    EXPECT_EQ(find_in_path("prog"), fs::path("prog"));
    fs::current_path(old);
  }
  // An unset PATH means no result; no built-in list of folders is tried, or "sh" would be found.
  ScopedEnv unset("PATH", std::nullopt);
  EXPECT_EQ(find_in_path("sh"), std::nullopt);
}

TEST(RunCapture, OutcomesAndErrorTexts) {
  FakePrograms bin;
  bin.add("ok", "printf '  hello\\n\\n'; exit 0");
  bin.add("code3", "exit 3");
  bin.add("oops", "printf '  oops\\n' >&2; exit 1");
  // A program ended by a signal has no exit code of its own, and the error shows -1 in its place.
  bin.add("killed", "kill -9 $$");
  bin.add("bad-utf8", "printf 'a\\377b'; exit 0");
  struct Case {
    std::string program;
    bool ok;
    // Holds the value on success and the error on failure. A failing program's trimmed stderr is
    // the whole error; with nothing on stderr, the text is built from the program name and code.
    std::string text;
  } cases[] = {
      {"ok", true, "hello"},
      {"code3", false, "code3: код 3"},
      {"oops", false, "oops"},
      {"killed", false, "killed: код -1"},
      {"bad-utf8", true, "a\uFFFDb"},
      {"no-such-program-here", false, "no-such-program-here: No such file or directory"},
  };
  for (const auto& c : cases) {
    auto r = run_capture(c.program, {});
    // Has to stop the test on a mismatch, because the next line reads value() or error() according
    // to c.ok.
    ASSERT_EQ(r.ok(), c.ok) << c.program;
    EXPECT_EQ(c.ok ? r.value() : r.error(), c.text) << c.program;
  }
  EXPECT_EQ(zombie_children(), 0);
}

TEST(RunCapture, PassesArgumentsAndStdin) {
  FakePrograms bin;
  bin.add("rec", "exit 0");
  RunOptions opts;
  opts.stdin_data = "password\n";
  // The space inside "a b" and the empty last argument would be lost if the arguments were joined
  // and split again by a shell.
  auto r = run_capture("rec", {"a b", "--x", ""}, opts);
  ASSERT_TRUE(r.ok()) << r.error();
  auto calls = bin.calls("rec");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"a b", "--x", ""}));
  EXPECT_EQ(calls[0].stdin_data, "password\n");
}

TEST(RunCapture, ChattyProgramOnBothStreamsDoesNotDeadlock) {
  FakePrograms bin;
  // 1 MiB on each stream, far beyond a pipe buffer.
  bin.add("chatty",
          "head -c 1048576 /dev/zero | tr '\\0' e >&2; head -c 1048576 /dev/zero | tr '\\0' o; exit 0");
  // The script fills stderr before it writes to stdout. A reader that waited for the end of stdout
  // first would hang, with the child blocked on a full stderr pipe.
  auto r = run_capture("chatty", {});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value().size(), 1048576u);
}

TEST(RunCapture, OutputBeyondTheCapIsReadAndDropped) {
  FakePrograms bin;
  // Far more than the cap on both streams: the program still ends normally.
  bin.add("flood", "head -c 5000000 /dev/zero | tr '\\0' e >&2; head -c 5000000 /dev/zero | tr '\\0' o; exit 0");
  auto r = run_capture("flood", {});
  ASSERT_TRUE(r.ok()) << r.error();
  // Cut output still counts as success, and what is kept is exactly the first kMaxCapturedBytes
  // bytes.
  EXPECT_EQ(r.value(), std::string(kMaxCapturedBytes, 'o'));
}

TEST(RunCapture, TimeLimitKillsAHangingProgram) {
  FakePrograms bin;
  // With exec the shell becomes sleep, so the process that gets killed is the one that hangs and
  // no grandchild keeps the pipes open.
  bin.add("hang", "exec sleep 30");
  RunOptions opts;
  opts.timeout = std::chrono::milliseconds(200);
  auto r = run_capture("hang", {}, opts);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "hang: время ожидания истекло");
  EXPECT_EQ(zombie_children(), 0);
}

// The limit holds whatever the program does with its streams meanwhile.
TEST(RunCapture, TimeLimitHoldsForAProgramThatLetsGoOfItsOutput) {
  FakePrograms bin;
  TempDir dir;
  struct Case {
    const char* what;
    const char* body;
    // The 1 MiB input is more than a pipe holds by default, so with nobody reading it a blocking
    // write would outlast the time limit.
    std::string stdin_data;
  } cases[] = {
      {"output to /dev/null", "exec >/dev/null 2>&1; exec sleep 30", ""},
      {"output closed", "exec >&- 2>&-; exec sleep 30", ""},
      {"output closed, input unread", "exec >&- 2>&-; exec sleep 30", std::string(1 << 20, 'x')},
  };
  for (const Case& c : cases) {
    const std::string pid_file = (dir / "pid").string();
    // Removes the previous case's pid, which could otherwise be read back as this one's.
    fs::remove(pid_file);
    bin.add("hang", std::string("echo $$ > '") + pid_file + "'; " + c.body, c.stdin_data.empty());
    RunOptions opts;
    opts.stdin_data = c.stdin_data;
    opts.timeout = std::chrono::milliseconds(200);
    auto r = run_capture("hang", {}, opts);
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error(), "hang: время ожидания истекло") << c.what;
    pid_t pid = 0;
    std::ifstream(pid_file) >> pid;
    // Zero means the script never wrote its pid. The probe below must not get it, since kill with
    // pid 0 addresses the caller's own process group.
    ASSERT_GT(pid, 0) << c.what;
    // Signal 0 only asks whether the pid exists. A zombie still exists, so a failure here shows
    // that the child was reaped as well as killed.
    EXPECT_NE(::kill(pid, 0), 0) << c.what << ": killed and reaped";
  }
  EXPECT_EQ(zombie_children(), 0);
}

TEST(SpawnDetached, LeavesNoZombies) {
  FakePrograms bin;
  bin.add("quick", "exit 0", false);
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(spawn_detached("quick").ok());
  // spawn_detached does not wait for its program, so the last children get time to exit before the
  // count.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(zombie_children(), 0);
  // A failed start is still reported to the caller, even though the program would run detached.
  auto st = spawn_detached("definitely-not-installed");
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error(), "definitely-not-installed: No such file or directory");
}

TEST(OpenWithSystem, PassesTextAsOneArgumentAndRefusesOptions) {
  FakePrograms bin;
  bin.add("xdg-open", "exit 0", false);
  ASSERT_TRUE(open_with_system("https://example.invalid/a b").ok());
  // The call returns before the program has necessarily run, so its record is polled for up to 100
  // × 10 ms, one second.
  for (int i = 0; i < 100 && bin.calls("xdg-open").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  auto calls = bin.calls("xdg-open");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"https://example.invalid/a b"}));

  auto st = open_with_system("--help");
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(bin.calls("xdg-open").size(), 1u);

  // This mode leaves no xdg-open to be found, neither the fake above nor one installed on the
  // machine. The error then carries no program name, unlike that of spawn_detached.
  FakePrograms none(FakePrograms::PathMode::Only);
  auto missing = open_with_system("/tmp");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory");
}

TEST(SteamDeck, DmiNames) {
  struct Case {
    std::optional<std::string> product, board;
    bool want;
  } cases[] = {
      {"Jupiter\n", std::nullopt, true},
      {"Desktop\n", "Galileo", true},
      {"STEAM DECK OLED", std::nullopt, true},
      {"ThinkPad", "NotDeck", false},
      {std::nullopt, std::nullopt, false},
      {std::string("jupi\xff" "ter jupiter"), std::nullopt, false},  // not UTF-8: no match
  };
  for (const auto& c : cases) {
    // A new root for each case keeps a name file of an earlier case from standing in for one that
    // should be absent.
    TempDir root;
    const fs::path dmi = root / "sys/class/dmi/id";
    fs::create_directories(dmi);
    if (c.product) write_file(dmi / "product_name", *c.product);
    if (c.board) write_file(dmi / "board_name", *c.board);
    EXPECT_EQ(is_steam_deck(root.path()), c.want) << c.product.value_or("-");
  }
}

TEST(RandomHex, LengthAlphabetAndSpread) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    // The argument counts bytes, and each byte becomes two hex digits: 4 gives 8 characters.
    std::string h = random_hex(4);
    ASSERT_EQ(h.size(), 8u);
    EXPECT_EQ(h.find_first_not_of("0123456789abcdef"), std::string::npos);
    seen.insert(h);
  }
  // Among 64 draws of 32 bits a repeat is very unlikely. The bound tolerates three repeats but
  // fails for a constant or narrow source.
  EXPECT_GT(seen.size(), 60u);
  EXPECT_EQ(random_hex(8).size(), 16u);
}
