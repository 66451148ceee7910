#pragma once
// The outcome of one daemon request: its value or a `DaemonError`.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "api/http_agent.hpp"
#include "util/result.hpp"

namespace vtl {

struct DaemonError {
  std::string message;
  std::uint16_t status = 0;  // 0 when no HTTP reply came
  int curl_code = 0;         // libcurl's result code of a failed exchange, 0 otherwise
  bool operator==(const DaemonError&) const = default;
};

// "{} (HTTP {})", or the message alone without a reply.
std::string format_daemon_error(const DaemonError& error);

// The message of a failed reply: its "error" or "detail" string (one that
// is empty or only white space says nothing and is passed over), else the
// trimmed body shortened to 300 characters, else kNoAnswerText.
std::string daemon_error_text(std::string_view body);

struct DaemonDone {
  bool operator==(const DaemonDone&) const = default;
};

template <class T>
class [[nodiscard]] DaemonResult : public BasicResult<T, DaemonError> {
 public:
  using BasicResult<T, DaemonError>::BasicResult;
  const DaemonError& error() const { return this->error_value(); }
  // The text a job hands to the UI thread.
  std::string error_text() const { return format_daemon_error(error()); }
  Result<T> to_result() && {
    if (this->ok()) return this->take_value();
    return err(error_text());
  }
};

}  // namespace vtl
