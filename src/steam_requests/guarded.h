#pragma once
// A value behind a mutex that remembers a holder which left by an exception.
// After that the lock is broken: every later holder sees it and must not trust
// the value.
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace qwib::host {

template <class T>
class Guarded {
 public:
  template <class... Args>
  explicit Guarded(Args&&... args) : value_(std::forward<Args>(args)...) {}

  class Lock {
   public:
    Lock(Lock&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)), lock_(std::move(other.lock_)), exceptions_(other.exceptions_) {}
    ~Lock() {
      if (owner_ && std::uncaught_exceptions() > exceptions_) owner_->broken_ = true;
    }
    bool broken() const { return owner_->broken_; }
    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

   private:
    friend class Guarded;
    Lock(Guarded* owner, std::unique_lock<std::mutex> lock)
        : owner_(owner), lock_(std::move(lock)), exceptions_(std::uncaught_exceptions()) {}
    Guarded* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  Lock lock() { return Lock(this, std::unique_lock<std::mutex>(mutex_)); }

  // Nullopt when another holder has it.
  std::optional<Lock> tryLock() {
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return std::nullopt;
    return Lock(this, std::move(lock));
  }

 private:
  std::mutex mutex_;
  bool broken_ = false;
  T value_;
};

}  // namespace qwib::host
