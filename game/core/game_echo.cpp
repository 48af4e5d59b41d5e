// The echo field in the game: its runtime and its collector step, and the figures
// other features read (Flock Memory, the echo value multiplier).
#include "game/base/amounts.h"
#include "game/core/game.h"
#include "game/core/game_echo_host.h"
#include "game/core/update_step_table.h"
#include "game/economy/echo/echo_field.h"
#include "game/economy/upgrades/upgrade_manager.h"

namespace qwib {

void Game::createEchoField() {
  echoHost_ = std::make_unique<GameEchoHost>(*this);
  echo_ = std::make_unique<EchoField>(*echoHost_);
  echo_->registerSteps(*steps_);
}

bool Game::isEchoFieldActive() { return echo_ && echo_->isEchoFieldActive(); }

double Game::getFlockMemoryXpMultiplier(std::string_view kind) const {
  return qwib::getFlockMemoryXpMultiplier([this](std::string_view id) { return hasSunflowerUpgrade(id); },
                                          echoLifetimeEarned(state_.echoGrove), kind);
}

double Game::getEchoValueMultiplier() const {
  const Json* feathers = state_.resources.find("goldenFeathers");
  return echoValueMultiplier([this](std::string_view id) { return hasSunflowerUpgrade(id); },
                             upgradeManager_->getUpgradeLevel("p_echo_value"),
                             feathers ? readAmount(*feathers) : Decimal(0));
}

}  // namespace qwib
