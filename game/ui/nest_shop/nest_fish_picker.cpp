/*
 * Builds the breeding lake's fish chooser as markup and answers its events. Opening stores the
 * candidates and writes the dialog frame, which then has its list filled; later searches, filter
 * changes and page turns rewrite just the list and the page label, so the search field and selects
 * stay in place. The list pass filters and sorts the candidates, clamps the page and records the
 * ids it shows, and clicks are checked against that record before a fish is handed to the
 * callback. A nonzero slot marks the picker as in use, and event handling also needs the dialog to
 * be on the page.
 */
#include "game/ui/nest_shop/nest_fish_picker.h"

#include <algorithm>
#include <iterator>

#include "game/base/ascii.h"
#include "game/base/js_text.h"
#include "game/browser/markup.h"
#include "game/fishing/fish_catalogue.h"
#include "game/i18n/localization.h"
#include "game/i18n/text_format.h"
#include "game/ui/nest_shop/nest_shop_items.h"

namespace qwib {

namespace {

// Gives the order of the rarity select's options and is also the list onInput accepts values from.
constexpr std::string_view kNestPickerRarities[] = {"common", "uncommon", "rare", "epic", "legendary", "mythic"};

// The strength the picker sorts by: a shiny fish's effect counts three times over.
double nestPickerStrength(const NestBreedingCandidate& c) {
  // Only the part above 1 is tripled: a shiny fish of value 1.2 gives 1 + 3 × 0.2 = 1.6, a normal
  // one stays 1.2, and a value of exactly 1 is the same for both. The rows print this figure too,
  // so the order matches what the player reads.
  return c.shiny ? 1 + 3 * (c.effectValue - 1) : c.effectValue;
}

std::string nestPickerLabel(std::string_view key, std::string_view fallback) { return nestShopText(key, fallback); }

// Each option is a value and label pair; the value is what onInput later reads back, and the one
// equal to `selected` is marked so that a rewritten dialog shows the kept filter.
void nestPickerSelect(MarkupBuilder& m, std::string_view id, std::string_view label, std::string_view selected,
                      const std::vector<std::pair<std::string, std::string>>& options) {
  m.open("select").attr("id", std::string(id)).attr("class", "nest-picker-select").attr("aria-label", label);
  for (const auto& [value, text] : options) {
    m.open("option").attr("value", value);
    if (value == selected) m.attr("selected");
    m.text(text).close();
  }
  m.close();
}

bool nestPickerHas(const std::vector<std::string>& list, std::string_view v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

}  // namespace

NestFishPicker::NestFishPicker(Dom& dom, std::string containerId, std::function<void(int, const std::string&)> onPick)
    : dom_(dom), containerId_(std::move(containerId)), onPick_(std::move(onPick)) {}

// The listeners capture `this`, so they must be gone before the object is.
NestFishPicker::~NestFishPicker() {
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
}

void NestFishPicker::open(int slot, std::vector<NestBreedingCandidate> candidates, std::string returnFocusId) {
  // Anything but 2 becomes slot 1, so an opened picker never holds 0, the value that means closed.
  slot_ = slot == 2 ? 2 : 1;
  returnFocusId_ = std::move(returnFocusId);
  candidates_ = std::move(candidates);
  page_ = 0;
  // Registered on the first opening and kept across closings, so reopening doesn't make one click
  // act twice; the handlers ignore events while the picker is closed.
  if (listeners_.empty()) {
    listeners_.push_back(dom_.addEventListener("click", [this](DomEvent& e) { onClick(e); }));
    listeners_.push_back(dom_.addEventListener("input", [this](DomEvent& e) { onInput(e); }));
    listeners_.push_back(dom_.addEventListener("change", [this](DomEvent& e) { onInput(e); }));
    listeners_.push_back(dom_.addEventListener("keydown", [this](DomEvent& e) { onKeyDown(e); }));
  }
  // The order matters: the search field has to exist and its container be shown before it can take
  // the focus.
  writeDialog();
  dom_.removeAttribute(containerId_, "hidden");
  dom_.focus("nest-picker-search");
}

void NestFishPicker::close() {
  // A second close does nothing, so it can't pull the focus back from where the player has moved
  // since.
  if (!slot_) return;
  slot_ = 0;
  dom_.setMarkup(containerId_, Markup());
  dom_.setAttribute(containerId_, "hidden", "");
  if (!returnFocusId_.empty()) dom_.focus(returnFocusId_);
}

void NestFishPicker::setCandidates(std::vector<NestBreedingCandidate> candidates) {
  candidates_ = std::move(candidates);
  // The current page is kept as far as the new list allows, since writeList clamps it.
  if (slot_) writeList();
}

void NestFishPicker::writeDialog() {
  // The type and effect options come from the candidates themselves, in order of first appearance,
  // so neither select offers a value that no fish had when the dialog was written.
  types_.clear();
  effects_.clear();
  for (const NestBreedingCandidate& c : candidates_) {
    if (!nestPickerHas(types_, c.type)) types_.push_back(c.type);
    if (!nestPickerHas(effects_, c.effectType)) effects_.push_back(c.effectType);
  }
  // A kept filter whose option is gone reads ALL again.
  if (!nestPickerHas(types_, filters_.type)) filters_.type = "all";
  if (!nestPickerHas(effects_, filters_.effect)) filters_.effect = "all";
  const std::string all = nestPickerLabel("misc.nestShopPickerAll", "ALL");
  MarkupBuilder m;
  m.open("div").attr("id", std::string(kDialogId)).attr("class", "nest-picker").attr("role", "dialog");
  m.attr("aria-modal", "true").attr("aria-labelledby", "nest-picker-title");
  m.open("div").attr("class", "nest-picker-head");
  m.open("span").attr("id", "nest-picker-title").attr("class", "nest-shop-title");
  m.text(fillPlaceholders(nestPickerLabel("misc.nestShopPickerTitle", "SELECT FISH {slot}"),
                          {{"slot", std::to_string(slot_)}}, false));
  m.close();
  m.open("button").attr("type", "button").attr("id", "nest-picker-close").attr("class", "nest-picker-close");
  m.attr("aria-label", nestPickerLabel("misc.nestShopPickerClose", "Close")).text("\u00d7").close();
  m.close();
  m.open("div").attr("class", "nest-picker-filters");
  m.open("input").attr("id", "nest-picker-search").attr("type", "search").attr("class", "nest-picker-search");
  m.attr("value", filters_.search).attr("aria-label", nestPickerLabel("misc.nestShopPickerSearch", "Search"));
  m.attr("placeholder", nestPickerLabel("misc.nestShopPickerSearch", "Search")).close();
  // "all" is the value filtered() treats as no restriction, so it leads each select.
  std::vector<std::pair<std::string, std::string>> options{{"all", all}};
  for (std::string_view r : kNestPickerRarities) {
    options.emplace_back(std::string(r), nestPickerLabel(rarityLabelKey(r), asciiLower(r)));
  }
  nestPickerSelect(m, "nest-picker-rarity", nestPickerLabel("misc.nestShopPickerRarity", "Rarity"), filters_.rarity,
                   options);
  options = {{"all", all}};
  for (const std::string& t : types_) options.emplace_back(t, fishTypeLabel(t));
  nestPickerSelect(m, "nest-picker-type", nestPickerLabel("misc.nestShopPickerType", "Fish type"), filters_.type,
                   options);
  options = {{"all", all}};
  for (const std::string& t : effects_) options.emplace_back(t, nestPickerLabel(fishingEffectLabelKey(t), t));
  nestPickerSelect(m, "nest-picker-effect", nestPickerLabel("misc.nestShopPickerEffect", "Effect"), filters_.effect,
                   options);
  options = {{"all", all},
             {"normal", nestPickerLabel("misc.nestShopPickerNormal", "NORMAL")},
             {"shiny", nestPickerLabel("misc.nestShopPickerShiny", "SHINY")}};
  nestPickerSelect(m, "nest-picker-variant", nestPickerLabel("misc.nestShopPickerVariant", "Variant"),
                   filters_.variant, options);
  m.open("button").attr("type", "button").attr("id", "nest-picker-clear").attr("class", "nest-shop-buy");
  m.text(nestPickerLabel("misc.nestShopPickerClear", "CLEAR")).close();
  m.close();
  // Left empty here, like the page label below; writeList finds both by id, so it must run after
  // the dialog's markup is set.
  m.open("div").attr("id", "nest-picker-list").attr("class", "nest-picker-list").close();
  m.open("div").attr("class", "nest-picker-pager");
  m.open("button").attr("type", "button").attr("id", "nest-picker-prev").attr("class", "nest-shop-buy");
  m.attr("aria-label", nestPickerLabel("misc.nestShopPickerPrevious", "Previous page")).text("\u2039").close();
  m.open("span").attr("id", "nest-picker-page").attr("class", "nest-picker-page").close();
  m.open("button").attr("type", "button").attr("id", "nest-picker-next").attr("class", "nest-shop-buy");
  m.attr("aria-label", nestPickerLabel("misc.nestShopPickerNext", "Next page")).text("\u203a").close();
  m.close();
  m.close();
  dom_.setMarkup(containerId_, m.build());
  writeList();
}

// The result points into candidates_, so it is good only until that vector is replaced; writeList
// uses it up at once.
std::vector<const NestBreedingCandidate*> NestFishPicker::filtered() const {
  const std::string needle = asciiLower(filters_.search);
  std::vector<const NestBreedingCandidate*> out;
  for (const NestBreedingCandidate& c : candidates_) {
    // An empty search keeps every fish; otherwise the text may stand anywhere in the name.
    if (!needle.empty() && asciiLower(c.name).find(needle) == std::string::npos) continue;
    if (filters_.rarity != "all" && c.rarity != filters_.rarity) continue;
    if (filters_.type != "all" && c.type != filters_.type) continue;
    if (filters_.effect != "all" && c.effectType != filters_.effect) continue;
    if (filters_.variant == "normal" && c.shiny) continue;
    if (filters_.variant == "shiny" && !c.shiny) continue;
    out.push_back(&c);
  }
  // Strongest first, then highest rarity, shiny before normal, and name and id ascending. A shiny
  // fish of value 1.2 (shown as 1.6) therefore precedes a normal one of 1.5. The id settles equal
  // names, so the order doesn't jump between redraws.
  std::stable_sort(out.begin(), out.end(), [](const NestBreedingCandidate* a, const NestBreedingCandidate* b) {
    const double sa = nestPickerStrength(*a), sb = nestPickerStrength(*b);
    if (sa != sb) return sa > sb;
    const int ra = fishRarityRank(a->rarity), rb = fishRarityRank(b->rarity);
    if (ra != rb) return ra > rb;
    if (a->shiny != b->shiny) return a->shiny;
    if (a->name != b->name) return a->name < b->name;
    return a->fishId < b->fishId;
  });
  return out;
}

void NestFishPicker::writeList() {
  const std::vector<const NestBreedingCandidate*> rows = filtered();
  // Rounds up: 31 rows give (31 + 14) / 15 = 3 pages. No rows give 0, raised to 1 so that the
  // clamp below has a valid range and the label reads "1 / 1".
  pages_ = std::max(1, static_cast<int>((rows.size() + kPageSize - 1) / kPageSize));
  page_ = std::clamp(page_, 0, pages_ - 1);
  shown_.clear();
  MarkupBuilder m;
  if (rows.empty()) {
    m.open("div").attr("class", "nest-breeding-hint").text(nestPickerLabel("misc.nestShopPickerEmpty", "NO FISH FOUND"));
    m.close();
  }
  const size_t from = static_cast<size_t>(page_) * kPageSize;
  for (size_t i = from; i < rows.size() && i < from + kPageSize; ++i) {
    const NestBreedingCandidate& c = *rows[i];
    // Taken before the id is added, so the number in the button's id is the fish's index in
    // shown_; onClick and focusOrder rely on that match.
    const std::string n = std::to_string(shown_.size());
    shown_.push_back(c.fishId);
    m.open("button").attr("type", "button").attr("id", "nest-picker-fish-" + n);
    m.attr("class", c.shiny ? "nest-picker-fish is-shiny" : "nest-picker-fish").attr("data-nest-picker-fish", c.fishId);
    // Only the game's own art: an icon outside the assets is left out.
    if (c.icon.starts_with("assets/") && c.icon.find("..") == std::string::npos) {
      m.open("img").attr("class", "nest-picker-icon").attr("src", c.icon).attr("alt", "").close();
    }
    m.open("span").attr("class", "nest-picker-name").text(c.name).close();
    m.open("span").attr("class", "nest-picker-effect");
    m.text("x" + js::numberToString(nestPickerStrength(c)) + " " +
           nestPickerLabel(fishingEffectLabelKey(c.effectType), c.effectType));
    m.close();
    m.open("span").attr("class", "nest-picker-count").text("x" + js::numberToString(c.count)).close();
    m.close();
  }
  dom_.setMarkup("nest-picker-list", m.build());
  dom_.setText("nest-picker-page", std::to_string(page_ + 1) + " / " + std::to_string(pages_));
}

// Follows the order of the controls in the markup. onKeyDown wraps between the first and last
// entries, so these must remain the dialog's outermost controls.
std::vector<std::string> NestFishPicker::focusOrder() const {
  std::vector<std::string> ids{"nest-picker-close",  "nest-picker-search", "nest-picker-rarity", "nest-picker-type",
                               "nest-picker-effect", "nest-picker-variant", "nest-picker-clear"};
  for (size_t i = 0; i < shown_.size(); ++i) ids.push_back("nest-picker-fish-" + std::to_string(i));
  ids.emplace_back("nest-picker-prev");
  ids.emplace_back("nest-picker-next");
  return ids;
}

void NestFishPicker::onClick(DomEvent& e) {
  if (!isOpen() || e.targetId.empty() || !dom_.containsElement(kDialogId, e.targetId)) return;
  if (e.targetId == "nest-picker-close") {
    close();
  } else if (e.targetId == "nest-picker-clear") {
    // The whole dialog is rewritten so that the controls show the reset values. That replaces the
    // clear button just pressed, hence the focus moves to the search field.
    filters_ = Filters{};
    page_ = 0;
    writeDialog();
    dom_.focus("nest-picker-search");
  } else if (e.targetId == "nest-picker-prev" || e.targetId == "nest-picker-next") {
    // May step to -1 or past the end; writeList clamps it, so turning back on the first page stays
    // there.
    page_ += e.targetId == "nest-picker-next" ? 1 : -1;
    writeList();
  } else if (auto fish = e.dataValue("nestPickerFish")) {
    // The id must be one the page lists, on its own button.
    const auto at = std::find(shown_.begin(), shown_.end(), *fish);
    if (at == shown_.end() || e.targetId != "nest-picker-fish-" + std::to_string(at - shown_.begin())) return;
    // Copied before closing, which sets slot_ to 0. Closing first also means the focus has already
    // gone back when the callback runs, and the callback may open the picker again.
    const int slot = slot_;
    const std::string id = *fish;
    close();
    if (onPick_) onPick_(slot, id);
  }
}

void NestFishPicker::onInput(DomEvent& e) {
  if (!isOpen()) return;
  const std::string value = dom_.inputValue(e.targetId).value_or("");
  // A value the select doesn't offer, or one that can't be read, falls back to "all".
  const auto pick = [&](std::string& field, const std::vector<std::string>& allowed) {
    field = value == "all" || nestPickerHas(allowed, value) ? value : "all";
  };
  if (e.targetId == "nest-picker-search") {
    filters_.search = value;
  } else if (e.targetId == "nest-picker-rarity") {
    pick(filters_.rarity, std::vector<std::string>(std::begin(kNestPickerRarities), std::end(kNestPickerRarities)));
  } else if (e.targetId == "nest-picker-type") {
    pick(filters_.type, types_);
  } else if (e.targetId == "nest-picker-effect") {
    pick(filters_.effect, effects_);
  } else if (e.targetId == "nest-picker-variant") {
    pick(filters_.variant, {"normal", "shiny"});
  } else {
    return;
  }
  // A changed filter starts again from the first page, as the old page number belonged to another
  // list.
  page_ = 0;
  writeList();
}

void NestFishPicker::onKeyDown(DomEvent& e) {
  if (!isOpen()) {
    // The dialog can leave the page without close() being called; clearing the slot then stops
    // setCandidates from redrawing a list that is gone.
    slot_ = 0;
    return;
  }
  if (e.key == "Escape") {
    e.preventDefault();
    e.stopPropagation();
    close();
    return;
  }
  if (e.key != "Tab") return;
  const std::vector<std::string> order = focusOrder();
  const std::string active = dom_.activeElementId();
  // Focus on nothing, or on something behind the dialog, counts as outside, and Tab then brings it
  // to the close button.
  const bool inside = !active.empty() && dom_.containsElement(kDialogId, active);
  if (!inside) {
    e.preventDefault();
    dom_.focus(order.front());
  } else if (!e.shiftKey && active == order.back()) {
    e.preventDefault();
    dom_.focus(order.front());
  } else if (e.shiftKey && active == order.front()) {
    e.preventDefault();
    dom_.focus(order.back());
  }
}

}  // namespace qwib
