/*
 * Counts expedition kills by floor and kind in the merchant's JSON, where flock orders read them
 * as running totals.
 */
#include "game/quests/quest_flock_progress.h"

#include <cmath>
#include <string>

namespace qwib {

namespace {
// A missing or broken counter starts from 0; up to the cap of 1e15 a double still counts in exact
// ones.
void qfpBump(Json& floor, const char* key) {
  Json& v = floor[key];
  const double now = v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() > 0 ? std::floor(v.get<double>()) : 0;
  v = std::min(now + 1, 1e15);
}
}  // namespace

bool recordFlockOrderKill(Json& questMerchant, const FlockOrderKill& kill) {
  // Refused kills return before the JSON is touched.
  if (kill.isBoss || kill.isMiniFly || kill.isSummon || kill.floor < 1 || kill.floor > 9) return false;
  if (!questMerchant.is_object()) questMerchant = Json::object();
  Json& all = questMerchant["flockProgress"];
  if (!all.is_object()) all = Json::object();
  Json& floor = all[std::to_string(kill.floor)];
  if (!floor.is_object()) floor = Json::object();
  if (kill.isElite) {
    qfpBump(floor, "elite");
  } else {
    // Elites are not counted here; a deep kill raises both counters.
    qfpBump(floor, "normal");
    if (kill.depthRatio >= kFlockDeepDepthRatio) qfpBump(floor, "deep");
  }
  return true;
}

}  // namespace qwib
