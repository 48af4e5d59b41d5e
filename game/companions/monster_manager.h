#pragma once
// The castle monster's feeding and the evolution counter (`MonsterManager`), and
// which levels an evolution keeps.
#include <optional>
#include <string_view>

namespace qwib {

class MonsterHost;

enum class EvolutionCinematic { None, Monster, Portal, Rescue };

class MonsterManager {
 public:
  static constexpr double PARTICLE_CHANCE = 0.3;

  explicit MonsterManager(MonsterHost& host) : host_(host) {}

  // Moves up to `percent` of each requirement from the held currencies to the
  // fed counters; nothing at evolution 5 or above.
  void feedMonster(double percent = 10);
  double getEvolutionProgress() const;
  // Below evolution 5 and under full progress: what a feed button feeds toward.
  bool feedsNow() const;
  bool canEvolveCurrentStage() const;
  // Which cinematic the evolution plays; None when it may not happen now.
  EvolutionCinematic evolvePigeon(bool cinematicRunning = false) const;
  // The counter's step: false at the maximum.
  bool performEvolutionReset();

 private:
  MonsterHost& host_;
};

// The levels an evolution keeps: permanent shop rows outside the mine tab.
bool keepsShopLevelThroughEvolution(std::string_view id);
// A node's level after an evolution; nullopt: removed.
std::optional<double> sunflowerLevelAfterEvolution(std::string_view id, double level);

}  // namespace qwib
