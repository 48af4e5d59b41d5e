#pragma once
// In-memory storage for native tests and headless runs; can be told to fail.
#include <map>
#include <string>

#include "game/browser/storage.h"

namespace qwib {

class FakeStorage final : public Storage {
 public:
  struct Area {
    std::map<std::string, std::string, std::less<>> items;
    bool missing = false;  // as if the browser had no such storage
    bool failReads = false;
    bool failWrites = false;  // setItem throws, as on a full quota
    bool failRemoves = false;
  };

  StorageRead getItem(StorageArea area, std::string_view key) override;
  bool setItem(StorageArea area, std::string_view key, std::string_view value) override;
  bool removeItem(StorageArea area, std::string_view key) override;

  Area& area(StorageArea a) { return a == StorageArea::Local ? local_ : session_; }

 private:
  Area local_;
  Area session_;
};

}  // namespace qwib
