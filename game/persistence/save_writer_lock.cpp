/*
 * Holds at most one key's lock at a time. acquire gives up the current lock, asks for the new one
 * and records the handle once granted; release advances a generation number that tells a late
 * grant it is no longer wanted.
 */
#include "game/persistence/save_writer_lock.h"

#include <utility>

namespace qwib {

Pending<bool> SaveWriterLock::acquire(std::string_view keyView) {
  if (!supported()) return Pending<bool>::resolved(false);
  std::string key(keyView);
  if (owns(key)) return Pending<bool>::resolved(true);
  if (pending_ && !pending_->settled()) {
    Pending<bool> answer;
    // A call during a running request starts no second one; it waits and then checks its own key,
    // so a different key gets false.
    pending_->onSettled([this, answer, key](const Pending<bool>&) mutable { answer.resolve(owns(key)); });
    return answer;
  }
  release();
  Pending<bool> result;
  pending_ = result;
  int generation = generation_;
  Pending<Locks::Handle> request;
  try {
    request = locks_->requestIfAvailable(std::string(kSaveWriterLockPrefix) + key);
  } catch (...) {
    result.resolve(false);
    return result;
  }
  request.onSettled([this, result, key, generation](const Pending<Locks::Handle>& r) mutable {
    if (r.isRejected() || r.value() == 0) {
      result.resolve(false);
      return;
    }
    // For example, a request made at generation 1 and followed by a release finds 2 here, and
    // hands its lock straight back.
    if (generation != generation_) {
      locks_->release(r.value());
      result.resolve(false);
      return;
    }
    key_ = key;
    handle_ = r.value();
    result.resolve(true);
  });
  return result;
}

void SaveWriterLock::release() {
  ++generation_;
  if (handle_ != 0 && locks_) locks_->release(handle_);
  handle_ = 0;
  key_.reset();
}

}  // namespace qwib
