/*
 * Picks the one view to show from the persistence status and two flags, by fixed priority: another
 * tab, then recovery, then a failed write, then mirror-only.
 */
#include "game/persistence/save_safety_view.h"

namespace qwib {

SaveSafetyChoice chooseSaveSafetyView(const PersistenceStatus& status, bool anotherTabActive, bool mirrorOnly) {
  SaveSafetyChoice choice;
  if (anotherTabActive) {
    choice.view = SaveSafetyView::OtherTab;
    choice.blockingKey = "another-tab-active";
  } else if (status.recovery) {
    choice.view = SaveSafetyView::Recovery;
    // Reason and backup key both go into the key, so recoveries that differ in either get
    // different keys; a missing backup key leaves the part after the last colon empty.
    choice.blockingKey =
        "recovery:" + status.recovery->reason + ":" + status.recovery->unreadableBackupKey.value_or("");
    choice.closeKey = choice.blockingKey;
  } else if (status.error) {
    choice.view = SaveSafetyView::NotSaved;
  } else if (mirrorOnly) {
    choice.view = SaveSafetyView::MirrorOnly;
    choice.closeKey = "mirror-only";
  }
  return choice;
}

const char* saveSafetyViewName(SaveSafetyView view) {
  switch (view) {
    case SaveSafetyView::OtherTab:
      return "other-tab";
    case SaveSafetyView::Recovery:
      return "recovery";
    case SaveSafetyView::NotSaved:
      return "not-saved";
    case SaveSafetyView::MirrorOnly:
      return "mirror-only";
    case SaveSafetyView::None:
      break;
  }
  return "";
}

}  // namespace qwib
