/*
 * Draws the parrot forge window and hands its clicks to ParrotForge, which also holds the infusion
 * choice and the fusion slots. A refresh renders the whole window to markup and writes it only if
 * the text differs from shown_. Clicks change a field or call the forge, and most end in
 * refreshIfOpen(). While the batch slider is held, a refresh is merely noted and runs at the
 * release. A forge effect is taken over once, drawn with one write and dropped at the next change.
 */
#include "game/ui/parrot_forge/parrot_forge_ui.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "game/base/amounts.h"
#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/markup.h"
#include "game/data/artifact_catalogue.h"
#include "game/i18n/localization.h"
#include "game/parrot/artifact_loot.h"
#include "game/parrot/parrot_forge.h"
#include "game/parrot/parrot_inventory.h"
#include "game/parrot/parrot_state.h"
#include "game/parrot/parrot_texts.h"
#include "game/ui/parrot_menu/parrot_item_markup.h"
#include "game/ui/windows/window_drag.h"

namespace qwib {
namespace {

// Runs parallel to kForgeTabKeys: renderTabs() uses one index for both, so a new tab goes to the
// same place in each.
constexpr std::string_view kForgeTabs[] = {"body", "infusion", "fusion", "auto"};
constexpr std::string_view kForgeTabKeys[] = {"misc.forgeTabBody", "misc.forgeTabInfusion", "misc.forgeTabFusion",
                                              "misc.forgeTabAuto"};
// Apart from "all", which switches the filter off, these are compared with a definition's rarity
// as they stand.
constexpr std::string_view kForgeGridRarities[] = {"all", "common", "uncommon", "rare", "epic", "legendary", "mythic"};
constexpr std::string_view kForgeStatuses[] = {"all", "equipped", "bag", "locked"};
constexpr std::string_view kForgeTypes[] = {"all", "damage", "survivability", "utility", "scaling"};

std::string forgeUiText(std::string_view key, TextValues values = {}) { return formatText(key, values).text; }
std::string forgeUiAmount(double value) { return formatNumber(value); }
// Two decimals are kept even when they are zeros: 1.5 gives `x1.50`.
std::string forgeUiMultiplier(double value) { return "x" + js::toFixed(value, 2); }

// Returns a reference into the parrot's state, not a copy. The aura case leaves the switch and
// shares the return at the end, which also gives the compiler a result for every path.
const EquipmentUpgrade& forgeUiSlotRecord(const ParrotState& parrot, EquipmentSlot slot) {
  switch (slot) {
    case EquipmentSlot::Beak: return parrot.equipmentUpgrades.beak;
    case EquipmentSlot::Armor: return parrot.equipmentUpgrades.armor;
    case EquipmentSlot::Aura: break;
  }
  return parrot.equipmentUpgrades.aura;
}

// "10 AURA", "1 UNCOMMON AURA", "3 GOLD ORE": the aura word stands for the Spirit Aura's name.
std::string forgeUiCostText(const EquipmentNextAction& next) {
  // A part with no cost is left out, so the text is empty when neither aura nor gold is charged.
  std::vector<std::string> parts;
  if (next.cost > 0 && !next.auraId.empty()) {
    static constexpr std::string_view kTierRarities[] = {"common", "uncommon", "rare", "epic", "legendary", "mythic"};
    // The result indexes the table above, so the table needs an entry for each tier that can come
    // back. Tier 0 and an id without a tier get the bare word.
    const auto tier = auraTierIndex(next.auraId);
    std::string word = forgeUiText("misc.forgeAuraWord");
    if (tier && *tier > 0) word = ParrotForge::rarityLabel(kTierRarities[*tier]) + " " + word;
    parts.push_back(forgeUiAmount(next.cost) + " " + word);
  }
  if (next.goldCost > 0) parts.push_back(forgeUiAmount(next.goldCost) + " " + forgeUiText("misc.forgeGoldOreUpper"));
  std::string out;
  // With both costs this gives, for example, `10 AURA + 3 GOLD ORE`.
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? " + " : "") + parts[i];
  return out;
}

// The action has to begin with `forge-`, or onClick() ignores the button.
void forgeUiButton(MarkupBuilder& b, std::string_view action, std::string_view cls, std::string_view label,
                   bool disabled) {
  b.open("button").attr("type", "button").attr("class", "qwib-btn " + std::string(cls)).attr("data-action", action);
  if (disabled) b.attr("disabled");
  b.text(label).close();
}

// One item cell of the forge's grids; never the gear grid's action, so a click here equips nothing.
void forgeUiItemCell(MarkupBuilder& b, const ParrotItem& item, std::string_view action, bool selected, bool equipped,
                     const std::string& hint = {}) {
  // An item without a definition is still drawn: as common, and with initials in place of an icon.
  const ArtifactDefinition* record = parrotItemDefinition(item);
  const std::string_view rarity = record ? record->rarity : "common";
  std::string cls = "parrot-forge-cell rarity-" + std::string(rarity);
  if (selected) cls += " is-selected";
  b.open("button").attr("type", "button").attr("class", cls).attr("data-action", action);
  // The id is what the click handlers read back. An extra hint goes on a line of its own below the
  // item's tooltip.
  b.attr("data-item-id", item.instanceId)
      .attr("title", hint.empty() ? parrotItemTooltipText(item) : parrotItemTooltipText(item) + "\n" + hint);
  b.attr("style", "border-color: " + std::string(itemRarityColor(rarity)));
  // The icon call reports whether it drew something, so an icon it cannot draw falls back to the
  // initials too.
  if (!record || !appendParrotIconSpan(b, record->icon, "parrot-forge-icon")) {
    b.open("span").attr("class", "parrot-forge-initials").attr("style", "color: " + std::string(itemRarityColor(rarity)));
    b.text(parrotItemInitials(parrotItemDisplayName(item))).close();
  }
  if (equipped) b.open("span").attr("class", "parrot-forge-badge-e").text("E").close();
  if (item.countOrOne() > 1)
    b.open("span").attr("class", "parrot-forge-badge-count").text(forgeUiAmount(item.countOrOne())).close();
  if (item.infusion() > 0)
    b.open("span").attr("class", "parrot-forge-badge-infusion").text("+" + js::numberToString(item.infusion())).close();
  b.close();
}

}  // namespace

// The DOM pointer is dereferenced here, so it must be set before the window object is made.
// Browser and forge are held by reference and must outlive it.
ParrotForgeUI::ParrotForgeUI(Browser& browser, ParrotForge& forge, ParrotForgeUIHost host)
    : browser_(browser), dom_(*browser.dom), forge_(forge), host_(std::move(host)) {}

// Ends the callbacks that hold `this`. Taking the window off the page is left to close().
ParrotForgeUI::~ParrotForgeUI() { unlisten(); }

// The page itself is the record of whether the window is open; no flag has to be kept in step.
bool ParrotForgeUI::isOpen() { return dom_.exists(kWindowId); }

// Returns false without a parrot, while the forge is locked, or if the element cannot be made. On
// a window that is already open it changes the tab and refreshes, with no second element and no
// second set of listeners.
bool ParrotForgeUI::open(std::string_view tab, bool /*tutorial*/) {
  if (!host_.parrot || !host_.parrot() || !host_.forgeUnlocked || !host_.forgeUnlocked()) return false;
  const bool milestone = host_.milestoneUnlocked && host_.milestoneUnlocked();
  const bool known = std::find(std::begin(kForgeTabs), std::end(kForgeTabs), tab) != std::end(kForgeTabs);
  // An unknown name, or a tab other than `body` before the milestone, opens `body` without a
  // message; switchTab() refuses instead.
  activeTab_ = known && (tab == "body" || milestone) ? std::string(tab) : "body";
  if (!isOpen()) {
    if (!dom_.createElement(host_.parentId, "div", kWindowId)) return false;
    dom_.setAttribute(kWindowId, "class", "parrot-forge-window");
    // The new element is blank. An old text left here could equal the first render, and
    // refreshIfOpen() would then skip the write.
    shown_.clear();
    listen();
    if (browser_.windows) {
      DragOptions options;
      options.ignoreSelector = "button, input, [data-no-drag=\"true\"]";
      // The header is drawn by the refresh below and replaced by later ones, so the drag is given
      // ids and not elements.
      drag_ = std::make_unique<WindowDrag>(browser_, std::string(kHeaderId), std::string(kWindowId), options);
    }
  }
  refreshIfOpen();
  if (host_.bringToFront) host_.bringToFront(kWindowId);
  if (host_.forceCurrencyHud) host_.forceCurrencyHud();
  return true;
}

void ParrotForgeUI::close() {
  // A window closed with the slider held would otherwise reopen blank, since refreshIfOpen() would
  // just note the refresh and wait.
  sliderHeld_ = refreshHeld_ = false;
  drag_.reset();
  unlisten();
  dom_.removeElement(kWindowId);
  shown_.clear();
  if (host_.forceCurrencyHud) host_.forceCurrencyHud();
}

// The one place that writes the whole window. It can be called at will: a closed window, a held
// slider or unchanged markup each end it early.
void ParrotForgeUI::refreshIfOpen() {
  if (!isOpen()) return;
  if (sliderHeld_) {
    // A flag is enough, as one redraw at the release covers any number of requests.
    refreshHeld_ = true;
    return;
  }
  takePendingFx();
  Markup markup = render();
  // Equal text is not written again, which leaves focus, hover and a running effect alone.
  if (markup.html() == shown_) return;
  // The effect was part of the last write and something else has changed since. It is dropped and
  // the markup rendered again without it, because newly written elements would play it a second
  // time.
  if (fxShown_) {
    fx_ = ForgeFx::None;
    fxShown_ = false;
    markup = render();
  }
  dom_.setMarkup(kWindowId, markup);
  shown_ = markup.html();
  // Notes that the effect has now been drawn, so the next differing refresh removes it.
  fxShown_ = fx_ != ForgeFx::None;
}

// Moves one effect from the forge to the window: an equipment upgrade wins over an infusion, and
// an infusion over a fusion. All three requests are then cleared, so a lesser one that waited at
// the same time is dropped, not queued.
void ParrotForgeUI::takePendingFx() {
  if (forge_.pendingEquipmentUpgradeFxSlot) {
    fx_ = ForgeFx::Upgrade;
    fxSlot_ = forge_.pendingEquipmentUpgradeFxSlot;
  } else if (forge_.pendingForgeInfuseFx) {
    fx_ = ForgeFx::Infuse;
  } else if (forge_.pendingForgeFusionFx) {
    fx_ = ForgeFx::Fusion;
  } else {
    return;
  }
  forge_.pendingEquipmentUpgradeFxSlot.reset();
  forge_.pendingForgeInfuseFx.reset();
  forge_.pendingForgeFusionFx.reset();
  // Marks the effect as not yet drawn; otherwise refreshIfOpen() would throw it away before its
  // first write.
  fxShown_ = false;
}

// A strip of the forge's effect sheet, played once by the style sheet.
void ParrotForgeUI::appendFx(MarkupBuilder& b, ForgeFx fx) const {
  // Each caller names the effect that belongs at its place, and only the one currently held is
  // drawn.
  if (fx == ForgeFx::None || fx != fx_) return;
  // One row per effect, 32 pixels high: an upgrade starts at 0, an infusion at -32px, a fusion at
  // -64px.
  const int row = fx == ForgeFx::Upgrade ? 0 : fx == ForgeFx::Infuse ? 1 : 2;
  b.open("span").attr("class", "parrot-forge-fx").attr("aria-hidden", "true");
  b.attr("style", "background-image:url('assets/sprites/parrot-forge-fx.png');background-position-y:-" +
                      std::to_string(row * 32) + "px");
  b.close();
}

// An unknown name fails silently, a locked tab fails with a message. Choosing the tab that is
// already active succeeds and at most refreshes.
bool ParrotForgeUI::switchTab(std::string_view tab) {
  if (std::find(std::begin(kForgeTabs), std::end(kForgeTabs), tab) == std::end(kForgeTabs)) return false;
  if (tab != "body" && !(host_.milestoneUnlocked && host_.milestoneUnlocked())) {
    if (host_.showMessage) host_.showMessage(forgeUiText("misc.forgeMilestoneRequired"), FORGE_COLOR_REFUSED);
    return false;
  }
  activeTab_ = std::string(tab);
  refreshIfOpen();
  return true;
}

void ParrotForgeUI::selectInfusionArtifact(std::string_view instanceId) {
  // Stored without a check: renderInfusion() shows the prompt to choose an artifact when the id
  // leads to nothing.
  forge_.selectedInfuseArtifactInstanceId = std::string(instanceId);
  refreshIfOpen();
}

// Refreshes whether or not the forge accepted the change, and passes the forge's answer on.
bool ParrotForgeUI::toggleFusionArtifact(std::string_view instanceId) {
  const bool changed = forge_.toggleFusionArtifact(instanceId);
  refreshIfOpen();
  return changed;
}

// Gives the complete markup and writes nothing to the page. It does touch state: drawing a tab can
// pick a material, limit the batch count, update the grid's order and empty fusion slots, so a
// following click works with the values that were drawn.
Markup ParrotForgeUI::render() {
  MarkupBuilder b;
  const bool milestone = host_.milestoneUnlocked && host_.milestoneUnlocked();
  b.open("div").attr("class", "parrot-forge-header").attr("id", kHeaderId);
  b.open("span").attr("class", "parrot-forge-title").text(forgeUiText("misc.forgeTitle")).close();
  // The "?" replays the forge tutorial, which is not built yet: it stays out until then.
  b.open("button").attr("type", "button").attr("class", "qwib-btn parrot-forge-close").attr("data-action", "forge-close");
  b.attr("title", forgeUiText("misc.forgeClose")).text("X").close();
  b.close();
  renderTabs(b, milestone);
  b.open("div").attr("class", "parrot-forge-content parrot-forge-tab-" + activeTab_);
  if (activeTab_ == "infusion")
    renderInfusion(b);
  else if (activeTab_ == "fusion")
    renderFusion(b);
  else if (activeTab_ == "auto")
    renderAuto(b);
  else
    renderBody(b);
  b.close();
  return b.build();
}

void ParrotForgeUI::renderTabs(MarkupBuilder& b, bool milestone) {
  const double current = host_.skillPointsSacrificed ? host_.skillPointsSacrificed() : 0;
  const double target = host_.milestoneThreshold ? host_.milestoneThreshold() : 0;
  // Shared by all locked tabs. With 30 of 100 points sacrificed it reports 70 missing; once the
  // target is passed, max() holds the number at 0.
  const std::string lockedTip =
      forgeUiText("misc.forgeMilestoneRequired") + "\n" +
      forgeUiText("misc.forgeTabLockedSacrifice",
                  {{"current", forgeUiAmount(current)}, {"target", forgeUiAmount(target)}}) +
      "\n" + forgeUiText("misc.forgeTabLockedMissing", {{"amount", forgeUiAmount(std::max(0.0, target - current))}});
  b.open("div").attr("class", "parrot-forge-tabs");
  for (size_t i = 0; i < std::size(kForgeTabs); ++i) {
    const bool locked = kForgeTabs[i] != "body" && !milestone;
    std::string cls = "qwib-btn parrot-forge-tab";
    if (activeTab_ == kForgeTabs[i]) cls += " is-active";
    if (locked) cls += " is-locked";
    b.open("button").attr("type", "button").attr("class", cls).attr("data-action", "forge-tab");
    b.attr("data-tab", kForgeTabs[i]);
    // Marked by `aria-disabled` and not by `disabled`: a disabled button gets no click, and
    // switchTab() could not answer with its message.
    if (locked) b.attr("title", lockedTip).attr("aria-disabled", "true");
    b.text(forgeUiText(kForgeTabKeys[i])).close();
  }
  b.close();
}

// True when every slot stands at the same wall: rarity index 3, top level, and a next step that
// asks for a mine area. A single slot elsewhere is enough for the normal cards. Below two on the
// reqwib counter, or without that callback, there is no hint.
bool ParrotForgeUI::showsMineHint() {
  const ParrotState* p = host_.parrot ? host_.parrot() : nullptr;
  if (!p || !host_.reqwibCount || host_.reqwibCount() < 2) return false;
  for (EquipmentSlot slot : EQUIPMENT_SLOTS) {
    const EquipmentNextAction next = forge_.getEquipmentUpgradeNextAction(slot);
    const EquipmentUpgrade& up = forgeUiSlotRecord(*p, slot);
    // Compares the normalised step and not the raw stored rarity and level, as the card does.
    const EquipmentStep step = normalizeEquipmentStep(up.rarity, up.level);
    if (step.rarityIndex != 3 || step.level != EQUIPMENT_MAX_LEVEL || !next.requiredMineArea) return false;
  }
  return true;
}

// Shows either the mine hint alone, or the cards and materials with a toolbar above them while the
// mine entrance is open.
void ParrotForgeUI::renderBody(MarkupBuilder& b) {
  if (showsMineHint()) {
    b.open("div").attr("class", "parrot-forge-mine-hint");
    const bool opened = host_.mineEntranceOpen && host_.mineEntranceOpen();
    b.element("p", forgeUiText(opened ? "misc.forgeMineHintCollapse" : "misc.forgeMineHint"));
    // A missing callback counts as permission; the button goes only when the callback is there and
    // says no.
    if (!host_.canTravelToDungeon || host_.canTravelToDungeon())
      forgeUiButton(b, "forge-travel", "parrot-forge-travel", forgeUiText("misc.forgeTravelDungeon"), false);
    b.close();
    return;
  }
  if (host_.mineEntranceOpen && host_.mineEntranceOpen()) {
    b.open("div").attr("class", "parrot-forge-toolbar");
    // Without a way to the mine the button is left out, but the gold ore beside it still shows.
    if (host_.travelToMine && (!host_.canTravelToDungeon || host_.canTravelToDungeon()))
      forgeUiButton(b, "forge-go-mine", "parrot-forge-go-mine", forgeUiText("misc.forgeGoToMine"), false);
    b.element("span", forgeUiText("misc.forgeGoldWallet", {{"amount", forgeUiAmount(host_.goldOre ? host_.goldOre() : 0)}}));
    b.close();
  }
  b.open("div").attr("class", "parrot-forge-cards");
  for (EquipmentSlot slot : EQUIPMENT_SLOTS) renderEquipmentCard(b, slot);
  b.close();
  renderMaterials(b);
}

// Needs a parrot, as the state is dereferenced at once. Draws the slot's present multiplier, what
// the next step would make of it, and a button whose label depends on that step.
void ParrotForgeUI::renderEquipmentCard(MarkupBuilder& b, EquipmentSlot slot) {
  const ParrotState& p = *host_.parrot();
  const EquipmentUpgrade& up = forgeUiSlotRecord(p, slot);
  const EquipmentStep step = normalizeEquipmentStep(up.rarity, up.level);
  const double refinement = host_.refinementLevel ? host_.refinementLevel(slot) : 0;
  const EquipmentNextAction next = forge_.getEquipmentUpgradeNextAction(slot);
  const double now = equipmentSlotMultiplier(slot, step, refinement);
  std::optional<double> then;
  // An upgrade adds a level, an evolution starts the next rarity at level 1 with no refinement,
  // and a refinement keeps the step. So {1, 5} evolves to {2, 1}. For another action `then` stays
  // empty and the card shows no arrow.
  if (next.action == EquipmentForgeAction::Upgrade)
    then = equipmentSlotMultiplier(slot, {step.rarityIndex, step.level + 1}, refinement);
  else if (next.action == EquipmentForgeAction::Evolve)
    then = equipmentSlotMultiplier(slot, {step.rarityIndex + 1, 1}, 0);
  else if (next.action == EquipmentForgeAction::Refine)
    then = equipmentSlotMultiplier(slot, step, next.refinementLevel);

  b.open("div").attr("class", "parrot-forge-card rarity-" + std::string(step.rarity()));
  b.attr("data-slot", equipmentSlotName(slot));
  // The effect belongs to one slot; without this test all the cards would play it.
  if (fxSlot_ == slot) appendFx(b, ForgeFx::Upgrade);
  b.open("div").attr("class", "parrot-forge-card-name").text(host_.equipmentName ? host_.equipmentName(slot) : "").close();
  b.open("div").attr("class", "parrot-forge-card-rarity").attr("style", "color: " + std::string(itemRarityColor(step.rarity())));
  b.text(ParrotForge::rarityLabel(step.rarity())).close();
  std::string level = std::to_string(step.level) + "/5";
  // A refined legendary shows its refinement in place of `5/5`. The temper label holds until the
  // eternal level reaches 1, then the eternal label takes over.
  if (step.isLegendary() && refinement > 0) {
    const double eternal = temperEternalLevel(refinement);
    level = eternal >= 1 ? forgeUiText("misc.forgeEternalLabel", {{"level", forgeUiAmount(eternal)}})
                         : forgeUiText("misc.forgeTemperLabel", {{"level", forgeUiAmount(refinement)}});
  }
  b.open("div").attr("class", "parrot-forge-card-level").text(level).close();
  b.open("div").attr("class", "parrot-forge-card-mult");
  b.text(formatEquipmentMultiplier(now) + (then ? " \u2192 " + formatEquipmentMultiplier(*then) : "")).close();

  std::string label;
  bool disabled = false;
  // The order of the tests counts: the mine gate comes before the actions, so a step that needs an
  // area names that area and not its price.
  if (next.action == EquipmentForgeAction::Max) {
    label = forgeUiText("misc.forgeMaxed");
    disabled = true;
  } else if (next.requiredMineArea) {
    label = forgeUiText("misc.forgeMineGate", {{"area", forgeUiAmount(*next.requiredMineArea)}});
    disabled = true;
  } else if (next.action == EquipmentForgeAction::Evolve) {
    label = forgeUiText("misc.forgeEvolveCost", {{"cost", forgeUiCostText(next)}});
  } else if (next.action == EquipmentForgeAction::Refine) {
    // Looks at the refinement level to be reached, while the label above describes the one already
    // held.
    const double eternal = temperEternalLevel(next.refinementLevel);
    label = eternal >= 1 ? forgeUiText("misc.forgeEternalTemperAction", {{"level", forgeUiAmount(eternal)}})
                         : forgeUiText("misc.forgeTemperAction", {{"level", forgeUiAmount(next.refinementLevel)}});
    label += " (+" + js::numberToString(equipmentRefinementStepPercent(next.refinementLevel)) + "%): " +
             forgeUiCostText(next);
    if (eternal >= 1) {
      // Eternal levels are grouped in tens. Level 10 gives floor(9 / 10) * 10 + 1 = 1, so the
      // range is 1 to 10; level 11 gives floor(10 / 10) * 10 + 1 = 11, so it is 11 to 20.
      const double from = std::floor((eternal - 1) / 10) * 10 + 1;
      label += " \u00b7 " + forgeUiText("misc.forgeEternalHint", {{"area", forgeUiAmount(temperMineArea(next.refinementLevel))},
                                                                   {"from", forgeUiAmount(from)},
                                                                   {"to", forgeUiAmount(from + 9)}});
    }
  } else {
    label = forgeUiCostText(next);
  }
  // A step that takes no aura counts as 0 owned, which does no harm as its cost is not compared.
  const double aura = next.auraId.empty() ? 0 : forge_.getEquipmentUpgradeCurrencyAmount(forgeCurrencyOfAuraTier(next.auraId));
  const double gold = host_.goldOre ? host_.goldOre() : 0;
  // A cost of 0 or less is met whatever is owned; otherwise both currencies must suffice.
  const bool affordable = (next.cost <= 0 || aura >= next.cost) && (next.goldCost <= 0 || gold >= next.goldCost);
  b.open("button").attr("type", "button");
  // Too little of a currency changes only the look. The button still takes the click, and the
  // forge decides about the upgrade.
  b.attr("class", std::string("qwib-btn parrot-forge-upgrade ") + (affordable ? "is-affordable" : "is-short"));
  b.attr("data-action", "forge-upgrade").attr("data-slot", equipmentSlotName(slot));
  if (disabled) b.attr("disabled");
  b.text(label).close();
  b.close();
}

// Gives the chosen material while it is owned and passes the rarity filter, otherwise the first
// aura that passes, otherwise null. Both batch counts go back to 1 whenever the choice is
// replaced, since they were meant for another stack. The pointer leads to an inventory item, so it
// should not be kept across a change.
const ParrotItem* ParrotForgeUI::selectedMaterial() {
  ParrotState* p = host_.parrot();
  auto visible = [&](const ParrotItem& item) {
    const ArtifactDefinition* record = parrotItemDefinition(item);
    return record && record->material && (materialRarityFilter_ == "all" || materialRarityFilter_ == record->rarity);
  };
  const ParrotItem* item = selectedMaterialId_.empty() ? nullptr : findParrotItem(*p, selectedMaterialId_);
  // The choice may be a material that is no aura. It stays selected, and the converter then asks
  // for an aura.
  if (item && visible(*item)) return item;
  for (const ParrotItem& candidate : p->artifactInventory) {
    const ArtifactDefinition* record = parrotItemDefinition(candidate);
    // Stricter than the test above: the fallback must have an aura tier, or the converter could do
    // nothing with it.
    if (record && auraTierIndex(record->id) && visible(candidate)) {
      selectedMaterialId_ = candidate.instanceId;
      convertBatches_ = dismantleBatches_ = 1;
      return &candidate;
    }
  }
  selectedMaterialId_.clear();
  convertBatches_ = dismantleBatches_ = 1;
  return nullptr;
}

// Draws the material grid and below it the converter, which turns auras into the next tier up or
// the previous one down.
void ParrotForgeUI::renderMaterials(MarkupBuilder& b) {
  ParrotState& p = *host_.parrot();
  b.open("div").attr("class", "parrot-forge-materials");
  b.element("div", forgeUiText("misc.forgeMaterials"));
  b.open("div").attr("class", "parrot-forge-filters");
  for (std::string_view r : kForgeGridRarities) {
    std::string cls = "qwib-btn parrot-forge-filter";
    if (materialRarityFilter_ == r) cls += " is-active";
    b.open("button").attr("type", "button").attr("class", cls).attr("data-action", "forge-material-filter");
    b.attr("data-value", r).text(r == "all" ? forgeUiText("misc.parrotGearFilterAll") : parrotRarityName(r)).close();
  }
  b.close();
  // Settled before the grid is drawn, so the highlighted cell and the converter speak of the same
  // item.
  const ParrotItem* selected = selectedMaterial();
  b.open("div").attr("class", "parrot-forge-material-grid");
  for (const ParrotItem* item : parrotInventoryGrid(p, ParrotItemCategory::Material, 0)) {
    if (!item) continue;
    const ArtifactDefinition* record = parrotItemDefinition(*item);
    if (!record || (materialRarityFilter_ != "all" && materialRarityFilter_ != record->rarity)) continue;
    // Compared by address, so the grid has to hand out the parrot's own items and not copies.
    forgeUiItemCell(b, *item, "forge-material", selected == item, false);
  }
  b.close();

  // The converter.
  b.open("div").attr("class", "parrot-forge-converter");
  b.open("div").attr("class", "parrot-forge-modes");
  forgeUiButton(b, "forge-mode-convert", mode_ == "convert" ? "parrot-forge-mode is-active" : "parrot-forge-mode",
                forgeUiText("misc.forgeConvert"), false);
  forgeUiButton(b, "forge-mode-dismantle", mode_ == "dismantle" ? "parrot-forge-mode is-active" : "parrot-forge-mode",
                forgeUiText("misc.forgeDismantle"), false);
  b.close();
  const ArtifactDefinition* record = selected ? parrotItemDefinition(*selected) : nullptr;
  // An empty id stands for both cases the converter cannot serve: nothing selected, or a material
  // without an aura tier.
  const std::string_view auraId = record && auraTierIndex(record->id) ? std::string_view(record->id) : std::string_view{};
  const bool convert = mode_ == "convert";
  if (auraId.empty()) {
    b.open("div").attr("class", "parrot-forge-recipe").text(forgeUiText("misc.forgeSelectAura")).close();
    b.close();
    b.close();
    return;
  }
  const std::string label = ParrotForge::auraLabel(auraId);
  // Empty at the ends of the ladder: the top tier has no next one and the lowest no previous one.
  const std::string_view target = convert ? nextAuraArtifactId(auraId) : previousAuraArtifactId(auraId);
  const AuraBatchBounds bounds =
      convert ? forge_.getAuraConversionBatchBounds(auraId) : forge_.getAuraDismantleBatchBounds(auraId);
  // A reference, so the limit applied next also corrects the stored count, the one onClick() sends
  // to the forge. Each mode has its own count.
  double& batches = convert ? convertBatches_ : dismantleBatches_;
  // Whole and at least 1: a count of 7.9 with a maximum of 5 becomes 5. A maximum of 0 still
  // leaves 1 here, and the button is disabled further down.
  batches = std::clamp(std::floor(batches), 1.0, std::max(1.0, bounds.max));
  bool usable = !target.empty();
  b.open("div").attr("class", "parrot-forge-recipe");
  if (target.empty()) {
    b.text(forgeUiText(convert ? "misc.forgeTierMaxed" : "misc.forgeTierMinimum", {{"label", label}}));
  } else if (convert && auraId == "legendary_spirit_trash" &&
             !(host_.reqwibCount && host_.reqwibCount() >= ParrotForge::kMythicConversionReqwibs)) {
    // Conversion out of the legendary aura has a gate of its own. While it is shut, neither recipe
    // nor slider is drawn.
    b.text(forgeUiText("misc.forgeRequiresReqwib"));
    usable = false;
  } else {
    // The slider counts batches, not auras. Three batches convert 3 * AURA_CONVERT_RATIO auras
    // into 3, or dismantle 3 into 3 * AURA_DISMANTLE_YIELD.
    const double from = convert ? AURA_CONVERT_RATIO * batches : batches;
    const double to = convert ? batches : AURA_DISMANTLE_YIELD * batches;
    b.text(forgeUiAmount(from) + " " + label + " \u2192 " + forgeUiAmount(to) + " " + ParrotForge::auraLabel(target));
    if (batches < bounds.min)
      b.open("div").attr("class", "parrot-forge-recipe-min")
          .text(forgeUiText("misc.forgeSelectAtLeast", {{"amount", forgeUiAmount(bounds.min)}}))
          .close();
  }
  b.close();
  if (usable) {
    b.open("div").attr("class", "parrot-forge-batch");
    b.open("input").attr("type", "range").attr("id", kBatchSliderId).attr("min", "1");
    // The slider's end lies between 1 and a billion, so with nothing to convert it runs from 1 to
    // 1 and not backwards.
    b.attr("max", js::numberToString(std::max(1.0, std::min(bounds.max, 1e9))));
    b.attr("value", js::numberToString(batches)).attr("data-no-drag", "true").close();
    b.open("span").attr("class", "parrot-forge-batch-count").attr("id", kBatchCountId);
    b.text("x" + forgeUiAmount(batches)).close();
    b.close();
  }
  // With a maximum of 0 the count is 1, so the test fails and the button stays disabled.
  const bool enabled = usable && bounds.max > 0 && batches >= bounds.min && batches <= bounds.max;
  forgeUiButton(b, "forge-aura-action", "parrot-forge-aura-action", forgeUiText(convert ? "misc.forgeConvert" : "misc.forgeDismantle"),
                !enabled);
  b.close();
  b.close();
}

// Lists the artifacts in an order that stays put between redraws. Ids already in
// forgeArtifactLayout_ keep their place, lost ones are removed and new ones go to the end: [a, b,
// c] with b sold and d gained becomes [a, c, d]. The layout is updated with or without filters.
std::vector<const ParrotItem*> ParrotForgeUI::gridItems(bool applyFilters) {
  ParrotState& p = *host_.parrot();
  std::set<std::string, std::less<>> present;
  for (const ParrotItem& item : p.artifactInventory) {
    const ArtifactDefinition* record = parrotItemDefinition(item);
    // Materials, consumables and items with an unknown name stay out of the grid. Because a
    // definition is required here, the filters below can use `record` without testing it.
    if (record && !record->material && !record->isConsumable() && !item.unknownName) present.insert(item.instanceId);
  }
  std::erase_if(forgeArtifactLayout_, [&](const std::string& id) { return !present.contains(id); });
  for (const ParrotItem& item : p.artifactInventory)
    if (present.contains(item.instanceId) &&
        std::find(forgeArtifactLayout_.begin(), forgeArtifactLayout_.end(), item.instanceId) == forgeArtifactLayout_.end())
      forgeArtifactLayout_.push_back(item.instanceId);
  std::vector<const ParrotItem*> out;
  for (const std::string& id : forgeArtifactLayout_) {
    const ParrotItem* item = findParrotItem(p, id);
    if (!item) continue;
    if (applyFilters) {
      const ArtifactDefinition* record = parrotItemDefinition(*item);
      const bool equipped = isParrotItemEquipped(p, id);
      // The three filters add up: an item has to pass each one to be listed.
      if (rarityFilter_ != "all" && rarityFilter_ != record->rarity) continue;
      if (typeFilter_ != "all" && typeFilter_ != record->type) continue;
      if (statusFilter_ == "equipped" && !equipped) continue;
      if (statusFilter_ == "bag" && equipped) continue;
      // An item that has no lock value counts as unlocked.
      if (statusFilter_ == "locked" && !item->locked.value_or(false)) continue;
    }
    out.push_back(item);
  }
  return out;
}

// Shared by the infusion and fusion tabs, which differ only in what counts as selected.
void ParrotForgeUI::renderArtifactGrid(MarkupBuilder& b) {
  ParrotState& p = *host_.parrot();
  // Counted without filters, so the summary can say how many of all artifacts are shown.
  const size_t total = gridItems(false).size();
  const std::vector<const ParrotItem*> shown = gridItems(true);
  b.open("div").attr("class", "parrot-forge-artifacts");
  auto filterRow = [&](std::string_view kind, const std::string& current, auto&& values, auto&& label) {
    b.open("div").attr("class", "parrot-forge-filters").attr("data-kind", kind);
    for (std::string_view v : values) {
      std::string cls = "qwib-btn parrot-forge-filter";
      if (current == v) cls += " is-active";
      b.open("button").attr("type", "button").attr("class", cls).attr("data-action", "forge-filter");
      // The button carries kind and value itself, because one action serves all three rows and
      // onClick() picks the filter by kind.
      b.attr("data-kind", kind).attr("data-value", v).text(v == "all" ? forgeUiText("misc.parrotGearFilterAll") : label(v));
      b.close();
    }
    b.close();
  };
  filterRow("rarity", rarityFilter_, kForgeGridRarities, [](std::string_view v) { return parrotRarityName(v); });
  filterRow("status", statusFilter_, kForgeStatuses, [](std::string_view v) {
    if (v == "equipped") return forgeUiText("misc.parrotGearStatusEquipped");
    if (v == "locked") return forgeUiText("misc.parrotGearStatusLocked");
    // What remains here is `bag`, since filterRow() labels `all` by itself.
    return forgeUiText("misc.forgeStatusBag");
  });
  filterRow("type", typeFilter_, kForgeTypes,
            [](std::string_view v) { return forgeUiText("misc.parrotGearType" + parrotCapitalised(v)); });
  b.open("div").attr("class", "parrot-forge-summary");
  b.text(forgeUiText("misc.forgeShowing", {{"shown", std::to_string(shown.size())}, {"total", std::to_string(total)}}));
  b.close();
  b.open("div").attr("class", "parrot-forge-grid");
  const std::vector<std::string> slots = forge_.fusionSlotIds();
  for (const ParrotItem* item : shown) {
    // Infusion marks the one chosen artifact, fusion each one that lies in a slot.
    const bool selected = activeTab_ == "infusion"
                              ? item->instanceId == forge_.selectedInfuseArtifactInstanceId
                              : std::find(slots.begin(), slots.end(), item->instanceId) != slots.end();
    forgeUiItemCell(b, *item, "forge-item", selected, isParrotItemEquipped(p, item->instanceId));
  }
  b.close();
  b.close();
}

// Asks for an artifact when the stored id no longer leads to an item or the forge has no infusion
// data for it. Otherwise it shows level, need and multiplier, with the artifact grid below in both
// cases.
void ParrotForgeUI::renderInfusion(MarkupBuilder& b) {
  b.open("div").attr("class", "parrot-forge-infusion");
  const ParrotState& p = *host_.parrot();
  const ParrotItem* item = findParrotItem(p, forge_.selectedInfuseArtifactInstanceId);
  const std::optional<InfusionInfo> info = forge_.getInfusionInfo(forge_.selectedInfuseArtifactInstanceId);
  if (!item || !info) {
    b.element("p", forgeUiText("misc.forgeSelectArtifact"));
  } else {
    // Reuses the grid's cell as a plain picture: onClick() has no branch for this action, so a
    // click leads to nothing but a refresh.
    forgeUiItemCell(b, *item, "forge-noop", true, isParrotItemEquipped(p, item->instanceId));
    appendFx(b, ForgeFx::Infuse);
    b.open("div").attr("class", "parrot-forge-infusion-name").text(parrotItemDisplayName(*item)).close();
    b.element("div", forgeUiText("misc.forgeInfusionLevel", {{"cur", std::to_string(info->currentLevel)},
                                                             {"max", std::to_string(info->maxLevel)}}));
    // At the highest level there is no cost to show, and the multiplier below comes without a next
    // value.
    if (info->currentLevel < info->maxLevel) {
      b.open("div").attr("class", info->auraAvailable >= info->cost ? "is-affordable" : "is-short");
      b.text(forgeUiText("misc.forgeNeed", {{"amount", forgeUiAmount(info->cost)},
                                            {"label", ParrotForge::auraLabel(info->auraId)}}) +
             " (" + forgeUiAmount(info->auraAvailable) + ")");
      b.close();
    }
    b.element("div", forgeUiText("misc.forgeStatsMultiplier") + " " + forgeUiMultiplier(info->statMultiplier) +
                         (info->currentLevel < info->maxLevel ? " > " + forgeUiMultiplier(info->nextStatMultiplier) : ""));
    // Enabled by the forge's own verdict and not by the comparison drawn above.
    forgeUiButton(b, "forge-infuse", "parrot-forge-infuse", forgeUiText("misc.forgeInfuseButton"), !info->canInfuse);
  }
  b.close();
  renderArtifactGrid(b);
}

// Cleans the slots first, then draws them, the cost with the rarity to be received, and the
// button. The check runs on the cleaned slots, so it never counts an item that has just been
// thrown out.
void ParrotForgeUI::renderFusion(MarkupBuilder& b) {
  const ParrotState& p = *host_.parrot();
  // Slots whose items went (sold, locked, equipped) empty themselves.
  for (std::string& id : forge_.fusionSlotInstanceIds)
    if (!id.empty() && !fusionSlotRefusal(&p, id).empty()) id.clear();
  b.open("div").attr("class", "parrot-forge-fusion");
  b.open("div").attr("class", "parrot-forge-fusion-slots");
  appendFx(b, ForgeFx::Fusion);
  for (size_t i = 0; i < 3; ++i) {
    const ParrotItem* item = findParrotItem(p, forge_.fusionSlotInstanceIds[i]);
    if (item) {
      // A filled slot has its own action: a click empties it, as the added hint says.
      forgeUiItemCell(b, *item, "forge-fusion-slot", false, false, forgeUiText("misc.forgeClearSlot"));
    } else {
      b.open("button").attr("type", "button").attr("class", "parrot-forge-cell parrot-forge-empty");
      b.attr("data-action", "forge-noop").text("+").close();
    }
  }
  b.close();
  const std::vector<std::string> ids = forge_.fusionSlotIds();
  const FusionCheck check = forge_.canFuseArtifacts(ids);
  // If the check names no rarity, the first chosen item supplies it, so cost and reward can
  // already show for a set that cannot be fused yet.
  std::string rarity = check.rarity;
  if (rarity.empty() && !ids.empty())
    if (const ParrotItem* first = findParrotItem(p, ids[0]))
      if (const ArtifactDefinition* record = parrotItemDefinition(*first)) rarity = record->rarity;
  // A rarity without a fusion cost gets no cost or reward line, just the button.
  if (!rarity.empty() && fusionAuraCost(rarity) > 0) {
    const std::string auraId(auraTierOfRarity(rarity));
    const double owned = forge_.getEquipmentUpgradeCurrencyAmount(forgeCurrencyOfAuraTier(auraId));
    const double cost = fusionAuraCost(rarity);
    b.open("div").attr("class", owned >= cost ? "parrot-forge-fusion-cost is-affordable" : "parrot-forge-fusion-cost is-short");
    b.text(forgeUiAmount(owned) + " / " + forgeUiAmount(cost) + " " + ParrotForge::auraLabel(auraId)).close();
    b.open("div").attr("class", "parrot-forge-fusion-target");
    b.text(forgeUiText("misc.forgeYouReceive") + " " + ParrotForge::rarityLabel(nextArtifactRarity(rarity))).close();
  }
  forgeUiButton(b, "forge-fuse", "parrot-forge-fuse", forgeUiText("misc.forgeFuseButton"), !check.valid);
  b.close();
  renderArtifactGrid(b);
}

// One row per conversion the forge reports, with the stock of the source aura and a switch.
void ParrotForgeUI::renderAuto(MarkupBuilder& b) {
  b.open("div").attr("class", "parrot-forge-auto");
  b.element("p", forgeUiText("misc.forgeAutoExplain"));
  for (const AuraAutoConversionStatus& s : forge_.getAuraAutoConversionStatuses()) {
    b.open("div").attr("class", "parrot-forge-auto-row");
    b.open("span").attr("class", "parrot-forge-auto-label");
    b.text(ParrotForge::auraLabel(s.sourceAuraId) + " \u2192 " + ParrotForge::auraLabel(s.targetAuraId)).close();
    b.open("span").attr("class", "parrot-forge-auto-count");
    b.text(forgeUiAmount(forge_.getEquipmentUpgradeCurrencyAmount(forgeCurrencyOfAuraTier(s.sourceAuraId)))).close();
    // The hint is filled for locked tiers alone, and the code below takes it as the sign of one.
    // The general text looks up the source's tier, so the id must be a known aura.
    std::string text, hint;
    if (!s.unlocked) {
      text = forgeUiText("misc.forgeAutoLocked");
      if (s.sourceAuraId == "spirit_trash")
        hint = forgeUiText("misc.forgeAutoLockedCommon");
      else if (s.sourceAuraId == "legendary_spirit_trash")
        hint = forgeUiText("misc.forgeRequiresReqwib");
      else
        hint = forgeUiText("misc.forgeAutoLockedTier",
                           {{"tier", parrotRarityName(EQUIPMENT_RARITIES[*auraTierIndex(s.sourceAuraId)])}});
    } else {
      text = forgeUiText(s.enabled ? "misc.forgeAutoOn" : "misc.forgeAutoOff");
    }
    b.open("button").attr("type", "button");
    b.attr("class", std::string("qwib-btn parrot-forge-auto-switch") + (s.enabled ? " is-on" : ""));
    b.attr("data-action", "forge-auto").attr("data-aura", s.sourceAuraId);
    // A tier that locked again after it was switched on can still be switched off.
    if (!hint.empty()) b.attr("title", hint);
    if (!hint.empty() && !s.enabled) b.attr("disabled");
    b.text(text).close();
    b.close();
  }
  b.close();
}

// Does nothing while listeners exist, so a click cannot be answered twice. They hear the whole
// page, and each handler picks out its own targets.
void ParrotForgeUI::listen() {
  if (!listeners_.empty()) return;
  listeners_.push_back(dom_.addEventListener("click", [this](DomEvent& e) { onClick(e); }));
  listeners_.push_back(dom_.addEventListener("contextmenu", [this](DomEvent& e) { onContextMenu(e); }));
  listeners_.push_back(dom_.addEventListener("input", [this](DomEvent& e) { onInput(e); }));
  listeners_.push_back(dom_.addEventListener("change", [this](DomEvent& e) { onInput(e); }));
  // Refreshes wait while the batch slider is held, and run once it is let go.
  listeners_.push_back(dom_.addEventListener(
      "pointerdown", [this](DomEvent& e) { sliderHeld_ = e.targetId == kBatchSliderId; }, true));
  // Accepts a release over any element, since the pointer may have left the slider. If `change`
  // came first, the hold is already over and nothing is left to do.
  listeners_.push_back(dom_.addEventListener(
      "pointerup",
      [this](DomEvent&) {
        if (!sliderHeld_) return;
        // Cleared before the refresh, which would otherwise be noted again and not carried out.
        sliderHeld_ = false;
        if (refreshHeld_) {
          refreshHeld_ = false;
          refreshIfOpen();
        }
      },
      true));
}

// The list is emptied as well, because listen() takes a filled one to mean that the listeners are
// in place.
void ParrotForgeUI::unlisten() {
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
  listeners_.clear();
}

// Serves both `input` and `change` of the batch slider.
void ParrotForgeUI::onInput(DomEvent& e) {
  if (e.targetId != kBatchSliderId) return;
  const std::optional<double> value = forgeBatchCount(js::stringToNumber(dom_.inputValue(kBatchSliderId).value_or("")));
  // A text that yields no batch count leaves the stored one unchanged.
  if (!value) return;
  (mode_ == "convert" ? convertBatches_ : dismantleBatches_) = *value;
  // While the slider is dragged only its count follows: a redraw would replace the slider under
  // the pointer. The release ("change") redraws the recipe and the button.
  if (e.type == "input") {
    dom_.setText(kBatchCountId, "x" + forgeUiAmount(*value));
    return;
  }
  // The hold ends here too, or the redraw would be put off. A refresh noted during the drag is
  // covered by this one.
  sliderHeld_ = false;
  refreshHeld_ = false;
  refreshIfOpen();
}

// A right click on an artifact cell of this window asks the host to toggle its lock. Other right
// clicks return before preventDefault() and keep their usual menu.
void ParrotForgeUI::onContextMenu(DomEvent& e) {
  if (e.action() != "forge-item" || !dom_.eventTargetClosest("#" + std::string(kWindowId))) return;
  const std::string id = e.dataValue("itemId").value_or("");
  if (id.empty()) return;
  e.preventDefault();
  if (host_.toggleLock) host_.toggleLock(id);
  refreshIfOpen();
}

// Sorts clicks by action name. Branches change a field or call the forge and then fall through to
// the refresh at the end; closing and travelling return early, as the window is gone by then.
void ParrotForgeUI::onClick(DomEvent& e) {
  const std::string action = e.action();
  if (!action.starts_with("forge-")) return;
  if (!host_.parrot || !host_.parrot()) return;
  const std::string slot = e.dataValue("slot").value_or("");
  const std::string id = e.dataValue("itemId").value_or("");
  if (action == "forge-close") {
    close();
    return;
  }
  if (action == "forge-tab") {
    switchTab(e.dataValue("tab").value_or(""));
  } else if (action == "forge-upgrade") {
    forge_.tryUpgradeEquipment(slot);
  } else if (action == "forge-material") {
    selectedMaterialId_ = id;
    // A new material starts at one batch in both modes, so a large count chosen for one stack is
    // not carried over to another.
    convertBatches_ = dismantleBatches_ = 1;
  } else if (action == "forge-material-filter") {
    // The selected material may drop out of the new filter; selectedMaterial() then replaces it
    // during the redraw.
    materialRarityFilter_ = e.dataValue("value").value_or("all");
  } else if (action == "forge-mode-convert" || action == "forge-mode-dismantle") {
    mode_ = action == "forge-mode-convert" ? "convert" : "dismantle";
  } else if (action == "forge-aura-action") {
    // Looked up anew, because the inventory may have changed since the window was drawn. The tier
    // test matters since the selection can be a material that is no aura.
    const ParrotItem* item = selectedMaterial();
    const ArtifactDefinition* record = item ? parrotItemDefinition(*item) : nullptr;
    if (record && auraTierIndex(record->id)) {
      if (mode_ == "convert")
        forge_.tryConvertAura(record->id, convertBatches_);
      else
        forge_.tryDismantleAura(record->id, dismantleBatches_);
    }
  } else if (action == "forge-filter") {
    const std::string kind = e.dataValue("kind").value_or("");
    const std::string value = e.dataValue("value").value_or("all");
    if (kind == "rarity") rarityFilter_ = value;
    if (kind == "status") statusFilter_ = value;
    if (kind == "type") typeFilter_ = value;
  } else if (action == "forge-item") {
    // Shift is tested before the tab, so a sale works the same from infusion and fusion.
    if (e.shiftKey) {
      if (host_.sellItem) host_.sellItem(id);
    } else if (activeTab_ == "infusion") {
      forge_.selectedInfuseArtifactInstanceId = id;
    } else if (activeTab_ == "fusion") {
      forge_.toggleFusionArtifact(id);
    }
  } else if (action == "forge-fusion-slot") {
    // Empties the slot directly by the item's id, where a click in the grid goes through the
    // forge's toggle.
    for (std::string& slotId : forge_.fusionSlotInstanceIds)
      if (slotId == id) slotId.clear();
  } else if (action == "forge-infuse") {
    forge_.tryInfuseArtifact(forge_.selectedInfuseArtifactInstanceId);
  } else if (action == "forge-fuse") {
    forge_.tryFuseArtifacts(forge_.fusionSlotIds());
  } else if (action == "forge-auto") {
    const std::string aura = e.dataValue("aura").value_or("");
    const ParrotState* p = host_.parrot();
    // Asks for the opposite of what the parrot's state holds at this moment, not of what the
    // button showed.
    forge_.setAuraAutoConversionEnabled(aura, !(p && autoConversionEnabled(*p, aura)));
  } else if (action == "forge-go-mine") {
    if (host_.travelToMine) {
      // The window is closed before the journey starts, and the return skips the refresh. Without
      // a callback nothing is closed.
      close();
      host_.travelToMine();
      return;
    }
  } else if (action == "forge-travel") {
    if (host_.travelToDungeon) {
      close();
      host_.travelToDungeon();
      return;
    }
  }
  // Also reached after refused or unknown actions; the comparison in refreshIfOpen() then avoids a
  // needless write.
  refreshIfOpen();
}

}  // namespace qwib
