#pragma once
// The page's save store and persistence controller, built from the browser record; the page prepares it
// before the game is built and hands the controller to the game as its save provider. In the desktop
// host the writer lock also asks the host whether this program writes the profile.
#include <memory>

#include "game/base/pending.h"

namespace qwib {

struct Browser;
class SaveRecordStore;
class PersistenceController;
class HostProfileLocks;

class PagePersistence {
 public:
  PagePersistence(Browser& browser, bool hostMode);
  ~PagePersistence();
  PagePersistence(const PagePersistence&) = delete;
  PagePersistence& operator=(const PagePersistence&) = delete;

  Pending<Done> prepare();
  PersistenceController& controller() { return *controller_; }
  SaveRecordStore& store() { return *store_; }

 private:
  std::unique_ptr<SaveRecordStore> store_;
  std::unique_ptr<HostProfileLocks> profileLocks_;
  std::unique_ptr<PersistenceController> controller_;
};

}  // namespace qwib
