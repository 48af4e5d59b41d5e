#include "game/nest/nest_state.h"

#include <initializer_list>

namespace qwib {
namespace {

Json zeros(std::initializer_list<const char*> keys, Json value) {
  Json out = Json::object();
  for (const char* key : keys) out[key] = value;
  return out;
}

}  // namespace

Json createDefaultNestState() {
  Json forest = Json::object();
  forest["trees"] = Json::array();
  forest["populationSeedVersion"] = 0;
  forest["spawnAccumulator"] = 0;
  forest["chopAccumulator"] = 0;
  forest["totalTwigsFromTrees"] = 0;
  forest["tierTwigsProgress"] = 0;
  forest["tierGoalVersion"] = 1;
  forest["nextTreeId"] = 1;
  forest["activeTreeId"] = nullptr;
  forest["hasSeenIntro"] = false;
  forest["firstTreeChopped"] = false;
  forest["autoCollectUnlocked"] = false;
  forest["autoCollectEnabled"] = false;
  forest["upgrades"] = zeros({"axePowerLevel", "chopSpeedLevel", "spawnRateLevel", "growthSpeedLevel", "capacityLevel",
                              "woodYieldLevel", "offlineEfficiencyLevel"},
                             0);

  Json cultivation = Json::object();
  cultivation["schemaVersion"] = 8;
  cultivation["treeBoxCount"] = 0;
  cultivation["treeBoxes"] = Json::array();
  cultivation["treeBoxEvolution"] = false;
  cultivation["treeBoxQuadEvolution"] = false;
  cultivation["specialUpgrades"] =
      zeros({"fertilizer", "specializedFertilizer", "grainSilo", "cornfield", "sunflowerField", "wateringWell"}, false);

  Json riverside = Json::object();
  riverside["upgrades"] = zeros({"pollinator", "lumberyard", "compost", "grove", "nursery"}, 0);
  riverside["compostProgress"] = 0;
  riverside["compostSlot"] = nullptr;
  riverside["compostMask"] = 0;
  riverside["nextCompostSlot"] = 0;

  Json breeding = Json::object();
  breeding["schemaVersion"] = 6;
  breeding["unlocked"] = false;
  breeding["hasSeenTutorial"] = false;
  breeding["reserveSlotUnlocked"] = false;
  breeding["incubation"] = nullptr;
  breeding["lastParentIds"] = nullptr;
  breeding["hybrids"] = Json::array();
  breeding["activeHybridId"] = nullptr;
  breeding["nextHybridId"] = 1;
  breeding["shinyProgressByLineage"] = Json::object();

  Json production = Json::object();
  production["balanceVersion"] = 6;
  production["workshopUnlocked"] = false;
  production["toolLevel"] = 0;
  production["expansionLevel"] = 0;
  production["upgrades"] = zeros({"forestry", "timber", "saw"}, 0);
  production["yieldRemainder"] = 0;
  production["autoEnabled"] = true;
  production["xp"] = 0;
  production["selected"] = "plank";
  production["stock"] = zeros({"plank"}, 0);
  production["progress"] = zeros({"plank"}, 0);

  Json carpentry = Json::object();
  carpentry["version"] = 4;
  carpentry["production"] = production;
  carpentry["workbenchLevel"] = 1;
  carpentry["sawbenchLevel"] = 0;
  carpentry["toolSupportLevel"] = 0;
  carpentry["compostBoxesLevel"] = 0;
  carpentry["activeProject"] = nullptr;
  carpentry["ownedDecorations"] = Json::array();
  carpentry["placements"] = Json::object();
  carpentry["trackedRecipe"] = nullptr;
  carpentry["woodRemainderHp"] = 0;
  carpentry["revision"] = 0;

  Json nest = Json::object();
  nest["unlocked"] = false;
  nest["tier"] = 0;
  nest["resources"] = zeros({"twigs", "wood"}, 0);
  nest["upgrades"] = Json::object();
  nest["autoPopcornEnabled"] = false;
  nest["autoGoldenPopcornEnabled"] = false;
  nest["autoSunflowerUpgradesEnabled"] = false;
  nest["autoSeedsEnabled"] = false;
  nest["autoPrestigeEnabled"] = false;
  nest["nestEssence"] = 0;
  nest["totalEssenceEarned"] = 0;
  nest["migrationCount"] = 0;
  nest["perks"] = zeros({"attackBonus", "healthBonus", "resourceBonus"}, 0);
  nest["woodUpgrades"] = Json::object();
  nest["forest"] = forest;
  nest["cultivation"] = cultivation;
  nest["riverside"] = riverside;
  nest["fishBreeding"] = breeding;
  nest["carpentry"] = carpentry;
  return nest;
}

double nestTierOf(const Json& nest) {
  if (!nest.is_object()) return 0;
  auto it = nest.find("tier");
  return it != nest.end() && it->is_number() ? it->get<double>() : 0;
}

}  // namespace qwib
