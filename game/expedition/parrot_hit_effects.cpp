/*
 * Keeps recent hits in arrival order, pruning by the new hit's own time before merging or adding
 * it.
 */
#include "game/expedition/parrot_hit_effects.h"

#include <vector>

namespace qwib {

ParrotHitEffects::ParrotHitEffects() { entries_.reserve(kCapacity); }

void ParrotHitEffects::prune(double now) {
  std::erase_if(entries_, [now](const ParrotHitEffect& e) { return now - e.time > kLifetime; });
}

bool ParrotHitEffects::record(const ParrotHitEffect& hit) {
  prune(hit.time);
  for (ParrotHitEffect& effect : entries_) {
    // Merging leaves the entry's time alone, so steady hits still start a new effect after 0.08 s.
    if (effect.enemyId == hit.enemyId && hit.time - effect.time < kMergeWindow) {
      effect.lethal = effect.lethal || hit.lethal;
      return false;
    }
  }
  if (entries_.size() >= kCapacity) entries_.erase(entries_.begin());
  entries_.push_back(hit);
  return true;
}

}  // namespace qwib
