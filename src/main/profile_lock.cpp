#include "src/main/profile_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace qwib::host {

ProfileLock::~ProfileLock() {
  if (fd_ >= 0) ::close(fd_);
}

void ProfileLock::take() {
  if (fd_ >= 0) return;
  // Close-on-exec: the web processes the program starts must not keep the lock after it.
  fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    held_ = true;
    return;
  }
  int r;
  do {
    r = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  held_ = r == 0 || errno != EWOULDBLOCK;
  if (!held_) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace qwib::host
