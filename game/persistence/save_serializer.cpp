/*
 * Runs one request at a time, a serialization or a put, against a single worker started on demand.
 * Each request arms a timer, and a reply, a failure or a cancel empties pending_ before the caller
 * hears the outcome, so a callback may start the next request. held_ mirrors the text of the last
 * good reply and decides whether a put may be sent. Failures also end the worker and set how many
 * requests are declined next.
 */
#include "game/persistence/save_serializer.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "game/base/json_text_writer.h"
#include "game/browser/storage_failure.h"
#include "game/browser/workers.h"
#include "game/persistence/save_timeouts.h"
#include "game/persistence/save_worker_protocol.h"

namespace qwib {

SaveSerializer::SaveSerializer(Workers* workers, SaveTimeouts& timeouts) : workers_(workers), timeouts_(timeouts) {}

SaveSerializer::~SaveSerializer() {
  if (pending_.active) timeouts_.clearTimeout(pending_.timer);
  if (worker_ != 0) workers_->terminate(worker_);
  // A put still out is the store's to finish; the store outlives the serializer.
  if (pending_.put) pending_.put->resolve(false);
}

void SaveSerializer::arm() {
  pending_.active = true;
  pending_.timer = timeouts_.setTimeout(kTimeoutMs, [this] {
    // This timer has fired, so its id is zeroed and cancel does not clear it again.
    pending_.timer = 0;
    fail("save_worker_timeout");
  });
}

bool SaveSerializer::ensureWorker() {
  if (worker_ != 0) return true;
  WorkerEvents events;
  events.onMessage = [this](std::string message) { onMessage(std::move(message)); };
  events.onError = [this] { fail("save_worker_failed"); };
  events.onMessageError = [this] { fail("save_worker_message_failed"); };
  worker_ = workers_->start(kSaveWorkerScript, std::move(events));
  // A worker that does not start counts as a failure too, so the following requests are declined
  // without another attempt.
  if (worker_ == 0) rest();
  return worker_ != 0;
}

bool SaveSerializer::serialize(const Json& state, Resolve onDone, Reject onFail) {
  return serialize([&state](JsonTextWriter& w) { w.json(state); }, std::move(onDone), std::move(onFail));
}

bool SaveSerializer::serialize(const SaveValueWriter& writeState, Resolve onDone, Reject onFail) {
  if (workers_ == nullptr || !workers_->supported() || pending_.active) return false;
  if (restRequests_ > 0) {
    --restRequests_;
    return false;
  }
  if (!ensureWorker()) return false;
  // The worker drops its text as the new request comes in.
  held_.clear();
  pending_.onDone = std::move(onDone);
  pending_.onFail = std::move(onFail);
  arm();
  bool posted = false;
  try {
    posted = workers_->post(worker_, encodeSaveWorkerRequest(writeState));
  } catch (const std::exception&) {
  }
  if (!posted) {
    // The request is dropped now; its rejection still arrives later, like any other.
    Reject reject = std::move(pending_.onFail);
    // A moved-from std::function has an unspecified state, so it is emptied by hand; otherwise
    // fail could call it here, before serialize returns.
    pending_.onFail = nullptr;
    fail("save_worker_snapshot_failed");
    timeouts_.setTimeout(0, [reject = std::move(reject)] {
      if (reject) reject("save_worker_snapshot_failed");
    });
  }
  return true;
}

Pending<bool> SaveSerializer::putRecord(std::string_view recordJson, std::string_view payload) {
  // Only the payload's size is posted, so the text held by the worker must equal the payload
  // exactly.
  if (pending_.active || worker_ == 0 || held_.empty() || held_ != payload) return Pending<bool>::resolved(false);
  Pending<bool> answer;
  pending_.put = answer;
  arm();
  bool posted = false;
  try {
    posted = workers_->post(worker_, encodeSaveWorkerPut(recordJson, payload.size()));
  } catch (const std::exception&) {
  }
  if (!posted) {
    // Answered later, like any other reply; the store puts the record itself.
    pending_.put.reset();
    fail("save_worker_snapshot_failed");
    timeouts_.setTimeout(0, [answer]() mutable { answer.resolve(false); });
  }
  return answer;
}

void SaveSerializer::onPutReply(const std::string& message) {
  auto reply = readSaveWorkerPutReply(message);
  if (!reply) return fail("save_worker_message_failed");
  timeouts_.clearTimeout(pending_.timer);
  Pending<bool> answer = *pending_.put;
  pending_ = Request{};
  switch (reply->result) {
    case SaveWorkerPutResult::Stored:
      answer.resolve(true);
      break;
    case SaveWorkerPutResult::NotTaken:
      // Without a held text, further puts are answered false at once, until a new serialization
      // succeeds.
      held_.clear();
      answer.resolve(false);
      break;
    case SaveWorkerPutResult::Refused:
      // A refused put keeps the worker and held_ and starts no rest; the caller gets the error as
      // an exception.
      answer.reject(std::make_exception_ptr(
          StorageFailure(reply->error, reply->quota ? StorageFailureKind::Quota : StorageFailureKind::Other)));
      break;
  }
}

void SaveSerializer::onMessage(std::string message) {
  if (!pending_.active) return;  // a late reply: its request was settled already
  if (pending_.put) return onPutReply(message);
  const double readAt = nowMs_ ? nowMs_() : 0;
  auto reply = readSaveWorkerReply(message);
  message = std::string();
  if (reply && nowMs_) reply->save.replyReadMs = nowMs_() - readAt;
  if (!reply) return fail("save_worker_message_failed");
  // An error the worker reports itself is handled like a crash: the worker ends and a rest begins.
  if (reply->error) return fail(*reply->error);
  timeouts_.clearTimeout(pending_.timer);
  failuresInARow_ = 0;
  // Copied before the save is moved out to the caller below.
  held_ = reply->save.encoded;
  Resolve done = std::move(pending_.onDone);
  pending_ = Request{};
  if (done) done(std::move(reply->save));
}

void SaveSerializer::rest() {
  // The third failure in a row gives 1 << 2 = 4 declined requests, and from the sixth on it is 32.
  // The inner cap keeps the shift within int.
  restRequests_ = std::min(1 << std::min(failuresInARow_, 30), kMaxRestRequests);
  ++failuresInARow_;
}

void SaveSerializer::fail(const std::string& reason) {
  // The rest is set before cancel runs the rejection, so a callback that asks again at once is
  // declined.
  rest();
  cancel(reason);
}

void SaveSerializer::cancel(const std::string& reason) {
  if (worker_ != 0) {
    workers_->terminate(worker_);
    worker_ = 0;
  }
  // The text is lost with the worker, so this happens even when no request is pending.
  held_.clear();
  if (!pending_.active) return;
  if (pending_.timer != 0) timeouts_.clearTimeout(pending_.timer);
  std::optional<Pending<bool>> put = std::move(pending_.put);
  Reject reject = std::move(pending_.onFail);
  pending_ = Request{};
  if (put) {
    put->resolve(false);
    return;
  }
  if (reject) reject(reason);
}

}  // namespace qwib
