// The shell line runner with the real sh.
#include <gtest/gtest.h>

#include <string>

#include "binds/shell_line.hpp"
#include "support/fake_programs.hpp"

namespace vtl {
namespace {

// Runs real command lines through run_shell_line and compares the result with the expected text. A
// run that exits with 0 gives its standard output without the surrounding whitespace. A failed one
// gives an error text, taken from standard error or, when that is empty, built from the exit code.
// The later tests cover the limit on kept output and a missing shell.
TEST(ShellLine, ExitStatusOutputAndErrorTexts) {
  struct Case {
    const char* line;
    bool ok;
    std::string text;
  } cases[] = {
      {"printf '  hello\\n'", true, "hello"},
      {"true", true, ""},
      {"echo printed; exit 3", false, "код 3"},
      {"echo printed; echo ' oops ' >&2; exit 1", false, "oops"},
      {"echo warning >&2; echo fine", true, "fine"},  // standard error ignored on success
      {"cat; echo after-eof", true, "after-eof"},    // standard input is already at its end
      {"kill -9 $$", false, "код -1"},
      {"printf 'a\\377b'", true, "a\uFFFDb"},
      {"echo '{command}' \"$0\"", true, "{command} sh"},  // passed unchanged, not escaped
  };
  // A shell killed by a signal has no exit code of its own, so the `kill -9 $$` row expects -1.
  for (const auto& c : cases) {
    auto r = run_shell_line(c.line);
    ASSERT_EQ(r.ok(), c.ok) << c.line;
    EXPECT_EQ(c.ok ? r.value() : r.error(), c.text) << c.line;
  }
}

TEST(ShellLine, KeepsTheFirstMebibyteOfEachStream) {
  // Both streams write 3,000,000 bytes, more than the 1,048,576 kept. The run must still succeed,
  // so the excess is dropped and not treated as a failure.
  auto r = run_shell_line("head -c 3000000 /dev/zero | tr '\\0' e >&2; head -c 3000000 /dev/zero | tr '\\0' o");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), std::string(1024 * 1024, 'o'));
  auto failed = run_shell_line("head -c 3000000 /dev/zero | tr '\\0' e >&2; exit 2");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().size(), 1024u * 1024u);
}

TEST(ShellLine, MissingShellIsAStartError) {
  test::FakePrograms bin(test::FakePrograms::PathMode::Only);
  // No sh can be found here, so the text is the system's message for error 2 and not an exit code.
  auto r = run_shell_line("true");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace vtl
