#include "api/daemon_error.hpp"

#include "util/text.hpp"

namespace vtl {

std::string format_daemon_error(const DaemonError& error) {
  if (error.status == 0) return error.message;
  return error.message + " (HTTP " + std::to_string(error.status) + ")";
}

std::string daemon_error_text(std::string_view body) {
  std::string_view t = trim(body);
  if (!t.empty()) return ellipsize(t, 300);
  return kNoAnswerText;
}

}  // namespace vtl
