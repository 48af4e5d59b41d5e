#pragma once
// The plain save provider over browser storage: the primary save text lives
// unscoped under its key ("qwib_save"), one namespace for every write.
#include <string_view>

#include "game/persistence/save_provider.h"

namespace qwib {

class Storage;

class LocalStorageSaveProvider final : public SaveProvider {
 public:
  explicit LocalStorageSaveProvider(Storage& storage) : storage_(storage) {}
  // SaveError "save_read_failed" when the storage cannot be read.
  SaveRead read(std::string_view key, const WriteContext* context) override;
  // SaveError "save_write_failed" when the storage throws.
  Pending<Done> write(std::string_view key, std::string_view text, const WriteContext* context) override;

 private:
  Storage& storage_;
};

}  // namespace qwib
