#pragma once
// What the fishing window reads and calls in the game.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/fishing/fish_buffs.h"
#include "game/fishing/fishdex_rules.h"
#include "game/fishing/fishing_purchases.h"

namespace qwib {

struct FishingState;

// The unlock flags and place the window's views follow.
struct FishingWindowFacts {
  int evolutionCount = 0;
  bool expeditionsUnlocked = false;
  bool aquariumUnlocked = false;
  bool fishMarketUnlocked = false;
  int floor = 0;  // the expedition floor being fished; 0 at the bridge
};

// One running fish buff, as the replacement window lists it.
struct FishingWindowBuff {
  std::string inventoryId;
  std::string name;
  std::string effectLabel;
  double value = 1;          // the multiplier shown now
  bool runningShiny = false;
  std::string remaining;     // the shiny's time left, "" when none
};

class FishingWindowHost {
 public:
  virtual ~FishingWindowHost() = default;

  // The fishing record (rods, tackle, unpinned rod); null while the state has none.
  virtual FishingState* fishing() = 0;
  virtual FishingWindowFacts facts() = 0;
  // Copies held of one inventory id (species id, or species id with the shiny suffix).
  virtual double entryCount(std::string_view inventoryId) = 0;
  // Whether the species (or its shiny) has ever been caught.
  virtual bool discovered(std::string_view speciesId, bool shiny) = 0;
  virtual bool locked(std::string_view inventoryId) = 0;
  // Whether the aquarium houses the species (`shiny`: its shiny form).
  virtual bool housed(std::string_view speciesId, bool shiny) = 0;
  // The inventory id of the player's last shiny catch; "" when none.
  virtual std::string lastPlayerShinyId() = 0;
  // The heaviest specimen of a species in kg; 0 when none was weighed.
  virtual double personalBestKg(std::string_view speciesId) = 0;
  // Where prices are paid from (fish of a species normal and shiny together, currencies).
  virtual const FishHoldings& holdings() = 0;
  // Fish a sunflower upgrade below its maximum still asks for: the upgrade names.
  virtual std::vector<std::string> sunflowerUpgradesPricedIn(std::string_view speciesId) = 0;

  // Locks or unlocks one variant (saves).
  virtual void toggleLock(std::string_view inventoryId) = 0;
  // Eating a fish: the buff rules' answer (the window opens its two windows on the "needs" ones).
  virtual FishBuffResult eatFish(std::string_view inventoryId, bool confirmed) = 0;
  virtual FishBuffResult replaceBuff(int slot, std::string_view inventoryId, bool confirmed) = 0;
  virtual std::vector<FishingWindowBuff> activeBuffs() = 0;
  // The shiny buff's duration text ("24h").
  virtual std::string shinyBuffDurationText() = 0;
  // Fish sales: the fish-seeds node, one copy's value, a manual sale, the safe sale and its total.
  virtual bool sellingUnlocked() = 0;
  virtual double sellValue(std::string_view inventoryId) = 0;
  virtual void sellFish(std::string_view inventoryId, double count) = 0;
  virtual void sellSafeFish() = 0;
  virtual double safeSellTotal() = 0;
  // A rod's equip-or-buy and a tackle purchase through the purchase rules; the game plays
  // the outcome (sound, float text, save).
  virtual void rodClick(std::string_view rodId) = 0;
  virtual FishingPurchaseOutcome buyTackle(std::string_view itemId, double quantity) = 0;
  // Equips a held bait, or takes it off when it is the equipped one; equips an owned hook or
  // lure (toggling likewise). Saves.
  virtual void toggleTackleEquip(std::string_view itemId) = 0;
  // The use-best buttons: equips an owned rod and a held bait when given, and the hook and
  // lure ("" takes them off; a lure only while usable). Saves.
  virtual void applyFishingEquipment(const std::optional<std::string>& rodId, const std::optional<std::string>& baitId,
                                     const std::string& hookId, const std::string& lureId) = 0;
  // The next-rod tracker's pin: unpinning stores the rod, pinning clears it. Saves.
  virtual void setNextRodPinned(std::string_view rodId, bool pinned) = 0;

  // The catch pool of a setup (empty until the catch rules are connected).
  virtual FishPoolSource poolSource() { return {}; }
  // The seconds a catch of a setup takes; empty: the rod's cooldown alone.
  virtual FishCaptureSeconds captureSeconds() { return {}; }
  // The seagull fleet's gulls once met, each with its own rod, bait, floor and interval; none before.
  virtual std::vector<FishdexGull> seagullFleet() { return {}; }
  // Gives gull `index` a rod and a bait ("" none); false when the fleet refuses it.
  virtual bool equipSeagull(int index, std::string_view rodId, std::string_view baitId) { return false; }

  // The saved scroll position of the grid.
  virtual double savedScroll() = 0;
  virtual void saveScroll(double top) = 0;
  virtual bool catchPopupHidden() = 0;
  virtual void setCatchPopupHidden(bool hidden) = 0;

  virtual std::string formatNum(double value) = 0;
  virtual bool usesMobileLayout() = 0;
  virtual void clickSound() = 0;
  virtual double windowOpacity(std::string_view id) = 0;
  virtual void setWindowOpacity(std::string_view id, double opacity) = 0;
  virtual void bringToFront(std::string_view id) = 0;
  // A float text at the pointer ("+10").
  virtual void floatAtPointer(std::string_view text, std::string_view color) = 0;
  // The HUD button follows the window.
  virtual void onOpenChanged(bool open) = 0;
};

}  // namespace qwib
