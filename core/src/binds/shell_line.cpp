/*
 * Runs a line through sh and turns the start result, exit code and captured streams into a value
 * or an error.
 */
#include "binds/shell_line.hpp"

#include "util/process.hpp"
#include "util/text.hpp"

namespace vtl {

Result<std::string> run_shell_line(const std::string& line) {
  const ProcessOutcome r = run_program("sh", {"-c", line});
  // Checked first: the exit code counts only after a start.
  if (!r.started()) return err(os_error_text(r.start_error) + " (os error " + std::to_string(r.start_error) + ")");
  if (r.exit_code == 0) return std::string(trim(utf8_lossy(r.out)));
  std::string message(trim(utf8_lossy(r.err)));
  if (!message.empty()) return err(std::move(message));
  return err("код " + std::to_string(r.exit_code));
}

}  // namespace vtl
