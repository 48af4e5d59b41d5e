/*
 * Adds whole seeds to a running JSON total, taken as zero while absent; a gain of 0.5 passes the
 * check but adds nothing.
 */
#include "game/cosmetics/hat_unlock_progress.h"

#include "game/base/amounts.h"

namespace qwib {

void countSeedsTowardHats(Json& progress, const Decimal& gain) {
  if (!(gain > Decimal(0)) || !progress.is_object()) return;
  const Json held = progress.contains("totalSunflowerSeedsGained") ? progress["totalSunflowerSeedsGained"] : Json(0);
  progress["totalSunflowerSeedsGained"] = addAmounts(held, floorAmount(gain));
}

}  // namespace qwib
