#pragma once
// A value or an error text. Failures are values in this code base: an
// operation returns what it made or a message the caller can show.
#include <string>
#include <utility>
#include <variant>

namespace vtl {

struct Error {
  std::string message;
};

// A value or an error of type E; the shared half of Result and of the
// daemon client's richer result.
template <class T, class E>
class [[nodiscard]] BasicResult {
 public:
  BasicResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  BasicResult(E e) : v_(std::in_place_index<1>, std::move(e)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }

 protected:
  const E& error_value() const { return std::get<1>(v_); }
  T&& take_value() { return std::get<0>(std::move(v_)); }

 private:
  std::variant<T, E> v_;
};

template <class T>
class [[nodiscard]] Result : public BasicResult<T, Error> {
 public:
  using BasicResult<T, Error>::BasicResult;
  const std::string& error() const { return this->error_value().message; }
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error e) : err_(std::move(e.message)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return err_; }

 private:
  std::string err_;
  bool failed_ = false;
};

using Status = Result<void>;

inline Error err(std::string message) { return Error{std::move(message)}; }

}  // namespace vtl
