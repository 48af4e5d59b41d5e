/*
 * Draws the parrot window and turns its DOM events into calls on the host, which owns the game
 * state. open() writes a fixed frame and registers the listeners; writeBody() then renders the
 * current tab to markup and replaces the body only when the result differs from what was last
 * written. Redraws come from the timer in advance(), from requestRefresh() or directly from an
 * event handler. The timed path goes through refresh(), which holds back while a pointer is down
 * in the window or while the chest window covers the gear tab. Tab, filters, selection and spend
 * amount live in members, so they outlast each rewrite of the body.
 */
#include "game/ui/parrot_menu/parrot_menu.h"

#include <algorithm>
#include <cmath>

#include "game/base/ascii.h"
#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/markup.h"
#include "game/data/artifact_catalogue.h"
#include "game/data/parrot_item_icons.h"
#include "game/i18n/localization.h"
#include "game/parrot/equipment_stats.h"
#include "game/parrot/parrot_inventory.h"
#include "game/parrot/parrot_skills.h"
#include "game/parrot/parrot_state.h"
#include "game/parrot/parrot_texts.h"
#include "game/ui/hud/parrot_hud.h"
#include "game/ui/parrot_menu/parrot_item_markup.h"
#include "game/ui/parrot_menu/parrot_menu_host.h"
#include "game/ui/windows/window_drag.h"
#include "game/ui/windows/window_opacity.h"

namespace qwib {

namespace {

// Matched to kTabs by position in renderFrame, so both lists must keep the same order and length.
constexpr const char* kParrotMenuTabKeys[] = {"misc.parrotMenuTabStats", "misc.parrotMenuTabSkills",
                                              "misc.parrotMenuTabGear", "misc.parrotMenuTabIndex"};
// Matched by position to kParrotIndexTabNames in renderIndex.
constexpr const char* kParrotIndexTabKeys[] = {"misc.parrotIndexTabDrops", "misc.parrotIndexTabArtifacts",
                                               "misc.parrotIndexTabMaterials", "misc.parrotIndexTabEquipment",
                                               "misc.parrotIndexTabEnemies"};
constexpr std::string_view kParrotGearTypes[] = {"damage", "survivability", "utility", "scaling", "consumable"};
// passesFilters compares against these exact words, and the label keys are built from them, so a
// new status needs a branch there and a translation.
constexpr std::string_view kParrotGearStatuses[] = {"equipped", "unequipped", "locked"};
// Label and share of the balance. The share travels through data-share and is parsed again in
// onClick; the "max" label is swapped for a translated one.
constexpr std::pair<const char*, double> kParrotQuickSpends[] = {
    {"max", 1}, {"10%", 0.1}, {"25%", 0.25}, {"33%", 0.33}, {"50%", 0.5}, {"75%", 0.75}};

std::string parrotMenuFormat(std::string_view key, TextValues values) { return formatText(key, values).text; }

// The action is what onClick dispatches on, so it must begin with "parrot-" to be handled there.
void parrotMenuButton(MarkupBuilder& b, std::string_view action, std::string_view cls, std::string_view label,
                      bool disabled = false) {
  b.open("button").attr("type", "button").attr("class", cls).attr("data-action", action);
  if (disabled) b.attr("disabled");
  b.text(label).close();
}

// Formats the absolute value and puts the sign in front, so the number formatter never sees a
// negative: -3 becomes "-" and the text for 3. Zero gets a plus.
std::string parrotSigned(double v, const std::function<std::string(double)>& num) {
  return (v >= 0 ? "+" : "-") + num(std::abs(v));
}

// One select of the gear filters: "all" then the values, each value's label under `labelPrefix`.
void parrotFilterSelect(MarkupBuilder& b, std::string_view filter, std::string_view chosen,
                        std::span<const std::string_view> values,
                        const std::function<std::string(std::string_view)>& labelKey) {
  b.open("select").attr("id", "parrot-gear-" + std::string(filter) + "-filter").attr("class", "parrot-gear-filter");
  // onChange reads this attribute to learn which filter a changed select belongs to.
  b.attr("data-filter", filter);
  const auto option = [&](std::string_view value, const std::string& label) {
    b.open("option").attr("value", value);
    // The body is rebuilt from markup, so the current choice has to be marked again or the select
    // would fall back to its first option.
    if (value == chosen) b.attr("selected");
    b.text(label).close();
  };
  option("all", translateText("misc.parrotGearFilterAll"));
  for (std::string_view v : values) option(v, translateText(labelKey(v)));
  b.close();
}

}  // namespace

// The DOM is dereferenced here and kept as a reference, so the browser must already have one and
// must outlive the menu, as must the host.
ParrotMenu::ParrotMenu(Browser& browser, ParrotMenuHost& host) : browser_(browser), dom_(*browser.dom), host_(host) {}

// The listeners capture this object, so they have to be gone before it is.
ParrotMenu::~ParrotMenu() { unlisten(); }

// The element in the DOM is the open state; no separate flag can drift away from it.
bool ParrotMenu::isOpen() { return dom_.exists(kWindowId); }

// Does nothing when the window is already there or the expedition is still locked. The order
// matters: the frame holds the slots that the opacity, camera and body steps write into.
void ParrotMenu::open() {
  if (isOpen() || !host_.expeditionUnlocked()) return;
  // Without a created element there is nothing to style or listen for, so it stops before any
  // state changes.
  if (!dom_.createElement("game-area", "div", kWindowId)) return;
  dom_.setAttribute(kWindowId, "class", "qwib-hud-container companion-window parrot-menu-window");
  dom_.setStyle(kWindowId, "width", "736px");
  dom_.setStyle(kWindowId, "height", "540px");
  dom_.setStyle(kWindowId, "min-height", "320px");
  dom_.setStyle(kWindowId, "left", "12px");
  dom_.setStyle(kWindowId, "top", "80px");
  // Clears what an earlier window may have left behind, such as a press whose release never
  // arrived.
  configOpen_ = helpOpen_ = pressed_ = pending_ = suspendedForChest_ = false;
  dom_.setMarkup(kWindowId, renderFrame());
  // The new frame has an empty camera slot. A remembered button would make updateCamButton think
  // it is still shown and skip writing it.
  camShown_.clear();
  applyOpacity(host_.windowOpacity(kWindowId));
  // Forces the first writeBody to write, even if the tab would render exactly as it did before
  // closing.
  shown_.clear();
  timer_ = 0;
  listen();
  writeBody();
  // Dragging the window needs the window layer; without it the menu works but stays in place.
  // Controls are ignored by the drag so that pressing them remains a click or an edit.
  if (browser_.windows) {
    DragOptions options;
    options.ignoreSelector = "button, select, input, [data-no-drag=\"true\"]";
    drag_ = std::make_unique<WindowDrag>(browser_, std::string(kHeaderId), std::string(kWindowId), options);
  }
  host_.bringToFront(kWindowId);
  host_.relayout();
}

void ParrotMenu::close() {
  if (!isOpen()) return;
  // Has to run while the grid still exists, since the scroll position is read from the DOM.
  keepIndexScroll();
  shownIndexTab_.reset();
  // The drag refers to the header and window by id, so it is released before the element is
  // removed.
  drag_.reset();
  unlisten();
  dom_.removeElement(kWindowId);
  shown_.clear();
  configOpen_ = false;
  host_.relayout();
}

void ParrotMenu::toggle() {
  if (isOpen())
    close();
  else
    open();
}

// Unknown names are ignored. The tab is stored before the window opens, so renderFrame and the
// first writeBody already use it; with an open window only the classes and the body change.
void ParrotMenu::openTab(std::string_view tab) {
  if (std::find(kTabs.begin(), kTabs.end(), tab) == kTabs.end()) return;
  tab_ = std::string(tab);
  if (tab == "skills") host_.markSpendPromptSeen();
  if (!isOpen()) {
    open();
    return;
  }
  setTabClasses();
  writeBody();
}

// The tab buttons belong to the frame, which isn't rewritten on a tab change, so their highlight
// is moved by hand.
void ParrotMenu::setTabClasses() {
  for (std::string_view t : kTabs) dom_.setClass("parrot-menu-tab-" + std::string(t), "is-active", t == tab_);
}

// Adds up frame time and refreshes once kRefreshSeconds is reached. The excess is dropped, so a
// long frame causes one refresh and not several.
void ParrotMenu::advance(double dt) {
  if (!isOpen()) return;
  timer_ += dt;
  if (timer_ < kRefreshSeconds) return;
  timer_ = 0;
  refresh();
}

// Without force the request is only noted, and the timer or the end of a press picks it up. With
// force it still goes through refresh() and can be held back there.
void ParrotMenu::requestRefresh(bool force) {
  if (!isOpen()) return;
  pending_ = true;
  if (force) refresh();
}

// Tells whether refresh() would hold back a full redraw at this moment; the two conditions must
// stay the same as the ones there.
bool ParrotMenu::isLiveRefreshSuspended() { return pressed_ || (tab_ == "gear" && host_.chestWindowOpen()); }

// The guarded way to redraw, used by the timer and by requests. Handlers that answer a user's
// action call writeBody() directly.
void ParrotMenu::refresh() {
  if (!isOpen()) return;
  // Replacing the body between press and release would take away the pressed element, and the
  // browser would not deliver its click. onPointerUp makes up for the skipped redraw.
  if (pressed_) {
    pending_ = true;
    return;
  }
  if (tab_ == "gear" && host_.chestWindowOpen()) {
    // The chest window opens hundreds of chests: the grid under it waits, its buttons follow.
    suspendedForChest_ = true;
    lightGearUpdate();
    return;
  }
  if (suspendedForChest_) {
    suspendedForChest_ = false;
    pending_ = true;
  }
  writeBody();
}

// Three cases: no value leaves the slot empty, false shows a disabled button with a hint, true
// shows a working one. The slot is compared separately from the body because it sits in the frame.
void ParrotMenu::updateCamButton() {
  const std::optional<bool> cam = host_.parrotCamAvailable();
  MarkupBuilder b;
  if (cam) {
    b.open("button").attr("type", "button").attr("class", "qwib-btn parrot-menu-cam-btn").attr("data-action", "parrot-cam");
    if (!*cam) b.attr("disabled").attr("title", translateText("parrotCam.placeToWatch"));
    b.text(translateText("parrotCam.title")).close();
  }
  const Markup markup = b.build();
  // Unchanged markup is left alone, so a button being hovered or pressed isn't replaced at every
  // refresh.
  if (markup.html() == camShown_) return;
  camShown_ = markup.html();
  dom_.setMarkup("parrot-menu-cam-slot", markup);
}

// Renders the whole tab every time but touches the DOM only on a difference, which keeps focus,
// scroll and hover intact while nothing changes.
void ParrotMenu::writeBody() {
  updateCamButton();
  const Markup body = renderBody();
  const std::string signature = tab_ + "|" + body.html();
  // Cleared even when the DOM isn't touched: the rendering just made is current, so no request is
  // left waiting.
  pending_ = false;
  if (signature == shown_) return;
  // The old grid is still in the DOM and shownIndexTab_ still names the old sub-tab, even if
  // indexTab_ has already changed. After setMarkup this position would be lost.
  keepIndexScroll();
  dom_.setMarkup(kBodyId, body);
  shown_ = signature;
  shownIndexTab_.reset();
  if (tab_ != "index") return;
  // Uses the same fallback as renderIndex, so the remembered position belongs to the grid really
  // drawn.
  shownIndexTab_ = parseParrotIndexTab(indexTab_).value_or(ParrotIndexTab::Drops);
  // A rewritten grid starts at its top: put it back where this sub-tab was left.
  const double top = indexScrollTops_[static_cast<size_t>(*shownIndexTab_)];
  if (top > 0) dom_.setScrollTop(kIndexGridId, top);
}

// Stores the position under the sub-tab that is on screen. Does nothing when no index grid has
// been drawn.
void ParrotMenu::keepIndexScroll() {
  if (!shownIndexTab_) return;
  if (const auto top = dom_.scrollTop(kIndexGridId)) indexScrollTops_[static_cast<size_t>(*shownIndexTab_)] = *top;
}

// Has the same form as shown_, so the two can be compared. It renders the full tab and is
// therefore no cheap call.
std::string ParrotMenu::buildSignature() const { return tab_ + "|" + renderBody().html(); }

// Updates the two counts and the forge button in place by their ids, without rendering the grid.
// The ids must match those written by renderGearButtons.
void ParrotMenu::lightGearUpdate() {
  const double chests = host_.openableChestCount();
  dom_.setText(kChestCountId, host_.formatNum(chests));
  dom_.setText(kAuraCountId, host_.formatNum(host_.auraTotal()));
  const bool forge = host_.forgeUnlocked();
  if (forge)
    dom_.removeAttribute(kForgeButtonId, "disabled");
  else
    dom_.setAttribute(kForgeButtonId, "disabled", "");
}

// The guard prevents a second registration, which would run each handler twice and toggle things
// back.
void ParrotMenu::listen() {
  if (!listeners_.empty()) return;
  listeners_.push_back(dom_.addEventListener("click", [this](DomEvent& e) { onClick(e); }));
  listeners_.push_back(dom_.addEventListener("contextmenu", [this](DomEvent& e) { onContextMenu(e); }));
  listeners_.push_back(dom_.addEventListener("change", [this](DomEvent& e) { onChange(e); }));
  // Sliders report while they are being moved, so opacity and spend amount follow the pointer
  // instead of waiting for the final change.
  listeners_.push_back(dom_.addEventListener("input", [this](DomEvent& e) {
    if (e.targetId == kOpacitySliderId) onOpacityInput();
    if (e.targetId == kSpendSliderId) onChange(e);
  }));
  listeners_.push_back(dom_.addEventListener(
      "focusout",
      [this](DomEvent& e) {
        // Leaving the threshold field commits it, just as Enter does.
        if (e.targetId == kThresholdInputId) onChange(e);
      },
      true));
  listeners_.push_back(dom_.addEventListener("keydown", [this](DomEvent& e) { onKeyDown(e); }));
  listeners_.push_back(dom_.addEventListener("pointerdown", [this](DomEvent& e) { onPointerDown(e); }, true));
  listeners_.push_back(dom_.addEventListener("pointermove", [this](DomEvent& e) { onPointerMove(e); }, true));
  listeners_.push_back(dom_.addEventListener("pointerup", [this](DomEvent& e) { onPointerUp(e); }, true));
}

// Any button pressed inside the window suspends redraws, but only the main button on an item of
// the grid prepares a drag. Old drag data is cleared first, so a press elsewhere can't continue an
// earlier one.
void ParrotMenu::onPointerDown(DomEvent& e) {
  pressed_ = dom_.eventTargetClosest("#" + std::string(kWindowId));
  dragId_.clear();
  dragging_ = false;
  if (!pressed_ || e.button != 0 || e.action() != "parrot-item" || e.dataValue("slotKind") != "grid") return;
  // A non-empty id means that a drag may begin; onPointerMove checks nothing else before measuring
  // the distance.
  dragId_ = e.dataValue("itemId").value_or("");
  dragCell_ = e.targetId;
  dragStartX_ = e.clientX;
  dragStartY_ = e.clientY;
}

// Keeps at most one cell highlighted. An empty index clears the mark, and staying on the same cell
// costs no DOM work.
void ParrotMenu::markDropTarget(std::string_view index) {
  const std::string next = index.empty() ? "" : "parrot-gear-cell-" + std::string(index);
  if (next == dropCell_) return;
  if (!dropCell_.empty()) dom_.setClass(dropCell_, "is-drop-target", false);
  dropCell_ = next;
  if (!dropCell_.empty()) dom_.setClass(dropCell_, "is-drop-target", true);
}

void ParrotMenu::onPointerMove(DomEvent& e) {
  if (dragId_.empty()) return;
  // The distance is measured straight from the press point: 3 px across and 4 px down is 5 and
  // still a click, 5 and 5 is about 7 and starts the drag.
  if (!dragging_) {
    // A drag starts after 6 px; a shorter move stays a click.
    if (std::hypot(e.clientX - dragStartX_, e.clientY - dragStartY_) < 6) return;
    dragging_ = true;
    dom_.setClass(dragCell_, "is-dragging", true);
  }
  markDropTarget(e.dataValue("cellIndex").value_or(""));
}

// Finishes the drag first, while dragId_ is still needed for the reorder, and then ends the press.
void ParrotMenu::onPointerUp(DomEvent& e) {
  if (dragging_) {
    const double target = js::stringToNumber(e.dataValue("cellIndex").value_or(""));
    dom_.setClass(dragCell_, "is-dragging", false);
    markDropTarget("");
    // Only a reorder the host accepted asks for a redraw, which then happens at the end of this
    // same handler.
    if (std::isfinite(target) && host_.reorder(dragId_, target)) pending_ = true;
    suppressClick_ = true;  // the click that ends a drag is no equip
  }
  dragId_.clear();
  dragging_ = false;
  if (!pressed_) return;
  // Must be cleared before refresh(), which would otherwise postpone the redraw again.
  pressed_ = false;
  if (pending_) refresh();
}

void ParrotMenu::unlisten() {
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
  listeners_.clear();
}

void ParrotMenu::applyOpacity(double opacity) { applyWindowOpacity(dom_, kWindowId, opacity); }

// The new value is applied and handed to the host, then read back for the label, so the number
// shown is the one the host really holds. An unreadable slider changes nothing.
void ParrotMenu::onOpacityInput() {
  const std::optional<double> opacity = readWindowOpacitySlider(dom_, kOpacitySliderId);
  if (!opacity) return;
  applyOpacity(*opacity);
  host_.setWindowOpacity(kWindowId, *opacity);
  showWindowOpacity(dom_, kOpacitySliderId, kOpacityValueId, host_.windowOpacity(kWindowId));
}

// Closing writes an empty slot. The panel lives in the frame, so redraws of the body leave it
// open.
void ParrotMenu::toggleConfig() {
  configOpen_ = !configOpen_;
  MarkupBuilder b;
  if (configOpen_) renderConfig(b);
  dom_.setMarkup(kConfigSlotId, b.build());
}

// Order matters here: first the click that follows a drag, then closing the settings panel, then
// the actions. Window and tab actions return early; the rest share the sound and redraw at the
// end.
void ParrotMenu::onClick(DomEvent& e) {
  const std::string action = e.action();
  // The flag lasts for one click, whatever it hits. Only item and cell clicks are swallowed, so a
  // drag released over another control doesn't disable it.
  if (suppressClick_) {
    suppressClick_ = false;
    if (action == "parrot-item" || action == "parrot-cell") return;
  }
  // A click outside the panel closes it. The gear button is excepted because its own action
  // toggles: otherwise the panel would close here and open again below.
  if (configOpen_ && !dom_.eventTargetClosest("#" + std::string(kConfigId) + ", #" + std::string(kGearId)))
    toggleConfig();
  // Clicks from other windows arrive here too; those without this prefix are not for the menu.
  if (!action.starts_with("parrot-")) return;
  const auto data = [&e](std::string_view name) { return e.dataValue(name).value_or(""); };
  if (action == "parrot-close") {
    close();
    return;
  }
  if (action == "parrot-config") {
    toggleConfig();
    return;
  }
  if (action == "parrot-cam") {
    host_.openParrotCam();
    return;
  }
  if (action == "parrot-aggro") {
    host_.setAggroRadiusVisible(!host_.aggroRadiusVisible());
    configOpen_ = !configOpen_;  // re-rendered open with the new state
    toggleConfig();
    return;
  }
  if (action == "parrot-help") {
    helpOpen_ = !helpOpen_;
    dom_.setClass("parrot-menu-help", "is-open", helpOpen_);
    return;
  }
  if (action == "parrot-replay-tutorial") {
    host_.replayTutorial();
    return;
  }
  if (action == "parrot-tab") {
    host_.clickSound();
    openTab(data("tab"));
    return;
  }
  ParrotState* parrot = host_.parrot();
  // Without a parrot the balance is 0, so the amounts below are clamped against nothing to spend.
  const double balance = parrot ? spendableParrotSkillPoints(*parrot) : 0;
  if (action == "parrot-skill-plus") {
    ParrotSkill skill;
    // Clamped again at the click, since the balance may have changed after the amount was chosen.
    if (parseParrotSkill(data("skill"), skill)) host_.investSkill(skill, clampParrotSpendAmount(spendAmount_, balance));
  } else if (action == "parrot-skill-quick") {
    // Only sets the amount; the plus buttons spend it. A balance of 40 with a share of 0.33 is
    // 13.2, so 13 is chosen.
    const double share = js::stringToNumber(data("share"));
    if (std::isfinite(share)) spendAmount_ = clampParrotSpendAmount(std::floor(balance * share), balance);
  } else if (action == "parrot-skill-reset") {
    host_.resetSkills();
  } else if (action == "parrot-chest") {
    // The chest button isn't disabled at zero chests, so the count is checked here.
    if (host_.openableChestCount() > 0) host_.openChestWindow();
  } else if (action == "parrot-forge") {
    if (host_.forgeUnlocked()) host_.openForge();
  } else if (action == "parrot-sort") {
    host_.quickSort();
  } else if (action == "parrot-item") {
    const std::string id = data("itemId");
    // Item cells with this action are also drawn outside the menu, on the HUD's hotbar; those
    // clicks must not select or equip here.
    if (id.empty() || !dom_.eventTargetClosest("#" + std::string(kWindowId))) return;
    if (e.shiftKey) {
      // No reward label means the item can't be sold now, so the click does nothing to it. The
      // same test decides whether the sell button is drawn.
      if (host_.sellRewardLabel(id)) host_.sellItem(id);
    } else if (host_.usesMobileLayout()) {
      // A tap selects: the details' buttons are the only way to act on a touch screen.
      selectedItemId_ = id;
    } else {
      // The desktop click does both: it selects for the details panel and equips or unequips at
      // once.
      selectedItemId_ = id;
      host_.toggleEquip(id);
    }
  } else if (action == "parrot-item-equip") {
    host_.toggleEquip(data("itemId"));
  } else if (action == "parrot-item-lock") {
    host_.toggleLock(data("itemId"));
  } else if (action == "parrot-item-infuse") {
    // The conditions are the ones renderGear uses for showing the button, asked again because the
    // item or forge may have changed since it was drawn.
    if (host_.forgeUnlocked() && host_.forgeAcceptsItem(data("itemId"))) host_.infuseInForge(data("itemId"));
  } else if (action == "parrot-item-add-forge") {
    if (host_.forgeUnlocked() && host_.forgeAcceptsItem(data("itemId"))) host_.addToForge(data("itemId"));
  } else if (action == "parrot-item-sell") {
    if (host_.sellRewardLabel(data("itemId"))) host_.sellItem(data("itemId"));
  } else if (action == "parrot-auto-potion") {
    host_.setAutoPotionEnabled(!host_.autoPotionEnabled());
  } else if (action == "parrot-index-tab") {
    // Only a name that parses is stored, so a wrong attribute leaves the current sub-tab.
    if (parseParrotIndexTab(data("indexTab"))) indexTab_ = data("indexTab");
  } else if (action == "parrot-index-entry") {
    // Each sub-tab remembers its own selected entry and shows it again when the player returns.
    if (const auto t = parseParrotIndexTab(indexTab_)) selectedIndexIds_[static_cast<size_t>(*t)] = data("entryId");
  } else {
    // An unknown action leaves without a sound or a redraw.
    return;
  }
  host_.clickSound();
  pending_ = true;
  // Redraws at once instead of waiting for the timer. This bypasses the chest window pause, so the
  // player's own action shows immediately.
  writeBody();
}

// A right click on an item in the window toggles its lock. The browser's own menu is suppressed
// only after the target proves to be such an item.
void ParrotMenu::onContextMenu(DomEvent& e) {
  if (e.action() != "parrot-item" || !dom_.eventTargetClosest("#" + std::string(kWindowId))) return;
  const std::string id = e.dataValue("itemId").value_or("");
  if (id.empty()) return;
  e.preventDefault();
  host_.toggleLock(id);
  pending_ = true;
  writeBody();
}

// Serves the change, input, focusout and Enter paths. Each branch stores the value and then falls
// through to the redraw, except the spend slider.
void ParrotMenu::onChange(DomEvent& e) {
  ParrotState* parrot = host_.parrot();
  const double balance = parrot ? spendableParrotSkillPoints(*parrot) : 0;
  if (e.targetId == kSpendInputId) {
    // The current amount is passed along as the value to keep when the text can't be read.
    spendAmount_ = resolveParrotSpendField(dom_.inputValue(kSpendInputId).value_or(""), spendAmount_, balance);
    // The field shows what will be spent, also after a text it could not read.
    dom_.setAttribute(kSpendInputId, "value", js::numberToString(spendAmount_));
  } else if (e.targetId == kSpendSliderId) {
    spendAmount_ = parrotSpendSliderAmount(js::stringToNumber(dom_.inputValue(kSpendSliderId).value_or("0")), balance);
    // The text field follows the slider directly, because this branch skips the redraw that would
    // have updated it.
    dom_.setAttribute(kSpendInputId, "value", js::numberToString(spendAmount_));
    return;  // the slider stays under the pointer; the next tick redraws
  } else if (e.targetId == kThresholdInputId) {
    // The host gets the snapped value and the field is set to the same number, so both agree
    // whatever was typed.
    const double snapped = snapParrotAutoPotionThreshold(dom_.inputValue(kThresholdInputId).value_or(""));
    host_.setAutoPotionThreshold(snapped);
    dom_.setAttribute(kThresholdInputId, "value", js::numberToString(snapped));
  } else if (const auto filter = e.dataValue("filter")) {
    // A select whose value can't be read counts as "all", so no item is hidden by accident.
    const std::string value = dom_.inputValue(e.targetId).value_or("all");
    if (*filter == "rarity") rarityFilter_ = value;
    if (*filter == "status") statusFilter_ = value;
    if (*filter == "type") typeFilter_ = value;
  } else {
    return;
  }
  pending_ = true;
  writeBody();
}

// Only the two text fields react; Enter anywhere else is left to its usual meaning.
void ParrotMenu::onKeyDown(DomEvent& e) {
  if (e.key != "Enter") return;
  if (e.targetId == kThresholdInputId || e.targetId == kSpendInputId) onChange(e);
}

// Written once per opening. The camera, settings and body slots start empty and are filled by
// updateCamButton, toggleConfig and writeBody, so their ids must stay in step.
Markup ParrotMenu::renderFrame() const {
  MarkupBuilder b;
  b.open("div").attr("id", kHeaderId).attr("class", "companion-window-header parrot-menu-header");
  b.element("span", translateText("parrot.title"));
  b.open("span").attr("id", "parrot-menu-cam-slot").close();
  parrotMenuButton(b, "parrot-help", "qwib-btn companion-window-help parrot-menu-help-btn", "?");
  const std::string gearLabel = translateText("misc.uiConfig");
  b.open("button").attr("type", "button").attr("id", kGearId).attr("class", "qwib-btn companion-window-gear");
  b.attr("data-action", "parrot-config").attr("title", gearLabel).attr("aria-label", gearLabel).text("\u2699").close();
  parrotMenuButton(b, "parrot-close", "qwib-btn companion-window-close", "X");
  b.close();
  b.open("div").attr("id", kConfigSlotId).close();
  b.open("div").attr("id", "parrot-menu-help").attr("class", "parrot-menu-help");
  b.element("p", translateText("misc.parrotMenuHelpBody"));
  parrotMenuButton(b, "parrot-replay-tutorial", "qwib-btn parrot-menu-replay", translateText("misc.parrotMenuReplayTutorial"));
  b.close();
  b.open("div").attr("id", "parrot-menu-tabs").attr("class", "parrot-menu-tabs");
  for (size_t i = 0; i < kTabs.size(); ++i) {
    b.open("button").attr("type", "button").attr("id", "parrot-menu-tab-" + std::string(kTabs[i]));
    // Marks the active tab for the first drawing; later changes go through setTabClasses, which
    // uses the same ids and class.
    b.attr("class", kTabs[i] == tab_ ? "qwib-btn parrot-menu-tab is-active" : "qwib-btn parrot-menu-tab");
    b.attr("data-action", "parrot-tab").attr("data-tab", kTabs[i]).text(translateText(kParrotMenuTabKeys[i])).close();
  }
  b.close();
  b.open("div").attr("id", kBodyId).attr("class", "parrot-menu-body").close();
  return b.build();
}

// Reads opacity and aggro state afresh from the host, so opening the panel, or toggling it twice
// as the aggro action does, shows current values.
void ParrotMenu::renderConfig(MarkupBuilder& b) const {
  b.open("div").attr("id", kConfigId).attr("class", "window-ui-config-panel");
  renderWindowOpacityControls(b, kOpacitySliderId, kOpacityValueId, host_.windowOpacity(kWindowId));
  const bool visible = host_.aggroRadiusVisible();
  b.open("button").attr("type", "button").attr("id", "parrot-menu-aggro-toggle");
  b.attr("class", visible ? "qwib-btn is-on" : "qwib-btn is-off").attr("data-action", "parrot-aggro");
  b.text(translateText("misc.aggroRadius") + ": " + translateText(visible ? "misc.parrotMenuOn" : "misc.parrotMenuOff"));
  b.close();
  b.close();
}

// Any tab name not handled above falls to the stats page, so the body is never left blank.
Markup ParrotMenu::renderBody() const {
  MarkupBuilder b;
  if (tab_ == "skills")
    renderSkills(b);
  else if (tab_ == "gear")
    renderGear(b);
  else if (tab_ == "index")
    renderIndex(b);
  else
    renderStats(b);
  return b.build();
}

void ParrotMenu::renderStats(MarkupBuilder& b) const {
  const ParrotState* parrot = host_.parrot();
  const auto num = [this](double v) { return host_.formatNum(v); };
  const double level = host_.progressLevel();
  const double xp = host_.progressXp();
  const double needed = host_.progressXpNeeded();
  b.open("div").attr("class", "parrot-overview");
  b.open("div").attr("class", "parrot-overview-level");
  b.element("strong", parrotMenuFormat("misc.parrotMenuLevel", {{"value", num(level)}}));
  // Experience of 150 out of 200 fills 75.0%. A surplus stops at the full bar, and a needed value
  // of 0 gives an empty bar instead of a division by zero.
  const double fill = needed > 0 ? std::clamp(xp / needed, 0.0, 1.0) : 0;
  b.open("div").attr("class", "parrot-overview-xp-bar");
  b.open("div").attr("class", "parrot-overview-xp-fill").attr("style", "width:" + js::toFixed(100 * fill, 1) + "%").close();
  b.element("span", parrotMenuFormat("misc.parrotMenuXp", {{"value", num(std::floor(xp)) + " / " + num(needed)}}));
  b.close();
  b.close();
  const ParrotTotalStatsView total = host_.totalStats();
  // The base is the parrot before gear and bonuses: the starting stats plus the invested points.
  const ParrotTotalStats base = parrotTotalStatsWithoutExpedition(parrot ? parrot->skills : ParrotSkills{});
  struct Row {
    const char* label;
    const char* cls;
    double total;
    double base;
    const char* helpKey;
  };
  const Row rows[] = {
      {"misc.parrotMenuMaxHealth", "health", total.maxHealth, base.hp, nullptr},
      {"misc.parrotMenuDamage", "damage", total.damage, base.damage, "misc.parrotMenuDamageHelp"},
      {"misc.parrotMenuRegen", "regen", total.lifeRegen, base.lifeRegen, "misc.parrotMenuRegenHelp"},
  };
  for (const Row& r : rows) {
    b.open("div").attr("class", std::string("parrot-overview-stat parrot-overview-") + r.cls);
    b.element("span", translateText(r.label));
    b.element("strong", num(r.total));
    b.element("span", parrotMenuFormat("misc.parrotMenuBase", {{"value", num(r.base)}}));
    // The bonus is whatever separates the host's total from the base: 130 against 100 shows +30,
    // and a total below the base shows a minus.
    b.element("span", parrotMenuFormat("misc.parrotMenuBonus", {{"value", parrotSigned(r.total - r.base, num)}}));
    if (r.helpKey) {
      b.open("span").attr("class", "parrot-overview-help").attr("data-game-tooltip-desc", translateText(r.helpKey));
      b.text("?").close();
    }
    b.close();
  }
  const double available = parrot ? spendableParrotSkillPoints(*parrot) : 0;
  const double invested = parrot ? investedParrotSkillPoints(*parrot) : 0;
  b.open("div").attr("class", "parrot-overview-stat parrot-overview-build");
  b.element("span", translateText("misc.parrotMenuBuildPoints"));
  b.open("strong");
  // The highlight appears as soon as there is any point, spent or not.
  if (available + invested > 0) b.attr("style", "color:#f1c40f");
  b.text(num(available + invested)).close();
  b.element("span", parrotMenuFormat("misc.parrotMenuAvailable", {{"value", num(available)}}));
  b.element("span", parrotMenuFormat("misc.parrotMenuInvested", {{"value", num(invested)}}));
  b.open("span").attr("class", "parrot-overview-help").attr("data-game-tooltip-desc", translateText("misc.parrotMenuBuildHelp"));
  b.text("?").close();
  b.close();
  const std::string bonuses = host_.questBonusSignature();
  if (!bonuses.empty()) b.open("div").attr("class", "parrot-overview-bonuses").text(bonuses).close();
  b.close();
}

void ParrotMenu::renderSkills(MarkupBuilder& b) const {
  const ParrotState* parrot = host_.parrot();
  const double balance = parrot ? spendableParrotSkillPoints(*parrot) : 0;
  // Clamped for display only. The stored amount stays as chosen, and onClick clamps it again when
  // points are spent.
  const double amount = clampParrotSpendAmount(spendAmount_, balance);
  const auto num = [this](double v) { return host_.formatNum(v); };
  b.open("div").attr("class", "parrot-skill-panel");
  b.open("div").attr("class", "parrot-skill-balance");
  b.element("span", translateText("misc.parrotMenuPointsAvailable"));
  b.element("strong", num(balance));
  b.close();
  b.open("div").attr("class", "parrot-skill-spend");
  b.open("input").attr("type", "text").attr("id", kSpendInputId).attr("class", "parrot-skill-spend-input");
  b.attr("inputmode", "decimal").attr("value", js::numberToString(amount)).close();
  // The slider always has 1000 steps, whatever the balance. parrotSpendSliderStep places the
  // amount on it, and onChange turns a step back into points.
  b.open("input").attr("type", "range").attr("id", kSpendSliderId).attr("min", "0").attr("max", "1000");
  b.attr("step", "1").attr("value", js::numberToString(parrotSpendSliderStep(amount, balance))).close();
  for (const auto& [label, share] : kParrotQuickSpends) {
    b.open("button").attr("type", "button").attr("class", "qwib-btn parrot-skill-quick");
    b.attr("data-action", "parrot-skill-quick").attr("data-share", js::numberToString(share));
    b.text(std::string_view(label) == "max" ? translateText("misc.parrotMenuMax") : std::string(label)).close();
  }
  b.close();
  struct Row {
    const char* skill;
    const char* label;
    double level;
  };
  const ParrotSkills skills = parrot ? parrot->skills : ParrotSkills{};
  const Row rows[] = {{"hp", "misc.parrotMenuMaxHealth", skills.hp},
                      {"lifeRegen", "misc.parrotMenuRegen", skills.lifeRegen},
                      {"damage", "misc.parrotMenuDamage", skills.damage}};
  // A balance below one whole point can't buy anything, so the plus buttons are disabled.
  const bool canSpend = balance >= 1;
  for (const Row& r : rows) {
    b.open("div").attr("class", "parrot-skill-row").attr("data-skill-row", r.skill);
    b.element("span", translateText(r.label));
    b.element("strong", num(r.level));
    b.open("button").attr("type", "button").attr("class", canSpend ? "qwib-btn parrot-skill-plus success" : "qwib-btn parrot-skill-plus");
    b.attr("data-action", "parrot-skill-plus").attr("data-skill", r.skill);
    if (!canSpend) b.attr("disabled");
    b.text("+").close();
    b.close();
  }
  parrotMenuButton(b, "parrot-skill-reset", "qwib-btn parrot-skill-reset", translateText("misc.parrotMenuResetSkills"));
  b.close();
}

// All three filters must agree. An item without a definition has no rarity or type and fails any
// choice but "all" there.
bool ParrotMenu::passesFilters(const ParrotItem& item) const {
  const ParrotState* parrot = host_.parrot();
  const ArtifactDefinition* d = parrotItemDefinition(item);
  if (rarityFilter_ != "all" && (!d || rarityFilter_ != d->rarity)) return false;
  if (typeFilter_ != "all" && (!d || typeFilter_ != d->type)) return false;
  // Without a parrot nothing can be called equipped, so the status filter is skipped. "locked"
  // looks at the lock alone: an equipped and locked item passes under both "equipped" and
  // "locked".
  if (statusFilter_ != "all" && parrot) {
    const bool equipped = isParrotItemEquipped(*parrot, item.instanceId);
    if (statusFilter_ == "equipped" && !equipped) return false;
    if (statusFilter_ == "unequipped" && equipped) return false;
    if (statusFilter_ == "locked" && !item.locked.value_or(false)) return false;
  }
  return true;
}

// Adds the sell hint only for an item that is neither locked nor equipped and has a reward, so the
// tooltip doesn't advertise a sale of gear in use.
std::string ParrotMenu::itemTooltip(const ParrotItem& item) const {
  std::string text = parrotItemTooltipText(item);
  const ParrotState* parrot = host_.parrot();
  const bool equipped = parrot && isParrotItemEquipped(*parrot, item.instanceId);
  if (!item.locked.value_or(false) && !equipped) {
    if (const auto reward = host_.sellRewardLabel(item.instanceId))
      text += "\n" + parrotMenuFormat("misc.parrotItemSellHint", {{"reward", *reward}});
  }
  return text;
}

// Collects the facts that depend on the player and the menu, then leaves the drawing to
// appendParrotItemCell. A null item gives an empty cell with no tooltip and no selection.
void ParrotMenu::renderItemCell(MarkupBuilder& b, const ParrotItem* item, std::string_view slotKind,
                                int gridIndex) const {
  const ParrotState* parrot = host_.parrot();
  ParrotItemCellFacts facts;
  if (item) {
    facts.equipped = parrot && isParrotItemEquipped(*parrot, item->instanceId);
    facts.tooltip = itemTooltip(*item);
  }
  facts.slotKind = std::string(slotKind);
  facts.selected = item && item->instanceId == selectedItemId_;
  facts.gridIndex = gridIndex;
  appendParrotItemCell(b, item, facts);
}

// The two counts and the forge button carry ids because lightGearUpdate changes them in place
// during chest opening.
void ParrotMenu::renderGearButtons(MarkupBuilder& b) const {
  const double chests = host_.openableChestCount();
  const bool forge = host_.forgeUnlocked();
  b.open("div").attr("class", "parrot-gear-buttons");
  b.open("button").attr("type", "button").attr("id", kChestButtonId).attr("class", "qwib-btn parrot-gear-chest");
  b.attr("data-action", "parrot-chest");
  // With no chests the button remains clickable and only its tooltip changes; onClick then ignores
  // the press.
  b.attr("data-game-tooltip-desc", translateText(chests > 0 ? "misc.parrotGearChestOpen" : "misc.parrotGearChestLocked"));
  appendParrotIconSpan(b, chestIconKey("common"), "parrot-gear-chest-icon");
  b.open("span").attr("id", kChestCountId).attr("class", "parrot-gear-count").text(host_.formatNum(chests)).close();
  b.close();
  b.open("button").attr("type", "button").attr("id", kForgeButtonId).attr("class", "qwib-btn parrot-gear-forge");
  b.attr("data-action", "parrot-forge");
  b.attr("data-game-tooltip-desc", forge ? translateText("misc.parrotGearForgeOpen")
                                         : parrotMenuFormat("misc.parrotGearForgeLocked", {{"amount", "10"}}));
  if (!forge) b.attr("disabled");
  b.element("span", translateText("misc.parrotGearForge"));
  b.open("span").attr("id", kAuraCountId).attr("class", "parrot-gear-count").text(host_.formatNum(host_.auraTotal())).close();
  b.close();
  b.close();
}

// Beak and armor are drawn even without a parrot. Artifact, relic and potion cells need its
// records.
void ParrotMenu::renderEquippedBar(MarkupBuilder& b) const {
  ParrotState* parrot = host_.parrot();
  b.open("div").attr("class", "parrot-gear-equipped");
  for (const char* slot : {"beak", "armor"}) appendParrotEquipmentCell(b, slot, host_.starterEquipment(slot));
  if (parrot) {
    const int slots = parrotArtifactSlotCount(*parrot);
    for (int i = 0; i < slots; ++i) {
      // The list may be shorter than the slot count. With 3 slots and 1 entry, the last two get an
      // empty reference and are drawn as empty cells.
      const IdRef ref = i < static_cast<int>(parrot->equippedArtifacts.size()) ? parrot->equippedArtifacts[i] : IdRef();
      renderItemCell(b, ref.isEmpty() ? nullptr : findParrotItem(*parrot, *ref.id), "artifact");
    }
    // The relic cell depends on both the parrot and the sacrifice level, whereas the potion cell
    // is drawn whenever there is a parrot.
    if (shouldShowParrotRelicSlot(parrot, host_.mythicSacrificeLevel())) {
      const bool slotted = parrot->relicSlot && !parrot->relicSlot->isEmpty();
      renderItemCell(b, slotted ? findParrotItem(*parrot, *parrot->relicSlot->id) : nullptr, "relic");
    }
    renderItemCell(b, parrot->potionSlot.isEmpty() ? nullptr : findParrotItem(*parrot, *parrot->potionSlot.id), "potion");
  }
  if (host_.autoPotionUnlocked()) {
    const bool on = host_.autoPotionEnabled();
    b.open("div").attr("class", "parrot-gear-auto-potion");
    b.open("button").attr("type", "button").attr("class", on ? "qwib-btn is-on" : "qwib-btn is-off");
    b.attr("data-action", "parrot-auto-potion");
    b.text(parrotMenuFormat("misc.parrotGearAutoPotion",
                            {{"state", translateText(on ? "misc.parrotMenuOn" : "misc.parrotMenuOff")}}));
    b.close();
    b.open("input").attr("type", "text").attr("id", kThresholdInputId).attr("class", "parrot-gear-threshold");
    b.attr("inputmode", "numeric").attr("value", js::numberToString(host_.autoPotionThreshold())).close();
    b.close();
  }
  b.close();
}

void ParrotMenu::renderGrid(MarkupBuilder& b) const {
  ParrotState* parrot = host_.parrot();
  b.open("div").attr("id", kGridId).attr("class", "parrot-gear-grid");
  if (!parrot) {
    b.close();
    return;
  }
  ParrotVisibleIds visible;
  size_t records = 0;
  for (const ParrotItem& item : parrot->artifactInventory) {
    // Other categories share the inventory but don't belong in this grid; renderGear counts with
    // the same test, so its numbers agree with the cells.
    if (parrotItemCategory(item) != ParrotItemCategory::Artifact) continue;
    ++records;
    if (passesFilters(item)) visible.insert(item.instanceId);
  }
  // A negative size becomes 0 first, since converting it to an unsigned type would not give a
  // usable length.
  const size_t capacity = static_cast<size_t>(std::max(0.0, parrot->maxInventorySize));
  // An overfull inventory still shows everything: 50 places with 53 records gives 53 cells.
  const size_t length = std::max(capacity, records);
  // Without a filter the grid function gets a null pointer in place of the set, so "no filter" and
  // "nothing matches" stay distinct.
  const bool filtered = rarityFilter_ != "all" || statusFilter_ != "all" || typeFilter_ != "all";
  int index = 0;
  for (const ParrotItem* item :
       parrotInventoryGrid(*parrot, ParrotItemCategory::Artifact, length, filtered ? &visible : nullptr))
    renderItemCell(b, item, "grid", index++);
  b.close();
  // Only a filter can hide every record, so an inventory that is simply empty shows no such
  // message.
  if (visible.empty() && records > 0)
    b.open("div").attr("class", "parrot-gear-empty").text(translateText("misc.parrotGearNoMatch")).close();
}

// Counts first, because the filter bar above the grid already shows how many items match and
// whether sorting makes sense.
void ParrotMenu::renderGear(MarkupBuilder& b) const {
  ParrotState* parrot = host_.parrot();
  size_t total = 0, shown = 0;
  if (parrot)
    for (const ParrotItem& item : parrot->artifactInventory) {
      if (parrotItemCategory(item) != ParrotItemCategory::Artifact) continue;
      ++total;
      if (passesFilters(item)) ++shown;
    }
  b.open("div").attr("class", "parrot-gear");
  renderGearButtons(b);
  renderEquippedBar(b);
  b.open("div").attr("class", "parrot-gear-filters");
  parrotFilterSelect(b, "rarity", rarityFilter_, kParrotGearRarities,
                     [](std::string_view v) { return "misc.parrotRarity" + parrotCapitalised(v); });
  parrotFilterSelect(b, "status", statusFilter_, kParrotGearStatuses,
                     [](std::string_view v) { return "misc.parrotGearStatus" + parrotCapitalised(v); });
  parrotFilterSelect(b, "type", typeFilter_, kParrotGearTypes,
                     [](std::string_view v) { return "misc.parrotGearType" + parrotCapitalised(v); });
  b.element("span", parrotMenuFormat("misc.parrotGearShowing",
                                     {{"shown", std::to_string(shown)}, {"total", std::to_string(total)}}));
  // With one item or none there is nothing to sort.
  parrotMenuButton(b, "parrot-sort", "qwib-btn parrot-gear-sort", translateText("misc.parrotGearSort"), total <= 1);
  b.close();
  const double max = parrot ? parrot->maxInventorySize : PARROT_INVENTORY_SIZE;
  b.element("div", parrotMenuFormat("misc.parrotGearInventory",
                                    {{"count", std::to_string(total)}, {"max", js::numberToString(max)}}));
  renderGrid(b);
  // The selected item's details and its buttons (the only way to act on a touch screen).
  if (parrot && !selectedItemId_.empty()) {
    // The selected id can outlive its item, for instance after a sale; then no record is found and
    // the details are left out.
    if (const ParrotItem* item = findParrotItem(*parrot, selectedItemId_)) {
      const bool equipped = isParrotItemEquipped(*parrot, item->instanceId);
      b.open("div").attr("class", "parrot-gear-details");
      b.element("h3", translateText("misc.parrotItemDetails"));
      // Uses the plain text without the sell hint, since the button and the footnote below already
      // name the reward.
      b.element("pre", parrotItemTooltipText(*item));
      b.open("div").attr("class", "parrot-gear-details-actions");
      const auto action = [&](std::string_view name, const std::string& label) {
        b.open("button").attr("type", "button").attr("class", "qwib-btn").attr("data-action", name);
        b.attr("data-item-id", item->instanceId).text(label).close();
      };
      action("parrot-item-equip", translateText(equipped ? "misc.parrotItemUnequip" : "misc.parrotItemEquip"));
      action("parrot-item-lock", translateText(item->locked.value_or(false) ? "misc.parrotItemUnlock" : "misc.parrotItemLock"));
      // Both forge buttons need an unlocked forge that accepts this item, the same test onClick
      // makes before acting.
      if (host_.forgeUnlocked() && host_.forgeAcceptsItem(item->instanceId)) {
        action("parrot-item-infuse", translateText("misc.parrotItemInfuse"));
        action("parrot-item-add-forge", translateText("misc.parrotItemAddToForge"));
      }
      if (const auto reward = host_.sellRewardLabel(item->instanceId))
        action("parrot-item-sell", parrotMenuFormat("misc.parrotItemSell", {{"reward", *reward}}));
      b.close();
      // The footnote is left out on touch layouts, where clicks don't equip or sell directly.
      if (!host_.usesMobileLayout()) {
        const auto reward = host_.sellRewardLabel(item->instanceId);
        b.element("p", reward ? parrotMenuFormat("misc.parrotItemFootnoteSell", {{"reward", *reward}})
                              : translateText("misc.parrotItemFootnote"));
      }
      b.close();
    }
  }
  b.close();
}

void ParrotMenu::renderIndex(MarkupBuilder& b) const {
  const ParrotIndexTab tab = parseParrotIndexTab(indexTab_).value_or(ParrotIndexTab::Drops);
  ParrotIndexFacts facts;
  facts.openableChests = host_.openableChestCount();
  facts.highestFloorReached = host_.highestFloorReached();
  facts.totalEnemiesDefeated = host_.totalEnemiesDefeated();
  const std::vector<ParrotIndexEntry> entries = parrotIndexEntries(tab, host_.parrot(), facts);
  // Counted before the cards are written, because the total stands above them.
  size_t discovered = 0;
  for (const ParrotIndexEntry& e : entries) discovered += e.discovered ? 1 : 0;
  b.open("div").attr("class", "parrot-menu-index");
  b.open("div").attr("class", "parrot-menu-index-tabs");
  for (size_t i = 0; i < std::size(kParrotIndexTabNames); ++i) {
    const bool on = kParrotIndexTabNames[i] == indexTab_;
    b.open("button").attr("type", "button").attr("class", on ? "qwib-btn parrot-menu-index-tab is-active" : "qwib-btn parrot-menu-index-tab");
    b.attr("data-action", "parrot-index-tab").attr("data-index-tab", kParrotIndexTabNames[i]);
    b.text(translateText(kParrotIndexTabKeys[i])).close();
  }
  b.close();
  b.element("div", parrotMenuFormat("misc.parrotIndexDiscovered", {{"discovered", std::to_string(discovered)},
                                                                   {"total", std::to_string(entries.size())}}));
  const std::string& selected = selectedIndexIds_[static_cast<size_t>(tab)];
  // Points into entries, which stays unchanged until the function ends. It stays null when the
  // remembered id isn't in this list, and the details panel is then empty.
  const ParrotIndexEntry* chosen = nullptr;
  b.open("div").attr("id", kIndexGridId).attr("class", "parrot-menu-index-grid");
  for (const ParrotIndexEntry& e : entries) {
    if (e.id == selected) chosen = &e;
    std::string cls = "parrot-menu-index-card";
    if (!e.discovered) cls += " is-undiscovered";
    if (e.id == selected) cls += " is-selected";
    b.open("div").attr("class", cls).attr("data-action", "parrot-index-entry").attr("data-entry-id", e.id);
    b.attr("style", "border-color:" + std::string(itemRarityColor(e.rarity)));
    // An entry with a portrait uses that; the others use the item sheet, and a key missing there
    // leaves the card without a picture.
    if (e.portrait)
      b.open("span").attr("class", "parrot-menu-index-portrait").attr("style", parrotEnemyPortraitStyle(*e.portrait)).close();
    else
      appendParrotIconSpan(b, e.icon, "parrot-menu-index-icon");
    // An undiscovered entry keeps its card, border colour and picture, but its name is hidden.
    b.element("span", e.discovered ? e.name : "???");
    if (e.owned > 1) b.open("span").attr("class", "parrot-item-count").text(parrotItemCountBadge(e.owned)).close();
    b.close();
  }
  b.close();
  b.open("div").attr("class", "parrot-menu-index-details");
  // The full details need a discovered entry. A selected but undiscovered one gets just the
  // notice, so the click is answered without revealing the name.
  if (chosen && chosen->discovered) {
    b.open("h3").attr("style", "color:" + std::string(itemRarityColor(chosen->rarity))).text(chosen->name).close();
    b.element("p", chosen->description);
    // Enemies aren't owned, so they show floor and chest drop instead of a count.
    if (chosen->category == "enemy") {
      b.element("p", chosen->floorLabel);
      b.element("p", chosen->chestDropLabel);
    } else {
      b.element("p", parrotMenuFormat("misc.parrotIndexOwned", {{"count", host_.formatNum(chosen->owned)}}));
    }
  } else if (chosen) {
    b.element("p", translateText("misc.parrotIndexUndiscovered"));
  }
  b.close();
  b.close();
}

}  // namespace qwib
