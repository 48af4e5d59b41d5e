#pragma once
// The page events that must write the save at once: the tab hidden ("critical"), the page hidden for
// good or unloading ("exit"). Bound for the listeners' life; the reason goes to the save path.
#include <functional>
#include <optional>
#include <string>

#include "game/browser/media.h"
#include "game/browser/page_events.h"

namespace qwib {

struct Browser;

class SaveLifecycleListeners {
 public:
  using Flush = std::function<void(const std::string& reason)>;

  // Binds nothing where the page has no document (a worker, a bare test page).
  SaveLifecycleListeners(Browser& browser, Flush flush);
  ~SaveLifecycleListeners();
  SaveLifecycleListeners(const SaveLifecycleListeners&) = delete;
  SaveLifecycleListeners& operator=(const SaveLifecycleListeners&) = delete;

 private:
  Browser& browser_;
  Flush flush_;
  PageEvents::ListenerId pageHide_ = 0;
  PageEvents::ListenerId beforeUnload_ = 0;
  std::optional<Media::WatchId> visibility_;
};

}  // namespace qwib
