// The echo field's scenery and spawn effects: what the renderer draws of map 30
// beyond its kernels, from the owned nodes, and the effects the echo rules start.
#include "game/browser/browser.h"
#include "game/browser/media.h"
#include "game/core/game.h"
#include "game/core/update_step_table.h"
#include "game/field/echo_spawn_effects.h"
#include "game/render/game_assets.h"
#include "game/world/map_registry.h"

namespace qwib {

void Game::createEchoSpawnEffects() {
  echoSpawns_ = std::make_unique<EchoSpawnEffects>([this] { return currentMap == map_id::kEchoField; });
  // Beside the player's scenery, where the other world effects animate.
  steps_->add(UpdateStepId::Player, *echoSpawns_);
}

void Game::playEchoSpawnEffect(double x, double y) {
  if (echoSpawns_) echoSpawns_->playEchoSpawnEffect(x, y);
}

void Game::fillEchoFieldView(RenderContext& c) {
  c.echoField = nullptr;
  if (currentMap != map_id::kEchoField) return;
  EchoFieldView& v = echoView_;
  v.mushrooms = echoMushroomSpots(hasSunflowerUpgrade("d_archivist_echo_mycelium"),
                                  hasSunflowerUpgrade("d_archivist_echo_network"));
  v.groveTrees = hasSunflowerUpgrade("d_archivist_echo_resonant_grove");
  v.reducedMotion = browser_.media && browser_.media->prefersReducedMotion();
  v.sprites = assets_->sheet("echoFieldSprite");
  v.spawns = echoSpawns_ ? &echoSpawns_->playing() : nullptr;
  v.spawnSerial = echoSpawns_ ? echoSpawns_->serial() : 0;
  c.echoField = &v;
}

}  // namespace qwib
