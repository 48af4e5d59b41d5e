/*
 * Checks that errors from the two ways of storing a save end in the same status code. One reports
 * a full quota through a SaveError's code, the other through a StorageFailure's kind, and both
 * must be recognised.
 */
#include "game/persistence/persistence_status.h"

#include <gtest/gtest.h>

#include "game/browser/storage_failure.h"
#include "game/persistence/save_error.h"

namespace qwib {
namespace {

TEST(PersistenceStatus, AFullQuotaIsOneWhicheverStoreRefused) {
  struct Case {
    const char* name;
    std::exception_ptr error;
    bool quota;
    const char* code;
  };
  const Case cases[] = {
      {"plain provider, full", std::make_exception_ptr(SaveError("save_quota_exceeded")), true, "quota-exceeded"},
      {"plain provider, refused", std::make_exception_ptr(SaveError("save_write_failed")), false, "write-failed"},
      {"record store, full", std::make_exception_ptr(StorageFailure("QuotaExceededError", StorageFailureKind::Quota)),
       true, "quota-exceeded"},
      {"record store, refused",
       std::make_exception_ptr(StorageFailure("local_storage_write_failed", StorageFailureKind::Other)), false,
       "write-failed"},
      {"transition", std::make_exception_ptr(SaveError("persistence_transition_active")), false, "transition-active"},
  };
  // Both functions get the same pointer and must agree: "quota-exceeded" appears exactly where
  // isQuotaError is true, and an active transition keeps its own code.
  for (const Case& c : cases) {
    EXPECT_EQ(isQuotaError(c.error), c.quota) << c.name;
    EXPECT_EQ(classifyPersistenceError(c.error, 1).code, c.code) << c.name;
  }
}

}  // namespace
}  // namespace qwib
