/*
 * Lets the echo rules work on the running game through one narrow interface. Questions about
 * nodes, the player, held states and kernels are answered from Game at the moment of the call, and
 * earnings, spawns, texts and saves are passed back to it. No state is kept beyond the reference
 * to Game, so nothing here can go stale between steps.
 */
#include "game/core/game_echo_host.h"

#include "game/base/amounts.h"
#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/core/game.h"
#include "game/economy/echo/echo_field.h"
#include "game/economy/popcorn/popcorn_collector.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "game/state/echo_grove_records.h"

namespace qwib {

bool GameEchoHost::owns(std::string_view node) const { return game_.hasSunflowerUpgrade(node); }
bool GameEchoHost::playerOnField() const { return game_.currentMap == kEchoFieldMap; }
double GameEchoHost::playerX() const { return game_.state().player.x; }
double GameEchoHost::playerY() const { return game_.state().player.y; }

// One of these is enough to hold the field: a map transition, the evo cinematic or an open start
// screen.
bool GameEchoHost::fieldHeld() const {
  return game_.isTransitioning || game_.isEvoCinematicActive() || game_.loop().startScreenOpenCached();
}

bool GameEchoHost::fieldArrivalActive() const { return game_.isFieldArrivalSequenceActive; }

bool GameEchoHost::tutorialActive() const { return game_.isTutorialActive(); }

// Without a DOM there can be no overlay, so the answer is false.
bool GameEchoHost::modalOverlayOpen() {
  Dom* dom = game_.browser().dom;
  return dom && !dom->queryIds(EchoField::kModalOverlaySelector).empty();
}

long GameEchoHost::logicFrame() const { return game_.logicFrame; }

// Checks first whether the saved grove needs migrating, so an up-to-date one is left untouched and
// reports false.
bool GameEchoHost::migrateGrove() {
  if (!echoGroveNeedsMigration(game_.state().echoGrove)) return false;
  return normalizeEchoGroveIn(game_.state());
}

Decimal GameEchoHost::echoValue() { return Decimal(game_.upgradeManager().getUpgradeEffect("p_echo_value")); }

// Adds the amount to both the balance and the lifetime total: 40 held and 100 lifetime become 45
// and 105 after earning 5. A missing grove record is created first, so the first earnings count in
// the total too.
void GameEchoHost::earnEchoPopcorn(const Decimal& amount) {
  GameState& s = game_.state();
  s.resources.echoPopcorn = toStoredAmount(readAmount(s.resources.echoPopcorn) + amount);
  if (!s.echoGrove) s.echoGrove.emplace();
  s.echoGrove->lifetimeEarned = toStoredAmount(readAmount(s.echoGrove->lifetimeEarned) + amount);
}

void GameEchoHost::reportGain(std::string_view key, const Decimal& amount) { game_.reportCurrencyGain(key, amount); }

const std::vector<Popcorn>& GameEchoHost::fieldKernels() { return game_.popcorn().system().getBucket(kEchoFieldMap); }

bool GameEchoHost::collectForEcho(int id) { return game_.popcorn().collectPopcornForEcho(id); }

// The bounds are those of the echo field, and the callback plays the spawn effect at the spot of
// the echo it is handed, not at the source kernel.
void GameEchoHost::spawnEchoPair(const Popcorn& source, double chance, bool nearResponse) {
  const WorldBounds bounds = game_.popcorn().getPopcornWorldBounds(kEchoFieldMap, true);
  game_.popcorn().system().spawnEchoPopcorn(
      source, bounds.width, bounds.height, chance,
      [this](const Popcorn& echo) { game_.playEchoSpawnEffect(echo.x, echo.y); }, nearResponse);
}

void GameEchoHost::floatText(std::string_view text, double x, double y, std::string_view color) {
  game_.showFloatText(text, x, y, color);
}

void GameEchoHost::refreshCurrencyHud() { game_.updateCurrencyHUD(); }
void GameEchoHost::refreshTabBadges() { game_.updateTabBadges(); }
void GameEchoHost::requestSave() { game_.requestSave(); }

}  // namespace qwib
