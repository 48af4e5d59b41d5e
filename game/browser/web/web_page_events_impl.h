/*
 * Declares the page event listeners, held in one map across the four kinds, and a separate source
 * of random ids that has no state of its own. Ids come from a single counter, so removeListener
 * needs no kind.
 */
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/browser/page_events.h"
#include "game/browser/random_ids.h"

namespace qwib {

// Page events through web/lib/records.js.
class WebPageEventsImpl final : public PageEvents {
 public:
  WebPageEventsImpl();
  ~WebPageEventsImpl() override;

  ListenerId onStorage(std::function<void(const StorageChange&)> handler) override;
  ListenerId onPageHide(std::function<void()> handler) override;
  ListenerId onBeforeUnload(std::function<void()> handler) override;
  ListenerId onPageShow(std::function<void(bool persisted)> handler) override;
  void removeListener(ListenerId id) override;
  NavigationType navigationType() override;

  void dispatch(int kind, const std::vector<std::string>& strings);

 private:
  // The on... methods fill exactly one of the three functions, the one whose arguments suit the
  // kind; page hide and before unload share plain. dispatch calls whichever is set.
  struct Listener {
    int kind;
    std::function<void(const StorageChange&)> storage;
    std::function<void()> plain;
    std::function<void(bool)> show;
  };
  ListenerId add(Listener listener);

  std::map<ListenerId, Listener> listeners_;
  ListenerId next_ = 1;
};

// crypto.randomUUID through web/lib/records.js.
class WebRandomIdsImpl final : public RandomIds {
 public:
  std::optional<std::string> randomUuid() override;
};

}  // namespace qwib
