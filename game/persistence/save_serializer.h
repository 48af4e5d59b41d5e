#pragma once
// SaveSerializer: audit, JSON and save text of a state in a Web Worker, so a big
// save does not stall the page. The page only copies the state into a message.
// After a failure it rests: the next requests are declined and serialized on the
// main thread (serializeSaveSnapshot) by the caller, then a fresh worker is tried.
// The rest doubles with each failure in a row (1, 2, 4 … requests, at most
// kMaxRestRequests) and a served request ends the run.
// The worker keeps the save text it made last; the record store has it put into IndexedDB
// from there (putRecord), so the copy costs the page only a small message.
#include <functional>
#include <optional>
#include <string>

#include "game/base/json.h"
#include "game/base/pending.h"
#include "game/persistence/save_record_store.h"
#include "game/persistence/save_snapshot.h"

namespace qwib {

class SaveTimeouts;
class Workers;

class SaveSerializer final : public SaveRecordCopier {
 public:
  static constexpr double kTimeoutMs = 8000;
  static constexpr const char* kCancelled = "save_serialization_cancelled";
  static constexpr int kMaxRestRequests = 32;

  using Resolve = std::function<void(SerializedSave)>;
  using Reject = std::function<void(const std::string& reason)>;

  // `workers` may be null (a platform without Web Workers).
  SaveSerializer(Workers* workers, SaveTimeouts& timeouts);
  ~SaveSerializer() override;
  SaveSerializer(const SaveSerializer&) = delete;
  SaveSerializer& operator=(const SaveSerializer&) = delete;

  // Sends a copy of `state` to the worker; exactly one of the callbacks runs later
  // (`onFail` with the reason: "save_worker_timeout", "save_worker_failed",
  // "save_worker_message_failed", "save_worker_snapshot_failed", the worker's own
  // error text, or a cancel's reason). False, with no callback ever, while resting
  // or without workers: the caller serializes on the main thread.
  // One request at a time: a second one before the first settles is refused (false).
  bool serialize(const Json& state, Resolve onDone, Reject onFail);
  // The same for a state written straight to the writer; `writeState` runs before this returns.
  bool serialize(const SaveValueWriter& writeState, Resolve onDone, Reject onFail);

  // SaveRecordCopier: the worker puts the record when `payload` is the text it made last and
  // nothing else is outstanding. A worker that fails on the way (timeout, error event, an
  // unreadable reply) is ended, so its put can no longer land, rests as after any failure,
  // and the answer is false: the store puts the record itself.
  Pending<bool> putRecord(std::string_view recordJson, std::string_view payload) override;

  // Ends the worker (the next request starts a fresh one) and fails the pending
  // request with `reason` (a pending put answers false). A plain cancel is no failure: no rest follows.
  void cancel(const std::string& reason = kCancelled);

  // The page's monotonic clock, for the time spent reading a reply (SerializedSave::replyReadMs).
  void setClock(std::function<double()> nowMs) { nowMs_ = std::move(nowMs); }

  // Whether the next request is declined.
  bool resting() const { return restRequests_ > 0; }
  bool pending() const { return pending_.active; }
  bool hasWorker() const { return worker_ != 0; }
  // The save text the worker holds, as far as the page knows (empty: none).
  const std::string& heldText() const { return held_; }

 private:
  struct Request {
    bool active = false;
    int timer = 0;
    Resolve onDone;
    Reject onFail;
    std::optional<Pending<bool>> put;  // set: the request is a put
  };

  void rest();
  void fail(const std::string& reason);
  void onMessage(std::string message);
  void onPutReply(const std::string& message);
  void arm();
  bool ensureWorker();

  Workers* workers_;
  SaveTimeouts& timeouts_;
  int worker_ = 0;
  int failuresInARow_ = 0;
  int restRequests_ = 0;  // requests still to decline
  Request pending_;
  std::string held_;
  std::function<double()> nowMs_;
};

}  // namespace qwib
