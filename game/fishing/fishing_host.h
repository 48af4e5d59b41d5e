#pragma once
// What the fishing manager reads of the game and asks of it. The game fills it; a piece
// that does not exist yet answers neutrally (a multiplier 1, a count 0, a no-op).
#include <string>
#include <string_view>
#include <vector>

#include "game/fishing/fishing_load.h"

namespace qwib {

class FishingHost {
 public:
  virtual ~FishingHost() = default;

  // --- the saved keys and the world ---
  // The fishing keys of the live state (valid for the call).
  virtual FishingKeys keys() = 0;
  // The current map id and whether a map transition is running.
  virtual int currentMap() = 0;
  virtual bool isTransitioning() = 0;
  // The current map is a run map of an active expedition.
  virtual bool isOnExpeditionRunMap() = 0;
  virtual double evolutionCount() = 0;
  // A sunflower node owned (level ≥ 1).
  virtual bool hasSunflowerUpgrade(std::string_view id) = 0;
  // A draw in [0, 1) from the game's one generator (every draw of a catch goes here).
  virtual double random() = 0;
  // Epoch milliseconds, for catch stamps and the moonlit factor.
  virtual double nowMs() = 0;
  // The player's position in world pixels (float texts stand above it).
  virtual double playerX() = 0;
  virtual double playerY() = 0;

  // --- the fish inventory and its buffs ---
  // Normal and shiny specimens of a species together.
  virtual double fishSpeciesCount(std::string_view speciesId) = 0;
  // The active fish buffs' product for an effect type ("reel_speed_mult", "xp_mult"); 1 without.
  virtual double fishMultiplier(std::string_view effectType) = 0;
  // Adds one fish (base id, shiny flag) caught at `timeMs` by `source` ("manual", "auto");
  // answers the inventory id (the base id, or the shiny id).
  virtual std::string addFishToInventory(std::string_view speciesId, bool shiny, double timeMs,
                                         std::string_view source) = 0;
  // The sale value in sunflower seeds of one fish by inventory id.
  virtual double fishSaleValue(std::string_view inventoryId) = 0;
  // The species was ever caught (`discoveredFish`).
  virtual bool isFishDiscovered(std::string_view speciesId) = 0;

  // --- aquarium, market, community, seagulls, nest, upgrades ---
  virtual double aquariumShinyChanceMultiplier() = 0;
  virtual bool isHousedInAquarium(std::string_view speciesId) = 0;
  virtual bool isAquariumUnlocked() = 0;
  // A new weight record changes the aquarium's modifiers.
  virtual void clearAquariumModifierCache() = 0;
  virtual bool isFishMarketUnlocked() = 0;
  // The running fish-market contracts' bonus for a buff type ("fishing_luck_mult",
  // "shiny_chance_mult"); 0 without.
  virtual double fishMarketContractBonus(std::string_view buffType) = 0;
  // The community goal's "shinyFishChance" multiplier; 1 without a goal.
  virtual double communityShinyChanceMultiplier() = 0;
  // The flock community event's moneta bonus while it runs; 0 otherwise.
  virtual double communityFlockMonetaBonus() = 0;
  virtual void recordCommunityGoalProgress(std::string_view kind, double amount) = 0;
  virtual double seagullMigrationCount() = 0;
  virtual void recordNestBreedingCatch(std::string_view speciesId, bool shiny) = 0;
  // Species that sunflower upgrades affordable next still need (priced in fish).
  virtual std::vector<std::string> upgradeRequiredFishIds() = 0;
  virtual void checkAchievements(std::string_view trigger) = 0;

  // --- currencies ---
  // Adds moneta to the held amount; answers the new balance as a number.
  virtual double addMoneta(double amount) = 0;
  virtual void addSunflowerSeeds(double amount) = 0;
  virtual void reportCurrencyGain(std::string_view key, double amount) = 0;
  // A coin flies from the player to the moneta badge.
  virtual void animateMonetaCoin(double amount) = 0;

  // --- texts and refreshes ---
  // A translation key's text in the current language, with {value} filled.
  virtual std::string translate(std::string_view key, std::string_view value = "") = 0;
  virtual std::string formatNumber(double value) = 0;
  virtual void showFloatText(std::string_view text, double x, double y, std::string_view color) = 0;
  // A reward float merged with the others of `mergeKey` while they show.
  virtual void showRewardText(std::string_view text, double x, double y, std::string_view color,
                              std::string_view mergeKey) = 0;
  virtual void updateCurrencyHUD() = 0;
  // After a level change: the currency HUD at once, the utility bar and the map arrows.
  virtual void onFishingLevelChanged() = 0;
  virtual void updateAutoFishingButton() = 0;
  virtual void refreshFishingUi() = 0;
  virtual void requestSave() = 0;
  virtual void save() = 0;
};

}  // namespace qwib
