/*
 * Turns page events into calls of the flush callback while the object lives. The constructor
 * registers the handlers and the destructor takes them off again.
 */
#include "game/persistence/save_lifecycle_listeners.h"

#include "game/browser/browser.h"
#include "game/browser/dom.h"

namespace qwib {

SaveLifecycleListeners::SaveLifecycleListeners(Browser& browser, Flush flush)
    : browser_(browser), flush_(std::move(flush)) {
  if (!browser_.dom || !browser_.dom->hasDocument()) return;
  if (PageEvents* events = browser_.pageEvents) {
    pageHide_ = events->onPageHide([this] { flush_("exit"); });
    beforeUnload_ = events->onBeforeUnload([this] { flush_("exit"); });
  }
  if (Media* media = browser_.media) {
    visibility_ = media->onVisibilityChange([this] {
      // The same event fires when the tab comes back into view, which needs no write.
      if (browser_.media->documentHidden()) flush_("critical");
    });
  }
}

SaveLifecycleListeners::~SaveLifecycleListeners() {
  if (browser_.pageEvents) {
    // The handlers capture `this`, so they must be gone before the object is; an id of 0 means
    // none was registered.
    if (pageHide_) browser_.pageEvents->removeListener(pageHide_);
    if (beforeUnload_) browser_.pageEvents->removeListener(beforeUnload_);
  }
  if (visibility_ && browser_.media) browser_.media->removeVisibilityHandler(*visibility_);
}

}  // namespace qwib
