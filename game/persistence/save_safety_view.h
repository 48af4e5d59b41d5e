#pragma once
// Which view of the save-safety panel a status asks for, and the key under which the player may close it.
#include <string>

#include "game/persistence/persistence_status.h"

namespace qwib {

enum class SaveSafetyView {
  None,
  OtherTab,    // another tab holds the save
  Recovery,    // the stored save could not be read
  NotSaved,    // the last write failed (a full storage among others)
  MirrorOnly,  // saves go to browser storage alone (the save database did not open)
};

struct SaveSafetyChoice {
  SaveSafetyView view = SaveSafetyView::None;
  // Empty for a view that does not block play.
  std::string blockingKey;
  // The key under which the player may close the view; empty when it cannot be closed.
  std::string closeKey;
};

SaveSafetyChoice chooseSaveSafetyView(const PersistenceStatus& status, bool anotherTabActive, bool mirrorOnly = false);

// "other-tab", "recovery", "not-saved", "mirror-only", or "" for None.
const char* saveSafetyViewName(SaveSafetyView view);

}  // namespace qwib
