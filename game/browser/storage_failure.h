#pragma once
// A storage request the browser refused, with its kind: a full quota is answered by making room, any
// other failure is passed on. what() is the snake_case code or the browser's error name.
#include <exception>
#include <stdexcept>
#include <string>

namespace qwib {

enum class StorageFailureKind { Quota, Other };

class StorageFailure : public std::runtime_error {
 public:
  StorageFailure(const std::string& code, StorageFailureKind kind) : std::runtime_error(code), kind_(kind) {}
  StorageFailureKind kind() const { return kind_; }
  bool isQuota() const { return kind_ == StorageFailureKind::Quota; }

 private:
  StorageFailureKind kind_;
};

// True when the error is a StorageFailure of kind Quota.
inline bool isQuotaFailure(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const StorageFailure& failure) {
    return failure.isQuota();
  } catch (...) {
    return false;
  }
}

}  // namespace qwib
