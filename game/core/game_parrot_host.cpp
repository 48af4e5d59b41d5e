/*
 * Passes the parrot's reads, saves, notices and fight actions on to Game, keeping a reference and
 * no data of its own. Gold ore lives among the mine record's extra keys and is held at 0 or above
 * on both reading and writing. The fight is looked up at each call, because it may be absent: a
 * refresh then does nothing, a potion isn't used and the run's parrot has no view.
 */
#include "game/core/game_parrot_host.h"

#include <cmath>

#include "game/browser/browser.h"
#include "game/browser/windows.h"
#include "game/core/game.h"
#include "game/expedition/expedition_combat.h"

namespace qwib {

ParrotState* GameParrotHost::parrot() { return &game_.state().parrot; }

// The mine's record keeps the count under "goldOre" until the mine reads it itself.
double GameParrotHost::goldOre() const {
  // A missing, non-numeric or non-finite entry counts as 0, and so does a negative one. Fractions
  // are kept: 2.5 stays 2.5.
  const Json* stored = game_.state().mine.keys.extra("goldOre");
  return stored && stored->is_number() && std::isfinite(stored->get<double>()) ? std::max(0.0, stored->get<double>())
                                                                              : 0;
}

void GameParrotHost::setGoldOre(double amount) {
  game_.state().mine.keys.setExtra("goldOre", std::isfinite(amount) ? std::max(0.0, amount) : 0.0);
}

bool GameParrotHost::ownsSunflower(std::string_view id) const { return game_.hasSunflowerUpgrade(id); }
Random& GameParrotHost::random() { return game_.random(); }
double GameParrotHost::nowMs() const { return game_.browser().timers->wallClockMs(); }

void GameParrotHost::refreshParrotBonuses(const std::vector<std::optional<std::string>>&, const Json&) {
  // The fight reads the loadout back through the game (parrotLoadoutInputs).
  if (ExpeditionCombat* combat = game_.expeditionCombat()) combat->refreshParrotBonuses();
}

bool GameParrotHost::useExpeditionPotion(std::string_view effectId) {
  ExpeditionCombat* combat = game_.expeditionCombat();
  return combat && combat->useExpeditionPotion(effectId);
}

std::optional<ParrotRunView> GameParrotHost::runParrot() const {
  const ExpeditionCombat* combat = game_.expeditionCombat();
  const RunParrot* parrot = combat ? combat->runParrot() : nullptr;
  if (!parrot) return std::nullopt;
  // The view is a copy of the values at this moment, so callers must ask again after the fight
  // moves on.
  return ParrotRunView{parrot->isAlive(), parrot->health, parrot->maxHealth, parrot->potionCooldown, parrot->x,
                       parrot->y};
}

void GameParrotHost::requestSave() { game_.requestSave(); }
bool GameParrotHost::runAutoAuraConversion() { return game_.runParrotAutoAuraConversion(); }

void GameParrotHost::showParrotNotice(std::string_view text) {
  // The notice starts 40 above the player, as y grows downward: a player at y 300 gives 260.
  const Vec2 at{game_.state().player.x, game_.state().player.y - 40};
  game_.showFloatText(text, at.x, at.y, "#f87171");
}

void GameParrotHost::showFloatText(std::string_view text, double x, double y, std::string_view color) {
  game_.showFloatText(text, x, y, color);
}

bool GameParrotHost::confirm(std::string_view question) {
  // With no windows to ask through, the answer is no, so an action that needs consent doesn't go
  // ahead.
  return game_.browser().windows && game_.browser().windows->confirm(question);
}

}  // namespace qwib
