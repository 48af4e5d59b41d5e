#pragma once
// Fish breeding at the nest's lake: two caught fish with an effect are crossed into an egg
// whose rarity is drawn from odds that rise with the parents'; fishing speeds the egg up; a
// hatched egg becomes a hybrid whose parents' effects multiply the matching fish buffs, or
// fuses into a hybrid of the same lineage to raise its rarity.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/nest/fish_breeding_host.h"
#include "game/nest/fish_breeding_state.h"

namespace qwib {

inline constexpr double FISH_BREEDING_UPGRADE_COST = 1000000;  // nest twigs
inline constexpr double FISH_BREEDING_REQUIRED_EVOLUTION = 5;
inline constexpr double FISH_BREEDING_REQUIRED_RESONANCE = 600;
inline constexpr double FISH_BREEDING_RESERVE_SLOT_RESONANCE = 1000;

// Percent per result rarity, common .. mythic.
using FishBreedingOdds = std::array<double, 6>;

// Whether an effect type can pass to a hybrid.
bool isBreedableEffectType(std::string_view effectType);
// The odds of a cross: index min(8, rank A + rank B + 1 when both share a water type).
FishBreedingOdds fishBreedingOddsForIndex(int index);
// The moneta price of a parent of that rarity (0 for an unknown one).
double fishBreedingParentPrice(std::string_view rarity);
// Incubation of a result rarity, before the nursery.
double fishBreedingIncubationMs(std::string_view rarity);
// The draw `x` in [0, 100) against the odds: the first rarity whose running odds reach it;
// legendary when none does.
std::string_view rollFishBreedingRarity(const FishBreedingOdds& odds, double x);
// A hybrid's factor on an effect type (≥ 1): its dominant parent's effect, plus the other
// parent's scaled by the hybrid's rarity, × 1.25 when shiny.
double nestHybridEffectMultiplier(const NestHybrid& hybrid, std::string_view effectType);

struct FishBreedingCandidate {
  std::string fishId;
  std::string baseFishId;
  std::string name;
  double count = 0;
  bool shiny = false;
  std::string rarity;
  std::string type;
  std::string effectType;
  double effectValue = 1;
  std::string icon;
};

struct FishBreedingPreview {
  bool valid = false;
  double monetaCost = 0;
  FishBreedingOdds odds{};
  int shinyParentCount = 0;
  double shinyChance = 0;    // percent
  double shinyProgress = 0;  // 0..100
  bool shinyGuaranteed = false;
  // "" when valid; else "invalid-parent", "not-owned", "busy", "insufficient-moneta".
  std::string reason;
};

struct FishBreedingShopSnapshot {
  double upgradeCost = FISH_BREEDING_UPGRADE_COST;
  double requiredEvolution = FISH_BREEDING_REQUIRED_EVOLUTION;
  double requiredResonance = FISH_BREEDING_REQUIRED_RESONANCE;
  double evolution = 0;
  double resonance = 0;
  bool visible = false;
  bool unlocked = false;
  bool canAffordUpgrade = false;
  std::vector<FishBreedingCandidate> candidates;
  std::optional<FishBreedingIncubation> incubation;
  std::vector<std::string> lastParentIds;  // empty or two ids
  std::vector<NestHybrid> hybrids;
  std::optional<std::string> activeHybridId;
  int hybridCapacity = 1;
  bool reserveSlotUnlocked = false;
  double reserveSlotRequiredResonance = FISH_BREEDING_RESERVE_SLOT_RESONANCE;
  // Read at the snapshot's time, for the panel's countdown and buttons.
  double nowMs = 0;
  bool incubationReady = false;
  // The hybrid a hatched egg would fuse into and change (the active one first); empty: none.
  std::string fuseTargetId;
};

struct FishBreedingCatchResult {
  bool applied = false;
  double flatSeconds = 0;
  bool shinyReductionApplied = false;
  double remainingMs = 0;
};

struct FishBreedingSlotResult {
  int capacity = 1;
  bool changed = false;
};

class FishBreedingManager {
 public:
  explicit FishBreedingManager(FishBreedingHost& host) : host_(host) {}

  // What the nest shop's breeding rows show; reconciles the hybrid slots first (saving a change).
  FishBreedingShopSnapshot getFishBreedingShopSnapshot();
  // The owned fish that can breed, by rarity rank, name, then plain before shiny.
  const std::vector<FishBreedingCandidate>& getFishBreedingCandidates();
  FishBreedingPreview getFishBreedingPreview(std::string_view fishA, std::string_view fishB);

  bool isVisible();
  bool purchaseFishBreedingUpgrade();
  bool startFishBreeding(std::string_view fishA, std::string_view fishB);
  // The new hybrid, or nothing when there is no hatched egg or no free slot.
  std::optional<NestHybrid> claimFishBreeding();
  bool fuseFishBreedingIntoHybrid(std::string_view hybridId);
  bool discardFishBreeding();
  bool activateNestHybrid(std::string_view hybridId);
  bool discardNestHybrid(std::string_view hybridId);
  // A fish the pigeon caught (species id, shiny): speeds up an egg that has not hatched.
  FishBreedingCatchResult recordFishingCatch(std::string_view fishId, bool shiny);
  // The active hybrid's factor on an effect type (≥ 1; 1 without one).
  double getActiveHybridMultiplier(std::string_view effectType);
  FishBreedingSlotResult reconcileFishBreedingHybridSlots(double resonance);

  // Whether the egg has hatched (false without one).
  bool isIncubationReady();
  // The hybrid a hatched egg would change by fusing: the active one first, then the first
  // of the same lineage; empty when none.
  std::string fuseTargetId();

 private:
  FishBreedingState& state() { return host_.fishBreedingState(); }
  int hybridCapacity() { return state().reserveSlotUnlocked ? 2 : 1; }
  // The hybrid after fusing the hatched egg into it; nothing when that changes nothing.
  std::optional<NestHybrid> fusedHybrid(const NestHybrid& hybrid);

  FishBreedingHost& host_;
  std::vector<FishBreedingCandidate> candidates_;
  std::string candidatesSignature_;
  bool candidatesBuilt_ = false;
};

}  // namespace qwib
