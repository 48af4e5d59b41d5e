#pragma once
// The parrot's whole fighting loadout in one place: equipment multipliers, equipped artifacts with
// their infusion, progression and outside bonuses, composed into what a run parrot fights with and
// what the parrot menu shows as totals. Runs once per loadout change.
#include <optional>
#include <span>

#include "game/base/json.h"
#include "game/parrot/artifact_bonuses.h"
#include "game/parrot/equipment_stats.h"

namespace qwib {

struct ArtifactDefinition;
struct ParrotSkills;

// What the game gathers for a composition; the defaults are a parrot with nothing equipped.
struct ParrotLoadoutInputs {
  EquippedArtifactNames equippedNames;  // the artifact slots, then the relic slot
  Json infusionLevels = Json::object();  // "slot:<index>" or name -> level
  EquipmentMultipliers equipment;
  ParrotProgressionSources progression;
  ParrotExternalStatBonuses external;
  bool relicsDoubled = false;
};

// What a run parrot fights with.
struct ParrotFightBonuses {
  ParrotComposedStats stats;
  ParrotSkillAdditions skills;
  ArtifactParrotBonuses artifacts;
  AcceptedArtifactLoadout loadout;
  ConditionalArtifactPowers powers;
  int splitterHasteCopies = 0;
  int hunterMomentumCopies = 0;
  double damageTakenMultiplier = 1;
  double lootAuraChance = 0;
  // Artifacts and outside bonuses together, clamped to 0..1.
  double combatRegenPenaltyReduction = 0;
};
// `runArtifacts` are the run's picked-up records; `run` is absent outside a run.
ParrotFightBonuses composeParrotFightBonuses(const ParrotLoadoutInputs& inputs, const ParrotSkills& skills,
                                             std::span<const ArtifactDefinition* const> runArtifacts,
                                             const std::optional<ArtifactRunContext>& run);

// The menu's totals: the equipped artifacts without a run, the equipment, progression and outside
// bonuses; the artifacts' inventory bonus is always 0.
ParrotTotalStats parrotMenuTotalStats(const ParrotLoadoutInputs& inputs, const ParrotSkills& skills);

}  // namespace qwib
