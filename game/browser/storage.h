#pragma once
// localStorage and sessionStorage. Every call looks the area up afresh: a page
// can lose access (privacy mode, quota, no window in a worker) at any time.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qwib {

enum class StorageArea { Local, Session };

// The answer of a write that says why it failed.
enum class StorageWriteStatus { Ok, Quota, Failed };

// The answer of a copy between two keys. Missing: the source has no value, the target is left as it was.
enum class StorageCopyStatus { Ok, Missing, Quota, Failed };

struct StorageRead {
  bool ok = false;                   // false: the area is missing or the read threw
  std::optional<std::string> value;  // nullopt: no such key
};

class Storage {
 public:
  virtual ~Storage() = default;
  virtual StorageRead getItem(StorageArea area, std::string_view key) = 0;
  // False when the area is missing or the browser threw (quota, privacy mode).
  virtual bool setItem(StorageArea area, std::string_view key, std::string_view value) = 0;
  virtual bool removeItem(StorageArea area, std::string_view key) = 0;

  // setItem that tells a full quota (QuotaExceededError) from other refusals.
  virtual StorageWriteStatus writeItem(StorageArea area, std::string_view key, std::string_view value) {
    return setItem(area, key, value) ? StorageWriteStatus::Ok : StorageWriteStatus::Failed;
  }
  // Every key of the area, in the browser's order; empty when the area is missing or throws.
  virtual std::vector<std::string> keys(StorageArea /*area*/) { return {}; }

  // Whether the key has a value; false also when the area is missing or throws. The web build answers
  // without bringing the value into the page's memory.
  virtual bool hasItem(StorageArea area, std::string_view key) {
    StorageRead read = getItem(area, key);
    return read.ok && read.value.has_value();
  }
  // One write of `from`'s value under `to`; the web build copies inside the browser, so a large value
  // never crosses into the page's memory and back.
  virtual StorageCopyStatus copyItem(StorageArea area, std::string_view from, std::string_view to) {
    StorageRead read = getItem(area, from);
    if (!read.ok) return StorageCopyStatus::Failed;
    if (!read.value) return StorageCopyStatus::Missing;
    switch (writeItem(area, to, *read.value)) {
      case StorageWriteStatus::Ok:
        return StorageCopyStatus::Ok;
      case StorageWriteStatus::Quota:
        return StorageCopyStatus::Quota;
      case StorageWriteStatus::Failed:
        break;
    }
    return StorageCopyStatus::Failed;
  }
};

}  // namespace qwib
