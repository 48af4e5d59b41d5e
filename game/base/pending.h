#pragma once
// The result of work that may finish later (a storage request, a lock, a worker answer). The page runs on
// one thread, so a result settles on that thread and its waiters run at once, in the order they were added;
// a waiter added after settling runs immediately. The first resolve or reject wins; later ones are ignored.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "game/base/check.h"

namespace qwib {

// The value of a result that only says "done".
struct Done {};

template <class T>
class Pending {
 public:
  using Waiter = std::function<void(const Pending&)>;

  Pending() : state_(std::make_shared<State>()) {}

  static Pending resolved(T value) {
    Pending p;
    p.resolve(std::move(value));
    return p;
  }
  static Pending rejected(std::exception_ptr error) {
    Pending p;
    p.reject(std::move(error));
    return p;
  }
  template <class E>
  static Pending rejectedWith(E error) {
    return rejected(std::make_exception_ptr(std::move(error)));
  }

  void resolve(T value) {
    if (settled()) return;
    state_->value = std::move(value);
    settle();
  }
  void reject(std::exception_ptr error) {
    if (settled()) return;
    QWIB_ASSERT(error != nullptr, "a rejection needs an error");
    state_->error = std::move(error);
    settle();
  }

  bool settled() const { return state_->value.has_value() || state_->error != nullptr; }
  bool isResolved() const { return state_->value.has_value(); }
  bool isRejected() const { return state_->error != nullptr; }
  // Only once resolved.
  const T& value() const {
    QWIB_ASSERT(isResolved(), "value() of a result that is not resolved");
    return *state_->value;
  }
  // Null unless rejected.
  std::exception_ptr error() const { return state_->error; }
  // Rethrows the rejection; returns the value when resolved.
  const T& get() const {
    if (state_->error) std::rethrow_exception(state_->error);
    return value();
  }

  void onSettled(Waiter waiter) const {
    if (settled()) {
      waiter(*this);
      return;
    }
    state_->waiters.push_back(std::move(waiter));
  }

 private:
  struct State {
    std::optional<T> value;
    std::exception_ptr error;
    std::vector<Waiter> waiters;
  };

  void settle() {
    // A waiter may add waiters or drop the last other handle: run from a local list and a local handle.
    std::shared_ptr<State> keep = state_;
    std::vector<Waiter> waiters = std::move(keep->waiters);
    keep->waiters.clear();
    for (auto& waiter : waiters) waiter(*this);
  }

  std::shared_ptr<State> state_;
};

}  // namespace qwib
