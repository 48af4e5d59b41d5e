// The parrot's equipment slots and fighting totals, over the saved parrot and mine records.
#include <cmath>

#include "game/core/game.h"
#include "game/expedition/expedition_manager.h"
#include "game/fishing/fish_buffs.h"
#include "game/parrot/parrot_gear.h"
#include "game/parrot/parrot_manager.h"
#include "game/parrot/parrot_skills.h"
#include "game/parrot/parrot_state.h"

namespace qwib {
namespace {

// The return type follows the argument: a const record gives a const reference and a writable one
// can be changed in place, so the reader and the setter share this choice. Any slot other than
// beak or armor gets the aura's upgrade.
template <typename Upgrades>
auto& gearUpgradeOf(Upgrades& upgrades, EquipmentSlot slot) {
  if (slot == EquipmentSlot::Beak) return upgrades.beak;
  if (slot == EquipmentSlot::Armor) return upgrades.armor;
  return upgrades.aura;
}

}  // namespace

// The saved rarity and level are normalized on each read, so callers get a valid step even from an
// odd save; the record itself isn't rewritten.
EquipmentStep Game::getEquipmentUpgradeState(EquipmentSlot slot) const {
  const EquipmentUpgrade& upgrade = gearUpgradeOf(state_.parrot.equipmentUpgrades, slot);
  return normalizeEquipmentStep(upgrade.rarity, upgrade.level);
}

// Normalizes before writing, so what is stored is the same step a later read will return. The
// bonuses are refreshed after the write because they depend on it.
void Game::setEquipmentUpgradeState(EquipmentSlot slot, std::string_view rarity, double level) {
  const EquipmentStep step = normalizeEquipmentStep(rarity, level);
  EquipmentUpgrade& upgrade = gearUpgradeOf(state_.parrot.equipmentUpgrades, slot);
  upgrade.rarity = std::string(step.rarity());
  upgrade.level = step.level;
  // The manager may not exist yet; the record is still changed and saved.
  if (parrotManager_) parrotManager_->refreshParrotBonuses();
  requestSave();
}

EquipmentMultipliers Game::getEquipmentMultipliers() const {
  return equipmentMultipliers(state_.parrot.equipmentUpgrades, state_.mine);
}

std::optional<std::string> Game::getEquipmentUpgradeHoverPreviewText(EquipmentSlot slot) const {
  return equipmentUpgradeHoverPreviewText(slot, getEquipmentUpgradeState(slot),
                                          readEquipmentRefinementLevel(state_.mine, slot));
}

StarterEquipmentDisplayState Game::getStarterEquipmentDisplayState(EquipmentSlot slot) const {
  return starterEquipmentDisplayState(slot, state_.parrot.equipmentUpgrades, state_.mine);
}

bool Game::areStarterEquipmentUpgradesMaxed() const {
  // The qualifier is needed: inside this member the bare name would find the member itself, which
  // takes no arguments, and the call would not compile.
  return qwib::areStarterEquipmentUpgradesMaxed(state_.parrot.equipmentUpgrades);
}

// Gathers what the parrot's totals are worked out from. The menu's totals and the skill additions
// both start here, so a new source of bonuses added here reaches them both. A missing manager,
// expedition or fish record leaves its fields at their defaults.
ParrotLoadoutInputs Game::parrotLoadoutInputs() const {
  ParrotLoadoutInputs in;
  if (parrotManager_) {
    in.equippedNames = parrotManager_->getEquippedArtifactNames();
    in.infusionLevels = parrotManager_->getEquippedArtifactInfusionLevels();
  }
  in.equipment = getEquipmentMultipliers();
  const LevelMap& tree = state_.sunflowerUpgrades;
  in.progression.spiritScoutingLevel = tree.level("d_spirit_scouting");
  in.progression.spiritShellLevel = tree.level("d_spirit_shell");
  in.progression.spiritMomentumLevel = tree.level("d_spirit_momentum");
  in.progression.oasisRecoveryLevel = tree.level("d_desert_oasis_recovery");
  // Before the expedition exists, the reqwib multiplier is worked out as for level 1.
  const double progressLevel = expedition_ ? expedition_->getProgress().level : 1;
  in.progression.reqwibSkillPointMultiplier = parrotReqwibSkillPointMultiplier(state_.parrot, progressLevel);
  // The eaten fish's parrot effects, with the aquarium's modifier of the same key.
  if (fishBuffs_) {
    ParrotProgressionSources& p = in.progression;
    p.fishHp = fishBuffs_->getFishMultiplier("parrot_hp_mult");
    p.fishLifeRegen = fishBuffs_->getFishMultiplier("parrot_life_regen_mult");
    p.fishDamage = fishBuffs_->getFishMultiplier("parrot_damage_mult");
    p.fishSkillPoint = fishBuffs_->getFishMultiplier("parrot_skill_point_mult");
    p.fishAttackSpeed = fishBuffs_->getFishMultiplier("parrot_attack_speed_mult");
    p.fishMoveSpeed = fishBuffs_->getFishMultiplier("parrot_move_speed_mult");
  }
  in.external = getQuestMerchantExpeditionBonuses();
  // Adds to the quest merchant's bonuses in place, so it must come after the assignment above,
  // which would otherwise overwrite it.
  applySacrificeStatBonuses(in.external);
  return in;
}

double Game::parrotArtifactSkillPointMultiplier() const {
  // 1 is the neutral multiplier, so a missing manager changes nothing.
  if (!parrotManager_) return 1;
  // The equipped names pass through the copy limit before the multiplier is worked out, so the
  // result follows the limited list and not the raw one.
  return artifactSkillPointMultiplier(limitEquippedArtifactCopies({}, parrotManager_->getEquippedArtifactNames()));
}

ParrotSkillAdditions Game::getParrotSkillAdditions() const {
  return parrotSkillAdditions(state_.parrot.skills, parrotLoadoutInputs().progression);
}

ParrotTotalStats Game::getParrotTotalStats() const {
  // With no expedition the totals come from the skills alone, and the loadout isn't gathered.
  if (!expedition_) return parrotTotalStatsWithoutExpedition(state_.parrot.skills);
  return parrotMenuTotalStats(parrotLoadoutInputs(), state_.parrot.skills);
}

}  // namespace qwib
