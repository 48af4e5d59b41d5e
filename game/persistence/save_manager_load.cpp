// The reading half of the save manager: load, recovery and import.
#include "game/base/js_text.h"
#include "game/persistence/persistable_state.h"
#include "game/persistence/save_backup_storage.h"
#include "game/persistence/save_error.h"
#include "game/persistence/save_fingerprint.h"
#include "game/persistence/save_manager.h"
#include "game/persistence/save_parse.h"

namespace qwib {

namespace {

// A JSON null stands for "no text was read", as after a failed read, so a kept copy can tell that
// case from a text.
Json markedCopy(const std::optional<std::string>& raw) { return raw ? Json(*raw) : Json(nullptr); }

}  // namespace

// Never lets a failed read pass as a new game: an exception from the provider or from finishLoad
// ends in read-only recovery. The context is declared outside the try so the handler can still use
// it if the capture succeeded and only the read threw.
Json SaveManager::load() {
  std::optional<WriteContext> context;
  try {
    context = provider_.captureWriteContext(kSaveStorageKey);
    SaveRead read = provider_.read(kSaveStorageKey, context ? &*context : nullptr);
    // This path cannot wait; defaults would be written over what is stored, so it is a failed read.
    if (read.isPending()) throw SaveError("save_read_pending");
    return finishLoad(context, read.text);
  } catch (...) {
    // The classification supplies the error's details, and the next line then replaces its code,
    // so the status says the read failed whatever the cause was.
    persistenceError_ = classifyPersistenceError(std::current_exception(), env_.nowMs());
    persistenceError_->code = "read-failed";
    return enterRecovery("read-failed", std::nullopt, std::nullopt, context ? &*context : nullptr);
  }
}

// Same outcome as load(), but an answer that is still pending is waited for instead of being
// treated as a failure. Errors thrown while asking and errors delivered later both resolve to the
// recovery state, so the caller gets a playable state rather than a rejection.
Pending<Json> SaveManager::loadAsync() {
  std::optional<WriteContext> context;
  SaveRead read;
  try {
    context = provider_.captureWriteContext(kSaveStorageKey);
    read = provider_.read(kSaveStorageKey, context ? &*context : nullptr);
  } catch (...) {
    persistenceError_ = classifyPersistenceError(std::current_exception(), env_.nowMs());
    persistenceError_->code = "read-failed";
    return Pending<Json>::resolved(
        enterRecovery("read-failed", std::nullopt, std::nullopt, context ? &*context : nullptr));
  }
  // A provider that answers at once needs no callback, so the result is already settled on return.
  if (!read.isPending()) return Pending<Json>::resolved(finishLoad(context, read.text));
  Pending<Json> out;
  // The callback holds only a weak reference, because the provider may answer after the manager is
  // destroyed. In that case `this` must not be touched, and the callback leaves the result
  // unsettled.
  std::weak_ptr<bool> alive = alive_;
  read.pending->onSettled([this, alive, context, out](const Pending<std::optional<std::string>>& answer) {
    Pending<Json> result = out;
    if (!alive.lock()) return;
    if (answer.isResolved()) {
      result.resolve(finishLoad(context, answer.value()));
      return;
    }
    persistenceError_ = classifyPersistenceError(answer.error(), env_.nowMs());
    persistenceError_->code = "read-failed";
    result.resolve(enterRecovery("read-failed", std::nullopt, std::nullopt, context ? &*context : nullptr));
  });
  return out;
}

// Missing or empty text means a new game, not damage: it gives the defaults without recovery, so
// writing stays enabled. Text that does not parse goes to enterRecovery together with the raw
// text, so the original can be kept.
Json SaveManager::finishLoad(const std::optional<WriteContext>& context, const std::optional<std::string>& text) {
  const WriteContext* ctx = context ? &*context : nullptr;
  if (!text || text->empty()) return createDefaultState_();
  SaveParseResult parsed = parseSave(*text, createDefaultState_());
  if (!parsed.state) return enterRecovery(parsed.reason, parsed.sourceVersion, text, ctx);
  return acceptLoaded(std::move(*parsed.state), parsed.unsafePaths, ctx);
}

// A state with unsafe paths is still accepted, not sent to recovery. The unsafe-recovery record is
// written before the repair because repairNonFiniteNumbers changes the state in place, and the
// record would otherwise lose the values as they were loaded.
Json SaveManager::acceptLoaded(Json state, const std::vector<std::string>& unsafePaths, const WriteContext* context) {
  if (unsafePaths.empty()) return state;
  writeUnsafeRecovery("load", state, unsafePaths, context);
  repairedPaths_ = repairNonFiniteNumbers(state, createPersistableState(createDefaultState_()));
  notify();
  return state;
}

// Repairs like acceptLoaded but works on the parsed result alone: no recovery record, no repaired
// paths, no notification. A rejected import therefore leaves the manager as it was.
std::optional<Json> SaveManager::importSave(const std::string& text) {
  SaveParseResult parsed = parseSave(text, createDefaultState_());
  if (!parsed.state) return std::nullopt;
  if (!parsed.unsafePaths.empty()) repairNonFiniteNumbers(*parsed.state, createPersistableState(createDefaultState_()));
  return parsed.state;
}

// Picks the state to play with, preserves the unreadable text, then turns the manager read-only.
// With no usable safe backup the defaults are returned, still read-only, so they do not replace
// what is stored.
Json SaveManager::enterRecovery(const std::string& reason, std::optional<int> sourceVersion,
                                const std::optional<std::string>& raw, const WriteContext* context) {
  std::optional<Json> backup;
  if (env_.storage) {
    // The unsuffixed backup is tried first, then _1 and _2. The first one that parses wins, and a
    // missing or damaged one only moves the search on.
    for (const char* suffix : {"", "_1", "_2"}) {
      const std::optional<std::string> text =
          env_.storage->get(recoveryKey(std::string(kSafeBackupKey) + suffix, context));
      if (!text) continue;
      const Json record = readJsonText(*text);
      if (!record.is_object() || !record.contains("state") || !record["state"].is_object()) continue;
      // The backup's state goes through the same parser as a primary save, so it gets the same
      // checks before it is used.
      SaveParseResult parsed = parseSave(js::stringify(record["state"]), createDefaultState_());
      if (!parsed.state) continue;
      if (!parsed.unsafePaths.empty())
        repairNonFiniteNumbers(*parsed.state, createPersistableState(createDefaultState_()));
      backup = std::move(parsed.state);
      break;
    }
  }
  RecoveryState recovery;
  recovery.reason = reason;
  recovery.sourceVersion = sourceVersion;
  recovery.loadedSafeBackup = recovery.safeBackupAvailable = backup.has_value();
  recovery.unreadableText = raw;
  // Kept so that keepUnreadableCopy can retry later under the context of the failed load.
  recoveryContext_ = context ? std::optional<WriteContext>(*context) : std::nullopt;
  recovery.unreadableBackupKey = storeUnreadableCopy(recovery, context);
  // Both the flag and the recovery details are set before notify(), so listeners see a complete
  // recovery status.
  readOnly_ = true;
  recoveryState_ = std::move(recovery);
  notify();
  return backup ? std::move(*backup) : createDefaultState_();
}

// Returns the key of a copy known to be in storage, or nothing when none could be kept. The index
// is looked up first, and a new copy is written only if no matching one is found.
std::optional<std::string> SaveManager::storeUnreadableCopy(const RecoveryState& recovery,
                                                            const WriteContext* context) {
  if (!env_.storage) return std::nullopt;
  SaveBackupStorage& storage = *env_.storage;
  const Json raw = markedCopy(recovery.unreadableText);
  // One copy per distinct text: a page reloaded over the same unreadable save must not fill the storage.
  const std::string fingerprint = recovery.unreadableText ? saveFingerprint(*recovery.unreadableText) : recovery.reason;
  const std::optional<std::string> indexText = storage.get(kUnreadableCopyIndexKey);
  Json index = indexText ? readJsonText(*indexText) : Json::object();
  // A damaged index is started afresh. The copies it listed stay in storage, but are no longer
  // found through it.
  if (!index.is_object()) index = Json::object();
  if (auto entry = index.find(fingerprint); entry != index.end() && entry->is_string()) {
    const std::string key = entry->get<std::string>();
    // An index entry alone proves nothing: the copy must still exist and hold exactly this raw
    // text, otherwise a new one is written.
    if (const std::optional<std::string> kept = storage.get(key)) {
      const Json copy = readJsonText(*kept);
      if (copy.is_object() && copy.contains("raw") && copy["raw"] == raw) return key;
    }
  }
  const double now = env_.nowMs();
  Json copy = Json::object();
  copy["capturedAt"] = now;
  copy["raw"] = raw;
  copy["reason"] = recovery.reason;
  copy["sourceVersion"] = recovery.sourceVersion ? Json(*recovery.sourceVersion) : Json(nullptr);
  const std::string key = recoveryKey(std::string(kUnreadableCopyPrefix) + js::numberToString(now), context);
  if (storage.set(key, js::stringify(copy)) != BackupWrite::Ok) return std::nullopt;
  // Read back: a store that answers ok but keeps nothing has not kept the copy.
  if (!storage.get(key)) return std::nullopt;
  // The index is updated only after the copy was read back, so it does not point to a copy that
  // was never kept. A failed index write is tolerated: the copy exists, and the cost is a possible
  // second copy on a later load.
  index[fingerprint] = key;
  storage.set(kUnreadableCopyIndexKey, js::stringify(index));
  return key;
}

// True when nothing would be lost by leaving recovery: there is no recovery or no text, the player
// has downloaded it, or a copy is stored.
bool SaveManager::keepUnreadableCopy() {
  if (!recoveryState_) return true;
  RecoveryState& recovery = *recoveryState_;
  if (!recovery.unreadableText || recovery.unreadableCopyDownloaded) return true;
  // The key is checked against storage again, since the copy may have been removed after recovery
  // began. If it is gone, storing is tried once more and listeners are told the outcome.
  if (recovery.unreadableBackupKey && env_.storage && env_.storage->get(*recovery.unreadableBackupKey)) return true;
  recovery.unreadableBackupKey = storeUnreadableCopy(recovery, recoveryContext_ ? &*recoveryContext_ : nullptr);
  notify();
  return recovery.unreadableBackupKey.has_value();
}

}  // namespace qwib
