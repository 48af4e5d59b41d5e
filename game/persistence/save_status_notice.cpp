/*
 * Keeps a single element under the document body, found by its id, in step with the current save
 * problem.
 */
#include "game/persistence/save_status_notice.h"

#include "game/browser/dom.h"
#include "game/i18n/localization.h"

namespace qwib {

void SaveStatusNotice::show(SaveProblem problem) {
  if (!dom_.hasDocument()) return;
  if (problem == SaveProblem::None) {
    dom_.removeElement(kElementId);
    return;
  }
  if (!dom_.exists(kElementId)) {
    if (!dom_.createElement(Dom::kBody, "div", kElementId)) return;
    dom_.setClass(kElementId, "save-status-notice", true);
    dom_.setAttribute(kElementId, "role", "status");
  }
  // Set on every call, so a notice already showing switches from one problem to the other.
  const bool unreadable = problem == SaveProblem::Unreadable;
  dom_.setAttribute(kElementId, "data-problem", unreadable ? "unreadable" : "write-failed");
  dom_.setText(kElementId, translateText(unreadable ? "misc.saveNoticeUnreadable" : "misc.saveNoticeWriteFailed"));
}

}  // namespace qwib
