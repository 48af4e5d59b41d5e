/*
 * Checks that one holder at a time owns a profile through a lock on a file, both between objects
 * in one process and between processes. Each test calls take() first and then asks held().
 */
#include "src/main/profile_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/host/temp_dir.h"

namespace qwib::host {
namespace {

using testing::TempDir;

TEST(ProfileLock, OneProgramHoldsTheProfileUntilItEnds) {
  TempDir dir;
  auto first = std::make_unique<ProfileLock>(dir.path() / "profile.lock");
  first->take();
  EXPECT_TRUE(first->held());
  ProfileLock second(dir.path() / "profile.lock");
  second.take();
  EXPECT_FALSE(second.held());
  // Destroying the holder releases the lock, so the next take succeeds.
  first.reset();
  ProfileLock later(dir.path() / "profile.lock");
  later.take();
  EXPECT_TRUE(later.held());
}

TEST(ProfileLock, AKilledHolderLeavesNothingBehind) {
  TempDir dir;
  const auto file = dir.path() / "profile.lock";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ProfileLock held(file);
    held.take();
    char c = held.held() ? '1' : '0';
    (void)!write(ready[1], &c, 1);
    // Keeps the child alive, and with it the lock, until the parent kills it.
    pause();
    _exit(0);
  }
  // With the parent's write end closed, read() returns 0 if the child dies early instead of
  // blocking forever.
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  ASSERT_EQ(c, '1');
  ProfileLock blocked(file);
  blocked.take();
  EXPECT_FALSE(blocked.held());

  // Killed without a chance to unlock: the lock file stays, the lock does not.
  kill(child, SIGKILL);
  int status = 0;
  // Once the child is reaped, its descriptors are closed and its lock is gone, so the next take
  // cannot race with its exit.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(std::filesystem::exists(file));
  ProfileLock next(file);
  next.take();
  EXPECT_TRUE(next.held());
}

TEST(ProfileLock, AFileThatCannotBeOpenedShutsNobodyOut) {
  TempDir dir;
  ProfileLock lock(dir.path() / "missing" / "profile.lock");
  lock.take();
  EXPECT_TRUE(lock.held());
}

}  // namespace
}  // namespace qwib::host
