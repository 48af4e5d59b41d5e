/*
 * Answers whether the mine's entrance and treasure room are open to the player, and how the zoom
 * is set on moving between its rooms. The access checks are plain functions over passed-in facts
 * and saved records. For the camera, one function says whether a move resets the zoom and another
 * gives the values for the room entered. MineRoomZoomHold is the one piece with state: a countdown
 * that runs while the player stays in the mine's rooms.
 */
#include "game/mine/mine_access.h"

#include <algorithm>
#include <cmath>

#include "game/base/amounts.h"
#include "game/base/js_text.h"
#include "game/economy/resources_state.h"
#include "game/mine/mine_load.h"
#include "game/mine/mine_state.h"
#include "game/mine/mine_treasure_view.h"
#include "game/world/zoom.h"

namespace qwib {

namespace {

// Infinity counts as above zero and NaN does not.
bool aboveZero(double v) { return std::isfinite(v) ? v > 0 : !std::isnan(v); }

bool amountAboveZero(const Json* stored) {
  if (!stored) return false;
  return compareAmounts(*stored, 0) > 0;
}

bool epicFiveOrLegendary(const EquipmentStep& step) {
  const std::optional<int> epic = equipmentRarityIndex("epic");
  if (step.isLegendary()) return true;
  return epic && step.rarityIndex == *epic && step.level >= EQUIPMENT_MAX_LEVEL;
}

}  // namespace

bool canBreakFloorOneMineEntrance(const MineEntranceFacts& f) {
  // The comparison is negated instead of written as < 2 so that a NaN count is refused as well.
  if (f.opened || !(f.parrotReqwibs >= 2)) return false;
  return std::all_of(f.equipment.begin(), f.equipment.end(), epicFiveOrLegendary);
}

bool mineShowsProgress(const MineState& mine, const ResourcesState& resources,
                       std::span<const std::pair<std::string, double>> shopLevels,
                       std::span<const std::pair<std::string, double>> nodeLevels) {
  if (amountAboveZero(&resources.bruteOre) || amountAboveZero(resources.keys.extra("oreBars")) ||
      amountAboveZero(resources.keys.extra("deepCores")) || amountAboveZero(&mine.runBruteOreEarned))
    return true;
  if (mineHighestArea(mine) > 0) return true;
  for (double track : {mine.crowArmorLevel, mine.crowArmorXp, mine.crowDamageLevel, mine.crowDamageXp,
                       mine.crowRegenLevel, mine.crowRegenXp, mine.crowXp, mine.crowReqwibCount.value_or(0)})
    if (aboveZero(track)) return true;
  // Crow and shop levels count from above 1, since level 1 alone is not taken as progress; for
  // tree nodes, anything above 0 is enough.
  if (mine.crowLevel > 1) return true;
  for (const auto& [id, level] : shopLevels)
    if (id.starts_with("m_") && level > 1) return true;
  for (const auto& [id, level] : nodeLevels)
    if (id.starts_with("d_mine_") && aboveZero(level)) return true;
  return false;
}

bool isMineTreasureRoomUnlocked(bool entranceOpened, double highestArea) {
  return entranceOpened && highestArea >= 1;
}

bool mineMoveResetsZoom(int from, int to) {
  if (to == kMineAccessMineRoom || to == kMineAccessTreasureRoom) return true;
  // Arriving in the secret room from outside the mine keeps the current zoom; only coming back
  // from the two inner rooms resets it.
  return to == kMineAccessSecretRoom && (from == kMineAccessMineRoom || from == kMineAccessTreasureRoom);
}

bool isMineZoomRoom(int mapId) {
  return mapId == kMineAccessSecretRoom || mapId == kMineAccessMineRoom || mapId == kMineAccessTreasureRoom;
}

std::optional<MineZoomReset> mineRoomZoomReset(int mapId, double w, double h) {
  MineZoomReset r;
  double target = 1;
  switch (mapId) {
    case kMineAccessMineRoom:
      r.clampMin = 1;
      r.setsMinZoom = true;
      target = 1.5;
      break;
    case kMineAccessTreasureRoom: {
      const MineTreasureRoomView view = getMineTreasureRoomView(w, h);
      r.clampMin = view.minZoom;
      r.setsMinZoom = true;
      r.dropsPan = true;
      target = view.zoom;
      break;
    }
    case kMineAccessSecretRoom:
      r.clampMin = 0.1;
      // Fits the whole 1248 × 864 area without enlarging it: a 624 × 864 view gives min(1, 0.5, 1)
      // = 0.5.
      target = std::min({1.0, w / 1248, h / 864});
      break;
    default:
      return std::nullopt;
  }
  if (!std::isfinite(target)) target = 1;
  // Rounds to three decimals, so 0.8333 becomes 0.833. The room's minimum is applied last and wins
  // over MAX_ZOOM.
  r.zoom = js::mathRound(1000 * std::max(r.clampMin, std::min(MAX_ZOOM, target))) / 1000;
  return r;
}

void MineRoomZoomHold::begin(double holdMs) { leftMs_ = std::isfinite(holdMs) && holdMs > 0 ? holdMs : 0; }

bool MineRoomZoomHold::step(double dtMs, int mapId) {
  if (leftMs_ <= 0) return false;
  if (!isMineZoomRoom(mapId)) {
    // Leaving the mine's rooms cancels the hold for good; coming back does not resume it without a
    // new begin.
    leftMs_ = 0;
    return false;
  }
  leftMs_ -= std::isfinite(dtMs) && dtMs > 0 ? dtMs : 0;
  // The step that uses up the time still reports a hold: 100 ms with 60 ms steps gives true, true,
  // then false.
  return true;
}

}  // namespace qwib
