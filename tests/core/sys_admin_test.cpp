// Installing the helper components: packages per manager, sudo taken only
// from the system folders with the password on its standard input, and the
// read-only root opened and closed around the install.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_programs.hpp"
#include "sys/admin.hpp"

namespace vtl {
namespace {

using test::FakePrograms;

// Programs that only work "as root": under the fake sudo, which checks the
// password line it reads and then runs the rest of its arguments.
const std::string kNeedsRoot =
    "[ -n \"$FAKE_ROOT\" ] || { echo 'you cannot perform this operation unless you are root.' >&2; exit 1; }";
// Stands in for sudo. The shell's $(...) strips the final newline, so the line "hunter2\n"
// compares equal. The shift drops the four options "-S -p '' --", and what remains runs with
// FAKE_ROOT set and empty input, so the started program cannot read the password.
const std::string kSudo =
    "[ \"$(/bin/cat \"$f.stdin\")\" = hunter2 ] || { echo 'Sorry, try again.' >&2; exit 1; }\n"
    "shift 4\nFAKE_ROOT=1 exec \"$@\" < /dev/null";

TEST(Components, PackagesPerManager) {
  struct Case {
    const char* manager;
    std::vector<std::string> missing;
    std::vector<std::string> packages;
  } cases[] = {
      {"pacman", {"player", "parec"}, {"pipewire", "libpulse", "alsa-utils"}},
      {"apt-get", {"parec"}, {"pulseaudio-utils"}},
      {"apt-get", {"player", "parec", "grim"}, {"pipewire-bin", "pulseaudio-utils", "alsa-utils", "grim"}},
      {"dnf", {"playerctl", "player"}, {"playerctl", "pipewire-utils", "pulseaudio-utils", "alsa-utils"}},
      {"zypper", {"wtype", "xdotool"}, {"wtype", "xdotool"}},
  };
  // One component can need several packages: in the dnf row, player alone brings in three.
  // Packages are listed once even when two components share them, as with libpulse in the pacman
  // row.
  for (const Case& c : cases) EXPECT_EQ(component_packages(c.manager, c.missing), c.packages) << c.manager;
  EXPECT_EQ(install_arguments("pacman"), (std::vector<std::string>{"-S", "--needed", "--noconfirm"}));
  EXPECT_EQ(install_arguments("apt-get"), (std::vector<std::string>{"install", "-y"}));
  EXPECT_EQ(install_arguments("zypper"), (std::vector<std::string>{"--non-interactive", "install"}));
}

class AdminRun : public ::testing::Test {
 protected:
  // Just the system folder is searched. The trap's programs can be reached through PATH alone, so
  // a call recorded there means PATH was used.
  std::vector<std::filesystem::path> folders() const { return {system.bin_dir()}; }
  Result<std::string> install(std::vector<std::string> missing, std::string password = "hunter2") {
    return install_components(missing, std::move(password), UiLang::English, folders());
  }
  FakePrograms system;  // stands for /usr/bin and the like
  FakePrograms trap;    // earlier in PATH
};

TEST_F(AdminRun, PasswordGoesOnlyToSudoFromTheSystemFolders) {
  system.add("sudo", kSudo);
  system.add("pacman", kNeedsRoot + "\necho installed", false);
  // These would succeed silently, so a lookup through PATH shows up as a recorded call and not as
  // an error.
  trap.add("sudo", "exit 0");
  trap.add("pacman", "exit 0");

  auto out = install({"player", "parec"});
  ASSERT_TRUE(out) << out.error();
  // The refused first attempt leaves no trace in the returned output.
  EXPECT_EQ(*out, "installed\n");

  const std::string pacman = (system.bin_dir() / "pacman").string();
  const std::vector<std::string> args = {"-S", "--needed", "--noconfirm", "pipewire", "libpulse", "alsa-utils"};
  const auto tried = system.calls("pacman");
  ASSERT_EQ(tried.size(), 2u) << "as the user first, then through sudo";
  EXPECT_EQ(tried[0].argv, args);
  const auto sudo = system.calls("sudo");
  ASSERT_EQ(sudo.size(), 1u);
  // -S makes sudo read the password from standard input, -p with an empty text keeps a prompt out
  // of its error output, and "--" ends its options. The manager is given by full path, so sudo
  // does not look it up.
  std::vector<std::string> want = {"-S", "-p", "", "--", pacman};
  want.insert(want.end(), args.begin(), args.end());
  EXPECT_EQ(sudo[0].argv, want);
  EXPECT_EQ(sudo[0].stdin_data, "hunter2\n");
  // Arguments can be read in the process list, so the password must not appear in them.
  for (const auto& call : tried)
    for (const auto& a : call.argv) EXPECT_EQ(a.find("hunter2"), std::string::npos);
  EXPECT_TRUE(trap.calls("sudo").empty());
  EXPECT_TRUE(trap.calls("pacman").empty());
}

TEST_F(AdminRun, Failures) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> programs;
    std::string password;
    std::string error;
  } cases[] = {
      {"no manager", {{"sudo", kSudo}}, "hunter2", "no package manager — install the components by hand"},
      {"empty password", {{"sudo", kSudo}, {"apt-get", kNeedsRoot}}, "", "the administrator password is needed"},
      {"wrong password", {{"sudo", kSudo}, {"apt-get", kNeedsRoot}}, "letmein", "Sorry, try again."},
      {"silent failure", {{"sudo", kSudo}, {"pacman", "exit 1"}}, "hunter2", "pacman: код 1"},
      {"no sudo", {{"dnf", kNeedsRoot}}, "hunter2", "sudo: No such file or directory"},
  };
  // The reported error is what the failing program printed. A program that fails silently is
  // reported by name and exit code, and a missing sudo by the system's own error text. The
  // password is asked for once the attempt as the user has failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each row, so programs from an earlier row cannot be found by a later one.
    FakePrograms folder;
    for (const auto& [name, body] : c.programs) folder.add(name, body, name == "sudo");
    auto out = install_components({"parec"}, c.password, UiLang::English, {folder.bin_dir()});
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), c.error);
  }
}

// The attempt as the user comes first and succeeds here, so the empty password is no error and
// sudo is not started.
TEST_F(AdminRun, NoSudoWhenTheManagerWorksAsTheUser) {
  system.add("sudo", kSudo);
  system.add("zypper", "echo done", false);
  auto out = install({"grim"}, "");
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(*out, "done\n");
  EXPECT_TRUE(system.calls("sudo").empty());
}

TEST_F(AdminRun, ReadOnlyRootIsClosedAgainAfterAFailedInstall) {
  system.add("sudo", kSudo);
  system.add("steamos-readonly", kNeedsRoot + "\necho \"root $1\"", false);
  system.add("pacman", kNeedsRoot + "\necho 'conflicting files' >&2; exit 1", false);
  auto out = install({"grim"});
  ASSERT_FALSE(out);
  // The install's own error is returned, even though closing the root afterwards went well.
  EXPECT_EQ(out.error(), "conflicting files");
  const auto ro = system.calls("steamos-readonly");
  ASSERT_EQ(ro.size(), 4u) << "each first as the user, then through sudo";
  // Calls 0 and 2 are the refused attempts as the user; 1 and 3 ran under sudo, before and after
  // the install.
  EXPECT_EQ(ro[1].argv, std::vector<std::string>{"disable"});
  EXPECT_EQ(ro[3].argv, std::vector<std::string>{"enable"});

  system.add("pacman", kNeedsRoot + "\necho installed", false);
  out = install({"grim"});
  ASSERT_TRUE(out) << out.error();
  // Output is joined with the root switches first and the installer last, which is not the order
  // in which they ran.
  EXPECT_EQ(*out, "root disable\nroot enable\ninstalled\n");
}

TEST_F(AdminRun, NothingIsInstalledWhenTheRootDoesNotOpen) {
  system.add("sudo", kSudo);
  // Fails with or without root, so the sudo attempt cannot open the root either.
  system.add("steamos-readonly", "echo 'no such unit' >&2; exit 3", false);
  system.add("pacman", "echo installed", false);
  auto out = install({"grim"});
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error(), "read-only root: no such unit");
  // This pacman would work even as the user, so an empty call list proves the install was not
  // tried.
  EXPECT_TRUE(system.calls("pacman").empty());
  // Both calls are attempts to open the root, as the user and through sudo; what was not opened is
  // not closed.
  EXPECT_EQ(system.calls("steamos-readonly").size(), 2u) << "never switched back";
}

}  // namespace
}  // namespace vtl
