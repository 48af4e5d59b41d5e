#pragma once
// One program at a time writes a profile. Two programs on one data directory each run their
// own web storage processes, whose Web Locks reach their own pages only, so the page's
// one-writer rule cannot tell them apart: the host keeps an exclusive lock on a file in the
// data directory for the program's life. It is a flock, which the kernel
// drops when the program ends however it ends, so a crashed program never blocks the next start.
#include <filesystem>

namespace qwib::host {

class ProfileLock {
 public:
  explicit ProfileLock(std::filesystem::path file) : file_(std::move(file)) {}
  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

  // Takes the lock when it is free; once, at start-up. A file system without locks cannot
  // tell and counts as holding it, so the player is never shut out of the game.
  void take();
  // Whether this program writes the profile: what take() got. It is not taken later: the page
  // of a program that started second loaded the profile as it was then.
  bool held() const { return held_; }

 private:
  std::filesystem::path file_;
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace qwib::host
