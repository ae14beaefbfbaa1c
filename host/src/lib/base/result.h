#pragma once

// Small result values: the caller decides what a failure means. Exceptions do
// not cross the event loop or the platform callbacks.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tobaro {

struct error_info {
  std::string message;
};

template <typename T>
class result {
 public:
  result(T value) : state_(std::move(value)) {}
  result(error_info error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }

  const error_info& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, error_info> state_;
};

// The outcome of an operation that yields nothing on success.
class noresult {
 public:
  noresult() = default;
  noresult(error_info error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const error_info& error() const { return *error_; }

 private:
  std::optional<error_info> error_;
};

inline error_info fail(std::string message) { return error_info{std::move(message)}; }

}  // namespace tobaro
