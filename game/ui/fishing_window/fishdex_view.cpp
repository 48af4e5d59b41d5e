// The fishing window's fishdex and collection: rows, filters, search, sorting, the
// virtualised grid and the details panel.
#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/markup.h"
#include "game/fishing/aquarium_rules.h"
#include "game/fishing/fish_catalogue.h"
#include "game/fishing/fishing_state.h"
#include "game/fishing/rod_catalogue.h"
#include "game/fishing/tackle_catalogue.h"
#include "game/fishing/tackle_rules.h"
#include "game/i18n/localization.h"
#include "game/ui/fishing_window/fishing_window.h"
#include "game/ui/fishing_window/fishing_window_host.h"

namespace qwib {
namespace {

// Turns the chance rows into filtered, sorted tiles and builds the markup from them, in two modes:
// one tile per species, or in "inventory" mode one tile per variant held. probabilities() sits
// underneath: it caches the rows for the current equipment and drops the cached advice with them,
// so bestSetup and bestStrategy call it before they look in their own maps. writeFishdexView
// builds the tile list once and hands the same list to the grid and the details panel.
// renderDetails records the species it shows in detailsSpecies_, and applyBest and prepareFleet
// refuse to change equipment for another species. Both finish by invalidating the chances and
// refreshing.
constexpr std::string_view kFishdexUnknownIcon = "assets/fishing/unknown.png";
// Runs parallel to kFishdexStatusKeys: an entry added, removed or moved here needs the same change
// there, or a filter gets another one's label. The values are also the strings that fishdexTiles
// compares with statusFilter_.
constexpr std::string_view kFishdexStatuses[] = {"all", "discovered", "undiscovered", "unmastered", "missing_shiny"};
constexpr const char* kFishdexStatusKeys[] = {"fishingWindow.filterAll", "fishingWindow.statusCaught",
                                              "fishingWindow.statusUncaught", "fishingWindow.statusNotDonated",
                                              "fishingWindow.statusShinyUncaught"};
// Kept as text because fishdexTiles compares the chosen value with
// js::numberToString(expeditionFloor); a spelling such as "04" would match no species. "bridge"
// stands for the species that are not from an expedition.
constexpr std::string_view kFishdexFloors[] = {"bridge", "1", "2", "4", "6", "10"};

std::string fishdexFormat(std::string_view key, TextValues values) { return formatText(key, values).text; }

// Builds the key that tells the two variants of a species apart: the bare species id for a normal
// fish, the id plus SHINY_SUFFIX for a shiny one. fishdexTiles joins the same two parts when it
// asks for the shiny count, so both places must keep the same form.
std::string fishdexInventoryId(const FishdexTile& tile) {
  return std::string(tile.species->id) + (tile.shiny ? std::string(SHINY_SUFFIX) : "");
}

std::string fishdexLocationText(const FishSpecies& species) {
  if (!species.isExpedition()) return translateText("fishingWindow.locationBridge");
  return fishdexFormat("fishingWindow.locationFloor", {{"floor", js::numberToString(species.expeditionFloor)}});
}

bool fishdexPricedIn(std::span<const FishPrice> price, std::string_view species) {
  return std::any_of(price.begin(), price.end(), [&](const FishPrice& p) { return species == p.fishId; });
}

// A tackle price can hold entries that are not fish, so the fish flag is tested before the id. An
// item with the same id as a species therefore doesn't count as a use for that fish.
bool fishdexTacklePricedIn(const TackleDefinition& item, std::string_view species) {
  for (const TacklePrice& p : item.price())
    if (p.fish && species == p.id) return true;
  return false;
}

// Writes one filter drop-down. The "all" entry is added here with its own label key, so callers
// pass just the real choices. data-filter carries the filter's name and each option's value is the
// raw id, not the translated label, so a choice survives a change of language.
void fishdexSelect(MarkupBuilder& b, std::string_view filter, std::string_view chosen, std::string_view allKey,
                   const std::vector<std::pair<std::string, std::string>>& options) {
  b.open("select").attr("id", "fishdex-filter-" + std::string(filter)).attr("class", "fishdex-filter");
  b.attr("data-filter", filter);
  // The attribute has to be written between open and text, while the option's tag is still taking
  // attributes. If chosen matches no value, no option is marked as selected.
  const auto option = [&](std::string_view value, const std::string& label) {
    b.open("option").attr("value", value);
    if (value == chosen) b.attr("selected");
    b.text(label).close();
  };
  option("all", translateText(allKey));
  for (const auto& [value, label] : options) option(value, label);
  b.close();
}

}  // namespace

// Rebuilds the rows only when the rod, bait, lure, hook or floor differs from the last call;
// otherwise the cached result is returned. The reference points into probabilities_, so it must
// not be kept across a change of equipment. A change that those five values don't show leaves the
// cache as it is, which is why the methods that change equipment also call
// invalidateProbabilities.
const FishdexProbabilities& FishingWindow::probabilities() {
  FishingSetup setup;
  if (const FishingState* f = host_.fishing()) {
    setup.rodId = f->equippedRodId;
    setup.baitId = f->equippedBaitId.value_or("");
    setup.lureId = f->equippedLureId;
    setup.hookId = f->equippedHookId.value_or("");
  }
  setup.floor = host_.facts().floor;
  // The bars keep empty parts in place: rod "a" with lure "b" on floor 2 gives "a||b||2", while
  // the same rod with "b" as bait gives "a|b|||2". Joined without bars, both would read "ab2" and
  // share a cache entry.
  const std::string key = setup.rodId + "|" + setup.baitId + "|" + setup.lureId + "|" + setup.hookId + "|" +
                          js::numberToString(setup.floor);
  if (!probabilities_ || key != probabilitiesKey_) {
    probabilities_ = getFishdexProbabilities(host_.poolSource(), setup);
    probabilitiesKey_ = key;
    // The advice was worked out for the previous equipment, so it goes together with the rows.
    // References handed out earlier by bestSetup or bestStrategy end here.
    bestSetups_.clear();
    bestStrategies_.clear();
  }
  return *probabilities_;
}

// Gives the normalised text that a search runs against, built once per species and language. It
// holds translated names and labels as well as the catalogue's own names and raw ids, so a query
// can match either form. The query goes through the same normalizeFishdexSearch; if only one side
// did, equal words could fail to match.
std::string FishingWindow::searchHaystack(const FishSpecies& species) {
  // The cached texts contain translations, so a change of language empties the whole map before
  // the lookup; otherwise a search would still run on words of the old language.
  if (haystackLanguage_ != getLanguage()) {
    haystacks_.clear();
    haystackLanguage_ = getLanguage();
  }
  auto it = haystacks_.find(species.id);
  if (it != haystacks_.end()) return it->second;
  const std::string rarity(fishRarityId(species.rarity));
  const std::string type(fishTypeId(species.type));
  const std::string effect(fishEffectTypeId(species.effect.type));
  std::string text = fishName(species) + " " + species.name + " " + fishDescription(species) + " " +
                     species.description + " " + fishTypeLabel(type) + " " + type + " " +
                     translateText(rarityLabelKey(rarity)) + " " + rarity + " " +
                     translateText(fishingEffectLabelKey(effect)) + " " + effect + " " + fishdexLocationText(species);
  std::string normalized = normalizeFishdexSearch(text, browser_.textForms);
  haystacks_.emplace(species.id, normalized);
  return normalized;
}

// Runs each chance row through the filters, turns the survivors into tiles and sorts them. A row
// has to pass every filter that is set. The tiles hold pointers to the species the rows refer to,
// not copies, and the list is built anew on each call.
std::vector<FishdexTile> FishingWindow::fishdexTiles() {
  const FishdexProbabilities& probs = probabilities();
  const std::string query = normalizeFishdexSearch(search_, browser_.textForms);
  const bool inventory = viewMode_ == "inventory";
  std::vector<FishdexTile> tiles;
  for (const FishdexProbability& row : probs.rows) {
    const FishSpecies& s = *row.species;
    const std::string_view id = s.id;
    // Either variant is enough to count as discovered, so a species caught only as a shiny still
    // passes the "discovered" filter and shows its name in the fishdex.
    const bool found = host_.discovered(id, false) || host_.discovered(id, true);
    if (statusFilter_ == "discovered" && !found) continue;
    if (statusFilter_ == "undiscovered" && found) continue;
    // Only the normal variant is asked about here: a species with just its shiny housed still
    // passes as "unmastered".
    if (statusFilter_ == "unmastered" && host_.housed(id, false)) continue;
    if (statusFilter_ == "missing_shiny" && host_.discovered(id, true)) continue;
    if (typeFilter_ != "all" && typeFilter_ != fishTypeId(s.type)) continue;
    if (rarityFilter_ != "all" && rarityFilter_ != fishRarityId(s.rarity)) continue;
    if (floorFilter_ == "bridge" && s.isExpedition()) continue;
    if (floorFilter_ != "all" && floorFilter_ != "bridge" && floorFilter_ != js::numberToString(s.expeditionFloor))
      continue;
    if (buffFilter_ != "all" && buffFilter_ != fishEffectTypeId(s.effect.type)) continue;
    // The text search comes last because it can mean building a haystack; rows dropped by the
    // cheaper filters never need one, and an empty query skips it altogether.
    if (!query.empty() && !fishdexSearchMatches(query, searchHaystack(s))) continue;
    const double normal = host_.entryCount(id);
    const double shiny = host_.entryCount(std::string(id) + std::string(SHINY_SUFFIX));
    FishdexTile tile{&s, false, row.percent, row.catchable, normal, found};
    // The fishdex merges both variants into one tile. With 3 normal fish and 1 shiny it gets a
    // single tile with a count of 4, and a species with none still gets its tile. The collection
    // makes a shiny tile of 1 and a normal tile of 3, and leaves out a variant with a count of 0.
    if (!inventory) {
      tile.count = normal + shiny;
      tiles.push_back(tile);
      continue;
    }
    if (shiny > 0) tiles.push_back({&s, true, row.percent, row.catchable, shiny, true});
    if (normal > 0) tiles.push_back(tile);
  }
  const bool byBuff = buffFilter_ != "all";
  // Orders by effect value first when a buff filter is set, since every tile left then has the
  // same effect type and the values can be compared. The fishdex goes on with the higher chance,
  // then catchable before uncatchable; the collection puts shinies first. Both end with the higher
  // rarity, then the id, so the order doesn't depend on that of the rows. Each step must return
  // only when the two sides differ, or the comparison would stop being a valid ordering.
  std::stable_sort(tiles.begin(), tiles.end(), [&](const FishdexTile& a, const FishdexTile& b) {
    if (byBuff && a.species->effect.value != b.species->effect.value)
      return a.species->effect.value > b.species->effect.value;
    if (!inventory) {
      if (a.percent != b.percent) return a.percent > b.percent;
      if (a.catchable != b.catchable) return a.catchable;
    } else if (a.shiny != b.shiny) {
      return a.shiny;
    }
    if (a.species->rarity != b.species->rarity) return a.species->rarity > b.species->rarity;
    return std::string_view(a.species->id) < std::string_view(b.species->id);
  });
  return tiles;
}

// Redraws the three parts from one tile list, so the grid and the details can't disagree about
// which fish pass the filters.
void FishingWindow::writeFishdexView() {
  const std::vector<FishdexTile> tiles = fishdexTiles();
  writePart(kToolbarId, renderToolbar());
  writePart(kGridInnerId, renderGrid(tiles));
  writePart(kDetailsId, renderDetails(tiles));
  // The scroll position is restored after the grid is written, because the new content sets how
  // far it can scroll. A difference of half a pixel or less is ignored, so rounding in the browser
  // doesn't cause a write on each redraw. Without a grid element there is no position and nothing
  // happens.
  if (const auto top = dom_.scrollTop(kGridId); top && std::abs(*top - scrollTop_) > 0.5)
    dom_.setScrollTop(kGridId, scrollTop_);
}

// Builds the five drop-downs from one reused options list, which is cleared between them; a missed
// clear would carry the choices of one filter into the next.
Markup FishingWindow::renderToolbar() {
  MarkupBuilder b;
  std::vector<std::pair<std::string, std::string>> options;
  // Starts at 1 because index 0 is "all", which fishdexSelect writes itself.
  for (size_t i = 1; i < std::size(kFishdexStatuses); ++i)
    options.emplace_back(kFishdexStatuses[i], translateText(kFishdexStatusKeys[i]));
  fishdexSelect(b, "status", statusFilter_, "fishingWindow.filterAll", options);
  options.clear();
  for (size_t i = 0; i < FISH_TYPE_COUNT; ++i) {
    const std::string type(fishTypeId(static_cast<FishType>(i)));
    options.emplace_back(type, fishTypeLabel(type));
  }
  fishdexSelect(b, "type", typeFilter_, "fishingWindow.filterTypes", options);
  options.clear();
  // Counts down so the highest rarity is listed first. The index is unsigned, so the test comes
  // before the decrement: with 3 rarities the body sees 2, 1 and 0 and then stops, where a test of
  // i >= 0 would never end.
  for (size_t i = FISH_RARITY_COUNT; i-- > 0;) {
    const std::string rarity(fishRarityId(static_cast<FishRarity>(i)));
    options.emplace_back(rarity, translateText(rarityLabelKey(rarity)));
  }
  fishdexSelect(b, "rarity", rarityFilter_, "fishingWindow.filterRarities", options);
  options.clear();
  for (std::string_view floor : kFishdexFloors)
    options.emplace_back(floor, floor == "bridge" ? translateText("fishingWindow.locationBridge")
                                                  : fishdexFormat("fishingWindow.locationFloor", {{"floor", floor}}));
  fishdexSelect(b, "floor", floorFilter_, "fishingWindow.filterLocations", options);
  options.clear();
  const bool parrotEffects = host_.facts().expeditionsUnlocked;
  for (size_t i = 0; i < FISH_EFFECT_TYPE_COUNT; ++i) {
    const std::string effect(fishEffectTypeId(static_cast<FishEffectType>(i)));
    // Expedition effects stay out of the list until expeditions are unlocked. Only the choice is
    // hidden here; fishdexTiles still applies whatever buffFilter_ holds.
    if (!parrotEffects && isExpeditionBuffEffectType(effect)) continue;
    options.emplace_back(effect, translateText(fishingEffectLabelKey(effect)));
  }
  fishdexSelect(b, "buff", buffFilter_, "fishingWindow.filterBuffs", options);
  return b.build();
}

// Works out how many tiles fit side by side. When the grid is absent or has no width yet it
// answers 5, and it never answers less than 1, which renderGrid needs because it divides by the
// result.
int FishingWindow::gridColumns() {
  const auto rect = dom_.boundingClientRect(kGridId);
  if (!rect || !(rect->width > 0)) return 5;
  // A row of n tiles has only n - 1 gaps, so one gap is added to the width before dividing. With
  // tiles of 90 and gaps of 10, a width of 490 gives 500 / 100 = 5 columns; without the added gap
  // it would give 4.
  return std::max(1, static_cast<int>(std::floor((rect->width + kGap) / (kTileWidth + kGap))));
}

// Returns 0 while the grid has no measurable height; renderGrid then falls back on
// kMinViewportRows, so some rows are drawn even before the first layout.
double FishingWindow::gridViewportHeight() {
  const auto rect = dom_.boundingClientRect(kGridId);
  return rect && rect->height > 0 ? rect->height : 0;
}

// Draws only the rows near the visible part and fills the rest with spacers, so a long list costs
// few elements. The slice comes from scrollTop_, the stored position, and not from the element
// itself. An empty list gets a message instead of a grid.
Markup FishingWindow::renderGrid(const std::vector<FishdexTile>& tiles) {
  MarkupBuilder b;
  if (tiles.empty()) {
    b.open("div").attr("class", "fishdex-grid-empty").text(translateText("fishingWindow.noFish")).close();
    return b.build();
  }
  const int columns = gridColumns();
  // Rounds up so that a partly filled last row counts: 11 tiles in 5 columns give 15 / 5 = 3 rows.
  const int rows = static_cast<int>((tiles.size() + columns - 1) / columns);
  const double rowStep = kRowHeight + kGap;
  int first = 0, last = rows;
  // The mobile layout skips the slicing: first and last keep covering all rows and both spacers
  // vanish.
  if (!host_.usesMobileLayout()) {
    const int viewportRows = std::max(kMinViewportRows, static_cast<int>(std::ceil(gridViewportHeight() / rowStep)));
    const int top = static_cast<int>(std::floor(std::max(0.0, scrollTop_) / rowStep));
    // last is exclusive. With a top row of 10, 4 visible rows and a buffer of 2, rows 8 to 15 are
    // drawn; if the list has only 12 rows, last stops at 12. The second clamp uses first as its
    // lower bound, so the slice can be empty but never negative, even when scrollTop_ lies beyond
    // the end of a list that has shrunk.
    first = std::clamp(top - kBufferRows, 0, rows);
    last = std::clamp(top + viewportRows + kBufferRows, first, rows);
  }
  // Stands in for rows that aren't drawn, at one row and one gap each, so the scroll bar keeps
  // about the length of the full list. The heights must follow the same rowStep that turns
  // scrollTop_ into a row, or the drawn rows would drift away from the visible part.
  const auto spacer = [&](int count, std::string_view where) {
    if (count <= 0) return;
    b.open("div").attr("class", "fishdex-grid-spacer").attr("data-spacer", where);
    b.attr("style", "height:" + js::numberToString(count * rowStep) + "px").close();
  };
  spacer(first, "top");
  for (int r = first; r < last; ++r) {
    b.open("div").attr("class", "fishdex-grid-row");
    for (int c = 0; c < columns; ++c) {
      const size_t i = static_cast<size_t>(r) * columns + c;
      // The last row may hold fewer tiles than there are columns.
      if (i >= tiles.size()) break;
      renderTile(b, tiles[i]);
    }
    b.close();
  }
  spacer(rows - last, "bottom");
  return b.build();
}

// Writes one tile. data-id and data-variant are what findTile reads back after a click, so the two
// must agree on the names and on the values "normal" and "shiny".
void FishingWindow::renderTile(MarkupBuilder& b, const FishdexTile& tile) {
  const FishSpecies& s = *tile.species;
  const bool inventory = viewMode_ == "inventory";
  const std::string& selected = inventory ? selectedCollectionId_ : selectedFishdexId_;
  const std::string& variant = inventory ? selectedCollectionVariant_ : selectedFishdexVariant_;
  // Both the species and the variant have to match, so in the collection the normal and the shiny
  // tile of one species aren't marked together.
  const bool isSelected = selected == s.id && (variant == "shiny") == tile.shiny;
  // As long as the chances aren't known, no tile is marked as uncatchable, since a missing chance
  // says nothing about the fish.
  const bool uncatchable = probabilities().known && !tile.catchable;
  std::string cls = "qwib-inventory-slot fishdex-tile";
  if (isSelected) cls += " is-selected";
  if (uncatchable) cls += " is-uncatchable";
  if (tile.shiny) cls += " is-shiny";
  if (!tile.discovered) cls += " is-undiscovered";
  const std::string chance = formatFishdexChanceText(s, tile.percent, tile.catchable,
                                                     [this](double v) { return host_.formatNum(v); });
  b.open("div").attr("class", cls).attr("data-action", "fishing-tile").attr("data-id", s.id);
  b.attr("data-variant", tile.shiny ? "shiny" : "normal").attr("style", "border-color:" +
                                                                            std::string(RARITY_COLORS[static_cast<size_t>(s.rarity)]));
  if (tile.discovered) {
    std::string title = fishName(s) + "\n" + fishDescription(s) + "\n" +
                        fishdexFormat("fishingWindow.speciesChanceLine",
                                      {{"chance", tile.catchable ? chance : translateText("fishingWindow.cannotCatch")}});
    b.attr("title", title);
  }
  b.open("img").attr("class", "fishdex-tile__icon").attr("alt", "").attr("draggable", "false");
  b.attr("src", tile.discovered ? fishIconUrl(s) : std::string(kFishdexUnknownIcon));
  if (tile.discovered && tile.shiny) b.attr("style", "filter:" + aquariumShinyTintFilter(s.id));
  b.close();
  b.element("span", tile.discovered ? fishName(s) : std::string("???"));
  b.open("span").attr("class", "fishdex-tile__value");
  b.text(displayMode_ == "chance" ? chance : host_.formatNum(tile.count)).close();
  // Markers.
  if (!tile.shiny && host_.discovered(s.id, true)) b.open("span").attr("class", "fishdex-tile__mark fishdex-tile__mark--shiny-found").text("\xE2\x9C\xA6").close();
  if (host_.housed(s.id, true)) b.open("span").attr("class", "fishdex-tile__mark fishdex-tile__mark--shiny-housed").text("\xE2\x97\x86").close();
  if (tile.shiny && tile.count > 0)
    b.open("span").attr("class", "fishdex-tile__badge fishdex-tile__badge--shiny").text(translateText("fishingWindow.shiny")).close();
  const std::string inventoryId = fishdexInventoryId(tile);
  // A collection tile shows the lock of its own variant. A fishdex tile covers both variants, so
  // it shows the normal fish's lock here and the shiny's as a second mark just below.
  if (inventory ? host_.locked(inventoryId) : host_.locked(s.id))
    b.open("span").attr("class", "fishdex-tile__lock").text("\xF0\x9F\x94\x92").close();
  if (!inventory && host_.locked(std::string(s.id) + std::string(SHINY_SUFFIX)))
    b.open("span").attr("class", "fishdex-tile__lock fishdex-tile__lock--shiny").text("\xF0\x9F\x94\x92").close();
  // Compares the full inventory id, so the badge appears only on the shiny tile of the player's
  // latest shiny species; fishdex tiles are never shiny and don't get it.
  if (tile.shiny && host_.lastPlayerShinyId() == inventoryId)
    b.open("span").attr("class", "fishdex-tile__badge fishdex-tile__badge--new").text(translateText("fishingWindow.new")).close();
  b.close();
}

// Finds the tile a click refers to, or null when the ids match no tile in the list. The pointer
// leads into the caller's vector and is good only as long as that vector lives unchanged.
const FishdexTile* FishingWindow::findTile(const std::vector<FishdexTile>& tiles, const DomEvent& e) {
  // The clicked ids are compared with the rows on screen, never looked up on their own.
  const std::string id = e.dataValue("id").value_or("");
  // A missing variant counts as normal, while an unknown one is refused rather than treated as
  // normal.
  const std::string variant = e.dataValue("variant").value_or("normal");
  if (variant != "normal" && variant != "shiny") return nullptr;
  for (const FishdexTile& tile : tiles)
    if (id == tile.species->id && tile.shiny == (variant == "shiny")) return &tile;
  return nullptr;
}

// Each view mode keeps its own selection, so switching between fishdex and collection doesn't lose
// the other one's choice. Nothing is redrawn here; the new selection shows with the next render.
void FishingWindow::selectTile(const FishdexTile& tile) {
  host_.clickSound();
  if (viewMode_ == "inventory") {
    selectedCollectionId_ = tile.species->id;
    selectedCollectionVariant_ = tile.shiny ? "shiny" : "normal";
  } else {
    selectedFishdexId_ = tile.species->id;
    selectedFishdexVariant_ = tile.shiny ? "shiny" : "normal";
  }
}

// Lists what the species can still pay for: rods not owned, tackle not unlocked and sunflower
// upgrades. Without a fishing state nothing counts as owned or unlocked, so everything priced in
// this fish is listed.
void FishingWindow::renderNeededFor(MarkupBuilder& b, const FishSpecies& species) {
  const FishingState* fishing = host_.fishing();
  std::vector<std::string> lines;
  b.open("div").attr("class", "fishdex-needed");
  b.element("div", translateText("fishingWindow.neededFor"));
  b.open("ul");
  bool any = false;
  for (const RodDefinition& rod : ROD_CATALOGUE) {
    const bool owned = fishing && std::find(fishing->ownedRods.begin(), fishing->ownedRods.end(), rod.id) != fishing->ownedRods.end();
    if (owned || !fishdexPricedIn(rod.price(), species.id)) continue;
    any = true;
    b.open("li").open("button").attr("type", "button").attr("class", "fishdex-needed__link");
    b.attr("data-action", "fishing-needed-rod").attr("data-id", rod.id);
    b.text(fishdexFormat("fishingWindow.neededRod", {{"name", translateText(rodNameKey(rod.id))}})).close().close();
  }
  for (const TackleDefinition& item : TACKLE_CATALOGUE) {
    if (!fishdexTacklePricedIn(item, species.id)) continue;
    // Hooks and lures drop out once they are unlocked. Baits have no such test and stay listed,
    // however many the player has.
    if (fishing && item.isHook() &&
        std::find(fishing->unlockedHooks.begin(), fishing->unlockedHooks.end(), item.id) != fishing->unlockedHooks.end())
      continue;
    if (fishing && item.isLure() &&
        std::find(fishing->unlockedLures.begin(), fishing->unlockedLures.end(), item.id) != fishing->unlockedLures.end())
      continue;
    any = true;
    const char* key = item.isHook() ? "fishingWindow.neededHook" : item.isLure() ? "fishingWindow.neededLure" : "fishingWindow.neededBait";
    b.open("li").open("button").attr("type", "button").attr("class", "fishdex-needed__link");
    b.attr("data-action", "fishing-needed-tackle").attr("data-id", item.id);
    b.text(fishdexFormat(key, {{"name", translateText(tackleNameKey(item.id))}})).close().close();
  }
  for (const std::string& upgrade : host_.sunflowerUpgradesPricedIn(species.id)) {
    any = true;
    b.element("li", upgrade);
  }
  // Keeps the list from being empty when nothing asks for this fish.
  if (!any) b.element("li", "-");
  b.close();
  b.close();
}

// Builds the details panel for the selected fish and records its species in detailsSpecies_. It
// works from the filtered tiles, so a selected fish that the filters hide is replaced in the panel
// by the first tile, while the stored selection stays as it was.
Markup FishingWindow::renderDetails(const std::vector<FishdexTile>& tiles) {
  MarkupBuilder b;
  const bool inventory = viewMode_ == "inventory";
  const std::string& id = inventory ? selectedCollectionId_ : selectedFishdexId_;
  const bool shiny = (inventory ? selectedCollectionVariant_ : selectedFishdexVariant_) == "shiny";
  // The fishdex lists species: a shiny entry shows its species with the shiny's look and note.
  const FishdexTile* tile = nullptr;
  // In the fishdex the variant is left out of the match, because its tiles are never shiny and a
  // shiny selection would find nothing.
  for (const FishdexTile& t : tiles)
    if (id == t.species->id && (!inventory || t.shiny == shiny)) tile = &t;
  if (!tile && !tiles.empty()) tile = &tiles.front();
  FishdexTile shown;
  if (tile && !inventory && shiny && id == tile->species->id) {
    shown = *tile;
    shown.shiny = true;
    shown.discovered = host_.discovered(shown.species->id, true);
    tile = &shown;
  }
  // Set before the early return, so an empty list also clears it and applyBest and prepareFleet
  // then do nothing.
  detailsSpecies_ = tile ? tile->species : nullptr;
  if (!tile) {
    b.element("div", translateText("fishingWindow.selectFish"));
    return b.build();
  }
  const FishSpecies& s = *tile->species;
  const std::string variant = tile->shiny ? "shiny" : "normal";
  b.open("div").attr("class", "fishdex-details__head");
  b.open("img").attr("class", "fishdex-details__icon").attr("alt", "");
  b.attr("src", tile->discovered ? fishIconUrl(s) : std::string(kFishdexUnknownIcon));
  if (tile->discovered && tile->shiny) b.attr("style", "filter:" + aquariumShinyTintFilter(s.id));
  b.close();
  b.open("button").attr("type", "button").attr("class", "fishdex-details__name").attr("data-action", "fishing-open-entry");
  b.attr("data-id", s.id).attr("data-variant", variant);
  b.text(tile->discovered ? fishName(s) : std::string("???")).close();
  b.close();
  b.open("div").attr("class", "fishdex-details__tags");
  b.open("span").attr("class", "fishdex-tag").attr("style", "color:" + std::string(RARITY_COLORS[static_cast<size_t>(s.rarity)]));
  b.text(translateText(rarityLabelKey(fishRarityId(s.rarity)))).close();
  b.open("span").attr("class", "fishdex-tag").attr("style", "color:" + std::string(fishTypeColor(fishTypeId(s.type))));
  b.text(fishTypeLabel(fishTypeId(s.type))).close();
  if (tile->shiny) b.open("span").attr("class", "fishdex-tag fishdex-tag--shiny").text(translateText("fishingWindow.shiny")).close();
  b.close();
  if (tile->discovered) b.open("div").attr("class", "fishdex-details__buff").text(fishDescription(s)).close();
  const double best = host_.personalBestKg(s.id);
  if (best > 0)
    b.element("div", fishdexFormat("fishingWindow.personalBest", {{"kg", js::toFixed(best, 2)}}));
  const double normal = host_.entryCount(s.id);
  const double shinies = host_.entryCount(std::string(s.id) + std::string(SHINY_SUFFIX));
  b.element("div", fishdexFormat("fishingWindow.ownedCounts", {{"normal", host_.formatNum(normal)}, {"shiny", host_.formatNum(shinies)}}));
  if (host_.facts().aquariumUnlocked)
    b.element("div", translateText(host_.housed(s.id, tile->shiny) ? "fishingWindow.inAquarium" : "fishingWindow.statusNotDonated"));
  renderNeededFor(b, s);
  b.open("div").attr("class", "fishdex-chance");
  b.element("div", translateText("fishingWindow.speciesChance"));
  const std::string chance = formatFishdexChanceText(s, tile->percent, tile->catchable, [this](double v) { return host_.formatNum(v); });
  b.element("div", fishdexFormat("fishingWindow.speciesChanceText", {{"chance", chance}}));
  // Each gull of the fleet with its own rod, bait and route.
  const FishPoolSource pool = host_.poolSource();
  // A chance above 0 doubles as the catchable flag for a gull, and without a pool the text is "-"
  // instead of a misleading zero. The index counts from 0 but the label from 1, so index 0 is
  // shown as number 1.
  for (const FishdexGull& gull : host_.seagullFleet()) {
    const double percent = fishdexGullPercent(pool, gull, s);
    const std::string gullChance =
        pool ? formatFishdexChanceText(s, percent, percent > 0, [this](double v) { return host_.formatNum(v); }) : "-";
    b.open("div").attr("class", "fishdex-chance__gull").attr("data-gull", std::to_string(gull.index));
    b.text(fishdexFormat("fishingWindow.seagullChance",
                         {{"gull", fishdexFormat("misc.seagullN", {{"n", std::to_string(gull.index + 1)}})},
                          {"chance", gullChance}}));
    b.close();
  }
  if (tile->shiny) b.open("div").attr("class", "fishdex-chance__note").text(translateText("fishingWindow.shinyChanceNote")).close();
  b.close();
  renderAdvice(b, s);
  // Eating and selling need a particular variant in stock, so the buttons appear only in the
  // collection, where a tile stands for one variant and its count.
  if (inventory && tile->count > 0) {
    b.open("div").attr("class", "fishdex-details__actions");
    b.open("button").attr("type", "button").attr("class", "qwib-btn fishdex-eat").attr("data-action", "fishing-eat");
    b.attr("data-id", s.id).attr("data-variant", variant).text(translateText("fishingWindow.eat")).close();
    const bool selling = host_.sellingUnlocked();
    // The price is asked for by inventory id, so a shiny has its own. Selling all is offered at
    // price times the tile's count: 3 fish at 12 each show 36, without the other variant's fish.
    const double each = host_.sellValue(fishdexInventoryId(*tile));
    const auto sell = [&](std::string_view action, std::string_view key, double amount) {
      b.open("button").attr("type", "button").attr("class", "qwib-btn fishdex-sell").attr("data-action", action);
      b.attr("data-id", s.id).attr("data-variant", variant);
      // While selling is locked, the button stays visible but disabled, and its text gives the
      // requirement instead of a price.
      if (!selling) {
        b.attr("disabled").text(translateText("fishSell.requiresFishSeeds")).close();
        return;
      }
      b.attr("title", fishdexFormat("fishingWindow.sellValue", {{"amount", host_.formatNum(amount)}}));
      b.text(translateText(key)).close();
    };
    sell("fishing-sell-one", "fishingWindow.sellOne", each);
    sell("fishing-sell-all", "fishingWindow.sellAll", each * tile->count);
    // The safe sale isn't tied to the shown fish: its total comes from the host and the button
    // carries no id or variant.
    if (selling) {
      std::string title = fishdexFormat("fishingWindow.safeSellValue", {{"amount", host_.formatNum(host_.safeSellTotal())}}) +
                          "\n" + translateText("fishingWindow.safeSellExplain");
      if (host_.facts().aquariumUnlocked) title += "\n" + translateText("fishingWindow.safeSellAquarium");
      b.open("button").attr("type", "button").attr("class", "qwib-btn fishdex-safe-sell").attr("data-action", "fishing-safe-sell");
      b.attr("title", title).text(translateText("fishingWindow.safeSell")).close();
    }
    b.close();
  }
  return b.build();
}

// Finds the best rod, bait, lure and hook for one species among those the player can use, and
// keeps the answer until probabilities() drops it. Without a fishing state the choices stay empty
// and that result is cached too. The reference belongs to bestSetups_.
const FishdexBestSetup& FishingWindow::bestSetup(const FishSpecies& species) {
  probabilities();  // drops the cache when the equipment changed
  auto it = bestSetups_.find(species.id);
  if (it != bestSetups_.end()) return it->second;
  FishdexSetupChoices choices;
  const FishingState* f = host_.fishing();
  const FishingWindowFacts facts = host_.facts();
  if (f) {
    // Owning a rod isn't enough: it must exist in the catalogue and its evolution requirement must
    // be met, so the advice never names a rod the player can't use yet.
    for (const std::string& id : f->ownedRods)
      if (const RodDefinition* rod = findRodExact(id); rod && rod->evolutionRequired <= facts.evolutionCount)
        choices.rods.push_back(rod);
    TackleUnlockContext context;
    context.evolutionCount = facts.evolutionCount;
    context.unlockedHooks = f->unlockedHooks;
    context.unlockedLures = f->unlockedLures;
    context.ownedRods = f->ownedRods;
    context.fishingLevel = f->level;
    context.aquariumUnlocked = facts.aquariumUnlocked;
    context.fishMarketUnlocked = facts.fishMarketUnlocked;
    // An empty id means no bait, which makes fishing without bait one of the choices.
    choices.baits.push_back("");
    std::vector<std::string> types;
    // Keeps one bait per target type, the first usable one in list order. A bait for another fish
    // type is skipped, since it can't help this species; baits without a target type share the
    // empty type, so just one of them gets in. This keeps the number of combinations small.
    for (const TackleDefinition* item : listTackleByKind(TackleKind::consumable, facts.fishMarketUnlocked)) {
      if (baitCount(*f, item->id) <= 0 || getTackleUnlockRequirement(*item, context)) continue;
      const std::string type = item->targetType;
      if (!type.empty() && type != fishTypeId(species.type)) continue;
      if (std::find(types.begin(), types.end(), type) != types.end()) continue;
      types.push_back(type);
      choices.baits.push_back(item->id);
    }
    // Lists the current item, then none, then the other unlocked ones, without repeats: current
    // "a" with "a" and "b" unlocked gives "a", "", "b". With nothing equipped the first entry is
    // already the empty one, so a second isn't added. Only lures need the extra check that they
    // are usable.
    const auto kinds = [&](std::vector<std::string>& out, const std::string& current,
                           const std::vector<std::string>& unlocked, bool lures) {
      out.push_back(current);
      if (!current.empty()) out.push_back("");
      for (const std::string& id : unlocked) {
        if (std::find(out.begin(), out.end(), id) != out.end()) continue;
        if (lures && !getUsableLureId(id, context)) continue;
        out.push_back(id);
      }
    };
    // An equipped lure that isn't usable is replaced by none, so it can't enter the choices
    // through the current slot, which kinds adds unchecked.
    kinds(choices.lures, getUsableLureId(f->equippedLureId, context) ? f->equippedLureId : std::string(),
          f->unlockedLures, true);
    kinds(choices.hooks, f->equippedHookId.value_or(""), f->unlockedHooks, false);
  }
  return bestSetups_.emplace(species.id, getFishdexBestSetup(species, choices, host_.poolSource(), host_.captureSeconds()))
      .first->second;
}

// Finds the hook and lure for this species with the gull fleet taken into account, starting from
// the rod and bait the player has equipped. bestSetup differs in that it also chooses the rod and
// bait and doesn't look at the fleet. The result is cached the same way, including the default one
// when there is no fishing state.
const FishdexBestStrategy& FishingWindow::bestStrategy(const FishSpecies& species) {
  probabilities();
  auto it = bestStrategies_.find(species.id);
  if (it != bestStrategies_.end()) return it->second;
  FishdexBestStrategy best;
  if (const FishingState* f = host_.fishing()) {
    const FishingWindowFacts facts = host_.facts();
    TackleUnlockContext context;
    context.evolutionCount = facts.evolutionCount;
    context.unlockedHooks = f->unlockedHooks;
    context.unlockedLures = f->unlockedLures;
    context.ownedRods = f->ownedRods;
    context.fishingLevel = f->level;
    context.aquariumUnlocked = facts.aquariumUnlocked;
    context.fishMarketUnlocked = facts.fishMarketUnlocked;
    // The current one, the unlocked ones, then none.
    const auto list = [&](const std::string& current, const std::vector<std::string>& unlocked, bool lures) {
      std::vector<std::string> out;
      if (!current.empty()) out.push_back(current);
      for (const std::string& id : unlocked)
        if (std::find(out.begin(), out.end(), id) == out.end() && (!lures || getUsableLureId(id, context)))
          out.push_back(id);
      out.push_back("");
      return out;
    };
    const std::string lure = getUsableLureId(f->equippedLureId, context) ? f->equippedLureId : std::string();
    const FishingSetup player{f->equippedRodId, f->equippedBaitId.value_or(""), lure, f->equippedHookId.value_or(""), 0};
    best = getFishdexBestStrategy(species, player, list(f->equippedHookId.value_or(""), f->unlockedHooks, false),
                                  list(lure, f->unlockedLures, true), host_.poolSource(), host_.captureSeconds(),
                                  host_.seagullFleet());
  }
  return bestStrategies_.emplace(species.id, best).first->second;
}

// Equips the advice for the species in the details panel: rod, bait, hook and lure with
// wholeSetup, otherwise only hook and lure. An id other than the shown species is ignored, so a
// click from an outdated panel changes nothing. When there is no setup or strategy to apply, it
// returns without a redraw.
void FishingWindow::applyBest(std::string_view speciesId, bool wholeSetup) {
  if (!detailsSpecies_ || speciesId != detailsSpecies_->id) return;
  const FishSpecies& species = *detailsSpecies_;
  // strategy and best refer to entries in the caches, so they have to be used before
  // invalidateProbabilities is called.
  const FishdexBestStrategy& strategy = bestStrategy(species);
  if (wholeSetup) {
    const FishdexBestSetup& best = bestSetup(species);
    if (!best.setup) return;
    const FishingState* f = host_.fishing();
    // Tells two cases apart: an empty string asks for no bait, while nullopt means the advised
    // bait is out of stock and no bait choice is passed on.
    std::optional<std::string> bait;
    if (f && (best.setup->baitId.empty() || baitCount(*f, best.setup->baitId) > 0)) bait = best.setup->baitId;
    // When a strategy was found, its hook and lure win over those of the setup, because they were
    // chosen with the fleet in mind; rod and bait still come from the setup.
    host_.applyFishingEquipment(best.setup->rodId, bait, strategy.found ? strategy.hookId : best.setup->hookId,
                                strategy.found ? strategy.lureId : best.setup->lureId);
  } else {
    if (!strategy.found) return;
    host_.applyFishingEquipment(std::nullopt, std::nullopt, strategy.hookId, strategy.lureId);
  }
  invalidateProbabilities();
  refresh();
}

// Equips the player first and then each gull for the shown species. A gull without a
// recommendation is left as it is.
void FishingWindow::prepareFleet(std::string_view speciesId) {
  if (!detailsSpecies_ || speciesId != detailsSpecies_->id) return;
  // Bound before applyBest, whose refresh can redraw the details and point detailsSpecies_ at
  // another species; the rest of the method must keep to the one that was asked for.
  const FishSpecies& species = *detailsSpecies_;
  applyBest(speciesId, true);
  // Read after applyBest, so the gulls are advised from the state as it is once the player's own
  // equipment has been changed.
  const FishingState* f = host_.fishing();
  if (!f) return;
  // Starts with no bait and adds each bait in stock. Unlike bestSetup, it doesn't filter by fish
  // type but leaves the choice to recommendFishdexGullSetup.
  std::vector<std::string> baits{""};
  // The inventory is JSON, so its shape is checked before use. The tests inside the loop depend on
  // their order: the key must be known to exist and hold a string before it is read as one.
  if (f->baitInventory.is_array())
    for (const Json& e : f->baitInventory)
      if (e.is_object() && e.contains("baitId") && e["baitId"].is_string() &&
          baitCount(*f, e["baitId"].get_ref<const std::string&>()) > 0)
        baits.push_back(e["baitId"].get<std::string>());
  const FishPoolSource pool = host_.poolSource();
  for (const FishdexGull& gull : host_.seagullFleet())
    if (const auto setup = recommendFishdexGullSetup(species, gull, f->ownedRods, baits, pool))
      host_.equipSeagull(gull.index, setup->rodId, setup->baitId);
  invalidateProbabilities();
  refresh();
}

// Writes the best setup with its buttons, or the rod still needed when no setup is possible. If
// there is neither, the block stays empty.
void FishingWindow::renderAdvice(MarkupBuilder& b, const FishSpecies& species) {
  const FishdexBestSetup& best = bestSetup(species);
  b.open("div").attr("class", "fishdex-advice");
  if (best.setup) {
    b.element("div", translateText("fishingWindow.recommended"));
    b.open("ul");
    b.element("li", translateText(rodNameKey(best.setup->rodId)));
    // Empty ids mean the setup goes without that item, so they get no line.
    for (const std::string* id : {&best.setup->baitId, &best.setup->lureId, &best.setup->hookId})
      if (!id->empty()) b.element("li", translateText(tackleNameKey(*id)));
    b.close();
    b.element("div", fishdexFormat("fishingWindow.perMinute",
                                   {{"chance", formatFishdexPercent(best.percent)},
                                    {"count", js::toFixed(best.perMinute, 2)}}));
    // With no hook nor lure to choose, the strategy is the bare rod the list already shows.
    const FishdexBestStrategy& strategy = bestStrategy(species);
    const bool named = strategy.found && (!strategy.hookId.empty() || !strategy.lureId.empty());
    if (named) {
      const auto name = [](const std::string& id) { return id.empty() ? std::string("-") : translateText(tackleNameKey(id)); };
      b.element("div", fishdexFormat("fishingWindow.bestStrategy", {{"hook", name(strategy.hookId)}, {"lure", name(strategy.lureId)}}));
    }
    b.open("div").attr("class", "fishdex-details__actions");
    b.open("button").attr("type", "button").attr("class", "qwib-btn").attr("data-action", "fishing-use-best");
    b.attr("data-id", species.id).text(translateText("fishingWindow.useBest")).close();
    if (named) {
      b.open("button").attr("type", "button").attr("class", "qwib-btn").attr("data-action", "fishing-use-strategy");
      b.attr("data-id", species.id).text(translateText("fishingWindow.useStrategy")).close();
    }
    // With no gulls there is nothing to prepare, so the button is left out.
    if (!host_.seagullFleet().empty()) {
      b.open("button").attr("type", "button").attr("class", "qwib-btn").attr("data-action", "fishing-prepare-fleet");
      b.attr("data-id", species.id).text(translateText("fishingWindow.prepareFleet")).close();
    }
    b.close();
  } else if (best.requiredRod) {
    b.element("div", translateText("fishingWindow.requirements"));
    const std::string name = translateText(rodNameKey(best.requiredRod->id));
    b.element("div", fishdexFormat(best.orHigher ? "fishingWindow.rodOrHigher" : "fishingWindow.minimumRod", {{"name", name}}));
  }
  b.close();
}

// Eats one fish of the given variant and passes the outcome on to handleBuffResult. The id is
// copied first, so it stays valid even if the text behind the view is replaced on the way. The
// redraw comes last so that it shows the new counts.
void FishingWindow::eatSelected(std::string_view inventoryId) {
  const std::string id(inventoryId);
  handleBuffResult(host_.eatFish(id, false), id, std::nullopt);
  refresh();
}

}  // namespace qwib
