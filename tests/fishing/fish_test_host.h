/*
 * Implements the three host interfaces of the fish code over a single GameState. Questions are
 * answered from public fields that a test sets directly, and requests are only counted or appended
 * to logs, so nothing is drawn, played or written to disk. Inventory and fishing records are
 * handed out as access to the state itself, so changes made by the code under test show up in
 * state at once.
 */
#pragma once
// A game stand-in for the fish inventory, sale and buffs: a saved state, a clock, the
// sunflower nodes owned, and a log of what the game was asked to do.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/fishing/fish_inventory_host.h"
#include "game/base/random.h"
#include "game/fishing/fishing_state.h"
#include "game/state/saved_state.h"

namespace qwib {

inline constexpr double kFishNow = 1700000000000;
inline constexpr double kFishHour = 3600000;

// Virtual inheritance keeps any base the interfaces have in common single, so one override here
// serves all of them.
class FishTestHost : public virtual FishInventoryHost, public virtual FishBuffsHost, public virtual FishSellingHost {
 public:
  GameState state;
  // Time moves only when a test assigns to it.
  double now = kFishNow;
  std::set<std::string> sunflowers;
  std::vector<std::vector<std::string>> inventoryRefreshes;
  int rollCacheClears = 0;
  int saveRequests = 0;
  std::vector<std::pair<std::string, std::string>> floats;  // text, colour

  FishInventoryRecords records() override {
    GameState& s = state;
    // Filled by position, so the order must follow the fields of FishInventoryRecords; swapping
    // neighbours such as the two shiny catch times could go unnoticed by the compiler. The entries
    // refer to the state, which therefore has to outlive the returned record.
    return {s.fishInventory,
            s.discoveredFish,
            s.discoveredShinyFish,
            s.lockedFish,
            s.lastShinyFishCaughtAt,
            s.lastPlayerShinyFishCaughtAt,
            s.lastShinyFishCaughtId,
            s.lastPlayerShinyFishCaughtId,
            {s.activeFishIds, s.activeFishBuffs, s.activeFishId},
            s.fishBuffThirdSlotUnlocked};
  }
  double nowMs() const override { return now; }
  void requestSave() override { ++saveRequests; }
  FishingState* fishingState() override { return &state.fishing; }
  // The set compares plain std::string keys, so a string_view has to be turned into a string
  // before the lookup.
  bool ownsSunflower(std::string_view id) const override { return sunflowers.count(std::string(id)) > 0; }
  std::string translate(std::string_view key, std::string_view fallback) const override {
    // Tests therefore see the fallback text from the code, and the key only where no fallback was
    // given.
    return fallback.empty() ? std::string(key) : std::string(fallback);
  }
  void floatTextAtPlayer(std::string_view text, std::string_view color) override {
    // Copies both views, because the log is read long after the caller's text may be gone.
    floats.emplace_back(std::string(text), std::string(color));
  }
  void onFishInventoryChanged(const std::vector<std::string>& species) override {
    inventoryRefreshes.push_back(species);
  }
  void clearFishRollCaches() override { ++rollCacheClears; }

  // FishBuffsHost
  double shinyDurationMs = kDefaultShinyBuffDurationMs;
  // The defaults here are neutral: 1 for what multiplies, 0 for what is added.
  double normalBuffMultiplier = 1;
  double slotBonus = 0;
  double evolutions = 0;
  std::vector<std::string> sounds;
  int forcedSaves = 0, viewRefreshes = 0, parrotRefreshes = 0;
  std::vector<int> simultaneousShiny;
  int legendaryPopcornEaten = 0;
  std::vector<std::pair<double, double>> marketShifts;
  // std::less<> lets find() take a string_view without building a temporary string.
  std::map<std::string, double, std::less<>> hybrid, aquariumModifier, contractBonus;
  // A type the test did not set gives the fallback: 1 for the two multiplier maps and 0 for
  // contractBonus, so an empty map changes nothing.
  static double lookup(const std::map<std::string, double, std::less<>>& m, std::string_view type, double fallback) {
    auto it = m.find(type);
    return it == m.end() ? fallback : it->second;
  }
  double hybridMultiplier(std::string_view type) const override { return lookup(hybrid, type, 1); }
  double aquariumModifierMultiplier(std::string_view type) const override { return lookup(aquariumModifier, type, 1); }
  double contractFishingBonus(std::string_view type) const override { return lookup(contractBonus, type, 0); }
  double shinyBuffDurationMs() const override { return shinyDurationMs; }
  double normalFishBuffMultiplier() const override { return normalBuffMultiplier; }
  double fishBuffSlotBonus() const override { return slotBonus; }
  double evolutionCount() const override { return evolutions; }
  void playSound(std::string_view name) override { sounds.emplace_back(name); }
  void refreshParrotBonuses() override { ++parrotRefreshes; }
  // Counted apart from requestSave, so a test can tell an immediate save from a requested one.
  void saveNow() override { ++forcedSaves; }
  void refreshFishBuffViews() override { ++viewRefreshes; }
  void recordSimultaneousShinyBuffs(int count) override { simultaneousShiny.push_back(count); }
  void recordLegendaryPopcornFishEaten() override { ++legendaryPopcornEaten; }
  void shiftMarketTimedBuffs(double since, double elapsed) override { marketShifts.emplace_back(since, elapsed); }

  // FishSellingHost
  Decimal moneta = 0;
  Decimal seedsGranted = 0;
  // The fixed seed makes chance-based tests draw the same sequence in every run.
  Random rng{7};
  double sunflowerReserve = 0;
  std::set<std::string> contractSpecies;
  int saleRefreshes = 0;
  // Null stands for a save without weight records. Otherwise the pointer leads into state and is
  // valid only until the records are replaced by an unset value.
  const Json* fishWeightRecords() override { return state.fishWeightRecords ? &*state.fishWeightRecords : nullptr; }
  Decimal monetaBalance() const override { return moneta; }
  // add() returns a new value, so the sum has to be assigned back; it runs over all sales of a
  // test.
  void grantSeeds(const Decimal& amount) override { seedsGranted = seedsGranted.add(amount); }
  Random& random() override { return rng; }
  // Plain digits without abbreviation, so expected texts can spell out amounts such as +505.
  std::string formatAmount(const Decimal& amount) const override { return amount.toString(); }
  // The species is ignored: one reserve applies to every fish.
  double sunflowerFishReserved(std::string_view) const override { return sunflowerReserve; }
  bool acceptedContractNeedsSpecies(std::string_view species) const override {
    return contractSpecies.count(std::string(species)) > 0;
  }
  void refreshAfterFishSale() override { ++saleRefreshes; }
  bool aquariumOpen = false;
  std::set<std::string> housed;
  bool aquariumUnlocked() const override { return aquariumOpen; }
  bool isHoused(std::string_view species) const override { return housed.count(std::string(species)) > 0; }

  // Replaces the whole list behind the inventory's back, so no refresh is logged and no discovery
  // is recorded for these fish.
  void setInventory(const char* json) { state.fishInventory = Json::parse(json); }
};

}  // namespace qwib
