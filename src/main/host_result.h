#pragma once
// The outcome of a host operation: a value, or the error text the page receives.
#include <optional>
#include <string>
#include <utility>

namespace qwib::host {

// nullopt: success; otherwise the error text.
using HostStatus = std::optional<std::string>;

template <class T>
class HostResult {
 public:
  static HostResult success(T value) { return HostResult(std::move(value), {}); }
  static HostResult failure(std::string error) { return HostResult(std::nullopt, std::move(error)); }

  bool ok() const { return value_.has_value(); }
  const T& value() const { return *value_; }
  T& value() { return *value_; }
  const std::string& error() const { return error_; }

 private:
  HostResult(std::optional<T> value, std::string error) : value_(std::move(value)), error_(std::move(error)) {}
  std::optional<T> value_;
  std::string error_;
};

}  // namespace qwib::host
