#include "game/browser/web/web_storage_impl.h"

#include <cstdlib>
#include <string>

extern "C" {
// 0: found (*out is a malloc'd UTF-8 text), 1: no such key, -1: missing storage or it threw.
int qwib_storage_get(int area, const char* key, char** out);
int qwib_storage_set(int area, const char* key, const char* value);
int qwib_storage_remove(int area, const char* key);
}

namespace qwib {

StorageRead WebStorageImpl::getItem(StorageArea area, std::string_view key) {
  char* out = nullptr;
  int rc = qwib_storage_get(static_cast<int>(area), std::string(key).c_str(), &out);
  if (rc < 0) return {};
  if (rc == 1) return {true, std::nullopt};
  StorageRead r{true, std::string(out)};
  std::free(out);
  return r;
}

bool WebStorageImpl::setItem(StorageArea area, std::string_view key, std::string_view value) {
  return qwib_storage_set(static_cast<int>(area), std::string(key).c_str(), std::string(value).c_str()) == 0;
}

bool WebStorageImpl::removeItem(StorageArea area, std::string_view key) {
  return qwib_storage_remove(static_cast<int>(area), std::string(key).c_str()) == 0;
}

}  // namespace qwib
