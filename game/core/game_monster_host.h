#pragma once
// What the castle monster's feeding reads and changes in the game: the saved
// counters, the currencies and the feedback.
#include "game/companions/monster_host.h"

namespace qwib {

class Game;

class GameMonsterHost final : public MonsterHost {
 public:
  explicit GameMonsterHost(Game& game) : game_(game) {}

  double evolutionCount() const override;
  void setEvolutionCount(double evolution) override;
  MonsterFed fed() const override;
  void setFed(const MonsterFed& fed) override;
  double feedProgress() const override;
  void setFeedProgress(double percent) override;
  Decimal currency(std::string_view key) const override;
  void setCurrency(std::string_view key, const Decimal& amount) override;
  bool hasUnlockEvolve() const override;
  double random01() override;
  void refreshCurrencyHud() override;
  void checkAchievements(std::string_view event) override;
  double totalFishCaught() const override;
  void onEvolutionReset() override;
  void spawnFeedingParticle(std::string_view kind) override;
  void playEvolutionSound() override;
  bool castleMonsterRescued() const override;
  double nestTwigs() const override;          // game_nest.cpp
  void setNestTwigs(double twigs) override;   // game_nest.cpp

 private:
  Game& game_;
};

}  // namespace qwib
