#include "game/persistence/local_storage_save_provider.h"

#include "game/browser/storage.h"
#include "game/persistence/save_error.h"

namespace qwib {

std::optional<std::string> LocalStorageSaveProvider::read(std::string_view key) {
  StorageRead result = storage_.getItem(StorageArea::Local, key);
  if (!result.ok) throw SaveError("save_read_failed");
  return std::move(result.value);
}

void LocalStorageSaveProvider::write(std::string_view key, std::string_view text) {
  if (!storage_.setItem(StorageArea::Local, key, text)) throw SaveError("save_write_failed");
}

}  // namespace qwib
