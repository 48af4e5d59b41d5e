#pragma once
// What the seagull fleet reads of the game and asks of it. The catches go through the
// fishing rules (roll, mass, inventory, moneta); pieces that do not exist answer neutrally.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/fishing/fish_roll_pool.h"
#include "game/fishing/fishing_rules.h"

namespace qwib {

struct SeagullState;

// What the fleet needs to know of a bait.
struct SeagullBaitFacts {
  bool known = false;
  bool expedition = false;                // an expedition bait: only on expedition routes
  std::optional<std::string> targetType;  // the fish type it boosts, if any
  double shinyBoost = 1;                  // its shiny factor on that type (1..3)
};

class SeagullHost {
 public:
  virtual ~SeagullHost() = default;

  // --- the record and the world ---
  // `state.seagull` of the live state (valid for the call).
  virtual SeagullState& seagull() = 0;
  // `hasMetSeagull` is set.
  virtual bool hasMetSeagull() = 0;
  virtual double evolutionCount() = 0;
  // A sunflower node owned (level ≥ 1), and its level (0 without).
  virtual bool hasUpgrade(std::string_view id) = 0;
  virtual double upgradeLevel(std::string_view id) = 0;
  // The highest expedition floor reached (1 before any run).
  virtual double highestExpeditionFloor() = 0;
  // Epoch milliseconds.
  virtual double nowMs() = 0;
  // A draw in [0, 1) from the game's one generator.
  virtual double random() = 0;

  // --- the player's tackle ---
  virtual std::string playerRodId() = 0;
  // The player's equipped bait; none when nothing is equipped.
  virtual std::optional<std::string> playerBaitId() = 0;
  virtual bool ownsRod(std::string_view rodId) = 0;
  // The owned rods, in catalogue order.
  virtual std::vector<std::string> ownedRods() = 0;
  virtual int rodTier(std::string_view rodId) = 0;
  // Charges of a bait in the bait inventory (0 when absent).
  virtual double baitCount(std::string_view baitId) = 0;
  virtual SeagullBaitFacts baitFacts(std::string_view baitId) = 0;
  // The baits held (count > 0), in inventory order.
  virtual std::vector<std::string> heldBaits() = 0;

  // --- the catch ---
  // One roll for a route's floor (0: the bridge) with the gull's rod and bait ("" none),
  // spending one charge of a bait the roll used; null when nothing bites.
  virtual const FishRollSpecies* rollFish(int floor, std::string_view rodId, std::string_view baitId,
                                          std::optional<int> minRarity, bool consumeBait) = 0;
  // Legendary species of a floor (0: the bridge's non-expedition ones), of `type` when set.
  virtual std::vector<const FishRollSpecies*> legendaryPool(int floor, const std::optional<std::string>& type) = 0;
  virtual double generateFishWeight(const FishRollSpecies& fish, bool shiny, double rodTier,
                                    const RandomSource& random) = 0;
  virtual void consumeBaitCharge(std::string_view baitId) = 0;
  // One update's catches go in as one inventory batch: its counts kept live, its change told once
  // at the end. Nested batches join the outer one.
  virtual void beginCatchBatch() {}
  virtual void endCatchBatch() {}
  // Adds a caught fish (source "seagull", silent); answers its inventory id.
  virtual std::string addFishToInventory(std::string_view speciesId, bool shiny, double timeMs) = 0;
  virtual void recordFishWeight(std::string_view fishId, double weightKg) = 0;
  virtual void tryGrantAmberCurrent(const std::vector<std::string>& inventoryIds) = 0;
  // `totalFishCaught` + 1 and the "fishcaught" report.
  virtual void countFishCaught() = 0;
  // Moneta for `count` seagull catches (the fishing rules keep the fraction).
  virtual void grantFishingMoneta(int count) = 0;
  // The shiny factors shared with the player's catch.
  virtual double fleetShinyChanceMultiplier() = 0;
  virtual double aquariumShinyChanceMultiplier() = 0;
  virtual double communityShinyChanceMultiplier() = 0;
  // The market contracts' "shiny_chance_mult" bonus; 0 without.
  virtual double marketShinyChanceBonus() = 0;

  // --- XP ---
  // The player's active fish XP buff (1 without).
  virtual double fishXpBuffMultiplier() = 0;
  virtual double flockMemoryMultiplier() = 0;
  virtual bool isSparrowUnlocked() = 0;
  virtual void addSparrowXp(double amount) = 0;

  // --- what the player sees ---
  // The gull is on screen: the bridge for bridge gulls, an expedition gull in view.
  virtual bool isGullVisible(int gullIndex) = 0;
  // A float `dy` pixels above the gull; `mergeKey` "" for an unmerged one.
  virtual void floatAboveGull(int gullIndex, std::string_view text, double dy, std::string_view color,
                              std::string_view mergeKey) = 0;
  // On the bridge: the catch leaps out of the water.
  virtual void enqueueBridgeFishJump(std::vector<std::string> fishIds, std::vector<double> weights,
                                     int gullIndex) = 0;
  virtual bool isBridgeMap() = 0;
  // The window and the HUD follow a change.
  virtual void refreshUi() = 0;
  virtual void requestSave() = 0;
  virtual void save() = 0;
};

}  // namespace qwib
