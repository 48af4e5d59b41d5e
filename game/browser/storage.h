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
};

}  // namespace qwib
