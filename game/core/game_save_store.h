#pragma once
// The game's side of the primary save until the save manager exists: the state
// read once at construction and written whole, as a save text, through the save
// provider. A stored save that cannot be read is never overwritten: a copy is
// kept and the page plays without writing (read-only recovery).
#include <functional>
#include <optional>
#include <string>

#include "game/core/json.h"

namespace qwib {

class SaveProvider;
class WebStorage;
struct GameState;

inline constexpr std::string_view kUnreadableSaveKeyPrefix = "qwib_save_unreadable_recovery_";

struct LoadedSave {
  Json state;  // the stored save as an object; null: start from defaults
  // Set when a stored save could not be read: "read-failed", "corrupt",
  // "invalid-shape" or "future-version".
  std::optional<std::string> recoveryReason;
};

class GameSaveStore {
 public:
  GameSaveStore(SaveProvider& provider, WebStorage& storage, std::function<double()> wallClockMs);

  LoadedSave load();
  // The persistable form of the state, as its save text. False when nothing was
  // written: read-only, suspended, or the provider refused.
  bool write(const GameState& state);
  // After a failed logic tick: the failed state must never reach storage.
  void suspend() { suspended_ = true; }

  bool readOnly() const { return readOnly_; }
  bool suspended() const { return suspended_; }
  int writes() const { return writes_; }
  const std::string& lastError() const { return lastError_; }

 private:
  void enterRecovery(const std::string& reason, const std::optional<std::string>& raw,
                     std::optional<double> sourceVersion);

  SaveProvider& provider_;
  WebStorage& storage_;
  std::function<double()> wallClockMs_;
  bool readOnly_ = false;
  bool suspended_ = false;
  int writes_ = 0;
  std::string lastError_;
};

// The state as it is stored: no run in progress (a reloaded state never holds one).
Json persistableStateJson(const GameState& state);

}  // namespace qwib
