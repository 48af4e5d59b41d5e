/*
 * Carries out the forge's operations on the parrot record that the host hands out. An operation
 * looks the record up, passes its gates, asks the rules functions for the price and the limits,
 * pays, writes the outcome, shows a message and ends in host_.afterForgeSuccess(). Aura moves,
 * infusion and fusion work on a copy of ParrotState that is moved over the live record only once
 * every step has succeeded. Equipment steps pay through payStep first and then write to the live
 * slot or, for a refinement, to the host. The pending effect fields and the fusion slots are the
 * state kept here between calls.
 */
#include "game/parrot/parrot_forge.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/base/random.h"
#include "game/data/artifact_catalogue.h"
#include "game/i18n/localization.h"
#include "game/parrot/artifact_loot.h"
#include "game/parrot/parrot_inventory.h"
#include "game/parrot/parrot_state.h"
#include "game/parrot/parrot_texts.h"

namespace qwib {
namespace {

// Hands back a reference into the live record, so a write through it changes the equipment itself.
// Aura leaves the switch and shares the final return, which gives the function a result on every
// path.
EquipmentUpgrade& forgeSlotRecord(ParrotState& parrot, EquipmentSlot slot) {
  switch (slot) {
    case EquipmentSlot::Beak: return parrot.equipmentUpgrades.beak;
    case EquipmentSlot::Armor: return parrot.equipmentUpgrades.armor;
    case EquipmentSlot::Aura: break;
  }
  return parrot.equipmentUpgrades.aura;
}

std::string forgeText(std::string_view key, TextValues values = {}) { return formatText(key, values).text; }
std::string forgeNumber(double value) { return js::numberToString(value); }

// Sunflower nodes that must all stand at level 5 before "spirit_trash" may convert by itself.
constexpr std::string_view kSpiritScouting = "d_spirit_scouting";
constexpr std::string_view kSpiritShell = "d_spirit_shell";
constexpr std::string_view kSpiritMomentum = "d_spirit_momentum";

}  // namespace

// The tier test comes first so that an unknown id gives an empty label instead of a lookup under a
// key made from that id.
std::string ParrotForge::auraLabel(std::string_view auraId) {
  if (!auraTierIndex(auraId)) return {};
  return forgeText("misc.forgeAuraLabel_" + std::string(auraId));
}

std::string ParrotForge::slotLabel(EquipmentSlot slot) {
  switch (slot) {
    case EquipmentSlot::Beak: return forgeText("misc.parrotSlotPunch");
    case EquipmentSlot::Armor: return forgeText("misc.parrotSlotArmor");
    case EquipmentSlot::Aura: break;
  }
  return forgeText("misc.forgeSlotAura");
}

// The rarity becomes the tail of the text key unchanged, so it has to be spelled as in the rarity
// tables ("common", "epic"), in lower case.
std::string ParrotForge::rarityLabel(std::string_view rarity) {
  return forgeText("misc.forgeRarityUpper_" + std::string(rarity));
}

// Shows the refusal itself, so a caller only has to return false. Plain queries such as
// isParrotForgeUnlocked ask the host directly, because going through here would put a message on
// screen.
bool ParrotForge::milestoneCheck() {
  if (host_.commonMilestoneUnlocked()) return true;
  show(forgeText("misc.forgeMilestoneRequired"), FORGE_COLOR_REFUSED);
  return false;
}

// Counts a tier by its id and by its name in the current language, since stored records may carry
// either. The index is read only after the tier test, and a non-tier counts as 0.
double ParrotForge::auraCount(std::string_view auraId) {
  const auto index = auraTierIndex(auraId);
  if (!index) return 0;
  return parrotAuraCount(host_.parrot(), auraId, host_.auraTierNames()[*index]);
}

// The order beak, armor, aura is a contract: equipmentStillUsesAura pairs these levels with its
// own slot list by position, so a swap here would price the wrong slot.
std::array<double, 3> ParrotForge::refinements() const {
  return {host_.refinementLevel(EquipmentSlot::Beak), host_.refinementLevel(EquipmentSlot::Armor),
          host_.refinementLevel(EquipmentSlot::Aura)};
}

// Needs the milestone and then one of two signs: a slot that has moved past its first step, or
// enough spirit aura. Testing equipment as well keeps the forge open after the aura has been spent
// on an upgrade.
bool ParrotForge::isParrotForgeUnlocked() {
  const ParrotState* p = host_.parrot();
  if (!p || !host_.commonMilestoneUnlocked()) return false;
  for (const EquipmentUpgrade* up : {&p->equipmentUpgrades.beak, &p->equipmentUpgrades.armor, &p->equipmentUpgrades.aura}) {
    // Rarity index 0 at level 1 counts as untouched. Index 0 at level 2 passes through the level
    // test, and index 1 at level 1 through the rarity test.
    const EquipmentStep step = normalizeEquipmentStep(up->rarity, up->level);
    if (step.rarityIndex > 0 || step.level > 1) return true;
  }
  return auraCount("spirit_trash") >= FORGE_UNLOCK_SPIRIT_AURA;
}

// --- equipment ---

EquipmentNextAction ParrotForge::getEquipmentUpgradeNextAction(EquipmentSlot slot) {
  // With no record the answer is a default action, the same untouched value that
  // equipmentNextAction returns once refinement has reached its cap.
  ParrotState* p = host_.parrot();
  if (!p) return {};
  const EquipmentUpgrade& up = forgeSlotRecord(*p, slot);
  // The stored rarity and level go through normalizeEquipmentStep first, because
  // equipmentNextAction indexes its price tables with them and has no range checks of its own.
  return equipmentNextAction(normalizeEquipmentStep(up.rarity, up.level), host_.refinementLevel(slot),
                             host_.mineHighestArea());
}

double ParrotForge::getEquipmentUpgradeCurrencyAmount(std::string_view currency) {
  if (currency == FORGE_GOLD_ORE_CURRENCY) return host_.goldOre();
  // Reverse lookup: walks the tiers until one has this currency name. "rareSpirit" is the third
  // name, so it ends up counting the third aura tier.
  for (const char* tier : AURA_TIERS)
    if (forgeCurrencyOfAuraTier(tier) == currency) return auraCount(tier);
  return 0;
}

namespace {

// Checks aura and gold, then spends both or neither. The aura's spend is tried on a copy first,
// so a gold spend that fails leaves the record as it was.
enum class ForgePayment { Paid, AuraShort, GoldShort };
ForgePayment forgePay(ParrotForgeHost& host, ParrotState& parrot, const EquipmentNextAction& next) {
  const AuraTierNames names = host.auraTierNames();
  // The index is dereferenced without a test, so next.auraId must be empty or a real tier.
  // equipmentNextAction keeps to that: it fills the id from AURA_TIERS or with the mythic tier.
  const std::string translated =
      next.auraId.empty() ? std::string() : names[*auraTierIndex(next.auraId)];
  // Written as a negated >= so that a NaN count is treated as short; a plain < would let it
  // through.
  if (next.cost > 0 && !(parrotAuraCount(&parrot, next.auraId, translated) >= next.cost)) return ForgePayment::AuraShort;
  if (next.goldCost > 0 && !(host.goldOre() >= next.goldCost)) return ForgePayment::GoldShort;
  if (next.cost > 0) {
    ParrotState trial = parrot;
    if (!spendParrotAura(&trial, next.auraId, next.cost, translated)) return ForgePayment::AuraShort;
  }
  // The gold leaves through the host and cannot be put back from here, so it is the last step that
  // may fail. Everything about the aura has to be settled before this line.
  if (next.goldCost > 0 && !host.spendGoldOre(next.goldCost)) return ForgePayment::GoldShort;
  // The gold spend folds stray gold records away but leaves the aura as checked.
  if (next.cost > 0) spendParrotAura(&parrot, next.auraId, next.cost, translated);
  return ForgePayment::Paid;
}

}  // namespace

// Turns each shortage into its message. A price of zero skips its half of the payment, so an
// action that costs only gold never touches the aura records.
bool ParrotForge::payStep(ParrotState& parrot, const EquipmentNextAction& next) {
  switch (forgePay(host_, parrot, next)) {
    case ForgePayment::AuraShort:
      show(forgeText("misc.forgeNotEnoughAura"), FORGE_COLOR_SHORT);
      return false;
    case ForgePayment::GoldShort:
      show(forgeText("misc.forgeNotEnoughCurrency", {{"currency", forgeText("misc.forgeGoldOreUpper")}}),
           FORGE_COLOR_SHORT);
      return false;
    case ForgePayment::Paid:
      break;
  }
  return true;
}

// Takes whichever step comes next on the ladder, so one entry point serves upgrade, evolve and
// refine. Nothing is paid until the gate, evolve and max cases have been dealt with.
bool ParrotForge::tryUpgradeEquipment(std::string_view slotName) {
  const auto slot = parseEquipmentSlot(slotName);
  ParrotState* p = host_.parrot();
  if (!slot || !p) return false;
  if (!milestoneCheck()) return false;
  const EquipmentNextAction next = getEquipmentUpgradeNextAction(*slot);
  // Tested before the action kind, so a step closed by the mine reports the area it needs, whether
  // it is an upgrade, an evolution or a refinement.
  if (next.requiredMineArea) {
    show(forgeText("misc.forgeMineGate", {{"area", forgeNumber(*next.requiredMineArea)}}), FORGE_COLOR_GATE);
    return false;
  }
  // Handed over before any payment, because tryEvolveEquipment works out the price again and
  // charges it itself.
  if (next.action == EquipmentForgeAction::Evolve) return tryEvolveEquipment(slotName);
  if (next.action == EquipmentForgeAction::Max) {
    show(forgeText("misc.forgeAlreadyMaxed"), FORGE_COLOR_MAXED);
    return false;
  }
  if (!payStep(*p, next)) return false;
  EquipmentUpgrade& up = forgeSlotRecord(*p, *slot);
  const EquipmentStep step = normalizeEquipmentStep(up.rarity, up.level);
  std::string message;
  if (next.action == EquipmentForgeAction::Refine) {
    // Refinement levels live with the mine and are written through the host; the slot's rarity and
    // level stay as they are.
    host_.setRefinementLevel(*slot, next.refinementLevel);
    // The first three refinements are plain tempers and give 0 here. Refinement 4 is announced as
    // eternal level 1, while the percentage is still taken from the full refinement level.
    const double eternal = temperEternalLevel(next.refinementLevel);
    const std::string percent = forgeNumber(equipmentRefinementStepPercent(next.refinementLevel));
    const std::string label = slotLabel(*slot);
    message = eternal >= 1 ? forgeText("misc.forgeEternalTemperDone",
                                       {{"slot", label}, {"level", forgeNumber(eternal)}, {"percent", percent}})
                           : forgeText("misc.forgeTemperDone", {{"slot", label},
                                                                {"level", forgeNumber(next.refinementLevel)},
                                                                {"percent", percent}});
  } else {
    // Writes the normalised rarity back along with the level, so a malformed stored rarity is
    // replaced at the first paid upgrade.
    up.rarity = std::string(step.rarity());
    up.level = std::min<double>(EQUIPMENT_MAX_LEVEL, step.level + 1);
    message = slotLabel(*slot) + " " + rarityLabel(up.rarity) + " " + std::string(equipmentUpgradeLevelLabel(up.level));
  }
  // Only a request: it stays set until whoever plays the effect clears it, and a second success
  // before that overwrites it.
  pendingEquipmentUpgradeFxSlot = *slot;
  show(message, FORGE_COLOR_UPGRADED);
  host_.afterForgeSuccess();
  return true;
}

// Also callable directly, so it repeats the slot, milestone and mine checks instead of relying on
// tryUpgradeEquipment having made them.
bool ParrotForge::tryEvolveEquipment(std::string_view slotName) {
  const auto slot = parseEquipmentSlot(slotName);
  ParrotState* p = host_.parrot();
  if (!slot || !p) return false;
  if (!milestoneCheck()) return false;
  EquipmentUpgrade& up = forgeSlotRecord(*p, *slot);
  const EquipmentStep step = normalizeEquipmentStep(up.rarity, up.level);
  // Comes before the legendary test, so a legendary slot below the top level is told to reach it
  // first, not that it is maxed.
  if (step.level < EQUIPMENT_MAX_LEVEL) {
    show(forgeText("misc.forgeReachMaxFirst"), FORGE_COLOR_SHORT);
    return false;
  }
  if (step.isLegendary()) {
    show(forgeText("misc.forgeAlreadyMaxed"), FORGE_COLOR_MAXED);
    return false;
  }
  // With the level at its maximum and legendary ruled out, the rules can only answer Evolve, so
  // the price below is that of an evolution.
  const EquipmentNextAction next = getEquipmentUpgradeNextAction(*slot);
  if (next.requiredMineArea) {
    show(forgeText("misc.forgeMineGate", {{"area", forgeNumber(*next.requiredMineArea)}}), FORGE_COLOR_GATE);
    return false;
  }
  if (!payStep(*p, next)) return false;
  // The index stays in range because legendary, the last rarity, has already returned. A slot at
  // index 0 and top level becomes index 1 at level 1, so the level climb starts again.
  up.rarity = std::string(EQUIPMENT_RARITIES[step.rarityIndex + 1]);
  up.level = 1;
  pendingEquipmentUpgradeFxSlot = *slot;
  show(forgeText("misc.forgeEvolved", {{"slot", slotLabel(*slot)}, {"rarity", rarityLabel(up.rarity)}}),
       FORGE_COLOR_EVOLVED);
  host_.afterForgeSuccess();
  return true;
}

// --- aura ---

AuraBatchBounds ParrotForge::getAuraConversionBatchBounds(std::string_view auraId) {
  return auraConversionBounds(host_.parrot(), auraId, host_.auraTierNames());
}

AuraBatchBounds ParrotForge::getAuraDismantleBatchBounds(std::string_view auraId) {
  return auraDismantleBounds(host_.parrot(), auraId, host_.auraTierNames());
}

// Moves aura one tier up or down. A batch up spends AURA_CONVERT_RATIO (50) and yields 1; a batch
// down spends 1 and yields AURA_DISMANTLE_YIELD. Three batches up therefore turn 150 of the source
// into 3 of the next tier.
bool ParrotForge::moveAura(std::string_view auraId, double batches, bool convert) {
  ParrotState* p = host_.parrot();
  if (!p || !auraTierIndex(auraId)) return false;
  const std::string_view target = convert ? nextAuraArtifactId(auraId) : previousAuraArtifactId(auraId);
  // The negated >= also refuses a NaN count. isAuraAutoConversionUnlocked applies the same limit,
  // and the two must agree or the automatic pass would get round this gate.
  if (convert && auraId == "legendary_spirit_trash" && !(host_.parrotReqwibCount() >= kMythicConversionReqwibs)) {
    show(forgeText("misc.forgeRequiresReqwib"), FORGE_COLOR_REQWIB);
    return false;
  }
  if (!milestoneCheck()) return false;
  const std::string label = auraLabel(auraId);
  // An empty target means the tier has no neighbour in that direction: the top tier when
  // converting, the lowest when dismantling.
  if (target.empty()) {
    show(forgeText(convert ? "misc.forgeTierMaxed" : "misc.forgeTierMinimum", {{"label", label}}), FORGE_COLOR_SHORT);
    return false;
  }
  const double ratio = convert ? AURA_CONVERT_RATIO : 1;
  const double yield = convert ? 1 : AURA_DISMANTLE_YIELD;
  const AuraBatchBounds bounds = convert ? getAuraConversionBatchBounds(auraId) : getAuraDismantleBatchBounds(auraId);
  const double owned = auraCount(auraId);
  // A maximum of 0 has two causes. Less than one batch owned is a shortage; otherwise the bounds
  // were closed because the new tier has no room, and the message says so.
  if (bounds.max <= 0) {
    if (owned < ratio)
      show(forgeText("misc.forgeNeed", {{"amount", forgeNumber(ratio)}, {"label", label}}), FORGE_COLOR_SHORT);
    else
      show(forgeText("misc.forgeInventoryFull"), FORGE_COLOR_SHORT);
    return false;
  }
  const std::optional<double> wanted = forgeBatchCount(batches);
  // The minimum can be above 1: with the material category full, the move must use up a whole
  // source record to make room. A fraction is cut first, so 2.7 asks for 2 batches.
  if (!wanted || *wanted < bounds.min) {
    show(forgeText("misc.forgeSelectAtLeast", {{"amount", forgeNumber(bounds.min)}}), FORGE_COLOR_SHORT);
    return false;
  }
  // More batches than the aura pays for is refused rather than cut: a forged count changes nothing.
  if (*wanted > bounds.max) {
    // Names the price of the requested batches, not of one: 4 conversions ask for 200.
    show(forgeText("misc.forgeNeed", {{"amount", forgeNumber(ratio * *wanted)}, {"label", label}}), FORGE_COLOR_SHORT);
    return false;
  }
  const double n = *wanted;
  const AuraTierNames names = host_.auraTierNames();
  ParrotState next = *p;
  // The spend has to come before the add, since emptying a source record may free the very place
  // the target tier needs. Both run on the copy, so a failed add also takes back the spend.
  if (!spendParrotAura(&next, auraId, ratio * n, names[*auraTierIndex(auraId)]) ||
      !addParrotAura(&next, target, yield * n, host_.nowMs(), host_.random())) {
    show(forgeText("misc.forgeInventoryFull"), FORGE_COLOR_SHORT);
    return false;
  }
  *p = std::move(next);
  show(forgeText("misc.forgeMoved", {{"fromAmount", forgeNumber(ratio * n)},
                                     {"fromLabel", label},
                                     {"toAmount", forgeNumber(yield * n)},
                                     {"toLabel", auraLabel(target)}}),
       convert ? FORGE_COLOR_CONVERTED : FORGE_COLOR_DISMANTLED);
  host_.afterForgeSuccess();
  return true;
}

bool ParrotForge::tryConvertAura(std::string_view auraId, double batches) { return moveAura(auraId, batches, true); }
bool ParrotForge::tryDismantleAura(std::string_view auraId, double batches) { return moveAura(auraId, batches, false); }

// Decides whether a tier may convert by itself. The mythic tier has no flag and so answers false.
// Uncommon and rare have no condition beyond the equipment test, while spirit, epic and legendary
// each add or substitute one of their own.
bool ParrotForge::isAuraAutoConversionUnlocked(std::string_view auraId) {
  const ParrotState* p = host_.parrot();
  // The cast only serves to ask whether the tier has a flag; nothing is written through the
  // pointer.
  if (!p || !autoConversionFlag(const_cast<ParrotState&>(*p), auraId)) return false;
  // Returns before the equipment test, so for this tier the Reqwib count alone decides.
  if (auraId == "legendary_spirit_trash") return host_.parrotReqwibCount() >= kMythicConversionReqwibs;
  // Holds a tier back while the next step of any slot is paid with it, so the automatic pass does
  // not eat aura the equipment is waiting for. Only the immediate next step is looked at, so the
  // answer can change after an upgrade.
  if (equipmentStillUsesAura(p->equipmentUpgrades, refinements(), host_.mineHighestArea(), auraId)) return false;
  if (auraId == "spirit_trash")
    return host_.sunflowerLevel(kSpiritScouting) >= 5 && host_.sunflowerLevel(kSpiritShell) >= 5 &&
           host_.sunflowerLevel(kSpiritMomentum) >= 5;
  if (auraId == "epic_spirit_trash") return host_.mineHighestArea() >= 1;
  return true;
}

// Lists every source tier even without a record; such entries come out locked and disabled.
std::vector<AuraAutoConversionStatus> ParrotForge::getAuraAutoConversionStatuses() {
  std::vector<AuraAutoConversionStatus> out;
  const ParrotState* p = host_.parrot();
  for (std::string_view source : AUTO_CONVERSION_SOURCES)
    out.push_back({source, nextAuraArtifactId(source), isAuraAutoConversionUnlocked(source),
                   p && autoConversionEnabled(*p, source)});
  return out;
}

bool ParrotForge::setAuraAutoConversionEnabled(std::string_view auraId, bool on) {
  ParrotState* p = host_.parrot();
  // Null both for a missing record and for an id without a flag, so one test below covers the two.
  bool* flag = p ? autoConversionFlag(*p, auraId) : nullptr;
  if (!flag) return false;
  // The lock is checked only for switching on. A tier that was enabled and has since locked again
  // can still be switched off.
  if (on && !isAuraAutoConversionUnlocked(auraId)) return false;
  *flag = on;
  // The flag must be written before this call, because the pass reads it from the record and would
  // skip the tier otherwise.
  if (on) runAutoConversionPass();
  host_.afterForgeSuccess();
  return true;
}

// The tier order lets one pass cascade: with the first two tiers enabled and unlocked, 2500 spirit
// becomes 50 uncommon, which then becomes 1 rare. It shows no message and does not call
// afterForgeSuccess, so a caller that gets true has to refresh and save.
bool ParrotForge::runAutoConversionPass() {
  ParrotState* p = host_.parrot();
  if (!p) return false;
  const AuraTierNames names = host_.auraTierNames();
  bool converted = false;
  for (std::string_view source : AUTO_CONVERSION_SOURCES) {
    if (!autoConversionEnabled(*p, source) || !isAuraAutoConversionUnlocked(source)) continue;
    // Whole batches only: 120 owned gives 2, spends 100 and leaves 20.
    const double n = std::floor(auraCount(source) / AURA_CONVERT_RATIO);
    if (!(n >= 1)) continue;
    ParrotState next = *p;
    // A fresh copy for each tier means that a refused spend or add skips that tier alone;
    // conversions already put in place stay.
    if (!spendParrotAura(&next, source, AURA_CONVERT_RATIO * n, names[*auraTierIndex(source)]) ||
        !addParrotAura(&next, nextAuraArtifactId(source), n, host_.nowMs(), host_.random()))
      continue;
    *p = std::move(next);
    converted = true;
  }
  return converted;
}

// --- infusion ---

std::optional<InfusionInfo> ParrotForge::getInfusionInfo(std::string_view instanceId) {
  const ParrotState* p = host_.parrot();
  const ParrotItem* item = p ? findParrotItem(*p, instanceId) : nullptr;
  const ArtifactDefinition* record = item && !item->unknownName ? parrotItemDefinition(*item) : nullptr;
  if (!record || !isInfusableArtifact(*record)) return std::nullopt;
  InfusionInfo info;
  const std::string_view rarity = record->rarity;
  info.maxLevel = infusionMaxLevel(rarity);
  // The stored level is floored and cut to the rarity's ladder: a common item stored at 7 is read
  // as 3, the length of the common ladder.
  info.currentLevel = static_cast<int>(std::min<double>(info.maxLevel, std::floor(item->infusion())));
  info.auraId = std::string(auraTierOfRarity(rarity));
  info.cost = infusionCost(rarity, info.currentLevel);
  info.auraAvailable = auraCount(info.auraId);
  info.statMultiplier = infusionStatMultiplier(info.currentLevel);
  // Held at the maximum, so a fully infused item shows the same multiplier for now and next.
  info.nextStatMultiplier = infusionStatMultiplier(std::min(info.currentLevel + 1, info.maxLevel));
  // Besides level and price, the rarity must have an aura tier; tryInfuseArtifact refuses an empty
  // id too, before using it as an index.
  info.canInfuse = info.currentLevel < info.maxLevel && info.auraAvailable >= info.cost && !info.auraId.empty();
  return info;
}

bool ParrotForge::tryInfuseArtifact(std::string_view instanceId) {
  ParrotState* p = host_.parrot();
  if (!p) return false;
  if (!milestoneCheck()) return false;
  const std::optional<InfusionInfo> info = getInfusionInfo(instanceId);
  if (!info || info->auraId.empty()) {
    show(forgeText("misc.forgeCannotInfuse"), FORGE_COLOR_SHORT);
    return false;
  }
  // Comes before the aura test because infusionCost still gives a price at the top level, and a
  // shortage message there would mislead.
  if (info->currentLevel >= info->maxLevel) {
    show(forgeText("misc.forgeMaxInfusion"), FORGE_COLOR_MAXED);
    return false;
  }
  if (info->auraAvailable < info->cost) {
    show(forgeText("misc.forgeNotEnoughAuraNamed", {{"name", auraLabel(info->auraId)}}), FORGE_COLOR_SHORT);
    return false;
  }
  ParrotState next = *p;
  ParrotItem* target = findParrotItem(next, instanceId);
  if (!target || !spendParrotAura(&next, info->auraId, info->cost, host_.auraTierNames()[*auraTierIndex(info->auraId)]))
    return false;
  target = findParrotItem(next, instanceId);  // the spend may have moved records
  if (!target) return false;
  // Counts from the cleaned level in info, not the raw stored one, so a stored 3.5 becomes 4.
  target->infusionLevel = info->currentLevel + 1;
  // Copied out before next is moved away, since target points into it.
  const std::string name = target->name;
  *p = std::move(next);
  pendingForgeInfuseFx = std::string(instanceId);
  show(forgeText("misc.forgeInfused", {{"name", name}, {"level", forgeNumber(info->currentLevel + 1)}}),
       FORGE_COLOR_INFUSED);
  host_.afterForgeSuccess();
  return true;
}

// --- fusion ---

FusionCheck ParrotForge::canFuseArtifacts(const std::vector<std::string>& ids) {
  return checkParrotFusion(host_.parrot(), ids, host_.auraTierNames());
}

// Checks the inputs, draws the result, then spends, removes and adds on a copy. The probe can stop
// it before any of the four steps, and a stop drops the copy, so the record and the chosen slots
// stay as they were.
bool ParrotForge::tryFuseArtifacts(const std::vector<std::string>& ids, const FusionStepProbe& probe) {
  ParrotState* p = host_.parrot();
  if (!p) return false;
  if (!milestoneCheck()) return false;
  const FusionCheck check = canFuseArtifacts(ids);
  if (!check.valid) {
    const std::string key = "misc.fusion_" + std::string(check.reason);
    std::string text = forgeText(key);
    // A lookup that gives back its own key has found no text for that reason, so the general
    // message stands in.
    if (text == key) text = forgeText("misc.forgeCannotFuse");
    show(text, FORGE_COLOR_SHORT);
    return false;
  }
  // The result is drawn before anything is spent: an empty pool refuses with nothing changed.
  const std::vector<const ArtifactDefinition*> pool = fusionResultPool(check.targetRarity);
  if (pool.empty()) {
    show(forgeText("misc.forgeCannotFuse"), FORGE_COLOR_SHORT);
    return false;
  }
  // The draw needs the non-empty pool checked above. It advances the random sequence even if a
  // later step stops the fusion.
  const ArtifactDefinition* result = pool[static_cast<size_t>(host_.random().below(pool.size()))];
  auto step = [&](FusionStep s) { return !probe || probe(s); };

  ParrotState next = *p;
  bool done = step(FusionStep::SpendAura) &&
              spendParrotAura(&next, check.auraId, check.auraCost,
                              host_.auraTierNames()[*auraTierIndex(check.auraId)]);
  // The assignment inside the condition is meant: a probe that stops here also turns done false,
  // which carries the refusal through the steps below.
  if (done && (done = step(FusionStep::RemoveInputs))) {
    for (const std::string& id : ids) {
      std::erase_if(next.artifactInventory, [&](const ParrotItem& item) { return item.instanceId == id; });
      // Clears every place that can name the removed item, so that no slot keeps an id without an
      // item behind it.
      for (IdRef& slot : next.equippedArtifacts)
        if (slot.is(id)) slot = IdRef();
      if (next.potionSlot.is(id)) next.potionSlot = IdRef();
      if (next.relicSlot && next.relicSlot->is(id)) next.relicSlot = IdRef();
    }
    // Both layouts are put in order after the removals and before the result is added, so the new
    // item meets an inventory without the three inputs.
    normalizeParrotArtifactLayout(next);
    normalizeParrotMaterialLayout(next);
  }
  // Capacity is ignored so that a full bag cannot refuse the result after its inputs have been
  // taken out.
  done = done && step(FusionStep::AddResult) &&
         addParrotItem(&next, *result, 1, /*ignoreCapacity=*/true, host_.nowMs(), host_.random());
  done = done && step(FusionStep::Commit);
  if (!done) {
    show(forgeText("misc.forgeCannotFuse"), FORGE_COLOR_SHORT);
    return false;
  }
  *p = std::move(next);
  // The three ids no longer exist in the record, so the window's selection is emptied along with
  // them.
  fusionSlotInstanceIds = {};
  pendingForgeFusionFx = std::string(result->id);
  show(forgeText("misc.forgeForged", {{"name", parrotItemDisplayName(*result)}, {"rarity", rarityLabel(result->rarity)}}),
       FORGE_COLOR_FORGED);
  host_.afterForgeSuccess();
  return true;
}

// Leaves out empty slots and keeps slot order. With fewer than three chosen the list is short, and
// canFuseArtifacts answers that three are needed.
std::vector<std::string> ParrotForge::fusionSlotIds() const {
  std::vector<std::string> ids;
  for (const std::string& id : fusionSlotInstanceIds)
    if (!id.empty()) ids.push_back(id);
  return ids;
}

bool ParrotForge::toggleFusionArtifact(std::string_view instanceId) {
  const ParrotState* p = host_.parrot();
  // Runs first so that items sold, locked or equipped since they were chosen give up their slots.
  // Without a record every chosen id is refused and cleared.
  for (std::string& id : fusionSlotInstanceIds)
    if (!id.empty() && !fusionSlotRefusal(p, id).empty()) id.clear();
  for (std::string& id : fusionSlotInstanceIds)
    if (!id.empty() && id == instanceId) {
      id.clear();
      return true;
    }
  const std::string_view reason = fusionSlotRefusal(p, instanceId);
  if (!reason.empty()) {
    show(forgeText("misc.fusion_" + std::string(reason)), FORGE_COLOR_SHORT);
    return false;
  }
  // Rarities are not compared here, so three items of different rarity can fill the slots;
  // checkParrotFusion refuses the mix later.
  for (std::string& id : fusionSlotInstanceIds)
    if (id.empty()) {
      id = std::string(instanceId);
      return true;
    }
  return false;
}

}  // namespace qwib
