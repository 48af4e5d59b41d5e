/*
 * Loads the primary save and writes it back as one whole snapshot. load() puts the stored text
 * through a chain of checks (readable, parses, is an object, not too new, has a known key), and
 * the first one to fail goes to enterRecovery(), which keeps a copy under another key and sets
 * readOnly_. From then on write() refuses, so the stored original stays as it was. load()
 * therefore has to run before the first write().
 */
#include "game/core/game_save_store.h"

#include <cmath>

#include "game/core/js_text.h"
#include "game/core/saved_state.h"
#include "game/core/web_storage.h"
#include "game/persistence/local_storage_save_provider.h"
#include "game/persistence/save_error.h"
#include "game/persistence/save_snapshot.h"
#include "game/persistence/save_text.h"

namespace qwib {

namespace {

constexpr const char* kShapeKeys[] = {"resources", "player",  "playTime", "evolutionCount",
                                      "totalPopcornCollected", "fishInventory", "aquarium", "expedition",
                                      "sparrow",   "seagull", "upgrades", "sunflowerUpgrades"};

// A missing, non-numeric, non-finite or non-positive version counts as 0 and so passes the
// future-version check; 3.7 counts as 3.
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
    text = provider_.read(kSaveStorageKey);
  } catch (const SaveError&) {
    enterRecovery("read-failed", std::nullopt, std::nullopt);
    return {nullptr, "read-failed"};
  }
  // No save, or an empty one, is a fresh start and not a failure: no reason is set and writing
  // stays allowed.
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
  if (version > SAVE_VERSION) {
    enterRecovery("future-version", text, version);
    return {nullptr, "future-version"};
  }
  bool shaped = false;
  // One known key is enough, so a partial save still loads, while {} is turned away.
  for (const char* key : kShapeKeys) shaped = shaped || save.contains(key);
  if (!shaped) {
    enterRecovery("invalid-shape", text, version);
    return {nullptr, "invalid-shape"};
  }
  return {std::move(save), std::nullopt};
}

void GameSaveStore::enterRecovery(const std::string& reason, const std::optional<std::string>& raw,
                                  std::optional<double> sourceVersion) {
  readOnly_ = true;
  const double now = wallClockMs_();
  Json copy = Json::object();
  copy["capturedAt"] = now;
  copy["raw"] = raw ? Json(*raw) : Json(nullptr);
  copy["reason"] = reason;
  if (sourceVersion) copy["sourceVersion"] = *sourceVersion;
  // The capture time is part of the key, so a later recovery gets its own entry beside this one.
  storage_.set(StorageArea::Local, std::string(kUnreadableSaveKeyPrefix) + js::numberToString(now),
               js::stringify(copy));
}

Json persistableStateJson(const GameState& state) {
  Json json = stateToJson(state);
  auto expedition = json.find("expedition");
  // Nulled only where the key already exists, so the snapshot gains no new key.
  if (expedition != json.end() && expedition->is_object() && expedition->contains("activeRun"))
    (*expedition)["activeRun"] = nullptr;
  return json;
}

bool GameSaveStore::write(const GameState& state) {
  if (readOnly_ || suspended_) return false;
  try {
    provider_.write(kSaveStorageKey, serializeSaveSnapshot(persistableStateJson(state)).encoded);
  } catch (const SaveError& e) {
    // The code stays until a write succeeds; a refusal by the flags above leaves it unchanged.
    lastError_ = e.code();
    return false;
  }
  ++writes_;
  lastError_.clear();
  return true;
}

}  // namespace qwib
