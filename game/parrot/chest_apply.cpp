/*
 * Turns a list of chest rewards into changes on one parrot, then tells the host what to show. The
 * planning loop walks the rewards in order, tries them on a scratch parrot and leaves behind item
 * additions, aura by tier, a skill-point sum and the applied rewards. The commit replays those
 * results on a second copy, asks the host to take the chests and moves the copy over the real
 * parrot. Popups, floats and the save request come after that, so they describe state already in
 * place.
 */
#include "game/parrot/chest_apply.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "game/base/js_text.h"
#include "game/data/artifact_catalogue.h"
#include "game/i18n/localization.h"
#include "game/parrot/artifact_loot.h"
#include "game/parrot/parrot_inventory.h"
#include "game/parrot/parrot_skills.h"
#include "game/parrot/parrot_state.h"
#include "game/parrot/parrot_texts.h"

namespace qwib {
namespace {

constexpr std::string_view kChestCurrencyFloatColor = "#FFD700";

// One addition the plan decided and the commit replays, in plan order.
struct ChestItemOp {
  const ArtifactDefinition* item;
  double amount;  // stacking items as one addition; single items one record at a time
};

// A throw inside the commit: the working copy is dropped, nothing was applied.
struct ChestCommitFault : std::runtime_error {
  ChestCommitFault() : std::runtime_error("chest_commit_failed") {}
};

bool chestFilterHas(const std::vector<std::string>& rarities, std::string_view rarity) {
  return std::find(rarities.begin(), rarities.end(), rarity) != rarities.end();
}

// Places an item on `parrot`: false when it does not fit.
bool placeChestItem(ParrotState& parrot, const ChestItemOp& op, double nowMs, Random& random) {
  // Stacking items and aura tiers go in with a single call; anything else takes one call per
  // record, so an amount of 3 means three calls. If the second of them is refused, the first stays
  // on `parrot`, so callers must pass a copy they can drop.
  if (isStackingArtifact(*op.item) || auraTierIndex(op.item->id))
    return addParrotItem(&parrot, *op.item, op.amount, false, nowMs, random);
  for (double i = 0; i < op.amount; ++i)
    if (!addParrotItem(&parrot, *op.item, 1, false, nowMs, random)) return false;
  return true;
}

// Keeps markers unique, so opening the same type again does not lengthen the list.
void addChestMarker(std::vector<std::string>& discovered, const std::string& marker) {
  if (std::find(discovered.begin(), discovered.end(), marker) == discovered.end()) discovered.push_back(marker);
}

}  // namespace

double normalizeChestRewardAmount(double value) { return std::isfinite(value) ? std::max(0.0, js::mathRound(value)) : 0; }

// A common material chest yields five markers, a rare one four, an equipment chest two.
std::vector<std::string> chestDiscoveryMarkers(const ChestTypeConfig& config) {
  const std::string rarity(config.rarity);
  if (config.group == ChestGroup::Equipment) return {"equipment_chest", "equipment_chest_" + rarity};
  std::vector<std::string> markers = {"material_chest", "expedition_chest", "chests", "material_chest_" + rarity};
  if (rarity == "common") markers.push_back("expedition_chest_common");
  return markers;
}

ChestCounts chestsTakenBy(const std::vector<ChestReward>& applied) {
  ChestCounts taken;
  for (const ChestReward& reward : applied) taken.of(reward.sourceChestType) += reward.chestsStoodFor();
  return taken;
}

std::vector<ChestReward> applyChestRewardsBatch(ChestApplyHost& host, const std::vector<ChestReward>& rewards,
                                                const ChestApplyOptions& options) {
  ParrotState* parrot = host.parrot();
  if (!parrot) return {};

  // --- the plan, on copies ---
  ChestCounts available = host.chestCounts();
  for (double& count : available.byType) count = sanitizeChestCount(count);
  const std::vector<std::string> filter = parrot->autoDiscardArtifactRarities;
  const bool filterDuplicates = parrot->autoDiscardDuplicateArtifacts;
  const double reqwib = host.reqwibSkillPointMultiplier();
  const double community = host.communitySkillPointGain();
  // Either factor counts as 1 when it is not finite. The first is raised to at least 1, while the
  // second may be as low as 0: 0.5 with a gain of 2 gives 2, and 1.5 with 2 gives 3.
  const double skillFactor = (std::isfinite(reqwib) ? std::max(1.0, reqwib) : 1) *
                             (std::isfinite(community) && community >= 0 ? community : 1);
  // Takes the planned items and discard aura as the loop goes, so the room and duplicate checks
  // for a later reward see what earlier ones brought.
  ParrotState scratch = *parrot;
  Random& random = host.random();
  const double nowMs = host.nowMs();

  std::vector<ChestReward> applied;
  std::vector<ChestItemOp> itemOps;
  std::map<std::string, double, std::less<>> auraTotals;  // discards, by tier
  // Feeds the aura floats at the end; the payout uses `auraTotals`, which already includes these
  // amounts.
  std::map<std::string, double, std::less<>> foreignAuraTotals;  // of discards from non-material chests
  double skillPoints = 0;
  bool inventoryFull = false;
  bool itemAdded = false;
  std::vector<bool> kept;  // per applied reward: placed as the item itself

  for (const ChestReward& reward : rewards) {
    const ChestTypeConfig& config = chestTypeConfigOrDefault(reward.sourceChestType);
    // A reference into `available`, so what this reward takes is gone for later rewards of the
    // same type.
    double& left = available.of(config.type);
    if (left <= 0) continue;
    const double stood = reward.chestsStoodFor();
    const double taken = std::min(stood, left);
    ChestReward out = reward;
    out.sourceChestType = config.type;
    // A reward standing for more chests than are left shrinks in proportion: 20 points for 4
    // chests with 3 left become 20 * 3 / 4 = 15.
    out.amount = normalizeChestRewardAmount(normalizeChestRewardAmount(reward.amount) * taken / stood);
    // The count must be written whenever it differs from 1, because `chestsTakenBy` later derives
    // from it how many chests to consume.
    if (reward.sourceChestCount || taken != 1) out.sourceChestCount = taken;
    bool placedAsItem = false;

    if (reward.type != kChestArtifactType) {
      out.type = kChestSkillPointsType;
      // Rounded per reward before summing, so the amounts in `applied` add up to what the parrot
      // receives.
      out.amount = normalizeChestRewardAmount(out.amount * skillFactor);
      skillPoints += out.amount;
    } else {
      const ArtifactDefinition* item = reward.artifactName ? findArtifactByName(*reward.artifactName) : nullptr;
      // Leaves the loop before `left -= taken`, so this reward's own chests are kept as well.
      if (!item) break;
      // Shrinking can round an item away: 1 item for 4 chests with 1 left is 0.25, which rounds to
      // 0. The chest taken still gives one item.
      out.amount = std::max(1.0, out.amount);
      const bool aura = auraTierIndex(item->id).has_value();
      // Aura tiers and consumables are exempt from the filter. Duplicates are counted on the
      // scratch parrot, so the second copy within one batch already counts as one.
      const bool discardable =
          !aura && !item->isConsumable() &&
          (chestFilterHas(filter, item->rarity) ||
           (filterDuplicates && countParrotItemsNamed(&scratch, item->name) > 0));
      const std::optional<ArtifactAuraValue> value = discardable ? artifactAuraValue(*item) : std::nullopt;
      const double auraAmount = value ? value->amount * out.amount : 0;
      // An item without an aura value, or whose aura is refused, falls through to the other branch
      // and is placed as an item despite the filter.
      if (value && addParrotAura(&scratch, value->auraId, auraAmount, nowMs, random)) {
        out.discarded = true;
        auraTotals[std::string(value->auraId)] += auraAmount;
        if (config.group != ChestGroup::Material) foreignAuraTotals[std::string(value->auraId)] += auraAmount;
        const std::string auraLabel = spiritAuraRewardLabel(ArtifactAuraValue{value->auraId, auraAmount});
        out.label = reward.label + " " + translateText("chestUI.discardedTag");
        out.description = translateText("misc.autoDiscardedByChestFilter") + " " +
                          formatText("chestUI.discardSoldFor", {{"label", auraLabel}}).text;
      } else {
        const ChestItemOp op{item, out.amount};
        // A refused placement may leave some records on `scratch`. That does no harm, since the
        // loop ends here and the commit starts from the real parrot again.
        if (!placeChestItem(scratch, op, nowMs, random)) {
          inventoryFull = true;
          break;
        }
        itemOps.push_back(op);
        placedAsItem = true;
        itemAdded = true;
      }
    }
    left -= taken;
    kept.push_back(placedAsItem);
    applied.push_back(std::move(out));
  }

  // --- the commit: every step on one working copy, the chests last ---
  const ChestCounts taken = chestsTakenBy(applied);
  // Starts from the untouched parrot, not from `scratch`, which may hold part of a refused reward
  // and has no skill points added.
  ParrotState working = *parrot;
  host.beforeChestApplyStep(ChestApplyStep::Items);
  for (const ChestItemOp& op : itemOps)
    if (!placeChestItem(working, op, nowMs, random)) throw ChestCommitFault();
  host.beforeChestApplyStep(ChestApplyStep::Aura);
  // Discards were summed by tier, so the commit makes one addition per tier however many items
  // were sold.
  for (const auto& [auraId, amount] : auraTotals)
    if (!addParrotAura(&working, auraId, amount, nowMs, random)) throw ChestCommitFault();
  host.beforeChestApplyStep(ChestApplyStep::SkillPoints);
  if (skillPoints > 0) addParrotSkillPoints(working, Decimal(skillPoints));
  host.beforeChestApplyStep(ChestApplyStep::Markers);
  // Markers depend on chests taken, whatever came out of them, so skill points and discarded items
  // count as a discovery too.
  for (const ChestTypeConfig& config : CHEST_TYPE_CONFIGS)
    if (taken.of(config.type) > 0)
      for (const std::string& marker : chestDiscoveryMarkers(config)) addChestMarker(working.discoveredArtifacts, marker);
  normalizeParrotArtifactLayout(working);
  normalizeParrotMaterialLayout(working);
  host.beforeChestApplyStep(ChestApplyStep::Chests);
  // Must stay behind all additions: if one of them throws, no chest has been taken. If this call
  // throws, `*parrot` is still unchanged, because `working` is moved into it only afterwards.
  if (taken.total() > 0) host.consumeChests(taken);
  *parrot = std::move(working);

  // --- what the player sees ---
  if (inventoryFull) host.showInventoryFull();
  if (itemAdded) host.itemsAdded();
  if (skillPoints > 0) host.skillPointsGained(skillPoints);
  // The popup is for a batch of exactly one reward that was kept as an item; for skill points and
  // discards `kept[0]` is false.
  if (rewards.size() == 1 && applied.size() == 1 && kept[0]) {
    const ArtifactDefinition* item = findArtifactByName(applied[0].artifactName.value_or(""));
    if (item && !auraTierIndex(item->id)) host.showCatchPopup(*item, applied[0].amount);
  }
  if (!options.deferUiRefresh) {
    // Kept rewards of artifact chests, merged by colour and label.
    std::vector<std::pair<std::pair<std::string, std::string>, double>> floats;
    // A vector searched linearly keeps the floats in the order their rewards first appeared. Two
    // rewards with the same colour and label, of 1 and 2, become one float of 3.
    for (size_t i = 0; i < applied.size(); ++i) {
      const ChestReward& reward = applied[i];
      if (reward.discarded || chestTypeConfigOrDefault(reward.sourceChestType).group == ChestGroup::Material) continue;
      const std::string color =
          reward.type == kChestArtifactType ? std::string(itemRarityColor(reward.rarity)) : std::string(kChestCurrencyFloatColor);
      const std::pair<std::string, std::string> key{color, reward.label};
      auto it = std::find_if(floats.begin(), floats.end(), [&](const auto& f) { return f.first == key; });
      if (it == floats.end())
        floats.push_back({key, reward.amount});
      else
        it->second += reward.amount;
    }
    for (const auto& [key, amount] : floats) host.queueRewardFloat(key.second, amount, key.first);
    int line = 0;
    // Walks the tiers in id order, giving each its own line index. A tier missing from the
    // catalogue shows its id as the name, in the common colour.
    for (const auto& [auraId, amount] : foreignAuraTotals) {
      const ArtifactDefinition* tier = findArtifactById(auraId);
      const std::string name = tier ? parrotItemDisplayName(*tier) : auraId;
      host.showAuraFloat("+" + js::numberToString(amount) + " " + name, line++,
                         itemRarityColor(tier ? tier->rarity : "common"));
    }
    host.refreshCurrencyAndMenu();
  }
  // Reached even when no reward was applied or the UI refresh is deferred; only a null parrot
  // returns earlier.
  host.requestSave();
  return applied;
}

}  // namespace qwib
