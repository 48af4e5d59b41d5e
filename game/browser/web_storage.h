#pragma once
// The guarded wrapper over localStorage and sessionStorage that the whole page
// uses. A write or removal the browser refuses is kept in an in-memory shadow,
// so the page still sees what it wrote for the rest of its life.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "game/browser/storage.h"

namespace qwib {

class WebStorage {
 public:
  explicit WebStorage(Storage* storage = nullptr) : storage_(storage) {}
  void bind(Storage* storage) { storage_ = storage; }

  std::optional<std::string> get(StorageArea area, std::string_view key);
  bool set(StorageArea area, std::string_view key, std::string_view value);
  bool remove(StorageArea area, std::string_view key);

 private:
  // nullopt records a removal the browser refused.
  using Shadow = std::map<std::string, std::optional<std::string>, std::less<>>;
  Shadow& shadow(StorageArea area) { return area == StorageArea::Local ? local_ : session_; }

  Storage* storage_;
  Shadow local_;
  Shadow session_;
};

// The page's one instance; the entry point binds it to the browser's storage.
WebStorage& webStorage();

std::optional<std::string> getLocalItem(std::string_view key);
bool setLocalItem(std::string_view key, std::string_view value);
bool removeLocalItem(std::string_view key);
std::optional<std::string> getSessionItem(std::string_view key);
bool setSessionItem(std::string_view key, std::string_view value);
bool removeSessionItem(std::string_view key);

}  // namespace qwib
