/*
 * Implements Storage over the browser's localStorage and sessionStorage, holding no fields of its
 * own, so each call goes to the JS glue.
 */
#pragma once
#include "game/browser/storage.h"

namespace qwib {

// localStorage / sessionStorage through web/lib/storage.js.
class WebStorageImpl final : public Storage {
 public:
  StorageRead getItem(StorageArea area, std::string_view key) override;
  // Folds writeItem's Quota and Failed into one false; call writeItem to tell them apart.
  bool setItem(StorageArea area, std::string_view key, std::string_view value) override;
  bool removeItem(StorageArea area, std::string_view key) override;
  StorageWriteStatus writeItem(StorageArea area, std::string_view key, std::string_view value) override;
  std::vector<std::string> keys(StorageArea area) override;
  bool hasItem(StorageArea area, std::string_view key) override;
  StorageCopyStatus copyItem(StorageArea area, std::string_view from, std::string_view to) override;
};

}  // namespace qwib
