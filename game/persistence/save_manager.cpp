/*
 * Keeps the newest unsaved state of each namespace and writes it out at a limited rate. A queued
 * state becomes text, through the worker callback or on this thread, and is then committed as a
 * row of storage steps that ends with the primary write through the provider. Since timers, worker
 * and provider may answer late, their callbacks compare a liveness token or a generation number
 * before acting. A recorded error holds back further writes until something clears it, as
 * flushAsync does at its start. Pausing stops new saves from being queued, while a flush still
 * writes what is already there.
 */
#include "game/persistence/save_manager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/base/js_text.h"
#include "game/base/json_text_writer.h"
#include "game/base/stable_order.h"
#include "game/persistence/persistable_state.h"
#include "game/persistence/save_backup_storage.h"
#include "game/persistence/save_error.h"
#include "game/persistence/save_text.h"
#include "game/persistence/save_timeouts.h"

namespace qwib {

namespace {

constexpr std::string_view kDefaultNamespace = "qwib_save";
constexpr std::string_view kNonFinite = "(non-finite)";
constexpr const char* kSerializationCancelled = "save_serialization_cancelled";

std::string namespaceOf(const std::optional<WriteContext>& context) {
  // No context and an empty namespace share one queue slot under the default name.
  if (!context || context->namespaceKey.empty()) return std::string(kDefaultNamespace);
  return context->namespaceKey;
}

std::string suffixed(std::string_view base, std::string_view suffix) {
  std::string key(base);
  key += suffix;
  return key;
}

// Non-finite numbers as {"o": the number as text}, so the record stays JSON.
Json markNonFinite(const Json& value) {
  // Only floating-point values can be NaN or infinite, so integers fall through to the last
  // return.
  if (value.is_number_float()) {
    const double v = value.get<double>();
    if (!std::isfinite(v)) return Json{{"o", js::numberToString(v)}};
    return value;
  }
  if (value.is_object()) {
    Json out = Json::object();
    for (const auto& [key, member] : value.items()) out[key] = markNonFinite(member);
    return out;
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& element : value) out.push_back(markNonFinite(element));
    return out;
  }
  return value;
}

// The namespace part of a derived backup key: what follows the base names.
std::string derivedKeySuffix(const std::string& key) {
  // The key must begin with one of the two base names, which derivedBackupStages checks before
  // calling.
  if (key.starts_with(kUnsafeRecoveryKey)) return key.substr(kUnsafeRecoveryKey.size());
  std::string rest = key.substr(kSafeBackupKey.size());
  if (rest.starts_with("_rotation_at")) return rest.substr(12);
  // "_1_abc" gives "_abc", the same as "_abc" from the unnumbered key, so both land in one group.
  // "_12" is kept whole, because its third character is no "_".
  if ((rest.starts_with("_1") || rest.starts_with("_2")) && (rest.size() == 2 || rest[2] == '_')) return rest.substr(2);
  return rest;
}

double parseStamp(const std::string& text) {
  const Json parsed = readJsonText(text);
  // Unreadable text becomes 0, which rotationSteps treats as no stamp at all.
  return parsed.is_number() ? parsed.get<double>() : 0;
}

double recordAge(const std::optional<std::string>& text) {
  if (!text) return 0;
  const Json parsed = readJsonText(*text);
  // A bare number is a rotation stamp; a backup record carries its time in capturedAt. Anything
  // else gets age 0 and so sorts as the oldest.
  if (parsed.is_number()) return parsed.get<double>();
  if (parsed.is_object() && parsed.contains("capturedAt") && parsed["capturedAt"].is_number())
    return parsed["capturedAt"].get<double>();
  return 0;
}

}  // namespace

// What the attempts of one primary write share. `result` settles once for all of them, however
// often the provider is asked.
struct SaveManager::PrimaryWrite {
  std::optional<WriteContext> context;
  std::string text;
  bool stagesBuilt = false;
  // Sets of backup keys that may be deleted to make room, the next one at the back. They are
  // gathered at the first quota refusal, so a write that fits never lists the storage.
  std::vector<std::vector<std::string>> stages;
  Pending<Done> result;
};

SaveManager::SaveManager(std::function<Json()> createDefaultState, SaveProvider& provider, SaveManagerEnv env)
    : createDefaultState_(std::move(createDefaultState)), provider_(provider), env_(std::move(env)) {
  // The provider is held by reference and may outlive the manager, so its callback tests this
  // token before using `this`.
  std::weak_ptr<bool> alive = alive_;
  provider_.onWriteInvalidated([this, alive] {
    if (alive.lock()) invalidateWrites();
  });
  armBackgroundFlush();
}

SaveManager::~SaveManager() {
  *alive_ = false;
  // The write timer's and background timer's callbacks test no token, so cancelling them here is
  // what keeps them from running on a destroyed manager.
  clearTimer();
  if (commitStepTimer_ && env_.timeouts) env_.timeouts->clearTimeout(commitStepTimer_);
  if (backgroundTimer_ && env_.timeouts) env_.timeouts->clearTimeout(backgroundTimer_);
}

void SaveManager::armBackgroundFlush() {
  if (!env_.backgroundFlush || !env_.timeouts) return;
  // A one-shot timer that arms itself again after each run, so two background flushes are never
  // armed together.
  backgroundTimer_ = env_.timeouts->setTimeout(safetyAutoFlushIntervalMs, [this] {
    backgroundTimer_ = 0;
    flushLifecycle("background");
    armBackgroundFlush();
  });
}

// ---- queueing -------------------------------------------------------------------------------------------

void SaveManager::save(const Json& state) {
  // The source holds its own copy, so later changes to the caller's state do not reach this write.
  save(StateSource([state] { return state; }));
}

void SaveManager::save(StateSource live) {
  // A save dropped here records no error.
  if (writesInvalidated_ || persistencePaused_ || readOnly_) return;
  queue(std::move(live));
}

void SaveManager::save(LiveSaveState live) {
  if (writesInvalidated_ || persistencePaused_ || readOnly_) return;
  queue(std::move(live.tree), std::move(live.persistableText));
}

void SaveManager::queue(StateSource state, SaveValueWriter persistableText) {
  std::optional<WriteContext> context;
  try {
    // The context is taken at save time and travels with the entry, so the write goes to the
    // namespace that was current when the state was saved.
    context = provider_.captureWriteContext(kSaveStorageKey);
  } catch (...) {
    recordFailure(std::current_exception());
    return;
  }
  const std::string ns = namespaceOf(context);
  // The new sequence number lets completeWrite tell whether the entry it finished is still the
  // newest one.
  PendingSave entry{std::move(context), ++saveSequence_, std::move(state), std::move(persistableText), {}};
  auto it = std::find_if(pendingSaves_.begin(), pendingSaves_.end(), [&](const auto& p) { return p.first == ns; });
  // A newer state takes over its namespace's place in the queue. There is one entry per namespace
  // at most, and several saves between two writes collapse into the last.
  if (it != pendingSaves_.end())
    it->second = std::move(entry);
  else
    pendingSaves_.emplace_back(ns, std::move(entry));
  notify();
  scheduleWrite();
}

void SaveManager::scheduleWrite() {
  // Nothing is lost by returning while a write is in flight, since its settling calls this method
  // again.
  if (saveWriteInFlight_ || pendingSaves_.empty() || saveWriteTimer_ || persistenceError_ || !env_.timeouts) return;
  const double elapsed = env_.nowMs() - lastWriteAt_;
  // A clock set back must not hold writes for longer than the interval.
  const double delay = elapsed < 0 ? writeMinIntervalMs : std::max(0.0, writeMinIntervalMs - elapsed);
  saveWriteTimer_ = env_.timeouts->setTimeout(delay, [this] {
    // The id is cleared first because startNextWrite may need scheduleWrite, which refuses while a
    // timer is set.
    saveWriteTimer_ = 0;
    startNextWrite(false);
  });
}

void SaveManager::clearTimer() {
  if (saveWriteTimer_ && env_.timeouts) env_.timeouts->clearTimeout(saveWriteTimer_);
  saveWriteTimer_ = 0;
}

void SaveManager::cancelWorkerRequest() {
  // Answers and completions that belong to the old generation are ignored from here on. The queue
  // entry stays, so the same state can be written again.
  ++serializationGeneration_;
  if (serializationPending_ && env_.cancelWorker) env_.cancelWorker();
  serializationPending_ = false;
  saveWriteInFlight_.reset();
}

void SaveManager::flush(bool force) { startNextWrite(force); }

void SaveManager::startNextWrite(bool force) {
  // With an error on record even a forced write does nothing; flushAsync clears the error before
  // it gets here.
  if (persistenceError_) return;
  if (force) {
    // A write cut between its tasks is finished first, so the backups it began to move are whole.
    finishCommitSteps();
    // This must follow the steps above: raising the generation first would make their own
    // completion count as stale, and the entry just written would stay in the queue.
    cancelWorkerRequest();
    clearTimer();
  }
  if (saveWriteInFlight_ || pendingSaves_.empty()) return;
  // Copied, because the entry may be replaced or erased before the write settles.
  const std::string ns = pendingSaves_.front().first;
  const std::uint64_t sequence = pendingSaves_.front().second.sequence;
  const double elapsed = env_.nowMs() - lastWriteAt_;
  // A negative elapsed time, from a clock set back, lets the write go ahead. scheduleWrite has
  // already waited one full interval in that case, and refusing here too would put the write off
  // until the clock caught up.
  if (!force && elapsed >= 0 && elapsed < writeMinIntervalMs) {
    scheduleWrite();
    return;
  }
  Pending<Done> write;
  try {
    // A forced write uses neither worker nor timers: it is serialized and all its storage steps
    // run before this call returns, which an unloading page depends on.
    write = persist(ns, !force, !force);
  } catch (...) {
    recordFailure(std::current_exception());
    return;
  }
  // Stored before the handler is attached, because a result that has already settled calls the
  // handler at once. The other way round, a finished write would stay marked as in flight.
  saveWriteInFlight_ = write;
  const int generation = serializationGeneration_;
  std::weak_ptr<bool> alive = alive_;
  write.onSettled([this, alive, generation, ns, sequence](const Pending<Done>& done) {
    // A cancelled write must neither clear the in-flight mark of its successor nor record its own
    // error.
    if (!alive.lock() || generation != serializationGeneration_) return;
    saveWriteInFlight_.reset();
    if (done.isResolved())
      completeWrite(ns, sequence);
    else
      recordFailure(done.error());
    scheduleWrite();
  });
}

Pending<Done> SaveManager::persist(const std::string& ns, bool useWorker, bool staged) {
  auto it = std::find_if(pendingSaves_.begin(), pendingSaves_.end(), [&](const auto& p) { return p.first == ns; });
  if (it == pendingSaves_.end()) throw SaveError("save_pending_dropped");
  // The persistable form: written straight from the live state when the source can, else built
  // as a tree here. The tree of a straight source is only needed for a refused state's record.
  std::function<Json()> persistable;
  SaveValueWriter writeState;
  std::shared_ptr<const Json> withBackup;
  if (it->second.persistableText) {
    writeState = it->second.persistableText;
    // Called only when commit refuses the text, so a live source then gives the state of that
    // later moment.
    persistable = [tree = it->second.state] { return createPersistableState(tree()); };
  } else {
    auto built = std::make_shared<const Json>(createPersistableState(it->second.state()));
    // Only the text to be written gets the expedition backup; the tree kept for a refused state's
    // record goes without it.
    withBackup = std::make_shared<const Json>(withExpeditionBackup(*built));
    persistable = [built] { return *built; };
    writeState = [withBackup](JsonTextWriter& w) { w.json(*withBackup); };
  }
  const double snapshotAt = perfNow();
  if (useWorker && env_.serializeInWorker) {
    Pending<Done> result;
    // Remembered at posting time, so an answer that comes after a cancel can be recognised.
    const int generation = serializationGeneration_;
    std::weak_ptr<bool> alive = alive_;
    // The caller already holds `result`, so the outcome of the later commit is passed on into it.
    auto forward = [result](const Pending<Done>& inner) {
      Pending<Done> out = result;
      if (inner.isResolved())
        out.resolve({});
      else
        out.reject(inner.error());
    };
    const bool started = env_.serializeInWorker(
        writeState,
        [this, alive, generation, ns, persistable, result, forward](SerializedSave r) {
          Pending<Done> out = result;
          // A stale answer is dropped; its request still settles, so a flush waiting on it goes on.
          if (!alive.lock() || generation != serializationGeneration_) {
            out.reject(std::make_exception_ptr(SaveError(kSerializationCancelled)));
            return;
          }
          serializationPending_ = false;
          timings_.roundTripMs = perfNow() - postedAt_;
          timings_.workerMs = r.durationMs;
          timings_.replyMs = r.replyReadMs;
          try {
            commit(ns, r, persistable, true).onSettled(forward);
          } catch (...) {
            out.reject(std::current_exception());
          }
        },
        [this, alive, generation, ns, result, forward](const std::string&) {
          Pending<Done> out = result;
          if (!alive.lock() || generation != serializationGeneration_) {
            out.reject(std::make_exception_ptr(SaveError(kSerializationCancelled)));
            return;
          }
          serializationPending_ = false;
          // The serializer rests after a failure: this write completes on the main thread.
          try {
            // With useWorker false a failed worker is not asked again for this write. The entry is
            // looked up anew, so a newer state queued meanwhile is the one serialized.
            persist(ns, false, true).onSettled(forward);
          } catch (...) {
            out.reject(std::current_exception());
          }
        });
    // A worker that did not take the job leaves `started` false, and the text is then made on this
    // thread below.
    if (started) {
      serializationPending_ = true;
      postedAt_ = perfNow();
      timings_ = SaveWriteTimings{true, postedAt_ - snapshotAt};
      return result;
    }
  }
  SerializedSave r = serializeSaveSnapshotFrom(writeState);
  timings_ = SaveWriteTimings{false, perfNow() - snapshotAt};
  return commit(ns, r, persistable, staged);
}

// The commit's storage writes (the backups' seed, the rotation's steps, the primary save) run in
// this order, at once or one a task. A page closed between two tasks leaves what a write refused
// there leaves: the primary save is written last, so it holds the old save or the new one.
Pending<Done> SaveManager::commit(const std::string& ns, const SerializedSave& r,
                                  const std::function<Json()>& persistable, bool staged) {
  // Whatever refuses the text throws before a step is queued. The primary save and the backups
  // then stay as they were, and only the recovery record may have been written.
  if (writesInvalidated_) throw SaveError("save_snapshot_requires_reload");
  timings_.storageMs = 0;
  timings_.commitMs = 0;
  // The commit's first part; a refused state is reported here, the rest once its last step ran.
  struct Refused {
    SaveManager& m;
    double at;
    bool committed = false;
    ~Refused() {
      if (committed) return;
      m.timings_.commitMs += m.perfNow() - at;
      m.reportTimings();
    }
  } refused{*this, perfNow()};
  auto it = std::find_if(pendingSaves_.begin(), pendingSaves_.end(), [&](const auto& p) { return p.first == ns; });
  // Dropped meanwhile (a reset): nothing of it may be written.
  if (it == pendingSaves_.end()) throw SaveError("save_pending_dropped");
  PendingSave& pending = it->second;
  // This pointer reaches into the queue entry, which may be replaced or erased before a later step
  // runs. Steps that need the context therefore hold a copy of it.
  const WriteContext* context = pending.context ? &*pending.context : nullptr;

  std::vector<std::string> unsafe;
  // Only entries ending in the marker refuse the state; other entries of unsafePaths do not stop
  // the write.
  for (const std::string& entry : r.unsafePaths)
    if (entry.size() >= kNonFinite.size() &&
        entry.compare(entry.size() - kNonFinite.size(), kNonFinite.size(), kNonFinite) == 0)
      unsafe.push_back(entry);
  if (!unsafe.empty()) {
    writeUnsafeRecovery("save", persistable(), unsafe, context);
    std::string message = "save_contains_non_finite_numbers:";
    // The message names the first 12 paths at most, while the recovery record holds them all.
    for (size_t i = 0; i < unsafe.size() && i < 12; ++i) message += (i ? "," : "") + unsafe[i];
    throw SaveError(message);
  }
  auto write = std::make_shared<PrimaryWrite>();
  write->context = pending.context;
  write->text = r.encoded;
  std::vector<std::function<void()>> steps;
  if (env_.storage && !recoveryBackupsDisabled_.count(ns) && !backupsSeeded_.count(ns))
    steps.push_back([this, ns, context = write->context] { seedSafeBackups(ns, context ? &*context : nullptr); });
  for (auto& step : rotationSteps(ns, context, r.json)) steps.push_back(std::move(step));
  steps.push_back([this, write] { attemptPrimaryWrite(write); });
  pending.persistedPayload = r.encoded;
  // Kept apart from the queue entry, which a newer save may replace before completeWrite asks for
  // the text that was written.
  committedPayloads_[ns] = r.encoded;

  commitSteps_.assign(std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
  // Held so that dropCommitSteps can reject the write and its waiters are not left hanging.
  commitResult_ = write->result;
  // Set before any step runs. From here the last step reports the timings, and the guard would
  // otherwise add the steps' time a second time.
  refused.committed = true;
  timings_.commitMs += perfNow() - refused.at;
  if (staged && env_.timeouts)
    scheduleCommitStep();
  else
    finishCommitSteps();
  return write->result;
}

void SaveManager::reportTimings() {
  if (env_.onWriteTimings) env_.onWriteTimings(timings_);
}

void SaveManager::scheduleCommitStep() {
  std::weak_ptr<bool> alive = alive_;
  commitStepTimer_ = env_.timeouts->setTimeout(0, [this, alive] {
    if (!alive.lock()) return;
    // Cleared before the step, which may start another write that sets a timer of its own.
    commitStepTimer_ = 0;
    runCommitStep();
    // The last step may have started the next write, with steps of its own.
    if (!commitSteps_.empty() && !commitStepTimer_) scheduleCommitStep();
  });
}

void SaveManager::runCommitStep() {
  // Taken off the queue before it runs. The last step can settle the write and so start another,
  // which refills the queue; popping afterwards would then remove a step of the new write.
  std::function<void()> step = std::move(commitSteps_.front());
  commitSteps_.pop_front();
  const bool last = commitSteps_.empty();
  // The last step is the primary write, which settles its own result. Resetting after the step
  // could wipe the result of a write started inside it.
  if (last) commitResult_.reset();
  const double at = perfNow();
  step();
  timings_.commitMs += perfNow() - at;
  if (last) reportTimings();
}

void SaveManager::finishCommitSteps() {
  // The timer is no longer needed, as the remaining steps all run within this call.
  if (commitStepTimer_ && env_.timeouts) env_.timeouts->clearTimeout(commitStepTimer_);
  commitStepTimer_ = 0;
  while (!commitSteps_.empty()) runCommitStep();
}

// What is left of the write is never done: it ends as a page closed there would.
void SaveManager::dropCommitSteps() {
  if (commitStepTimer_ && env_.timeouts) env_.timeouts->clearTimeout(commitStepTimer_);
  commitStepTimer_ = 0;
  commitSteps_.clear();
  std::optional<Pending<Done>> result = std::move(commitResult_);
  // Moving from an optional leaves it engaged, so it is emptied by hand, and before the reject,
  // whose waiters may run at once.
  commitResult_.reset();
  if (result) result->reject(std::make_exception_ptr(SaveError("save_write_cancelled")));
}

// Asks the provider to write, and after a quota refusal deletes one stage of backups and tries
// again. Each retry uses up a stage, so the chain ends: with two stages there are three attempts
// at most.
void SaveManager::attemptPrimaryWrite(std::shared_ptr<PrimaryWrite> write) {
  Pending<Done> attempt;
  const double writeAt = perfNow();
  try {
    attempt = provider_.write(kSaveStorageKey, write->text, write->context ? &*write->context : nullptr);
  } catch (...) {
    // A throw becomes a rejected result, so both kinds of failure go through the one handler
    // below.
    attempt = Pending<Done>::rejected(std::current_exception());
  }
  // Added up, since each retry calls the provider again.
  timings_.storageMs += perfNow() - writeAt;
  std::weak_ptr<bool> alive = alive_;
  attempt.onSettled([this, alive, write](const Pending<Done>& done) {
    Pending<Done> result = write->result;
    if (done.isResolved()) {
      result.resolve({});
      return;
    }
    // Freeing space helps only against a quota error; any other error goes straight to the
    // waiters.
    if (!alive.lock() || !isQuotaError(done.error()) || !env_.storage) {
      result.reject(done.error());
      return;
    }
    if (!write->stagesBuilt) {
      write->stagesBuilt = true;
      write->stages = derivedBackupStages(write->context ? &*write->context : nullptr);
      // Reversed so that pop_back takes the first stage first: this namespace's own backups, then
      // the other groups from the oldest on.
      std::reverse(write->stages.begin(), write->stages.end());
    }
    if (write->stages.empty()) {
      result.reject(done.error());
      return;
    }
    for (const std::string& key : write->stages.back()) env_.storage->remove(key);
    write->stages.pop_back();
    attemptPrimaryWrite(write);
  });
}

void SaveManager::completeWrite(const std::string& ns, std::uint64_t sequence) {
  auto it = std::find_if(pendingSaves_.begin(), pendingSaves_.end(), [&](const auto& p) { return p.first == ns; });
  // The text that was written, also when a newer state has replaced the pending save meanwhile.
  lastPersistedPayloads_[ns] = committedPayloads_[ns];
  // If entry 7 was written while save 8 took its place, the numbers differ and 8 stays queued for
  // the next write.
  if (it != pendingSaves_.end() && it->second.sequence == sequence) pendingSaves_.erase(it);
  // The interval counts from the end of a write, not from its start.
  lastWriteAt_ = env_.nowMs();
  ++writes_;
  persistenceError_.reset();
  notify();
}

void SaveManager::recordFailure(const std::exception_ptr& error) {
  // The entry stays in the queue. scheduleWrite sets no timer while the error stands, so a failing
  // write is not repeated by itself.
  persistenceError_ = classifyPersistenceError(error, env_.nowMs());
  notify();
}

void SaveManager::recordError(std::string code, std::string message) {
  persistenceError_ = PersistenceError{env_.nowMs(), std::move(code), std::move(message)};
  notify();
}

// ---- flushing -------------------------------------------------------------------------------------------

Pending<FlushResult> SaveManager::flushAsync(bool force, const std::string& mode) {
  if (force) clearTimer();
  // Without this a flush after a failure would do nothing, because flushStep and startNextWrite
  // both stop at a recorded error.
  persistenceError_.reset();
  Pending<FlushResult> out;
  flushStep(force, mode, out);
  return out;
}

// Writes the queue's entries one after another. When a write does not settle at once the loop is
// left, and a callback enters this method again with the same `out`.
void SaveManager::flushStep(bool force, const std::string& mode, Pending<FlushResult> out) {
  while (!pendingSaves_.empty() && !persistenceError_) {
    const std::uint64_t first = pendingSaves_.front().second.sequence;
    startNextWrite(force);
    if (saveWriteInFlight_) {
      std::weak_ptr<bool> alive = alive_;
      auto next = [this, alive, force, mode, out] {
        if (alive.lock()) flushStep(force, mode, out);
      };
      if (saveWriteInFlight_->settled()) {
        // Its own waiters are still running further up the stack (a flush entered from inside its
        // settling): waiting on it here would call back at once, again and again. Go on next task.
        if (!env_.timeouts) break;
        env_.timeouts->setTimeout(0, next);
        return;
      }
      saveWriteInFlight_->onSettled([next](const Pending<Done>&) { next(); });
      return;
    }
    // Nothing is in flight and the front entry is unchanged, so no progress was made, for example
    // because an unforced flush came too early. Looping on would spin; the entry is reported as
    // pending instead.
    if (!pendingSaves_.empty() && pendingSaves_.front().second.sequence == first) break;
  }
  finishFlush(mode, out);
}

void SaveManager::finishFlush(const std::string& mode, Pending<FlushResult> out) {
  // After a failed write the provider is not flushed, and the caller gets the error as it stands.
  if (persistenceError_) {
    out.resolve(flushResult());
    return;
  }
  Pending<Done> providerFlush;
  try {
    providerFlush = provider_.flush(mode);
  } catch (...) {
    // A provider flush that throws or is rejected does not fail this result, which speaks for the
    // queue alone. resetToDefault runs a flush of its own where that outcome counts.
    providerFlush = Pending<Done>::resolved({});
  }
  std::weak_ptr<bool> alive = alive_;
  // With the manager gone the waiters still get an answer, a default FlushResult.
  providerFlush.onSettled([this, alive, out](const Pending<Done>&) {
    Pending<FlushResult> result = out;
    if (alive.lock())
      result.resolve(flushResult());
    else
      result.resolve(FlushResult{});
  });
}

FlushResult SaveManager::flushResult() const {
  const int pending = static_cast<int>(pendingSaves_.size());
  // An unforced flush that came too early gives no error, yet ok is false and the pending count is
  // 1 or more.
  return FlushResult{persistenceError_, !persistenceError_ && pending == 0, pending};
}

Pending<FlushResult> SaveManager::flushLifecycle(const std::string& reason) {
  try {
    // Any reason but "background" forces the write, so "exit" and "critical" skip the interval.
    return flushAsync(reason != "background", reason);
  } catch (...) {
    return Pending<FlushResult>::resolved(flushResult());
  }
}

// ---- pausing, transitions, reset ------------------------------------------------------------------------

void SaveManager::suspendAfterRuntimeFailure() {
  // Comes first so that the rejection made by dropCommitSteps below belongs to an old generation
  // and is not recorded as an error.
  cancelWorkerRequest();
  persistencePaused_ = true;
  pendingSaves_.clear();
  clearTimer();
  dropCommitSteps();
  notify();
}

void SaveManager::invalidateWrites() {
  // Once this is set, endPersistenceTransition does not lift the pause and resetToDefault refuses.
  writesInvalidated_ = true;
  suspendAfterRuntimeFailure();
  persistenceError_.reset();
  notify();
}

Pending<FlushResult> SaveManager::beginPersistenceTransition(const std::optional<Json>& state) {
  // Queued before the pause is set, because save drops states while paused.
  if (state && !persistencePaused_ && !readOnly_) save(*state);
  persistencePaused_ = true;
  notify();
  return flushAsync(true);
}

void SaveManager::endPersistenceTransition() {
  if (writesInvalidated_) return;
  persistencePaused_ = false;
  notify();
  // Entries left in the queue during the transition get their timer again.
  scheduleWrite();
}

Pending<FlushResult> SaveManager::resetToDefault() {
  if (writesInvalidated_) {
    recordError("write-failed", "save_snapshot_requires_reload");
    return Pending<FlushResult>::resolved(flushResult());
  }
  // The refusal goes to the caller alone; persistenceError_ is not set by this branch.
  if (!keepUnreadableCopy()) {
    FlushResult refused = flushResult();
    refused.ok = false;
    refused.error = PersistenceError{env_.nowMs(), "write-failed", "save_unreadable_copy_unavailable"};
    return Pending<FlushResult>::resolved(refused);
  }
  // The pause keeps other saves from replacing the default state in the queue. It is still on when
  // the reset ends; endPersistenceTransition lifts it.
  persistencePaused_ = true;
  readOnly_ = false;
  recoveryState_.reset();
  persistenceError_.reset();
  clearTimer();
  // A worker answer that comes in after this finds no entry, and commit throws instead of writing
  // the old state.
  pendingSaves_.clear();
  notify();
  Pending<FlushResult> out;
  std::weak_ptr<bool> alive = alive_;
  // Runs once the write in flight has settled, so the old state cannot land on top of the default
  // one.
  auto afterInFlight = [this, alive, out](const Pending<Done>&) {
    if (!alive.lock()) return;
    // The write in flight may have ended in an error because its entry was cleared above; that is
    // no failure of the reset.
    persistenceError_.reset();
    // Goes to queue directly, as save would drop the state while paused.
    queue(StateSource(createDefaultState_));
    flushAsync(true).onSettled([this, alive, out](const Pending<FlushResult>& flushed) {
      Pending<FlushResult> result = out;
      if (!alive.lock()) return;
      if (!flushed.value().ok) {
        result.resolve(flushed.value());
        return;
      }
      Pending<Done> providerFlush;
      try {
        providerFlush = provider_.flush("critical");
      } catch (...) {
        providerFlush = Pending<Done>::rejected(std::current_exception());
      }
      providerFlush.onSettled([this, alive, result](const Pending<Done>& done) {
        Pending<FlushResult> r = result;
        if (!alive.lock()) return;
        // Here a rejected provider flush does count: it is recorded under its own code, and
        // flushResult then answers with ok false.
        if (done.isRejected()) {
          PersistenceError error = classifyPersistenceError(done.error(), env_.nowMs());
          error.code = "flush-failed";
          persistenceError_ = error;
          notify();
        }
        r.resolve(flushResult());
      });
    });
  };
  if (saveWriteInFlight_)
    saveWriteInFlight_->onSettled(afterInFlight);
  else
    afterInFlight(Pending<Done>::resolved({}));
  return out;
}

bool SaveManager::confirmRecovery(const Json& state) {
  if (!keepUnreadableCopy()) return false;
  // The flag has to fall before save is called below, which drops states while read-only.
  readOnly_ = false;
  recoveryState_.reset();
  persistenceError_.reset();
  notify();
  save(state);
  return true;
}

void SaveManager::markUnreadableCopyDownloaded() {
  if (!recoveryState_) return;
  recoveryState_->unreadableCopyDownloaded = true;
  notify();
}

// ---- status ---------------------------------------------------------------------------------------------

PersistenceStatus SaveManager::getPersistenceStatus() const {
  PersistenceStatus status;
  status.error = persistenceError_;
  status.paused = persistencePaused_;
  status.pendingWrites = static_cast<int>(pendingSaves_.size());
  status.readOnly = readOnly_;
  status.recovery = recoveryState_;
  status.repairedPaths = repairedPaths_;
  return status;
}

std::function<void()> SaveManager::onPersistenceStatusChange(Listener listener) {
  const int id = nextListener_++;
  // Called before it is stored, so a status change raised inside this first call does not reach it
  // again.
  listener(getPersistenceStatus());
  statusListeners_[id] = std::move(listener);
  std::weak_ptr<bool> alive = alive_;
  // The returned function may be called after the manager is gone and then does nothing.
  return [this, alive, id] {
    if (alive.lock()) statusListeners_.erase(id);
  };
}

void SaveManager::notify() {
  // All listeners of a round get this one status, even if an earlier listener changes something.
  const PersistenceStatus status = getPersistenceStatus();
  // A listener may unsubscribe while it runs.
  std::map<int, Listener> listeners = statusListeners_;
  // Running from the copy keeps a listener's function alive while it erases itself. The look into
  // the real map skips one that an earlier listener removed, and one added during the round waits
  // for the next.
  for (auto& [id, listener] : listeners)
    if (statusListeners_.count(id)) listener(status);
}

std::optional<std::string> SaveManager::getLastPersistedPayload() {
  std::optional<WriteContext> context;
  try {
    // The answer is for the namespace the provider is in now; a capture that throws counts as no
    // payload.
    context = provider_.captureWriteContext(kSaveStorageKey);
  } catch (...) {
    return std::nullopt;
  }
  auto it = lastPersistedPayloads_.find(namespaceOf(context));
  if (it == lastPersistedPayloads_.end()) return std::nullopt;
  return it->second;
}

std::string SaveManager::serializeSave(const Json& state) const {
  // Takes the same steps as the tree branch of persist, but stores nothing and leaves the queue
  // alone.
  return encodeSaveText(js::stringify(withExpeditionBackup(createPersistableState(state))));
}

// ---- safe backups ---------------------------------------------------------------------------------------

std::string SaveManager::recoveryKey(std::string_view base, const WriteContext* context) {
  return provider_.getRecoveryKey(base, context);
}

void SaveManager::seedSafeBackups(const std::string& ns, const WriteContext* context) {
  if (!env_.storage || recoveryBackupsDisabled_.count(ns) || backupsSeeded_.count(ns)) return;
  // Marked before the work, so a seed that fails or finds nothing is not tried again at the next
  // write.
  backupsSeeded_.insert(ns);
  const std::string current = recoveryKey(kSafeBackupKey, context);
  const std::string previous = recoveryKey(suffixed(kSafeBackupKey, "_1"), context);
  // A backup in either slot means there is nothing to seed.
  if (env_.storage->has(current) || env_.storage->has(previous)) return;
  std::optional<std::string> primary;
  try {
    SaveRead read = provider_.read(kSaveStorageKey, context);
    // A step cannot wait for a late read, since the primary write that follows replaces the text
    // it would read.
    if (read.isPending()) return;
    primary = std::move(read.text);
  } catch (...) {
    return;
  }
  if (!primary || primary->empty()) return;
  std::optional<Json> state = importSave(*primary);
  if (!state) return;
  Json record = Json::object();
  record["capturedAt"] = env_.nowMs();
  record["state"] = withExpeditionBackup(*state);
  // The save as it stood goes to the "_1" slot, leaving the plain slot for the new state that the
  // rotation writes next. Only a quota refusal turns backups off.
  if (env_.storage->set(previous, js::stringify(record)) == BackupWrite::Quota) recoveryBackupsDisabled_.insert(ns);
}

// The backups move by copies inside the storage, so only the new text crosses from the page. Each step
// leaves every state a finished rotation keeps in some key, and a refused step ends the rotation there:
// going on would overwrite the one copy of a state the refused step failed to move.
std::vector<std::function<void()>> SaveManager::rotationSteps(const std::string& ns, const WriteContext* context,
                                                              const std::string& json) {
  if (!env_.storage || recoveryBackupsDisabled_.count(ns)) return {};
  SaveBackupStorage& storage = *env_.storage;
  // Keys and time are fixed now and captured by value, because `context` need not be valid when
  // the steps run.
  const std::string current = recoveryKey(kSafeBackupKey, context);
  const std::string previous = recoveryKey(suffixed(kSafeBackupKey, "_1"), context);
  const std::string oldest = recoveryKey(suffixed(kSafeBackupKey, "_2"), context);
  const std::string stampKey = recoveryKey(suffixed(kSafeBackupKey, "_rotation_at"), context);
  const double now = env_.nowMs();
  const bool backup = storage.has(current);
  if (backup) {
    const std::optional<std::string> stampText = storage.get(stampKey);
    const double stamp = stampText ? parseStamp(*stampText) : 0;
    // A rotation younger than the interval is left alone. A stamp of 1000 with the clock at 900
    // gives -100, so a stamp from the future does not block the rotation.
    if (std::isfinite(stamp) && stamp > 0 && now - stamp >= 0 && now - stamp < writeMinIntervalMs) return {};
  }
  auto ended = std::make_shared<bool>(false);
  // A step answers false when the storage refused it; the steps after it then do nothing.
  auto step = [this, ns, ended](std::function<bool(SaveBackupStorage&)> body) -> std::function<void()> {
    return [this, ns, ended, body = std::move(body)] {
      // Looked at again when the step runs, because the seeding or an earlier step may have met
      // the quota since the steps were made.
      if (*ended || recoveryBackupsDisabled_.count(ns) || !env_.storage) return;
      if (!body(*env_.storage)) *ended = true;
    };
  };
  auto copied = [this, ns](BackupCopy c) {
    if (c == BackupCopy::Quota) recoveryBackupsDisabled_.insert(ns);
    // Any answer but Quota and Failed lets the rotation go on.
    return c != BackupCopy::Quota && c != BackupCopy::Failed;
  };
  auto written = [this, ns](BackupWrite w) {
    if (w == BackupWrite::Quota) recoveryBackupsDisabled_.insert(ns);
    return w == BackupWrite::Ok;
  };
  std::vector<std::function<void()>> steps;
  if (backup) {
    // With A in the plain slot, B in "_1", C in "_2" and D new, the slots read A, B, B after this
    // step, then A, A, B, and at last D, A, B. Only C is given up.
    steps.push_back(step([=](SaveBackupStorage& s) {
      s.remove(oldest);
      return copied(s.copy(previous, oldest));
    }));
    steps.push_back(step([=](SaveBackupStorage& s) { return copied(s.copy(current, previous)); }));
  }
  steps.push_back(step([=](SaveBackupStorage& s) {
    // `json` is already serialized, so the record is put together as text and the state is not
    // parsed again.
    const std::string record = "{\"capturedAt\":" + js::numberToString(now) + ",\"state\":" + json + "}";
    if (!written(s.set(current, record))) return false;
    // A refused stamp does not undo the backup; the next commit then finds an old stamp or none
    // and may rotate sooner.
    written(s.set(stampKey, js::numberToString(now)));
    return true;
  }));
  return steps;
}

void SaveManager::writeUnsafeRecovery(const std::string& source, const Json& state,
                                      const std::vector<std::string>& paths, const WriteContext* context) {
  if (!env_.storage) return;
  Json record = Json::object();
  record["source"] = source;
  record["capturedAt"] = env_.nowMs();
  record["unsafePaths"] = paths;
  record["state"] = markNonFinite(state);
  // There is one such record per context, each overwriting the last. A refused write is ignored,
  // since the save fails with its own error anyway.
  env_.storage->set(recoveryKey(kUnsafeRecoveryKey, context), js::stringify(record));
}

// Lists what may be deleted to make room for the primary save, one stage per retry. Each stage
// holds the backup keys of one namespace, so its records go together.
std::vector<std::vector<std::string>> SaveManager::derivedBackupStages(const WriteContext* context) {
  std::vector<std::vector<std::string>> stages;
  // Used twice: to find this namespace's own keys and to keep them out of the other groups.
  std::set<std::string> own;
  for (std::string_view base : {std::string_view(kSafeBackupKey)}) {
    own.insert(recoveryKey(base, context));
    for (const char* suffix : {"_1", "_2", "_rotation_at"}) own.insert(recoveryKey(suffixed(base, suffix), context));
  }
  own.insert(recoveryKey(kUnsafeRecoveryKey, context));

  // This namespace's keys are known by name, so they go even where the storage cannot list its keys.
  std::vector<std::string> mine;
  for (const std::string& key : own)
    if (env_.storage->get(key)) mine.push_back(key);
  std::map<std::string, std::vector<std::string>> others;
  for (const std::string& key : env_.storage->keys()) {
    if (own.count(key) || (!key.starts_with(kSafeBackupKey) && !key.starts_with(kUnsafeRecoveryKey))) continue;
    others[derivedKeySuffix(key)].push_back(key);
  }
  if (!mine.empty()) stages.push_back(std::move(mine));
  std::vector<std::pair<double, std::vector<std::string>>> aged;
  for (auto& [suffix, keys] : others) {
    double newest = 0;
    // A group is as old as its newest record: one with records from 10 and 50 counts as 50 and
    // goes after a group whose newest is 20.
    for (const std::string& key : keys) newest = std::max(newest, recordAge(env_.storage->get(key)));
    aged.emplace_back(newest, std::move(keys));
  }
  // Groups of equal age keep the map's key order, so the order of deletion does not depend on how
  // the storage lists its keys.
  stableSortBy(aged, [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [age, keys] : aged) stages.push_back(std::move(keys));
  return stages;
}

}  // namespace qwib
