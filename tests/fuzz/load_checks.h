#pragma once
// What the loader fuzz target checks for one input, shared with the native test that
// replays every input that once crashed it (tests/persistence/fuzz_inputs_test.cpp).
//
// The input is stored as the primary save twice: as it is (so plain JSON, save texts
// and garbage all reach the decoder) and scrambled as a save text (so the JSON inside
// reaches the normalisers through the decoder). What the save store loads then goes,
// for each entry of the load sequence, through the load sequence, the write and the
// read back. Besides exceptions and sanitizer reports, these are faults:
//   - a stored text that neither loads nor enters read-only recovery;
//   - a normalised state that does not load to itself (normalisers are idempotent; the
//     infinity marker "1e1000" may come back as "1e+1000", the same amount);
//   - a normalised state that is not written, or does not read back as written.
#include <optional>
#include <string>
#include <string_view>

#include "game/base/js_text.h"
#include "game/base/random.h"
#include "game/browser/fake/fake_storage.h"
#include "game/browser/web_storage.h"
#include "game/persistence/local_storage_save_provider.h"
#include "game/persistence/persistable_state.h"
#include "game/persistence/save_manager.h"
#include "game/persistence/save_text.h"
#include "game/persistence/storage_backup_storage.h"
#include "game/state/saved_state.h"
#include "game/state/state_load.h"

namespace qwib::fuzz {

inline constexpr double kNowMs = 1700000000000;

struct Fault {
  std::string what;
  std::string detail;  // the text that shows it
};

inline LoadOptions loadOptionsFor(LoadEntry entry, bool skipTimeCatchup, Random& random) {
  LoadOptions options;
  options.entry = entry;
  options.skipTimeCatchup = skipTimeCatchup;
  options.env.nowMs = kNowMs;
  options.env.random = &random;
  // Legacy tutorial flags in browser storage take part too.
  options.readLocalItem = [](std::string_view key) -> std::optional<std::string> {
    if (key.find("tutorial") != std::string_view::npos) return std::string("true");
    return std::nullopt;
  };
  return options;
}

// The infinity marker: an amount past the limit is stored as "1e1000", which reads back
// as the finite 1e1000 and is then stored as "1e+1000". The same value, so the one
// change a second load may make.
inline std::string withInfinityMarkerRead(std::string text) {
  const std::string marker = "\"1e1000\"";
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at))
    text.replace(at, marker.size(), "\"1e+1000\"");
  return text;
}

inline std::string normalizedText(const Json& loaded, LoadEntry entry, bool skip) {
  Random random(7);
  return stateToText(loadSavedState(loaded, loadOptionsFor(entry, skip, random)));
}

// The save manager's load of a stored text: a state, or recovery.
struct LoadedSave {
  Json state;  // null: defaults, or recovery
  std::optional<std::string> recoveryReason;
};

inline SaveManagerEnv managerEnv(StorageBackupStorage& backups) {
  SaveManagerEnv env;
  env.nowMs = [] { return kNowMs; };
  env.storage = &backups;
  env.backgroundFlush = false;
  return env;
}

inline std::optional<Fault> loadStored(const std::string& stored, LoadedSave& loaded) {
  FakeStorage storage;
  storage.area(StorageArea::Local).items[std::string(kSaveStorageKey)] = stored;
  LocalStorageSaveProvider provider(storage);
  StorageBackupStorage backups(storage);
  SaveManager manager([] { return Json::object(); }, provider, managerEnv(backups));
  Json state = manager.load();
  if (manager.readOnly()) {
    if (!manager.getPersistenceStatus().recovery) return Fault{"read-only without a recovery state", stored};
    loaded = {nullptr, manager.getPersistenceStatus().recovery->reason};
    return std::nullopt;
  }
  if (!state.is_object()) return Fault{"a load answered no state", stored};
  const bool stateLoaded = !stored.empty() && state != Json::object();
  loaded = {stateLoaded ? std::move(state) : Json(nullptr), std::nullopt};
  return std::nullopt;
}

inline std::optional<Fault> normalizeAndWrite(const Json& loaded) {
  struct Entry {
    LoadEntry entry;
    bool skip;
  };
  for (const Entry e : {Entry{LoadEntry::Constructor, false}, Entry{LoadEntry::ApplyLoadedState, false},
                        Entry{LoadEntry::ApplyLoadedState, true}}) {
    Random random(7);
    GameState state = loadSavedState(loaded, loadOptionsFor(e.entry, e.skip, random));
    const std::string text = stateToText(state);
    if (withInfinityMarkerRead(normalizedText(Json::parse(text), e.entry, e.skip)) != withInfinityMarkerRead(text))
      return Fault{"a normalised state does not load to itself", text};

    FakeStorage storage;
    LocalStorageSaveProvider provider(storage);
    StorageBackupStorage backups(storage);
    SaveManager manager([] { return Json::object(); }, provider, managerEnv(backups));
    const Json json = stateToJson(state);
    manager.save(json);
    const Pending<FlushResult> flushed = manager.flushAsync(true);
    // Whatever loads can be saved: the reader takes no save whose save text would be too large.
    if (!flushed.isResolved() || !flushed.value().ok) return Fault{"a normalised state was not written", text};
    const Json written = parseSaveJson(storage.area(StorageArea::Local).items[std::string(kSaveStorageKey)]);
    if (js::stringify(written) != js::stringify(withExpeditionBackup(createPersistableState(json))))
      return Fault{"the written save does not read back as the state", text};
  }
  return std::nullopt;
}

// Every check for one input; nullopt when it passes.
inline std::optional<Fault> checkStoredInput(std::string_view input) {
  LoadedSave plain;
  LoadedSave scrambled;
  if (auto fault = loadStored(std::string(input), plain)) return fault;
  if (auto fault = loadStored(encodeSaveText(input), scrambled)) return fault;
  // What did not load starts from defaults, which the corpus covers: only what loaded
  // goes on (once when both forms gave the same save).
  if (plain.state.is_object())
    if (auto fault = normalizeAndWrite(plain.state)) return fault;
  if (scrambled.state.is_object() && scrambled.state != plain.state)
    if (auto fault = normalizeAndWrite(scrambled.state)) return fault;
  return std::nullopt;
}

}  // namespace qwib::fuzz
