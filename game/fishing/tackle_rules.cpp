/*
 * Works out what a player must still do to get a piece of tackle, which lure may be used, which
 * rod to aim for and how many baits the holdings cover. getTackleUnlockRequirement is the core: it
 * reports one unmet condition as a TackleRequirement, whose text() becomes a translated sentence,
 * while getUsableLureId takes the same result as a refusal. The functions keep no state between
 * calls; they read the context or holdings passed in and the constant catalogues, and the item and
 * rod pointers they return point into those catalogues.
 */
#include "game/fishing/tackle_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/i18n/localization.h"

namespace qwib {
namespace {

bool listed(std::span<const std::string> ids, std::string_view id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A held amount as a finite non-negative number.
double clampedAmount(double value) {
  // NaN needs its own test: it fails value <= 0, and std::min would hand it back unchanged.
  if (std::isnan(value) || value <= 0) return 0;
  return std::min(value, std::numeric_limits<double>::max());
}

}  // namespace

std::string_view TackleRequirement::id() const {
  switch (kind) {
    case TackleRequirementKind::previousHook:
      return "previous-hook";
    case TackleRequirementKind::evolution:
      return "evolution";
    case TackleRequirementKind::rodTier:
      return "rod-tier";
    case TackleRequirementKind::fishingLevel:
      return "fishing-level";
    case TackleRequirementKind::aquarium:
      // Leaves the switch so that the return below it covers this kind and the function ends with
      // a value on each path.
      break;
  }
  return "aquarium";
}

std::string_view TackleRequirement::textKey() const {
  switch (kind) {
    case TackleRequirementKind::previousHook:
      return "fishing.requiresPreviousHook";
    case TackleRequirementKind::evolution:
      return "fishing.requiresEvolution";
    case TackleRequirementKind::rodTier:
      return "fishing.requiresRodTier";
    case TackleRequirementKind::fishingLevel:
      return "fishing.requiresFishingLevel";
    case TackleRequirementKind::aquarium:
      break;
  }
  return "fishing.requiresAquarium";
}

std::string TackleRequirement::text() const {
  if (kind == TackleRequirementKind::previousHook) {
    const TackleDefinition* hook = findTackle(hookId);
    std::string name = translateText(tackleNameKey(hookId));
    // translateText answers the key itself when there is no text, so equality means untranslated.
    // The catalogue's English name comes next, then the raw id.
    if (name == tackleNameKey(hookId)) name = hook ? hook->name : hookId;
    return formatText(textKey(), {{"hook", name}}).text;
  }
  // The number needs a named string because formatText takes views, not copies.
  const std::string n = std::to_string(value);
  return formatText(textKey(), {{"n", n}}).text;
}

bool isTackleOwned(const TackleDefinition& item, const TackleUnlockContext& context) {
  return listed(context.unlockedHooks, item.id) || listed(context.unlockedLures, item.id);
}

int highestOwnedRodTier(std::span<const std::string> ownedRods) {
  int tier = 0;
  for (const std::string& id : ownedRods)
    if (const RodDefinition* rod = findRodExact(id)) tier = std::max(tier, rod->tier);
  return tier;
}

std::optional<TackleRequirement> getTackleUnlockRequirement(const TackleDefinition& item,
                                                            const TackleUnlockContext& context) {
  if (item.isHook()) {
    // Tested first, so a bought hook stays available even if the conditions below would now fail.
    if (isTackleOwned(item, context)) return std::nullopt;
    if (item.requiredHookId[0] != '\0' && !listed(context.unlockedHooks, item.requiredHookId) &&
        !listed(context.unlockedLures, item.requiredHookId))
      return TackleRequirement{TackleRequirementKind::previousHook, 0, item.requiredHookId};
    // The value carried is the target, not the gap: with 3 required and 2 reached, the text asks
    // for 3.
    if (item.evolutionRequired > context.evolutionCount)
      return TackleRequirement{TackleRequirementKind::evolution, item.evolutionRequired};
    if (item.rodTierRequired > highestOwnedRodTier(context.ownedRods))
      return TackleRequirement{TackleRequirementKind::rodTier, item.rodTierRequired};
    if (item.fishingLevelRequired > context.fishingLevel)
      return TackleRequirement{TackleRequirementKind::fishingLevel, item.fishingLevelRequired};
    return std::nullopt;
  }
  // Baits and lures come here. Being owned does not excuse a lure from these two checks.
  if (item.aquariumRequired && !context.aquariumUnlocked) return TackleRequirement{TackleRequirementKind::aquarium};
  if (item.evolutionRequired > context.evolutionCount)
    return TackleRequirement{TackleRequirementKind::evolution, item.evolutionRequired};
  return std::nullopt;
}

std::vector<const TackleDefinition*> listTackleByKind(TackleKind kind, bool fishMarketUnlocked) {
  std::vector<const TackleDefinition*> out;
  for (const TackleDefinition& item : TACKLE_CATALOGUE)
    if (item.kind == kind && (!item.shiny || fishMarketUnlocked)) out.push_back(&item);
  // The sort must be stable to keep list order on ties: evolutions 2, 0, 2 become 0, 2, 2 with the
  // first 2 still ahead.
  std::stable_sort(out.begin(), out.end(), [](const TackleDefinition* a, const TackleDefinition* b) {
    return a->evolutionRequired < b->evolutionRequired;
  });
  return out;
}

std::optional<std::string_view> getUsableLureId(std::string_view id, const TackleUnlockContext& context) {
  const TackleDefinition* item = findTackle(id);
  if (!item || !item->isLure() || getTackleUnlockRequirement(*item, context)) return std::nullopt;
  // Returns the catalogue's own id, which outlives the string the caller passed in.
  return std::string_view(item->id);
}

const RodDefinition* getNextRodUnlockTarget(std::span<const std::string> ownedRodIds) {
  const RodDefinition* best = nullptr;
  for (const RodDefinition& rod : ROD_CATALOGUE) {
    if (rod.isFree() || listed(ownedRodIds, rod.id)) continue;
    // Strictly less, so the earlier rod wins a tie: tiers 3, 2, 2 give the first 2.
    if (!best || rod.tier < best->tier) best = &rod;
  }
  return best;
}

double getMaxAffordableBait(const TackleDefinition& item, const FishHoldings& holdings) {
  if (item.costCount == 0) return 0;
  // Infinity marks that no entry has set a limit yet. clampedAmount turns an infinite holding into
  // the largest finite double, so the two cannot be confused.
  double most = std::numeric_limits<double>::infinity();
  for (const TacklePrice& entry : item.price()) {
    // Skipping these entries also avoids a division by zero.
    if (entry.count <= 0) continue;
    const double available =
        clampedAmount(entry.fish ? holdings.fishCount(entry.id) : holdings.currencyAmount(entry.id));
    // 25 held at 10 apiece gives floor(2.5) = 2.
    most = std::min(most, std::floor(available / entry.count));
  }
  // Still infinite when no entry had a positive count; that answers 0, not an unlimited number.
  return std::isinf(most) ? 0 : most;
}

}  // namespace qwib
