// Success-or-error-text values for operations whose failures the user, host or stored data can cause.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace weftline_model {

// A failure: one short text meant to be shown to the user.
struct Error {
  std::string message;
};

inline Error error(std::string message) { return Error{std::move(message)}; }

// Success, or an error text.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error e) : error_(std::move(e.message)), failed_(true) {}  // NOLINT: implicit on purpose

  static Status success() { return {}; }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  // Only for a failed status.
  const std::string& error() const {
    assert(failed_);
    return error_;
  }

 private:
  std::string error_;
  bool failed_ = false;
};

// A value, or an error text.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit on purpose
  Result(Error e) : v_(std::in_place_index<1>, std::move(e)) {}      // NOLINT: implicit on purpose

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // Only for a failed result.
  const std::string& error() const { return std::get<1>(v_).message; }

  // The failure as a Status (success when a value is held).
  Status status() const { return ok() ? Status{} : Status{Error{error()}}; }

 private:
  std::variant<T, Error> v_;
};

}  // namespace weftline_model
