// The castle monster's feeding as the game composes it.
#include <algorithm>
#include <cmath>
#include <string>

#include "game/companions/monster_feeding.h"
#include "game/companions/monster_manager.h"
#include "game/core/game.h"
#include "game/i18n/localization.h"
#include "game/render/render_context.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

constexpr double kMonsterX = 1138, kMonsterY = 425 + 128;
constexpr double kMonsterHalfSize = 80;  // the monster's click box around its point

}  // namespace

void Game::feedMonster(double percent) { monsterFeeding_->feedMonster(percent); }

RenderRect Game::getCastleFeedButtonBounds() const { return {kMonsterX - 100, 560, 200, 40}; }

bool Game::shouldShowFeedButton() const {
  return currentMap == map_id::kCastle && state_.hasTalkedToMonster && state_.evolutionCount < 5;
}

bool Game::handleCastlePointerDown(double worldX, double worldY) {
  if (currentMap != map_id::kCastle) return false;
  if (shouldShowFeedButton()) {
    const RenderRect b = getCastleFeedButtonBounds();
    if (worldX >= b.x && worldX <= b.x + b.w && worldY >= b.y && worldY <= b.y + b.h) {
      monsterFeeding_->press();
      return true;
    }
  }
  if (std::abs(worldX - kMonsterX) <= kMonsterHalfSize && std::abs(worldY - kMonsterY) <= kMonsterHalfSize &&
      !state_.hasTalkedToMonster) {
    // The first talk: afterwards the monster may be fed.
    state_.hasTalkedToMonster = true;
    save(true);
    return true;
  }
  return false;
}

void Game::releaseHeldActions() {
  if (monsterFeeding_) monsterFeeding_->release();
}

void Game::fillCastlePanels(RenderContext& c) {
  c.shouldShowFeedButton = shouldShowFeedButton();
  c.showSatisfactionBar = c.shouldShowFeedButton;
  if (currentMap != map_id::kCastle) return;
  const double progress = std::clamp(monsterManager_->getEvolutionProgress(), 0.0, 100.0);
  c.monsterFeedProgress = progress / 100;
  c.canEvolve = monsterManager_->canEvolveCurrentStage();
  c.isHoldingFeed = monsterFeeding_->isHoldingFeed;
  const RenderRect b = getCastleFeedButtonBounds();
  c.feedButtonPos = b;
  const double mx = input_.mouseX(), my = input_.mouseY();
  c.feedButtonHovered = mx >= b.x && mx <= b.x + b.w && my >= b.y && my <= b.y + b.h;
  const bool full = progress >= 100;
  c.feedButtonText = translateText(!full         ? "monster.holdToFeed"
                                   : c.canEvolve ? "monster.evolve"
                                                 : "messages.nextStageLocked");
  const std::string percent = std::to_string(static_cast<int>(std::floor(progress)));
  c.satisfactionText = full && c.canEvolve ? translateText("monster.completed")
                                           : formatText("monster.satisfaction", {{"value", percent}}).text;
}

}  // namespace qwib
