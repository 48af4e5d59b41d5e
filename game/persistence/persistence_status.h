#pragma once
// What the save manager reports to its listeners (the save-safety panel) and answers from a flush.
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace qwib {

// Codes: "quota-exceeded", "transition-active", "write-failed", "read-failed", "flush-failed".
struct PersistenceError {
  double at = 0;
  std::string code;
  std::string message;
};

// A storage quota error, thrown by a provider or store as SaveError with this code or a browser's name.
bool isQuotaError(const std::exception_ptr& error);
// The error as the status reports it, at `now`.
PersistenceError classifyPersistenceError(const std::exception_ptr& error, double now);

struct RecoveryState {
  bool loadedSafeBackup = false;
  std::string reason;  // "invalid-shape", "future-version", "corrupt", "read-failed"
  bool safeBackupAvailable = false;
  std::optional<int> sourceVersion;
  // Only when the copy was really stored.
  std::optional<std::string> unreadableBackupKey;
  // The unreadable text itself, kept in memory so it is never lost while its stored copy is missing.
  std::optional<std::string> unreadableText;
  bool unreadableCopyDownloaded = false;
};

struct PersistenceStatus {
  std::optional<PersistenceError> error;
  bool paused = false;
  int pendingWrites = 0;
  bool readOnly = false;
  std::optional<RecoveryState> recovery;
  // Paths of non-finite numbers of the loaded save that were replaced by their defaults.
  std::vector<std::string> repairedPaths;
};

struct FlushResult {
  std::optional<PersistenceError> error;
  bool ok = false;
  int pendingWrites = 0;
};

}  // namespace qwib
