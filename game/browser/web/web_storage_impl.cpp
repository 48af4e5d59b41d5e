#include "game/browser/web/web_storage_impl.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/browser/web/web_js_strings.h"

// Texts go over as pointer and byte length, so a NUL inside one stays in it.
extern "C" {
// 0: found (*out is a malloc'd UTF-8 text of *outLength bytes), 1: no such key,
// -1: missing storage or it threw.
int qwib_storage_get(int area, const char* key, int keyLength, char** out, int* outLength);
int qwib_storage_set(int area, const char* key, int keyLength, const char* value, int valueLength);
int qwib_storage_remove(int area, const char* key, int keyLength);
uint8_t* qwib_storage_keys(int area);
// 1: the key has a value, 0: none, -1: missing storage or it threw.
int qwib_storage_has(int area, const char* key, int keyLength);
// 0: copied, 1: no such source key, -1: failed, -2: the quota is full.
int qwib_storage_copy(int area, const char* from, int fromLength, const char* to, int toLength);
}

namespace qwib {

namespace {

int byteLength(std::string_view text) { return static_cast<int>(text.size()); }

}  // namespace

StorageRead WebStorageImpl::getItem(StorageArea area, std::string_view key) {
  char* out = nullptr;
  int length = 0;
  int rc = qwib_storage_get(static_cast<int>(area), key.data(), byteLength(key), &out, &length);
  if (rc < 0) return {};
  if (rc == 1) return {true, std::nullopt};
  StorageRead r{true, std::string(out, static_cast<size_t>(length))};
  std::free(out);
  return r;
}

bool WebStorageImpl::setItem(StorageArea area, std::string_view key, std::string_view value) {
  return writeItem(area, key, value) == StorageWriteStatus::Ok;
}

StorageWriteStatus WebStorageImpl::writeItem(StorageArea area, std::string_view key, std::string_view value) {
  int rc = qwib_storage_set(static_cast<int>(area), key.data(), byteLength(key), value.data(), byteLength(value));
  if (rc == 0) return StorageWriteStatus::Ok;
  return rc == -2 ? StorageWriteStatus::Quota : StorageWriteStatus::Failed;
}

std::vector<std::string> WebStorageImpl::keys(StorageArea area) {
  uint8_t* block = qwib_storage_keys(static_cast<int>(area));
  if (!block) return {};
  return takePackedStrings(block);
}

bool WebStorageImpl::removeItem(StorageArea area, std::string_view key) {
  return qwib_storage_remove(static_cast<int>(area), key.data(), byteLength(key)) == 0;
}

bool WebStorageImpl::hasItem(StorageArea area, std::string_view key) {
  return qwib_storage_has(static_cast<int>(area), key.data(), byteLength(key)) == 1;
}

StorageCopyStatus WebStorageImpl::copyItem(StorageArea area, std::string_view from, std::string_view to) {
  switch (qwib_storage_copy(static_cast<int>(area), from.data(), byteLength(from), to.data(), byteLength(to))) {
    case 0:
      return StorageCopyStatus::Ok;
    case 1:
      return StorageCopyStatus::Missing;
    case -2:
      return StorageCopyStatus::Quota;
    default:
      return StorageCopyStatus::Failed;
  }
}

}  // namespace qwib
