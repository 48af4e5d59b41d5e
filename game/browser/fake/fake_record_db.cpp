/*
 * Runs each database request as a closure through answer(), either inside the call or later from
 * answerAll(). A copy of the Pending goes into the closure, which settles the one the caller
 * holds. put() and remove() share mutate(), where the fault plan picks the outcome; putWithText()
 * reaches it through put(). Data is held by reference and must outlive this object, while open
 * handles belong to the object.
 */
#include "game/browser/fake/fake_record_db.h"

#include <utility>

#include "game/base/js_text.h"
#include "game/base/json.h"
#include "game/browser/fake/fake_faults.h"
#include "game/browser/storage_failure.h"

namespace qwib {

void FakeRecordDb::answer(std::function<void()> fn) {
  // When not deferred, the closure runs before the request returns, so the caller receives a
  // Pending that is already settled.
  if (deferred_)
    queued_.push_back(std::move(fn));
  else
    fn();
}

void FakeRecordDb::answerAll() {
  while (!queued_.empty()) {
    // Moved out and popped before it runs, because the closure may queue further answers; the loop
    // then reaches those too.
    auto fn = std::move(queued_.front());
    queued_.pop_front();
    fn();
  }
}

Pending<RecordDb::Handle> FakeRecordDb::open(std::string_view /*name*/, int version, std::string_view store) {
  Pending<Handle> result;
  // A stopped page gets a Pending that nobody settles, whatever the open mode.
  if (faults_ && faults_->stopped()) return result;
  switch (openMode_) {
    case OpenMode::NeverAnswer:
      return result;
    case OpenMode::Blocked:
      answer([result]() mutable {
        result.reject(std::make_exception_ptr(StorageFailure("indexeddb_open_blocked", StorageFailureKind::Other)));
      });
      return result;
    case OpenMode::Error:
      answer([result]() mutable {
        result.reject(std::make_exception_ptr(StorageFailure("UnknownError", StorageFailureKind::Other)));
      });
      return result;
    case OpenMode::Succeed:
      break;
  }
  // The number is fixed at the call, but isOpen() turns true only when the answer runs.
  Handle handle = next_++;
  answer([this, result, handle, version, store = std::string(store)]() mutable {
    // Stands for the upgrade step: new data has version 0, so opening with version 1 creates the
    // store, and opening with 1 again leaves the stores alone.
    if (data_.version < version) {
      data_.version = version;
      data_.stores[store];
    }
    open_.insert(handle);
    result.resolve(handle);
  });
  return result;
}

Pending<std::vector<std::string>> FakeRecordDb::getAll(Handle db, std::string_view store) {
  Pending<std::vector<std::string>> result;
  if (faults_ && faults_->stopped()) return result;
  answer([this, result, db, store = std::string(store)]() mutable {
    // Checked when the answer runs, so closing the handle while the read is deferred makes it
    // fail.
    if (failReads_ || !isOpen(db)) {
      result.reject(std::make_exception_ptr(StorageFailure("UnknownError", StorageFailureKind::Other)));
      return;
    }
    std::vector<std::string> values;
    // Values come in key order, as the map is sorted; an unknown store gives an empty list.
    for (const auto& [k, v] : data_.stores[store]) values.push_back(v);
    result.resolve(std::move(values));
  });
  return result;
}

Pending<Done> FakeRecordDb::mutate(Handle db, std::function<void()> apply) {
  Pending<Done> result;
  // The plan is asked at the call, not in the closure, so deferred mutations take their outcomes
  // in call order.
  FakeFaults::Outcome outcome = faults_ ? faults_->nextMutation() : FakeFaults::Outcome::Proceed;
  if (outcome == FakeFaults::Outcome::NeverAnswer) return result;
  answer([this, result, db, outcome, apply = std::move(apply)]() mutable {
    // A closed handle comes before the planned outcome: even a planned quota failure then reports
    // InvalidStateError.
    if (!isOpen(db)) {
      result.reject(std::make_exception_ptr(StorageFailure("InvalidStateError", StorageFailureKind::Other)));
      return;
    }
    if (outcome == FakeFaults::Outcome::Fail) {
      result.reject(std::make_exception_ptr(StorageFailure("UnknownError", StorageFailureKind::Other)));
      return;
    }
    if (outcome == FakeFaults::Outcome::Quota) {
      result.reject(std::make_exception_ptr(StorageFailure("QuotaExceededError", StorageFailureKind::Quota)));
      return;
    }
    apply();
    // applied() must come before stopped(), since counting this change may be what stops the page.
    // The data is already changed by then.
    bool stopNow = faults_ && (faults_->applied(), faults_->stopped());
    // A page stopped right after the commit never hears of it.
    if (!stopNow) result.resolve({});
  });
  return result;
}

Pending<Done> FakeRecordDb::put(Handle db, std::string_view store, std::string_view valueJson) {
  std::string text(valueJson);
  Json value = readJsonText(text);
  // The record's own "key" member names its slot: {"key":"a","n":1} is stored under "a", replacing
  // an earlier "a". The text is kept as given, not written anew from the parsed value.
  std::string key = value.is_object() && value.contains("key") && value["key"].is_string()
                        ? value["key"].get<std::string>()
                        : std::string();
  return mutate(db, [this, store = std::string(store), key, text]() { data_.stores[store][key] = text; });
}

Pending<Done> FakeRecordDb::putWithText(Handle db, std::string_view store, std::string_view valueJson,
                                        std::string_view member, std::string_view text) {
  Json value = readJsonText(valueJson);
  // With member "body" and text "hi", {"key":"a"} gains "body":"hi" before it is stored. Text that
  // does not parse goes to put() unchanged.
  if (value.is_object()) value[std::string(member)] = std::string(text);
  return put(db, store, value.is_discarded() ? std::string(valueJson) : js::stringify(value));
}

Pending<Done> FakeRecordDb::remove(Handle db, std::string_view store, std::string_view key) {
  // Removing an absent key still succeeds and counts as an applied mutation.
  return mutate(db, [this, store = std::string(store), key = std::string(key)]() { data_.stores[store].erase(key); });
}

}  // namespace qwib
