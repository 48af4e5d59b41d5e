/*
 * Holds listeners in one map per event, as the handler signatures differ, beside the navigation
 * type a page would report. Registration returns an id, which removeListener() takes without the
 * event. The fire methods call handlers directly and return after the last one.
 */
#pragma once
// Page events a test fires by hand, and the navigation type it sets.
#include <map>

#include "game/browser/page_events.h"

namespace qwib {

class FakePageEvents final : public PageEvents {
 public:
  ListenerId onStorage(std::function<void(const StorageChange&)> handler) override;
  ListenerId onPageHide(std::function<void()> handler) override;
  ListenerId onBeforeUnload(std::function<void()> handler) override;
  ListenerId onPageShow(std::function<void(bool persisted)> handler) override;
  void removeListener(ListenerId id) override;
  NavigationType navigationType() override { return navigation_; }

  // Changes only what navigationType() answers; no listener is called.
  void setNavigationType(NavigationType type) { navigation_ = type; }
  void fireStorage(const StorageChange& change);
  void firePageHide();
  void fireBeforeUnload();
  void firePageShow(bool persisted);

 private:
  std::map<ListenerId, std::function<void(const StorageChange&)>> storage_;
  std::map<ListenerId, std::function<void()>> pageHide_;
  std::map<ListenerId, std::function<void()>> beforeUnload_;
  std::map<ListenerId, std::function<void(bool)>> pageShow_;
  // Shared by the four maps: with separate counters, removeListener(1) could drop a listener of
  // several events.
  ListenerId next_ = 1;
  NavigationType navigation_ = NavigationType::Navigate;
};

}  // namespace qwib
