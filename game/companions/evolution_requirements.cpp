/*
 * Looks up what each evolution stage costs to feed and turns the amounts fed so far into a
 * percentage, with the rescue flag deciding whether a sixth evolution opens. The functions hold no
 * state; the caller passes in the counters each time.
 */
#include "game/companions/evolution_requirements.h"

#include <algorithm>
#include <cmath>

namespace qwib {

EvolutionRequirements getEvolutionRequirements(double evolution) {
  // Fractions round down, so 2.7 uses stage 2, and NaN falls back to stage 0.
  const int e = std::isfinite(evolution) ? static_cast<int>(std::floor(evolution)) : 0;
  switch (e) {
    case 0:
      return {1e7, 0, 0, 0, 0, 0, "alpha"};
    case 1:
      return {1e10, 0, 0, 0, 1000, 0, "beta"};
    case 2:
      return {2.5e11, 0, 3e7, 0, 0, 0, "gamma"};
    case 3:
      return {1e15, 0, 0, 1e5, 1e4, 0, "delta"};
    case 4:
      return {1e18, 0, 0, 1e6, 0, 0, "omega"};
    default:
      return {};
  }
}

double getEvolutionProgress(double evolution, const MonsterFed& fed, bool rescued) {
  if (evolution >= 5) return evolution < 6 && rescued ? 100 : 0;
  const EvolutionRequirements r = getEvolutionRequirements(evolution);
  const double pairs[][2] = {{r.popcorn, fed.popcorn}, {r.feathers, fed.feathers}, {r.seeds, fed.seeds},
                             {r.twigs, fed.twigs},     {r.moneta, fed.moneta},     {r.fish, fed.fish}};
  double sum = 0;
  int count = 0;
  for (const auto& [required, given] : pairs) {
    // Entries that are not required stay out of the mean. At stage 1, 5e9 popcorn of 1e10 and all
    // 1000 moneta give (0.5 + 1) / 2 * 100 = 75.
    if (!(required > 0)) continue;
    const double share = std::isfinite(given) ? std::max(0.0, given) / required : 0;
    sum += std::min(1.0, share);
    ++count;
  }
  return count == 0 ? 0 : sum / count * 100;
}

double getMaxEvolution(bool rescued) { return rescued ? 6 : 5; }

bool canEvolveFurther(double evolution, bool rescued) { return evolution < getMaxEvolution(rescued); }

}  // namespace qwib
