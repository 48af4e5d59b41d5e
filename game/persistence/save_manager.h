#pragma once
// The one door through which the game's state reaches storage. It keeps the latest state per write
// namespace, writes at most once a minute unless forced, serializes in the worker when it can, keeps
// plain-JSON safe backups beside the primary save and writes the save text through the provider.
// Loading, migrations and read-only recovery are its reading half (save_manager_load.cpp).
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/base/json.h"
#include "game/base/pending.h"
#include "game/persistence/persistence_status.h"
#include "game/persistence/save_provider.h"
#include "game/persistence/save_snapshot.h"

namespace qwib {

class SaveBackupStorage;
class SaveTimeouts;

inline constexpr std::string_view kSafeBackupKey = "qwib_save_last_safe";
inline constexpr std::string_view kUnsafeRecoveryKey = "qwib_save_unsafe_recovery";
inline constexpr std::string_view kUnreadableCopyPrefix = "qwib_save_unreadable_recovery_";
// Fingerprint of each kept unreadable text -> the key of its copy: one copy per distinct text.
inline constexpr std::string_view kUnreadableCopyIndexKey = "qwib_save_unreadable_copies";

// Where one write spent its time. The main thread's share is snapshotMs + replyMs + commitMs.
struct SaveWriteTimings {
  bool inWorker = false;
  double snapshotMs = 0;   // the state read and posted to the worker, or serialized here
  double replyMs = 0;      // the worker's reply read
  double commitMs = 0;     // the safe backups and the call of the provider's write, over all its tasks
  double storageMs = 0;    // of commitMs, the provider's write call
  double workerMs = 0;     // the worker's audit, JSON and save text
  double roundTripMs = 0;  // from the post to the reply
};

// What the manager needs of the page.
struct SaveManagerEnv {
  std::function<double()> nowMs;      // epoch milliseconds
  std::function<double()> perfNowMs;  // a monotonic clock for the timings; unset: nowMs
  SaveTimeouts* timeouts = nullptr;
  SaveBackupStorage* storage = nullptr;  // null: the platform has no browser storage
  // Starts a worker serialization; false when the worker is off (the manager serializes itself).
  // `state` writes the state to serialize; it is called before this returns, never later.
  std::function<bool(const SaveValueWriter& state, std::function<void(SerializedSave)> onDone,
                     std::function<void(const std::string&)> onFail)>
      serializeInWorker;
  std::function<void()> cancelWorker;
  // Each committed write's timings (also a refused one), once its main-thread part is done.
  std::function<void(const SaveWriteTimings&)> onWriteTimings;
  // The flush every safetyAutoFlushIntervalMs; off where the page has no window.
  bool backgroundFlush = true;
};

// The live state, read when its write starts: as a tree, and written straight in its
// persistable form with the expedition backup (the text of
// withExpeditionBackup(createPersistableState(tree()))), so a write needs no tree.
struct LiveSaveState {
  std::function<Json()> tree;
  SaveValueWriter persistableText;
};

class SaveManager {
 public:
  static constexpr double writeMinIntervalMs = 60000;
  static constexpr double safetyAutoFlushIntervalMs = 60000;
  using Listener = std::function<void(const PersistenceStatus&)>;
  // Reads the live state when a write starts.
  using StateSource = std::function<Json()>;

  SaveManager(std::function<Json()> createDefaultState, SaveProvider& provider, SaveManagerEnv env);
  ~SaveManager();
  SaveManager(const SaveManager&) = delete;
  SaveManager& operator=(const SaveManager&) = delete;

  // Queueing and writing. `save` never throws.
  void save(const Json& state);
  void save(StateSource live);
  void save(LiveSaveState live);
  void flush(bool force = true);
  Pending<FlushResult> flushAsync(bool force = true, const std::string& mode = "critical");
  // "critical" and "exit" write at once, "background" only what is due; failures are swallowed.
  Pending<FlushResult> flushLifecycle(const std::string& reason);
  void suspendAfterRuntimeFailure();
  Pending<FlushResult> beginPersistenceTransition(const std::optional<Json>& state);
  void endPersistenceTransition();
  Pending<FlushResult> resetToDefault();
  // False, changing nothing, while the unreadable text is neither stored nor downloaded in this page.
  bool confirmRecovery(const Json& state);
  // The player downloaded the unreadable original (the panel's export).
  void markUnreadableCopyDownloaded();

  // Reading (save_manager_load.cpp).
  Json load();
  Pending<Json> loadAsync();
  // Parsed, migrated and merged; null when the text is no readable save. Never enters recovery.
  std::optional<Json> importSave(const std::string& text);
  std::string serializeSave(const Json& state) const;

  PersistenceStatus getPersistenceStatus() const;
  std::function<void()> onPersistenceStatusChange(Listener listener);
  std::optional<std::string> getLastPersistedPayload();

  bool readOnly() const { return readOnly_; }
  bool paused() const { return persistencePaused_; }
  bool writesInvalidated() const { return writesInvalidated_; }
  double lastWriteAt() const { return lastWriteAt_; }
  int writes() const { return writes_; }
  const SaveWriteTimings& lastWriteTimings() const { return timings_; }

 private:
  struct PendingSave {
    std::optional<WriteContext> context;
    std::uint64_t sequence = 0;
    StateSource state;
    SaveValueWriter persistableText;  // empty: the persistable form is built from `state`
    std::string persistedPayload;
  };
  struct PrimaryWrite;

  void queue(StateSource state, SaveValueWriter persistableText = {});
  void scheduleWrite();
  void clearTimer();
  void cancelWorkerRequest();
  void startNextWrite(bool force);
  // `staged`: each storage write of the commit in a task of its own; else all of them at once.
  Pending<Done> persist(const std::string& ns, bool useWorker, bool staged);
  // `persistable` is asked only for a refused state's unsafe-recovery record.
  Pending<Done> commit(const std::string& ns, const SerializedSave& r, const std::function<Json()>& persistable,
                       bool staged);
  void attemptPrimaryWrite(std::shared_ptr<PrimaryWrite> write);
  // The commit's storage writes still to run, one a task.
  void scheduleCommitStep();
  void runCommitStep();
  void finishCommitSteps();
  void dropCommitSteps();
  void reportTimings();
  void completeWrite(const std::string& ns, std::uint64_t sequence);
  void recordFailure(const std::exception_ptr& error);
  void recordError(std::string code, std::string message);
  void notify();
  void armBackgroundFlush();
  void flushStep(bool force, const std::string& mode, Pending<FlushResult> out);
  void finishFlush(const std::string& mode, Pending<FlushResult> out);
  FlushResult flushResult() const;
  void invalidateWrites();

  // Safe backups.
  std::string recoveryKey(std::string_view base, const WriteContext* context);
  void seedSafeBackups(const std::string& ns, const WriteContext* context);
  // The rotation's storage writes in order, none yet run; empty when no rotation is due.
  std::vector<std::function<void()>> rotationSteps(const std::string& ns, const WriteContext* context,
                                                   const std::string& json);
  void writeUnsafeRecovery(const std::string& source, const Json& state, const std::vector<std::string>& paths,
                           const WriteContext* context);
  // Derived backups to remove on a full store, one stage per namespace: this one first, then the
  // others oldest first.
  std::vector<std::vector<std::string>> derivedBackupStages(const WriteContext* context);

  // Loading.
  Json finishLoad(const std::optional<WriteContext>& context, const std::optional<std::string>& text);
  Json enterRecovery(const std::string& reason, std::optional<int> sourceVersion, const std::optional<std::string>& raw,
                     const WriteContext* context);
  std::optional<std::string> storeUnreadableCopy(const RecoveryState& recovery, const WriteContext* context);
  bool keepUnreadableCopy();
  Json acceptLoaded(Json state, const std::vector<std::string>& unsafePaths, const WriteContext* context);

  std::function<Json()> createDefaultState_;
  SaveProvider& provider_;
  SaveManagerEnv env_;

  std::vector<std::pair<std::string, PendingSave>> pendingSaves_;  // insertion order
  bool serializationPending_ = false;
  int serializationGeneration_ = 0;
  std::map<std::string, std::string> lastPersistedPayloads_;
  std::map<std::string, std::string> committedPayloads_;  // handed to the provider, not yet confirmed
  int saveWriteTimer_ = 0;
  std::optional<Pending<Done>> saveWriteInFlight_;
  std::uint64_t saveSequence_ = 0;
  double lastWriteAt_ = 0;
  bool persistencePaused_ = false;
  bool writesInvalidated_ = false;
  bool readOnly_ = false;
  std::optional<PersistenceError> persistenceError_;
  std::optional<RecoveryState> recoveryState_;
  std::optional<WriteContext> recoveryContext_;
  std::set<std::string> recoveryBackupsDisabled_;
  std::set<std::string> backupsSeeded_;
  std::map<int, Listener> statusListeners_;
  int nextListener_ = 1;
  int backgroundTimer_ = 0;
  int writes_ = 0;
  std::vector<std::string> repairedPaths_;
  SaveWriteTimings timings_;
  double postedAt_ = 0;
  std::deque<std::function<void()>> commitSteps_;
  std::optional<Pending<Done>> commitResult_;  // the staged commit's, settled by its last step
  int commitStepTimer_ = 0;
  double perfNow() const { return env_.perfNowMs ? env_.perfNowMs() : env_.nowMs(); }
  // Cleared when the manager goes, so late answers of the provider or worker do nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qwib
