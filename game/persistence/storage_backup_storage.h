#pragma once
// The save manager's backup storage over the page's localStorage, unguarded: a refused write is
// reported, never kept in memory as if it had been stored.
#include "game/persistence/save_backup_storage.h"

namespace qwib {

class Storage;

class StorageBackupStorage final : public SaveBackupStorage {
 public:
  explicit StorageBackupStorage(Storage& storage) : storage_(storage) {}
  std::optional<std::string> get(std::string_view key) override;
  BackupWrite set(std::string_view key, std::string_view value) override;
  bool remove(std::string_view key) override;
  std::vector<std::string> keys() override;
  bool has(std::string_view key) override;
  BackupCopy copy(std::string_view from, std::string_view to) override;

 private:
  Storage& storage_;
};

}  // namespace qwib
