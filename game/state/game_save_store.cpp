/*
 * Loads the primary save, checks it step by step and writes the state back through the provider.
 * The first check that fails ends the load in enterRecovery, which makes the store read-only and
 * keeps a copy of the text, so later writes return early. Write failures end up in lastError_
 * instead, either at once or when a pending write settles. Both feed problem(), whose changes
 * reach the listener; it has to be set before load() to hear of a recovery.
 */
#include "game/state/game_save_store.h"

#include <cmath>
#include <exception>

#include "game/base/js_text.h"
#include "game/browser/web_storage.h"
#include "game/persistence/local_storage_save_provider.h"
#include "game/persistence/save_error.h"
#include "game/persistence/save_fingerprint.h"
#include "game/persistence/save_snapshot.h"
#include "game/persistence/save_text.h"
#include "game/state/saved_state.h"

namespace qwib {

namespace {

// A save needs only one of these keys to count as a game state, and the value under it isn't
// looked at.
constexpr const char* kShapeKeys[] = {
    "resources",  "player",  "playTime", "evolutionCount", "totalPopcornCollected", "fishInventory", "aquarium",
    "expedition", "sparrow", "seagull",  "upgrades",       "sunflowerUpgrades"};

// A version of 3.7 counts as 3; a missing, non-numeric, non-finite or negative one counts as 0.
double saveVersionOf(const Json& save) {
  auto it = save.find("saveVersion");
  if (it == save.end() || !it->is_number()) return 0;
  const double v = it->get<double>();
  return std::isfinite(v) && v > 0 ? std::floor(v) : 0;
}

}  // namespace

GameSaveStore::GameSaveStore(SaveProvider& provider, WebStorage& storage, std::function<double()> wallClockMs)
    : provider_(provider), storage_(storage), wallClockMs_(std::move(wallClockMs)) {}

LoadedSave GameSaveStore::load() {
  std::optional<std::string> text;
  try {
    SaveRead read = provider_.read(kSaveStorageKey, nullptr);
    // An answer still to come cannot be waited for here: loading defaults would let the next save
    // overwrite what is stored, so it counts as a failed read.
    if (read.isPending()) {
      enterRecovery("read-failed", std::nullopt, std::nullopt);
      return {nullptr, "read-failed"};
    }
    text = std::move(read.text);
  } catch (const SaveError&) {
    enterRecovery("read-failed", std::nullopt, std::nullopt);
    return {nullptr, "read-failed"};
  }
  // No text and empty text both mean a new game: no reason is given and writing stays allowed.
  if (!text || text->empty()) return {nullptr, std::nullopt};

  Json save;
  try {
    save = parseSaveJson(*text);
  } catch (const SaveError&) {
    enterRecovery("corrupt", text, std::nullopt);
    return {nullptr, "corrupt"};
  }
  if (!save.is_object()) {
    enterRecovery("invalid-shape", text, std::nullopt);
    return {nullptr, "invalid-shape"};
  }
  const double version = saveVersionOf(save);
  // Checked before the shape, so a newer save that has dropped all the known keys is still
  // reported as a newer version.
  if (version > SAVE_VERSION) {
    enterRecovery("future-version", text, version);
    return {nullptr, "future-version"};
  }
  bool shaped = false;
  for (const char* key : kShapeKeys) shaped = shaped || save.contains(key);
  if (!shaped) {
    enterRecovery("invalid-shape", text, version);
    return {nullptr, "invalid-shape"};
  }
  return {std::move(save), std::nullopt};
}

// Nothing in the class clears readOnly_ again, so the stored save stays untouched for as long as
// this store lives. Without a text, as after a failed read, the reason itself serves as the
// fingerprint and raw is stored as null; repeated failures then share one copy.
void GameSaveStore::enterRecovery(const std::string& reason, const std::optional<std::string>& raw,
                                  std::optional<double> sourceVersion) {
  readOnly_ = true;
  const Json rawValue = raw ? Json(*raw) : Json(nullptr);
  // One copy per distinct text: a page reloaded over the same unreadable save must
  // not fill the storage with copies of it.
  const std::string fingerprint = raw ? saveFingerprint(*raw) : reason;
  const std::optional<std::string> indexText = storage_.get(StorageArea::Local, kUnreadableSaveIndexKey);
  // This parse gives a discarded value instead of throwing, and the object check below turns a
  // damaged index into an empty one.
  Json index = indexText ? Json::parse(*indexText, nullptr, false) : Json::object();
  if (!index.is_object()) index = Json::object();
  if (std::optional<std::string> kept = keptCopyOf(index, fingerprint, rawValue)) {
    unreadableBackupKey_ = *kept;
  } else {
    const double now = wallClockMs_();
    Json copy = Json::object();
    copy["capturedAt"] = now;
    copy["raw"] = rawValue;
    copy["reason"] = reason;
    if (sourceVersion) copy["sourceVersion"] = *sourceVersion;
    unreadableBackupKey_ = std::string(kUnreadableSaveKeyPrefix) + js::numberToString(now);
    // A refused write is kept in the storage shadow; the key is reported anyway.
    storage_.set(StorageArea::Local, unreadableBackupKey_, js::stringify(copy));
    index[fingerprint] = unreadableBackupKey_;
    storage_.set(StorageArea::Local, kUnreadableSaveIndexKey, js::stringify(index));
  }
  if (problemListener_) problemListener_();
}

// The index alone isn't enough: the copy must still be stored and hold the same raw text. That
// also covers two texts with equal fingerprints, where the second gets a copy of its own and takes
// over the index entry.
std::optional<std::string> GameSaveStore::keptCopyOf(const Json& index, const std::string& fingerprint,
                                                     const Json& raw) {
  auto entry = index.find(fingerprint);
  if (entry == index.end() || !entry->is_string()) return std::nullopt;
  const std::string key = entry->get<std::string>();
  // A damaged index could name some other record, so only keys with the copies' prefix are
  // followed.
  if (key.rfind(kUnreadableSaveKeyPrefix, 0) != 0) return std::nullopt;
  const std::optional<std::string> text = storage_.get(StorageArea::Local, key);
  if (!text) return std::nullopt;
  const Json copy = Json::parse(*text, nullptr, false);
  if (!copy.is_object() || !copy.contains("raw") || copy["raw"] != raw) return std::nullopt;
  return key;
}

// An unreadable save outranks a failed write.
SaveProblem GameSaveStore::problem() const {
  if (readOnly_) return SaveProblem::Unreadable;
  if (!lastError_.empty()) return SaveProblem::WriteFailed;
  return SaveProblem::None;
}

// Compares the problem before and after, so going from one error code to another stays quiet,
// while the first failure and the recovery from it are announced.
void GameSaveStore::setLastError(std::string code) {
  const SaveProblem before = problem();
  lastError_ = std::move(code);
  if (problem() != before && problemListener_) problemListener_();
}

// Changes only the JSON built here, so a run in progress goes on in the live state.
Json persistableStateJson(const GameState& state) {
  Json json = stateToJson(state);
  auto expedition = json.find("expedition");
  if (expedition != json.end() && expedition->is_object() && expedition->contains("activeRun"))
    (*expedition)["activeRun"] = nullptr;
  return json;
}

bool GameSaveStore::write(const GameState& state) {
  if (readOnly_ || suspended_) return false;
  // Serializing happens inside the try as well, so a state that can't be turned into text is
  // reported like a refused write.
  try {
    Pending<Done> written =
        provider_.write(kSaveStorageKey, serializeSaveSnapshot(persistableStateJson(state)).encoded, nullptr);
    // Rethrown so that an immediate refusal takes the same catch branches as a provider that
    // throws.
    if (written.isRejected()) std::rethrow_exception(written.error());
    if (!written.settled()) {
      // The store answers later (IndexedDB): its refusal is reported when it comes.
      std::shared_ptr<bool> alive = alive_;
      // The flag is captured by shared pointer because the answer may come after the store is
      // gone; it must be tested before any member is touched.
      written.onSettled([this, alive](const Pending<Done>& r) {
        if (!*alive) return;
        if (!r.isRejected()) {
          setLastError("");
          return;
        }
        try {
          std::rethrow_exception(r.error());
        } catch (const SaveError& e) {
          setLastError(e.code());
        } catch (const std::exception& e) {
          setLastError(e.what()[0] ? e.what() : "save_write_failed");
        } catch (...) {
          setLastError("save_write_failed");
        }
      });
    }
  } catch (const SaveError& e) {
    setLastError(e.code());
    return false;
  } catch (const std::exception&) {
    setLastError("save_write_failed");
    return false;
  }
  // A write still pending counts here too and returns true; if it is refused later, the callback
  // above sets the error.
  ++writes_;
  setLastError("");
  return true;
}

}  // namespace qwib
