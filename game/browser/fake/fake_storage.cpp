#include "game/browser/fake/fake_storage.h"

namespace qwib {

StorageRead FakeStorage::getItem(StorageArea a, std::string_view key) {
  Area& s = area(a);
  if (s.missing || s.failReads) return {};
  auto it = s.items.find(key);
  if (it == s.items.end()) return {true, std::nullopt};
  return {true, it->second};
}

bool FakeStorage::setItem(StorageArea a, std::string_view key, std::string_view value) {
  Area& s = area(a);
  if (s.missing || s.failWrites) return false;
  s.items[std::string(key)] = std::string(value);
  return true;
}

bool FakeStorage::removeItem(StorageArea a, std::string_view key) {
  Area& s = area(a);
  if (s.missing || s.failRemoves) return false;
  if (auto it = s.items.find(key); it != s.items.end()) s.items.erase(it);
  return true;
}

}  // namespace qwib
