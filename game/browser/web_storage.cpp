/*
 * Reads and writes browser storage with an in-memory fallback for each area. A write or removal
 * that fails, or comes before a Storage is bound, goes into that area's shadow, which get checks
 * first. A later successful write or removal of the same key drops the entry, so the browser's own
 * state shows again. The free functions apply this to the one shared instance.
 */
#include "game/browser/web_storage.h"

namespace qwib {

std::optional<std::string> WebStorage::get(StorageArea area, std::string_view key) {
  Shadow& s = shadow(area);
  // A shadowed nullopt returns as absent here, hiding the value the browser may still hold.
  if (auto it = s.find(key); it != s.end()) return it->second;
  if (!storage_) return std::nullopt;
  StorageRead r = storage_->getItem(area, key);
  return r.ok ? r.value : std::nullopt;
}

bool WebStorage::set(StorageArea area, std::string_view key, std::string_view value) {
  Shadow& s = shadow(area);
  if (storage_ && storage_->setItem(area, key, value)) {
    if (auto it = s.find(key); it != s.end()) s.erase(it);
    return true;
  }
  s.insert_or_assign(std::string(key), std::string(value));
  // False means the value lives in memory only; get still returns it.
  return false;
}

bool WebStorage::remove(StorageArea area, std::string_view key) {
  Shadow& s = shadow(area);
  if (storage_ && storage_->removeItem(area, key)) {
    if (auto it = s.find(key); it != s.end()) s.erase(it);
    return true;
  }
  s.insert_or_assign(std::string(key), std::nullopt);
  return false;
}

WebStorage& webStorage() {
  static WebStorage instance;
  return instance;
}

std::optional<std::string> getLocalItem(std::string_view key) { return webStorage().get(StorageArea::Local, key); }
bool setLocalItem(std::string_view key, std::string_view value) {
  return webStorage().set(StorageArea::Local, key, value);
}
bool removeLocalItem(std::string_view key) { return webStorage().remove(StorageArea::Local, key); }
std::optional<std::string> getSessionItem(std::string_view key) { return webStorage().get(StorageArea::Session, key); }
bool setSessionItem(std::string_view key, std::string_view value) {
  return webStorage().set(StorageArea::Session, key, value);
}
bool removeSessionItem(std::string_view key) { return webStorage().remove(StorageArea::Session, key); }

}  // namespace qwib
