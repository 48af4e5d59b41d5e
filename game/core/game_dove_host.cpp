/*
 * Connects the dove's rules to the running game by answering each host call from Game. It keeps
 * nothing but a reference, so each read sees the present state and each change lands in the saved
 * state or in the feature that owns it. The Game must outlive it.
 */
#include "game/core/game_dove_host.h"

#include <cmath>

#include "game/base/amounts.h"
#include "game/core/game.h"
#include "game/economy/popcorn/popcorn_collector.h"

namespace qwib {

CollaredDoveState& GameDoveHost::dove() { return game_.state().collaredDove; }
bool GameDoveHost::ownsSunflower(std::string_view id) const { return game_.hasSunflowerUpgrade(id); }
Random& GameDoveHost::random() { return game_.random(); }
int GameDoveHost::currentMap() const { return game_.currentMap; }
double GameDoveHost::playerX() const { return game_.state().player.x; }
double GameDoveHost::playerY() const { return game_.state().player.y; }

const std::vector<Popcorn>& GameDoveHost::desertKernels() {
  return game_.popcorn().system().getBucket(kDesertMeadowMap);
}

// The last argument is true when the player is on another map, since the dove can eat in the
// meadow unwatched.
bool GameDoveHost::eatKernel(int id) {
  return game_.popcorn().collectPopcorn(id, "collared_dove", kDesertMeadowMap,
                                        game_.currentMap != kDesertMeadowMap);
}

double GameDoveHost::flockMemoryMultiplier() const { return game_.getFlockMemoryXpMultiplier("dove"); }

void GameDoveHost::reportGain(std::string_view key, double amount) { game_.reportCurrencyGain(key, amount); }

// A resource that was never stored counts as zero seeds.
Decimal GameDoveHost::seeds() const {
  const Json* stored = game_.state().resources.find("sunflowerSeeds");
  return stored ? readAmount(*stored) : Decimal(0);
}

// Subtracts from a fresh read: 50 seeds less 20 stores 30. Nothing here stops at zero, so the
// caller must keep the amount within seeds().
void GameDoveHost::spendSeeds(const Decimal& amount) {
  game_.state().resources.set("sunflowerSeeds", toStoredAmount(seeds() - amount));
  game_.updateCurrencyHUD();
}

void GameDoveHost::requestSave() { game_.requestSave(); }

void GameDoveHost::floatText(std::string_view text, double x, double y, std::string_view color) {
  game_.showFloatText(text, x, y, color, "", "float-text float-text-centered");
}

}  // namespace qwib
