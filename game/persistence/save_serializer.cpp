#include "game/persistence/save_serializer.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "game/base/json_text_writer.h"
#include "game/browser/workers.h"
#include "game/persistence/save_timeouts.h"
#include "game/persistence/save_worker_protocol.h"

namespace qwib {

SaveSerializer::SaveSerializer(Workers* workers, SaveTimeouts& timeouts) : workers_(workers), timeouts_(timeouts) {}

SaveSerializer::~SaveSerializer() {
  if (pending_.active) timeouts_.clearTimeout(pending_.timer);
  if (worker_ != 0) workers_->terminate(worker_);
}

bool SaveSerializer::ensureWorker() {
  if (worker_ != 0) return true;
  WorkerEvents events;
  events.onMessage = [this](std::string message) { onMessage(std::move(message)); };
  events.onError = [this] { fail("save_worker_failed"); };
  events.onMessageError = [this] { fail("save_worker_message_failed"); };
  worker_ = workers_->start(kSaveWorkerScript, std::move(events));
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
  pending_.active = true;
  pending_.onDone = std::move(onDone);
  pending_.onFail = std::move(onFail);
  pending_.timer = timeouts_.setTimeout(kTimeoutMs, [this] {
    pending_.timer = 0;
    fail("save_worker_timeout");
  });
  bool posted = false;
  try {
    posted = workers_->post(worker_, encodeSaveWorkerRequest(writeState));
  } catch (const std::exception&) {
  }
  if (!posted) {
    // The request is dropped now; its rejection still arrives later, like any other.
    Reject reject = std::move(pending_.onFail);
    pending_.onFail = nullptr;
    fail("save_worker_snapshot_failed");
    timeouts_.setTimeout(0, [reject = std::move(reject)] {
      if (reject) reject("save_worker_snapshot_failed");
    });
  }
  return true;
}

void SaveSerializer::onMessage(std::string message) {
  if (!pending_.active) return;  // a late reply: its request was settled already
  const double readAt = nowMs_ ? nowMs_() : 0;
  auto reply = readSaveWorkerReply(message);
  message = std::string();
  if (reply && nowMs_) reply->save.replyReadMs = nowMs_() - readAt;
  if (!reply) return fail("save_worker_message_failed");
  if (reply->error) return fail(*reply->error);
  timeouts_.clearTimeout(pending_.timer);
  failuresInARow_ = 0;
  Resolve done = std::move(pending_.onDone);
  pending_ = Pending{};
  if (done) done(std::move(reply->save));
}

void SaveSerializer::rest() {
  restRequests_ = std::min(1 << std::min(failuresInARow_, 30), kMaxRestRequests);
  ++failuresInARow_;
}

void SaveSerializer::fail(const std::string& reason) {
  rest();
  cancel(reason);
}

void SaveSerializer::cancel(const std::string& reason) {
  if (worker_ != 0) {
    workers_->terminate(worker_);
    worker_ = 0;
  }
  if (!pending_.active) return;
  if (pending_.timer != 0) timeouts_.clearTimeout(pending_.timer);
  Reject reject = std::move(pending_.onFail);
  pending_ = Pending{};
  if (reject) reject(reason);
}

}  // namespace qwib
