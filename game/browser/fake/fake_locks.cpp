/*
 * Grants locks by name from a Registry that several pages refer to, each entry naming the page and
 * handle that hold it. The page number is drawn from that registry, so release(), endPage() and
 * holds() concern this page's entries alone. Only a reference is kept, so the registry must
 * outlive the page.
 */
#include "game/browser/fake/fake_locks.h"

#include <stdexcept>

namespace qwib {

Pending<Locks::Handle> FakeLocks::requestIfAvailable(std::string_view name) {
  if (neverAnswer_) return {};
  if (failRequests_ || !supported_) return Pending<Handle>::rejectedWith(std::runtime_error("lock_request_failed"));
  // A taken name resolves to 0, even when this page is the holder; granted handles count up from
  // 1.
  if (registry_.held.find(name) != registry_.held.end()) return Pending<Handle>::resolved(0);
  Handle handle = registry_.nextHandle++;
  registry_.held.emplace(std::string(name), std::make_pair(page_, handle));
  return Pending<Handle>::resolved(handle);
}

void FakeLocks::release(Handle lock) {
  for (auto it = registry_.held.begin(); it != registry_.held.end(); ++it) {
    if (it->second.first == page_ && it->second.second == lock) {
      registry_.held.erase(it);
      return;
    }
  }
}

void FakeLocks::endPage() {
  for (auto it = registry_.held.begin(); it != registry_.held.end();) {
    if (it->second.first == page_)
      it = registry_.held.erase(it);
    else
      ++it;
  }
}

bool FakeLocks::holds(std::string_view name) const {
  auto it = registry_.held.find(name);
  return it != registry_.held.end() && it->second.first == page_;
}

}  // namespace qwib
