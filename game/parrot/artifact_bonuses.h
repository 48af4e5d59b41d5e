#pragma once
// What a loadout of artifacts is worth in a fight: which entries count (two copies of a name, one
// relic), the power of each combat effect, the stat sums with the run's floor factor and the scaling
// effects, the relic's multipliers, skill points, the point hoard, damage taken and the aura chance.
// A loadout is the equipped names (the artifact slots, then the relic slot) with their infusion
// levels, and the artifacts picked up in the run. Computed once per loadout change; the per-strike
// formulas that use the powers live with the fight (game/expedition/artifact_effects.h).
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json.h"
#include "game/parrot/equipment_stats.h"

namespace qwib {

struct ArtifactDefinition;

// An effect matches an artifact whose effect id is it or one of its aliases.
bool artifactEffectMatches(std::string_view effect, std::string_view effectId);

using EquippedArtifactNames = std::vector<std::optional<std::string>>;

// The entries every rule counts: equipped names (refused ones null, slot positions kept) and the run
// artifacts kept. Relics picked up in a run are dropped; an entry is refused when its name is empty,
// when it is a second relic, or when two of its name were already accepted. Names are read as their
// current names (older relic names included); an unknown name is accepted and counts for nothing.
struct AcceptedArtifactLoadout {
  EquippedArtifactNames persistentEquipped;
  std::vector<const ArtifactDefinition*> runArtifacts;
};
AcceptedArtifactLoadout limitEquippedArtifactCopies(std::span<const ArtifactDefinition* const> runArtifacts,
                                                    const EquippedArtifactNames& equippedNames);

// Accepted entries with the effect, run and equipped.
int countArtifactEffect(std::string_view effect, const AcceptedArtifactLoadout& loadout);

// The strongest two contributions of an effect: copies 0..2, their powers (second 0 when absent).
struct ArtifactEffectPower {
  int copies = 0;
  double primaryPower = 0;
  double secondaryPower = 0;
};
// A plain copy count (clamped to 0..2, powers 1) as an effect power.
ArtifactEffectPower artifactEffectPowerFromCopies(double copies);
// A run artifact gives power 1; an equipped one 1 + 0.04 x its infusion level.
ArtifactEffectPower artifactEffectPower(std::string_view effect, const AcceptedArtifactLoadout& loadout,
                                        const Json& infusionLevels);

// The infusion level of the equipped entry at `slotIndex`: under "slot:<index>" when the levels hold any
// slot key, else under the name. Not a finite number >= 0: 0; capped at 15, the highest any item reaches.
double equippedArtifactInfusionLevel(const Json& infusionLevels, size_t slotIndex, std::string_view name);
// What infusion does to an equipped artifact's stats: 1 + 0.12 x level.
double artifactInfusionStatMultiplier(double level);

// A relic's multipliers at an infusion level (x2 when doubled).
struct RelicBonuses {
  double damage = 0, maxHealth = 0, lifeRegen = 0, attackSpeed = 0;
};
RelicBonuses relicBonuses(std::string_view relicName, double infusionLevel, bool doubled);

// What the run gives the stat sums; absent outside a run.
struct ArtifactRunContext {
  int floorKey = 1;
  double kills = 0;
};
// f = 1 + 0.08 (k - 1)^0.6 for the run's floor key k.
double artifactRunFactor(int floorKey);

// The loadout's stat sums (`calculateParrotBonuses`).
struct ArtifactParrotBonuses {
  ParrotArtifactStatSums sums;
  double combatRegenPenaltyReduction = 0;
  double inventorySpace = 0;
};
ArtifactParrotBonuses calculateArtifactParrotBonuses(const AcceptedArtifactLoadout& loadout, const Json& infusionLevels,
                                                     const std::optional<ArtifactRunContext>& run,
                                                     bool relicsDoubled);

// 0.95 per accepted "dmg_reduce_5" entry.
double artifactDamageTakenMultiplier(const AcceptedArtifactLoadout& loadout);

// The skill point bonus of an effect id, matched exactly (no aliases): "sp_gain_10" 0.1 ...
double artifactSkillPointBonusForEffect(std::string_view effectId);
// 1 + the bonuses of every accepted entry.
double artifactSkillPointMultiplier(const AcceptedArtifactLoadout& loadout);
// Point hoard: copies of "sp_triple_jackpot", and the chance a kill's points triple (0.1, 0.15 from two).
int pointHoardCopyCount(const AcceptedArtifactLoadout& loadout);
double pointHoardJackpotChance(int copies);
// multiplier x (1 + 2 x chance).
double expectedArtifactSkillPointMultiplier(const AcceptedArtifactLoadout& loadout);
struct ArtifactSkillPointRoll {
  double multiplier = 1;
  int pointHoardCopies = 0;
  double pointHoardChance = 0;
  bool pointHoardTriggered = false;
};
// `uniform` answers a number in [0, 1); it is drawn only with a point hoard equipped.
ArtifactSkillPointRoll rollArtifactSkillPointMultiplier(const AcceptedArtifactLoadout& loadout,
                                                        const std::function<double()>& uniform);

// 0.05 x (primary + secondary) of "loot_aura_chance_5".
double artifactLootAuraChanceBonus(const AcceptedArtifactLoadout& loadout, const Json& infusionLevels);

// The powers of the conditional combat effects, as the fight reads them.
struct ConditionalArtifactPowers {
  ArtifactEffectPower resonantRecovery, redline, openingStrike, focusedAssault, stormChain;
};
ConditionalArtifactPowers conditionalArtifactPowers(const AcceptedArtifactLoadout& loadout, const Json& infusionLevels);

}  // namespace qwib
