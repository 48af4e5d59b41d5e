#pragma once
// In-memory storage for native tests and headless runs; can be told to fail. Two pages of one origin
// share the local area (shareLocalArea) and keep their own session areas.
#include <map>
#include <optional>
#include <string>

#include "game/browser/storage.h"

namespace qwib {

class FakeFaults;

class FakeStorage final : public Storage {
 public:
  struct Area {
    std::map<std::string, std::string, std::less<>> items;
    bool missing = false;  // as if the browser had no such storage
    bool failReads = false;
    bool failWrites = false;  // setItem throws, as on a full quota
    bool failRemoves = false;
    bool quotaWrites = false;          // setItem throws QuotaExceededError
    std::optional<size_t> quotaBytes;  // keys and values together may not exceed this
  };

  StorageRead getItem(StorageArea area, std::string_view key) override;
  bool setItem(StorageArea area, std::string_view key, std::string_view value) override;
  bool removeItem(StorageArea area, std::string_view key) override;
  StorageWriteStatus writeItem(StorageArea area, std::string_view key, std::string_view value) override;
  std::vector<std::string> keys(StorageArea area) override;

  Area& area(StorageArea a) { return a == StorageArea::Local ? *local_ : session_; }
  // This page's local area becomes the other's (one origin, two tabs).
  void shareLocalArea(FakeStorage& other) { local_ = other.local_; }
  // Local-area mutations count against the plan.
  void setFaults(FakeFaults* faults) { faults_ = faults; }

 private:
  Area ownLocal_;
  Area* local_ = &ownLocal_;
  Area session_;
  FakeFaults* faults_ = nullptr;
};

}  // namespace qwib
