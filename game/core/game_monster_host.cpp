/*
 * Connects the monster's feeding and evolution to the rest of the game: questions are answered
 * from the game's state, and effects are passed on to Game or its managers. The fed amounts are
 * read and written as one record, so a caller changes them by taking fed(), altering it and
 * handing it back to setFed(). Amounts are checked on this path, since stored values may be text
 * or unusable.
 */
#include "game/core/game_monster_host.h"

#include <cmath>

#include "game/audio/sound_manager.h"
#include "game/base/amounts.h"
#include "game/core/game.h"
#include "game/expedition/expedition_manager.h"
#include "game/platform/achievement_manager.h"

namespace qwib {
namespace {

// The fed counters are plain numbers; a stored text or a bad value reads as 0.
double counter(const Json& stored) {
  const double n = readAmount(stored).toNumber();
  // Infinite, NaN and negative values become 0, so callers can add to the result and divide it
  // without checks of their own.
  return std::isfinite(n) && n > 0 ? n : 0;
}

}  // namespace

double GameMonsterHost::evolutionCount() const { return game_.state().evolutionCount; }
void GameMonsterHost::setEvolutionCount(double evolution) { game_.state().evolutionCount = evolution; }

MonsterFed GameMonsterHost::fed() const {
  const GameState& s = game_.state();
  MonsterFed fed;
  fed.popcorn = counter(s.monsterPopcornFed);
  fed.feathers = counter(s.monsterFeathersFed);
  fed.seeds = counter(s.monsterSeedsFed);
  fed.twigs = counter(s.monsterTwigsFed);
  fed.moneta = counter(s.monsterMonetaFed);
  // The fish counter is optional in the state and reads as 0 while absent; setFed always fills it.
  fed.fish = s.monsterFishFed ? counter(*s.monsterFishFed) : 0;
  return fed;
}

void GameMonsterHost::setFed(const MonsterFed& fed) {
  GameState& s = game_.state();
  s.monsterPopcornFed = fed.popcorn;
  s.monsterFeathersFed = fed.feathers;
  s.monsterSeedsFed = fed.seeds;
  s.monsterTwigsFed = fed.twigs;
  s.monsterMonetaFed = fed.moneta;
  s.monsterFishFed = Json(fed.fish);
}

double GameMonsterHost::feedProgress() const { return game_.state().monsterFeedProgress; }
void GameMonsterHost::setFeedProgress(double percent) { game_.state().monsterFeedProgress = percent; }

Decimal GameMonsterHost::currency(std::string_view key) const {
  const Json* stored = game_.state().resources.find(key);
  // A currency that has never been stored reads as 0.
  return stored ? readAmount(*stored) : Decimal(0);
}

void GameMonsterHost::setCurrency(std::string_view key, const Decimal& amount) {
  // Held at 0 from below: paying 5 out of 3 stores 0, not -2.
  game_.state().resources.set(key, toStoredAmount(Decimal::max(Decimal(0), amount)));
}

bool GameMonsterHost::hasUnlockEvolve() const { return game_.hasSunflowerUpgrade("d_unlock_evolve"); }
double GameMonsterHost::random01() { return game_.random().next(); }
void GameMonsterHost::refreshCurrencyHud() { game_.updateCurrencyHUD(); }
void GameMonsterHost::checkAchievements(std::string_view event) { game_.achievementManager().checkForUnlocks(event); }
double GameMonsterHost::totalFishCaught() const { return game_.state().totalFishCaught; }
void GameMonsterHost::onEvolutionReset() { game_.onEvolutionReset(); }
void GameMonsterHost::spawnFeedingParticle(std::string_view kind) { game_.spawnFeedingParticles(kind, 1); }

void GameMonsterHost::playEvolutionSound() {
  // Without a sound manager the evolution goes on silently.
  if (SoundManager* sound = game_.soundManager()) sound->playEvolution();
}

// The record says so once the floor-nine story freed it.
bool GameMonsterHost::castleMonsterRescued() const {
  // Without an expedition manager, or without the flag in its record, the monster counts as not
  // rescued.
  return game_.expeditionManagerIfReady() && game_.expeditionManagerIfReady()->record().hasRescuedCastleMonster.value_or(false);
}

}  // namespace qwib
