/*
 * Draws the parrot's bar on run maps and turns clicks on it into calls on the host. update() is
 * the centre: it settles the badge, makes sure the wrapper exists, then refreshes health, relic
 * slot, hotbar and cooldown. Relic slot, hotbar and badge are built as markup and compared with
 * the last string written, so unchanged parts leave the DOM alone. Clearing such a string forces
 * the next write. Clicks change the host's state first and then call update(), while the catch
 * popup runs apart on its own two timers.
 */
#include "game/ui/hud/parrot_hud.h"

#include <algorithm>
#include <cmath>

#include "game/base/amounts.h"
#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/markup.h"
#include "game/browser/media.h"
#include "game/browser/timers.h"
#include "game/data/artifact_catalogue.h"
#include "game/i18n/localization.h"
#include "game/parrot/parrot_inventory.h"
#include "game/parrot/parrot_skills.h"
#include "game/parrot/parrot_state.h"
#include "game/parrot/parrot_texts.h"
#include "game/ui/parrot_menu/parrot_item_markup.h"
#include "game/ui/parrot_menu/parrot_menu_host.h"

namespace qwib {

namespace {

std::string parrotHudTimes(double v) { return "\u00d7" + js::toFixed(v, 2); }

// The best-infused copy of each relic the parrot owns, in the relic table's order.
std::vector<const ParrotItem*> parrotHudRelicChoices(const ParrotState& parrot) {
  // The pointers lead into artifactInventory, so they hold only until that inventory changes. The
  // strict comparison keeps the first copy on a tie: infusions 2, 5, 5 pick the second item.
  std::vector<const ParrotItem*> out;
  for (std::string_view relic : RELIC_NAMES) {
    const ParrotItem* best = nullptr;
    for (const ParrotItem& item : parrot.artifactInventory)
      if (item.name == relic && (!best || item.infusion() > best->infusion())) best = &item;
    if (best) out.push_back(best);
  }
  return out;
}

}  // namespace

// Can be true for a null parrot once the sacrifice level is reached, so callers still have to
// check the pointer before reading it.
bool shouldShowParrotRelicSlot(const ParrotState* parrot, double mythicSacrificeLevel) {
  if (mythicSacrificeLevel >= PARROT_RELIC_SLOT_SACRIFICE_LEVEL) return true;
  if (!parrot) return false;
  return std::any_of(parrot->artifactInventory.begin(), parrot->artifactInventory.end(),
                     [](const ParrotItem& item) { return isRelicName(item.name); });
}

// A negative or non-finite infusion counts as 0, which leaves a factor of 1, or 2 when awakened.
// Infusion 5 awakened gives (1 + 0.6) x 2 = 3.2.
double parrotRelicPower(double infusionLevel, bool awakened) {
  const double level = std::isfinite(infusionLevel) && infusionLevel > 0 ? infusionLevel : 0;
  return (1 + 0.12 * level) * (awakened ? 2 : 1);
}

std::string parrotRelicBonusText(std::string_view relicName, double infusionLevel, bool awakened) {
  const double r = parrotRelicPower(infusionLevel, awakened);
  if (relicName == RELIC_NAMES[0])
    return parrotHudTimes(1 + 0.75 * r) + " " + translateText("misc.parrotRelicDmg") + " " +
           parrotHudTimes(1 + 0.15 * r) + " " + translateText("misc.parrotRelicAtkSpeed");
  if (relicName == RELIC_NAMES[1])
    return parrotHudTimes(1 + r) + " " + translateText("misc.parrotRelicHp") + " " + parrotHudTimes(1 + r) + " " +
           translateText("misc.parrotRelicHpRegen");
  return "";
}

std::string parrotCatchStatLine(const ArtifactDefinition& item) {
  // The order here is the order on the line.
  const std::pair<const char*, double> stats[] = {{"misc.parrotStatDamage", item.stats.damage},
                                                  {"misc.parrotStatMaxHealth", item.stats.maxHealth},
                                                  {"misc.parrotStatAttackSpeed", item.stats.attackSpeed},
                                                  {"misc.parrotStatMoveSpeed", item.stats.moveSpeed},
                                                  {"misc.parrotStatLifeRegen", item.stats.lifeRegenMult}};
  std::string line;
  for (const auto& [key, value] : stats) {
    // Leaves out zero, NaN and infinite stats; if none remains the line is empty and the popup
    // omits its row.
    if (!(value != 0) || !std::isfinite(value)) continue;
    if (!line.empty()) line += " . ";
    // The sign is written by hand and the number taken absolute, so 0.15 becomes "+15%" and -0.1
    // becomes "-10%".
    line += (value > 0 ? "+" : "-") + js::numberToString(js::mathRound(std::abs(value) * 100)) + "% " +
            translateText(key);
  }
  return line;
}

// browser.dom is dereferenced at once and must be set. The browser and the host are held by
// reference and have to outlive this object.
ParrotHud::ParrotHud(Browser& browser, ParrotMenuHost& host, std::function<void()> openSkills)
    : browser_(browser), dom_(*browser.dom), host_(host), openSkills_(std::move(openSkills)) {}

// The listeners and timer callbacks capture this, so they must be gone before the object is. A
// timer id of 0 means none is pending.
ParrotHud::~ParrotHud() {
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
  if (browser_.timers) {
    if (popupTimer_) browser_.timers->clearTimer(popupTimer_);
    if (popupFadeTimer_) browser_.timers->clearTimer(popupFadeTimer_);
  }
}

// Does nothing while the wrapper stands. When it has to be built, the remembered strings are
// cleared because the new slots start empty; otherwise an unchanged hotbar would compare equal and
// stay blank.
void ParrotHud::ensureWrapper() {
  if (created_ && dom_.exists(kWrapperId)) return;
  if (!dom_.createElement("game-area", "div", kWrapperId)) return;
  created_ = true;
  hotbarShown_.clear();
  relicShown_.clear();
  numbersShown_.clear();
  dom_.setAttribute(kWrapperId, "class", "parrot-hud-wrapper");
  dom_.setStyle(kWrapperId, "display", "none");
  MarkupBuilder b;
  b.open("div").attr("class", "parrot-hud-health");
  b.open("div").attr("id", kHealthFillId).attr("class", "parrot-hud-health-fill").attr("style", "background:#e11d48").close();
  b.open("span").attr("id", kHealthTextId).attr("class", "parrot-hud-health-text").close();
  // Filled by drawDamageNumbers; the relic and hotbar containers below are filled by update().
  b.open("div").attr("id", kDamageLayerId).attr("class", "parrot-hud-damage-layer").close();
  b.close();
  b.open("div").attr("class", "parrot-hud-row");
  b.open("div").attr("id", kRelicSlotId).attr("class", "parrot-hud-relic").close();
  b.open("div").attr("id", kHotbarId).attr("class", "parrot-hud-hotbar").close();
  b.open("button").attr("type", "button").attr("class", "qwib-btn parrot-hud-trash");
  b.attr("data-game-tooltip-desc", translateText("misc.parrotHudTrashHint")).text("\U0001F5D1").close();
  b.close();
  dom_.setMarkup(kWrapperId, b.build());
  // updateSkillPointBadge may already have added the same two listeners. The check keeps one click
  // from being handled twice, which would open and close the picker at once.
  if (listeners_.empty()) {
    listeners_.push_back(dom_.addEventListener("click", [this](DomEvent& e) { onClick(e); }));
    listeners_.push_back(dom_.addEventListener("contextmenu", [this](DomEvent& e) { onContextMenu(e); }));
  }
}

// Writes the style on a change only, so it can be called on each refresh.
void ParrotHud::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  dom_.setStyle(kWrapperId, "display", visible ? "" : "none");
}

void ParrotHud::update() {
  // Comes before the map check because the badge must also be taken away when the player leaves
  // the run maps.
  updateSkillPointBadge(false);
  if (!host_.onRunMap()) {
    if (created_) setVisible(false);
    if (pickerOpen_) closePicker();
    return;
  }
  ensureWrapper();
  if (!created_) return;
  setVisible(true);
  updateHealth();
  const Markup relic = renderRelicSlot();
  if (relic.html() != relicShown_) {
    dom_.setMarkup(kRelicSlotId, relic);
    relicShown_ = relic.html();
  }
  // The slot can lose its reason to show while the picker is open, for example when the last relic
  // goes; closing also redraws the slot.
  if (pickerOpen_ && !shouldShowParrotRelicSlot(host_.parrot(), host_.mythicSacrificeLevel())) closePicker();
  const Markup hotbar = renderHotbar();
  if (hotbar.html() != hotbarShown_) {
    dom_.setMarkup(kHotbarId, hotbar);
    hotbarShown_ = hotbar.html();
  }
  // Must follow the hotbar: rewriting that markup creates a fresh cooldown overlay without height
  // or text. Since the countdown is set here and not in the markup, its ticking does not rebuild
  // the hotbar.
  updateCooldown();
}

void ParrotHud::updateHealth() {
  double health = 0, maxHealth = 0;
  if (const auto run = host_.runParrot()) {
    health = run->health;
    maxHealth = run->maxHealth;
  } else {
    // With no parrot in the run, the bar shows full at the maximum from its total stats.
    maxHealth = health = host_.totalStats().maxHealth;
  }
  // A maximum of 0 gives an empty bar instead of a division by zero; 45 of 60 gives a width of
  // 75.0%.
  const double fill = maxHealth > 0 ? std::clamp(health / maxHealth, 0.0, 1.0) : 0;
  dom_.setStyle(kHealthFillId, "width", js::toFixed(100 * fill, 1) + "%");
  // Rounded up, so a parrot with 0.3 health left shows 1 and not 0.
  dom_.setText(kHealthTextId, formatNumber(std::ceil(std::max(0.0, health))) + " / " +
                                  formatNumber(std::ceil(std::max(0.0, maxHealth))));
}

void ParrotHud::updateCooldown() {
  // The overlay is part of the hotbar markup, which is empty when there is no parrot.
  if (!dom_.exists(kCooldownId)) return;
  const auto run = host_.runParrot();
  const double left = run ? std::max(0.0, run->potionCooldown) : 0;
  const double full = run ? run->maxPotionCooldown : 0;
  // With 3.2 s left of 8 the overlay covers 40.0% and reads "4"; at 0 both the height and the text
  // vanish.
  const double share = full > 0 ? std::clamp(left / full, 0.0, 1.0) : 0;
  dom_.setStyle(kCooldownId, "height", js::toFixed(100 * share, 1) + "%");
  dom_.setText(kCooldownId, left > 0 ? js::numberToString(std::ceil(left)) : "");
}

Markup ParrotHud::renderRelicSlot() const {
  MarkupBuilder b;
  ParrotState* parrot = host_.parrot();
  // Empty markup, so update() clears the slot's container.
  if (!shouldShowParrotRelicSlot(parrot, host_.mythicSacrificeLevel())) return b.build();
  const ParrotItem* slotted = nullptr;
  // The slotted id may match no owned item; the lookup then gives null and the slot is drawn as
  // unfilled.
  if (parrot && parrot->relicSlot && !parrot->relicSlot->isEmpty()) slotted = findParrotItem(*parrot, *parrot->relicSlot->id);
  b.open("button").attr("type", "button").attr("class", slotted ? "qwib-btn mythic-relic-slot is-filled" : "qwib-btn mythic-relic-slot");
  b.attr("data-action", "parrot-hud-relic").attr("data-game-tooltip-title", translateText(RELIC_SLOT_LABEL_KEY));
  b.text(slotted ? parrotItemDisplayName(*slotted) : translateText(RELIC_SLOT_LABEL_KEY)).close();
  // The picker belongs to the slot's own markup, so opening or closing it changes the compared
  // string and triggers the rewrite.
  if (pickerOpen_) b.append(renderRelicPicker());
  return b.build();
}

// Lists one button per owned kind of relic, with the bonus computed from that copy's infusion and
// the awakening, and below them a button to empty the slot.
Markup ParrotHud::renderRelicPicker() const {
  MarkupBuilder b;
  ParrotState* parrot = host_.parrot();
  const bool awakened = host_.mythicSacrificeLevel() >= PARROT_RELIC_AWAKEN_SACRIFICE_LEVEL;
  b.open("div").attr("id", kRelicPickerId).attr("class", "mythic-relic-picker");
  b.element("div", translateText(RELIC_SLOT_LABEL_KEY));
  if (parrot) {
    for (const ParrotItem* relic : parrotHudRelicChoices(*parrot)) {
      std::string name = parrotItemDisplayName(*relic);
      if (relic->infusion() > 0) name += " +" + js::numberToString(relic->infusion());
      // Compares the exact copy. If a less infused copy is slotted, the list shows the better one
      // and marks none of that kind as active.
      const bool on = parrot->relicSlot && parrot->relicSlot->is(relic->instanceId);
      b.open("button").attr("type", "button").attr("class", on ? "qwib-btn mythic-relic-choice is-active" : "qwib-btn mythic-relic-choice");
      b.attr("data-action", "parrot-hud-relic-choose").attr("data-item-id", relic->instanceId);
      b.element("span", name).element("span", parrotRelicBonusText(relic->name, relic->infusion(), awakened));
      b.close();
    }
    // Goes by the slot's id alone, so a relic can be taken out even when its copy is not in the
    // list above.
    if (parrot->relicSlot && !parrot->relicSlot->isEmpty()) {
      b.open("button").attr("type", "button").attr("class", "qwib-btn mythic-relic-unequip");
      b.attr("data-action", "parrot-hud-relic-unequip").attr("data-item-id", *parrot->relicSlot->id);
      b.text(translateText(RELIC_UNEQUIP_KEY)).close();
    }
  }
  b.close();
  return b.build();
}

// Lays out beak and armor, then the artifact slots, then the potion. One facts object serves all
// item cells, so tooltip and kind must be set again before each cell that differs.
Markup ParrotHud::renderHotbar() const {
  MarkupBuilder b;
  ParrotState* parrot = host_.parrot();
  if (!parrot) return b.build();
  const int slots = parrotArtifactSlotCount(*parrot);
  ParrotItemCellFacts facts;
  facts.equipped = true;
  facts.slotKind = "hotbar";
  for (const char* slot : {"beak", "armor"}) appendParrotEquipmentCell(b, slot, host_.starterEquipment(slot));
  for (int i = 0; i < slots; ++i) {
    // The equipped list may be shorter than the slot count; the slots beyond its end count as
    // empty.
    const IdRef ref = i < static_cast<int>(parrot->equippedArtifacts.size()) ? parrot->equippedArtifacts[i] : IdRef();
    const ParrotItem* item = ref.isEmpty() ? nullptr : findParrotItem(*parrot, *ref.id);
    facts.tooltip = item ? parrotItemTooltipText(*item) : "";
    appendParrotItemCell(b, item, facts);
  }
  const ParrotItem* potion = parrot->potionSlot.isEmpty() ? nullptr : findParrotItem(*parrot, *parrot->potionSlot.id);
  b.open("div").attr("class", "parrot-hud-potion");
  // onClick tells the potion from the other items by this kind: it drinks the one and toggles the
  // others.
  facts.slotKind = "hotbar-potion";
  facts.tooltip = potion ? parrotItemTooltipText(*potion) : "";
  appendParrotItemCell(b, potion, facts);
  b.open("div").attr("id", kCooldownId).attr("class", "parrot-hud-potion-cooldown").close();
  b.close();
  return b.build();
}

// Redraws the slot itself instead of waiting for update(), which stops early off the run maps. The
// flag has to drop first because renderRelicSlot reads it.
void ParrotHud::closePicker() {
  pickerOpen_ = false;
  relicShown_.clear();
  if (created_) {
    const Markup relic = renderRelicSlot();
    dom_.setMarkup(kRelicSlotId, relic);
    relicShown_ = relic.html();
  }
}

// Sorts clicks by their data-action. Handled bar actions end in a click sound and a forced redraw,
// while foreign clicks return without either.
void ParrotHud::onClick(DomEvent& e) {
  const std::string action = e.action();
  if (action == "parrot-hud-sp") {
    // Marking the prompt as seen makes the next badge update remove it. The badge click skips the
    // sound and redraw at the end.
    host_.markSpendPromptSeen();
    if (openSkills_) openSkills_();
    return;
  }
  if (!action.starts_with("parrot-hud-") && action != "parrot-item") return;
  const std::string id = e.dataValue("itemId").value_or("");
  if (action == "parrot-hud-relic") {
    pickerOpen_ = !pickerOpen_;
  } else if (action == "parrot-hud-relic-choose" || action == "parrot-hud-relic-unequip") {
    // The host offers a toggle, not a set or clear, so the current slot has to be checked before
    // calling it. An empty id changes nothing, but the picker closes all the same.
    ParrotState* parrot = host_.parrot();
    const bool slotted = parrot && parrot->relicSlot && parrot->relicSlot->is(id);
    // Choosing the slotted one keeps it; unequipping empties the slot.
    if (!id.empty() && (action == "parrot-hud-relic-unequip" || !slotted)) host_.toggleEquip(id);
    pickerOpen_ = false;
  } else if (action == "parrot-item") {
    const std::string kind = e.dataValue("slotKind").value_or("");
    // The action name alone does not prove that the cell belongs to this bar; the slot kind does.
    if (kind != "hotbar" && kind != "hotbar-potion") return;
    if (id.empty()) return;
    if (e.shiftKey) {
      // An item without a reward label is not sold, and the shift click does not fall through to
      // drinking or unequipping.
      if (host_.sellRewardLabel(id)) host_.sellItem(id);
    } else if (kind == "hotbar-potion") {
      host_.usePotion();
    } else {
      host_.toggleEquip(id);
    }
  } else {
    return;
  }
  host_.clickSound();
  // Forgetting both strings makes update() write the slot and hotbar again even if their markup
  // came out the same.
  relicShown_.clear();
  hotbarShown_.clear();
  update();
}

void ParrotHud::onContextMenu(DomEvent& e) {
  if (e.action() != "parrot-item") return;
  const std::string kind = e.dataValue("slotKind").value_or("");
  if (kind != "hotbar" && kind != "hotbar-potion") return;
  const std::string id = e.dataValue("itemId").value_or("");
  if (id.empty()) return;
  // Reached only for a filled cell of this bar, so the browser's own menu still opens elsewhere.
  e.preventDefault();
  host_.toggleLock(id);
  // The remembered strings stay, so the hotbar is rewritten only if the lock changed its markup.
  update();
}

// Creates, refreshes or removes the badge and its prompt. Both need a run map and a parrot in the
// run; without either they are removed and the remembered markup is dropped.
void ParrotHud::updateSkillPointBadge(bool pulse) {
  const bool show = host_.onRunMap() && host_.runParrot().has_value();
  if (!show) {
    if (dom_.exists(kSkillBadgeId)) dom_.removeElement(kSkillBadgeId);
    if (dom_.exists(kSpendPromptId)) dom_.removeElement(kSpendPromptId);
    badgeShown_.clear();
    return;
  }
  if (!dom_.exists(kSkillBadgeId)) {
    // Sits among the currencies if their container exists, else directly in the game area.
    const std::string parent = dom_.exists("currency-hud") ? "currency-hud" : "game-area";
    if (!dom_.createElement(parent, "div", kSkillBadgeId)) return;
    dom_.setAttribute(kSkillBadgeId, "class", "currency-badge expedition-sp-badge");
    dom_.setAttribute(kSkillBadgeId, "data-action", "parrot-hud-sp");
    // update() calls this before ensureWrapper, so the badge can be the first element to need the
    // listeners.
    if (listeners_.empty()) {
      listeners_.push_back(dom_.addEventListener("click", [this](DomEvent& e) { onClick(e); }));
      listeners_.push_back(dom_.addEventListener("contextmenu", [this](DomEvent& e) { onContextMenu(e); }));
    }
    badgeShown_.clear();
  }
  ParrotState* parrot = host_.parrot();
  const double points = parrot ? spendableParrotSkillPoints(*parrot) : 0;
  // Per second to per minute, to one decimal: 0.02 a second shows as "+1.2/m" in green, while 0
  // shows as "0/m" in grey.
  const double perMinute = js::mathRoundTo(host_.skillPointsPerSecond() * 60, 1);
  MarkupBuilder b;
  b.open("span").attr("class", "currency-badge-value").text(host_.formatNum(points)).close();
  b.open("span").attr("class", "currency-badge-label").text(translateText("misc.parrotHudSkillPoints")).close();
  b.open("span").attr("class", "currency-badge-rate").attr("style", perMinute > 0 ? "color:#22c55e" : "color:#8b8b8b");
  b.text((perMinute > 0 ? "+" : "") + js::numberToString(perMinute) + "/m").close();
  const Markup badge = b.build();
  if (badge.html() != badgeShown_) {
    dom_.setMarkup(kSkillBadgeId, badge);
    badgeShown_ = badge.html();
  }
  if (pulse) {
    // Restarted on every direct grant.
    dom_.setClass(kSkillBadgeId, "sp-gain", false);
    dom_.setClass(kSkillBadgeId, "sp-gain", true);
  }
  // The prompt stays from its trigger until the player has seen it, and is created once, not on
  // each refresh.
  const bool prompt = host_.spendPromptTriggered() && !host_.spendPromptSeen();
  if (prompt && !dom_.exists(kSpendPromptId)) {
    const std::string parent = dom_.exists("game-area") ? "game-area" : std::string(Dom::kBody);
    if (dom_.createElement(parent, "div", kSpendPromptId)) {
      dom_.setAttribute(kSpendPromptId, "class", "expedition-sp-spend-prompt");
      MarkupBuilder p;
      p.element("span", "\u25B2").element("span", translateText("misc.parrotHudSpendPrompt"));
      dom_.setMarkup(kSpendPromptId, p.build());
    }
  }
  if (!prompt && dom_.exists(kSpendPromptId)) dom_.removeElement(kSpendPromptId);
  // Placed again on each refresh, so it follows the badge when the layout moves.
  if (prompt) {
    // 10 px below the badge, kept 8 px inside the game area.
    const auto badgeBox = dom_.boundingClientRect(kSkillBadgeId);
    const auto area = dom_.boundingClientRect("game-area");
    if (badgeBox && area) {
      // The inner max keeps the upper bound from falling below 8, which std::clamp requires. In an
      // area 400 wide the bound is 272, so a badge at 390 puts the prompt at 272.
      const double left = std::clamp(badgeBox->left - area->left, 8.0, std::max(8.0, area->width - 8 - 120));
      // A badge 20 px down and 30 px high puts the prompt at 60.
      const double top = std::clamp(badgeBox->top - area->top + badgeBox->height + 10, 8.0, std::max(8.0, area->height - 8));
      dom_.setStyle(kSpendPromptId, "left", js::toFixed(left, 0) + "px");
      dom_.setStyle(kSpendPromptId, "top", js::toFixed(top, 0) + "px");
    }
  }
}

void ParrotHud::showArtifactCatchPopup(const ArtifactDefinition& item) {
  // A new popup replaces the previous one.
  if (dom_.exists(kCatchPopupId)) dom_.removeElement(kCatchPopupId);
  // Both popups share one element id, so a timer left from the old one would fade or remove the
  // new one too early.
  if (browser_.timers) {
    if (popupTimer_) browser_.timers->clearTimer(popupTimer_);
    if (popupFadeTimer_) browser_.timers->clearTimer(popupFadeTimer_);
    popupTimer_ = popupFadeTimer_ = 0;
  }
  const std::string parent = dom_.exists("game-area") ? "game-area" : std::string(Dom::kBody);
  if (!dom_.createElement(parent, "div", kCatchPopupId)) return;
  dom_.setAttribute(kCatchPopupId, "class", "parrot-catch-popup");
  const std::string color(itemRarityColor(item.rarity));
  const std::string stats = parrotCatchStatLine(item);
  const std::string description = parrotItemDescription(item);
  MarkupBuilder b;
  b.open("div").attr("class", "parrot-catch-rarity").attr("style", "color:" + color).text(parrotRarityName(item.rarity)).close();
  b.open("div").attr("class", "parrot-catch-name").attr("style", "color:" + color).text(parrotItemDisplayName(item)).close();
  if (!stats.empty()) b.open("div").attr("class", "parrot-catch-stats").text(stats).close();
  // The description says nothing new when the stat line already says it; items with an effect
  // describe the effect in the stat line's place.
  if (!description.empty() && description != stats && (stats.empty() || item.hasEffect()))
    b.open("div").attr("class", "parrot-catch-desc").text(description).close();
  dom_.setMarkup(kCatchPopupId, b.build());
  // Without timers the popup stays until the next catch replaces it.
  if (!browser_.timers) return;
  // Two stages: after 4000 ms the opacity starts to fall, and 500 ms later, as long as the
  // transition takes, the element is removed. Each callback zeroes its id first, so a finished
  // timer is not cleared later.
  popupTimer_ = browser_.timers->setTimeout(kCatchPopupMs, [this] {
    popupTimer_ = 0;
    dom_.setStyle(kCatchPopupId, "transition", "opacity 0.5s");
    dom_.setStyle(kCatchPopupId, "opacity", "0");
    popupFadeTimer_ = browser_.timers->setTimeout(kCatchFadeMs, [this] {
      popupFadeTimer_ = 0;
      dom_.removeElement(kCatchPopupId);
    });
  });
}

}  // namespace qwib
