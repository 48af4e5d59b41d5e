#pragma once
// What the fish inventory, sales and buffs read and call in the game: the saved keys,
// the clock, the sunflower nodes, the seeds and moneta, the float texts and sounds. The
// aquarium, the fish market and the hat progress keep the interfaces' neutral answers until
// they exist.
#include "game/fishing/fish_inventory_host.h"

namespace qwib {

class Game;

class GameFishHost final : public FishInventoryHost, public FishBuffsHost, public FishSellingHost {
 public:
  explicit GameFishHost(Game& game) : game_(game) {}

  // FishRecordsHost
  FishInventoryRecords records() override;
  double nowMs() const override;
  void requestSave() override;
  FishingState* fishingState() override;
  bool ownsSunflower(std::string_view id) const override;
  std::string translate(std::string_view key, std::string_view fallback) const override;
  void floatTextAtPlayer(std::string_view text, std::string_view color) override;
  void playSound(std::string_view name) override;

  // FishInventoryHost
  void onFishInventoryChanged(const std::vector<std::string>& species) override;
  void recordSimultaneousShinyBuffs(int count) override;
  void recordLegendaryPopcornFishEaten() override;

  // FishBuffsHost
  double evolutionCount() const override;
  void refreshParrotBonuses() override;
  void saveNow() override;
  void refreshFishBuffViews() override;
  double shinyBuffDurationMs() const override;
  double normalFishBuffMultiplier() const override;
  double fishBuffSlotBonus() const override;
  double aquariumModifierMultiplier(std::string_view type) const override;
  double contractFishingBonus(std::string_view type) const override;
  double hybridMultiplier(std::string_view type) const override;

  // FishSellingHost
  const Json* fishWeightRecords() override;
  Decimal monetaBalance() const override;
  void grantSeeds(const Decimal& amount) override;
  Random& random() override;
  std::string formatAmount(const Decimal& amount) const override;
  double sunflowerFishReserved(std::string_view species) const override;
  uint64_t sunflowerLevelsRevision() const override;
  bool acceptedContractNeedsSpecies(std::string_view species) const override;
  bool aquariumUnlocked() const override;
  bool isHoused(std::string_view species) const override;
  void refreshAfterFishSale() override;

 private:
  Game& game_;
};

}  // namespace qwib
