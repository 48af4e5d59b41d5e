/*
 * Sorts the failure of a storage operation into quota trouble or something else by rethrowing a
 * held exception and catching it by type. isQuotaError gives the plain yes or no, while
 * classifyPersistenceError builds a record with a code and a message. Both ask isQuotaCode about a
 * SaveError, so they agree on which codes mean a full store.
 */
#include "game/persistence/persistence_status.h"

#include <stdexcept>

#include "game/browser/storage_failure.h"
#include "game/persistence/save_error.h"

namespace qwib {

namespace {

bool isQuotaCode(const std::string& code) {
  return code == "QuotaExceededError" || code == "NS_ERROR_DOM_QUOTA_REACHED" || code == "quota-exceeded" ||
         code == "save_quota_exceeded";
}

}  // namespace

bool isQuotaError(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const SaveError& e) {
    return isQuotaCode(e.code());
  } catch (const StorageFailure& e) {
    // The record store's failures carry their kind.
    return e.isQuota();
  } catch (...) {
    return false;
  }
}

PersistenceError classifyPersistenceError(const std::exception_ptr& error, double now) {
  PersistenceError out;
  out.at = now;
  out.code = "write-failed";
  try {
    if (error) std::rethrow_exception(error);
    out.message = out.code;
  } catch (const SaveError& e) {
    out.message = e.code();
    if (isQuotaCode(e.code())) out.code = "quota-exceeded";
  } catch (const StorageFailure& e) {
    out.message = e.what();
    if (e.isQuota()) out.code = "quota-exceeded";
  } catch (const std::exception& e) {
    out.message = e.what();
  } catch (...) {
    out.message = out.code;
  }
  // Tests the message, not the type, so this text is recognised whichever catch supplied it.
  if (out.message == "persistence_transition_active") out.code = "transition-active";
  if (out.message.empty()) out.message = out.code;
  return out;
}

}  // namespace qwib
