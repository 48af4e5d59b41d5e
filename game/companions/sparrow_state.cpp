/*
 * Reads, writes and repairs the sparrow's saved record, and gives its level curve. One field table
 * drives the reading and both ways of writing, so they stay in step. ensureSparrowState then makes
 * loaded values usable, and it writes the top-level keys straight into the caller's state through
 * the references in SparrowKeys.
 */
#include "game/companions/sparrow_state.h"

#include <algorithm>
#include <cmath>

#include "game/base/numbers.h"
#include "game/companions/sparrow_rules.h"

namespace qwib {
namespace {

constexpr FieldSpec<SparrowState> kSparrowFields[] = {
    field<&SparrowState::unlocked>("unlocked"),
    field<&SparrowState::level>("level"),
    field<&SparrowState::xp>("xp"),
    field<&SparrowState::maxLevelReached>("maxLevelReached"),
    field<&SparrowState::efficiencyBonus>("efficiencyBonus"),
    field<&SparrowState::milestonesReached>("milestonesReached"),
};

}  // namespace

bool readValue(const Json& in, SparrowState& out) { return readRecord<SparrowState>(in, out, kSparrowFields); }
Json toJson(const SparrowState& value) { return writeRecord<SparrowState>(value, kSparrowFields); }
void writeJsonText(JsonTextWriter& w, const SparrowState& value) {
  writeRecordText<SparrowState>(w, value, kSparrowFields);
}

// Linear up to level 100, then quadratic: level 100 needs 4000, 101 needs 4040 and 110 needs 8000.
// Level 0 counts as 1 and needs 40, so the result is never zero and can be divided by.
double sparrowXpForLevel(double level) {
  const double l = std::max(1.0, std::floor(level));
  return l <= 100 ? 40 * l : std::floor(40 * (100 + (l - 100) * (l - 100)));
}

void ensureSparrowState(SparrowState& sparrow, const SparrowKeys& keys, double evolutionCount) {
  if (!std::isfinite(sparrow.level)) sparrow.level = 1;
  if (!std::isfinite(sparrow.xp)) sparrow.xp = 0;
  // Whatever was loaded is overwritten, so a save cannot bring in another bonus.
  sparrow.efficiencyBonus = 1;

  keys.sparrowCount = std::isfinite(keys.sparrowCount) ? clampNumber(std::floor(keys.sparrowCount), 1, 16) : 1;
  keys.sparrowPrestigeCount = floorAtLeastZero(keys.sparrowPrestigeCount);

  const std::optional<double> stored = sparrow.maxLevelReached;
  const bool storedFinite = stored && std::isfinite(*stored);
  double best = std::max(1.0, sparrow.level);
  if (storedFinite) best = std::max(best, std::floor(*stored));
  // Without a stored record, a flock of two or an earlier prestige stands for level 50: count 2 at
  // level 3 gives 50. Both keys must be repaired before this test, or an infinite count would pass
  // it.
  if (!storedFinite && (keys.sparrowCount >= 2 || keys.sparrowPrestigeCount >= 1)) best = std::max(best, 50.0);
  sparrow.maxLevelReached = best;

  keys.sparrowResonanceXP = floorAtLeastZero(keys.sparrowResonanceXP.value_or(0));
  keys.sparrowTotalEnergyDrained = floorAtLeastZero(keys.sparrowTotalEnergyDrained);
  keys.isDrainingSparrow = keys.isDrainingSparrow.value_or(false);
  keys.sparrowAutoMitosisEnabled = keys.sparrowAutoMitosisEnabled.value_or(false);
  keys.sparrowAutoReqwibEnabled = keys.sparrowAutoReqwibEnabled.value_or(false);
  // isFeedingSparrow is typed: a stored value that is not `true` already reads false.
  keys.sparrowSeedFeedRatePercent = std::isfinite(keys.sparrowSeedFeedRatePercent)
                                        ? clampNumber(std::floor(keys.sparrowSeedFeedRatePercent), 1, 100)
                                        : 25;
  // A stored list keeps what it holds (a milestone stays reached); only a save without one derives it.
  sparrow.milestonesReached =
      sparrow.milestonesReached
          ? sparrowMilestonesReached(*sparrow.milestonesReached, 0, 0, 1, 1)
          : sparrowMilestonesReached({}, evolutionCount, keys.sparrowPrestigeCount, keys.sparrowCount, best);
  sparrow.keys.clearMissing();
}

}  // namespace qwib
