#pragma once
// The page's life and its neighbours: storage events from other tabs of the origin, pagehide,
// beforeunload, pageshow, and how this page was reached.
#include <functional>
#include <optional>
#include <string>

namespace qwib {

// A "storage" event: another tab of the origin changed localStorage.
struct StorageChange {
  std::optional<std::string> key;  // none when the area was cleared
  std::optional<std::string> newValue;
};

// PerformanceNavigationTiming.type
enum class NavigationType { Navigate, Reload, BackForward, Prerender };

class PageEvents {
 public:
  using ListenerId = int;  // never 0

  virtual ~PageEvents() = default;
  virtual ListenerId onStorage(std::function<void(const StorageChange&)> handler) = 0;
  virtual ListenerId onPageHide(std::function<void()> handler) = 0;
  virtual ListenerId onBeforeUnload(std::function<void()> handler) = 0;
  // persisted: shown again from the back-forward cache.
  virtual ListenerId onPageShow(std::function<void(bool persisted)> handler) = 0;
  virtual void removeListener(ListenerId id) = 0;
  virtual NavigationType navigationType() = 0;
};

}  // namespace qwib
