#pragma once
// A one-shot channel: the sender answers at most once; the receiver learns the
// value, or that the sender was dropped unanswered. The sender can see whether
// anyone still listens.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace qwib::host {

namespace detail {
template <class T>
struct OneShotShared {
  std::mutex m;
  std::condition_variable cv;
  std::optional<T> value;
  bool done = false;  // a value was sent or the sender was dropped
  bool receiverAlive = true;
  std::function<void(std::optional<T>)> continuation;
};
}  // namespace detail

template <class T>
class OneShotSender;
template <class T>
class OneShotReceiver;

template <class T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> makeOneShot() {
  auto shared = std::make_shared<detail::OneShotShared<T>>();
  return {OneShotSender<T>(shared), OneShotReceiver<T>(shared)};
}

template <class T>
class OneShotSender {
 public:
  OneShotSender() = default;
  OneShotSender(OneShotSender&&) noexcept = default;
  OneShotSender& operator=(OneShotSender&& other) noexcept {
    if (this != &other) {
      close();
      shared_ = std::move(other.shared_);
    }
    return *this;
  }
  ~OneShotSender() { close(); }

  bool isOpen() const {
    if (!shared_) return false;
    std::lock_guard<std::mutex> lock(shared_->m);
    return shared_->receiverAlive && !shared_->done;
  }

  // Sending to a receiver that is gone drops the value.
  void send(T value) { finish(std::optional<T>(std::move(value))); }

 private:
  friend std::pair<OneShotSender<T>, OneShotReceiver<T>> makeOneShot<T>();
  explicit OneShotSender(std::shared_ptr<detail::OneShotShared<T>> shared) : shared_(std::move(shared)) {}

  void close() {
    if (shared_) finish(std::nullopt);
  }

  void finish(std::optional<T> value) {
    auto shared = std::move(shared_);
    if (!shared) return;
    std::function<void(std::optional<T>)> continuation;
    {
      std::lock_guard<std::mutex> lock(shared->m);
      if (shared->done) return;
      shared->done = true;
      shared->value = std::move(value);
      continuation = std::move(shared->continuation);
    }
    shared->cv.notify_all();
    if (continuation) continuation(std::move(shared->value));
  }

  std::shared_ptr<detail::OneShotShared<T>> shared_;
};

template <class T>
class OneShotReceiver {
 public:
  OneShotReceiver() = default;
  OneShotReceiver(OneShotReceiver&&) noexcept = default;
  OneShotReceiver& operator=(OneShotReceiver&&) noexcept = default;
  ~OneShotReceiver() {
    if (!shared_) return;
    std::lock_guard<std::mutex> lock(shared_->m);
    if (!shared_->continuation) shared_->receiverAlive = false;
  }

  // Blocks until the value arrives (or nullopt: the sender was dropped).
  std::optional<T> wait() {
    auto shared = std::move(shared_);
    std::unique_lock<std::mutex> lock(shared->m);
    shared->cv.wait(lock, [&] { return shared->done; });
    return std::move(shared->value);
  }

  // Calls `next` once, on the thread that answers (or now, when already answered).
  // The receiver counts as listening until then.
  void then(std::function<void(std::optional<T>)> next) {
    auto shared = std::move(shared_);
    std::unique_lock<std::mutex> lock(shared->m);
    if (shared->done) {
      lock.unlock();
      next(std::move(shared->value));
      return;
    }
    shared->continuation = std::move(next);
  }

 private:
  friend std::pair<OneShotSender<T>, OneShotReceiver<T>> makeOneShot<T>();
  explicit OneShotReceiver(std::shared_ptr<detail::OneShotShared<T>> shared) : shared_(std::move(shared)) {}
  std::shared_ptr<detail::OneShotShared<T>> shared_;
};

}  // namespace qwib::host
