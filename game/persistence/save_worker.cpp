/*
 * Answers each page message in one of two ways: a put request goes through handle to put and
 * withDatabase to the record store, and anything else is treated as a serialization. The two are
 * tied by the held text, which a serialization replaces and a later put stores, so a put needs a
 * successful serialization before it. The database opens on the first put and its handle is kept
 * until a put fails.
 */
#include "game/persistence/save_worker.h"

#include <exception>
#include <utility>

#include "game/browser/storage_failure.h"
#include "game/persistence/save_record_store.h"
#include "game/persistence/save_snapshot.h"
#include "game/persistence/save_worker_protocol.h"

namespace qwib {

namespace {

SaveWorkerPutReply putRefusal(const std::exception_ptr& error) {
  SaveWorkerPutReply out;
  out.result = SaveWorkerPutResult::Refused;
  // This text stands when there is no exception, when its type is unknown, or when a
  // std::exception carries an empty text.
  out.error = "indexeddb_transaction_failed";
  try {
    if (error) std::rethrow_exception(error);
  } catch (const StorageFailure& f) {
    out.quota = f.isQuota();
    out.error = f.what();
  } catch (const std::exception& e) {
    if (*e.what()) out.error = e.what();
  } catch (...) {
  }
  return out;
}

}  // namespace

void SaveWorker::handle(std::string_view message, Reply reply) {
  if (auto request = readSaveWorkerPut(message)) {
    // Only the text this worker holds is put, and only whole: anything else is the page's to put.
    if (held_.empty() || held_.size() != request->textSize || !db_ || !db_->available()) {
      reply(encodeSaveWorkerPutReply({}));
      return;
    }
    put(std::move(request->recordShellJson), std::move(reply));
    return;
  }
  SerializedSave made;
  // Cleared before the work, and `made` is filled only on success, so a failed serialization
  // leaves no older text that a put could match.
  held_.clear();
  std::string answer = handleSaveWorkerMessage(message, &made);
  held_ = std::move(made.encoded);
  reply(std::move(answer));
}

void SaveWorker::withDatabase(std::function<void(std::optional<RecordDb::Handle>)> then) {
  if (database_) {
    then(database_);
    return;
  }
  Pending<RecordDb::Handle> opening;
  try {
    opening = db_->open(kSaveRecordDatabase, 1, kSaveRecordObjectStore);
  } catch (...) {
    then(std::nullopt);
    return;
  }
  opening.onSettled([this, then = std::move(then)](const Pending<RecordDb::Handle>& r) {
    if (r.isResolved() && !database_) database_ = r.value();
    then(r.isResolved() ? database_ : std::nullopt);
  });
}

void SaveWorker::put(std::string record, Reply reply) {
  withDatabase([this, record = std::move(record), reply = std::move(reply)](std::optional<RecordDb::Handle> db) {
    if (!db) {
      reply(encodeSaveWorkerPutReply({}));
      return;
    }
    Pending<Done> stored;
    try {
      stored = db_->putWithText(*db, kSaveRecordObjectStore, record, "payload", held_);
    } catch (...) {
      // A throw from the call becomes a rejected Pending, so both kinds of failure end in the one
      // handler below.
      stored = Pending<Done>::rejected(std::current_exception());
    }
    stored.onSettled([this, reply](const Pending<Done>& r) {
      if (r.isResolved()) {
        reply(encodeSaveWorkerPutReply({SaveWorkerPutResult::Stored}));
        return;
      }
      // A connection that failed is opened afresh next time.
      if (database_) db_->close(*database_);
      database_.reset();
      reply(encodeSaveWorkerPutReply(putRefusal(r.error())));
    });
  });
}

}  // namespace qwib
