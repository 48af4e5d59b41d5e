#pragma once
// The writer lock's Web Locks in the desktop host. Web Locks reach the pages of one program only:
// a second program started on the same profile has locks of its own and would write beside the
// first. The host knows which program writes the profile ("desktop_profile_writer"); in the other
// one every lock is held by someone else, so the page shows that another tab is active.
#include <optional>

#include "game/base/pending.h"
#include "game/browser/locks.h"

namespace qwib {

class HostChannel;

class HostProfileLocks final : public Locks {
 public:
  HostProfileLocks(Locks& pageLocks, HostChannel& host) : pageLocks_(pageLocks), host_(host) {}

  bool supported() override { return pageLocks_.supported(); }
  // 0 in the program that does not write the profile; else the page's own lock.
  Pending<Handle> requestIfAvailable(std::string_view name) override;
  void release(Handle lock) override { pageLocks_.release(lock); }

 private:
  // Asked once: the host's answer holds for the program's life.
  Pending<bool> profileWriter();

  Locks& pageLocks_;
  HostChannel& host_;
  std::optional<Pending<bool>> writer_;
};

}  // namespace qwib
