/*
 * Draws the aquarium window and turns clicks in it into choices and donations. A click reaches
 * onClick, which picks a method by the button's data-action; accepted choices and donations end in
 * refresh, which renders stats, tabs and body again from the manager's current state. writePart
 * compares a part with the markup last written for it and touches the DOM only on a difference, so
 * that record has to be dropped whenever an element's content is replaced by another route. The
 * window must have been built by open before parts are written; refresh does nothing while it is
 * closed.
 */
#include "game/ui/aquarium_menu/aquarium_menu.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/markup.h"
#include "game/fishing/aquarium_manager.h"
#include "game/fishing/fish_catalogue.h"
#include "game/i18n/localization.h"
#include "game/ui/windows/window_drag.h"

namespace qwib {
namespace {

// Rows sort by what the player can do first: a shiny donation, a normal one, then the rest.
enum class AquariumRowState { ShinyReady = 0, NormalReady = 1, NotHoused = 2, Housed = 3, ShinyUpgraded = 4 };

// For texts with a single placeholder: name is the placeholder, value what replaces it. Texts with
// several call formatText directly.
std::string aquariumMenuText(std::string_view key, std::string_view name, std::string_view value) {
  return formatText(key, {{name, value}}).text;
}

// Rounds halves away from zero, so 2.5 shows as 3. Use it for display only: comparisons and sums
// elsewhere work on the unrounded number.
std::string aquariumWhole(double value) { return js::numberToString(std::round(value)); }

// The action must start with "aquarium-", or onClick ignores the button. The title is left out
// when empty, so a caller can pass a refusal reason or nothing.
void aquariumMenuButton(MarkupBuilder& b, std::string_view action, std::string_view cls, std::string_view label,
                        bool disabled, std::string_view title = {}) {
  b.open("button").attr("type", "button").attr("class", "qwib-btn " + std::string(cls)).attr("data-action", action);
  if (!title.empty()) b.attr("title", title);
  if (disabled) b.attr("disabled");
  b.text(label).close();
}

// How m.value is read depends on the reward type: as a plain number, as a fraction or as a factor.
// A type without a case of its own falls to the default, which shows the raw value beside the
// type's id.
std::string aquariumRewardText(const AquariumMilestone& m) {
  switch (m.rewardType) {
    case AquariumRewardType::fish_buff_slot: return translateText("aquarium.menu.rewardSlot");
    case AquariumRewardType::shiny_chance_mult:
      return aquariumMenuText("aquarium.menu.rewardShinyMult", "value", js::numberToString(m.value));
    case AquariumRewardType::shiny_buff_duration_hours:
      return aquariumMenuText("aquarium.menu.rewardShinyHours", "hours", js::numberToString(m.value));
    // The value is a fraction here: 0.05 becomes 0.05 * 100 = 5%.
    case AquariumRewardType::shiny_chance_per_fish:
      return aquariumMenuText("aquarium.menu.rewardShinyPerFish", "value", aquariumWhole(m.value * 100) + "%");
    // The value is a factor here, and only the part above 1 is shown: 1.25 gives (1.25 - 1) * 100
    // = 25%.
    case AquariumRewardType::normal_fish_buff_mult:
      return aquariumMenuText("aquarium.menu.rewardNormalBuffs", "value", aquariumWhole((m.value - 1) * 100) + "%");
    case AquariumRewardType::fish_market: return translateText("aquarium.menu.rewardMarket");
    case AquariumRewardType::fish_market_rerolls:
      return aquariumMenuText("aquarium.menu.rewardRerolls", "amount", js::numberToString(m.value));
    default:
      return formatText("aquarium.menu.rewardOther", {{"value", js::numberToString(m.value)},
                                                      {"type", aquariumRewardTypeId(m.rewardType)}})
          .text;
  }
}

// The order must match kLabels in renderBiomePicker, which pairs the two by index. selectStatus
// accepts just these words, and rows() compares against them, so a new status needs a change in
// all three places.
constexpr const char* kAquariumStatuses[] = {"all", "notDonated", "donated", "shinyPending"};

}  // namespace

// One listed species with what the sort and the card need. The species pointer refers to the
// catalogue entry itself, while state is a snapshot: rows() works it out anew on each call, and a
// donation makes older rows out of date.
struct AquariumMenu::Row {
  const FishSpecies* species;
  std::string name;
  AquariumRowState state;
  double points;
};

// browser.dom is dereferenced here, so it must be set before the menu is constructed. Nothing is
// drawn or listened to until open.
AquariumMenu::AquariumMenu(Browser& browser, AquariumManager& aquarium, AquariumMenuHost host)
    : browser_(browser), dom_(*browser.dom), aquarium_(aquarium), host_(std::move(host)) {}

// The click listener captures this, so it has to be removed before the object goes away, even when
// close was never called.
AquariumMenu::~AquariumMenu() {
  drag_.reset();
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
}

// The window element itself is the open flag; there is no separate boolean that could disagree
// with the DOM.
bool AquariumMenu::isOpen() { return dom_.exists(kWindowId); }

void AquariumMenu::toggle() {
  if (isOpen())
    close();
  else
    open();
}

// Builds the empty frame first and lets refresh fill it. The tab, status, biome and selection are
// kept by close, so reopening shows the same view; a pending donate-all question is not kept.
void AquariumMenu::open() {
  if (isOpen()) {
    refresh();
    return;
  }
  if (!dom_.createElement(host_.parentId, "div", kWindowId)) return;
  dom_.setAttribute(kWindowId, "class", "aquarium-menu-container qwib-window");
  // Only a menu without a biome yet starts on the manager's active one; a later opening keeps the
  // last choice, "all" included.
  if (biome_.empty()) biome_ = aquarium_.getActiveBiomeId();
  confirming_ = false;
  MarkupBuilder b;
  b.open("div").attr("id", kHeaderId).attr("class", "aquarium-menu-header");
  b.open("span").attr("class", "aquarium-menu-title").text(translateText("maps.aquarium")).close();
  aquariumMenuButton(b, "aquarium-close", "aquarium-menu-close", "X", false);
  b.close();
  b.open("div").attr("id", kStatsId).attr("class", "aquarium-menu-stats").close();
  b.open("div").attr("id", kTabsId).attr("class", "aquarium-menu-tabs").close();
  b.open("div").attr("id", kBodyId).attr("class", "aquarium-menu-body").close();
  dom_.setMarkup(kWindowId, b.build());
  // The new parts are empty. With old records left, writePart could find equal markup, skip the
  // write and leave a part blank.
  shown_.clear();
  shownLayout_.clear();
  // The guard keeps a second listener from being added if the window element went away without
  // close; two listeners would run every action twice.
  if (listeners_.empty()) listeners_.push_back(dom_.addEventListener("click", [this](DomEvent& e) { onClick(e); }));
  if (browser_.windows) {
    DragOptions options;
    // The close button lies inside the header that serves as drag handle, so buttons are excluded
    // from dragging.
    options.ignoreSelector = "button, select, input, [data-no-drag=\"true\"]";
    drag_ = std::make_unique<WindowDrag>(browser_, std::string(kHeaderId), std::string(kWindowId), options);
  }
  refresh();
  if (host_.bringToFront) host_.bringToFront(kWindowId);
}

// Dragging and the listener end before the element they work with is removed. Clearing the records
// makes the next opening write every part afresh.
void AquariumMenu::close() {
  drag_.reset();
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
  listeners_.clear();
  dom_.removeElement(kWindowId);
  shown_.clear();
  shownLayout_.clear();
  confirming_ = false;
}

// Skips the write when the markup equals what was last written under this id, so an unchanged part
// keeps its elements. The comparison is with the stored text, not with the DOM, so code that
// changes the element directly must erase its entry in shown_.
void AquariumMenu::writePart(std::string_view id, const Markup& markup) {
  auto it = shown_.find(id);
  if (it != shown_.end() && it->second == markup.html()) return;
  dom_.setMarkup(id, markup);
  shown_[std::string(id)] = markup.html();
}

// Can be called at any time, for instance after the manager's state changed; a closed window makes
// it a no-op.
void AquariumMenu::refresh() {
  if (!isOpen()) return;
  writePart(kStatsId, renderStats());
  writePart(kTabsId, renderTabs());
  writeBody();
}

// The open question outranks the tab: while confirming_ is set the layout is "confirm", and tab_
// stays untouched so that cancelling returns to the same tab.
void AquariumMenu::writeBody() {
  const std::string layout = confirming_ ? "confirm" : tab_;
  if (layout != shownLayout_) {
    // A new layout replaces the body: its parts are written afresh.
    for (std::string_view id : {kBiomePickerId, kSpeciesGridId, kDetailId}) shown_.erase(std::string(id));
    // Resonance, totals and the question all write to kBodyId itself, while the biomes layout puts
    // a frame of three parts there without writePart. Erasing the entry makes sure the next
    // whole-body write is not skipped.
    shown_.erase(std::string(kBodyId));
    if (layout == "biomes") {
      MarkupBuilder b;
      b.open("div").attr("id", kBiomePickerId).attr("class", "aquarium-biome-picker").close();
      b.open("div").attr("class", "aquarium-biome-main");
      b.open("div").attr("id", kSpeciesGridId).attr("class", "aquarium-species-grid").close();
      b.open("div").attr("id", kDetailId).attr("class", "aquarium-species-detail").close();
      b.close();
      dom_.setMarkup(kBodyId, b.build());
    }
    shownLayout_ = layout;
  }
  if (layout == "confirm") {
    writePart(kBodyId, renderConfirm());
  } else if (layout == "biomes") {
    // The list is built once and shared by the selection check and the grid. The selection has to
    // be settled before the grid and the detail are rendered, since both read selected_.
    const std::vector<Row> list = rows();
    if (!selected_.empty() &&
        std::none_of(list.begin(), list.end(), [&](const Row& r) { return r.species->id == selected_; }))
      selected_.clear();
    // Falls back to the first row, which the sort makes the one the player can act on soonest.
    // With an empty list the selection stays empty and the detail renders nothing.
    if (selected_.empty() && !list.empty()) selected_ = list.front().species->id;
    writePart(kBiomePickerId, renderBiomePicker());
    writePart(kSpeciesGridId, renderGrid(list));
    writePart(kDetailId, renderDetail());
  } else if (layout == "resonance") {
    writePart(kBodyId, renderResonance());
  } else {
    writePart(kBodyId, renderTotals());
  }
}

// Applies the biome and status filters, works out each species' state and sorts. It asks the
// manager afresh every time, so two calls around a donation can differ in both content and order.
std::vector<AquariumMenu::Row> AquariumMenu::rows() {
  std::vector<Row> out;
  // A null pointer means no biome filter; that covers "all" and also an id that findAquariumBiome
  // does not know.
  const AquariumBiome* only = biome_ == kAllBiomes ? nullptr : findAquariumBiome(biome_);
  for (const FishSpecies& species : FISH_CATALOGUE) {
    if (only && &AQUARIUM_BIOMES[aquariumBiomeIndexOfType(species.type)] != only) continue;
    const bool housed = aquarium_.isHoused(species.id);
    const bool stored = aquarium_.isStored(species.id);
    if (status_ == "notDonated" && housed) continue;
    if (status_ == "donated" && !housed) continue;
    // Shiny pending means housed but without its shiny stored yet; a species that is not housed at
    // all is left out as well.
    if (status_ == "shinyPending" && (!housed || stored)) continue;
    AquariumRowState state = AquariumRowState::NotHoused;
    // The order of these tests decides the state when several hold. A stored shiny comes first,
    // then a possible shiny donation, even for a species not housed yet; the normal donation
    // counts only while the species is not housed.
    if (stored) {
      state = AquariumRowState::ShinyUpgraded;
    } else if (aquarium_.getDonatePreview(species.id, true).canDonate) {
      state = AquariumRowState::ShinyReady;
    } else if (!housed && aquarium_.getDonatePreview(species.id, false).canDonate) {
      state = AquariumRowState::NormalReady;
    } else if (housed) {
      state = AquariumRowState::Housed;
    }
    out.push_back({&species, aquarium_.getFishName(species.id), state,
                   AQUARIUM_RARITY_POINTS[static_cast<size_t>(species.rarity)]});
  }
  // Lower enum values come first, then more rarity points, then the name. Two ready shinies worth
  // 5 and 20 points are thus listed 20 before 5. Full ties keep the catalogue order because the
  // sort is stable.
  std::stable_sort(out.begin(), out.end(), [](const Row& a, const Row& b) {
    if (a.state != b.state) return a.state < b.state;
    if (a.points != b.points) return a.points > b.points;
    return a.name < b.name;
  });
  return out;
}

// Copies the ids in display order, so the list can be kept across a donation and compared with a
// later one.
std::vector<std::string> AquariumMenu::listedSpecies() {
  std::vector<std::string> ids;
  for (const Row& r : rows()) ids.emplace_back(r.species->id);
  return ids;
}

Markup AquariumMenu::renderStats() {
  MarkupBuilder b;
  b.open("span").attr("class", "aquarium-menu-points");
  b.text(aquariumMenuText("aquarium.menu.points", "points", aquariumWhole(aquarium_.getResonancePoints()))).close();
  b.open("span").attr("class", "aquarium-menu-housed");
  b.text(formatText("aquarium.menu.housedCount", {{"housed", std::to_string(aquarium_.getHousedSpeciesCount())},
                                                  {"total", std::to_string(FISH_SPECIES_COUNT)}})
             .text)
      .close();
  if (aquarium_.isMilestoneReached("fish_market")) {
    // A host without canTravelToMarket is taken as allowing travel. The button itself appears only
    // once the fish_market milestone is reached.
    const bool can = !host_.canTravelToMarket || host_.canTravelToMarket();
    aquariumMenuButton(b, "aquarium-market", "aquarium-market-btn", translateText("aquarium.menu.fishMarket"), !can);
  }
  return b.build();
}

Markup AquariumMenu::renderTabs() const {
  MarkupBuilder b;
  static constexpr std::pair<const char*, const char*> kTabs[] = {
      {"biomes", "aquarium.menu.tabBiomes"}, {"resonance", "aquarium.menu.tabResonance"}, {"total", "aquarium.menu.tabTotal"}};
  for (const auto& [id, key] : kTabs) {
    b.open("button").attr("type", "button");
    b.attr("class", tab_ == id ? "qwib-btn aquarium-tab active" : "qwib-btn aquarium-tab");
    b.attr("data-action", "aquarium-tab").attr("data-tab", id).text(translateText(key)).close();
  }
  return b.build();
}

// Two marks can fall on different buttons: "active" is the filter chosen in this menu, "in-scene"
// the manager's active biome. They part when "all" is chosen, because that choice leaves the
// manager's biome alone.
Markup AquariumMenu::renderBiomePicker() {
  MarkupBuilder b;
  b.open("div").attr("class", "aquarium-biome-list");
  b.open("button").attr("type", "button");
  b.attr("class", biome_ == kAllBiomes ? "qwib-btn aquarium-biome-btn active" : "qwib-btn aquarium-biome-btn");
  b.attr("data-action", "aquarium-biome").attr("data-biome", kAllBiomes).text(translateText("aquarium.menu.all")).close();
  const std::string active = aquarium_.getActiveBiomeId();
  for (const AquariumBiome& biome : AQUARIUM_BIOMES) {
    const AquariumBiomeProgress p = aquarium_.getBiomeProgress(biome.id);
    std::string cls = "qwib-btn aquarium-biome-btn";
    if (biome_ == biome.id) cls += " active";
    if (active == biome.id) cls += " in-scene";
    b.open("button").attr("type", "button").attr("class", cls).attr("data-action", "aquarium-biome");
    b.attr("data-biome", biome.id).attr("style", std::string("--biome-accent: ") + biome.accent);
    b.open("span").attr("class", "aquarium-biome-name").text(aquariumBiomeName(biome)).close();
    b.open("span").attr("class", "aquarium-biome-count");
    b.text(std::to_string(p.housed) + "/" + std::to_string(p.total)).close();
    b.open("span").attr("class", "aquarium-biome-tier").text(aquariumTierLabel(p.tiers)).close();
    b.open("span").attr("class", "aquarium-biome-bonus");
    // The buff is a fraction: 0.12 is shown as +12%.
    b.text("+" + aquariumWhole(aquarium_.getBiomeBuffPercent(biome.id) * 100) + "% " +
           translateText(fishingEffectLabelKey(biome.modifierType)))
        .close();
    b.close();
  }
  b.close();
  b.open("div").attr("class", "aquarium-status-list");
  static constexpr const char* kLabels[] = {"aquarium.menu.statusAll", "aquarium.menu.statusNotDonated",
                                            "aquarium.menu.statusDonated", "aquarium.menu.statusShinyPending"};
  for (size_t i = 0; i < 4; ++i) {
    b.open("button").attr("type", "button");
    b.attr("class", status_ == kAquariumStatuses[i] ? "qwib-btn aquarium-status-btn active" : "qwib-btn aquarium-status-btn");
    b.attr("data-action", "aquarium-status").attr("data-status", kAquariumStatuses[i]).text(translateText(kLabels[i]));
    b.close();
  }
  // Disabled while the preview names no species, so the question is not offered with nothing to
  // donate.
  aquariumMenuButton(b, "aquarium-donate-all", "aquarium-donate-all-btn", translateText("aquarium.menu.donateAll"),
                     aquarium_.getDonateAllPreview().speciesIds.empty());
  b.close();
  return b.build();
}

Markup AquariumMenu::renderGrid(const std::vector<Row>& list) const {
  // Indexed by the numeric value of AquariumRowState, so the entries must stay in the order of
  // that enum. Reordering the enum changes both the sorting and these classes.
  static constexpr const char* kStateClass[] = {"shiny-ready", "normal-ready", "not-housed", "housed", "shiny"};
  MarkupBuilder b;
  if (list.empty()) {
    b.open("div").attr("class", "aquarium-grid-empty").text(translateText("aquarium.menu.noFish")).close();
    return b.build();
  }
  for (const Row& r : list) {
    std::string cls = std::string("aquarium-fish-card ") + kStateClass[static_cast<int>(r.state)] + " rarity-" +
                      std::string(fishRarityId(r.species->rarity));
    if (selected_ == r.species->id) cls += " selected";
    b.open("button").attr("type", "button").attr("class", cls).attr("data-action", "aquarium-select");
    b.attr("data-id", r.species->id);
    b.open("img").attr("class", "aquarium-fish-icon").attr("src", std::string("assets/") + r.species->icon).attr("alt", "").close();
    b.open("span").attr("class", "aquarium-fish-name").text(r.name).close();
    b.close();
  }
  return b.build();
}

// An empty or unknown selection gives empty markup, which clears the panel. Both previews are
// taken up front because they feed the owned counts, the two buttons and the reason line.
Markup AquariumMenu::renderDetail() {
  MarkupBuilder b;
  const FishSpecies* species = findFishSpecies(selected_);
  if (!species) return b.build();
  const AquariumDonatePreview normal = aquarium_.getDonatePreview(species->id, false);
  const AquariumDonatePreview shiny = aquarium_.getDonatePreview(species->id, true);
  const bool housed = aquarium_.isHoused(species->id);
  const bool stored = aquarium_.isStored(species->id);
  b.open("div").attr("class", "aquarium-detail-name").text(aquarium_.getFishName(species->id)).close();
  b.open("div").attr("class", "aquarium-detail-rarity rarity-" + std::string(fishRarityId(species->rarity)));
  b.text(translateText(rarityLabelKey(fishRarityId(species->rarity)))).close();
  b.open("div").attr("class", "aquarium-detail-state");
  b.text(translateText(stored   ? "aquarium.menu.stateShiny"
                       : housed ? "aquarium.menu.stateHoused"
                                : "aquarium.menu.stateNotHoused"))
      .close();
  b.open("div").attr("class", "aquarium-detail-owned");
  b.text(formatText("aquarium.menu.owned", {{"normal", js::numberToString(normal.available)},
                                            {"shiny", js::numberToString(shiny.available)}})
             .text)
      .close();
  b.open("div").attr("class", "aquarium-detail-actions");
  // An allowed donation shows its gain in the label, such as +10 for 10 points; a refused one
  // shows the plain label, is disabled and carries the reason as its title.
  aquariumMenuButton(b, "aquarium-donate", "aquarium-donate-btn",
                     normal.canDonate ? aquariumMenuText("aquarium.menu.donatePoints", "points",
                                                         "+" + aquariumWhole(normal.pointsGain))
                                      : translateText("aquarium.menu.donate"),
                     !normal.canDonate, normal.canDonate ? std::string() : normal.reason());
  aquariumMenuButton(b, "aquarium-donate-shiny", "aquarium-donate-shiny-btn",
                     shiny.canDonate ? aquariumMenuText("aquarium.menu.donateShinyPoints", "points",
                                                        "+" + aquariumWhole(shiny.pointsGain))
                                     : translateText("aquarium.menu.donateShiny"),
                     !shiny.canDonate, shiny.canDonate ? std::string() : shiny.reason());
  b.close();
  if (!normal.canDonate || !shiny.canDonate) {
    // The first refusal that stands in the player's way, spelled out under the buttons.
    const AquariumDonatePreview& first = normal.canDonate || stored || (housed && shiny.canDonate) ? shiny : normal;
    // The chosen preview may itself be allowed, as when the species is housed and its shiny can be
    // donated; then no reason is printed. If the normal donation is possible and the shiny one is
    // not, the shiny refusal appears here.
    if (!first.canDonate) b.open("div").attr("class", "aquarium-detail-reason").text(first.reason()).close();
  }
  aquariumMenuButton(b, "aquarium-fishdex", "aquarium-fishdex-link", translateText("aquarium.menu.fishdex"), false);
  return b.build();
}

// Shows progress to the next milestone, then all milestones with the reached ones marked. A
// negative index from the manager means none is left.
Markup AquariumMenu::renderResonance() {
  MarkupBuilder b;
  const double points = aquarium_.getResonancePoints();
  const int next = aquarium_.getNextMilestoneIndex();
  b.open("div").attr("class", "aquarium-resonance-summary");
  b.open("div").attr("class", "aquarium-resonance-points");
  b.text(aquariumMenuText("aquarium.menu.points", "points", aquariumWhole(points))).close();
  if (next >= 0) {
    const AquariumMilestone& m = AQUARIUM_MILESTONES[next];
    // The bar measures from zero, not from the previous milestone: 150 of 200 points gives 0.75, a
    // width of 75%, with 50 points left. A requirement of zero counts as full and avoids dividing
    // by it; the clamp keeps the width between 0 and 100%.
    const double ratio = m.pointsRequired > 0 ? std::clamp(points / m.pointsRequired, 0.0, 1.0) : 1;
    b.open("div").attr("class", "aquarium-resonance-next");
    b.text(aquariumMenuText("aquarium.menu.nextMilestone", "title", translateText(aquariumMilestoneTitleKey(m.id))));
    b.close();
    b.open("div").attr("class", "aquarium-progress");
    b.open("div").attr("class", "aquarium-progress-fill").attr("style", "width: " + aquariumWhole(ratio * 100) + "%");
    b.close().close();
    b.open("div").attr("class", "aquarium-resonance-left");
    b.text(aquariumMenuText("aquarium.menu.pointsLeft", "amount", aquariumWhole(std::max(0.0, m.pointsRequired - points))));
    b.close();
  } else {
    b.open("div").attr("class", "aquarium-resonance-next").text(translateText("aquarium.menu.allMilestones")).close();
  }
  b.close();
  const AquariumReachedMilestones& reached = aquarium_.getReachedAquariumMilestones();
  b.open("ul").attr("class", "aquarium-milestones");
  // reached and AQUARIUM_MILESTONES are read with the same index, so both must keep the same
  // order.
  for (size_t i = 0; i < AQUARIUM_MILESTONE_COUNT; ++i) {
    const AquariumMilestone& m = AQUARIUM_MILESTONES[i];
    b.open("li").attr("class", reached[i] ? "aquarium-milestone reached" : "aquarium-milestone");
    b.open("span").attr("class", "aquarium-milestone-points").text(aquariumWhole(m.pointsRequired)).close();
    b.open("span").attr("class", "aquarium-milestone-title").text(translateText(aquariumMilestoneTitleKey(m.id))).close();
    b.open("span").attr("class", "aquarium-milestone-description");
    b.text(translateText(aquariumMilestoneDescriptionKey(m.id))).close();
    b.open("span").attr("class", "aquarium-milestone-reward").text(aquariumRewardText(m)).close();
    b.close();
  }
  b.close();
  return b.build();
}

// Sums up the collection across all biomes, regardless of the filters on the biomes tab. Without
// stored bonuses a single line stands in place of the list.
Markup AquariumMenu::renderTotals() {
  MarkupBuilder b;
  b.open("div").attr("class", "aquarium-total-title").text(translateText("aquarium.menu.totalTitle")).close();
  b.open("div").attr("class", "aquarium-total-summary");
  b.text(formatText("aquarium.menu.totalSummary",
                    {{"housed", std::to_string(aquarium_.getHousedSpeciesCount())},
                     {"shiny", std::to_string(aquarium_.getReleasedShinySpeciesCount())},
                     {"points", aquariumWhole(aquarium_.getResonancePoints())}})
             .text)
      .close();
  b.open("div").attr("class", "aquarium-total-shiny");
  b.text(aquariumMenuText("aquarium.menu.shinyMultiplier", "value",
                          "x" + js::toFixed(aquarium_.getShinyChanceMultiplier(), 3)))
      .close();
  const std::vector<AquariumBonusTotal> totals = aquarium_.getStoredBonusTotals();
  if (totals.empty()) {
    b.open("div").attr("class", "aquarium-total-empty").text(translateText("aquarium.menu.totalEmpty")).close();
    return b.build();
  }
  b.open("ul").attr("class", "aquarium-total-list");
  for (const AquariumBonusTotal& t : totals) {
    b.open("li").attr("class", "aquarium-total-line");
    b.open("span").text(translateText(fishingEffectLabelKey(t.type))).close();
    // Keeps one decimal where the biome buttons show whole percents: 0.125 reads +12.5% here.
    b.open("span").text("+" + js::toFixed(t.bonus * 100, 1) + "%").close();
    b.close();
  }
  b.close();
  return b.build();
}

// The count is taken from the preview at each rendering, so a refresh while the question is open
// brings the number up to date.
Markup AquariumMenu::renderConfirm() {
  MarkupBuilder b;
  const size_t count = aquarium_.getDonateAllPreview().speciesIds.size();
  b.open("div").attr("class", "aquarium-confirm");
  b.open("div").attr("class", "aquarium-confirm-title").text(translateText("aquarium.menu.donateAllTitle")).close();
  b.open("p").text(aquariumMenuText("aquarium.menu.donateAllBody", "amount", std::to_string(count))).close();
  b.open("p").text(translateText("aquarium.menu.donateAllSafe")).close();
  b.open("p").text(translateText("aquarium.menu.donateAllFinal")).close();
  b.open("div").attr("class", "aquarium-confirm-buttons");
  aquariumMenuButton(b, "aquarium-donate-all-cancel", "aquarium-cancel-btn", translateText("aquarium.menu.cancel"), false);
  aquariumMenuButton(b, "aquarium-donate-all-confirm", "aquarium-confirm-btn", translateText("aquarium.menu.donateAll"),
                     false);
  b.close();
  b.close();
  return b.build();
}

// Accepts only the three known ids and ignores anything else. Choosing a tab also drops an open
// donate-all question, which would otherwise keep covering the body.
void AquariumMenu::selectTab(std::string_view tab) {
  for (std::string_view known : {"biomes", "resonance", "total"})
    if (tab == known) {
      tab_ = std::string(known);
      confirming_ = false;
      refresh();
      return;
    }
}

// Picking a single biome also makes it the manager's active one, while "all" is merely a filter.
// An unknown id changes nothing.
void AquariumMenu::selectBiome(std::string_view biomeId) {
  if (biomeId == kAllBiomes) {
    biome_ = std::string(kAllBiomes);
  } else {
    const AquariumBiome* biome = findAquariumBiome(biomeId);
    if (!biome) return;
    biome_ = biome->id;
    aquarium_.setActiveBiomeId(biome->id);
  }
  // With the selection cleared, writeBody picks the first row of the new list.
  selected_.clear();
  refresh();
}

// The selection is not cleared here: writeBody keeps it if the species still passes the new filter
// and otherwise takes the first row.
void AquariumMenu::selectStatus(std::string_view status) {
  for (const char* known : kAquariumStatuses)
    if (status == known) {
      status_ = known;
      refresh();
      return;
    }
}

// Only a species in the current list can be selected; any other id would be dropped again by
// writeBody.
void AquariumMenu::selectSpecies(std::string_view speciesId) {
  for (const Row& r : rows())
    if (r.species->id == speciesId) {
      selected_ = r.species->id;
      refresh();
      return;
    }
}

// Donates the selected species and keeps the player's place in the list when the filter then hides
// it. The order has to be recorded before the donation, because the hidden species has no position
// afterwards.
void AquariumMenu::donateSelected(bool shiny) {
  if (selected_.empty()) return;
  const std::vector<std::string> before = listedSpecies();
  const std::string donated = selected_;
  // A refused donation still refreshes, so the buttons and the reason match the manager's present
  // state.
  if (!aquarium_.donateFish(donated, shiny)) {
    refresh();
    return;
  }
  // When the filter now hides it, the next entry (or the previous one, after the last) is selected.
  const std::vector<std::string> after = listedSpecies();
  if (std::find(after.begin(), after.end(), donated) == after.end()) {
    const auto at = std::find(before.begin(), before.end(), donated);
    selected_.clear();
    // Walks the old order from the donated species onward to the first one still listed. With A,
    // B, C before and B hidden, the result is C.
    for (auto it = at; it != before.end(); ++it)
      if (std::find(after.begin(), after.end(), *it) != after.end()) {
        selected_ = *it;
        break;
      }
    if (selected_.empty())
      for (auto it = std::make_reverse_iterator(at); it != before.rend(); ++it)
        if (std::find(after.begin(), after.end(), *it) != after.end()) {
          selected_ = *it;
          break;
        }
  }
  refresh();
}

// Donates nothing yet; it only switches the body to the question, which confirmDonateAll or
// cancelDonateAll answers.
void AquariumMenu::askDonateAll() {
  confirming_ = true;
  refresh();
}

void AquariumMenu::confirmDonateAll() {
  // Without an open question the call is ignored, so donating everything takes both steps.
  if (!confirming_) return;
  confirming_ = false;
  aquarium_.donateAllFish();
  refresh();
}

void AquariumMenu::cancelDonateAll() {
  confirming_ = false;
  refresh();
}

// Takes the id from the clicked element but returns it only if it matches a listed row. Empty
// means the id is absent or its species is not in the list now.
std::string AquariumMenu::listedIdOf(const DomEvent& e) {
  const std::optional<std::string> id = e.dataValue("id");
  if (!id) return {};
  for (const Row& r : rows())
    if (r.species->id == *id) return r.species->id;
  return {};
}

// Handles the clicks of all parts through one listener, so parts can be rewritten without
// attaching handlers again.
void AquariumMenu::onClick(DomEvent& e) {
  const std::string action = e.action();
  // The listener is not bound to this window's element, so clicks on other things can arrive too;
  // the prefix filters them out.
  if (!action.starts_with("aquarium-")) return;
  // The two single donations skip the click sound. The comparison is on the whole action, so the
  // donate-all buttons still play it.
  if (host_.clickSound && action != "aquarium-donate" && action != "aquarium-donate-shiny") host_.clickSound();
  if (action == "aquarium-close") {
    close();
  } else if (action == "aquarium-tab") {
    selectTab(e.dataValue("tab").value_or(""));
  } else if (action == "aquarium-biome") {
    selectBiome(e.dataValue("biome").value_or(""));
  } else if (action == "aquarium-status") {
    selectStatus(e.dataValue("status").value_or(""));
  } else if (action == "aquarium-select") {
    const std::string id = listedIdOf(e);
    if (!id.empty()) selectSpecies(id);
  } else if (action == "aquarium-donate") {
    donateSelected(false);
  } else if (action == "aquarium-donate-shiny") {
    donateSelected(true);
  } else if (action == "aquarium-donate-all") {
    askDonateAll();
  } else if (action == "aquarium-donate-all-confirm") {
    confirmDonateAll();
  } else if (action == "aquarium-donate-all-cancel") {
    cancelDonateAll();
  } else if (action == "aquarium-fishdex") {
    // A species whose shiny is stored opens on its shiny entry, any other on the normal one.
    if (host_.openFishdexEntry && !selected_.empty())
      host_.openFishdexEntry(selected_, aquarium_.isStored(selected_) ? "shiny" : "normal");
  } else if (action == "aquarium-market") {
    // Asks again at the moment of the click, because the button's disabled state dates from the
    // last rendering and travel may have become impossible since.
    if (!host_.travelToMarket || (host_.canTravelToMarket && !host_.canTravelToMarket())) return;
    close();  // the menu never stays open over the market
    host_.travelToMarket();
  }
}

}  // namespace qwib
