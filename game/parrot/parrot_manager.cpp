/*
 * Turns each request on the parrot into a call to the plain rule functions, then tells the host
 * what has to follow: a save, new combat bonuses, a redrawn HUD or menu, a popup. The record is
 * fetched from the host at the start of a call and may be null, in which case the methods refuse
 * or answer with an empty or default value. Equipping ends in a shared loadout step. Manual and
 * automatic potion use meet in one routine that spends the slotted potion, and a timer fed with
 * game time paces the automatic checks.
 */
#include "game/parrot/parrot_manager.h"

#include <cmath>

#include "game/base/amounts.h"
#include "game/base/random.h"
#include "game/data/artifact_catalogue.h"
#include "game/i18n/localization.h"
#include "game/parrot/parrot_state.h"
#include "game/parrot/parrot_texts.h"

namespace qwib {
namespace {

constexpr const char* kPotionSavedColor = "#ffd95a";
constexpr double kPotionSavedRise = 70;

std::string translatedStrangeKeyName() {
  const ArtifactDefinition* key = findArtifactById(STRANGE_KEY_ID);
  return key ? parrotItemDisplayName(*key) : std::string();
}

}  // namespace

// Aura tiers go through addAuraById, which takes no ignoreCapacity, so that option affects
// ordinary items only. The rule functions refuse a null record, so p can be dereferenced once
// added is true. A caller adding many items can set the defer flags and then owes the skipped
// steps once at the end.
bool ParrotManager::addArtifactToParrotInventory(const ArtifactDefinition& item, const ParrotAddOptions& options) {
  ParrotState* p = parrot();
  const bool aura = auraTierIndex(item.id).has_value();
  const bool added =
      aura ? addAuraById(item.id, options.amount.value_or(1))
           : addParrotItem(p, item, options.amount, options.ignoreCapacity, host_.nowMs(), host_.random());
  if (!added) return false;
  if (!options.deferSave) {
    normalizeParrotArtifactLayout(*p);
    normalizeParrotMaterialLayout(*p);
    host_.requestSave();
  }
  if (!options.deferBonusRefresh) refreshParrotBonuses();
  if (!options.deferHUDUpdate) host_.updateParrotHUD();
  if (!options.deferMenuRefresh) host_.refreshParrotMenu();
  if (options.showPopup) {
    // The popup shows the amount rounded as for an ordinary add: 2.7 shows 2, 0.4 shows 1, and a
    // missing or non-finite amount shows 1.
    const double amount =
        options.amount && std::isfinite(*options.amount) ? std::max(1.0, std::floor(*options.amount)) : 1;
    host_.showArtifactCatchPopup(item, amount);
  }
  return true;
}

// Requests no save or redraw itself. addArtifactToParrotInventory does that for its own calls; a
// direct caller has to arrange it.
bool ParrotManager::addAuraById(std::string_view auraId, double amount) {
  ParrotState* p = parrot();
  if (!addParrotAura(p, auraId, amount, host_.nowMs(), host_.random())) return false;
  if (!host_.runAutoAuraConversion()) {
    normalizeParrotArtifactLayout(*p);
    normalizeParrotMaterialLayout(*p);
  }
  return true;
}

ParrotInventoryCapacity ParrotManager::getParrotInventoryCapacity(ParrotItemCategory category) {
  return parrotInventoryCapacity(parrot(), category);
}

bool ParrotManager::isParrotInventoryFull(ParrotItemCategory category) {
  // The qualifier is needed because the member of the same name hides the free function inside the
  // class. The same holds for the other qwib:: calls below.
  return qwib::isParrotInventoryFull(parrot(), category);
}

double ParrotManager::getAuraCount(std::string_view auraId) {
  // The translated name is passed so that records stored under it count too. The temporary string
  // lives until the call returns, which is long enough for the string_view parameter.
  return parrotAuraCount(parrot(), auraId, getAuraArtifactName(auraId));
}

bool ParrotManager::consumeAura(std::string_view auraId, double amount) {
  return spendParrotAura(parrot(), auraId, amount, getAuraArtifactName(auraId));
}

std::string ParrotManager::getAuraArtifactName(std::string_view auraId) {
  // The tier test comes first, so an ordinary catalogue item's id yields an empty string and not
  // its display name.
  const ArtifactDefinition* tier = auraTierIndex(auraId) ? findArtifactById(auraId) : nullptr;
  return tier ? parrotItemDisplayName(*tier) : std::string();
}

bool ParrotManager::isSpiritTrashName(std::string_view name) {
  return isAuraTierName("spirit_trash", name, getAuraArtifactName("spirit_trash"));
}

bool ParrotManager::isRareSpiritTrashName(std::string_view name) {
  return isAuraTierName("rare_spirit_trash", name, getAuraArtifactName("rare_spirit_trash"));
}

double ParrotManager::getStrangeKeyCount() {
  // Looked up once, outside the lambda, because the match runs for each record.
  const std::string translated = translatedStrangeKeyName();
  return countParrotItems(parrot(), [&](std::string_view name) { return qwib::isStrangeKeyName(name, translated); });
}

bool ParrotManager::consumeStrangeKeyUpgradeCurrency(double amount) {
  const std::string translated = translatedStrangeKeyName();
  // Layouts are normalised by the rule after a removal, since keepLayouts is left false. No save
  // is requested here.
  return spendParrotItems(
      parrot(), [&](std::string_view name) { return qwib::isStrangeKeyName(name, translated); }, amount);
}

bool ParrotManager::isStrangeKeyName(std::string_view name) {
  return qwib::isStrangeKeyName(name, translatedStrangeKeyName());
}

double ParrotManager::getGoldOreMaterialCount() { return parrotGoldOreCount(parrot(), host_.goldOre()); }

bool ParrotManager::consumeGoldOreMaterial(double amount) {
  double ore = host_.goldOre();
  const bool spent = consumeParrotGoldOre(parrot(), ore, amount);
  // Written back even when the spend is refused, because leftover ore records are folded into the
  // count first. With 5 ore and a record of 3, a refused spend of 10 leaves 8; skipping the write
  // would lose those 3.
  host_.setGoldOre(ore);
  return spent;
}

bool ParrotManager::gainGoldOreMaterial(double amount) {
  double ore = host_.goldOre();
  const bool gained = gainParrotGoldOre(parrot(), ore, amount);
  host_.setGoldOre(ore);
  return gained;
}

// The cells point into the record's own inventory, so they must not be kept across an add, a spend
// or a potion use. Building the grid also normalises the stored layout.
std::vector<const ParrotItem*> ParrotManager::getParrotArtifactGrid(size_t length, const ParrotVisibleIds* visible) {
  ParrotState* p = parrot();
  return p ? parrotInventoryGrid(*p, ParrotItemCategory::Artifact, length, visible)
           : std::vector<const ParrotItem*>(length, nullptr);
}

std::vector<const ParrotItem*> ParrotManager::getParrotMaterialGrid(size_t length, const ParrotVisibleIds* visible) {
  ParrotState* p = parrot();
  return p ? parrotInventoryGrid(*p, ParrotItemCategory::Material, length, visible)
           : std::vector<const ParrotItem*>(length, nullptr);
}

bool ParrotManager::reorderParrotArtifactInventory(std::string_view instanceId, double targetIndex,
                                                   const ParrotVisibleIds* visible) {
  ParrotState* p = parrot();
  if (!p || !reorderParrotInventory(*p, ParrotItemCategory::Artifact, instanceId, targetIndex, visible)) return false;
  host_.requestSave();
  host_.refreshParrotMenu();
  host_.updateParrotHUD();
  return true;
}

bool ParrotManager::reorderParrotMaterialInventory(std::string_view instanceId, double targetIndex,
                                                   const ParrotVisibleIds* visible) {
  ParrotState* p = parrot();
  if (!p || !reorderParrotInventory(*p, ParrotItemCategory::Material, instanceId, targetIndex, visible)) return false;
  host_.requestSave();
  host_.refreshParrotMenu();
  host_.updateParrotHUD();
  return true;
}

void ParrotManager::quickSortParrotArtifactInventory() {
  ParrotState* p = parrot();
  if (!p) return;
  qwib::quickSortParrotArtifactInventory(*p,
                                         [](const ArtifactDefinition& item) { return parrotItemDisplayName(item); });
  host_.requestSave();
  host_.refreshParrotMenu();
}

ParrotEquipResult ParrotManager::toggleParrotItemEquip(std::string_view instanceId) {
  ParrotState* p = parrot();
  if (!p) return ParrotEquipResult::NotFound;
  const ParrotEquipResult result = qwib::toggleParrotItemEquip(*p, instanceId);
  if (isParrotEquipRefusal(result)) {
    const std::string message = parrotEquipRefusalText(result);
    // A refusal without a text stays silent; either way the loadout is unchanged, so nothing is
    // refreshed or saved.
    if (!message.empty()) host_.showParrotNotice(message);
    return result;
  }
  afterLoadoutChange();
  return result;
}

bool ParrotManager::toggleParrotItemLock(std::string_view instanceId) {
  ParrotState* p = parrot();
  if (!p || !qwib::toggleParrotItemLock(*p, instanceId)) return false;
  host_.refreshParrotMenu();
  return true;
}

int ParrotManager::getParrotArtifactSlotCount() {
  ParrotState* p = parrot();
  return p ? parrotArtifactSlotCount(*p) : PARROT_BASE_ARTIFACT_SLOTS;
}

std::vector<std::optional<std::string>> ParrotManager::getEquippedArtifactNames() {
  ParrotState* p = parrot();
  return p ? equippedParrotArtifactNames(*p) : std::vector<std::optional<std::string>>{};
}

Json ParrotManager::getEquippedArtifactInfusionLevels() {
  ParrotState* p = parrot();
  return p ? equippedParrotArtifactInfusionLevels(*p) : Json::object();
}

void ParrotManager::refreshParrotBonuses() {
  // Both lists must come from the same state of the record, since the infusion keys index into the
  // names. With 3 slots the relic is the fourth name and its key is "slot:3".
  host_.refreshParrotBonuses(getEquippedArtifactNames(), getEquippedArtifactInfusionLevels());
}

void ParrotManager::afterLoadoutChange() {
  refreshParrotBonuses();
  host_.updateParrotHUD();
  host_.refreshParrotMenu();
  host_.requestSave();
}

// The item must be a record of p and the one in the potion slot, as both callers ensure, because
// using up the last one clears that slot.
bool ParrotManager::usePotionRecord(ParrotState& p, const ParrotItem& item) {
  const ArtifactDefinition* record = parrotItemDefinition(item);
  // The host call stands last because it applies the potion. Once it answers true the use has
  // happened, and the rest only settles what it costs.
  if (!record || !record->hasEffect() || !host_.useExpeditionPotion(record->effectId)) return false;
  // Ownership is tested first, so no random number is drawn without the node. A saved potion
  // leaves count and slot as they were.
  if (host_.ownsSunflower(PARROT_GOLDEN_RESERVE_NODE) && host_.random().next() < 0.5) {
    if (const auto run = host_.runParrot())
      host_.showFloatText(parrotText(PARROT_POTION_SAVED_KEY), run->x, run->y - kPotionSavedRise, kPotionSavedColor);
    host_.updateParrotHUD();
    return true;
  }
  // Id and count are copied because item refers into the inventory changed below; it must not be
  // read after the erase.
  const std::string id = item.instanceId;
  const double count = item.countOrOne();
  // A stack of 3 becomes 2, while a count of 1 removes the whole record.
  if (count > 1) {
    findParrotItem(p, id)->count = count - 1;
  } else {
    auto& items = p.artifactInventory;
    for (auto it = items.begin(); it != items.end(); ++it) {
      if (it->instanceId != id) continue;
      // The erase invalidates the iterator, so the loop has to end here.
      items.erase(it);
      break;
    }
    // The slot would otherwise keep the id of a record that is gone.
    p.potionSlot = nullptr;
    normalizeParrotArtifactLayout(p);
  }
  host_.updateParrotHUD();
  host_.refreshParrotMenu();
  host_.requestSave();
  return true;
}

bool ParrotManager::useParrotPotion() {
  ParrotState* p = parrot();
  if (!p || !p->potionSlot.id) return false;
  const ParrotItem* item = findParrotItem(*p, *p->potionSlot.id);
  return item && usePotionRecord(*p, *item);
}

bool ParrotManager::tryAutoUseParrotPotion() {
  ParrotState* p = parrot();
  if (!p || !isParrotAutoPotionUnlocked() || !p->autoPotionEnabled) return false;
  const auto run = host_.runParrot();
  // Written as a negated comparison so that a NaN maximum is refused along with zero and
  // negatives, before the division below.
  if (!run || !run->alive || run->potionCooldown > 0 || !(run->maxHealth > 0)) return false;
  // Compares percentages: 30 of 120 health is 25, which triggers at a threshold of 25. A NaN
  // result refuses.
  if (!(run->health * 100 / run->maxHealth <= getParrotAutoPotionHealthThreshold())) return false;
  auto heals = [](const ParrotItem& item) {
    const ArtifactDefinition* record = parrotItemDefinition(item);
    return record && record->isConsumable() && isHealingParrotPotionEffect(record->effectId);
  };
  // A filled slot decides alone: if its potion is gone or does not heal, no other potion is tried.
  if (p->potionSlot.id) {
    const ParrotItem* slotted = findParrotItem(*p, *p->potionSlot.id);
    return slotted && heals(*slotted) && usePotionRecord(*p, *slotted);
  }
  for (const ParrotItem& item : p->artifactInventory) {
    if (!heals(item)) continue;
    // Bound before use, as usePotionRecord expects. If the expedition refuses the potion it stays
    // bound, and the next check takes the branch above.
    p->potionSlot = item.instanceId;
    // Returning at once matters, because the call may erase from the inventory this loop is
    // walking.
    return usePotionRecord(*p, item);
  }
  return false;
}

void ParrotManager::advanceAutoPotion(double dt) {
  if (!host_.runParrot()) {
    // Time left over from one run does not count towards the next.
    autoPotionTimer_ = 0;
    return;
  }
  // A NaN step would stick in the sum and stop the checks for the rest of the run. A step of 0.25
  // from zero gives one check and leaves about 0.05.
  if (std::isfinite(dt) && dt > 0) autoPotionTimer_ += dt;
  if (autoPotionTimer_ < PARROT_AUTO_POTION_CHECK_INTERVAL) return;
  // One check per interval; a long step does not queue several.
  autoPotionTimer_ = std::fmod(autoPotionTimer_, PARROT_AUTO_POTION_CHECK_INTERVAL);
  tryAutoUseParrotPotion();
}

bool ParrotManager::isParrotAutoPotionUnlocked() { return host_.ownsSunflower(PARROT_AUTO_POTION_NODE); }

// Reports the stored switch only; it can be on while the node is not owned, and automatic use
// needs both.
bool ParrotManager::isParrotAutoPotionEnabled() {
  ParrotState* p = parrot();
  return p && p->autoPotionEnabled;
}

void ParrotManager::setParrotAutoPotionEnabled(bool enabled) {
  ParrotState* p = parrot();
  if (!p) return;
  p->autoPotionEnabled = enabled;
  host_.requestSave();
  host_.updateParrotHUD();
  host_.refreshParrotMenu();
}

double ParrotManager::getParrotAutoPotionHealthThreshold() {
  ParrotState* p = parrot();
  // Normalised on reading as well as in the setter, so a stored value that did not come through
  // the setter follows the same rule.
  return normalizeParrotAutoPotionThreshold(p ? p->autoPotionHealthThreshold : 0);
}

void ParrotManager::setParrotAutoPotionHealthThreshold(double threshold) {
  ParrotState* p = parrot();
  if (!p) return;
  p->autoPotionHealthThreshold = normalizeParrotAutoPotionThreshold(threshold);
  host_.requestSave();
  host_.refreshParrotMenu();
}

double ParrotManager::getSpendableSkillPoints() {
  ParrotState* p = parrot();
  return p ? spendableParrotSkillPoints(*p) : 0;
}

bool ParrotManager::investParrotSkillPoints(ParrotSkill skill, double amount) {
  ParrotState* p = parrot();
  if (!p || !qwib::investParrotSkillPoints(*p, skill, amount)) return false;
  refreshParrotBonuses();
  host_.requestSave();
  return true;
}

bool ParrotManager::resetParrotSkillPoints() {
  ParrotState* p = parrot();
  if (!p || investedParrotSkillPoints(*p) <= 0) return false;
  // The cost is worked out while the points are still invested, and nothing changes until the
  // player confirms.
  const std::string cost = formatNumber(parrotSkillResetCost(*p));
  if (!host_.confirm(formatText(PARROT_SKILL_RESET_CONFIRM_KEY, {{"cost", cost}}).text)) return false;
  resetParrotSkills(*p);
  refreshParrotBonuses();
  host_.requestSave();
  return true;
}

}  // namespace qwib
