/*
 * Turns the gathered loadout inputs into stats by two paths, one for a run and one for the menu.
 * Both first limit the artifact copies, then sum the artifact bonuses and pass them with the skill
 * additions, equipment and outside bonuses to the stat composition. They keep nothing between
 * calls, so a changed input needs a fresh call.
 */
#include "game/parrot/parrot_gear.h"

#include "game/base/numbers.h"
#include "game/parrot/parrot_state.h"

namespace qwib {

ParrotFightBonuses composeParrotFightBonuses(const ParrotLoadoutInputs& inputs, const ParrotSkills& skills,
                                             std::span<const ArtifactDefinition* const> runArtifacts,
                                             const std::optional<ArtifactRunContext>& run) {
  ParrotFightBonuses out;
  // Has to come first: the bonuses, powers and effect counts below read this accepted loadout, not
  // the raw names.
  out.loadout = limitEquippedArtifactCopies(runArtifacts, inputs.equippedNames);
  out.skills = parrotSkillAdditions(skills, inputs.progression);
  out.artifacts = calculateArtifactParrotBonuses(out.loadout, inputs.infusionLevels, run, inputs.relicsDoubled);
  out.stats = composeParrotStats(
      parrotStatComposition(out.skills, out.artifacts.sums, inputs.equipment, inputs.external, true));
  out.powers = conditionalArtifactPowers(out.loadout, inputs.infusionLevels);
  // A third copy adds nothing: 3 counted copies still give 2.
  out.splitterHasteCopies = std::min(2, countArtifactEffect("splitter_haste_5th_3s", out.loadout));
  out.hunterMomentumCopies = std::min(2, countArtifactEffect("hunter_momentum_3s", out.loadout));
  out.damageTakenMultiplier = artifactDamageTakenMultiplier(out.loadout);
  out.lootAuraChance = artifactLootAuraChanceBonus(out.loadout, inputs.infusionLevels);
  // A non-finite outside value counts as 0 before the sum; 0.7 + 0.5 is then cut to 1.
  out.combatRegenPenaltyReduction = clampNumber(
      out.artifacts.combatRegenPenaltyReduction + finiteOr(inputs.external.combatRegenPenaltyReduction, 0), 0, 1);
  return out;
}

ParrotTotalStats parrotMenuTotalStats(const ParrotLoadoutInputs& inputs, const ParrotSkills& skills) {
  // No run artifacts and no run context.
  const AcceptedArtifactLoadout loadout = limitEquippedArtifactCopies({}, inputs.equippedNames);
  const ArtifactParrotBonuses artifacts =
      calculateArtifactParrotBonuses(loadout, inputs.infusionLevels, std::nullopt, inputs.relicsDoubled);
  ParrotTotalStats totals = parrotTotalStats(parrotStatComposition(
      parrotSkillAdditions(skills, inputs.progression), artifacts.sums, inputs.equipment, inputs.external, false));
  totals.inventorySpace = artifacts.inventorySpace;
  return totals;
}

}  // namespace qwib
