#pragma once
// The outcome of one daemon request: its value or a `DaemonError`.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "util/result.hpp"

namespace vtl {

struct DaemonError {
  std::string message;
  std::uint16_t status = 0;  // 0 when no HTTP reply came
  bool operator==(const DaemonError&) const = default;
};

// "{} (HTTP {})", or the message alone without a reply.
std::string format_daemon_error(const DaemonError& error);

// The message of a failed reply: its "error" or "detail" string, else the
// trimmed body shortened to 300 characters, else a fixed fallback.
std::string daemon_error_text(std::string_view body);

// Fallback when a failed reply says nothing. Russian only by design.
inline constexpr const char* kNoAnswerText = "сервер не ответил";

struct DaemonDone {
  bool operator==(const DaemonDone&) const = default;
};

template <class T>
class [[nodiscard]] DaemonResult {
 public:
  DaemonResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  DaemonResult(DaemonError e) : v_(std::in_place_index<1>, std::move(e)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const DaemonError& error() const { return std::get<1>(v_); }
  // The text a job hands to the UI thread.
  std::string error_text() const { return format_daemon_error(error()); }
  Result<T> to_result() && {
    if (ok()) return std::get<0>(std::move(v_));
    return err(error_text());
  }

 private:
  std::variant<T, DaemonError> v_;
};

}  // namespace vtl
