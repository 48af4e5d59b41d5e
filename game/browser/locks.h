#pragma once
// Web Locks (navigator.locks), exclusive and only when free now: a granted lock is held until released
// or until the page ends.
#include <string_view>

#include "game/base/pending.h"

namespace qwib {

class Locks {
 public:
  using Handle = int;  // a held lock, never 0

  virtual ~Locks() = default;
  virtual bool supported() = 0;
  // Resolves the held lock's handle, or 0 when another holder has it; rejects when the request failed.
  virtual Pending<Handle> requestIfAvailable(std::string_view name) = 0;
  // Ends a held lock; an unknown handle is ignored.
  virtual void release(Handle lock) = 0;
};

}  // namespace qwib
