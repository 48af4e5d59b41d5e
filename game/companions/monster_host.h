#pragma once
// What the castle monster's feeding and evolution read and change in the game.
#include <string_view>

#include "game/base/decimal.h"
#include "game/companions/evolution_requirements.h"

namespace qwib {

class MonsterHost {
 public:
  virtual ~MonsterHost() = default;

  virtual double evolutionCount() const = 0;
  virtual void setEvolutionCount(double evolution) = 0;
  virtual MonsterFed fed() const = 0;
  virtual void setFed(const MonsterFed& fed) = 0;
  virtual double feedProgress() const = 0;
  virtual void setFeedProgress(double percent) = 0;
  // "popcorn", "goldenFeathers", "sunflowerSeeds", "monetariaMoneta".
  virtual Decimal currency(std::string_view key) const = 0;
  virtual void setCurrency(std::string_view key, const Decimal& amount) = 0;
  virtual bool hasUnlockEvolve() const = 0;  // d_unlock_evolve
  virtual double random01() = 0;
  virtual void spawnFeedingParticle(std::string_view /*kind*/) {}
  virtual void refreshCurrencyHud() {}
  virtual void playEvolutionSound() {}
  virtual void checkAchievements(std::string_view /*event*/) {}
  // What an evolution resets in every feature (the game's onEvolutionReset).
  virtual void onEvolutionReset() {}

  // --- features not built yet ---
  virtual bool castleMonsterRescued() const { return false; }  // expedition.hasRescuedCastleMonster
  virtual double nestTwigs() const { return 0; }
  virtual void setNestTwigs(double /*twigs*/) {}
  virtual double totalFishCaught() const { return 0; }
};

}  // namespace qwib
