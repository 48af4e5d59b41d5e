#include "game/ui/nest_shop/nest_shop_window.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/browser/markup.h"
#include "game/browser/timers.h"
#include "game/fishing/fish_catalogue.h"
#include "game/i18n/localization.h"
#include "game/i18n/text_format.h"
#include "game/ui/hud/currency_icons.h"

namespace qwib {

namespace {

constexpr std::array<std::string_view, 4> kNestShopViews{"available", "breeding", "carpentry", "owned"};
// Panels that hold items; the breeding view has a panel of its own.
constexpr std::array<std::string_view, 3> kNestShopItemPanels{"available", "carpentry", "owned"};

std::string nestSlotId(std::string_view panel, std::string_view key) {
  return "nest-shop-slot-" + std::string(panel) + "-" + std::string(key);
}
std::string nestPart(std::string_view part, std::string_view key) {
  return "nest-shop-" + std::string(part) + "-" + std::string(key);
}
std::string nestGroupId(std::string_view panel, bool tile) {
  return "nest-shop-" + std::string(panel) + (tile ? "-grid" : "-list");
}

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
  MarkupBuilder m;
  if (!b.text.empty()) m.text(b.text);
  for (const NestShopCostChip& c : b.costs) {
    m.open("span").attr("class", c.missing ? "nest-shop-chip is-missing" : "nest-shop-chip");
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

Markup nestItemMarkup(const NestShopItemView& v) {
  MarkupBuilder m;
  const std::string& k = v.key;
  m.open("div").attr("id", nestPart("item", k)).attr("class", v.tile ? "nest-shop-tile" : "nest-shop-card");
  m.attr("data-nest-shop-item", k);
  m.attr("data-game-tooltip-title", v.title).attr("data-game-tooltip-desc", v.description);
  m.attr("data-game-tooltip-accent", v.accent);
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
  m.attr("class", nestButtonClass("nest-shop-buy", v.buy)).attr(v.buy.attr, v.buy.value);
  m.attr("aria-label", v.buy.label);
  m.append(nestCostInner(v.buy));
  m.close();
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

std::string nestBaseFishId(std::string_view id) {
  constexpr std::string_view suffix = "__shiny";
  if (id.size() > suffix.size() && id.substr(id.size() - suffix.size()) == suffix) id.remove_suffix(suffix.size());
  return std::string(id);
}

std::string nestLineageKey(std::string_view a, std::string_view b) {
  std::string x = nestBaseFishId(a), y = nestBaseFishId(b);
  if (y < x) std::swap(x, y);
  return x + "|" + y;
}

// A fish's name from the catalogue; an id it does not know shows as it is (as text).
std::string nestFishName(std::string_view id) {
  const FishSpecies* species = findFishSpeciesOfInventoryId(id);
  if (!species) return std::string(id);
  return nestShopText("fish." + std::string(species->id) + ".name", species->name);
}

// A hybrid's inherited bonus on its dominant parent's effect: that parent's bonus, plus the
// other parent's scaled by the hybrid's rarity when it shares the effect, 25% stronger when shiny.
bool nestHybridBonus(const NestHybrid& h, double& value, std::string& effect) {
  const FishSpecies* d = findFishSpeciesOfInventoryId(h.dominantParentId);
  if (!d) return false;
  const std::string& otherId = h.dominantParentId == h.parentAId ? h.parentBId : h.parentAId;
  const FishSpecies* o = findFishSpeciesOfInventoryId(otherId);
  static constexpr std::pair<std::string_view, double> kSecondary[] = {
      {"common", 0.2}, {"uncommon", 0.35}, {"rare", 0.55}, {"epic", 0.75}, {"legendary", 1}, {"mythic", 1.25}};
  double factor = 0;
  for (const auto& [r, f] : kSecondary) {
    if (r == h.rarity) factor = f;
  }
  double bonus = d->effect.value - 1;
  if (o && o->effect.type == d->effect.type) bonus += (o->effect.value - 1) * factor;
  value = 1 + bonus * (h.shiny ? 1.25 : 1);
  effect = std::string(fishEffectTypeId(d->effect.type));
  return true;
}

std::string_view nestRarityClass(std::string_view rarity) {
  for (std::string_view r : {"common", "uncommon", "rare", "epic", "legendary", "mythic"}) {
    if (r == rarity) return r;
  }
  return "common";
}

std::string nestTimeLeft(double ms) {
  const long total = static_cast<long>(std::ceil(std::max(0.0, ms) / 1000));
  const long h = total / 3600, m = total / 60 % 60, s = total % 60;
  const auto two = [](long n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  return h > 0 ? std::to_string(h) + ":" + two(m) + ":" + two(s) : two(m) + ":" + two(s);
}

// A view tab's label; OWNED carries its count. No id inside: a click on the label is the tab's.
Markup nestViewTabContent(std::string_view view, bool sawmillBought, int ownedCount) {
  MarkupBuilder m;
  if (view == "available") m.text(nestShopText("misc.nestShopViewShop", "SHOP"));
  if (view == "breeding") m.text(nestShopText("misc.nestShopViewLake", "LAKE"));
  if (view == "carpentry") {
    m.text(sawmillBought ? nestShopText("misc.nestShopViewSawmill", "SAWMILL") : nestShopText("misc.nestShopViewWood", "WOOD"));
  }
  if (view == "owned") {
    m.open("span").attr("class", "nest-shop-owned-label").text(nestShopText("misc.nestShopOwned", "OWNED") + ":").close();
    m.open("span").attr("class", "nest-shop-owned-count").text(std::to_string(ownedCount)).close();
  }
  return m.build();
}

std::string nestTwigUnit(std::string_view key) {
  if (key == "twig-value") return nestShopText("misc.nestShopUnitPerHit", "per hit");
  if (key == "peck-rate") return nestShopText("misc.nestShopUnitHitsPerSecond", "hits/s");
  return nestShopText("misc.nestShopUnitDamage", "damage");
}

}  // namespace

NestShopWindow::NestShopWindow(Dom& dom, Timers& timers, NestShopHost& host)
    : dom_(dom), host_(host), timers_(timers), picker_(dom, "nest-breeding-picker", [this](int slot, const std::string& fish) {
        (slot == 2 ? parentB_ : parentA_) = fish;
        render();
        dom_.focus("nest-breeding-slot-" + std::to_string(slot));
      }) {}

NestShopWindow::~NestShopWindow() {
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
  for (Float& f : floats_) {
    if (f.timer) timers_.clearTimer(f.timer);
  }
}

void NestShopWindow::removeFloat(int lane) {
  Float& f = floats_[static_cast<size_t>(lane)];
  if (f.timer) timers_.clearTimer(f.timer);
  f = Float{};
  dom_.removeElement("nest-breeding-float-" + std::to_string(lane));
}

void NestShopWindow::floatBreedingCatch(double flatSeconds, bool shinyReduction) {
  if (!dom_.exists("nest-breeding-floats") || shownView_ != "breeding") return;
  int lane = -1;
  for (int i = 0; i < kFloatLanes && lane < 0; ++i) {
    const int at = (nextLane_ + i) % kFloatLanes;
    if (floats_[static_cast<size_t>(at)].order == 0) lane = at;
  }
  if (lane < 0) {
    lane = 0;
    for (int i = 1; i < kFloatLanes; ++i) {
      if (floats_[static_cast<size_t>(i)].order < floats_[static_cast<size_t>(lane)].order) lane = i;
    }
    removeFloat(lane);
  }
  nextLane_ = (lane + 1) % kFloatLanes;
  std::string text = "-" + host_.formatNumber(flatSeconds) + "s";
  if (shinyReduction) text += " -40%";
  const std::string id = "nest-breeding-float-" + std::to_string(lane);
  MarkupBuilder m;
  // Lanes at -10, 0 and +10 px.
  m.open("span").attr("id", id).attr("class", "nest-breeding-float").text(text).close();
  dom_.appendMarkup("nest-breeding-floats", m.build());
  dom_.setCssVariable(id, "nest-float-lane", std::to_string((lane - 1) * 10) + "px");
  Float& f = floats_[static_cast<size_t>(lane)];
  f.order = ++floatOrder_;
  f.timer = timers_.setTimeout(kFloatMaxMs, [this, lane] {
    floats_[static_cast<size_t>(lane)].timer = 0;
    removeFloat(lane);
  });
}

void NestShopWindow::bindListeners() {
  dom_.setAttribute(kContentId, "data-nest-shop-listeners-bound", "true");
  if (!listeners_.empty()) return;
  listeners_.push_back(dom_.addEventListener("click", [this](DomEvent& e) { onClick(e); }));
  listeners_.push_back(dom_.addEventListener("pointerover", [this](DomEvent& e) { onPointerOver(e); }));
  listeners_.push_back(dom_.addEventListener("pointerout", [this](DomEvent& e) { onPointerOut(e); }));
  listeners_.push_back(dom_.addEventListener("keydown", [this](DomEvent& e) { onKeyDown(e); }));
  // A float goes when its animation ends (the timer is the fallback).
  listeners_.push_back(dom_.addEventListener("animationend", [this](DomEvent& e) {
    for (int lane = 0; lane < kFloatLanes; ++lane) {
      if (e.targetId == "nest-breeding-float-" + std::to_string(lane) && floats_[static_cast<size_t>(lane)].order) {
        removeFloat(lane);
      }
    }
  }, true));
}

void NestShopWindow::buildSkeleton() {
  ++builds_;
  language_ = getLanguage();
  if (picker_.isOpen()) picker_.close();  // its dialog goes with the old tab
  for (int lane = 0; lane < kFloatLanes; ++lane) {
    if (floats_[static_cast<size_t>(lane)].timer) timers_.clearTimer(floats_[static_cast<size_t>(lane)].timer);
    floats_[static_cast<size_t>(lane)] = Float{};
  }
  shown_.clear();
  previewKey_.clear();
  breedingSignature_.clear();
  sawmillBought_ = false;
  MarkupBuilder m;
  m.open("div").attr("id", std::string(kRootId)).attr("class", "nest-shop");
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
      m.open("div").attr("id", "nest-shop-breeding").attr("class", "nest-shop-breeding").close();
      m.open("div").attr("id", "nest-breeding-floats").attr("class", "nest-breeding-floats").attr("aria-hidden", "true");
      m.close();
      m.open("div").attr("id", "nest-breeding-picker").attr("class", "nest-breeding-picker").attr("hidden").close();
    } else {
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

void NestShopWindow::writeButton(const std::string& id, const NestShopButton& before, const NestShopButton& after) {
  if (before.state != after.state) {
    dom_.setAttribute(id, "class", nestButtonClass(id.starts_with("nest-shop-max-") ? "nest-shop-max" : "nest-shop-buy",
                                                   after));
  }
  if (before.label != after.label) dom_.setAttribute(id, "aria-label", after.label);
}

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
  if (before.buy.text != after.buy.text || before.buy.costs != after.buy.costs) {
    dom_.setMarkup(buy, nestCostInner(after.buy));
  }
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
  if (!dom_.exists(kContentId)) return;
  cultivation_ = host_.getNestCultivationShopSnapshot();
  NestFishBreedingShopSnapshot breeding = host_.getNestFishBreedingShopSnapshot();
  const NestRiversideShopSnapshot riverside = host_.getNestRiversideShopSnapshot();
  const NestCarpentryShopSnapshot carpentry = host_.getNestCarpentryShopSnapshot();
  NestShopItemInputs in;
  in.cultivation = &cultivation_;
  in.breeding = &breeding;
  in.riverside = &riverside;
  in.carpentry = &carpentry;
  in.format = [this](double v) { return host_.formatNumber(v); };
  const std::vector<NestShopItemView> items = buildNestShopItems(in);

  // Another language: the tab is built again in it (its view labels are written once).
  if (dom_.exists(kRootId) && getLanguage() != language_) dom_.removeElement(kRootId);
  if (!dom_.exists(kRootId)) buildSkeleton();

  std::vector<std::string> listed;
  for (const NestShopItemView& item : items) {
    place(item);
    listed.push_back(item.key);
  }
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

  renderBreeding(breeding);
  breeding_ = std::move(breeding);
  applyChrome(carpentry, breeding_.unlocked);
}

void NestShopWindow::applyChrome(const NestCarpentryShopSnapshot& carpentry, bool breedingUnlocked) {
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
      if (filled[id] > 0) {
        dom_.removeAttribute(id, "hidden");
      } else {
        dom_.setAttribute(id, "hidden", "");
      }
    }
  }
  const std::string count = std::to_string(ownedCount_);
  const std::string ownedTab = nestPart("view-tab", "owned");
  if (dom_.getAttribute(ownedTab, "data-count").value_or("") != count) {
    dom_.setAttribute(ownedTab, "data-count", count);
    dom_.setMarkup(ownedTab, nestViewTabContent("owned", false, ownedCount_));
    dom_.setAttribute(ownedTab, "aria-label", nestShopText("misc.nestShopOwned", "OWNED") + ": " + count);
  }
  breedingTab_ = breedingUnlocked;
  carpentryTab_ = carpentry.visible;
  if (sawmillBought_ != carpentry.workshopUnlocked) {
    sawmillBought_ = carpentry.workshopUnlocked;
    dom_.setMarkup(nestPart("view-tab", "carpentry"), nestViewTabContent("carpentry", sawmillBought_, 0));
  }
  applyView();
}

std::vector<std::string> NestShopWindow::visibleViews() const {
  std::vector<std::string> views{"available"};
  if (breedingTab_) views.emplace_back("breeding");
  if (carpentryTab_) views.emplace_back("carpentry");
  views.emplace_back("owned");
  return views;
}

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

void NestShopWindow::setView(std::string_view view, bool focusTab) {
  const std::vector<std::string> views = visibleViews();
  if (std::find(views.begin(), views.end(), view) == views.end()) return;
  view_ = std::string(view);
  applyView();
  if (focusTab) dom_.focus(nestPart("view-tab", view));
}

void NestShopWindow::renderBreeding(const NestFishBreedingShopSnapshot& b) {
  const double now = host_.nowMs();
  const bool incubating = b.incubation.has_value();
  const bool ready = incubating && b.incubation->hatchAt <= now;
  // The fuse target: a hybrid of the incubation's lineage that fusing would still change,
  // the active one first.
  std::string fuse;
  if (ready) {
    const std::string lineage = nestLineageKey(b.incubation->parentAId, b.incubation->parentBId);
    std::vector<const NestHybrid*> order;
    for (const NestHybrid& h : b.hybrids) {
      if (h.id == b.activeHybridId) order.insert(order.begin(), &h);
      else order.push_back(&h);
    }
    for (const NestHybrid* h : order) {
      const bool changes = h->rarity != "legendary" || (b.incubation->resultShiny && !h->shiny);
      if (changes && nestLineageKey(h->parentAId, h->parentBId) == lineage) {
        fuse = h->id;
        break;
      }
    }
  }

  // The composer's parents stay chosen while they are still candidates.
  const auto candidate = [&b](const std::string& id) {
    return std::any_of(b.candidates.begin(), b.candidates.end(), [&id](const NestBreedingCandidate& c) { return c.fishId == id; });
  };
  if (!candidate(parentA_)) parentA_.clear();
  if (!candidate(parentB_)) parentB_.clear();
  const bool composing = b.unlocked && !incubating && !b.candidates.empty();
  NestFishBreedingPreview preview;
  const bool previewing = composing && !parentA_.empty() && !parentB_.empty();
  if (previewing) preview = host_.getNestFishBreedingPreview(parentA_, parentB_);
  if (picker_.isOpen()) {
    if (composing) picker_.setCandidates(b.candidates);
    else picker_.close();
  }

  std::string sig = getLanguage();
  if (composing) {
    sig += "|compose|" + parentA_ + "|" + parentB_;
    for (const NestBreedingCandidate& c : b.candidates) {
      if (c.fishId == parentA_ || c.fishId == parentB_) sig += "|" + c.name + "," + c.type;
    }
  }
  if (previewing) {
    sig += "|" + std::string(preview.valid ? "v" : "x") + preview.reason + "|" + host_.formatNumber(preview.monetaCost);
    for (double o : preview.odds) sig += "," + host_.formatNumber(o);
    sig += "|" + host_.formatNumber(preview.shinyChance) + "|" + host_.formatNumber(preview.shinyProgress) +
           (preview.shinyGuaranteed ? "g" : "");
  }
  sig += b.unlocked ? "|u" : "|l";
  sig += b.candidates.empty() ? "|0" : "|c";
  if (incubating) sig += (ready ? "|ready|" : "|forming|") + b.incubation->parentAId + "|" + b.incubation->parentBId;
  sig += "|" + fuse + "|" + b.activeHybridId + "|" + std::to_string(b.hybridCapacity);
  sig += b.reserveSlotUnlocked ? "|r" : "|-";
  for (const NestHybrid& h : b.hybrids) {
    sig += "|" + h.id + "," + h.dominantParentId + "," + h.rarity + "," + (h.shiny ? "s" : "") + "," +
           std::to_string(h.lineagePoints);
  }
  fuseTarget_ = fuse;
  breedingReady_ = ready;
  if (sig != breedingSignature_) {
    breedingSignature_ = sig;
    MarkupBuilder m;
    m.open("div").attr("class", "nest-shop-card nest-breeding-card");
    m.attr("data-game-tooltip-accent", "#55cbd3");
    m.open("div").attr("class", "nest-shop-head");
    m.open("span").attr("class", "nest-shop-title").text(nestShopText("misc.nestShopFishBreeding", "FISH BREEDING"));
    m.close().close();
    if (incubating && ready) {
      m.element("div", nestShopText("misc.nestShopHybridReady", "HYBRID READY TO HATCH"));
      const size_t held = b.hybrids.size();
      if (b.hybridCapacity <= 1 && held >= 1) {
        m.open("div").attr("class", "nest-breeding-warning");
        m.text(nestShopText("misc.nestShopReplaceWarning", "THE ACTIVE HYBRID WILL BE REPLACED")).close();
      } else if (b.hybridCapacity >= 2 && held >= 2) {
        m.open("div").attr("class", "nest-breeding-warning");
        m.text(nestShopText("misc.nestShopReserveFullWarning", "DISCARD THE RESERVE HYBRID TO FREE THE SLOT")).close();
      }
      m.open("div").attr("class", "nest-shop-actions");
      m.open("button").attr("type", "button").attr("id", "nest-breeding-claim").attr("class", "nest-shop-buy affordable");
      m.attr("data-nest-shop-action", "fish-breeding-claim").text(nestShopText("misc.nestShopHatch", "HATCH")).close();
      if (!fuse.empty()) {
        m.open("button").attr("type", "button").attr("id", "nest-breeding-fuse").attr("class", "nest-shop-buy affordable");
        m.attr("data-nest-shop-action", "fish-breeding-fuse").attr("data-nest-shop-hybrid", fuse);
        m.text(nestShopText("misc.nestShopFuse", "FUSE")).close();
      }
      m.open("button").attr("type", "button").attr("id", "nest-breeding-discard").attr("class", "nest-shop-buy expensive");
      m.attr("data-nest-shop-action", "fish-breeding-discard").text(nestShopText("misc.nestShopDiscard", "DISCARD"));
      m.close().close();
    } else if (incubating) {
      m.element("div", nestShopText("misc.nestShopHybridForming", "HYBRID FORMING"));
      m.open("div").attr("class", "nest-breeding-time");
      m.open("span").text(nestShopText("misc.nestShopTimeRemaining", "TIME REMAINING")).close();
      m.open("span").attr("id", "nest-breeding-time").text(nestTimeLeft(b.incubation->hatchAt - now)).close();
      m.close();
      m.open("div").attr("class", "nest-breeding-hint");
      m.text(nestShopText("misc.nestShopBreedingSpeedUp", "FISHING WITH QWIB SPEEDS UP BREEDING")).close();
    } else if (b.candidates.empty()) {
      m.open("div").attr("class", "nest-breeding-hint");
      m.text(nestShopText("misc.nestShopBreedingEmpty", "CATCH FISH WITH EFFECTS TO START BREEDING.")).close();
    } else if (composing) {
      composerMarkup(m, b, previewing ? &preview : nullptr);
    }
    std::vector<size_t> order;
    for (size_t i = 0; i < b.hybrids.size(); ++i) {
      if (b.hybrids[i].id == b.activeHybridId) order.insert(order.begin(), i);
      else order.push_back(i);
    }
    for (size_t i : order) {
      const NestHybrid& h = b.hybrids[i];
      const std::string n = std::to_string(i);
      const bool active = h.id == b.activeHybridId;
      m.open("div").attr("class", "nest-hybrid nest-hybrid--" + std::string(nestRarityClass(h.rarity)));
      m.open("span").attr("id", "nest-hybrid-name-" + n).attr("class", "nest-hybrid-name");
      m.text(nestFishName(h.dominantParentId)).close();
      if (active) m.open("span").attr("class", "nest-hybrid-tag").text(nestShopText("misc.nestShopActive", "ACTIVE")).close();
      double bonus = 1;
      std::string effect;
      if (nestHybridBonus(h, bonus, effect)) {
        m.open("span").attr("class", "nest-hybrid-bonus");
        m.text("x" + host_.formatNumber(std::round(bonus * 1000) / 1000) + " " +
               nestShopText(fishingEffectLabelKey(effect), effect));
        m.close();
      }
      m.open("span").attr("class", "nest-hybrid-lineage");
      m.text(nestShopText("misc.nestShopLineage", "LINEAGE") + " " +
             (h.rarity == "legendary" ? nestShopText("misc.nestShopMax", "MAX") : std::to_string(h.lineagePoints)));
      m.close();
      if (h.shiny) {
        m.open("span").attr("class", "nest-hybrid-shiny");
        m.attr("data-game-tooltip-title", nestShopText("misc.nestShopShinyHybrid", "SHINY HYBRID"));
        m.attr("data-game-tooltip-desc", nestShopText("misc.nestShopShinyHybridDesc",
                                                      "A rare hybrid variant. Its inherited bonuses are 25% stronger."));
        m.text(nestShopText("misc.nestShopShinyHybrid", "SHINY HYBRID")).close();
      }
      m.open("div").attr("class", "nest-shop-actions");
      if (!active) {
        m.open("button").attr("type", "button").attr("id", "nest-hybrid-activate-" + n);
        m.attr("class", "nest-shop-buy affordable").attr("data-nest-shop-action", "fish-breeding-activate");
        m.attr("data-nest-shop-hybrid", h.id).text(nestShopText("misc.nestShopActivate", "ACTIVATE")).close();
      }
      m.open("button").attr("type", "button").attr("id", "nest-hybrid-discard-" + n);
      m.attr("class", "nest-shop-buy expensive").attr("data-nest-shop-action", "fish-breeding-hybrid-discard");
      m.attr("data-nest-shop-hybrid", h.id).text(nestShopText("misc.nestShopDiscard", "DISCARD")).close();
      m.close();
      m.close();
    }
    if (b.unlocked && !b.reserveSlotUnlocked) {
      m.open("div").attr("class", "nest-hybrid nest-hybrid--locked");
      m.element("span", nestShopText("misc.nestShopReserveSlot", "RESERVE HYBRID SLOT"));
      m.element("span", nestShopText("misc.nestShopReserveStore", "STORE +1 HYBRID"));
      m.open("span").attr("class", "nest-shop-requirement");
      m.text(fillPlaceholders(nestShopText("misc.nestShopResonanceRequirement", "{amount} RESONANCE"),
                              {{"amount", host_.formatNumber(b.reserveSlotRequiredResonance)}}, false));
      m.close().close();
    }
    m.close();
    dom_.setMarkup("nest-shop-breeding", m.build());
  } else if (incubating && !ready) {
    dom_.setText("nest-breeding-time", nestTimeLeft(b.incubation->hatchAt - now));
  }
}

void NestShopWindow::composerMarkup(MarkupBuilder& m, const NestFishBreedingShopSnapshot& b,
                                    const NestFishBreedingPreview* preview) {
  const auto find = [&b](const std::string& id) -> const NestBreedingCandidate* {
    for (const NestBreedingCandidate& c : b.candidates) {
      if (c.fishId == id) return &c;
    }
    return nullptr;
  };
  m.open("div").attr("class", "nest-breeding-composer");
  m.open("div").attr("class", "nest-breeding-slots");
  for (int slot : {1, 2}) {
    const NestBreedingCandidate* c = find(slot == 1 ? parentA_ : parentB_);
    m.open("button").attr("type", "button").attr("id", "nest-breeding-slot-" + std::to_string(slot));
    m.attr("class", c ? "nest-breeding-slot is-filled" : "nest-breeding-slot");
    m.attr("data-nest-breeding-slot", std::to_string(slot)).attr("aria-haspopup", "dialog");
    if (c) {
      m.open("span").attr("class", "nest-breeding-slot-name").text(c->name).close();
      m.open("span").attr("class", "nest-breeding-slot-action").text(nestShopText("misc.nestShopChange", "CHANGE")).close();
    } else {
      m.text(nestShopText("misc.nestShopSelect", "SELECT"));
    }
    m.close();
  }
  m.close();
  if (preview) {
    const NestBreedingCandidate* a = find(parentA_);
    const NestBreedingCandidate* c = find(parentB_);
    const std::string oddsLabel = nestShopText("misc.nestShopOddsLabel", "Result rarity chances");
    m.open("div").attr("class", "nest-breeding-odds-label").text(oddsLabel).close();
    m.open("div").attr("class", "nest-breeding-odds").attr("role", "img").attr("aria-label", oddsLabel);
    static constexpr std::string_view kRarities[] = {"common", "uncommon", "rare", "epic", "legendary", "mythic"};
    for (size_t i = 0; i < 6; ++i) {
      const double odds = preview->odds[i];
      if (odds <= 0) continue;
      m.open("span").attr("class", "nest-breeding-odd nest-hybrid--" + std::string(kRarities[i]));
      m.attr("style", "flex-grow: " + host_.formatNumber(odds));
      m.text(host_.formatNumber(odds) + "%").close();
    }
    m.close();
    if (a && c && a->baseFishId == c->baseFishId) {
      m.open("span").attr("class", "nest-breeding-tag").text(nestShopText("misc.nestShopSameSpecies", "SAME SPECIES")).close();
    }
    if (a && c && a->type == c->type) {
      m.open("span").attr("class", "nest-breeding-tag").text(nestShopText("misc.nestShopSameBiome", "SAME BIOME")).close();
    }
    m.open("div").attr("class", "nest-breeding-shiny");
    if (preview->shinyGuaranteed) {
      m.text(nestShopText("misc.nestShopShinyGuaranteed", "NEXT SHINY GUARANTEED"));
    } else {
      m.text(fillPlaceholders(nestShopText("misc.nestShopShinyChance", "SHINY CHANCE {chance}%"),
                              {{"chance", host_.formatNumber(preview->shinyChance)}}, false));
    }
    m.close();
    m.open("div").attr("class", "nest-breeding-shiny-progress");
    m.text(nestShopText("misc.nestShopShinyProgress", "SHINY PROGRESS") + " " +
           host_.formatNumber(preview->shinyProgress) + "%");
    m.close();
    m.open("div").attr("class", "nest-breeding-warning");
    m.text(nestShopText("misc.nestShopParentsConsumed", "BOTH PARENTS WILL BE CONSUMED.")).close();
    m.open("button").attr("type", "button").attr("id", "nest-breeding-start");
    m.attr("class", preview->valid ? "nest-shop-buy affordable" : "nest-shop-buy expensive");
    m.attr("data-nest-shop-action", "fish-breeding-start");
    if (preview->reason == "insufficient-moneta") {
      m.text(nestShopText("misc.nestShopNotEnoughMoneta", "NOT ENOUGH MONETA"));
    } else {
      m.open("span").attr("class", "nest-shop-chip");
      m.open("img").attr("class", "currency-icon").attr("src", currencyIconPath("moneta")).attr("alt", "").close();
      m.text(host_.formatNumber(preview->monetaCost)).close();
    }
    m.close();
  }
  m.close();
}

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

bool NestShopWindow::runAction(std::string_view a) {
  NestShopHost& h = host_;
  if (a == "twig-value") return h.purchaseNestTwigValueUpgrade(false);
  if (a == "twig-value-max") return h.purchaseNestTwigValueUpgrade(true);
  if (a == "peck-rate") return h.purchaseNestPeckRateUpgrade(false);
  if (a == "peck-rate-max") return h.purchaseNestPeckRateUpgrade(true);
  if (a == "peck-power") return h.purchaseNestPeckPowerUpgrade(false);
  if (a == "peck-power-max") return h.purchaseNestPeckPowerUpgrade(true);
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

bool NestShopWindow::runBreedingAction(std::string_view a, const DomEvent& e) {
  const std::string hybrid = e.dataValue("nestShopHybrid").value_or("");
  if (a == "fish-breeding-start") {
    // The composer's own parents, still candidates (render() clears any that went).
    if (e.targetId != "nest-breeding-start" || parentA_.empty() || parentB_.empty()) return false;
    const std::string fishA = parentA_, fishB = parentB_;
    if (!host_.startNestFishBreeding(fishA, fishB)) return false;
    parentA_.clear();
    parentB_.clear();
    return true;
  }
  if (a == "fish-breeding-claim") return breedingReady_ && e.targetId == "nest-breeding-claim" && host_.claimNestFishBreeding();
  if (a == "fish-breeding-discard") {
    return breedingReady_ && e.targetId == "nest-breeding-discard" && host_.discardNestFishBreeding();
  }
  if (a == "fish-breeding-fuse") {
    return breedingReady_ && !fuseTarget_.empty() && hybrid == fuseTarget_ && e.targetId == "nest-breeding-fuse" &&
           host_.fuseNestFishBreeding(hybrid);
  }
  // A hybrid's buttons: the id must be a listed hybrid, on its own button.
  for (size_t i = 0; i < breeding_.hybrids.size(); ++i) {
    if (breeding_.hybrids[i].id != hybrid) continue;
    const std::string n = std::to_string(i);
    if (a == "fish-breeding-activate" && e.targetId == "nest-hybrid-activate-" + n) return host_.activateNestHybrid(hybrid);
    if (a == "fish-breeding-hybrid-discard" && e.targetId == "nest-hybrid-discard-" + n) {
      return host_.discardNestHybrid(hybrid);
    }
  }
  return false;
}

void NestShopWindow::onClick(DomEvent& e) {
  if (e.targetId.empty() || !dom_.exists(kRootId) || !dom_.containsElement(kRootId, e.targetId)) return;
  if (auto v = e.dataValue("nestShopViewTab")) {
    setView(*v, false);
    return;
  }
  if (auto slot = e.dataValue("nestBreedingSlot")) {
    if ((*slot == "1" || *slot == "2") && e.targetId == "nest-breeding-slot-" + *slot && breeding_.unlocked &&
        !breeding_.incubation) {
      picker_.open(*slot == "2" ? 2 : 1, breeding_.candidates, e.targetId);
    }
    return;
  }
  bool isMax = false;
  bool acted = false;
  if (auto a = e.dataValue("nestShopAction")) {
    if (a->starts_with("fish-breeding-") && *a != "fish-breeding-upgrade") {
      runBreedingAction(*a, e);
      acted = true;
    } else if (listedButton(e.targetId, "data-nest-shop-action", *a, &isMax)) {
      endMaxPreview();
      runAction(*a);
      acted = true;
    }
  } else if (auto id = e.dataValue("nestRiversideBuy")) {
    if (listedButton(e.targetId, "data-nest-riverside-buy", *id, &isMax)) {
      host_.purchaseNestRiversideUpgrade(*id);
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

void NestShopWindow::showMaxPreview(const std::string& key) {
  auto it = shown_.find(key);
  if (it == shown_.end() || !it->second.item.hasMax) return;
  const NestShopItemView& v = it->second.item;
  if (v.sawmill) {
    if (v.maxHidden) return;
    previewKey_ = key;
    dom_.setText(nestPart("effect", key), v.maxPreviewEffect);
    NestShopButton b;
    b.costs = v.maxPreviewCosts;
    dom_.setMarkup(nestPart("buy", key), nestCostInner(b));
    return;
  }
  const NestCultivationUpgradeMaxPreview p = host_.getNestCultivationUpgradeMaxPreview(key);
  if (p.levelsGained <= 0) {
    // Nothing to gain: the card shows its own contents.
    if (previewKey_ == key) endMaxPreview();
    return;
  }
  const NestTwigUpgradeRow& row =
      key == "twig-value" ? cultivation_.twigValue : key == "peck-rate" ? cultivation_.peckRate : cultivation_.peckPower;
  previewKey_ = key;
  dom_.setText(nestPart("effect", key),
               host_.formatNumber(row.value) + " \u2192 " + host_.formatNumber(p.targetValue) + " " + nestTwigUnit(key));
  dom_.setText(nestPart("level", key), std::to_string(row.level) + " \u2192 " + std::to_string(p.targetLevel) + "/" +
                                           std::to_string(row.maxLevel));
  MarkupBuilder m;
  m.open("span").attr("class", "nest-shop-preview-cost").text("-" + host_.formatNumber(p.totalCost)).close();
  dom_.setMarkup(nestPart("buy", key), m.build());
}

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
  showMaxPreview(e.targetId.substr(std::string_view("nest-shop-max-").size()));
}

void NestShopWindow::onPointerOut(DomEvent& e) {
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
  const long next = e.key == "ArrowRight" ? (i + 1) % n : (i + n - 1) % n;
  e.preventDefault();
  setView(views[static_cast<size_t>(next)], true);
}

}  // namespace qwib
