/*
 * Connects the seed generator's host interface to the running game. Queries are answered from the
 * game's current state or forwarded to its methods, and nothing is cached here. Seeds are written
 * straight into the saved resources, while reporting the gain and refreshing the HUD are separate
 * calls.
 */
#include "game/core/game_field_host.h"

#include "game/base/amounts.h"
#include "game/companions/sparrow_rules.h"
#include "game/core/game.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "game/field/sunflower_field.h"
#include "game/world/map_registry.h"

namespace qwib {

bool GameFieldHost::ownsSunflower(std::string_view id) const { return game_.hasSunflowerUpgrade(id); }
double GameFieldHost::shopLevel(std::string_view id) const { return game_.getUpgradeLevel(id); }

// A resource that was never stored reads as 0.
double GameFieldHost::goldenFeathers() const {
  const Json* stored = game_.state().resources.find("goldenFeathers");
  return stored ? readAmount(*stored).toNumber() : 0;
}

double GameFieldHost::totalFishCaught() const { return game_.state().totalFishCaught; }
double GameFieldHost::evolutionCount() const { return game_.state().evolutionCount; }
bool GameFieldHost::onPlatform() const { return game_.isPlayerOnSunflowerPlatform(); }

bool GameFieldHost::inFieldBaseView() const {
  return game_.currentMap == map_id::kSunflowerField && game_.state().sunflowerTreeView == "base";
}

PlatformRect GameFieldHost::platform() const { return SunflowerStations::sunflowerPlatform(game_.worldWidth); }

// Reads, adds and writes back as Decimal, so 10 held plus 2.5 stores 12.5. A missing entry counts
// as 0 and is created by the write.
void GameFieldHost::addSeeds(const Decimal& amount) {
  GameState& s = game_.state();
  const Json* stored = s.resources.find("sunflowerSeeds");
  const Decimal held = stored ? readAmount(*stored) : Decimal(0);
  s.resources.set("sunflowerSeeds", toStoredAmount(held + amount));
}

void GameFieldHost::reportGain(std::string_view key, const Decimal& amount) { game_.reportCurrencyGain(key, amount); }
void GameFieldHost::refreshCurrencyHud() { game_.updateCurrencyHUD(); }

void GameFieldHost::floatText(std::string_view text, double x, double y, std::string_view color) {
  game_.showFloatText(text, x, y, color, "", "float-text float-text-centered");
}

double GameFieldHost::roomMultiplier() const { return game_.getRoomMultiplier(); }
double GameFieldHost::sparrowDrainMultiplier() const {
  const GameState& s = game_.state();
  // The qualifier picks the free function over this method of the same name, and an unset
  // resonance XP counts as 0.
  return qwib::sparrowDrainMultiplier(s.evolutionCount, s.sparrowResonanceXP.value_or(0));
}

}  // namespace qwib
