#pragma once
// The game's side of the primary save until the save manager exists: the state
// read once at construction and written whole, as a save text, through the save
// provider. A stored save that cannot be read is never overwritten: a copy is
// kept (one per distinct text) and the page plays without writing (read-only
// recovery). A write that fails is reported until the next one succeeds.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/base/json.h"
#include "game/persistence/save_status_notice.h"

namespace qwib {

class SaveProvider;
class WebStorage;
struct GameState;

inline constexpr std::string_view kUnreadableSaveKeyPrefix = "qwib_save_unreadable_recovery_";
// Fingerprint of each kept unreadable text -> the key of its copy. (Not under the
// copies' prefix, which names copies only.)
inline constexpr std::string_view kUnreadableSaveIndexKey = "qwib_save_unreadable_copies";

struct LoadedSave {
  Json state;  // the stored save as an object; null: start from defaults
  // Set when a stored save could not be read: "read-failed", "corrupt",
  // "invalid-shape" or "future-version".
  std::optional<std::string> recoveryReason;
};

class GameSaveStore {
 public:
  GameSaveStore(SaveProvider& provider, WebStorage& storage, std::function<double()> wallClockMs);
  ~GameSaveStore() { *alive_ = false; }
  GameSaveStore(const GameSaveStore&) = delete;
  GameSaveStore& operator=(const GameSaveStore&) = delete;

  LoadedSave load();
  // The persistable form of the state, as its save text. False when nothing was
  // written: read-only, suspended, or the provider refused.
  bool write(const GameState& state);
  // After a failed logic tick: the failed state must never reach storage.
  void suspend() { suspended_ = true; }

  bool readOnly() const { return readOnly_; }
  bool suspended() const { return suspended_; }
  int writes() const { return writes_; }
  // The code of the last failed write; empty after a write that succeeded.
  const std::string& lastError() const { return lastError_; }
  // Where the copy of the unreadable save is kept; empty when none was needed.
  const std::string& unreadableBackupKey() const { return unreadableBackupKey_; }
  SaveProblem problem() const;
  // Called whenever problem() changes.
  void setProblemListener(std::function<void()> listener) { problemListener_ = std::move(listener); }

 private:
  void enterRecovery(const std::string& reason, const std::optional<std::string>& raw,
                     std::optional<double> sourceVersion);
  // The key of a kept copy of this text, when one is still stored.
  std::optional<std::string> keptCopyOf(const Json& index, const std::string& fingerprint, const Json& raw);
  void setLastError(std::string code);

  SaveProvider& provider_;
  WebStorage& storage_;
  std::function<double()> wallClockMs_;
  std::function<void()> problemListener_;
  bool readOnly_ = false;
  bool suspended_ = false;
  int writes_ = 0;
  std::string lastError_;
  std::string unreadableBackupKey_;
  // A write that answers later reports here only while the store lives.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The state as it is stored: no run in progress (a reloaded state never holds one).
Json persistableStateJson(const GameState& state);

}  // namespace qwib
