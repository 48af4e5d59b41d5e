#pragma once
// Fish buffs: eating a fish puts it in one of up to three slots, where its effect
// multiplies a game quantity; a shiny one gives three times the bonus for a limited
// time of game-running time, then stays as its species' normal buff. Also the one
// entry point the game reads fish multipliers through (`getFishMultiplier`).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/fishing/fish_inventory_host.h"

namespace qwib {

class FishInventory;

// What an attempt to eat a fish came to. The windows act on the two "needs" answers:
// the replacement window picks a slot, the confirmation window repeats as confirmed.
enum class FishBuffResult {
  Activated,
  Refused,           // unknown, without effect, none held, a bad slot: nothing changed
  AlreadyActive,     // "Already Active!"
  NeedsReplacement,  // every slot is in use
  NeedsConfirmation, // a shiny not yet confirmed
};

struct FishBuffEffect {
  std::string type;
  double value = 1;
};

struct ActiveFishEffectSnapshot {
  std::string sourceSignature;
  std::vector<FishBuffEffect> effects;  // one per active fish, in slot order
  std::map<std::string, double, std::less<>> multipliers;
  double nextExpiryAt = 0;  // the earliest running shiny's end; infinity when none runs
};

// What the offline pause last did, per state and last-active time.
struct TimedBuffOfflinePause {
  uint64_t state = 0;
  double lastActiveAt = 0;
  bool shinyBuffsPaused = false;
};

class FishBuffs {
 public:
  static constexpr int kMaxBuffSlots = 3;

  FishBuffs(FishBuffsHost& host, FishInventory& inventory) : host_(host), inventory_(inventory) {}

  // 1 + the double-buff node + the aquarium's slot bonus, 1..3; with the node, a third
  // slot once in use stays (`fishBuffThirdSlotUnlocked`).
  int getMaxActiveFishBuffs();
  FishBuffResult activateFishBuff(std::string_view inventoryId, bool confirmed = false);
  // The replacement window's choice: the slot's fish is gone, the newcomer takes the slot.
  FishBuffResult executeBuffReplacement(int slotIndex, std::string_view inventoryId, bool confirmed = false);

  // Expired shinies become their normal buff, unknown and duplicate ids go. True when
  // anything changed (then the snapshot is dropped and, if asked, a save requested).
  bool normalizeExpiredActiveFishBuffs(double nowMs, bool requestSave = true);

  // The value an active fish gives now: a running shiny 1 + 3(v - 1), else
  // 1 + (v - 1) x the aquarium's normal-buff factor. 1 for an unknown id.
  double getDisplayedActiveFishBuffValue(std::string_view inventoryId);
  const ActiveFishEffectSnapshot& getActiveFishEffectSnapshot();
  std::vector<FishBuffEffect> getActiveFishEffects() { return getActiveFishEffectSnapshot().effects; }
  // The newest active fish's effect.
  std::optional<FishBuffEffect> getActiveFishEffect();
  // max(0, 1 + the sum of (value - 1)) over the active fish of the type.
  double getActiveFishEffectMultiplier(std::string_view type);
  // Every multiplier of the type the game reads from fish: the buffs, the nest's hybrids,
  // the aquarium's modifiers, the market's contracts, the equipped tackle, the fishing level.
  double getFishMultiplier(std::string_view type);

  // 0.05 per fishing level above 1, added to the moneta multiplier.
  double getFishingLevelMonetaBonus();
  bool isActiveFishShinyMultiplierActive(std::string_view inventoryId);
  // The end of a shiny buff (0 when it has none) and what is left of it.
  double getActiveFishShinyBuffExpiresAt(std::string_view inventoryId);
  double getActiveFishShinyBuffTimeRemaining(std::string_view inventoryId);
  double getActiveFishBuffDurationMs() const;
  double getNormalFishBuffMultiplier() const;

  // Shifts the timed buffs by the time the game was closed since `lastActiveAt`, once
  // per state (`stateToken`) and last-active time. (A load does this for the state it
  // loads through its own hook, before offline earnings.)
  void applyTimedBuffOfflinePause(double lastActiveAt, uint64_t stateToken);
  const std::optional<TimedBuffOfflinePause>& timedBuffOfflinePause() const { return pause_; }

  // "Shiny expired" at 0, else minutes rounded up: "2h 05m", "45m".
  std::string formatShinyBuffTimeRemaining(double remainingMs) const;
  // At least a minute: "2h 05m", "36h", "45m".
  std::string formatShinyBuffDuration(double durationMs) const;

  // The localised name of an inventory id (" SHINY" added for a shiny id).
  std::string fishDisplayName(std::string_view inventoryId) const;

 private:
  double activatedAt(std::string_view inventoryId);
  bool isRunningShiny(std::string_view inventoryId, double nowMs);
  std::string signature();
  void finishActivation(const std::string& id);

  FishBuffsHost& host_;
  FishInventory& inventory_;
  std::optional<ActiveFishEffectSnapshot> snapshot_;
  // What the snapshot was built from: compared on every read, cheaper than its signature text.
  struct SnapshotSource {
    Json ids, buffs;
    double durationMs = 0, normalFactor = 0;
  };
  SnapshotSource snapshotSource();
  SnapshotSource snapshotSource_;
  std::optional<TimedBuffOfflinePause> pause_;
};

}  // namespace qwib
