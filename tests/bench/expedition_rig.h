#pragma once
// The expedition's fight at its fullest, natively and in the page's WebAssembly bench module: a game
// on the fake page with the real maps, a run on the floor that fills with the most enemies, and
//  - the floor filled again and again with new re-roll nonces (the re-roll's path: the floor
//    cleared, planned and its live enemies made);
//  - the combat step: the gate armed, a parrot too strong to fall fighting the full floor around
//    the player, who stands where the enemies are thickest; killed enemies respawn.
// The maps are the web build's map data text, handed in by the caller.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/app/headless/fake_page.h"
#include "game/base/js_text.h"
#include "game/browser/dom.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"
#include "game/expedition/expedition_combat.h"
#include "game/expedition/expedition_manager.h"
#include "game/persistence/save_provider.h"
#include "game/persistence/save_text.h"
#include "game/state/saved_state.h"
#include "game/world/initial_map_data.h"

namespace qwib::bench {

inline constexpr double kExpeditionBenchNowMs = 1700000000000;
inline constexpr double kExpeditionBenchStep = 1.0 / 60;
// How far round a spot the enemies count as standing in its crowd.
inline constexpr double kExpeditionCrowdRadius = 320;

// Every floor open, and a parrot that shrugs off a floor's worth of blows and fells what it strikes in a few
// blows: floor 9's enemies hold about 1e27..1e30 health and hit far beyond 1e15 within seconds.
inline const char* kExpeditionBenchSave = R"({"evolutionCount": 5,
  "expedition": {"saveVersion": 3, "unlocked": true, "highestFloorReached": 9, "isAutoAttack": true},
  "parrot": {"skills": {"hp": 1e45, "damage": 1e31, "lifeRegen": 1e43}}})";

// The q-quantile of samples by nearest rank (sorts them).
inline double expeditionBenchQuantile(std::vector<double>& samples, double q) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const double rank = std::ceil(q * static_cast<double>(samples.size()));
  const size_t at = rank < 1 ? 0 : std::min(samples.size() - 1, static_cast<size_t>(rank) - 1);
  return samples[at];
}

struct ExpeditionRig {
  std::unique_ptr<InitialMapData> mapData;
  FakePage page;
  Profiler profiler;
  std::unique_ptr<Game> game;
  int floor = 0;
  int mapId = 0;
  std::vector<int> enemiesByFloor;  // a first fill of floors 1..9
  Vec2 player;
  std::string error;  // set when the rig could not be built

  explicit ExpeditionRig(std::string mapDataText) {
    mapData = std::make_unique<InitialMapData>(
        [text = std::move(mapDataText)](const std::string&, int, std::function<void(MapDataFetchReply)> done) {
          MapDataFetchReply reply;
          reply.ok = true;
          reply.status = 200;
          reply.body = text;
          done(std::move(reply));
        });
    mapData->preloadInitialMapData([](const MapDataLoadResult&) {});
    if (!mapData->isPreloaded()) {
      error = "unreadable map data";
      return;
    }
    page.timers.setWallClock(kExpeditionBenchNowMs);
    page.serveSheets();
    Json state = stateToJson(createDefaultState({}));
    const Json save = Json::parse(kExpeditionBenchSave);
    for (const auto& [key, value] : save.items()) state[key] = value;
    page.storage.area(StorageArea::Local).items[std::string(kSaveStorageKey)] = encodeSaveText(js::stringify(state));
    GameOptions options;
    options.profiler = &profiler;
    options.randomSeed = 5;
    options.mapData = mapData.get();
    game = std::make_unique<Game>(page.browser, std::move(options));
    game->start();
    page.finishLoading(*game);

    int most = -1;
    for (int f = 1; f <= ExpeditionManager::MAX_EXPEDITION_FLOOR; ++f) {
      if (!startRunOn(f)) return;
      const int count = static_cast<int>(combat().floorEnemies().size());
      enemiesByFloor.push_back(count);
      if (count > most) {
        most = count;
        floor = f;
      }
      manager().endRun(false);
      slide();
    }
    if (!startRunOn(floor)) return;
    mapId = game->currentMap;
  }

  ExpeditionManager& manager() { return game->expeditionManager(); }
  ExpeditionCombat& combat() { return *game->expeditionCombat(); }
  size_t enemyCount() const { return game->expeditionCombat()->floorEnemies().size(); }
  size_t livingCount() const {
    size_t n = 0;
    for (const DungeonEnemy& e : game->expeditionCombat()->floorEnemies()) n += e.isDead() ? 0 : 1;
    return n;
  }
  bool inRun() const { return game->expeditionManager().isInRun(); }

  // One fill of the floor with the next re-roll nonce.
  bool refill() { return manager().resetCurrentFloorSeed(mapId); }

  // The fight starts where the living enemies stand thickest.
  void startFight() {
    const std::vector<DungeonEnemy>& enemies = combat().floorEnemies();
    size_t best = 0;
    for (const DungeonEnemy& a : enemies) {
      if (a.isDead()) continue;
      size_t around = 0;
      for (const DungeonEnemy& b : enemies)
        around += !b.isDead() && std::hypot(a.x - b.x, a.y - b.y) <= kExpeditionCrowdRadius ? 1 : 0;
      if (around > best) {
        best = around;
        player = {a.x, a.y};
      }
    }
    game->state().player.x = player.x;
    game->state().player.y = player.y;
    manager().registerPlayerCombatAction();
  }

  bool fighting() const { return inRun() && game->expeditionManager().combatStartGate().isArmed(); }

  // One combat step of the game's expedition.
  void step() { manager().update(kExpeditionBenchStep, game->currentMap, player.x, player.y); }

 private:
  bool startRunOn(int f) {
    ExpeditionStartOptions start;
    start.floor = f;
    if (!manager().startRun(start)) {
      error = "no run on floor " + std::to_string(f) + ": " + manager().lastStartRefusal();
      return false;
    }
    slide();
    return true;
  }

  // A map change's slide as the page runs it (the frames, the animations and their ends).
  void slide() {
    page.timers.runFrame();
    page.timers.runFrame();
    dispatchAnimation("animationstart", "game-canvas");
    page.timers.advance(300);
    dispatchAnimation("animationend", "map-transition-snapshot");
    dispatchAnimation("animationend", "game-canvas");
  }

  void dispatchAnimation(std::string_view type, std::string_view id) {
    DomEvent e;
    e.type = std::string(type);
    if (auto* element = page.dom.find(id)) page.dom.dispatch(*element, e);
  }
};

// Milliseconds on a steady clock (the native bench's; the page module reads its own).
inline double expeditionBenchNowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace qwib::bench
