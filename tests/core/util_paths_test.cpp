/*
 * Checks where the program keeps its settings, data and exports, and that private files are
 * replaced whole or left alone. The folder tests change HOME and the XDG variables for their own
 * scope. These belong to the whole process, so such tests must not run side by side in one
 * process. Several write tests rely on the new text going first to a file beside the target, named
 * after its stem and the process id, and then being renamed into place. If that naming changes,
 * the tests that plant a file or link there stop testing anything.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "support/temp_env.hpp"
#include "util/paths.hpp"

using namespace vtl;
using namespace vtl::test;

namespace {
// Unlike a bare stat, this records a failure for a missing path, so mode 0 is not mistaken for a
// real answer.
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}
}  // namespace

TEST(Folders, XdgVariables) {
  TempHome t;
  const fs::path home = t.home();
  // Empty and relative values are ignored as if unset, and only absolute ones are used.
  struct Case {
    std::optional<std::string> config, data;
    fs::path want_config, want_data;
  } cases[] = {
      {std::nullopt, std::nullopt, home / ".config/vantilane", home / ".local/share/vantilane"},
      {"", "", home / ".config/vantilane", home / ".local/share/vantilane"},
      {"relative/dir", "rel", home / ".config/vantilane", home / ".local/share/vantilane"},
      {"/x/", "/d", "/x/vantilane", "/d/vantilane"},
  };
  for (const auto& c : cases) {
    ScopedEnv a("XDG_CONFIG_HOME", c.config), b("XDG_DATA_HOME", c.data);
    // Both sides are normalised because a variable such as /x/ may leave a doubled slash in the
    // joined path.
    EXPECT_EQ(config_dir().lexically_normal(), c.want_config.lexically_normal());
    EXPECT_EQ(data_dir().lexically_normal(), c.want_data.lexically_normal());
  }
}

TEST(Folders, NoHomeFallsBackToWorkingFolder) {
  TempHome t;
  ScopedEnv a("XDG_CONFIG_HOME", std::nullopt), b("XDG_DATA_HOME", std::nullopt),
      h("HOME", "");
  // With HOME empty the password database decides; only when it has no
  // entry is the working folder used, which we cannot arrange here.
  auto home = home_dir();
  // Which branch runs depends on whether the machine's password database has an entry for this
  // user.
  if (home) {
    EXPECT_EQ(config_dir(), *home / ".config/vantilane");
  } else {
    EXPECT_EQ(config_dir(), fs::path("./vantilane"));
    EXPECT_EQ(data_dir(), fs::path("./vantilane"));
  }
}

TEST(Folders, ExportFolder) {
  TempHome t;
  // No user-dirs file, no desktop variable: the data folder's exports.
  EXPECT_EQ(export_dir(), data_dir() / "exports");

  const fs::path desk = t.root() / "Desk";
  ScopedEnv d("XDG_DESKTOP_DIR", desk.string());
  // The desktop variable counts only once its folder exists, as the next two lines confirm.
  EXPECT_EQ(export_dir(), data_dir() / "exports");  // does not exist yet
  fs::create_directories(desk);
  EXPECT_EQ(export_dir(), desk);

  // A download entry wins, even when its folder does not exist.
  write_file(t.config_home() / "user-dirs.dirs",
             "# written by xdg-user-dirs-update\n"
             "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
             "XDG_DOWNLOAD_DIR=\"$HOME/Загрузки\"\n");
  EXPECT_EQ(export_dir(), t.home() / "Загрузки");
  // This rewrites the whole file, so the earlier entries are gone. The value is absolute and holds
  // escaped quotes, which must come back unescaped.
  write_file(t.config_home() / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"/srv/dl with \\\"q\\\"\"\n");
  EXPECT_EQ(export_dir(), fs::path("/srv/dl with \"q\""));
}

TEST(WritePrivate, CreatesPrivateFileAndFolder) {
  TempDir dir;
  // With the mask cleared, the modes below come from the function itself. A strict mask of 077
  // would also make the outer folder 0700 and break the check on it.
  const mode_t old_mask = ::umask(0);
  const fs::path target = dir / "a/b/c.json";
  Status st = write_file_private(target, "{\"token\":\"secret\"}");
  ::umask(old_mask);
  ASSERT_TRUE(st.ok()) << st.error();
  EXPECT_EQ(read_file(target), "{\"token\":\"secret\"}");
  EXPECT_EQ(mode_of(target), 0600u);
  EXPECT_EQ(mode_of(dir / "a/b"), 0700u);
  EXPECT_NE(mode_of(dir / "a"), 0700u);  // only the immediate parent
  EXPECT_FALSE(fs::exists(dir / ("a/b/c.tmp." + std::to_string(::getpid()))));
}

TEST(WritePrivate, ReusesStaleTemporaryWithPrivateMode) {
  TempDir dir;
  const fs::path target = dir / "deck.json";
  const fs::path tmp = dir / ("deck.tmp." + std::to_string(::getpid()));
  // The stale text is longer than the new one, so a leftover that was not emptied first would show
  // behind it. Its wider mode must not reach the target either.
  write_file(tmp, "stale stale stale stale");
  ::chmod(tmp.c_str(), 0644);
  ASSERT_TRUE(write_file_private(target, "new").ok());
  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(mode_of(target), 0600u);

  const fs::path bare = dir / "notes";
  ASSERT_TRUE(write_file_private(bare, "x").ok());
  EXPECT_EQ(read_file(bare), "x");
}

// A link planted at the temporary name, to a file of the user's or to where
// one would appear, gets nothing written through it.
TEST(WritePrivate, APlantedLinkGetsNothingWritten) {
  TempDir dir;
  const fs::path target = dir / "deck.json";
  const fs::path tmp = dir / ("deck.tmp." + std::to_string(::getpid()));
  const fs::path victim = dir / "victim";
  write_file(victim, "keep me");
  // One link leads to an existing file and the other to a name that does not exist, where opening
  // through the link would create a file.
  for (const fs::path& pointed : {victim, dir / "appears"}) {
    // After the first round the temporary name has normally been renamed away; removing a missing
    // file is no error.
    fs::remove(tmp);
    fs::create_symlink(pointed, tmp);
    ASSERT_TRUE(write_file_private(target, "new").ok()) << pointed;
    EXPECT_EQ(read_file(target), "new");
    // symlink_status does not follow links, so a link that had itself been renamed onto the target
    // would be caught.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << pointed;
    EXPECT_EQ(mode_of(target), 0600u);
  }
  EXPECT_EQ(read_file(victim), "keep me");
  EXPECT_FALSE(fs::exists(dir / "appears"));
}

TEST(WritePrivate, FailuresLeaveTargetUntouched) {
  // A full file system: the new text cannot be written, the old one stays
  // and no half-written temporary file is left taking the space.
  TempDir dir;
  // The callback returns its findings as text instead of using test assertions; an empty string
  // means that everything held.
  std::string report = on_private_tmpfs(dir / "small", 64 * 1024, [&]() -> std::string {
    const fs::path target = dir / "small/deck.json";
    if (!write_file_private(target, "old").ok()) return "the first write failed";
    std::string filler(4096, 'f');
    std::ofstream fill(dir / "small/filler", std::ios::binary);
    // Flushing after each block brings the full disk to light at once, and the failure ends the
    // loop.
    while (fill.write(filler.data(), filler.size()) && fill.flush()) {
    }
    // 256 KiB could not fit even if the 64 KiB file system were empty.
    Status st = write_file_private(target, std::string(256 * 1024, 'n'));
    std::string out;
    if (st.ok()) out += "the write over a full disk succeeded; ";
    else if (st.error() != "No space left on device") out += "error: " + st.error() + "; ";
    if (read_file(target) != "old") out += "the target changed; ";
    for (const auto& e : fs::directory_iterator(dir / "small"))
      if (e.path().filename() != "deck.json" && e.path().filename() != "filler") out += "left behind: " + e.path().filename().string() + "; ";
    return out;
  });
  // Where private mounts are not available the report starts with a fixed prefix, and the test is
  // skipped with the reason that follows it.
  if (report.starts_with(kNoPrivateMounts)) GTEST_SKIP() << report.substr(kNoPrivateMounts.size());
  EXPECT_EQ(report, "");
}

TEST(WritePrivate, RenameOverFolderFailsAndKeepsIt) {
  TempDir dir;
  // Writing a file inside deck.json makes that name a folder, which rename refuses to replace with
  // a file.
  write_file(dir / "deck.json/inside", "x");
  Status st = write_file_private(dir / "deck.json", "y");
  EXPECT_FALSE(st.ok());
  EXPECT_EQ(st.error(), "Is a directory");
  EXPECT_EQ(read_file(dir / "deck.json/inside"), "x");
}

TEST(WritePrivate, ParentThatIsAFileFails) {
  TempDir dir;
  write_file(dir / "file", "x");
  Status st = write_file_private(dir / "file/deck.json", "y");
  EXPECT_FALSE(st.ok());
  EXPECT_FALSE(st.error().empty());
}

TEST(WritePrivate, ReaderNeverSeesHalfFile) {
  TempDir dir;
  const fs::path target = dir / "deck.json";
  // The two texts differ in letter and length, so a mixed or cut-off read equals neither.
  const std::string a(200000, 'a'), b(300000, 'b');
  // The first write comes before the reader starts, so a target that does not exist yet is not
  // counted as torn.
  ASSERT_TRUE(write_file_private(target, a).ok());
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!stop) {
      std::string s = read_file(target);
      if (s != a && s != b) ++torn;
    }
  });
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(write_file_private(target, i % 2 ? a : b).ok());
  stop = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

// The bound is the start of 2020 in milliseconds, so a clock value returned in seconds would fail.
TEST(NowMs, IsAfter2020) { EXPECT_GT(now_ms(), 1577836800000ull); }
