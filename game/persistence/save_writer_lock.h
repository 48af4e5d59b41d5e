#pragma once
// The Web Lock that lets one tab of the browser write an identity's saves: "qwib-local-writer:" + key,
// exclusive, taken only when free now and held until released or until the page ends.
#include <optional>
#include <string>
#include <string_view>

#include "game/base/pending.h"
#include "game/browser/locks.h"

namespace qwib {

inline constexpr std::string_view kSaveWriterLockPrefix = "qwib-local-writer:";

class SaveWriterLock {
 public:
  explicit SaveWriterLock(Locks* locks) : locks_(locks) {}

  bool supported() const { return locks_ && locks_->supported(); }
  bool owns(std::string_view key) const { return key_ && handle_ != 0 && *key_ == key; }
  // True when held for the key afterwards; false without Web Locks or when another tab holds it.
  Pending<bool> acquire(std::string_view key);
  void release();

 private:
  Locks* locks_;
  std::optional<std::string> key_;
  Locks::Handle handle_ = 0;
  std::optional<Pending<bool>> pending_;
  int generation_ = 0;  // a release during a request gives back what it grants
};

}  // namespace qwib
