/*
 * Builds the store, then the host locks if they apply, then the controller, which is handed both.
 */
#include "game/persistence/page_persistence.h"

#include "game/browser/browser.h"
#include "game/persistence/host_profile_locks.h"
#include "game/persistence/persistence_controller.h"
#include "game/persistence/save_record_store.h"

namespace qwib {

PagePersistence::PagePersistence(Browser& browser, bool hostMode) {
  // Storage and timers are dereferenced, so both must be set; recordDb is passed on as it stands.
  store_ = std::make_unique<SaveRecordStore>(*browser.storage, browser.recordDb, *browser.timers);
  PersistenceControllerPorts ports;
  ports.storage = browser.storage;
  ports.timers = browser.timers;
  ports.windows = browser.windows;
  ports.pageEvents = browser.pageEvents;
  ports.randomIds = browser.randomIds;
  ports.locks = browser.locks;
  if (hostMode && browser.locks && browser.hostChannel) {
    profileLocks_ = std::make_unique<HostProfileLocks>(*browser.locks, *browser.hostChannel);
    ports.locks = profileLocks_.get();
  }
  ports.hostMode = hostMode;
  controller_ = std::make_unique<PersistenceController>(*store_, ports);
}

// Defined here, where the held types are complete. Members go in reverse order, so the controller
// is destroyed before the locks and store it was given.
PagePersistence::~PagePersistence() = default;

Pending<Done> PagePersistence::prepare() { return controller_->prepare(); }

}  // namespace qwib
