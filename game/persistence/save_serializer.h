#pragma once
// SaveSerializer: audit, JSON and save text of a state in a Web Worker, so a big
// save does not stall the page. The page only copies the state into a message.
// After a failure it rests: the next requests are declined and serialized on the
// main thread (serializeSaveSnapshot) by the caller, then a fresh worker is tried.
// The rest doubles with each failure in a row (1, 2, 4 … requests, at most
// kMaxRestRequests) and a served request ends the run.
#include <functional>
#include <string>

#include "game/base/json.h"
#include "game/persistence/save_snapshot.h"

namespace qwib {

class SaveTimeouts;
class Workers;

class SaveSerializer {
 public:
  static constexpr double kTimeoutMs = 8000;
  static constexpr const char* kCancelled = "save_serialization_cancelled";
  static constexpr int kMaxRestRequests = 32;

  using Resolve = std::function<void(SerializedSave)>;
  using Reject = std::function<void(const std::string& reason)>;

  // `workers` may be null (a platform without Web Workers).
  SaveSerializer(Workers* workers, SaveTimeouts& timeouts);
  ~SaveSerializer();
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

  // Ends the worker (the next request starts a fresh one) and fails the pending
  // request with `reason`. A plain cancel is no failure: no rest follows.
  void cancel(const std::string& reason = kCancelled);

  // The page's monotonic clock, for the time spent reading a reply (SerializedSave::replyReadMs).
  void setClock(std::function<double()> nowMs) { nowMs_ = std::move(nowMs); }

  // Whether the next request is declined.
  bool resting() const { return restRequests_ > 0; }
  bool pending() const { return pending_.active; }
  bool hasWorker() const { return worker_ != 0; }

 private:
  struct Pending {
    bool active = false;
    int timer = 0;
    Resolve onDone;
    Reject onFail;
  };

  void rest();
  void fail(const std::string& reason);
  void onMessage(std::string message);
  bool ensureWorker();

  Workers* workers_;
  SaveTimeouts& timeouts_;
  int worker_ = 0;
  int failuresInARow_ = 0;
  int restRequests_ = 0;  // requests still to decline
  Pending pending_;
  std::function<double()> nowMs_;
};

}  // namespace qwib
