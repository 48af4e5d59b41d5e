/*
 * Moves held currencies into the monster's fed counters, judges when an evolution may happen, and
 * advances the evolution counter. All state sits in the host, which is read afresh on each call,
 * so the manager caches nothing. The evolution has two steps: evolvePigeon only picks the
 * cinematic, and performEvolutionReset makes the change. The two free functions then answer which
 * shop and sunflower levels carry over.
 */
#include "game/companions/monster_manager.h"

#include <algorithm>
#include <cmath>

#include "game/companions/evolution_requirements.h"
#include "game/companions/monster_host.h"
#include "game/economy/upgrades/shop_upgrade_catalogue.h"
#include "game/economy/upgrades/sunflower_upgrade_catalogue.h"

namespace qwib {
namespace {

// NaN and negative amounts become 0, while positive infinity passes through: feedMonster takes the
// minimum with finite amounts, so it simply means there is enough.
double plain(const Decimal& amount) {
  const double n = amount.toNumber();
  return std::isfinite(n) ? std::max(0.0, n) : (n > 0 ? n : 0);
}

}  // namespace

void MonsterManager::feedMonster(double percent) {
  const double evolution = host_.evolutionCount();
  if (evolution >= 5) return;
  const double share = std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) / 100 : 0;
  const EvolutionRequirements r = getEvolutionRequirements(evolution);
  MonsterFed fed = host_.fed();
  struct Line {
    double required;
    // Refers into the local fed, so adding to it changes the copy that setFed writes back at the
    // end.
    double& counter;
    const char* currency;
    const char* particle;
  };
  Line lines[] = {{r.popcorn, fed.popcorn, "popcorn", "popcorn"},
                  {r.feathers, fed.feathers, "goldenFeathers", "feather"},
                  {r.seeds, fed.seeds, "sunflowerSeeds", "seed"},
                  {r.moneta, fed.moneta, "monetariaMoneta", "moneta"}};
  for (Line& line : lines) {
    if (!(line.required > 0) || !(line.counter < line.required)) continue;
    const Decimal held = host_.currency(line.currency);
    if (!(held > Decimal(0))) continue;
    // Limited by the share asked for, the amount held and what is still missing. One percent of
    // 1e10 popcorn asks for 1e8; with 3e7 held, 3e7 moves.
    const double move = std::min({line.required * share, plain(held), line.required - line.counter});
    if (!(move > 0)) continue;
    host_.setCurrency(line.currency, Decimal::max(Decimal(0), held - Decimal(move)));
    line.counter += move;
    if (host_.random01() < PARTICLE_CHANCE) host_.spawnFeedingParticle(line.particle);
  }
  if (r.fish > 0 && fed.fish < r.fish) {
    const double caught = host_.totalFishCaught();
    fed.fish += std::max(0.0, std::min(caught - fed.fish, r.fish - fed.fish));
  }
  if (r.twigs > 0 && fed.twigs < r.twigs) {
    const double held = host_.nestTwigs();
    const double move = std::min({r.twigs * share, std::max(0.0, held), r.twigs - fed.twigs});
    if (move > 0) {
      host_.setNestTwigs(held - move);
      fed.twigs += move;
    }
  }
  host_.setFed(fed);
  // Has to follow setFed, because getEvolutionProgress reads the counters back from the host.
  host_.setFeedProgress(std::min(100.0, getEvolutionProgress()));
  host_.refreshCurrencyHud();
}

double MonsterManager::getEvolutionProgress() const {
  return qwib::getEvolutionProgress(host_.evolutionCount(), host_.fed(), host_.castleMonsterRescued());
}

bool MonsterManager::feedsNow() const { return host_.evolutionCount() < 5 && getEvolutionProgress() < 100; }

bool MonsterManager::canEvolveCurrentStage() const {
  // Only the first evolution needs the unlock; later stages pass without it.
  return !(host_.evolutionCount() == 0 && !host_.hasUnlockEvolve());
}

EvolutionCinematic MonsterManager::evolvePigeon(bool cinematicRunning) const {
  const double evolution = host_.evolutionCount();
  if (cinematicRunning || !canEvolveFurther(evolution, host_.castleMonsterRescued())) return EvolutionCinematic::None;
  if (getEvolutionProgress() < 100 || !canEvolveCurrentStage()) return EvolutionCinematic::None;
  // Reached at 5 only after the rescue, since canEvolveFurther stops at 5 without it. Stage 4
  // plays the portal, lower ones the monster.
  if (evolution >= 5) return EvolutionCinematic::Rescue;
  if (evolution >= 4) return EvolutionCinematic::Portal;
  return EvolutionCinematic::Monster;
}

// Checks the maximum but not the feeding, so callers settle that through evolvePigeon first.
bool MonsterManager::performEvolutionReset() {
  const double max = getMaxEvolution(host_.castleMonsterRescued());
  const double evolution = host_.evolutionCount();
  if (!(evolution < max)) return false;
  host_.playEvolutionSound();
  // Raised before the achievements and the reset hook run, so both see the new stage with empty
  // counters.
  host_.setEvolutionCount(std::min(max, evolution + 1));
  host_.setFeedProgress(0);
  host_.setFed({});
  host_.checkAchievements("evolution");
  host_.onEvolutionReset();
  return true;
}

bool keepsShopLevelThroughEvolution(std::string_view id) {
  const ShopUpgradeRow* row = findShopUpgrade(id);
  return row && row->permanent && !isMineShopRow(*row);
}

std::optional<double> sunflowerLevelAfterEvolution(std::string_view id, double level) {
  // These two drop to a single level once bought: level 3 becomes 1, and level 0 is removed.
  if (id == "d_unlock_evolve" || id == "d_unlock_desert_tree")
    return level >= 1 ? std::optional<double>(1) : std::nullopt;
  if (id == "d_seagull_synergy" || id == "d_double_catch") return level;
  const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
  if (row && row->permanent) return level;
  return std::nullopt;
}

}  // namespace qwib
