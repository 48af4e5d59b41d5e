#pragma once
// Web Locks in memory. Pages of one origin share a Registry; ending a page frees its locks.
#include <map>
#include <string>

#include "game/browser/locks.h"

namespace qwib {

class FakeLocks final : public Locks {
 public:
  // lock name → holder (page id, handle)
  struct Registry {
    std::map<std::string, std::pair<int, Handle>, std::less<>> held;
    int nextPage = 1;
    Handle nextHandle = 1;
  };

  explicit FakeLocks(Registry& registry) : registry_(registry), page_(registry.nextPage++) {}
  ~FakeLocks() override { endPage(); }

  bool supported() override { return supported_; }
  Pending<Handle> requestIfAvailable(std::string_view name) override;
  void release(Handle lock) override;

  void setSupported(bool on) { supported_ = on; }
  void setFailRequests(bool on) { failRequests_ = on; }
  void setNeverAnswer(bool on) { neverAnswer_ = on; }
  // The page ended: the platform frees every lock it held.
  void endPage();
  bool holds(std::string_view name) const;

 private:
  Registry& registry_;
  int page_;
  bool supported_ = true;
  bool failRequests_ = false;
  bool neverAnswer_ = false;
};

}  // namespace qwib
