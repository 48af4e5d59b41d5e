/*
 * Builds the shared late-game save as one Json value: a default state whose sections are then
 * overwritten with large, fully computed contents. One pass over the species table fills the
 * inventory, discoveries, records and aquarium together, so they agree on the fish ids. Values
 * come from loop indices and the fixed now, with no random draw, so two calls give equal data.
 */
#include "tests/bench/late_game_state.h"

#include <string>

#include "game/data/fish_ids.h"
#include "game/state/saved_state.h"

namespace qwib::bench {

Json lateGameState() {
  StateEnvironment env;
  env.nowMs = kBenchNowMs;
  Json state = stateToJson(createDefaultState(env));
  Json inventory = Json::array();
  Json discovered = Json::object();
  Json records = Json::object();
  Json housed = Json::object();
  Json researched = Json::object();
  for (std::size_t i = 0; i < FISH_SPECIES_COUNT; ++i) {
    const std::string id = FISH_IDS[i];
    // Two entries per species, plain then shiny: index 7 gives 1259 plain fish and 3 shiny ones.
    inventory.push_back({{"fishId", id}, {"count", 1000 + i * 37}});
    inventory.push_back({{"fishId", toShinyFishId(id)}, {"count", 1 + i % 5}});
    discovered[id] = true;
    records[id] = {
        {"maxWeightKg", 1.25 + i * 0.37}, {"minWeightKg", 0.11 + i * 0.01}, {"caughtAt", kBenchNowMs - i * 6e4}};
    // Every third species, from index 0 on, stays out of the tank; research counts run from 0 to
    // 10.
    housed[id] = i % 3 != 0;
    researched[id] = i % 11;
  }
  state["fishInventory"] = inventory;
  state["discoveredFish"] = discovered;
  state["fishWeightRecords"] = records;
  state["aquarium"]["housedFish"] = housed;
  state["aquarium"]["researchedFishCounts"] = researched;
  for (int i = 0; i < 120; ++i) state["upgrades"]["upgrade_" + std::to_string(i)] = 25 + i;
  for (int i = 0; i < 80; ++i) state["sunflowerUpgrades"]["d_node_" + std::to_string(i)] = 1;
  state["sunflowerUpgrades"]["d_swift_wings"] = 1;
  state["sunflowerUpgrades"]["d_desert_collared_dove"] = 1;
  state["resources"]["popcorn"] = "4.21e87";
  state["resources"]["goldenFeathers"] = "7.7e40";
  state["resources"]["sunflowerSeeds"] = "3.3e52";
  state["totalPopcornCollected"] = "9.9e88";
  state["evolutionCount"] = 6;
  state["rebirthCount"] = 40;
  state["sparrow"]["unlocked"] = true;
  state["sparrow"]["level"] = 500;
  state["collaredDove"]["level"] = 250;
  state["playTime"] = 3.6e6;
  Json runs = Json::array();
  for (int i = 0; i < 400; ++i) {
    // Newest first, one hour apart; floors cycle through 1 to 9, within the highest floor set
    // below.
    runs.push_back({{"floor", 1 + i % 9},
                    {"enemiesDefeated", 300 + i},
                    {"collectedResources", {{"twigs", 1e6 + i}, {"seeds", 5e5 + i}, {"shinies", i}}},
                    {"endedAt", kBenchNowMs - i * 3.6e6}});
  }
  state["expedition"] = {
      {"saveVersion", 3}, {"highestFloorReached", 9}, {"totalEnemiesDefeated", 125000}, {"runHistory", runs}};
  Json snapshots = Json::array();
  for (int i = 0; i < 12; ++i) {
    // Each snapshot carries the whole inventory, so the serialised save holds that list 13 times.
    snapshots.push_back(
        {{"capturedAt", kBenchNowMs - i * 1e5}, {"payload", inventory}, {"reason", "bench_" + std::to_string(i)}});
  }
  state["legacyRecoverySnapshots"] = snapshots;
  return state;
}

}  // namespace qwib::bench
