#pragma once
// The browser storage the save manager keeps its safe backups and recovery copies in. A refused write
// says whether the quota was the cause, since a full store is handled differently from a broken one.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qwib {

enum class BackupWrite { Ok, Quota, Failed };
// Missing: the source key has no value (the target is untouched).
enum class BackupCopy { Ok, Missing, Quota, Failed };

class SaveBackupStorage {
 public:
  virtual ~SaveBackupStorage() = default;
  // nullopt: no such key, or the storage could not be read.
  virtual std::optional<std::string> get(std::string_view key) = 0;
  virtual BackupWrite set(std::string_view key, std::string_view value) = 0;
  virtual bool remove(std::string_view key) = 0;
  virtual std::vector<std::string> keys() = 0;
  // Without reading the value out: a backup is a whole save text.
  virtual bool has(std::string_view key) = 0;
  // `from`'s value under `to`, in one write that moves no text through the page.
  virtual BackupCopy copy(std::string_view from, std::string_view to) = 0;
};

}  // namespace qwib
