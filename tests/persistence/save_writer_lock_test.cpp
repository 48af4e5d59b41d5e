/*
 * Checks that one writer at a time holds the lock for a save key. Each FakeLocks plays one page,
 * and pages built on the same Registry compete as tabs of one origin do. SaveWriterLock answers
 * through a Pending that is already resolved in these tests, so value() can be read at once.
 */
#include "game/persistence/save_writer_lock.h"

#include <gtest/gtest.h>

#include "game/browser/fake/fake_locks.h"

namespace qwib {
namespace {

TEST(SaveWriterLock, OneTabHoldsTheKeyAndTheOtherIsRefusedAtOnce) {
  FakeLocks::Registry origin;
  FakeLocks locksA(origin), locksB(origin);
  SaveWriterLock a(&locksA), b(&locksB);
  EXPECT_TRUE(a.acquire("qwib_save_active_tab_local").value());
  EXPECT_TRUE(a.owns("qwib_save_active_tab_local"));
  // The browser lock's name is the save key behind a fixed prefix; owns() takes the bare key.
  EXPECT_TRUE(locksA.holds("qwib-local-writer:qwib_save_active_tab_local"));
  Pending<bool> refused = b.acquire("qwib_save_active_tab_local");
  ASSERT_TRUE(refused.isResolved()) << "no waiting";
  EXPECT_FALSE(refused.value());
  a.release();
  EXPECT_FALSE(a.owns("qwib_save_active_tab_local"));
  EXPECT_TRUE(b.acquire("qwib_save_active_tab_local").value());
}

TEST(SaveWriterLock, SwitchingKeysReleasesTheOldLock) {
  FakeLocks::Registry origin;
  FakeLocks locks(origin);
  SaveWriterLock lock(&locks);
  lock.acquire("k1");
  // No release() in between: taking a second key gives up the first, so one object holds a single
  // key at a time.
  lock.acquire("k2");
  EXPECT_FALSE(locks.holds("qwib-local-writer:k1"));
  EXPECT_TRUE(lock.owns("k2"));
  EXPECT_FALSE(lock.owns("k1"));
}

TEST(SaveWriterLock, AnEndedPageFreesItsLock) {
  FakeLocks::Registry origin;
  SaveWriterLock survivor(nullptr);
  {
    FakeLocks crashed(origin);
    SaveWriterLock lock(&crashed);
    lock.acquire("k");
    // The page ends while its lock object still holds the key and without a release() call.
    crashed.endPage();
  }
  FakeLocks next(origin);
  SaveWriterLock lock(&next);
  EXPECT_TRUE(lock.acquire("k").value());
}

TEST(SaveWriterLock, UnsupportedOrFailingRequestsAnswerFalse) {
  FakeLocks::Registry origin;
  FakeLocks locks(origin);
  SaveWriterLock lock(&locks);
  locks.setSupported(false);
  EXPECT_FALSE(lock.supported());
  EXPECT_FALSE(lock.acquire("k").value());
  // Support is switched back on so that the next refusal comes from the failing request alone.
  locks.setSupported(true);
  locks.setFailRequests(true);
  EXPECT_FALSE(lock.acquire("k").value());
  // A null lock service is allowed and answers like an unsupported one.
  SaveWriterLock none(nullptr);
  EXPECT_FALSE(none.acquire("k").value());
}

}  // namespace
}  // namespace qwib
