#pragma once
// Fakes for the save manager's tests: a clock with timers, browser storage and a save provider that
// share one record of storage mutations, so a test can fail the k-th one or stop the page after it.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/persistence/save_backup_storage.h"
#include "game/persistence/save_manager.h"
#include "game/persistence/save_provider.h"
#include "game/persistence/save_timeouts.h"

namespace qwib::testing {

class FakeClock final : public SaveTimeouts {
 public:
  int setTimeout(double ms, std::function<void()> callback) override;
  void clearTimeout(int id) override { timers_.erase(id); }
  void advance(double ms);
  // Runs the first timer due by now, as the event loop runs one task; false when none is due.
  bool runNext();
  double now() const { return now_; }
  void setNow(double ms) { now_ = ms; }

 private:
  bool runDue(double until);
  struct Timer {
    double at;
    long order;
    std::function<void()> callback;
  };
  std::map<int, Timer> timers_;
  double now_ = 1700000000000.0;
  int next_ = 1;
  long order_ = 0;
};

// What the next mutation does. Counting starts at 1 with the first set, remove or primary write.
struct Faults {
  enum class Kind { None, Error, Quota, StopAfter };
  Kind kind = Kind::None;
  int at = 0;
  int ops = 0;
  bool stopped = false;  // the page is gone: nothing more reaches storage
  // The storage refuses with quota while it holds more bytes than this (0: no limit).
  size_t quotaBytes = 0;
};

// Browser storage and the primary save in one store, like localStorage under the plain provider.
struct FakeStore {
  std::map<std::string, std::string> items;
  Faults faults;
  std::vector<std::string> log;  // "set key", "remove key", "copy from to", "write key"
  size_t bytes() const;
  // Answers the outcome of a mutation before it is applied.
  // `key` gets a value of `newBytes` (none for a removal).
  BackupWrite mutation(const std::string& what, const std::string& key, std::optional<size_t> newBytes);
};

class FakeBackupStorage final : public SaveBackupStorage {
 public:
  explicit FakeBackupStorage(FakeStore& store) : store_(store) {}
  std::optional<std::string> get(std::string_view key) override;
  BackupWrite set(std::string_view key, std::string_view value) override;
  bool remove(std::string_view key) override;
  std::vector<std::string> keys() override;
  bool has(std::string_view key) override;
  BackupCopy copy(std::string_view from, std::string_view to) override;

 private:
  FakeStore& store_;
};

class FakeSaveProvider : public SaveProvider {
 public:
  explicit FakeSaveProvider(FakeStore& store) : store_(store) {}
  SaveRead read(std::string_view key, const WriteContext* context) override;
  Pending<Done> write(std::string_view key, std::string_view text, const WriteContext* context) override;
  std::optional<WriteContext> captureWriteContext(std::string_view key) override;
  std::string getRecoveryKey(std::string_view baseKey, const WriteContext* context) override;
  Pending<Done> flush(std::string_view mode) override;
  void onWriteInvalidated(std::function<void()> listener) override { invalidated = std::move(listener); }

  // The primary key of a namespace; with a slot namespace, keys are scoped like the controller's.
  std::string primaryKey() const;

  std::string namespaceKey;  // empty: the plain provider's single namespace
  bool readThrows = false;
  bool readPending = false;
  bool writesPending = false;  // writes answer later: settle them through `inFlight`
  std::vector<Pending<Done>> inFlight;
  std::vector<std::string> pendingTexts;
  std::vector<std::string> flushes;
  int writes = 0;
  std::function<void()> invalidated;

 private:
  FakeStore& store_;
};

// A manager over the fakes; the worker is off unless `worker` is set.
struct ManagerRig {
  struct WorkerRequest {
    SerializedSave answer;  // what the worker gives for the state it was posted
    std::function<void(SerializedSave)> done;
    std::function<void(const std::string&)> fail;
  };

  explicit ManagerRig(FakeStore& store, bool worker = false, std::string ns = "");
  SaveManager& make();

  FakeStore& store;
  FakeClock clock;
  FakeBackupStorage storage;
  FakeSaveProvider provider;
  std::vector<WorkerRequest> worker;
  int workerCancels = 0;
  bool workerOn;
  std::unique_ptr<SaveManager> manager;
};

// A small default state with the sections a save has.
Json defaultTestState();
// A state of the default shape with a given play time.
Json stateWithPlayTime(double playTime);
// The play time of a stored save text (-1 when it is not a readable save).
double storedPlayTime(const std::optional<std::string>& text);

}  // namespace qwib::testing
