/*
 * Sets the order of the places in a game step and advances the game through the member functions
 * that fill them. Game::update goes down the list with one dt, opens a profiler section where a
 * place names one, and stops at the first function that returns false. The functions hand nothing
 * to each other directly: they work on the Game's shared state, so an earlier place decides what a
 * later one sees.
 */
#include "game/core/update_steps.h"

#include <algorithm>

#include "game/browser/browser.h"
#include "game/browser/timers.h"
#include "game/core/game.h"
#include "game/render/game_assets.h"
#include "game/core/game_world_host.h"
#include "game/diagnostics/profiler.h"
#include "game/world/map_object_views.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

using S = UpdateStepId;

// The order matters. The logic frame stands before the start screen, so its counter moves even
// when that screen ends the step; play time, the throttled save and the player stand after it and
// wait. An entry whose last column is nullptr runs nothing in Game::update.
constexpr UpdateStep kSteps[] = {
    {S::LogicFrame, "logic frame", nullptr, &Game::stepLogicFrame},
    {S::EchoCollector, "echo collector", nullptr, nullptr},
    {S::StartScreen, "start screen", nullptr, &Game::stepStartScreen},
    {S::Tutorial, "tutorial", nullptr, nullptr},
    {S::NightStory, "night story", nullptr, nullptr},
    {S::PlayTime, "play time", nullptr, &Game::stepPlayTime},
    {S::ContractsSync, "contracts sync", "Contracts.Sync", nullptr},
    {S::MapTutorials, "map tutorials", nullptr, nullptr},
    {S::ParrotHud, "parrot HUD", "Parrot.HUD", nullptr},
    {S::Expedition, "expedition", "Expedition", nullptr},
    {S::FieldNotes, "field notes", nullptr, nullptr},
    {S::Fishing, "fishing", "Fishing", nullptr},
    {S::Companions, "companions", nullptr, nullptr},
    {S::GoldenRain, "golden rain", nullptr, nullptr},
    {S::SeedBank, "seed bank", nullptr, nullptr},
    {S::SpeedBuff, "speed buff", nullptr, &Game::stepSpeedBuff},
    {S::RedPanda, "red panda", nullptr, nullptr},
    {S::Nest, "nest", "Nest", nullptr},
    {S::CompanionMenus, "companion menus", nullptr, nullptr},
    {S::ExpeditionUi, "expedition interface", "Expedition.UI", nullptr},
    {S::ThrottledSave, "throttled save", nullptr, &Game::stepThrottledSave},
    {S::ChatTimers, "chat timers", nullptr, nullptr},
    {S::CastleMonster, "castle monster", nullptr, &Game::stepCastleMonster},
    {S::Player, "player", "Player", &Game::stepPlayer},
    {S::Grass, "grass", nullptr, nullptr},
    {S::FeedingParticles, "feeding particles", nullptr, nullptr},
    {S::SeedMachine, "seed machine", nullptr, nullptr},
    {S::ShopUi, "shop interface", nullptr, nullptr},
    {S::CompanionPickupRadius, "companion pickup radius", nullptr, nullptr},
    {S::Popcorn, "popcorn", "Popcorn", nullptr},
    {S::CastleGate, "castle gate and fog", nullptr, &Game::stepCastleFog},
    {S::HoldToFeed, "hold to feed", nullptr, nullptr},
};

}  // namespace

std::span<const UpdateStep> updateSteps() { return kSteps; }

void Game::update(double dt) {
  for (const UpdateStep& step : kSteps) {
    if (!step.run) continue;
    bool next = true;
    if (step.section) {
      profiler_.beginSection(step.section);
      try {
        next = (this->*step.run)(dt);
      } catch (...) {
        // The section is closed on a throw as well, so begin and end stay paired while the error
        // goes on to the caller.
        profiler_.endSection(step.section);
        throw;
      }
      profiler_.endSection(step.section);
    } else {
      next = (this->*step.run)(dt);
    }
    if (!next) return;
  }
}

bool Game::stepLogicFrame(double) {
  ++logicFrame;
  return true;
}

bool Game::stepStartScreen(double dt) {
  if (!loop_->startScreenOpenCached()) return true;
  // Behind the start screen only the scenery moves.
  loop_->addTime(dt);
  // False ends the whole step here, so no play time is counted and the bird does not move.
  return false;
}

bool Game::stepPlayTime(double dt) {
  state_.playTime += dt;
  return true;
}

bool Game::stepSpeedBuff(double dt) {
  if (motion.speedBuff <= 0) return true;
  motion.speedBuffTimer -= dt;
  if (motion.speedBuffTimer <= 0) {
    motion.speedBuff = 0;
    motion.speedBuffTimer = 0;
  }
  return true;
}

bool Game::stepThrottledSave(double dt) {
  saveThrottleTimer += dt;
  // The timer also grows while nothing is pending, so a save requested after a quiet spell longer
  // than SAVE_INTERVAL goes out the next time this place runs.
  if (savePending && saveThrottleTimer > SAVE_INTERVAL) save(false);
  return true;
}

bool Game::stepCastleMonster(double dt) {
  if (currentMap != map_id::kCastle) return true;
  const int row = std::clamp(monsterAnim.row, 0, 3);
  const int frames = kMonsterAnimConfig[row].frames;
  monsterAnim.timer += dt;
  // Catches up on a long step and keeps the remainder: from an empty timer, a dt of 2.5 frame
  // lengths advances a looping animation two frames and leaves half a frame for the next step.
  while (monsterAnim.timer >= kMonsterFrameSeconds) {
    monsterAnim.timer -= kMonsterFrameSeconds;
    if (!isMonsterEvolving) {
      monsterAnim.frame = (monsterAnim.frame + 1) % frames;
      continue;
    }
    // An evolution plays through once instead of wrapping; its last frame, frames - 1, is held for
    // one full frame length before the new look is chosen.
    if (monsterAnim.frame < frames - 1) {
      ++monsterAnim.frame;
      continue;
    }
    // The evolution played out: the monster takes the look of its new stage.
    isMonsterEvolving = false;
    selectMonsterSprite();
    // Leaves the loop because frames was read for the row in use before the new sprite was
    // selected. Time still in the timer counts towards the next step.
    break;
  }
  return true;
}

bool Game::stepPlayer(double dt) {
  PlayerStepInput in;
  in.direction = input_.getMovementInput(state_.player.x, state_.player.y);
  // The joystick replaces the other input rather than adding to it. The transition check comes
  // after both, so it clears either one.
  if (joystick.active()) in.direction = {joystick.x(), joystick.y()};
  if (isTransitioning) in.direction = {};  // input that moves the bird waits for the new map
  in.mapId = currentMap;
  in.speed.swiftWings = hasSunflowerUpgrade("d_swift_wings");
  in.speed.platinumWings = hasSunflowerUpgrade("d_platinum_wings");
  in.speed.hyperMetabolism = hasSunflowerUpgrade("d_hyper_metabolism");

  Vec2 position{state_.player.x, state_.player.y};
  PlayerMotion::step(motion, position, in, dt);
  state_.player.x = position.x;
  state_.player.y = position.y;
  profiler_.beginSection("Player.Collision");
  mapViews_->handleMapCollisions(*worldHost_);
  profiler_.endSection("Player.Collision");
  // Read again because the collision pass works on the player in state_, not on this local copy;
  // with the old copy, any correction made there would be lost when the bounds are applied.
  position = {state_.player.x, state_.player.y};
  PlayerMotion::applyBounds(motion, position, currentMap, worldWidth, worldHeight);
  state_.player.x = position.x;
  state_.player.y = position.y;

  if (auto crossing = bridgeCrossing.update(currentMap, position.x, worldWidth, browser_.timers->now())) {
    Json& progress = state_.hatUnlockProgress;
    if (progress.is_object()) {
      auto best = progress.find("bestBridgeCrossingMs");
      // A best that is absent, not a number or not above 0 counts as no record, so the first
      // crossing is stored. With 4000 held, 3500 replaces it and 4200 does not.
      const double held = best != progress.end() && best->is_number() ? best->get<double>() : 0;
      if (!(held > 0) || *crossing < held) {
        progress["bestBridgeCrossingMs"] = *crossing;
        requestSave();
      }
    }
  }
  return true;
}

bool Game::stepCastleFog(double dt) {
  // Fades by 0.5 a second down to a floor of 0.2, so from 1.0 it takes 1.6 s. An alpha already at
  // or below the floor is left as it is, not raised to it.
  if (state_.hasTalkedToMonster && state_.dungeonFogAlpha > 0.2)
    state_.dungeonFogAlpha = std::max(0.2, state_.dungeonFogAlpha - 0.5 * dt);
  return true;
}

}  // namespace qwib
