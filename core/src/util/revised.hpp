#pragma once
// A value that knows when it changed: every change goes through edit() or
// an assignment and gives it a new revision, unique in the process, so a
// cache of something derived from it compares one number instead of the
// whole value. Read like the value itself.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace vtl {

inline std::uint64_t next_value_revision() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

template <class T>
class Revised {
 public:
  Revised() = default;
  Revised(T value) : value_(std::move(value)) {}  // NOLINT: holds the value it is made of
  Revised(const Revised& other) : value_(other.value_) {}
  Revised(Revised&& other) noexcept : value_(std::move(other.value_)) { other.bump(); }
  Revised& operator=(const Revised& other) {
    if (this != &other) assign(other.value_);
    return *this;
  }
  Revised& operator=(Revised&& other) noexcept {
    if (this != &other) {
      value_ = std::move(other.value_);
      bump();
      other.bump();
    }
    return *this;
  }
  Revised& operator=(T value) {
    value_ = std::move(value);
    bump();
    return *this;
  }
  template <class U>
  void assign(U&& value) {
    value_ = std::forward<U>(value);
    bump();
  }

  const T& get() const { return value_; }
  operator const T&() const { return value_; }  // NOLINT: read as the plain value
  // For a change in place; the revision moves on whether or not one is made.
  T& edit() {
    bump();
    return value_;
  }
  std::uint64_t revision() const { return revision_; }

  // A list's reading side.
  auto begin() const { return value_.begin(); }
  auto end() const { return value_.end(); }
  std::size_t size() const { return value_.size(); }
  bool empty() const { return value_.empty(); }
  decltype(auto) operator[](std::size_t i) const { return value_[i]; }
  decltype(auto) front() const { return value_.front(); }
  decltype(auto) back() const { return value_.back(); }
  bool operator==(const T& other) const { return value_ == other; }

 private:
  void bump() { revision_ = next_value_revision(); }
  T value_{};
  std::uint64_t revision_ = next_value_revision();
};

}  // namespace vtl
