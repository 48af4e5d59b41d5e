/*
 * Draws the shop's nest tab from snapshots that render() reads from the host, and turns clicks
 * back into purchases on that host. The first render builds a skeleton of empty slots; place()
 * then fills one slot per item and remembers in shown_ what it wrote. Later renders compare new
 * items with shown_ and patch the differences, so shown_ has to match the page. Hidden groups and
 * the OWNED count are worked out from shown_ afterwards. A hovered MAX writes over its card
 * without touching shown_, which is what lets the card be restored.
 */
#include "game/ui/nest_shop/nest_shop_window.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/browser/markup.h"
#include "game/i18n/localization.h"
#include "game/i18n/text_format.h"
#include "game/ui/hud/currency_icons.h"

namespace qwib {

namespace {

// The order of the tabs on the page. visibleViews() keeps the same order, so the arrow keys walk
// the tabs as they are seen.
constexpr std::array<std::string_view, 4> kNestShopViews{"available", "breeding", "carpentry", "owned"};
// Panels that hold items; the breeding view has a panel of its own.
constexpr std::array<std::string_view, 3> kNestShopItemPanels{"available", "carpentry", "owned"};

// The panel is part of the id because an item has a slot in each panel it can move between:
// `nest-shop-slot-available-twig-value` and `nest-shop-slot-owned-twig-value` exist side by side.
std::string nestSlotId(std::string_view panel, std::string_view key) {
  return "nest-shop-slot-" + std::string(panel) + "-" + std::string(key);
}
// Ids of a card's parts carry no panel, so a card may stand in one slot at a time.
// `nestPart("buy", "peck-rate")` gives `nest-shop-buy-peck-rate`.
std::string nestPart(std::string_view part, std::string_view key) {
  return "nest-shop-" + std::string(part) + "-" + std::string(key);
}
std::string nestGroupId(std::string_view panel, bool tile) {
  return "nest-shop-" + std::string(panel) + (tile ? "-grid" : "-list");
}

// Owned is tested first, so a sawmill item leaves the sawmill's panel once it is owned.
std::string nestPanelOf(const NestShopItemView& item) {
  if (item.owned) return "owned";
  return item.sawmill ? "carpentry" : "available";
}

std::string_view nestIconKey(std::string_view currency) {
  if (currency == "goldenFeathers") return "feathers";
  return currency;
}

// A cost button's content: its text or its chips. Nothing inside carries an id, so a
// click anywhere on the button is the button's.
Markup nestCostInner(const NestShopButton& b) {
  // Text and chips are not alternatives: a button that has both shows the text first.
  MarkupBuilder m;
  if (!b.text.empty()) m.text(b.text);
  for (const NestShopCostChip& c : b.costs) {
    m.open("span").attr("class", c.missing ? "nest-shop-chip is-missing" : "nest-shop-chip");
    // Planks are drawn by the style sheet on an empty span; the other currencies get an image.
    if (c.currency == "plank") {
      m.open("span").attr("class", "nest-shop-plank-icon").attr("aria-hidden", "true").close();
    } else {
      m.open("img").attr("class", "currency-icon").attr("src", currencyIconPath(nestIconKey(c.currency)));
      m.attr("alt", "").close();
    }
    m.text(c.text).close();
  }
  return m.build();
}

std::string nestButtonClass(std::string_view base, const NestShopButton& b) {
  return std::string(base) + " " + b.state;
}

// Builds a whole card. Values that change later sit on elements with an id, where patchItem()
// finds them again; a value added here needs its patch there, or it stays at what the first build
// wrote.
Markup nestItemMarkup(const NestShopItemView& v) {
  MarkupBuilder m;
  const std::string& k = v.key;
  m.open("div").attr("id", nestPart("item", k)).attr("class", v.tile ? "nest-shop-tile" : "nest-shop-card");
  m.attr("data-nest-shop-item", k);
  m.attr("data-game-tooltip-title", v.title).attr("data-game-tooltip-desc", v.description);
  m.attr("data-game-tooltip-accent", v.accent);
  // Left out rather than written empty; patchItem() adds and removes the attribute by the same
  // rule.
  if (!v.requirement.empty()) m.attr("data-game-tooltip-requirement", v.requirement);
  m.open("div").attr("class", "nest-shop-head");
  m.open("span").attr("class", "nest-shop-icon nest-shop-icon--" + k).attr("aria-hidden", "true").close();
  m.open("span").attr("id", nestPart("title", k)).attr("class", "nest-shop-title").text(v.title).close();
  m.open("span").attr("id", nestPart("level", k)).attr("class", "nest-shop-level").text(v.level).close();
  m.close();
  m.open("div").attr("id", nestPart("desc", k)).attr("class", "nest-shop-desc").text(v.description).close();
  m.open("div").attr("id", nestPart("effect", k)).attr("class", "nest-shop-effect").text(v.effect).close();
  m.open("div").attr("class", "nest-shop-actions");
  m.open("button").attr("type", "button").attr("id", nestPart("buy", k));
  // The item names its own data attribute, so the same card code serves the action, riverside and
  // sawmill buttons that onClick() tells apart.
  m.attr("class", nestButtonClass("nest-shop-buy", v.buy)).attr(v.buy.attr, v.buy.value);
  m.attr("aria-label", v.buy.label);
  m.append(nestCostInner(v.buy));
  m.close();
  // `hasMax` decides whether the button exists and `maxHidden` whether it is seen. A change of the
  // first rebuilds the card in place(), a change of the second is patched.
  if (v.hasMax) {
    m.open("button").attr("type", "button").attr("id", nestPart("max", k));
    m.attr("class", nestButtonClass("nest-shop-max", v.max)).attr(v.max.attr, v.max.value);
    m.attr("aria-label", v.max.label);
    if (v.maxHidden) m.attr("hidden");
    m.text(v.max.text).close();
  }
  m.close();
  m.close();
  return m.build();
}

// A view tab's label; OWNED carries its count. No id inside: a click on the label is the tab's.
Markup nestViewTabContent(std::string_view view, bool sawmillBought, int ownedCount) {
  MarkupBuilder m;
  if (view == "available") m.text(nestShopText("misc.nestShopViewShop", "SHOP"));
  if (view == "breeding") m.text(nestShopText("misc.nestShopViewLake", "LAKE"));
  if (view == "carpentry") {
    // The flag matters to this view alone and the count to OWNED alone, so callers pass false or 0
    // for the one that is not read.
    m.text(sawmillBought ? nestShopText("misc.nestShopViewSawmill", "SAWMILL") : nestShopText("misc.nestShopViewWood", "WOOD"));
  }
  if (view == "owned") {
    m.open("span").attr("class", "nest-shop-owned-label").text(nestShopText("misc.nestShopOwned", "OWNED") + ":").close();
    m.open("span").attr("class", "nest-shop-owned-count").text(std::to_string(ownedCount)).close();
  }
  return m.build();
}

// A key other than the first two gets the damage unit, the same fallback showMaxPreview() uses
// when it picks peck power.
std::string nestTwigUnit(std::string_view key) {
  if (key == "twig-value") return nestShopText("misc.nestShopUnitPerHit", "per hit");
  if (key == "peck-rate") return nestShopText("misc.nestShopUnitHitsPerSecond", "hits/s");
  return nestShopText("misc.nestShopUnitDamage", "damage");
}

}  // namespace

// Both references are kept, so the DOM and the host must outlive the window.
NestShopWindow::NestShopWindow(Dom& dom, NestShopHost& host) : dom_(dom), host_(host) {}

// The listeners capture `this` and must go with it. The markup stays on the page.
NestShopWindow::~NestShopWindow() {
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
}

void NestShopWindow::bindListeners() {
  dom_.setAttribute(kContentId, "data-nest-shop-listeners-bound", "true");
  // The listeners are not bound to an element of the tab, so they survive a rebuilt root. Adding
  // them again would run one click's purchase twice.
  if (!listeners_.empty()) return;
  listeners_.push_back(dom_.addEventListener("click", [this](DomEvent& e) { onClick(e); }));
  listeners_.push_back(dom_.addEventListener("pointerover", [this](DomEvent& e) { onPointerOver(e); }));
  listeners_.push_back(dom_.addEventListener("pointerout", [this](DomEvent& e) { onPointerOut(e); }));
  listeners_.push_back(dom_.addEventListener("keydown", [this](DomEvent& e) { onKeyDown(e); }));
}

// Writes tabs, panels and empty slots, and forgets what was known of the old page. shown_ has to
// be cleared along with the markup: otherwise place() would take the items for drawn ones and
// patch elements that are gone.
void NestShopWindow::buildSkeleton() {
  ++builds_;
  language_ = getLanguage();
  shown_.clear();
  previewKey_.clear();
  // Agrees with the WOOD label written below; applyChrome() sees the difference and relabels the
  // tab when the sawmill is already bought.
  sawmillBought_ = false;
  MarkupBuilder m;
  m.open("div").attr("id", std::string(kRootId)).attr("class", "nest-shop");
  // view_ is not reset, so the player's choice outlives a rebuild.
  m.attr("data-nest-shop-root", "").attr("data-nest-shop-view", view_);
  m.open("div").attr("class", "nest-shop-views").attr("role", "tablist");
  for (std::string_view v : kNestShopViews) {
    m.open("button").attr("type", "button").attr("id", nestPart("view-tab", v)).attr("class", "nest-shop-view-tab");
    m.attr("role", "tab").attr("data-nest-shop-view-tab", std::string(v)).attr("aria-selected", "false");
    m.attr("aria-controls", nestPart("panel", v));
    m.append(nestViewTabContent(v, false, 0));
    m.close();
  }
  m.close();
  for (std::string_view v : kNestShopViews) {
    m.open("div").attr("id", nestPart("panel", v)).attr("class", "nest-shop-panel").attr("role", "tabpanel");
    if (v == "breeding") {
      // The breeding lake's own panel draws into it.
      m.open("div").attr("id", std::string(kBreedingPanelId)).attr("class", "nest-shop-breeding").close();
    } else {
      // The list group comes before the tile grid. Slots follow the order of nestShopItemSlots(),
      // so an item that turns up late, or moves to OWNED, still lands at its fixed position.
      for (bool tile : {false, true}) {
        m.open("div").attr("id", nestGroupId(v, tile)).attr("class", tile ? "nest-shop-grid" : "nest-shop-list");
        for (const NestShopItemSlot& s : nestShopItemSlots()) {
          if (s.tile != tile) continue;
          // A sawmill item lives in the sawmill panel or in OWNED; the others in SHOP or OWNED.
          if (v == "carpentry" && !s.sawmill) continue;
          if (v == "available" && s.sawmill) continue;
          m.open("div").attr("id", nestSlotId(v, s.key)).attr("class", "nest-shop-slot").close();
        }
        m.close();
      }
    }
    m.close();
  }
  m.close();
  dom_.setMarkup(kContentId, m.build());
  bindListeners();
}

void NestShopWindow::writeItem(const std::string& panel, const NestShopItemView& item) {
  dom_.setMarkup(nestSlotId(panel, item.key), nestItemMarkup(item));
}

// Patches the state class and the spoken label; the content is the caller's part. Setting `class`
// replaces the whole value, so the base class is worked out again from the id's prefix.
void NestShopWindow::writeButton(const std::string& id, const NestShopButton& before, const NestShopButton& after) {
  if (before.state != after.state) {
    dom_.setAttribute(id, "class", nestButtonClass(id.starts_with("nest-shop-max-") ? "nest-shop-max" : "nest-shop-buy",
                                                   after));
  }
  if (before.label != after.label) dom_.setAttribute(id, "aria-label", after.label);
}

// Expects two views of the same shape, as place() checks: key, data attributes and the presence of
// MAX are not compared here. Only differing fields are written.
void NestShopWindow::patchItem(const NestShopItemView& before, const NestShopItemView& after) {
  const std::string& k = after.key;
  const std::string item = nestPart("item", k);
  if (before.title != after.title) {
    dom_.setText(nestPart("title", k), after.title);
    dom_.setAttribute(item, "data-game-tooltip-title", after.title);
  }
  if (before.description != after.description) {
    dom_.setText(nestPart("desc", k), after.description);
    dom_.setAttribute(item, "data-game-tooltip-desc", after.description);
  }
  if (before.accent != after.accent) dom_.setAttribute(item, "data-game-tooltip-accent", after.accent);
  if (before.requirement != after.requirement) {
    if (after.requirement.empty()) {
      dom_.removeAttribute(item, "data-game-tooltip-requirement");
    } else {
      dom_.setAttribute(item, "data-game-tooltip-requirement", after.requirement);
    }
  }
  if (before.level != after.level) dom_.setText(nestPart("level", k), after.level);
  if (before.effect != after.effect) dom_.setText(nestPart("effect", k), after.effect);
  const std::string buy = nestPart("buy", k);
  writeButton(buy, before.buy, after.buy);
  // Replaces what is inside the button and not the button itself, so focus and hover stay on it.
  if (before.buy.text != after.buy.text || before.buy.costs != after.buy.costs) {
    dom_.setMarkup(buy, nestCostInner(after.buy));
  }
  // Equal on both sides, since place() builds the card anew when `hasMax` changes.
  if (after.hasMax) {
    const std::string max = nestPart("max", k);
    writeButton(max, before.max, after.max);
    if (before.max.text != after.max.text) dom_.setText(max, after.max.text);
    if (before.maxHidden != after.maxHidden) {
      if (after.maxHidden) {
        dom_.setAttribute(max, "hidden", "");
      } else {
        dom_.removeAttribute(max, "hidden");
      }
    }
  }
}

// A new key gets a fresh card, a changed panel or shape gets a rebuilt one, a changed value gets a
// patch, and an equal item causes no write. shown_ is brought up to date along with the page.
void NestShopWindow::place(const NestShopItemView& item) {
  const std::string panel = nestPanelOf(item);
  auto it = shown_.find(item.key);
  if (it == shown_.end()) {
    writeItem(panel, item);
    shown_.emplace(item.key, Placed{panel, item});
    return;
  }
  Placed& p = it->second;
  // A row's id reaches the page only in markup: another id (or button kind) builds the item anew.
  const bool sameShape = p.item.tile == item.tile && p.item.hasMax == item.hasMax && p.item.buy.attr == item.buy.attr &&
                         p.item.buy.value == item.buy.value && p.item.max.value == item.max.value;
  if (p.panel != panel || !sameShape) {
    // Moved to another panel (bought out, or back after an evolution): only this item is rebuilt.
    if (previewKey_ == item.key) previewKey_.clear();
    // The old slot is emptied before the new one is filled, because the parts have the same ids in
    // both panels and must not exist twice. For a change of shape alone, both steps hit the same
    // slot.
    dom_.setMarkup(nestSlotId(p.panel, item.key), Markup());
    writeItem(panel, item);
    p = Placed{panel, item};
    return;
  }
  if (!(p.item == item)) {
    patchItem(p.item, item);
    p.item = item;
  }
}

void NestShopWindow::render() {
  // Nothing to draw into while the shop's content element is missing. The host is not asked for
  // snapshots then.
  if (!dom_.exists(kContentId)) return;
  // Kept as a member because a hover between two renders needs its levels and values in
  // showMaxPreview(). The other snapshots live for this call only.
  cultivation_ = host_.getNestCultivationShopSnapshot();
  const FishBreedingShopSnapshot breeding = host_.getNestFishBreedingShopSnapshot();
  const NestRiversideShopSnapshot riverside = host_.getNestRiversideShopSnapshot();
  const SawmillShopSnapshot carpentry = host_.getNestCarpentryShopSnapshot();
  NestShopItemInputs in;
  // These pointers reach locals of this call, so the inputs must not be kept beyond it.
  in.cultivation = &cultivation_;
  in.breeding = &breeding;
  in.riverside = &riverside;
  in.carpentry = &carpentry;
  in.format = [this](double v) { return host_.formatNumber(v); };
  const std::vector<NestShopItemView> items = buildNestShopItems(in);

  // Another language: the tab is built again in it (its view labels are written once).
  if (dom_.exists(kRootId) && getLanguage() != language_) dom_.removeElement(kRootId);
  // The page is asked, not a flag, so a root that vanished with the tab's content leads to a fresh
  // build.
  const bool built = !dom_.exists(kRootId);
  if (built) buildSkeleton();

  std::vector<std::string> listed;
  for (const NestShopItemView& item : items) {
    place(item);
    listed.push_back(item.key);
  }
  // Items drawn before but absent from this round lose their card and their entry. erase() already
  // returns the next position, so only the kept branch steps forward.
  for (auto it = shown_.begin(); it != shown_.end();) {
    if (std::find(listed.begin(), listed.end(), it->first) != listed.end()) {
      ++it;
      continue;
    }
    if (previewKey_ == it->first) previewKey_.clear();
    dom_.setMarkup(nestSlotId(it->second.panel, it->first), Markup());
    it = shown_.erase(it);
  }
  // A hovered MAX keeps its preview over the patch.
  if (!previewKey_.empty()) showMaxPreview(previewKey_);

  // Comes after the placing and the removals, since it counts what is left in shown_.
  applyChrome(carpentry, breeding.unlocked);
  // A new container is empty: the panel draws itself whole.
  host_.refreshNestBreedingPanel(built);
}

void NestShopWindow::applyChrome(const SawmillShopSnapshot& carpentry, bool breedingUnlocked) {
  // Empty groups hide; the OWNED count is the items maxed or owned.
  std::map<std::string, int> filled;
  ownedCount_ = 0;
  for (const auto& [key, p] : shown_) {
    ++filled[nestGroupId(p.panel, p.item.tile)];
    if (p.item.owned) ++ownedCount_;
  }
  for (std::string_view panel : kNestShopItemPanels) {
    for (bool tile : {false, true}) {
      const std::string id = nestGroupId(panel, tile);
      // A group without items has no entry yet; operator[] creates it as 0, so it counts as empty.
      if (filled[id] > 0) {
        dom_.removeAttribute(id, "hidden");
      } else {
        dom_.setAttribute(id, "hidden", "");
      }
    }
  }
  const std::string count = std::to_string(ownedCount_);
  const std::string ownedTab = nestPart("view-tab", "owned");
  // `data-count` remembers the count last written. A new skeleton lacks it, so even a count of 0
  // differs from the empty text and the label gets written.
  if (dom_.getAttribute(ownedTab, "data-count").value_or("") != count) {
    dom_.setAttribute(ownedTab, "data-count", count);
    dom_.setMarkup(ownedTab, nestViewTabContent("owned", false, ownedCount_));
    dom_.setAttribute(ownedTab, "aria-label", nestShopText("misc.nestShopOwned", "OWNED") + ": " + count);
  }
  // Both flags must be set before applyView(), which reads them through visibleViews().
  breedingTab_ = breedingUnlocked;
  carpentryTab_ = carpentry.visible;
  if (sawmillBought_ != carpentry.workshopUnlocked) {
    sawmillBought_ = carpentry.workshopUnlocked;
    dom_.setMarkup(nestPart("view-tab", "carpentry"), nestViewTabContent("carpentry", sawmillBought_, 0));
  }
  applyView();
}

// SHOP and OWNED are in the list whatever the state; LAKE and the sawmill follow the flags of the
// last render.
std::vector<std::string> NestShopWindow::visibleViews() const {
  std::vector<std::string> views{"available"};
  if (breedingTab_) views.emplace_back("breeding");
  if (carpentryTab_) views.emplace_back("carpentry");
  views.emplace_back("owned");
  return views;
}

// Resolves the chosen view to one that can be shown and sets tabs and panels to match. With view_
// at "owned" and nothing owned, SHOP is shown while view_ keeps "owned".
void NestShopWindow::applyView() {
  const std::vector<std::string> views = visibleViews();
  std::string shown = view_;
  if (std::find(views.begin(), views.end(), shown) == views.end()) shown = "available";
  if (shown == "owned" && ownedCount_ == 0) shown = "available";
  dom_.setAttribute(kRootId, "data-nest-shop-view", shown);
  for (std::string_view v : kNestShopViews) {
    const bool visible = std::find(views.begin(), views.end(), v) != views.end();
    const std::string tab = nestPart("view-tab", v);
    if (visible) {
      dom_.removeAttribute(tab, "hidden");
    } else {
      dom_.setAttribute(tab, "hidden", "");
    }
    dom_.setAttribute(tab, "aria-selected", v == shown ? "true" : "false");
    dom_.setClass(tab, "active", v == shown);
    if (v == shown) {
      dom_.removeAttribute(nestPart("panel", v), "hidden");
    } else {
      dom_.setAttribute(nestPart("panel", v), "hidden", "");
    }
  }
  // The choice is kept: OWNED comes back once something is owned.
  shownView_ = shown;
}

// Refuses a view whose tab is hidden. An empty OWNED is accepted as the choice, and applyView()
// shows SHOP in its place.
void NestShopWindow::setView(std::string_view view, bool focusTab) {
  const std::vector<std::string> views = visibleViews();
  if (std::find(views.begin(), views.end(), view) == views.end()) return;
  view_ = std::string(view);
  applyView();
  // Arrow keys take the focus along to the new tab; a click passes false.
  if (focusTab) dom_.focus(nestPart("view-tab", view));
}

// Decides whether a click may buy: attribute, value and element id must all agree with a card in
// shown_, and a hidden MAX does not match. The result points into shown_ and ends with that entry.
// Without a match `isMax` is left as it was.
const NestShopItemView* NestShopWindow::listedButton(std::string_view targetId, std::string_view attr,
                                                     std::string_view value, bool* isMax) const {
  for (const auto& [key, p] : shown_) {
    const NestShopItemView& v = p.item;
    if (v.buy.attr == attr && v.buy.value == value && targetId == nestPart("buy", key)) {
      *isMax = false;
      return &v;
    }
    if (v.hasMax && !v.maxHidden && v.max.attr == attr && v.max.value == value && targetId == nestPart("max", key)) {
      *isMax = true;
      return &v;
    }
  }
  return nullptr;
}

// Translates an action name into the host's purchase call. The three twig upgrades send the shown
// level, and their `-max` names differ by the true flag; the other actions ignore the level. An
// unknown name buys nothing and returns false.
bool NestShopWindow::runAction(std::string_view a, int shownLevel) {
  NestShopHost& h = host_;
  if (a == "twig-value") return h.purchaseNestTwigValueUpgrade(false, shownLevel);
  if (a == "twig-value-max") return h.purchaseNestTwigValueUpgrade(true, shownLevel);
  if (a == "peck-rate") return h.purchaseNestPeckRateUpgrade(false, shownLevel);
  if (a == "peck-rate-max") return h.purchaseNestPeckRateUpgrade(true, shownLevel);
  if (a == "peck-power") return h.purchaseNestPeckPowerUpgrade(false, shownLevel);
  if (a == "peck-power-max") return h.purchaseNestPeckPowerUpgrade(true, shownLevel);
  if (a == "tree-box") return h.purchaseNestTreeBox();
  if (a == "tree-box-expansion") return h.purchaseNestTreeBoxExpansion();
  if (a == "fertilizer") return h.purchaseNestFertilizer();
  if (a == "specialized-fertilizer") return h.purchaseNestSpecializedFertilizer();
  if (a == "watering-well") return h.purchaseNestWateringWell();
  if (a == "grain-silo") return h.purchaseNestGrainSilo();
  if (a == "cornfield") return h.purchaseNestCornfield();
  if (a == "sunflower-field") return h.purchaseNestSunflowerField();
  if (a == "fish-breeding-upgrade") return h.purchaseNestFishBreedingUpgrade();
  return false;
}

void NestShopWindow::onClick(DomEvent& e) {
  // The listener also hears clicks outside the tab; they end here.
  if (e.targetId.empty() || !dom_.exists(kRootId) || !dom_.containsElement(kRootId, e.targetId)) return;
  // Changing the view needs no new snapshot, so it returns without a render.
  if (auto v = e.dataValue("nestShopViewTab")) {
    setView(*v, false);
    return;
  }
  bool isMax = false;
  bool acted = false;
  if (auto a = e.dataValue("nestShopAction")) {
    // The breeding panel's own buttons are not listed here: it answers them itself.
    if (const NestShopItemView* v = listedButton(e.targetId, "data-nest-shop-action", *a, &isMax)) {
      // The level from the card as last drawn, so the host is told the number on which the
      // player's click was based.
      const int level = v->shownLevel;
      // Restores the card and clears previewKey_; with the key still set, the render at the end
      // would put the preview back.
      endMaxPreview();
      runAction(*a, level);
      acted = true;
    }
  } else if (auto id = e.dataValue("nestRiversideBuy")) {
    if (const NestShopItemView* v = listedButton(e.targetId, "data-nest-riverside-buy", *id, &isMax)) {
      host_.purchaseNestRiversideUpgrade(*id, v->shownLevel);
      acted = true;
    }
  } else if (auto id = e.dataValue("nestCarpentryBuy")) {
    if (const NestShopItemView* v = listedButton(e.targetId, "data-nest-carpentry-buy", *id, &isMax)) {
      host_.purchaseNestCarpentryUpgrade(*id, v->shownLevel, false);
      acted = true;
    }
  } else if (auto id = e.dataValue("nestCarpentryMax")) {
    if (const NestShopItemView* v = listedButton(e.targetId, "data-nest-carpentry-max", *id, &isMax)) {
      const int level = v->shownLevel;
      endMaxPreview();
      host_.purchaseNestCarpentryUpgrade(*id, level, true);
      acted = true;
    }
  }
  // A refused purchase changes nothing but this refresh.
  if (acted) render();
}

// Writes the preview over the card and leaves shown_ alone. Sawmill items bring their preview
// texts with them, while for the twig upgrades the host is asked. render() calls this again after
// patching, so it must bear being repeated.
void NestShopWindow::showMaxPreview(const std::string& key) {
  auto it = shown_.find(key);
  if (it == shown_.end() || !it->second.item.hasMax) return;
  const NestShopItemView& v = it->second.item;
  if (v.sawmill) {
    if (v.maxHidden) return;
    previewKey_ = key;
    dom_.setText(nestPart("effect", key), v.maxPreviewEffect);
    // A button made just to run the preview's costs through the usual chip markup.
    NestShopButton b;
    b.costs = v.maxPreviewCosts;
    dom_.setMarkup(nestPart("buy", key), nestCostInner(b));
    return;
  }
  const NestUpgradeMaxPreview p = host_.getNestCultivationUpgradeMaxPreview(key);
  // The gain can disappear while the pointer rests on the button, since each render asks again.
  if (p.levelsGained <= 0) {
    // Nothing to gain: the card shows its own contents.
    if (previewKey_ == key) endMaxPreview();
    return;
  }
  const NestCultivationShopSnapshot& c = cultivation_;
  // Read from the snapshot of the last render, so the left side of each arrow agrees with the
  // card. A key that is neither of the first two is taken for peck power.
  const double value = key == "twig-value" ? c.twigValuePerPeck : key == "peck-rate" ? c.peckRate : c.peckDamage;
  const int level = key == "twig-value" ? c.twigValueLevel : key == "peck-rate" ? c.peckRateLevel : c.peckPowerLevel;
  const int maxLevel =
      key == "twig-value" ? c.twigValueMaxLevel : key == "peck-rate" ? c.peckRateMaxLevel : c.peckPowerMaxLevel;
  previewKey_ = key;
  dom_.setText(nestPart("effect", key),
               host_.formatNumber(value) + " \u2192 " + host_.formatNumber(p.targetValue) + " " + nestTwigUnit(key));
  // Level 3 with a target of 10 and a cap of 50 reads `3 → 10/50`.
  dom_.setText(nestPart("level", key), std::to_string(level) + " \u2192 " + std::to_string(p.targetLevel) + "/" +
                                           std::to_string(maxLevel));
  MarkupBuilder m;
  m.open("span").attr("class", "nest-shop-preview-cost").text("-" + host_.formatNumber(p.totalCost)).close();
  dom_.setMarkup(nestPart("buy", key), m.build());
}

// Puts back the three parts a preview can replace, from the item in shown_. Without a preview it
// does nothing, so callers need not ask first.
void NestShopWindow::endMaxPreview() {
  if (previewKey_.empty()) return;
  const std::string key = previewKey_;
  previewKey_.clear();
  auto it = shown_.find(key);
  if (it == shown_.end()) return;
  const NestShopItemView& v = it->second.item;
  dom_.setText(nestPart("effect", key), v.effect);
  dom_.setText(nestPart("level", key), v.level);
  dom_.setMarkup(nestPart("buy", key), nestCostInner(v.buy));
}

void NestShopWindow::onPointerOver(DomEvent& e) {
  if (!e.targetId.starts_with("nest-shop-max-")) return;
  // `nest-shop-max-peck-rate` leaves `peck-rate`. A key that is not in shown_ is dropped by
  // showMaxPreview().
  showMaxPreview(e.targetId.substr(std::string_view("nest-shop-max-").size()));
}

void NestShopWindow::onPointerOut(DomEvent& e) {
  // Only leaving the previewed button counts; the pointer leaving other elements keeps the
  // preview.
  if (previewKey_.empty() || e.targetId != nestPart("max", previewKey_)) return;
  endMaxPreview();
}

void NestShopWindow::onKeyDown(DomEvent& e) {
  if (e.key != "ArrowLeft" && e.key != "ArrowRight") return;
  if (!e.targetId.starts_with("nest-shop-view-tab-")) return;
  const std::string current = e.dataValue("nestShopViewTab").value_or("");
  const std::vector<std::string> views = visibleViews();
  const auto at = std::find(views.begin(), views.end(), current);
  if (at == views.end()) return;
  const long i = at - views.begin();
  const long n = static_cast<long>(views.size());
  // Both directions wrap. With three views, right from the last gives (2 + 1) % 3 = 0 and left
  // from the first gives (0 + 3 - 1) % 3 = 2; adding n keeps the left step from going negative.
  const long next = e.key == "ArrowRight" ? (i + 1) % n : (i + n - 1) % n;
  // Done once a move is certain, so arrow keys elsewhere keep their usual effect.
  e.preventDefault();
  setView(views[static_cast<size_t>(next)], true);
}

}  // namespace qwib
