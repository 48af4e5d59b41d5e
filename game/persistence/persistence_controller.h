#pragma once
// The save provider wherever server persistence is supported: one save per identity and character slot
// in the SaveRecordStore, written by one tab at a time (the writer lock and the tab lease). Online
// sessions, lineage, sync and cloud slots come later; the identity is the stored active identity or none.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/pending.h"
#include "game/persistence/save_provider.h"
#include "game/persistence/save_writer_lock.h"

namespace qwib {

class Storage;
class Timers;
class Windows;
class PageEvents;
class RandomIds;
class Locks;
class SaveRecordStore;

struct PersistenceIdentity {
  std::string accountType;  // "guest" or "registered"
  std::string userId;
};

// The browser-storage record of which tab writes an identity's saves.
struct TabLease {
  double expiresAt = 0;
  std::string instanceId;
  std::string ownerId;
};

// A save on this device that belongs to no current identity.
struct OrphanedLocalSave {
  std::string accountType;  // "guest", "registered" or "unknown"
  double bytes = 0;
  double lastActiveAt = 0;
  double saveVersion = 0;
  int slot = 1;
  std::string storageKey;
  std::string userId;
};

// The record with which a guest's save is handed over to the registered account it becomes.
struct GuestSaveHandoff {
  double capturedAt = 0;
  std::string sourceStorageKey;
  std::string sourceUserId;
  std::optional<std::string> capturedSourceFingerprint;
  std::optional<std::string> importedSourceFingerprint;
};

struct PersistenceControllerStatus {
  bool anotherTabActive = false;
  std::optional<std::string> error;
  double errorSince = 0;
  double lastSyncedAt = 0;
  double pendingSince = 0;
  int pendingUploads = 0;
  std::string preparation = "idle";  // "idle", "preparing", "ready"
  bool transitionLocked = false;
  // The save database did not open: saves are kept in browser storage alone.
  bool mirrorOnly = false;
};

struct PersistenceControllerPorts {
  Storage* storage = nullptr;  // raw browser storage: lease, flags and backups (failures seen)
  Timers* timers = nullptr;
  Windows* windows = nullptr;  // null: no window (a worker)
  PageEvents* pageEvents = nullptr;
  RandomIds* randomIds = nullptr;
  Locks* locks = nullptr;
  // The online client's current session; none until the online client exists.
  std::function<std::optional<PersistenceIdentity>()> session;
  // The online client's slot limit (1 or 3).
  std::function<int()> slotLimit;
  bool hostMode = false;
};

inline constexpr double kTabLeaseMs = 90000;
inline constexpr double kTabLeaseMaintenanceMs = 20000;

class PersistenceController final : public SaveProvider {
 public:
  PersistenceController(SaveRecordStore& store, PersistenceControllerPorts ports);
  ~PersistenceController() override;

  // SaveProvider
  SaveRead read(std::string_view key, const WriteContext* context) override;
  Pending<Done> write(std::string_view key, std::string_view text, const WriteContext* context) override;
  std::optional<WriteContext> captureWriteContext(std::string_view key) override;
  std::string getRecoveryKey(std::string_view baseKey, const WriteContext* context) override;
  Pending<Done> flush(std::string_view mode) override;
  void onWriteInvalidated(std::function<void()> listener) override;

  // Once per page; concurrent calls share one run.
  Pending<Done> prepare();
  const PersistenceControllerStatus& getStatus() const { return status_; }
  SaveRecordStore& store() { return store_; }
  // Called at once and on every change; answers the unsubscribe function.
  std::function<void()> onStatusChange(std::function<void(const PersistenceControllerStatus&)> listener);
  // Conflicts come with sync: always none here.
  std::optional<std::string> getConflict() const { return std::nullopt; }

  std::optional<PersistenceIdentity> resolveIdentity();
  int getActiveSlot() const { return activeSlot_; }
  std::vector<int> getAvailableSlots();
  bool isSlotAllowed(int slot);
  Pending<Done> activateSlot(int slot);

  bool hasSlotFlag(std::string_view baseKey);
  void setSlotFlag(std::string_view baseKey);
  void removeSlotFlag(std::string_view baseKey);

  Pending<bool> takeOverTabOwnership();
  Pending<bool> retryTabOwnership();
  void beginTransition();
  void endTransition();

  // Writes a slot record through the store with the ownership check; a full quota removes derived backups
  // in stages and retries.
  Pending<Done> guardedLocalWrite(std::string_view key, std::string_view text);
  Pending<Done> guardedLocalRemove(std::string_view key);

  // Exposed for the page events and tests.
  void maintainOwnership();
  bool runtimeWritesInvalidated() const { return invalidated_; }
  const std::string& tabId() const { return tabId_; }
  std::optional<std::string> tabLeaseKey() const { return tabLeaseKey_; }

  // Older local layouts and saves of no current identity (game/persistence/persistence_controller_migrations.cpp).
  Pending<Done> migrateLegacySave();
  Pending<Done> migratePriorGuestScopedSave();
  Pending<Done> migratePriorRegisteredScopedSave();
  void persistCurrentIdentityMetadata();
  std::vector<OrphanedLocalSave> listOrphanedLocalSaves();
  Pending<Done> adoptOrphanedLocalSave(std::string_view storageKey, int slot, std::optional<std::string> text);
  void recordGuestSaveHandoff(std::string_view userId, const GuestSaveHandoff& record);
  std::optional<GuestSaveHandoff> readGuestSaveHandoff(std::string_view userId);
  void markGuestSaveHandoffImported(std::string_view userId, std::string_view adoptedText);
  // Archives a slot's text under slotKey + "_" + reason + "_" + ms + "_" + UUID, then prunes; answers the key.
  Pending<std::string> archiveSave(const std::string& slotKey, const std::string& reason, const std::string& text,
                                   int keep = 3);
  // Keeps the newest `keep` archives of each group of the slot and rewrites the groups' indexes.
  Pending<Done> pruneArchives(const std::string& slotKey, int keep = 3);

  static std::string slotStorageKey(const std::optional<PersistenceIdentity>& identity, int slot);
  static std::string leaseKey(const std::optional<PersistenceIdentity>& identity);
  static std::string activeSlotKey(const std::optional<PersistenceIdentity>& identity);
  // Removes derived backups (last-safe and unsafe-recovery copies) of one stage: 0 the current
  // namespace, then each other namespace oldest first. False when the stage does not exist.
  bool pruneDerivedBackups(int stage);

 private:
  WriteContext contextFor(const std::optional<PersistenceIdentity>& identity, int slot, std::string_view key);
  WriteContext currentContext(std::string_view key);
  std::optional<TabLease> readLease(const std::string& key);
  // Writes this page's lease; a full quota removes the derived backups once and writes again.
  bool writeLease(const std::string& key);
  bool claim(const WriteContext& context, bool renew);
  bool checkOwnership(const WriteContext& context);
  Pending<Done> acquireWriterLock(const WriteContext& context);
  Pending<Done> settleLocalWrites();
  void releaseOwnership();
  void beginExit();
  void setAnotherTabActive(bool active);
  void invalidateRuntimeWrites();
  void setError(std::optional<std::string> error);
  void notify();
  void loadActiveSlot();
  bool isCurrentInstance();
  std::string newId();
  void reload();
  Pending<Done> writeWithPruning(const std::string& key, const std::string& text, int stage);

  SaveRecordStore& store_;
  PersistenceControllerPorts ports_;
  SaveWriterLock lock_;
  PersistenceControllerStatus status_;
  std::map<int, std::function<void(const PersistenceControllerStatus&)>> statusListeners_;
  int nextListener_ = 1;
  std::vector<std::function<void()>> invalidationListeners_;
  std::optional<Pending<Done>> preparing_;
  int activeSlot_ = 1;
  std::optional<std::string> runtimeIdentity_;
  bool invalidated_ = false;
  bool unloading_ = false;
  bool leaseReleasedForExit_ = false;
  std::optional<std::string> tabLeaseKey_;
  int maintenanceTimer_ = 0;
  int localWrites_ = 0;
  std::vector<Pending<Done>> localWriteWaiters_;
  std::string tabId_;
  std::string instanceId_;
  uint64_t idState_;
  std::vector<int> pageListeners_;
  int closeListener_ = 0;
};

}  // namespace qwib
