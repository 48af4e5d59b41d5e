#pragma once
// What the nest shop tab reads: four plain snapshots the nest manager answers
// (cultivation with the twig shop, riverside, fish breeding, the sawmill) and
// the two previews. Copies: the tab never holds a reference into the nest.
// Amounts are plain numbers (the largest price, 1e12 golden feathers, fits a double).
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qwib {

// ---- cultivation and the twig shop ----

// One of the three twig-shop upgrades (twig value, peck rate, peck power).
struct NestTwigUpgradeRow {
  bool visible = false;     // twig value always; peck rate with the fertilizer; peck power at peck rate 10
  int level = 0;
  int maxLevel = 0;         // 999, 20, 15
  double cost = 0;          // twigs for the next level
  bool affordable = false;  // the nest's twigs cover the next level
  double value = 0;         // twigs per hit, hits per second, damage per peck at this level
  double nextValue = 0;     // the same one level on
};

// A one-time purchase of the field (fertilizers, silo, fields, well).
struct NestBuildingRow {
  bool visible = false;  // its condition holds, or it is owned
  bool owned = false;
  double cost = 0;       // twigs
  bool affordable = false;
};

struct NestCultivationShopSnapshot {
  NestTwigUpgradeRow twigValue;  // value: twigValuePerPeck
  NestTwigUpgradeRow peckRate;   // value: peckRate
  NestTwigUpgradeRow peckPower;  // value: peckDamage

  // The staged box button: boxes, box evolution, specialize, quadruple evolution, quadruple.
  int treeBoxCount = 0;          // boxes of slots 0..15 and the expansion boxes
  int treeBoxLimit = 16;
  int specializedBoxCount = 0;
  int quadBoxCount = 0;
  bool treeBoxEvolution = false;
  bool treeBoxQuadEvolution = false;
  double treeBoxCost = 0;        // the next stage's price
  std::string treeBoxCostCurrency = "twigs";  // "goldenFeathers" for the two evolutions
  bool treeBoxAffordable = false;
  bool treeBoxMaxed = false;     // 16 quadruple boxes
  int nestTier = 0;
  int treeBoxQuadEvolutionRequiredNestTier = 2;  // shown as tier + 1
  double growthSeconds = 60;     // 40 with the fertilizer

  // Expansion boxes (slots 16..23).
  bool treeBoxExpansionVisible = false;
  int treeBoxExpansionCount = 0;
  int treeBoxExpansionLimit = 8;
  double treeBoxExpansionCost = 0;
  bool treeBoxExpansionAffordable = false;

  NestBuildingRow fertilizer;
  NestBuildingRow specializedFertilizer;
  NestBuildingRow wateringWell;
  NestBuildingRow cornfield;
  NestBuildingRow sunflowerField;
  NestBuildingRow grainSilo;

  double grainSiloMultiplier = 1;
  double cornfieldRespawnMultiplier = 1;
  double sunflowerFieldSeedProductionMultiplier = 1;
  double wateringWellResourceMultiplier = 1;
};

// getCultivationUpgradeMaxPreview: the max purchase without buying.
struct NestCultivationUpgradeMaxPreview {
  double totalCost = 0;
  int targetLevel = 0;
  int levelsGained = 0;
  double targetValue = 0;
};

// ---- riverside ----

struct NestRiversideItem {
  std::string id;               // "pollinator", "lumberyard", "compost", "grove", "nursery"
  int level = 0;
  int maxLevel = 1;             // 4 for the grove
  double cost = 0;              // twigs for the next level
  bool requirementsMet = false;
  std::string requirementKey;   // the first missing: "tier", "fields", "boxes", "breeding"; "" when met
  bool canBuy = false;          // met, below the maximum and affordable
};

struct NestRiversideShopSnapshot {
  bool visible = false;  // nest tier 3 and evolution 6, or any building owned
  std::vector<NestRiversideItem> items;
};

// ---- fish breeding ----

struct NestBreedingCandidate {
  std::string fishId;
  std::string baseFishId;
  std::string name;
  double count = 0;
  bool shiny = false;
  std::string rarity;
  std::string type;
  std::string effectType;
  double effectValue = 1;
  std::string icon;
};

struct NestBreedingIncubation {
  std::string parentAId;
  std::string parentBId;
  std::string dominantParentId;
  std::string resultRarity;
  bool resultShiny = false;
  double startedAt = 0;  // epoch ms
  double hatchAt = 0;    // epoch ms
  double baseDurationMs = 1000;
  double monetaCost = 0;
};

struct NestHybrid {
  std::string id;  // "nest_hybrid_" + number
  std::string parentAId;
  std::string parentBId;
  std::string dominantParentId;
  std::string rarity;
  bool shiny = false;
  int lineagePoints = 0;
  double hatchedAt = 0;
};

struct NestFishBreedingShopSnapshot {
  double upgradeCost = 1000000;
  int requiredEvolution = 5;
  double requiredResonance = 600;
  int evolution = 0;
  double resonance = 0;
  bool visible = false;   // unlocked, or both requirements met
  bool unlocked = false;
  bool canAffordUpgrade = false;
  std::vector<NestBreedingCandidate> candidates;
  std::optional<NestBreedingIncubation> incubation;
  std::optional<std::array<std::string, 2>> lastParentIds;
  std::vector<NestHybrid> hybrids;
  std::string activeHybridId;  // "" when none
  int hybridCapacity = 1;
  bool reserveSlotUnlocked = false;
  double reserveSlotRequiredResonance = 1000;
};

// getFishBreedingPreview (fish A, fish B).
struct NestFishBreedingPreview {
  bool valid = false;
  double monetaCost = 0;
  std::array<double, 6> odds{};  // percent, common .. mythic
  int shinyParentCount = 0;
  double shinyChance = 0;        // percent
  double shinyProgress = 0;
  bool shinyGuaranteed = false;
  std::string reason;            // "invalid-parent", "not-owned", "busy", "insufficient-moneta"; "" when valid
};

// ---- the sawmill ----

struct NestCarpentryCosts {
  double twigs = 0;
  double wood = 0;
  double plank = 0;
};

struct NestCarpentryItem {
  std::string id;  // "timber", "forestry", "workshop", "saw", "bench", "tools", "mastery", "expansion"
  bool visible = false;
  int level = 0;
  int max = 1;
  std::vector<std::string> unlocks;  // item ids this one opens
  int requiredLevel = 1;             // sawmill level
  int requiredWorkbench = 1;
  bool requirementsMet = false;
  bool nestComplete = false;         // the Grand Nest's bar is full
  std::string effect;                // "twigs", "wood", "plank", "all"
  double currentBonus = 1;
  double nextBonus = 1;
  double maxBonus = 1;
  NestCarpentryCosts costs;
  bool canBuy = false;
  int maxBuyCount = 0;
  NestCarpentryCosts maxCosts;
};

struct NestCarpentryShopSnapshot {
  bool visible = false;  // unlocked nest, tier 3, evolution 6, lumberyard owned
  bool workshopUnlocked = false;
  int workbenchLevel = 1;
  int skillLevel = 1;    // the sawmill level
  NestCarpentryCosts stock;
  std::vector<NestCarpentryItem> items;
};

}  // namespace qwib
