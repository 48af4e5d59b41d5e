#include "game/persistence/storage_backup_storage.h"

#include "game/browser/storage.h"

namespace qwib {

std::optional<std::string> StorageBackupStorage::get(std::string_view key) {
  StorageRead read = storage_.getItem(StorageArea::Local, key);
  if (!read.ok) return std::nullopt;
  return std::move(read.value);
}

BackupWrite StorageBackupStorage::set(std::string_view key, std::string_view value) {
  return storage_.setItem(StorageArea::Local, key, value) ? BackupWrite::Ok : BackupWrite::Failed;
}

bool StorageBackupStorage::remove(std::string_view key) { return storage_.removeItem(StorageArea::Local, key); }

}  // namespace qwib
