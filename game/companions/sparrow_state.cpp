#include "game/companions/sparrow_state.h"

#include <algorithm>
#include <cmath>

#include "game/state/saved_state.h"
#include "game/base/numbers.h"

namespace qwib {
namespace {

constexpr FieldSpec<SparrowState> kFields[] = {
    field<&SparrowState::unlocked>("unlocked"),
    field<&SparrowState::level>("level"),
    field<&SparrowState::xp>("xp"),
    field<&SparrowState::maxLevelReached>("maxLevelReached"),
    field<&SparrowState::efficiencyBonus>("efficiencyBonus"),
};

}  // namespace

bool readValue(const Json& in, SparrowState& out) { return readRecord<SparrowState>(in, out, kFields); }
Json toJson(const SparrowState& value) { return writeRecord<SparrowState>(value, kFields); }

double sparrowXpForLevel(double level) {
  const double l = std::max(1.0, std::floor(level));
  return l <= 100 ? 40 * l : std::floor(40 * (100 + (l - 100) * (l - 100)));
}

void ensureSparrowState(GameState& state) {
  SparrowState& sparrow = state.sparrow;
  if (!std::isfinite(sparrow.level)) sparrow.level = 1;
  if (!std::isfinite(sparrow.xp)) sparrow.xp = 0;
  sparrow.efficiencyBonus = 1;

  state.sparrowCount = std::isfinite(state.sparrowCount) ? clampNumber(std::floor(state.sparrowCount), 1, 16) : 1;
  state.sparrowPrestigeCount = floorAtLeastZero(state.sparrowPrestigeCount);

  const std::optional<double> stored = sparrow.maxLevelReached;
  const bool storedFinite = stored && std::isfinite(*stored);
  double best = std::max(1.0, sparrow.level);
  if (storedFinite) best = std::max(best, std::floor(*stored));
  if (!storedFinite && (state.sparrowCount >= 2 || state.sparrowPrestigeCount >= 1)) best = std::max(best, 50.0);
  sparrow.maxLevelReached = best;

  state.sparrowResonanceXP = floorAtLeastZero(state.sparrowResonanceXP.value_or(0));
  state.sparrowTotalEnergyDrained = floorAtLeastZero(state.sparrowTotalEnergyDrained);
  state.isDrainingSparrow = state.isDrainingSparrow.value_or(false);
  state.sparrowAutoMitosisEnabled = state.sparrowAutoMitosisEnabled.value_or(false);
  state.sparrowAutoReqwibEnabled = state.sparrowAutoReqwibEnabled.value_or(false);
  // isFeedingSparrow is typed: a stored value that is not `true` already reads false.
  state.sparrowSeedFeedRatePercent = std::isfinite(state.sparrowSeedFeedRatePercent)
                                         ? clampNumber(std::floor(state.sparrowSeedFeedRatePercent), 1, 100)
                                         : 25;
  sparrow.keys.clearMissing();
}

}  // namespace qwib
