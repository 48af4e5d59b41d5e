#pragma once
// What the castle monster must be fed to reach the next evolution, and the
// progress of a feeding (`EVOLUTION_REQUIREMENTS`).
#include <string_view>

namespace qwib {

struct EvolutionRequirements {
  double popcorn = 0;
  double feathers = 0;
  double seeds = 0;
  double twigs = 0;
  double moneta = 0;
  double fish = 0;
  const char* nextStage = nullptr;  // the `monster.evos` key; null: none to feed for
};

struct MonsterFed {
  double popcorn = 0, feathers = 0, seeds = 0, twigs = 0, moneta = 0, fish = 0;
};

// Evolutions 5 and above need no feeding (all zero).
EvolutionRequirements getEvolutionRequirements(double evolution);
// Percent: the mean of min(1, fed / required) over the required entries; at 5,
// 100 once the monster is rescued, else 0.
double getEvolutionProgress(double evolution, const MonsterFed& fed, bool rescued);
double getMaxEvolution(bool rescued);
bool canEvolveFurther(double evolution, bool rescued);

}  // namespace qwib
