#include "game/persistence/local_storage_save_provider.h"

#include "game/browser/storage.h"
#include "game/persistence/save_error.h"

namespace qwib {

SaveRead LocalStorageSaveProvider::read(std::string_view key, const WriteContext* /*context*/) {
  StorageRead result = storage_.getItem(StorageArea::Local, key);
  if (!result.ok) throw SaveError("save_read_failed");
  return SaveRead::stored(std::move(result.value));
}

Pending<Done> LocalStorageSaveProvider::write(std::string_view key, std::string_view text,
                                              const WriteContext* /*context*/) {
  // The kind of the failure travels with it: a full quota is reported as one.
  switch (storage_.writeItem(StorageArea::Local, key, text)) {
    case StorageWriteStatus::Ok:
      break;
    case StorageWriteStatus::Quota:
      throw SaveError("save_quota_exceeded");
    case StorageWriteStatus::Failed:
      throw SaveError("save_write_failed");
  }
  return Pending<Done>::resolved({});
}

}  // namespace qwib
