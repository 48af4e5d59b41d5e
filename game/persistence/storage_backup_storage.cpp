/*
 * Passes each backup call to the Local storage area and translates the storage's status into the
 * save manager's own types. It keeps no copy or state besides the storage reference, which must
 * outlive it.
 */
#include "game/persistence/storage_backup_storage.h"

#include "game/browser/storage.h"

namespace qwib {

std::optional<std::string> StorageBackupStorage::get(std::string_view key) {
  StorageRead read = storage_.getItem(StorageArea::Local, key);
  // A failed read is reported as nullopt, without its cause.
  if (!read.ok) return std::nullopt;
  return std::move(read.value);
}

BackupWrite StorageBackupStorage::set(std::string_view key, std::string_view value) {
  // A full quota stays distinct from other failures. Failed leaves the switch and shares the final
  // return, so an unexpected status can never pass as Ok.
  switch (storage_.writeItem(StorageArea::Local, key, value)) {
    case StorageWriteStatus::Ok:
      return BackupWrite::Ok;
    case StorageWriteStatus::Quota:
      return BackupWrite::Quota;
    case StorageWriteStatus::Failed:
      break;
  }
  return BackupWrite::Failed;
}

bool StorageBackupStorage::remove(std::string_view key) { return storage_.removeItem(StorageArea::Local, key); }

std::vector<std::string> StorageBackupStorage::keys() { return storage_.keys(StorageArea::Local); }

bool StorageBackupStorage::has(std::string_view key) { return storage_.hasItem(StorageArea::Local, key); }

BackupCopy StorageBackupStorage::copy(std::string_view from, std::string_view to) {
  // The copy is asked for by key, so the text does not pass through this class.
  switch (storage_.copyItem(StorageArea::Local, from, to)) {
    case StorageCopyStatus::Ok:
      return BackupCopy::Ok;
    case StorageCopyStatus::Missing:
      return BackupCopy::Missing;
    case StorageCopyStatus::Quota:
      return BackupCopy::Quota;
    case StorageCopyStatus::Failed:
      break;
  }
  return BackupCopy::Failed;
}

}  // namespace qwib
