#pragma once
// The player's fishing rules: where fishing is possible, the durations of a cast, the catch
// roll over the rod, bait, hook and lure, the shiny roll and its pity, the specimen mass and
// the weight records, and what a catch pays (moneta, fishing XP, seeds, counters). It owns
// the fishing keys of the state through its host; the game holds the per-frame timeline.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/fishing/fish_roll_pool.h"
#include "game/fishing/fishing_catalogue_view.h"
#include "game/fishing/fishing_host.h"
#include "game/fishing/fishing_rules.h"

namespace qwib {

// What one roll is made of; unset members take the equipped tackle.
struct FishRollOptions {
  std::optional<std::string> rodId;
  std::optional<std::string> baitId;  // "" : no bait
  std::optional<std::string> lureId;  // "" : no lure
  std::optional<std::string> hookId;  // "" : no hook
  bool consumeBait = true;
  bool allowExpedition = true;
  int floorOverride = 0;  // > 0: that floor
  bool forceExpedition = false;
  std::optional<int> minRarity;
};

struct FishRollResult {
  const FishRollSpecies* fish = nullptr;  // null: nothing bit
  bool baitApplied = true;
  std::string baitId;  // the bait the roll used ("" none)
};

// What one completed reel landed, for the timeline's popup and jump event.
struct FishCatchResult {
  int count = 0;  // 0: nothing caught
  std::vector<std::string> inventoryIds;
  std::vector<double> weights;
  std::vector<bool> records;
  double xp = 0;
  double moneta = 0;
};

struct FishWeightRecord {
  std::string fishId;
  double weightKg = 0;
  double caughtAt = 0;
};

class FishingManager {
 public:
  FishingManager(FishingHost& host, FishingCatalogueView catalogue);

  const FishingCatalogueView& catalogue() const { return catalogue_; }

  // --- where and when ---
  // The bridge or a run map with catchable species on its floor, not fishing, no cooldown, no
  // map transition.
  bool canFish(bool isFishing, double cooldown);
  // 10 on the night floor, the floor of a run map, else 0.
  int getCurrentExpeditionFloorForFishing();
  bool isBridgeMap(int mapId) const;
  // Durations from the fastest owned rod (the lowest speedBonus).
  double getReelingDuration();
  double getFishingCooldownDuration();
  AutoFishingGate getAutoFishingGate();

  // --- the roll ---
  FishingRollPool getFishingRollPool(const FishRollOptions& options = {});
  FishRollResult rollFish(const FishRollOptions& options = {});
  // A floor's roll (the seagull fleet's): expedition species of that floor, no bait spent.
  FishRollResult rollFishForExpeditionFloor(int floor, std::optional<int> minRarity = std::nullopt);
  // One bait spent; at 0 (or a broken entry) the entry goes and the bait is unequipped.
  void consumeBaitCharge(std::string_view baitId);
  // The equipped lure when it has no unmet requirement, else "".
  std::string getUsableLureId(std::string_view lureId);
  // Unequips an equipped lure that is not usable; true when it did.
  bool clearLockedEquippedLure();

  // --- shiny ---
  double getFleetShinyChanceMultiplier();
  // The player's chance for a species with the bait used ("" none).
  double getShinyChance(const FishRollSpecies& fish, std::string_view baitId);

  // --- specimen mass and records ---
  FishMassRange getDefaultWeightRange(const FishRollSpecies& fish) const;
  // `rodTier` < 0: the highest tier.
  double generateFishWeight(const FishRollSpecies& fish, bool shiny, double rodTier, const RandomSource& random);
  bool recordFishWeight(std::string_view fishId, double weightKg);
  std::optional<double> getPersonalBestWeight(std::string_view fishId);
  std::vector<FishWeightRecord> getAllWeightRecords();  // heaviest first
  double getTotalBestWeight();

  // --- rewards ---
  // The owned rod with the most moneta per catch (first on ties).
  const FishingRodRow& getFishingMonetaRewardForRod();
  // The factor on the rod's moneta per catch for the player (buffs, the flock event, the
  // treasure nodes); the HUD shows it under the XP bar.
  double getFishingMonetaMultiplier();
  // Moneta for `count` catches of a source ("manual", "auto", "seagull").
  double getFishingMonetaReward(int count, std::string_view source);
  double grantFishingMoneta(int count, std::string_view source);
  void grantMoneta(double amount);
  void addFishingXP(double amount);
  // With d_amber_alchemy: a 20 % chance of 100 × the catch's sale value in seeds.
  double tryGrantAmberCurrent(const std::vector<std::string>& inventoryIds);

  // --- one completed reel ---
  FishCatchResult catchFish(bool autoFishing);
  // Rods whose evolution requirement is no longer met are taken away; true when any went.
  bool validateOwnedRods();
  // Hooks and lures above the evolution leave the unlocked lists (unequipped with them), an
  // unknown equipped rod falls back to the simple one.
  void validateEquipment();
  // What an evolution takes of fishing: the XP inside the level and the bait; then the
  // equipment and the rods are checked against the new evolution.
  void resetForEvolution();

  // The next rod to buy: the first by tier, then list order, neither owned nor free.
  const FishingRodRow* getNextRodUnlockTarget();

 private:
  FishingState& fishing();
  const FishingRodRow& fastestOwnedRod();
  const FishingRodRow& equippedRod();
  int highestOwnedRodTier();
  bool isLureUsable(const FishingTackleRow& lure);
  std::vector<std::string> progressionFishIds();
  FishRollSetup rollSetup(const FishRollOptions& options, bool& expedition);
  bool floorHasCatchableSpecies(int floor, int rodTier);
  bool rollShiny(const FishRollSpecies& fish, std::string_view baitId);
  double rollUnit();
  void landOne(const FishRollSpecies& fish, std::string_view baitId, std::string_view source, double rodTier,
               FishCatchResult& result);

  FishingHost& host_;
  FishingCatalogueView catalogue_;
};

}  // namespace qwib
