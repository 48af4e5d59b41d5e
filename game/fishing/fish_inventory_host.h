#pragma once
// What the fish inventory, the fish sale and the fish buffs read and call in the game.
// Members of pieces still to come (the aquarium, the fish market, the nest's hybrids,
// the hat progress) answer neutrally by default.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/decimal.h"
#include "game/base/json.h"
#include "game/fishing/fish_inventory_state.h"

namespace qwib {

struct FishingState;
class Random;

// The saved keys of the fish inventory, borrowed for one call.
struct FishInventoryRecords {
  Json& fishInventory;                            // [{fishId, count}]
  std::optional<Json>& discoveredFish;            // [base id]
  std::optional<Json>& discoveredShinyFish;       // [base id]
  std::optional<Json>& lockedFish;                // [inventory id]
  double& lastShinyFishCaughtAt;
  double& lastPlayerShinyFishCaughtAt;
  std::optional<Json>& lastShinyFishCaughtId;
  std::optional<Json>& lastPlayerShinyFishCaughtId;
  ActiveFishKeys active;
  bool& fishBuffThirdSlotUnlocked;
};

// Shared by the three hosts below.
class FishRecordsHost {
 public:
  virtual ~FishRecordsHost() = default;
  // The saved keys of the state the game holds now (read afresh on every call: a load replaces them).
  virtual FishInventoryRecords records() = 0;
  // Wall-clock epoch milliseconds.
  virtual double nowMs() const = 0;
  virtual void requestSave() = 0;
  // The fishing record; null while the state has none.
  virtual FishingState* fishingState() = 0;
  // Whether a sunflower node is owned ("d_fish_seeds", "d_double_fish_buff" ...).
  virtual bool ownsSunflower(std::string_view id) const = 0;
  // The text of a translation key, or the fallback.
  virtual std::string translate(std::string_view key, std::string_view fallback) const = 0;
  // A float text at the player.
  virtual void floatTextAtPlayer(std::string_view text, std::string_view color) = 0;
};

class FishInventoryHost : public virtual FishRecordsHost {
 public:
  // The inventory changed outside the deferred mode (or a deferred batch was flushed):
  // the chance preview's cache, the fishing interface, the currency HUD, and the aquarium
  // menu's line of each species touched.
  virtual void onFishInventoryChanged(const std::vector<std::string>& species) = 0;
  // Drops the catch roll's caches (a deferred batch begins).
  virtual void clearFishRollCaches() {}
};

}  // namespace qwib
