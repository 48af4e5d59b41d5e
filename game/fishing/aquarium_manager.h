#pragma once
// `AquariumManager`: the aquarium's rules over its saved record. Species are housed by
// donating a normal copy and shiny-upgraded by donating a shiny one; housed species earn
// resonance points (milestones), raise the shiny chance and complete biome tiers.
// Derived values are cached until `invalidateModifierCache` (every donation, every new
// weight record, every load).
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/fishing/aquarium_host.h"
#include "game/fishing/aquarium_rules.h"

namespace qwib {

struct AquariumState;

struct AquariumBiomeProgress {
  std::string biomeId;
  int housed = 0;
  int shinyUpgraded = 0;
  int total = 0;
  double ratio = 0;  // min(1, housed / total)
  int tiers = 0;     // 0..5, the fifth the prestige tier
};

struct AquariumDonatePreview {
  std::string speciesId;
  std::string inventoryId;  // the species id, or its shiny id
  bool shiny = false;
  double available = 0;
  double reserved = 0;
  double usable = 0;
  double pointsBefore = 0;
  double pointsAfter = 0;
  double pointsGain = 0;
  double shinyBonusBefore = 0;  // fractions: 0.001 is 0.1 %
  double shinyBonusAfter = 0;
  bool canDonate = false;
  std::string reasonKey;  // the refusal's text key; empty when it can be donated

  // The refusal, translated.
  std::string reason() const;
};

struct AquariumDonateAllPreview {
  std::vector<std::string> speciesIds;  // one normal copy of each would go
};

// One line of the total tab: an effect type's bonus (0.04 is +4 %) and the housed species of
// the biomes that give it.
struct AquariumBonusTotal {
  std::string type;
  double bonus = 0;
  int housed = 0;
};

class AquariumManager {
 public:
  static constexpr int kUnlockEvolution = 5;
  static constexpr double kBaseShinyBuffHours = 24;
  static constexpr double kWeightShinyBonusPerKg = 0.0001;

  explicit AquariumManager(AquariumHost& host) : host_(host) {}

  // The record, with any map that is not an object put back to an empty one.
  AquariumState& getState();
  bool isAquariumUnlocked() const;

  const FishSpecies* getFish(std::string_view speciesId) const { return findFishSpecies(speciesId); }
  std::string getFishName(std::string_view speciesId) const;

  bool isHoused(std::string_view speciesId) const;
  // Shiny-upgraded; isReleased and isGilded are the same test.
  bool isStored(std::string_view speciesId) const;
  bool isReleased(std::string_view speciesId) const { return isStored(speciesId); }
  bool isGilded(std::string_view speciesId) const { return isStored(speciesId); }
  double getResearchCount(std::string_view speciesId) const;

  int getHousedSpeciesCount();
  int getReleasedShinySpeciesCount();
  double getResonancePoints();
  const AquariumReachedMilestones& getReachedAquariumMilestones();
  bool isMilestoneReached(std::string_view milestoneId);
  // The index of the next milestone in AQUARIUM_MILESTONES, or -1.
  int getNextMilestoneIndex();

  AquariumBiomeProgress getBiomeProgress(std::string_view biomeId);
  double getBiomeBuffPercent(std::string_view biomeId);  // tiers × 0.02
  std::string getActiveBiomeId() const;
  // False for an unknown id; saves when the biome changed.
  bool setActiveBiomeId(std::string_view biomeId);

  double getReferenceWeightKg(std::string_view speciesId) const;
  double getBestWeightKg(std::string_view speciesId) const { return getReferenceWeightKg(speciesId); }
  // A species' share of the shiny chance in percent: its rarity bonus (doubled when
  // shiny-upgraded) plus its weight bonus when shiny-upgraded; 0 when not housed.
  double getNodeBonusPercent(std::string_view speciesId);
  double getStoredShinyChanceBonusPercent();  // the weight bonus of the shiny-upgraded species
  double getHousedShinyChanceBonusPercent();  // the rarity bonuses of the housed species

  AquariumDonatePreview getDonatePreview(std::string_view speciesId, bool shiny);
  std::vector<AquariumDonatePreview> getDonatePreviews(const std::vector<std::string>& speciesIds, bool shiny);
  // True when the copy was donated; a refusal floats its reason and changes nothing.
  bool donateFish(std::string_view speciesId, bool shiny);
  AquariumDonateAllPreview getDonateAllPreview();
  // One normal copy of every species that can take it; the number donated.
  int donateAllFish();

  std::vector<AquariumBonusTotal> getStoredBonusTotals();
  // 1 + the biome tiers and milestone rewards of an effect type; 1 for "sell_mult".
  double getModifierMultiplier(std::string_view type);
  double getShinyChanceMultiplier();
  double getShinyBuffDurationMs();
  double getNormalFishBuffMultiplier();
  double getFishBuffSlotBonus();
  bool hasThirdFishBuffSlotUnlocked();
  void invalidateModifierCache();
  // Raised on every donation: the scene rebuilds its fish when it changes.
  int getVisualRevision() const { return visualRevision_; }

 private:
  struct Derived {
    bool valid = false;
    int housedCount = 0;
    int shinyCount = 0;
    double points = 0;
    double housedShinyBonus = 0;  // H
    double weightShinyBonus = 0;  // W
    AquariumReachedMilestones reached{};
    std::array<AquariumBiomeProgress, AQUARIUM_BIOME_COUNT> biomes{};
    double buffFactor = 1;  // A
    double slotBonus = 0;
    double shinyBuffHours = kBaseShinyBuffHours;
    double normalBuffMult = 1;
    double shinyChanceMult = 1;
    std::map<std::string, double, std::less<>> modifiers;
  };

  const Derived& derived();
  double speciesPoints(const FishSpecies& species) const;
  double speciesShinyBonus(const FishSpecies& species) const;
  // Caches, market rerolls, sound, refresh and save after copies went in; the rerolls granted.
  void completeDonation(double pointsBefore, double& rerollsGranted);

  AquariumHost& host_;
  Derived derived_;
  int visualRevision_ = 0;
};

}  // namespace qwib
