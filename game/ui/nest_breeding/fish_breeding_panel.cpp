/*
 * Draws the fish breeding panel from a snapshot and the panel's own state, and turns clicks and
 * filter input on it back into actions and state changes. buildFishBreedingPanel picks the view:
 * locked, egg, no fish, or parent choice, followed by the hybrids and the fish picker. The drawn
 * buttons carry data attributes, and readFishBreedingPanelAction reads these back and checks ids
 * against the snapshot. Separately, FishBreedingFloatLanes keeps short-lived texts in lanes so
 * that they do not overlap.
 */
#include "game/ui/nest_breeding/fish_breeding_panel.h"

#include <algorithm>
#include <cmath>

#include "game/base/amounts.h"
#include "game/base/js_text.h"
#include "game/base/stable_order.h"
#include "game/browser/dom.h"
#include "game/fishing/fish_catalogue.h"
#include "game/i18n/localization.h"

namespace qwib {
namespace {

constexpr std::string_view kBreedingEggIcon = "assets/nest/breeding_egg.png";
constexpr std::string_view kBreedingEggReadyIcon = "assets/nest/breeding_egg_ready.png";
constexpr std::string_view kBreedingHybridIcon = "assets/nest/breeding_hybrid.png";
constexpr std::string_view kBreedingShinyHybridIcon = "assets/nest/breeding_hybrid_shiny.png";
// The length of this array is also the number of lanes, and so the most floats held at once.
constexpr double kBreedingFloatLaneOffsets[] = {-10, 0, 10};

std::string breedingText(std::string_view key) { return translateText(key); }
std::string breedingText(std::string_view key, TextValues values) { return formatText(key, values).text; }

// Rounds to two decimals and drops trailing zeros: 33.3333 gives "33.33%", 5 gives "5%".
std::string breedingPercentText(double value) { return js::numberToString(std::round(value * 100) / 100) + "%"; }

// The pointer goes into s and lives no longer than the snapshot. Null means the id is not listed,
// which callers use to detect a stale id.
const FishBreedingCandidate* breedingListedCandidate(const FishBreedingShopSnapshot& s, std::string_view id) {
  for (const FishBreedingCandidate& c : s.candidates)
    if (c.fishId == id) return &c;
  return nullptr;
}

const NestHybrid* breedingListedHybrid(const FishBreedingShopSnapshot& s, std::string_view id) {
  for (const NestHybrid& h : s.hybrids)
    if (h.id == id) return &h;
  return nullptr;
}

// An id missing from the catalogue shows its base id instead of a name.
std::string breedingFishName(std::string_view fishId) {
  const FishSpecies* species = findFishSpecies(fishBreedingBaseId(fishId));
  return species ? fishName(*species) : std::string(fishBreedingBaseId(fishId));
}

// A shiny fish shows three times the bonus part, not three times the value: 1.2 becomes 1 + 3 *
// 0.2 = 1.6. The picker both prints and sorts by this number.
double breedingShownEffectStrength(const FishBreedingCandidate& c) {
  return c.shiny ? 1 + 3 * (c.effectValue - 1) : c.effectValue;
}

std::string breedingEffectLine(std::string_view effectType, double multiplier) {
  return "x" + js::numberToString(std::round(multiplier * 1000) / 1000) + " " +
         breedingText(fishingEffectLabelKey(effectType));
}

// Rounds up to whole seconds, so "0:00" appears only once no time is left; a negative rest also
// counts as 0. 61500 ms gives 62 s and "1:02"; 3725000 ms gives "1:02:05". Minutes are padded only
// behind hours.
std::string breedingCountdownText(double ms) {
  const long long total = static_cast<long long>(std::ceil(std::max(0.0, ms) / 1000));
  const long long h = total / 3600, m = total / 60 % 60, s = total % 60;
  auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  return (h > 0 ? std::to_string(h) + ":" + two(m) : std::to_string(m)) + ":" + two(s);
}

// The action is written to two attributes; readFishBreedingPanelAction reads
// data-nest-shop-action. Actions on one hybrid also need hybridId, or the reader drops the click.
void breedingButton(MarkupBuilder& b, std::string_view shopAction, std::string_view label, bool enabled,
                    std::string_view hybridId = {}) {
  b.open("button").attr("type", "button").attr("class", "nest-breeding-btn").attr("data-action", shopAction)
      .attr("data-nest-shop-action", shopAction);
  if (!hybridId.empty()) b.attr("data-nest-breeding-hybrid", hybridId);
  if (!enabled) b.attr("disabled");
  b.text(label).close();
}

// A null fish draws the empty slot. The slot number is 1 or 2 and comes back in the click as the
// slot to open the picker for.
void breedingBuildParentSlot(MarkupBuilder& b, int slot, const FishBreedingCandidate* fish) {
  b.open("button")
      .attr("type", "button")
      .attr("class", fish ? "nest-breeding-slot is-filled" : "nest-breeding-slot")
      .attr("id", "nest-breeding-slot-" + std::to_string(slot))
      .attr("data-action", "nest-breeding-open-picker").attr("data-nest-breeding-action", "open-picker")
      .attr("data-nest-breeding-slot", std::to_string(slot));
  b.element("span", breedingText("misc.nestBreedingParent", {{"slot", std::to_string(slot)}}));
  if (fish) {
    b.open("img").attr("class", fish->shiny ? "nest-breeding-fish-icon is-shiny" : "nest-breeding-fish-icon")
        .attr("src", "assets/" + fish->icon).attr("alt", "").close();
    b.element("span", fish->name);
    b.element("span", breedingText("misc.nestBreedingChange"));
  } else {
    b.element("span", breedingText("misc.nestBreedingSelect"));
  }
  b.close();
}

// The slots are drawn in any case; odds, hints and the start button need both parents listed in
// the snapshot and a preview.
void breedingBuildComposer(MarkupBuilder& b, const FishBreedingShopSnapshot& s, const FishBreedingPanelState& ui,
                   const std::optional<FishBreedingPreview>& preview) {
  const FishBreedingCandidate* a = breedingListedCandidate(s, ui.parentA);
  const FishBreedingCandidate* c = breedingListedCandidate(s, ui.parentB);
  b.open("div").attr("class", "nest-breeding-parent-list");
  breedingBuildParentSlot(b, 1, a);
  breedingBuildParentSlot(b, 2, c);
  b.close();
  if (!a || !c || !preview) return;

  b.open("div").attr("class", "nest-breeding-odds");
  b.element("div", breedingText("misc.nestBreedingOdds"));
  b.open("div").attr("class", "nest-breeding-odds-bar");
  for (int rank = 0; rank <= FISH_BREEDING_MAX_HYBRID_RANK; ++rank) {
    const double odds = preview->odds[rank];
    // Written as a negation so that NaN is skipped too. A part's flex-grow is its odds, so a rank
    // with 60 is drawn three times as wide as one with 20.
    if (!(odds > 0)) continue;
    const std::string rarity(fishBreedingRarityId(rank));
    b.open("span")
        .attr("class", "nest-breeding-odds-part rarity-" + rarity)
        .attr("style", "flex-grow:" + js::numberToString(odds))
        .attr("title", breedingText(rarityLabelKey(rarity)) + " " + breedingPercentText(odds))
        .text(breedingPercentText(odds))
        .close();
  }
  b.close().close();

  b.open("div").attr("class", "nest-breeding-hints");
  if (a->baseFishId == c->baseFishId) b.element("span", breedingText("misc.nestBreedingSameSpecies"));
  if (a->type == c->type) b.element("span", breedingText("misc.nestBreedingSameBiome"));
  b.close();
  b.open("div").attr("class", "nest-breeding-shiny");
  if (preview->shinyGuaranteed) {
    b.element("span", breedingText("misc.nestBreedingShinyGuaranteed"));
  } else {
    b.element("span", breedingText("misc.nestBreedingShinyChance", {{"chance", breedingPercentText(preview->shinyChance)}}));
  }
  b.element("span", breedingText("misc.nestBreedingShinyProgress", {{"progress", breedingPercentText(preview->shinyProgress)}}));
  b.close();
  b.element("p", breedingText("misc.nestBreedingConsumeWarning"));

  b.open("div").attr("class", "nest-breeding-start-row");
  // Lack of money has its own label and is tested before the general invalid case. Any reason
  // other than "busy" and "not-owned" falls to the invalid-parent text.
  if (preview->reason == "insufficient-moneta") {
    breedingButton(b, "fish-breeding-start", breedingText("misc.nestBreedingNotEnoughMoneta"), false);
  } else if (!preview->valid) {
    const char* key = preview->reason == "busy"        ? "misc.nestBreedingReasonBusy"
                      : preview->reason == "not-owned" ? "misc.nestBreedingReasonNotOwned"
                                                       : "misc.nestBreedingReasonInvalidParent";
    breedingButton(b, "fish-breeding-start", breedingText(key), false);
  } else {
    breedingButton(b, "fish-breeding-start",
                   breedingText("misc.nestBreedingBreed", {{"amount", formatNumber(preview->monetaCost)}}), true);
  }
  b.close();
}

// s.incubation must be set, as it is read without a test here; buildFishBreedingPanel calls this
// only when it is.
void breedingBuildIncubation(MarkupBuilder& b, const FishBreedingShopSnapshot& s) {
  const FishBreedingIncubation& egg = *s.incubation;
  b.open("div").attr("class", s.incubationReady ? "nest-breeding-egg is-ready" : "nest-breeding-egg");
  b.open("img").attr("class", "nest-breeding-egg-icon")
      .attr("src", s.incubationReady ? kBreedingEggReadyIcon : kBreedingEggIcon).attr("alt", "").close();
  // The dominant parent is named first. When it is parent A the other is B, otherwise A.
  b.element("div", breedingText("misc.nestBreedingHybridName", {{"dominant", breedingFishName(egg.dominantParentId)},
                                                              {"other", breedingFishName(egg.dominantParentId == egg.parentAId
                                                                                             ? egg.parentBId
                                                                                             : egg.parentAId)}}));
  if (!s.incubationReady) {
    b.element("div", breedingText("misc.nestBreedingForming"));
    b.open("div").attr("class", "nest-breeding-countdown");
    b.element("span", breedingText("misc.nestBreedingTimeRemaining"));
    b.element("span", breedingCountdownText(egg.hatchAt - s.nowMs));
    b.close();
    b.element("p", breedingText("misc.nestBreedingSpeedUp"));
    // The container for the catch floats exists only while the egg is still forming.
    b.open("div").attr("id", NEST_BREEDING_FLOATS_ID).attr("class", "nest-breeding-floats").close();
    b.close();
    return;
  }
  b.element("div", breedingText("misc.nestBreedingReady"));
  // With a capacity of 1 a full slot only brings the replace warning and hatching stays enabled.
  // With 2 slots holding 2 hybrids the hatch button is disabled, leaving the discard and, given a
  // target, the fuse.
  const bool full = static_cast<int>(s.hybrids.size()) >= s.hybridCapacity;
  if (full) {
    b.element("p", breedingText(s.hybridCapacity == 1 ? "misc.nestBreedingReplaceWarning"
                                                     : "misc.nestBreedingSlotFullWarning"));
  }
  b.open("div").attr("class", "nest-breeding-ready-row");
  breedingButton(b, "fish-breeding-claim", breedingText("misc.nestBreedingHatch"), !(full && s.hybridCapacity > 1));
  if (!s.fuseTargetId.empty()) breedingButton(b, "fish-breeding-fuse", breedingText("misc.nestBreedingFuse"), true, s.fuseTargetId);
  breedingButton(b, "fish-breeding-discard", breedingText("misc.nestBreedingDiscard"), true);
  b.close().close();
}

void breedingBuildHybrid(MarkupBuilder& b, const FishBreedingShopSnapshot& s, const NestHybrid& h) {
  const bool active = s.activeHybridId && *s.activeHybridId == h.id;
  const std::string& other = h.dominantParentId == h.parentAId ? h.parentBId : h.parentAId;
  b.open("div").attr("class", std::string("nest-breeding-hybrid rarity-") + h.rarity + (active ? " is-active" : ""));
  b.open("img").attr("class", "nest-breeding-hybrid-icon")
      .attr("src", h.shiny ? kBreedingShinyHybridIcon : kBreedingHybridIcon).attr("alt", "").close();
  b.element("div", breedingText("misc.nestBreedingHybridName",
                                {{"dominant", breedingFishName(h.dominantParentId)}, {"other", breedingFishName(other)}}));
  b.element("div", breedingText(rarityLabelKey(h.rarity)));
  if (active) b.element("span", breedingText("misc.nestBreedingActive"));
  // Each effect the parents carry, once.
  std::vector<std::string> types;
  // The dominant parent goes first, so its effect heads the list. Two parents with the same effect
  // give one line, and a parent missing from the catalogue gives none.
  for (const std::string* id : {&h.dominantParentId, &other}) {
    const FishSpecies* species = findFishSpecies(fishBreedingBaseId(*id));
    if (!species) continue;
    std::string type(fishEffectTypeId(species->effect.type));
    if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(std::move(type));
  }
  for (const std::string& type : types) {
    const double m = nestHybridEffectMultiplier(h, type);
    // A multiplier of 1 changes nothing and gets no line.
    if (m > 1) b.element("div", breedingEffectLine(type, m));
  }
  // At the top rank the points out of 100 give way to the text for a finished lineage.
  const bool maxed = fishBreedingRarityRank(h.rarity) >= FISH_BREEDING_MAX_HYBRID_RANK;
  b.element("div", breedingText("misc.nestBreedingLineage") + " " +
                       (maxed ? breedingText("misc.nestBreedingLineageMax") : js::numberToString(h.lineagePoints) + "/100"));
  if (h.shiny) {
    b.open("span").attr("class", "nest-breeding-shiny-mark").attr("title", breedingText("misc.nestBreedingShinyHybridTip"));
    b.text(breedingText("misc.nestBreedingShinyHybrid")).close();
  }
  // The active hybrid gets no buttons, and without the reserve slot no hybrid does.
  if (!active && s.reserveSlotUnlocked) {
    b.open("div").attr("class", "nest-breeding-hybrid-row");
    breedingButton(b, "fish-breeding-activate", breedingText("misc.nestBreedingActivate"), true, h.id);
    breedingButton(b, "fish-breeding-hybrid-discard", breedingText("misc.nestBreedingDiscard"), true, h.id);
    b.close();
  }
  b.close();
}

// Two passes put the active hybrid on top and leave the others in snapshot order. With no active
// id the first pass draws nothing and the second draws them all.
void breedingBuildHybrids(MarkupBuilder& b, const FishBreedingShopSnapshot& s) {
  b.open("div").attr("class", "nest-breeding-hybrids");
  // The active one first.
  for (const NestHybrid& h : s.hybrids)
    if (s.activeHybridId && *s.activeHybridId == h.id) breedingBuildHybrid(b, s, h);
  for (const NestHybrid& h : s.hybrids)
    if (!(s.activeHybridId && *s.activeHybridId == h.id)) breedingBuildHybrid(b, s, h);
  if (!s.reserveSlotUnlocked) {
    b.open("div").attr("class", "nest-breeding-reserve is-locked");
    b.element("div", breedingText("misc.nestBreedingReserveSlot"));
    b.element("div", breedingText("misc.nestBreedingReserveStore"));
    b.element("div", breedingText("misc.nestBreedingReserveRequirement",
                                  {{"amount", formatNumber(s.reserveSlotRequiredResonance)}}));
    b.close();
  }
  b.close();
}

constexpr std::string_view kBreedingVariants[] = {"all", "normal", "shiny"};
constexpr size_t kBreedingSearchMax = 40;

// The values a filter may take, with "all" first. They fill the select and are also the list
// applyFishBreedingPickerInput accepts, so an option added here works in both. The variants
// already contain "all", hence assign in place of adding.
std::vector<std::string> breedingFilterValues(size_t filter) {
  std::vector<std::string> values{"all"};
  if (filter == 0) {
    for (int r = 0; r < 6; ++r) values.emplace_back(fishBreedingRarityId(r));
  } else if (filter == 1) {
    for (size_t t = 0; t < FISH_TYPE_COUNT; ++t) values.emplace_back(fishTypeId(static_cast<FishType>(t)));
  } else if (filter == 2) {
    for (size_t t = 0; t < FISH_EFFECT_TYPE_COUNT; ++t)
      values.emplace_back(fishEffectTypeId(static_cast<FishEffectType>(t)));
  } else {
    values.assign(std::begin(kBreedingVariants), std::end(kBreedingVariants));
  }
  return values;
}

// The index follows NEST_BREEDING_FILTER_IDS and kLabels: 0 rarity, 1 type, 2 effect, anything
// else variant. The reference lets the caller write the field.
std::string& breedingFilterOf(FishBreedingPanelState& ui, size_t filter) {
  return filter == 0 ? ui.rarity : filter == 1 ? ui.type : filter == 2 ? ui.effect : ui.variant;
}

std::string breedingFilterLabel(size_t filter, const std::string& value) {
  if (value == "all") return breedingText("misc.nestBreedingFilterAll");
  if (filter == 0) return breedingText(rarityLabelKey(value));
  if (filter == 1) return fishTypeLabel(value);
  if (filter == 2) return breedingText(fishingEffectLabelKey(value));
  return breedingText(value == "shiny" ? "misc.nestBreedingFilterShiny" : "misc.nestBreedingFilterNormal");
}

// Changes only A to Z, so UTF-8 bytes of other letters stay intact; the search therefore ignores
// case for ASCII letters alone.
std::string breedingAsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

void breedingBuildPickerFilters(MarkupBuilder& b, const FishBreedingPanelState& ui) {
  constexpr const char* kLabels[] = {"misc.nestBreedingFilterRarity", "misc.nestBreedingFilterType",
                                     "misc.nestBreedingFilterEffect", "misc.nestBreedingFilterVariant"};
  b.open("div").attr("class", "nest-breeding-picker-filters");
  b.open("input").attr("type", "search").attr("id", NEST_BREEDING_SEARCH_ID).attr("value", ui.search)
      .attr("maxlength", std::to_string(kBreedingSearchMax))
      .attr("placeholder", breedingText("misc.nestBreedingSearch"))
      .attr("aria-label", breedingText("misc.nestBreedingSearch")).close();
  // breedingFilterOf needs a non-const state, so it is given a copy to read from.
  FishBreedingPanelState copy = ui;
  for (size_t f = 0; f < std::size(NEST_BREEDING_FILTER_IDS); ++f) {
    const std::string& current = breedingFilterOf(copy, f);
    b.open("select").attr("id", NEST_BREEDING_FILTER_IDS[f]).attr("aria-label", breedingText(kLabels[f]));
    for (const std::string& value : breedingFilterValues(f)) {
      b.open("option").attr("value", value);
      if (value == current) b.attr("selected");
      b.text(breedingFilterLabel(f, value)).close();
    }
    b.close();
  }
  b.open("button").attr("type", "button").attr("data-action", "nest-breeding-clear-filters")
      .attr("data-nest-breeding-action", "clear-filters").text(breedingText("misc.nestBreedingClear")).close();
  b.close();
}

void breedingBuildPicker(MarkupBuilder& b, const FishBreedingShopSnapshot& s, const FishBreedingPanelState& ui) {
  const std::vector<FishBreedingCandidate> list = fishBreedingPickerList(s.candidates, ui);
  // Rounds up: with a page size of 10, 21 fish would give (21 + 9) / 10 = 3 pages. An empty list
  // still counts as one page.
  const int pages = std::max(1, static_cast<int>((list.size() + NEST_BREEDING_PICKER_PAGE_SIZE - 1) /
                                                 NEST_BREEDING_PICKER_PAGE_SIZE));
  // The stored page can lie past the end, for instance when the list got shorter, so it is clamped
  // here for drawing; ui itself is not changed.
  const int page = std::clamp(ui.pickerPage, 0, pages - 1);
  b.open("div").attr("class", "nest-breeding-picker").attr("role", "dialog").attr("aria-modal", "true")
      .attr("id", NEST_BREEDING_PICKER_ID);
  b.element("div", breedingText("misc.nestBreedingPickerTitle", {{"slot", std::to_string(ui.pickerSlot)}}));
  b.open("button").attr("type", "button").attr("class", "nest-breeding-picker-close").attr("id", NEST_BREEDING_PICKER_FIRST_ID)
      .attr("data-action", "nest-breeding-close-picker").attr("data-nest-breeding-action", "close-picker").attr("aria-label", breedingText("misc.nestBreedingClose"))
      .text("×").close();
  breedingBuildPickerFilters(b, ui);
  b.open("div").attr("class", "nest-breeding-picker-list");
  if (list.empty()) b.element("p", breedingText("misc.nestBreedingNoFish"));
  const size_t first = static_cast<size_t>(page) * NEST_BREEDING_PICKER_PAGE_SIZE;
  for (size_t i = first; i < list.size() && i < first + NEST_BREEDING_PICKER_PAGE_SIZE; ++i) {
    const FishBreedingCandidate& c = list[i];
    b.open("button").attr("type", "button").attr("class", "nest-breeding-pick rarity-" + c.rarity)
        .attr("data-action", "nest-breeding-pick").attr("data-nest-breeding-action", "pick").attr("data-nest-breeding-fish", c.fishId)
        .attr("data-nest-breeding-slot", std::to_string(ui.pickerSlot));
    b.open("img").attr("src", "assets/" + c.icon).attr("alt", "").attr("class", c.shiny ? "is-shiny" : "").close();
    b.element("span", c.name);
    b.element("span", breedingEffectLine(c.effectType, breedingShownEffectStrength(c)));
    b.element("span", "x" + js::numberToString(c.count));
    b.close();
  }
  b.close();
  b.open("div").attr("class", "nest-breeding-picker-pages");
  // On the first page this carries -1, which breedingSmallNumber refuses, so a click does nothing.
  // On the last page the next button carries a page past the end, which the clamp above brings
  // back. aria-disabled alone does not stop clicks.
  b.open("button").attr("type", "button").attr("data-action", "nest-breeding-page").attr("data-nest-breeding-action", "page")
      .attr("data-nest-breeding-page", std::to_string(page - 1));
  if (page == 0) b.attr("aria-disabled", "true");
  b.text(breedingText("misc.nestBreedingPrev")).close();
  b.element("span", breedingText("misc.nestBreedingPage", {{"page", std::to_string(page + 1)}, {"pages", std::to_string(pages)}}));
  b.open("button").attr("type", "button").attr("data-action", "nest-breeding-page").attr("data-nest-breeding-action", "page")
      .attr("data-nest-breeding-page", std::to_string(page + 1)).attr("id", NEST_BREEDING_PICKER_LAST_ID);
  if (page + 1 >= pages) b.attr("aria-disabled", "true");
  b.text(breedingText("misc.nestBreedingNext")).close();
  b.close().close();
}

// Names are in dataset form: the attribute data-nest-breeding-slot is looked up as
// "nestBreedingSlot". The pointer goes into the event's data; null means the entry is absent.
const std::string* breedingEventData(const DomEvent& e, std::string_view name) {
  for (const auto& [key, value] : e.data)
    if (key == name) return &value;
  return nullptr;
}

// Takes plain digits only, at most four, so the result lies in 0 to 9999 and cannot overflow.
// Null, empty text, a sign or a blank gives no value.
std::optional<int> breedingSmallNumber(const std::string* text) {
  if (!text || text->empty() || text->size() > 4) return std::nullopt;
  int n = 0;
  for (char c : *text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

// Strongest shown effect first, then higher rarity, shiny before normal, name and id. A shiny fish
// at 1.2 shows 1.6 and so precedes a normal one at 1.5. Only entries that tie on everything, the
// id included, keep their incoming order.
std::vector<FishBreedingCandidate> fishBreedingPickerOrder(std::vector<FishBreedingCandidate> list) {
  stableSortBy(list, [](const FishBreedingCandidate& a, const FishBreedingCandidate& b) {
    const double sa = breedingShownEffectStrength(a), sb = breedingShownEffectStrength(b);
    if (sa != sb) return sa > sb;
    const int ra = fishBreedingRarityRank(a.rarity), rb = fishBreedingRarityRank(b.rarity);
    if (ra != rb) return ra > rb;
    if (a.shiny != b.shiny) return a.shiny;
    if (a.name != b.name) return lessByUtf16(a.name, b.name);
    return lessByUtf16(a.fishId, b.fishId);
  });
  return list;
}

// A fish must pass every filter and contain the search text somewhere in its name. "all" and an
// empty search let everything through.
std::vector<FishBreedingCandidate> fishBreedingPickerList(const std::vector<FishBreedingCandidate>& candidates,
                                                          const FishBreedingPanelState& ui) {
  const std::string needle = breedingAsciiLower(ui.search);
  std::vector<FishBreedingCandidate> kept;
  for (const FishBreedingCandidate& c : candidates) {
    if (ui.rarity != "all" && c.rarity != ui.rarity) continue;
    if (ui.type != "all" && c.type != ui.type) continue;
    if (ui.effect != "all" && c.effectType != ui.effect) continue;
    if (ui.variant != "all" && c.shiny != (ui.variant == "shiny")) continue;
    if (!needle.empty() && breedingAsciiLower(c.name).find(needle) == std::string::npos) continue;
    kept.push_back(c);
  }
  return fishBreedingPickerOrder(std::move(kept));
}

// Returns true when control is one of the picker's inputs and its value was taken, even if nothing
// changed. Taking a value goes back to page 0, since the old page belongs to another list.
bool applyFishBreedingPickerInput(FishBreedingPanelState& ui, std::string_view control, std::string_view value) {
  if (control == NEST_BREEDING_SEARCH_ID) {
    if (value.size() > kBreedingSearchMax) {
      size_t end = kBreedingSearchMax;  // never inside a character
      while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
      value = value.substr(0, end);
    }
    ui.search = std::string(value);
    ui.pickerPage = 0;
    return true;
  }
  for (size_t f = 0; f < std::size(NEST_BREEDING_FILTER_IDS); ++f) {
    if (control != NEST_BREEDING_FILTER_IDS[f]) continue;
    const std::vector<std::string> values = breedingFilterValues(f);
    // A value that is not among the options leaves both the filter and the page as they were.
    if (std::find(values.begin(), values.end(), value) == values.end()) return false;
    breedingFilterOf(ui, f) = std::string(value);
    ui.pickerPage = 0;
    return true;
  }
  return false;
}

// The locked view ends after the requirement, without hybrids or picker. An egg takes precedence
// over the parent choice, so parents cannot be composed while one exists.
Markup buildFishBreedingPanel(const FishBreedingShopSnapshot& s, const FishBreedingPanelState& ui,
                              const std::optional<FishBreedingPreview>& preview) {
  MarkupBuilder b;
  b.open("div").attr("class", "nest-breeding").attr("data-nest-breeding-view", s.unlocked ? "unlocked" : "locked");
  b.element("h3", breedingText("misc.nestBreedingTitle"));
  if (!s.unlocked) {
    b.element("p", breedingText("misc.nestBreedingRequirement", {{"amount", formatNumber(s.requiredResonance)}}));
    return b.build();
  }
  if (s.incubation) {
    breedingBuildIncubation(b, s);
  } else if (s.candidates.empty()) {
    b.element("p", breedingText("misc.nestBreedingNoCandidates"));
  } else {
    breedingBuildComposer(b, s, ui, preview);
  }
  breedingBuildHybrids(b, s);
  // Any other slot number means the picker is closed.
  if (ui.pickerSlot == 1 || ui.pickerSlot == 2) breedingBuildPicker(b, s, ui);
  return b.build();
}

// Shop actions are read first, then the panel's own. An unknown action, a bad slot or page, or an
// id the snapshot no longer lists gives back a default action. The snapshot check matters because
// the clicked markup may be older than s.
FishBreedingPanelAction readFishBreedingPanelAction(const DomEvent& e, const FishBreedingShopSnapshot& s) {
  using K = FishBreedingPanelActionKind;
  FishBreedingPanelAction a;
  const std::string* hybrid = breedingEventData(e, "nestBreedingHybrid");
  if (const std::string* shop = breedingEventData(e, "nestShopAction")) {
    const std::string& act = *shop;
    if (act == "fish-breeding-start") a.kind = K::Start;
    else if (act == "fish-breeding-claim") a.kind = K::Claim;
    else if (act == "fish-breeding-discard") a.kind = K::Discard;
    else if (act == "fish-breeding-fuse" || act == "fish-breeding-activate" || act == "fish-breeding-hybrid-discard") {
      // Fuse, activate and discard of a hybrid make sense only for one that still exists; the
      // other shop actions need no id.
      if (!hybrid || !breedingListedHybrid(s, *hybrid)) return {};
      a.kind = act == "fish-breeding-fuse" ? K::Fuse : act == "fish-breeding-activate" ? K::Activate : K::HybridDiscard;
      a.id = *hybrid;
    }
    return a;
  }
  const std::string* act = breedingEventData(e, "nestBreedingAction");
  if (!act) return a;
  const std::optional<int> slot = breedingSmallNumber(breedingEventData(e, "nestBreedingSlot"));
  if (*act == "close-picker") {
    a.kind = K::ClosePicker;
  } else if (*act == "open-picker" && slot && (*slot == 1 || *slot == 2)) {
    a.kind = K::OpenPicker;
    a.slot = *slot;
  } else if (*act == "pick" && slot && (*slot == 1 || *slot == 2)) {
    const std::string* fish = breedingEventData(e, "nestBreedingFish");
    if (!fish || !breedingListedCandidate(s, *fish)) return {};
    a.kind = K::Pick;
    a.slot = *slot;
    a.id = *fish;
  } else if (*act == "clear-filters") {
    a.kind = K::ClearFilters;
  } else if (*act == "page") {
    if (std::optional<int> page = breedingSmallNumber(breedingEventData(e, "nestBreedingPage"))) {
      a.kind = K::PickerPage;
      a.page = *page;
    }
  }
  return a;
}

// Drops parents that are no longer listed, then offers the last pair again. That happens only when
// both slots are empty, so a single fish still chosen is never overwritten, and only when both
// fish are available.
void reconcileFishBreedingSelection(FishBreedingPanelState& ui, const FishBreedingShopSnapshot& s) {
  if (!ui.parentA.empty() && !breedingListedCandidate(s, ui.parentA)) ui.parentA.clear();
  if (!ui.parentB.empty() && !breedingListedCandidate(s, ui.parentB)) ui.parentB.clear();
  if (ui.parentA.empty() && ui.parentB.empty() && s.lastParentIds.size() == 2) {
    const FishBreedingCandidate* a = breedingListedCandidate(s, s.lastParentIds[0]);
    const FishBreedingCandidate* b = breedingListedCandidate(s, s.lastParentIds[1]);
    // The same id twice needs two of that fish: with a count of 1 the slots stay empty, with 2
    // both are filled with it.
    const bool self = s.lastParentIds[0] == s.lastParentIds[1];
    if (a && b && (!self || a->count >= 2)) {
      ui.parentA = a->fishId;
      ui.parentB = b->fishId;
    }
  }
}

// 5 flat seconds give "-5s", or "-5s -40%" when the shiny reduction applied too.
std::string fishBreedingCatchFloatText(const FishBreedingCatchResult& r) {
  return "-" + js::numberToString(r.flatSeconds) + "s" + (r.shinyReductionApplied ? " -40%" : "");
}

// Removes expired floats, makes room if every lane is taken, then places the text in a free lane
// and returns its id. Starting at lane 0, three quick pushes take lanes 0, 1 and 2; a fourth drops
// the float in lane 0 and takes its place.
int FishBreedingFloatLanes::push(std::string text, double nowMs) {
  expire(nowMs);
  constexpr int lanes = static_cast<int>(std::size(kBreedingFloatLaneOffsets));
  if (static_cast<int>(floats_.size()) >= lanes) {
    // Floats are appended in push order, so the front one is the oldest. Its lane must be read
    // before the erase.
    nextLane_ = floats_.front().lane;
    floats_.erase(floats_.begin());
  }
  // The next lane in turn that no float holds.
  for (int tries = 0; tries < lanes; ++tries) {
    // At least one lane is free by now, so the search ends on it. If lanes 0 and 2 are held and
    // the turn is at 0, it moves on to 1.
    const int lane = nextLane_;
    if (std::none_of(floats_.begin(), floats_.end(), [&](const Float& f) { return f.lane == lane; })) break;
    nextLane_ = (nextLane_ + 1) % lanes;
  }
  Float f;
  f.id = nextId_++;
  f.lane = nextLane_;
  f.offsetPx = kBreedingFloatLaneOffsets[nextLane_];
  f.text = std::move(text);
  f.startedMs = nowMs;
  floats_.push_back(std::move(f));
  nextLane_ = (nextLane_ + 1) % lanes;
  return floats_.back().id;
}

// A float goes once its age reaches LIFE_MS exactly. The result tells whether any went, and so
// whether markup() would now differ.
bool FishBreedingFloatLanes::expire(double nowMs) {
  const size_t before = floats_.size();
  std::erase_if(floats_, [&](const Float& f) { return nowMs - f.startedMs >= LIFE_MS; });
  return floats_.size() != before;
}

Markup FishBreedingFloatLanes::markup() const {
  MarkupBuilder b;
  for (const Float& f : floats_) {
    b.open("span")
        .attr("class", "nest-breeding-float")
        .attr("data-lane", std::to_string(f.lane))
        .attr("style", "margin-left:" + js::numberToString(f.offsetPx) + "px")
        .text(f.text)
        .close();
  }
  return b.build();
}

}  // namespace qwib
