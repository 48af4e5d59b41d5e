#pragma once
// A mid-game angler on the fake page: four rods owned (the professional one in hand), a
// freshwater bait with charges to spare, the Basic Lure, and a few hundred bridge fish short
// of the next rod, so that the lure's progression set is not empty. The rig of the fishing
// benchmarks, natively and in the page's WebAssembly bench module.
#include <cstddef>
#include <string>

#include "game/fishing/fishing_catalogue_rows.h"
#include "game/fishing/fishing_manager.h"
#include "game/fishing/fishing_state.h"
#include "tests/bench/late_game_rig.h"

namespace qwib::bench {

inline Json midGameFishingState() {
  StateEnvironment env;
  env.nowMs = kBenchNowMs;
  Json state = stateToJson(createDefaultState(env));
  FishingState fishing;
  fishing.level = 18;
  fishing.ownedRods = {"rod_simple", "rod_normal", "rod_reinforced", "rod_pro"};
  fishing.equippedRodId = "rod_pro";
  fishing.equippedLureId = "lure_basic";
  fishing.baitInventory = Json::array({{{"baitId", "bait_freshwater_pellet"}, {"count", 1e9}}});
  fishing.equippedBaitId = "bait_freshwater_pellet";
  state["fishing"] = toJson(fishing);

  Json inventory = Json::array();
  Json discovered = Json::array();
  std::size_t i = 0;
  for (const FishRollSpecies& s : fishingCatalogueView().species) {
    if (s.expeditionFloor != 0 || s.minTier > 2) continue;
    inventory.push_back({{"fishId", std::string(s.id)}, {"count", 1 + i % 6}});
    discovered.push_back(std::string(s.id));
    ++i;
  }
  state["fishInventory"] = inventory;
  state["discoveredFish"] = discovered;
  state["evolutionCount"] = 1;
  return state;
}

struct FishingRig {
  LateGameRig rig{0, midGameFishingState()};
  FishingManager& manager() { return rig.game->fishingManager(); }

  // What the fishing window and the reel do for one catch: the chance preview's pool, then the catch.
  int poolAndCatch() {
    const FishingRollPool pool = manager().getFishingRollPool();
    const FishCatchResult caught = manager().catchFish(false);
    return static_cast<int>(pool.entries.size()) + caught.count;
  }
};

}  // namespace qwib::bench
