/*
 * Builds the fishing window and turns its page events into state changes. open creates the element
 * and a fixed frame, and refresh then fills the tabs and the body through writePart, which skips
 * markup that is already on the page. Event handlers change the selection, tab and filter fields
 * or call the host, then refresh. While the pointer is pressed inside the window or a drag is
 * running, refresh just notes that it is due, and the release or the drag's end catches up. close
 * saves the scroll position and drops the listeners and cached markup, so the next open starts
 * from an empty page.
 */
#include "game/ui/fishing_window/fishing_window.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/markup.h"
#include "game/browser/timers.h"
#include "game/fishing/fishing_state.h"
#include "game/fishing/tackle_catalogue.h"
#include "game/fishing/tackle_rules.h"
#include "game/i18n/localization.h"
#include "game/ui/fishing_window/fishing_window_host.h"
#include "game/ui/windows/window_drag.h"

namespace qwib {
namespace {

constexpr const char* kFishingWindowTips[] = {"fishingWindow.tipNewestRod", "fishingWindow.tipLock",
                                               "fishingWindow.tipNameLink", "fishingWindow.tipShinyBuffs"};

// An empty title, the default, leaves the attribute out altogether, as for the config and close
// buttons.
void fishingFrameButton(MarkupBuilder& b, std::string_view action, std::string_view cls, std::string_view label,
                        std::string_view title = {}) {
  b.open("button").attr("type", "button").attr("class", cls).attr("data-action", action);
  if (!title.empty()) b.attr("title", title);
  b.text(label).close();
}

}  // namespace

// browser.dom is dereferenced here and must be set. timers and windows may be null and are tested
// before each use.
FishingWindow::FishingWindow(Browser& browser, FishingWindowHost& host)
    : browser_(browser), dom_(*browser.dom), host_(host) {}

// The pending frame callback and the listeners capture this, so both have to be gone before the
// object is.
FishingWindow::~FishingWindow() {
  if (frame_ && browser_.timers) browser_.timers->cancelAnimationFrame(frame_);
  unlisten();
}

// The page itself is the record of being open; there is no separate flag. If the element
// disappears by other means, the window counts as closed at once.
bool FishingWindow::isOpen() { return dom_.exists(kWindowId); }

void FishingWindow::toggle() {
  if (isOpen())
    close();
  else
    open();
}

// Calling this on an open window raises and redraws it, which lets openEquipment and
// openFishdexEntry call it without checking. For a new window the order matters: the frame must
// exist before refresh, because the parts are written into its elements by id.
void FishingWindow::open() {
  if (isOpen()) {
    host_.bringToFront(kWindowId);
    refresh();
    return;
  }
  // The mobile layout scales the game area: the window sits on the page instead.
  const std::string_view parent = host_.usesMobileLayout() ? Dom::kBody : std::string_view("game-area");
  // If the element cannot be created, nothing has been registered yet and the host is not told of
  // an opening.
  if (!dom_.createElement(parent, "div", kWindowId)) return;
  dom_.setAttribute(kWindowId, "class", "qwib-hud-container fishing-window");
  dom_.setStyle(kWindowId, "width", "800px");
  dom_.setStyle(kWindowId, "max-height", "85%");
  dom_.setStyle(kWindowId, "left", "20px");
  dom_.setStyle(kWindowId, "bottom", "20px");
  dom_.setStyle(kWindowId, "z-index", "3200");
  // The new frame starts with its help and config panels hidden, so the flags must start false or
  // the first click on each button would do nothing visible.
  helpOpen_ = configOpen_ = pressed_ = deferred_ = false;
  // The cache describes elements of the previous window. Left in place, equal markup would be
  // skipped and the new, empty tab bar would stay blank.
  shown_.clear();
  bodyKind_.clear();
  scrollTop_ = std::max(0.0, host_.savedScroll());
  dom_.setMarkup(kWindowId, renderFrame());
  applyOpacity(host_.windowOpacity(kWindowId));
  listen();
  refresh();
  if (browser_.windows) {
    DragOptions options;
    // Without this selector, pressing a button in the header or moving a slider could start a
    // window drag.
    options.ignoreSelector = "button, select, input, [data-no-drag=\"true\"]";
    options.onDragEnd = [this](WindowPlace) { onDragEnd(); };
    drag_ = std::make_unique<WindowDrag>(browser_, std::string(kHeaderId), std::string(kWindowId), options);
  }
  host_.bringToFront(kWindowId);
  host_.onOpenChanged(true);
}

// The pending frame is cancelled before the open check, so it is dropped even when the element has
// already gone.
void FishingWindow::close() {
  if (frame_ && browser_.timers) browser_.timers->cancelAnimationFrame(frame_);
  frame_ = 0;
  if (!isOpen()) return;
  // Must be read before the element is removed. The equipment view has no such grid, so there the
  // value is absent and the last stored fishdex position is kept.
  if (const auto top = dom_.scrollTop(kGridId)) {
    scrollTop_ = *top;
    host_.saveScroll(scrollTop_);
  }
  drag_.reset();
  unlisten();
  closeBuffWindows();
  dom_.removeElement(kWindowId);
  shown_.clear();
  bodyKind_.clear();
  pressed_ = deferred_ = false;
  host_.onOpenChanged(false);
}

// Merges bursts of requests: five calls before the next animation frame lead to one refresh. A
// nonzero frame_ means one is already scheduled. Without timers the refresh runs at once.
void FishingWindow::requestRefresh() {
  if (!isOpen()) return;
  if (!browser_.timers) {
    refresh();
    return;
  }
  if (frame_) return;
  frame_ = browser_.timers->requestAnimationFrame([this](double) {
    // Cleared before refreshing, so that a request made during the refresh can schedule another
    // frame.
    frame_ = 0;
    refresh();
  });
}

void FishingWindow::refresh() {
  if (!isOpen()) return;
  // Rewriting markup now would replace elements under a held pointer. The request is not lost:
  // deferred_ makes onPointerUp or onDragEnd run it later.
  if ((drag_ && drag_->dragging()) || pressed_) {
    deferred_ = true;
    return;
  }
  deferred_ = false;
  writePart(kTabsId, renderTabs());
  writeBody();
}

// If the pointer still counts as pressed, this refresh defers again and onPointerUp completes it.
void FishingWindow::onDragEnd() {
  if (deferred_) refresh();
}

// Remembers the last markup per element id and touches the page when it differs. Code that
// replaces an element by other means must erase its entry from shown_, or a later equal write
// would be skipped.
void FishingWindow::writePart(std::string_view id, const Markup& markup) {
  auto it = shown_.find(id);
  if (it != shown_.end() && it->second == markup.html()) return;
  // A failed write leaves the cache as it was, so the next refresh tries again.
  if (!dom_.setMarkup(id, markup)) return;
  shown_[std::string(id)] = markup.html();
}

// Two skeletons serve all tabs: collection and fishdex share one, rods and tackle the other. The
// skeleton is rebuilt when the kind changes, not on each refresh, so the search field is not
// replaced while the player types.
void FishingWindow::writeBody() {
  const std::string kind = tab_ == "fishdex" ? "fishdex" : "equipment";
  if (bodyKind_ != kind) {
    // A new skeleton: its parts are written afresh below.
    MarkupBuilder b;
    if (kind == "fishdex") {
      b.open("div").attr("class", "fishdex-view");
      b.open("div").attr("class", "fishdex-search-row");
      b.open("input").attr("type", "search").attr("id", kSearchId).attr("class", "fishdex-search");
      // The field is recreated when the player returns from the equipment view, so the current
      // search text has to be put back.
      b.attr("placeholder", translateText("fishingWindow.searchPlaceholder")).attr("value", search_);
      b.attr("autocomplete", "off").close();
      b.open("div").attr("id", kToolbarId).attr("class", "fishdex-toolbar").close();
      b.close();
      b.open("div").attr("class", "fishdex-main");
      b.open("div").attr("id", kGridId).attr("class", "qwib-inventory-grid fishdex-grid");
      // The inner element is what gets rewritten, while the outer one scrolls. Replacing the
      // content this way leaves the scrolling element itself in place.
      b.open("div").attr("id", kGridInnerId).attr("class", "fishdex-grid-inner").close();
      b.close();
      b.open("div").attr("id", kDetailsId).attr("class", "qwib-inventory-details fishdex-details").close();
      b.close();
      b.close();
    } else {
      b.open("div").attr("class", "fishing-equip-view");
      b.open("div").attr("id", kEquipBarId).attr("class", "fishing-equip-bar").close();
      b.open("div").attr("class", "fishing-equip-main");
      b.open("div").attr("id", kEquipGridId).attr("class", "qwib-inventory-grid fishing-equip-grid").close();
      b.open("div").attr("id", kEquipDetailsId).attr("class", "qwib-inventory-details fishing-equip-details").close();
      b.close();
      b.close();
    }
    dom_.setMarkup(kBodyId, b.build());
    // These elements are new and empty, or gone. Going from fishdex to equipment and back may
    // yield the same toolbar markup as before; without the erase writePart would skip it and the
    // toolbar would stay blank.
    for (std::string_view part : {kToolbarId, kGridInnerId, kDetailsId, kEquipBarId, kEquipGridId, kEquipDetailsId})
      shown_.erase(std::string(part));
    bodyKind_ = kind;
  }
  if (kind == "fishdex")
    writeFishdexView();
  else
    writeEquipmentView();
}

// Written once per opening. refresh fills just the tabs and the body, so the help and config
// panels keep their state and onClick changes their hidden attribute in place.
Markup FishingWindow::renderFrame() {
  MarkupBuilder b;
  b.open("div").attr("id", kHeaderId).attr("class", "fishing-window__header");
  b.element("span", translateText("fishingWindow.title"));
  b.open("div").attr("class", "fishing-window__header-buttons");
  fishingFrameButton(b, "fishing-help", "fishing-window__icon-btn", "?", translateText("fishingWindow.tipTitle"));
  fishingFrameButton(b, "fishing-config", "fishing-window__icon-btn", "\xE2\x9A\x99");
  fishingFrameButton(b, "fishing-close", "fishing-window__icon-btn fishing-window__close", "\xC3\x97");
  b.close();
  b.close();
  b.open("div").attr("id", kHelpId).attr("class", "fishing-window__help").attr("hidden");
  b.element("div", translateText("fishingWindow.tipTitle"));
  b.open("ul");
  for (const char* key : kFishingWindowTips) b.element("li", translateText(key));
  b.close();
  b.close();
  b.open("div").attr("id", kConfigId).attr("class", "fishing-window__config").attr("hidden");
  // Opacity is stored as a fraction and the slider works in percent. Rounding matters because 0.58
  // * 100 comes out just below 58 in a double.
  const std::string percent = js::numberToString(std::round(host_.windowOpacity(kWindowId) * 100));
  b.open("label").text(translateText("fishingWindow.opacity"));
  b.open("input").attr("type", "range").attr("id", kOpacityId).attr("min", "20").attr("max", "100");
  b.attr("step", "2").attr("value", percent).close();
  b.close();
  b.open("label");
  b.open("input").attr("type", "checkbox").attr("id", "fish-inventory-hide-popup").attr("data-action", "fishing-hide-popup");
  if (host_.catchPopupHidden()) b.attr("checked");
  b.close();
  b.text(translateText("fishingWindow.hideCatchPopup")).close();
  b.close();
  b.open("div").attr("id", kTabsId).attr("class", "fishing-window__tabs").close();
  b.open("div").attr("id", kBodyId).attr("class", "fishing-window__body").close();
  return b.build();
}

// Collection and fishdex are both the "fishdex" tab internally; viewMode_ decides which of the two
// is highlighted.
Markup FishingWindow::renderTabs() {
  MarkupBuilder b;
  const bool fishdex = tab_ == "fishdex";
  const auto tab = [&](std::string_view id, std::string_view key, bool active) {
    b.open("button").attr("type", "button").attr("data-action", "fishing-tab").attr("data-tab", id);
    b.attr("class", active ? "fishing-window__tab is-active" : "fishing-window__tab");
    b.text(translateText(key)).close();
  };
  tab("collection", "fishingWindow.tabCollection", fishdex && viewMode_ == "inventory");
  tab("equipment", "fishingWindow.tabEquipment", !fishdex);
  tab("fishdex", "fishingWindow.tabFishdex", fishdex && viewMode_ == "fishdex");
  return b.build();
}

// Translates the three visible tabs into internal fields. Collection becomes the "inventory" view
// with "owned" display, fishdex the "fishdex" view with "chance". The status filter is reset while
// the other filters stay. An unknown tab changes nothing.
void FishingWindow::chooseTab(std::string_view tab) {
  if (tab == "collection" || tab == "fishdex") {
    tab_ = "fishdex";
    viewMode_ = tab == "collection" ? "inventory" : "fishdex";
    displayMode_ = tab == "collection" ? "owned" : "chance";
    statusFilter_ = "all";
  } else if (tab == "equipment") {
    // Returns to the category used last: with equipmentTab_ at "hooks" this gives "tackle", and
    // the hooks list is shown again.
    tab_ = equipmentTab_ == "rods" ? "rods" : "tackle";
  } else {
    return;
  }
  refresh();
}

// Jumps to one species from elsewhere, such as a rod's price list. An unknown id leaves the window
// untouched, and a variant other than "shiny" means normal.
void FishingWindow::openFishdexEntry(std::string_view speciesId, std::string_view variant) {
  const FishSpecies* species = findFishSpecies(speciesId);
  if (!species) return;
  tab_ = "fishdex";
  viewMode_ = "fishdex";
  displayMode_ = "chance";
  // A filter left over from earlier browsing could hide the requested species, so all five go back
  // to "all".
  statusFilter_ = typeFilter_ = rarityFilter_ = floorFilter_ = buffFilter_ = "all";
  selectedFishdexId_ = species->id;
  selectedFishdexVariant_ = variant == "shiny" ? "shiny" : "normal";
  open();
  refresh();
}

void FishingWindow::openEquipment(std::string_view tab) {
  if (tab != "rods" && tab != "bait" && tab != "hooks" && tab != "lures") return;
  equipmentTab_ = std::string(tab);
  tab_ = tab == "rods" ? "rods" : "tackle";
  open();
  refresh();
}

// An unknown rod id keeps the earlier selection, but the shop still opens on the rods tab.
void FishingWindow::openRodShop(std::string_view rodId) {
  if (const RodDefinition* rod = findRodExact(rodId)) selectedRodId_ = rod->id;
  openEquipment("rods");
}

// Picks the category from the item's kind, with bait as the fallback for an unknown id. A shiny
// item is not selected while the fish market is locked, though its category still opens.
void FishingWindow::openBaitShop(std::string_view itemId) {
  const TackleDefinition* item = findTackle(itemId);
  std::string_view tab = "bait";
  if (item && item->isHook()) tab = "hooks";
  if (item && item->isLure()) tab = "lures";
  if (item && (!item->shiny || host_.facts().fishMarketUnlocked)) selectedBaitId_ = item->id;
  openEquipment(tab);
}

// Takes a fraction, not a percentage, and does not save it; onInput stores the value with the host
// separately.
void FishingWindow::applyOpacity(double opacity) {
  const std::string value = js::numberToString(opacity);
  dom_.setStyle(kWindowId, "opacity", value);
  dom_.setCssVariable(kWindowId, "window-ui-opacity", value);
}

// The listeners are not tied to the window's element, so each handler has to filter by action,
// target id or position. The guard stops a second registration, which would run every click twice
// and cancel out the toggles.
void FishingWindow::listen() {
  if (!listeners_.empty()) return;
  listeners_.push_back(dom_.addEventListener("click", [this](DomEvent& e) { onClick(e); }));
  listeners_.push_back(dom_.addEventListener("contextmenu", [this](DomEvent& e) { onContextMenu(e); }));
  listeners_.push_back(dom_.addEventListener("change", [this](DomEvent& e) { onChange(e); }));
  listeners_.push_back(dom_.addEventListener("input", [this](DomEvent& e) { onInput(e); }));
  // Scroll events on an element do not bubble, so this one has to be caught in the capture phase.
  listeners_.push_back(dom_.addEventListener("scroll", [this](DomEvent& e) { onScroll(e); }, true));
  listeners_.push_back(dom_.addEventListener("pointerdown", [this](DomEvent& e) { onPointerDown(e); }, true));
  listeners_.push_back(dom_.addEventListener("pointerup", [this](DomEvent& e) { onPointerUp(e); }, true));
  // A cancelled pointer sends no pointerup. Without this, pressed_ would stay set and each refresh
  // would be deferred until the next release.
  listeners_.push_back(dom_.addEventListener("pointercancel", [this](DomEvent& e) { onPointerUp(e); }, true));
}

void FishingWindow::unlisten() {
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
  listeners_.clear();
}

void FishingWindow::onPointerDown(DomEvent&) { pressed_ = dom_.eventTargetClosest("#" + std::string(kWindowId)); }

void FishingWindow::onPointerUp(DomEvent&) {
  if (!pressed_) return;
  // Cleared before refreshing, otherwise refresh would see the press and defer once more.
  pressed_ = false;
  if (deferred_) refresh();
}

void FishingWindow::onInput(DomEvent& e) {
  if (e.targetId == kSearchId) {
    setSearch(dom_.inputValue(kSearchId).value_or(""));
    return;
  }
  if (e.targetId == kOpacityId) {
    const double value = js::stringToNumber(dom_.inputValue(kOpacityId).value_or(""));
    // A value such as NaN would pass through the clamp below and end up in the style and the saved
    // setting.
    if (!std::isfinite(value)) return;
    // Snaps to the slider's steps of 2 within 20 to 100: 57 becomes 28.5, rounds to 29 and gives
    // 58, while 13 gives 14 and is raised to 20.
    const double percent = std::clamp(std::round(value / 2) * 2, 20.0, 100.0);
    applyOpacity(percent / 100);
    host_.setWindowOpacity(kWindowId, percent / 100);
  }
}

void FishingWindow::setSearch(std::string_view text) {
  search_ = std::string(text.substr(0, 200));
  if (isOpen()) refresh();
}

// An unknown filter name is ignored, but an unknown value for a known filter resets it to "all".
// For example, floor "4" is kept and floor "3" turns into "all".
void FishingWindow::setFilter(std::string_view which, std::string_view value) {
  std::string* target = nullptr;
  if (which == "status") target = &statusFilter_;
  if (which == "type") target = &typeFilter_;
  if (which == "rarity") target = &rarityFilter_;
  if (which == "floor") target = &floorFilter_;
  if (which == "buff") target = &buffFilter_;
  if (!target) return;
  // Only the values the toolbar offers: anything else is "all".
  bool known = value == "all";
  if (which == "status")
    for (std::string_view v : {"discovered", "undiscovered", "unmastered", "missing_shiny"}) known |= value == v;
  if (which == "type") known |= parseFishType(value).has_value();
  if (which == "rarity") known |= parseFishRarity(value).has_value();
  if (which == "floor")
    for (std::string_view v : {"bridge", "1", "2", "4", "6", "10"}) known |= value == v;
  if (which == "buff") known |= parseFishEffectType(value).has_value();
  *target = known ? std::string(value) : "all";
  if (isOpen()) refresh();
}

void FishingWindow::onChange(DomEvent& e) {
  if (const auto filter = e.dataValue("filter")) {
    setFilter(*filter, dom_.inputValue(e.targetId).value_or("all"));
    return;
  }
  // Flips the host's setting instead of reading the box. The frame is not redrawn by a refresh, so
  // the tick the player sees is the browser's own.
  if (e.action() == "fishing-hide-popup") {
    host_.setCatchPopupHidden(!host_.catchPopupHidden());
  }
}

void FishingWindow::onScroll(DomEvent& e) {
  // The capture listener also hears scrolling elsewhere on the page, so other targets are dropped
  // here.
  if (e.targetId != kGridId || bodyKind_ != "fishdex") return;
  const auto top = dom_.scrollTop(kGridId);
  if (!top) return;
  // Stored before the grid is rendered, since renderGrid is passed just the tiles and not the new
  // position.
  scrollTop_ = *top;
  host_.saveScroll(scrollTop_);
  // Only the grid follows a scroll; its markup changes when the visible rows do.
  const std::vector<FishdexTile> tiles = fishdexTiles();
  writePart(kGridInnerId, renderGrid(tiles));
}

// Routes clicks by the action name. Ids from the page are looked up again in the catalogues or the
// current tile list, so a click on an outdated or unknown id has no effect.
void FishingWindow::onClick(DomEvent& e) {
  const std::string action = e.action();
  if (!action.starts_with("fishing-")) return;
  // Handled ahead of the open check, so these clicks do not depend on the main window's element.
  if (action.starts_with("fishing-buff-")) {
    onBuffWindowClick(e);
    return;
  }
  if (!isOpen()) return;
  const auto data = [&e](std::string_view name) { return e.dataValue(name).value_or(""); };
  if (action == "fishing-close") {
    host_.clickSound();
    close();
  } else if (action == "fishing-help") {
    helpOpen_ = !helpOpen_;
    if (helpOpen_)
      dom_.removeAttribute(kHelpId, "hidden");
    else
      dom_.setAttribute(kHelpId, "hidden", "");
  } else if (action == "fishing-config") {
    configOpen_ = !configOpen_;
    if (configOpen_)
      dom_.removeAttribute(kConfigId, "hidden");
    else
      dom_.setAttribute(kConfigId, "hidden", "");
  } else if (action == "fishing-tab") {
    host_.clickSound();
    chooseTab(data("tab"));
  } else if (action == "fishing-tile") {
    // The list is rebuilt on each click and held in a local, so that it outlives the tile found in
    // it.
    const std::vector<FishdexTile> tiles = fishdexTiles();
    if (const FishdexTile* tile = findTile(tiles, e)) {
      selectTile(*tile);
      refresh();
    }
  } else if (action == "fishing-open-entry") {
    const std::vector<FishdexTile> tiles = fishdexTiles();
    if (const FishdexTile* tile = findTile(tiles, e)) openFishdexEntry(tile->species->id, tile->shiny ? "shiny" : "normal");
  } else if (action == "fishing-eat") {
    const std::vector<FishdexTile> tiles = fishdexTiles();
    if (const FishdexTile* tile = findTile(tiles, e); tile && tile->count > 0)
      eatSelected(std::string(tile->species->id) + (tile->shiny ? std::string(SHINY_SUFFIX) : ""));
  } else if (action == "fishing-sell-one" || action == "fishing-sell-all") {
    const std::vector<FishdexTile> tiles = fishdexTiles();
    // Selling works in the collection view; in the fishdex view the tile stays null and the click
    // ends below. Selling all passes the count from the tile list just built.
    const FishdexTile* tile = viewMode_ == "inventory" ? findTile(tiles, e) : nullptr;
    if (!tile || tile->count <= 0 || !host_.sellingUnlocked()) return;
    host_.sellFish(std::string(tile->species->id) + (tile->shiny ? std::string(SHINY_SUFFIX) : ""),
                   action == "fishing-sell-one" ? 1 : tile->count);
    refresh();
  } else if (action == "fishing-safe-sell") {
    if (!host_.sellingUnlocked()) return;
    host_.sellSafeFish();
    refresh();
  } else if (action == "fishing-use-best" || action == "fishing-use-strategy") {
    host_.clickSound();
    applyBest(data("id"), action == "fishing-use-best");
  } else if (action == "fishing-prepare-fleet") {
    host_.clickSound();
    prepareFleet(data("id"));
  } else if (action == "fishing-needed-rod") {
    if (const RodDefinition* rod = findRodExact(data("id"))) openRodShop(rod->id);
  } else if (action == "fishing-needed-tackle") {
    if (const TackleDefinition* item = findTackle(data("id"))) openBaitShop(item->id);
  } else if (action == "fishing-price-fish") {
    if (const FishSpecies* species = findFishSpecies(data("id"))) openFishdexEntry(species->id, "normal");
  } else {
    // The equipment shop's buttons.
    if (action == "fishing-equip-tab") {
      const std::string tab = data("tab");
      if (tab == "rods" || tab == "bait" || tab == "hooks" || tab == "lures") {
        host_.clickSound();
        equipmentTab_ = tab;
        tab_ = tab == "rods" ? "rods" : "tackle";
        refresh();
      }
      return;
    }
    if (action == "fishing-pin") {
      const RodDefinition* next = host_.fishing() ? getNextRodUnlockTarget(host_.fishing()->ownedRods) : nullptr;
      // The target is worked out anew, so a pin button drawn for a rod that is no longer next does
      // nothing.
      if (!next || data("id") != next->id) return;
      const bool pinned = !host_.fishing()->unpinnedNextRodId.is(next->id);
      host_.setNextRodPinned(next->id, !pinned);
      refresh();
      return;
    }
    if (action == "fishing-rod") {
      if (const RodDefinition* rod = findRodExact(data("id"))) {
        selectedRodId_ = rod->id;
        refresh();
      }
      return;
    }
    if (action == "fishing-rod-act") {
      const RodDefinition* rod = findRodExact(data("id"));
      // Acts on the rod shown in the details panel alone; a button left from an earlier selection
      // is ignored.
      if (!rod || selectedRodId_ != rod->id) return;
      host_.rodClick(rod->id);
      // Must come before the redraw, so that it does not use probabilities from before the rod
      // changed. Buying and equipping tackle below follow the same order.
      invalidateProbabilities();
      refresh();
      return;
    }
    // The remaining actions need an item listed in the open category. On the rods tab the list is
    // empty, so they all end here.
    const std::vector<const TackleDefinition*> items = tackleItems();
    const std::string id = data("id");
    const auto shown = std::find_if(items.begin(), items.end(), [&](const TackleDefinition* t) { return id == t->id; });
    if (shown == items.end()) return;
    const TackleDefinition& item = **shown;
    if (action == "fishing-tackle") {
      selectedBaitId_ = item.id;
      refresh();
    } else if (action == "fishing-quantity" && item.isBait()) {
      // Steps up by tens and wraps at the limit: with a limit of 100 the clicks would give 1, 10,
      // 100 and then 1 again.
      baitQuantity_ = baitQuantity_ >= MAX_BAITS_PER_PURCHASE ? 1 : baitQuantity_ * 10;
      refresh();
    } else if (action == "fishing-buy") {
      const double quantity = item.isBait() ? baitQuantity_ : 1;
      const FishingPurchaseOutcome outcome = host_.buyTackle(item.id, quantity);
      // The floating text appears for bait that was really bought; the redraw below happens
      // whether or not the purchase went through.
      if (outcome.ok && item.isBait()) host_.floatAtPointer("+" + host_.formatNum(quantity), "#4ade80");
      invalidateProbabilities();
      refresh();
    } else if (action == "fishing-equip") {
      host_.toggleTackleEquip(item.id);
      invalidateProbabilities();
      refresh();
    }
  }
}

// A right click on a tile toggles its lock. The browser's own menu is suppressed once a tile is
// found, even if the lock then stays as it is because none of that fish is held.
void FishingWindow::onContextMenu(DomEvent& e) {
  if (e.action() != "fishing-tile" || !isOpen()) return;
  const std::vector<FishdexTile> tiles = fishdexTiles();
  const FishdexTile* tile = findTile(tiles, e);
  if (!tile) return;
  e.preventDefault();
  const std::string id = std::string(tile->species->id) + (tile->shiny ? std::string(SHINY_SUFFIX) : "");
  if (host_.entryCount(id) <= 0) return;
  host_.toggleLock(id);
  refresh();
}

}  // namespace qwib
