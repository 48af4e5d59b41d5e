#pragma once
// `applyChestRewardsBatch`: resolved chest rewards into the parrot's inventory, aura and
// skill points, the chests they stand for taken from the expedition's counters. The whole
// batch is planned on copies first (counts, the stop at a reward that cannot be placed,
// the filter's discards and their aura room, skill points) and then committed in one
// step: a throw anywhere applies nothing and consumes no chests.
#include <string>
#include <string_view>
#include <vector>

#include "game/parrot/chest_types.h"

namespace qwib {

class Random;
struct ArtifactDefinition;
struct ParrotState;

// The commit's steps, in order.
enum class ChestApplyStep { Items, Aura, SkillPoints, Markers, Chests };

class ChestApplyHost {
 public:
  virtual ~ChestApplyHost() = default;

  // The saved parrot; null refuses the batch (nothing applied).
  virtual ParrotState* parrot() = 0;
  // Chests held per type, the active run's included.
  virtual ChestCounts chestCounts() = 0;
  // Takes exactly these counts (material types from the material counters, equipment types
  // from the equipment counters), or throws having taken nothing.
  virtual void consumeChests(const ChestCounts& counts) = 0;
  // The parrot's Reqwib skill-point multiplier and the community reward "skillPointGain".
  virtual double reqwibSkillPointMultiplier() = 0;
  virtual double communitySkillPointGain() { return 1; }
  virtual Random& random() = 0;
  virtual double nowMs() = 0;
  // Runs before each step of the commit; a throw there abandons the batch unapplied.
  virtual void beforeChestApplyStep(ChestApplyStep) {}

  // After the commit.
  virtual void itemsAdded() = 0;                     // bonuses and the HUD
  virtual void skillPointsGained(double amount) = 0;  // currency gain "parrotsp", the badge without pulse
  virtual void showCatchPopup(const ArtifactDefinition& item, double amount) = 0;
  virtual void showInventoryFull() = 0;
  virtual void queueRewardFloat(std::string_view label, double amount, std::string_view color) = 0;
  // "+{amount} {aura}" above the player, the index-th line (72 px up, 16 px apart), in the tier's colour.
  virtual void showAuraFloat(std::string_view text, int index, std::string_view color) = 0;
  virtual void refreshCurrencyAndMenu() = 0;
  virtual void requestSave() = 0;
};

struct ChestApplyOptions {
  bool deferUiRefresh = false;  // open-until-full: no floats, no HUD refresh per batch
};

// finite: max(0, round(value)); otherwise 0.
double normalizeChestRewardAmount(double value);

// The chest markers a type adds to `discoveredArtifacts` when opened.
std::vector<std::string> chestDiscoveryMarkers(const ChestTypeConfig& config);

// The applied rewards, in order: amounts as applied, `sourceChestCount` the chests taken,
// discards marked. Rewards of a type with no chest left are skipped; an unknown item
// name or an item that finds no room stops the batch there (later rewards keep their chests).
std::vector<ChestReward> applyChestRewardsBatch(ChestApplyHost& host, const std::vector<ChestReward>& rewards,
                                                const ChestApplyOptions& options = {});

// Chests a list of applied rewards took of each type: the sum of max(1, sourceChestCount).
ChestCounts chestsTakenBy(const std::vector<ChestReward>& applied);

}  // namespace qwib
