// The fishing window's equipment shop: rods, baits, hooks and lures.
#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/browser/markup.h"
#include "game/fishing/aquarium_rules.h"
#include "game/fishing/fishing_purchases.h"
#include "game/fishing/fishing_state.h"
#include "game/fishing/rod_catalogue.h"
#include "game/fishing/tackle_rules.h"
#include "game/i18n/localization.h"
#include "game/ui/fishing_window/fishing_window.h"
#include "game/ui/fishing_window/fishing_window_host.h"

namespace qwib {
namespace {

constexpr std::pair<const char*, const char*> kEquipTabs[] = {
    {"rods", "fishingWindow.catRods"}, {"bait", "fishingWindow.catBait"}, {"hooks", "fishingWindow.catHooks"},
    {"lures", "fishingWindow.catLures"}};

std::string equipFormat(std::string_view key, TextValues values) { return formatText(key, values).text; }

bool equipHas(const std::vector<std::string>& list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// The tackle rules take one flat context, so the saved state and the window's facts are merged
// here. Bait stock is not part of it, which is why renderTackleDetails judges bait by baitCount
// and uses this context for hooks and lures.
TackleUnlockContext equipContext(const FishingState& f, const FishingWindowFacts& facts) {
  TackleUnlockContext c;
  c.evolutionCount = facts.evolutionCount;
  c.unlockedHooks = f.unlockedHooks;
  c.unlockedLures = f.unlockedLures;
  c.ownedRods = f.ownedRods;
  c.fishingLevel = f.level;
  c.aquariumUnlocked = facts.aquariumUnlocked;
  c.fishMarketUnlocked = facts.fishMarketUnlocked;
  return c;
}

// Clicks reach FishingWindow::onClick through data-action and data-id, so an action without the
// "fishing-" prefix would be ignored there. The disabled attribute is written just when needed,
// since in HTML its mere presence disables a button, whatever its value.
void equipButton(MarkupBuilder& b, std::string_view action, std::string_view id, std::string_view cls,
                 std::string_view label, bool disabled = false) {
  b.open("button").attr("type", "button").attr("class", "qwib-btn " + std::string(cls)).attr("data-action", action);
  b.attr("data-id", id);
  if (disabled) b.attr("disabled");
  b.text(label).close();
}

}  // namespace

// Lists the current category, and nothing on the rods tab. A value other than "hooks" or "lures"
// falls through to bait. The grid, the selection repair in writeEquipmentView and the click
// handler share this list, so a tackle click works on an item the tab holds at that moment.
std::vector<const TackleDefinition*> FishingWindow::tackleItems() {
  if (equipmentTab_ == "rods") return {};
  const TackleKind kind = equipmentTab_ == "hooks" ? TackleKind::hook
                          : equipmentTab_ == "lures" ? TackleKind::lure
                                                     : TackleKind::consumable;
  return listTackleByKind(kind, host_.facts().fishMarketUnlocked);
}

// index must be the rod's own position in ROD_CATALOGUE, because every rod before it has to be
// owned. The ownership test comes first, so an owned rod stays unlocked even when the evolution
// count is below its requirement. Without a game state nothing counts as locked.
bool FishingWindow::rodLocked(const RodDefinition& rod, size_t index) {
  const FishingState* f = host_.fishing();
  if (!f || equipHas(f->ownedRods, rod.id)) return false;
  if (host_.facts().evolutionCount < rod.evolutionRequired) return true;
  // Gaps count: with rods 0 and 2 owned, rod 1 passes this loop because rod 0 is there, while rod
  // 3 stays locked until rod 1 is bought.
  for (size_t i = 0; i < index; ++i)
    if (!equipHas(f->ownedRods, ROD_CATALOGUE[i].id)) return true;
  return false;
}

// Compares each price line with the fish held and stops at the first shortfall; an empty price
// passes. Ownership and locks are not looked at, so the callers test those first.
bool FishingWindow::rodAffordable(const RodDefinition& rod) {
  const FishHoldings& holdings = host_.holdings();
  for (const FishPrice& p : rod.price())
    if (holdings.fishCount(p.fishId) < p.count) return false;
  return true;
}

// Repairs the selection before rendering, because the grid highlights it and the details panel
// looks it up.
void FishingWindow::writeEquipmentView() {
  const FishingState* f = host_.fishing();
  if (selectedRodId_.empty() || !findRodExact(selectedRodId_)) selectedRodId_ = f ? f->equippedRodId : ROD_CATALOGUE[0].id;
  // The equipped id comes from the saved state and may not be in the catalogue either, so the
  // fallback is checked again before renderRodDetails relies on it.
  if (!findRodExact(selectedRodId_)) selectedRodId_ = ROD_CATALOGUE[0].id;
  // selectedBaitId_ serves baits, hooks and lures alike. Going from bait to hooks leaves a bait id
  // that the new list does not hold, so the selection jumps to the first hook; an empty list
  // clears it.
  if (tab_ == "tackle") {
    const std::vector<const TackleDefinition*> items = tackleItems();
    const bool shown = std::any_of(items.begin(), items.end(), [&](const TackleDefinition* t) { return selectedBaitId_ == t->id; });
    if (!shown) selectedBaitId_ = items.empty() ? "" : items.front()->id;
  }
  writePart(kEquipBarId, renderEquipBar());
  // tab_ just separates rods from tackle; equipmentTab_ holds the exact category. Code that
  // changes one has to keep the other in step, or the bar would highlight a category that the grid
  // does not show.
  writePart(kEquipGridId, tab_ == "rods" ? renderRodGrid() : renderTackleGrid());
  writePart(kEquipDetailsId, tab_ == "rods" ? renderRodDetails() : renderTackleDetails());
}

Markup FishingWindow::renderEquipBar() {
  MarkupBuilder b;
  for (const auto& [tab, key] : kEquipTabs) {
    b.open("button").attr("type", "button").attr("data-action", "fishing-equip-tab").attr("data-tab", tab);
    b.attr("class", equipmentTab_ == tab ? "fishing-equip-cat is-active" : "fishing-equip-cat");
    b.text(translateText(key)).close();
  }
  const FishingState* f = host_.fishing();
  const RodDefinition* next = f ? getNextRodUnlockTarget(f->ownedRods) : nullptr;
  if (tab_ == "rods" && next) {
    // Pinned is the default: the state records the rod that was unpinned, not the one that is
    // pinned. If rod B was unpinned and is then bought, the next target C differs from the stored
    // id and shows as pinned.
    const bool pinned = !f->unpinnedNextRodId.is(next->id);
    const std::string name = translateText(rodNameKey(next->id));
    b.open("button").attr("type", "button").attr("data-action", "fishing-pin").attr("data-id", next->id);
    b.attr("class", pinned ? "fishing-equip-pin is-pinned" : "fishing-equip-pin");
    b.attr("title", equipFormat(pinned ? "fishingWindow.unpinTitle" : "fishingWindow.pinTitle", {{"name", name}}));
    b.text(translateText(pinned ? "fishingWindow.pinned" : "fishingWindow.pinNext")).close();
  }
  return b.build();
}

Markup FishingWindow::renderRodGrid() {
  MarkupBuilder b;
  const FishingState* f = host_.fishing();
  for (size_t i = 0; i < ROD_COUNT; ++i) {
    const RodDefinition& rod = ROD_CATALOGUE[i];
    const bool owned = f && equipHas(f->ownedRods, rod.id);
    const bool locked = rodLocked(rod, i);
    // Affordable here means buyable right now: neither owned nor locked, and the price is covered.
    // It drives both the highlight and the buy badge.
    const bool affordable = !owned && !locked && rodAffordable(rod);
    std::string cls = "qwib-inventory-slot fishing-rod-tile";
    if (locked) cls += " is-locked";
    if (f && f->equippedRodId == rod.id) cls += " is-equipped";
    if (affordable) cls += " is-affordable";
    // Locked rods fade too, since a locked rod is not affordable by the test above. Owned rods
    // keep their full look.
    if (!owned && !affordable) cls += " is-faded";
    if (selectedRodId_ == rod.id) cls += " is-selected";
    b.open("div").attr("class", cls).attr("data-action", "fishing-rod").attr("data-id", rod.id);
    b.element("span", translateText(rodNameKey(rod.id)));
    b.open("span").attr("class", "fishing-rod-tile__tier").text(js::numberToString(rod.tier)).close();
    if (locked) b.open("span").attr("class", "fishing-tile-overlay").text(translateText("fishing.rodLocked")).close();
    if (affordable) b.open("span").attr("class", "fishing-tile-badge").text(translateText("fishingWindow.buy")).close();
    b.close();
  }
  return b.build();
}

Markup FishingWindow::renderRodDetails() {
  MarkupBuilder b;
  const RodDefinition& rod = findRod(selectedRodId_);
  const size_t index = rodIndex(rod.id);
  const FishingState* f = host_.fishing();
  const bool owned = f && equipHas(f->ownedRods, rod.id);
  const bool equipped = f && f->equippedRodId == rod.id;
  b.open("div").attr("class", "fishing-details__name").text(translateText(rodNameKey(rod.id))).close();
  if (owned) b.element("div", translateText(equipped ? "fishingWindow.equipped" : "fishingWindow.owned"));
  b.element("div", equipFormat("fishingWindow.tier", {{"tier", js::numberToString(rod.tier)}}));
  b.open("div").attr("class", "fishing-details__desc").text(translateText(rodDescriptionKey(rod.id))).close();
  b.element("div", translateText("fishingWindow.catchPool"));
  b.element("div", equipFormat("fishingWindow.bridgeTier", {{"tier", js::numberToString(rod.tier + 1)}}));
  if (host_.facts().expeditionsUnlocked) {
    std::string rarity;
    // The last match wins, so the line names the highest rarity index whose required tier the rod
    // reaches. If the table began 0, 2, 4, a rod of tier 3 would get the second rarity. With no
    // match the string stays empty and the line is left out.
    for (size_t r = 0; r < FISH_RARITY_COUNT; ++r)
      if (EXPEDITION_ROD_TIER_BY_RARITY[r] <= rod.tier) rarity = fishRarityId(static_cast<FishRarity>(r));
    if (!rarity.empty())
      b.element("div", equipFormat("fishingWindow.expeditionUpTo", {{"rarity", translateText(rarityLabelKey(rarity))}}));
  }
  // These two lines show the best values across the selected rod and the owned ones, not the
  // selected rod's own. speedBonus is a factor where lower is faster, hence min there and max for
  // moneta. The two may come from different rods.
  double fastest = rod.speedBonus;
  int moneta = rod.monetaPerCatch;
  if (f)
    for (const std::string& id : f->ownedRods)
      if (const RodDefinition* o = findRodExact(id)) {
        // With 0.9 on the selected rod and 0.8 on an owned one, fastest becomes 0.8 and the
        // cooldown line reads 20 percent. Owned ids that the catalogue does not know are skipped.
        fastest = std::min(fastest, o->speedBonus);
        moneta = std::max(moneta, o->monetaPerCatch);
      }
  // Rounding hides floating-point noise: 1 - 0.8 is slightly under 0.2 in a double, and would
  // otherwise print as a long fraction instead of 20.
  const double minus = js::mathRound(100 * (1 - fastest));
  b.element("div", equipFormat("fishingWindow.cooldownLine", {{"percent", js::numberToString(minus)}}));
  b.element("div", equipFormat("fishingWindow.monetaLine", {{"amount", host_.formatNum(moneta)}}));
  if (!owned && !rod.isFree()) {
    b.open("ul").attr("class", "fishing-price");
    for (const FishPrice& p : rod.price()) {
      const FishSpecies* species = findFishSpecies(p.fishId);
      const bool covered = host_.holdings().fishCount(p.fishId) >= p.count;
      b.open("li").attr("class", covered ? "fishing-price__item is-covered" : "fishing-price__item");
      // Each fish in the price is a button of its own, which onClick turns into a jump to that
      // species' fishdex entry.
      b.open("button").attr("type", "button").attr("class", "fishing-price__link").attr("data-action", "fishing-price-fish");
      b.attr("data-id", p.fishId);
      // Reads as held/needed, so holding 3 of 10 gives "3/10" and the name. A fish id without a
      // species entry is shown as the raw id.
      b.text(host_.formatNum(host_.holdings().fishCount(p.fishId)) + "/" + host_.formatNum(p.count) + " " +
             (species ? fishName(*species) : std::string(p.fishId)));
      b.close().close();
    }
    b.close();
  }
  std::string label;
  bool disabled = false;
  // The order of this chain decides the wording: the states of an owned rod come first, then the
  // reasons against buying, and the price last.
  if (equipped) {
    label = translateText("fishingWindow.equipped");
    disabled = true;
  } else if (owned) {
    label = translateText("fishingWindow.equip");
  } else if (host_.facts().evolutionCount < rod.evolutionRequired) {
    label = translateText("fishing.rodLocked");
    disabled = true;
  } else if (rodLocked(rod, index)) {
    // rodLocked is also true for a missing evolution, but the branch above has already taken that
    // case. What remains here is an earlier rod not yet owned, so this message fits.
    label = translateText("fishing.buyPreviousRodsFirst");
    disabled = true;
  } else if (rodAffordable(rod)) {
    label = translateText("fishingWindow.buy");
  } else {
    label = translateText("fishingWindow.notEnough");
    disabled = true;
  }
  equipButton(b, "fishing-rod-act", rod.id, "fishing-details__action", label, disabled);
  return b.build();
}

Markup FishingWindow::renderTackleGrid() {
  MarkupBuilder b;
  const FishingState* f = host_.fishing();
  const FishingWindowFacts facts = host_.facts();
  for (const TackleDefinition* item : tackleItems()) {
    // A returned requirement means the item is still locked. Without a game state there is nothing
    // to test against and no tile is marked locked.
    const bool locked = f && getTackleUnlockRequirement(*item, equipContext(*f, facts)).has_value();
    std::string cls = "qwib-inventory-slot fishing-tackle-tile";
    if (locked) cls += " is-locked";
    if (item->shiny) cls += " is-shiny";
    if (selectedBaitId_ == item->id) cls += " is-selected";
    // One test covers all three slots, so the tile code does not depend on which category is open.
    if (f && (f->equippedBaitId == item->id || f->equippedHookId == item->id || f->equippedLureId == item->id))
      cls += " is-equipped";
    b.open("div").attr("class", cls).attr("data-action", "fishing-tackle").attr("data-id", item->id);
    // targetType is a C string, and the dereference looks at its first character. A bait with an
    // empty type gets no coloured border, and its details show "-" as the type.
    if (item->isBait() && *item->targetType) b.attr("style", "border-color:" + std::string(fishTypeColor(item->targetType)));
    b.open("span").attr("class", "fishing-tackle-tile__name");
    if (item->shiny) b.attr("style", "filter:" + aquariumShinyTintFilter(item->id));
    b.text(translateText(tackleNameKey(item->id))).close();
    if (item->isBait() && f) b.open("span").attr("class", "fishing-tackle-tile__count").text("x" + host_.formatNum(baitCount(*f, item->id))).close();
    if (item->shiny) b.open("span").attr("class", "fishing-tile-badge fishing-tile-badge--shiny").text(translateText("fishingWindow.shiny")).close();
    if (locked) b.open("span").attr("class", "fishing-tile-overlay").text(translateText("fishing.rodLocked")).close();
    b.close();
  }
  return b.build();
}

Markup FishingWindow::renderTackleDetails() {
  MarkupBuilder b;
  const TackleDefinition* item = findTackle(selectedBaitId_);
  const FishingState* f = host_.fishing();
  // Returning empty markup blanks the panel, so details of an earlier selection do not linger when
  // the category has no item to show.
  if (!item || !f) return b.build();
  const FishingWindowFacts facts = host_.facts();
  const TackleUnlockContext context = equipContext(*f, facts);
  const std::optional<TackleRequirement> requirement = getTackleUnlockRequirement(*item, context);
  // Bait counts as owned while at least one is in stock, and it can run out again. Hooks and lures
  // have no stock and are judged by the unlock context.
  const bool owned = item->isBait() ? baitCount(*f, item->id) > 0 : isTackleOwned(*item, context);
  const bool equipped = f->equippedBaitId == item->id || f->equippedHookId == item->id || f->equippedLureId == item->id;
  b.open("div").attr("class", "fishing-details__name").text(translateText(tackleNameKey(item->id))).close();
  if (requirement)
    b.open("div").attr("class", "fishing-details__requirement").text(requirement->text()).close();
  else if (equipped)
    b.element("div", translateText("fishingWindow.equipped"));
  else if (item->isBait())
    b.element("div", equipFormat("fishingWindow.ownedStock", {{"count", host_.formatNum(baitCount(*f, item->id))}}));
  else
    b.element("div", translateText(owned ? "fishingWindow.owned" : "fishingWindow.notOwned"));
  b.open("div").attr("class", "fishing-details__desc").text(translateText(tackleDescriptionKey(item->id))).close();
  if (item->isBait()) {
    const std::string type = *item->targetType ? fishTypeLabel(item->targetType) : std::string("-");
    if (item->shiny)
      b.element("div", equipFormat("fishingWindow.shinyBoost", {{"mult", js::numberToString(item->effectValue)}, {"type", type}}));
    else
      b.element("div", equipFormat("fishingWindow.onlyCatches", {{"type", type}}));
  } else {
    b.element("div", translateText(fishingStrategyKey(*item)));
  }
  // The chosen quantity applies to bait; a hook or lure is bought singly. The price list
  // multiplies by it, so a price of 5 at quantity 10 reads 50.
  const double quantity = item->isBait() ? baitQuantity_ : 1;
  // Bait keeps its price list even when in stock because it can be bought again. Hooks and lures
  // lose theirs once owned.
  if (!(owned && !item->isBait())) {
    b.open("ul").attr("class", "fishing-price");
    for (const TacklePrice& p : item->price()) {
      const FishSpecies* species = p.fish ? findFishSpecies(p.id) : nullptr;
      const std::string name = species ? fishName(*species) : translateText("fishingWindow.currency." + std::string(p.id));
      b.element("li", host_.formatNum(p.count * quantity) + " " + name);
    }
    b.close();
  }
  // A locked item still shows its description and, if not owned, its price, but gets no buttons.
  // Leaving before the actions div is opened keeps the markup balanced.
  if (requirement) return b.build();
  b.open("div").attr("class", "fishing-details__actions");
  if (item->isBait()) {
    equipButton(b, "fishing-quantity", item->id, "fishing-quantity", "x" + host_.formatNum(quantity));
    // Affordable means the whole chosen quantity can be paid for: enough for 9 baits does not
    // highlight a purchase of 10. It changes the class alone; the button stays enabled and
    // buyTackle reports the outcome.
    const bool affordable = getMaxAffordableBait(*item, host_.holdings()) >= quantity;
    equipButton(b, "fishing-buy", item->id, affordable ? "fishing-buy is-affordable" : "fishing-buy",
                translateText("fishingWindow.buy"));
    if (owned)
      equipButton(b, "fishing-equip", item->id, "fishing-equip",
                  translateText(equipped ? "fishingWindow.equipped" : "fishingWindow.equip"));
  } else if (!owned) {
    equipButton(b, "fishing-buy", item->id, "fishing-buy", translateText("fishingWindow.buy"));
  } else {
    // The button stays clickable while the item is equipped, unlike the one for rods, because its
    // action is a toggle.
    equipButton(b, "fishing-equip", item->id, "fishing-equip",
                translateText(equipped ? "fishingWindow.equipped" : "fishingWindow.equip"));
  }
  b.close();
  return b.build();
}

}  // namespace qwib
