// The sunflower field's composition: the stations, their clicks, the seed generator
// and the seed tab, with their hosts from the game's managers and the HUD's shop frame.
#include <algorithm>
#include <cstdio>

#include "game/core/game.h"
#include "game/parrot/parrot_skills.h"
#include "game/core/game_dove_host.h"
#include "game/core/game_economy_host.h"
#include "game/core/game_field_host.h"
#include "game/core/update_step_table.h"
#include "game/data/fish_ids.h"
#include "game/economy/popcorn/popcorn_collector.h"
#include "game/economy/prestige/prestige_manager.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "game/field/field_arrival.h"
#include "game/field/station_families.h"
#include "game/field/station_pipes.h"
#include "game/field/station_renderer.h"
#include "game/field/station_table.h"
#include "game/field/sunflower_field.h"
#include "game/field/sunflower_platform.h"
#include "game/i18n/localization.h"
#include "game/ui/hud/hud.h"
#include "game/ui/tooltips/game_tooltip.h"
#include "game/ui/windows/window_layer.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

// Only the bytes a to z change. The bytes of accented or non-Latin UTF-8 letters pass through
// untouched, so a translated label can come out in mixed case but is never corrupted.
std::string upperAscii(std::string text) {
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return text;
}

// Subtracts the largest value that still fits and appends its letters, so 14 gives X, then IV.
// Input is clamped to 0 through 39 because the table has no entry for 40, and 0 or less yields an
// empty string.
std::string romanNumeral(int n) {
  static const std::pair<int, const char*> kRoman[] = {{10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}};
  std::string out;
  n = std::clamp(n, 0, 39);
  // The table must stay in descending order with 9 and 4 as entries of their own. If 5 came before
  // 9, the number 9 would print as VIV.
  for (const auto& [value, text] : kRoman)
    while (n >= value) {
      out += text;
      n -= value;
    }
  return out;
}

// A key's text, or `fallback` when the tables lack it.
std::string fieldText(std::string_view key, std::string_view fallback) {
  std::string text = translateText(key);
  // A lookup that hands the key back counts as missing, just like an empty one, so a translation
  // whose text equals its own key also gives way to the fallback.
  return text.empty() || text == key ? std::string(fallback) : text;
}

// Tries the table first, then the fish species, and labels everything else as popcorn. A new
// currency without a row here is therefore shown as popcorn rather than as an error. When a
// translation is missing, the upper-cased id stands in, such as GOLD_ORE.
std::string stationCurrencyLabel(std::string_view currency) {
  static const std::pair<std::string_view, std::string_view> kLabels[] = {
      {"goldenFeathers", "currencies.goldenFeathers"},
      {"goldenPopcorn", "misc.goldPopcornShort"},
      {"echoPopcorn", "currencies.echoPopcorn"},
      {"sunflowerSeeds", "currencies.sunflowerSeeds"},
      {"monetariaMoneta", "currencies.monetariaMoneta"},
      {"totalFishCaught", "currencies.fishCaught"},
      {"strange_key", "currencies.dungeonKey"},
      {"archivist_book", "misc.artifact_name_archivist_book"},
      {"spirit_trash", "misc.spiritAuraName"},
      {"twigs", "currencies.twigs"},
      {"bruteOre", "currencies.bruteOre"},
      {"gold_ore", "misc.goldOreName"},
  };
  for (const auto& [id, key] : kLabels)
    if (currency == id) return upperAscii(fieldText(key, id));
  if (isKnownFishId(currency)) return upperAscii(fieldText("fish." + std::string(currency) + ".name", currency));
  return upperAscii(fieldText("currencies.popcorn", "Popcorn"));
}

}  // namespace

// Builds the host and the four callback tables, hands them to the field and then registers the
// field's steps. Nearly all the callbacks capture the game and read managers and state when they
// are called, so prices, levels and views are current at each use instead of frozen at startup.
// The step table is dereferenced here, so it has to exist before this runs.
void Game::createSunflowerField() {
  fieldHost_ = std::make_unique<GameFieldHost>(*this);

  StationClickHost clicks;
  clicks.treeView = [this] { return state_.sunflowerTreeView; };
  clicks.visible = [this](std::string_view id) { return upgradeManager_->isSunflowerUpgradeVisible(id); };
  clicks.costCurrency = [this](std::string_view id) -> std::string {
    const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
    return row ? upgradeManager_->sunflowerPrice(*row).currency : "";
  };
  // An id without a row costs 0 here. The price is narrowed to a double for the click handler,
  // while the station card compares the full Decimal.
  clicks.costAmount = [this](std::string_view id) {
    const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
    return row ? upgradeManager_->sunflowerPrice(*row).cost.toNumber() : 0.0;
  };
  clicks.isFishSpecies = [](std::string_view currency) { return isKnownFishId(currency); };
  clicks.fishCount = [this](std::string_view fish) { return upgradeManager_->getFishCurrencyCount(fish); };
  clicks.purchase = [this](std::string_view id) { return upgradeManager_->purchaseSunflowerUpgrade(id); };
  // Until the fish inventory window exists, the refusal is a float text.
  clicks.fishRefusal = [this] {
    showFloatText(translateText("messages.notEnough"), state_.player.x, state_.player.y - 50, "#ff597d");
  };
  // The game clock is scaled by 1000 for the millisecond interface, so 2.5 becomes 2500. The seed
  // tab below gets the same scale.
  clicks.nowMs = [this] { return time() * 1000; };

  SeedShopTabHost tab;
  tab.machineOwned = [this] { return hasSunflowerUpgrade("d_sunflower_machine"); };
  tab.hasSeenSeedTab = [this] { return state_.hasSeenSeedTab; };
  // The flag is set before the save is requested, so the state to be saved already holds it.
  tab.markSeedTabSeen = [this] {
    state_.hasSeenSeedTab = true;
    requestSave();
  };
  tab.recordAnalytics = [this](std::string_view event, const Json& data) { recordAnalyticsEvent(event, data); };
  tab.setTabVisible = [this](bool visible) { hud_->shop().setTabVisible("S", visible); };
  tab.setUnlockMark = [this](bool on) { hud_->shop().setTabClass("S", "tab-unlock", on); };
  tab.setBadge = [this](bool shown) { hud_->shop().setTabBadge("S", shown); };
  tab.currentTab = [this] { return hud_->shop().currentTab(); };
  tab.switchTab = [this](std::string_view t) { hud_->shop().switchShopTab(t); };
  tab.nowMs = [this] { return time() * 1000; };

  StationStatusFacts status;
  // Makes one reader per currency key. The inner lambda keeps the bare pointer, which stays valid
  // because the keys passed below are string literals; a pointer into a temporary string would
  // dangle once this function returns.
  const auto currency = [this](const char* key) {
    return [this, key] { return upgradeManager_->getCurrency(key).toNumber(); };
  };
  status.goldenFeathers = currency("goldenFeathers");
  status.sunflowerSeeds = currency("sunflowerSeeds");
  status.monetariaMoneta = currency("monetariaMoneta");
  status.totalFishCaught = [this] { return state_.totalFishCaught; };
  status.heaviestFishKg = [this] { return economyHost_->heaviestFishKg(); };
  status.level = [this](std::string_view id) { return upgradeManager_->getSunflowerUpgradeLevel(id); };
  status.playtimeMultiplier = [this] { return prestige_->getPlaytimeMultiplier(); };
  // The cascade pays 0.001 feathers a second per feather of the best Reqwib.
  status.goldenRainPerSecond = [this] { return 0.001 * state_.goldenCascadeBestReqwib; };
  status.seedBankPerSecond = [this] {
    return PrestigeManager::seedBankRatePerSecond(upgradeManager_->getCurrency("sunflowerSeeds")).toNumber();
  };
  status.featheredHarvestMultiplier = [this] { return popcorn_->rules().getHarvestMultiplier(); };
  status.duneBloomMultiplier = [this] { return popcorn_->rules().getDuneBloomGoldenPopcornMultiplier(); };
  status.formatNum = [this](double v) { return formatNum(v); };
  status.auricReqwibMultiplier = [this] { return 1 + auricReqwibBonus(upgradeManager_->getCurrency("goldenPopcorn")); };
  // A quarter of the bonus is added to 1, with a floor of 2.25. The floor holds until the bonus
  // passes 5, since 1 + 5 / 4 is 2.25; a bonus of 8 gives 3.
  status.goldenAscensionMultiplier = [this] {
    return std::max(2.25, 1 + auricReqwibBonus(upgradeManager_->getCurrency("goldenFeathers")) / 4);
  };
  status.flockMemoryXpMultiplier = [this] { return getFlockMemoryXpMultiplier("sparrow"); };
  fillSandstormStationStatus(status);
  // The rate is multiplied by 60 to turn seconds into minutes, so 0.5 reads as 30.
  status.amberSeedsPerMinute = [this] { return 60 * currencyRates().rate("amberSeeds").toNumber(); };
  status.fieldNotesSkillPointsPerSecond = [this] { return fieldNotesRate(); };
  status.muadQwibSkillPointMultiplier = [this] {
    return muadQwibSkillPointMultiplier(hasSunflowerUpgrade("d_desert_muad_qwib"),
                                        upgradeManager_->getCurrency("goldenPopcorn"));
  };

  StationTooltipHost tips;
  // Gathers what a tooltip needs from the upgrade row, the station card and the current price. An
  // id without a row returns the default facts.
  tips.facts = [this](std::string_view id) {
    StationTooltipFacts f;
    const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
    if (!row) return f;
    // The texts flag must be true here, because the card fills in affordable, level and maxLevel
    // only then.
    const StationCard card = sunflowerStationCard(id, true);
    const SunflowerPrice price = upgradeManager_->sunflowerPrice(*row);
    f.name = fieldText("sunflowerUpgrades." + std::string(id) + ".name", id);
    f.costCurrency = price.currency;
    f.cost = price.cost.toNumber();
    f.affordable = card.affordable;
    f.maxed = card.level >= card.maxLevel;
    f.isFishSpecies = isKnownFishId(price.currency);
    if (f.isFishSpecies) {
      f.fishName = fieldText("fish." + price.currency + ".name", price.currency);
      f.fishHave = upgradeManager_->getFishCurrencyCount(price.currency);
    }
    f.cascadeBestReqwib = state_.goldenCascadeBestReqwib;
    f.potentialReqwib = prestige_->getPotentialPrestigePoints().final.toNumber();
    return f;
  };
  tips.text = [](std::string_view key) { return translateText(key); };
  tips.formatNum = [this](double v) { return formatNum(v); };
  tips.show = [this](const StationTooltip& t, double worldX, double worldY) {
    // The station's position is in world units and the tooltip's in client units. When the
    // conversion yields no point, nothing is shown.
    const std::optional<Vec2> at = windowLayer_->worldToClient({worldX, worldY});
    if (!at) return;
    std::string text;
    // The separator goes in front of a line only once some text exists, so two lines A and B
    // become "A · B" with no dot at either end.
    for (const std::string& line : t.lines) text += (text.empty() ? "" : " \u00b7 ") + line;
    windowLayer_->tooltip().showGameTooltip(t.title, text, at->x, at->y, "#f5deb3");
  };
  // Hides the tooltip only while its owner is "custom", so leaving a station does not close a
  // tooltip held by another owner.
  tips.hide = [this] {
    if (windowLayer_->tooltip().owner() == "custom") windowLayer_->tooltip().hideGameTooltip();
  };

  // The callback tables are moved into the field, so nothing below may read them. The host stays
  // owned by the game and is passed dereferenced, which is why it is created first.
  field_ = std::make_unique<SunflowerField>(*fieldHost_, std::move(clicks), std::move(tab), std::move(status),
                                            std::move(tips));
  field_->registerSteps(*steps_);
}

// Does nothing until the field exists and initCount_ is above zero, so code that runs during
// startup may call it freely.
void Game::refreshSunflowerField() {
  if (field_ && initCount_ > 0) field_->refresh();
}

// Collects the bird's position, height, map and view for the free function that decides. This is
// more than a query: the first true answer also records that the player has sat on the machine,
// which removes the caption over the platform.
bool Game::isPlayerOnSunflowerPlatform() {
  PlatformSeat seat;
  seat.machineOwned = hasSunflowerUpgrade("d_sunflower_machine");
  seat.onField = currentMap == map_id::kSunflowerField;
  seat.treeView = state_.sunflowerTreeView;
  seat.flyHeight = motion.flyHeight;
  seat.playerX = state_.player.x;
  seat.playerY = state_.player.y;
  seat.platform = SunflowerStations::sunflowerPlatform(worldWidth);
  // The namespace qualifier is needed because this method has the same name and would otherwise
  // hide the free function.
  const bool on = qwib::isPlayerOnSunflowerPlatform(seat);
  // An unset flag counts as false. It is written once and no save is requested here.
  if (on && !state_.hasSatOnSunflowerMachine.value_or(false)) state_.hasSatOnSunflowerMachine = true;
  return on;
}

double Game::getEstimatedSeedGenPerSecond(bool requireActive) const {
  return field_ ? field_->generator().getEstimatedSeedGenPerSecond(requireActive) : 0;
}

// Returns true when the press was taken, by the sign or by the click handler, and false off the
// field map.
bool Game::pressSunflowerStation(double worldX, double worldY) {
  if (!field_ || currentMap != map_id::kSunflowerField) return false;
  // Sent without a station id, as when the pointer is over no station, so the press drops the
  // hovered station first.
  field_->tooltips().hover("", worldX, worldY);
  // The merchant's sign in the desert view opens its quests.
  using SR = StationRenderer;
  // Tested before the stations, so the sign wins where the two overlap. The extra 20 stretches the
  // clickable area past the sign's lower bound.
  if (state_.sunflowerTreeView == "desert" && hasSunflowerUpgrade("d_desert_quest_merchant") &&
      worldX >= SR::kSignX && worldX <= SR::kSignX + SR::kSignWidth && worldY >= SR::kSignY &&
      worldY <= SR::kSignY + SR::kSignHeight + 20) {
    openQuestMerchantWindow("quests");
    return true;
  }
  return field_->clicks().press(worldX, worldY);
}

// Unlike the press, this does not check the map, so a press begun on the field still gets its
// release if the map changes in between.
void Game::releaseSunflowerStation(bool dragged) {
  if (field_) field_->clicks().release(dragged);
}

// Looks for a station under the pointer among those visible in the current tree view and tells the
// tooltips which one it is, or that there is none. The result says whether a station was hit.
bool Game::hoversSunflowerStation(double worldX, double worldY) {
  if (!field_ || currentMap != map_id::kSunflowerField) return false;
  const UpgradeStation* s = field_->stations().stationAt(
      worldX, worldY, state_.sunflowerTreeView,
      [this](std::string_view id) { return upgradeManager_->isSunflowerUpgradeVisible(id); });
  field_->tooltips().hover(s ? std::string_view(s->id) : std::string_view(), worldX, worldY);
  return s != nullptr;
}

// Gives no spot until the field exists. The upgrade facts are passed as callbacks, so the
// placement code can ask about whichever stations it considers.
std::optional<Vec2> Game::sunflowerFieldArrivalSpot() {
  if (!field_) return std::nullopt;
  FieldArrivalFacts facts;
  facts.visible = [this](std::string_view id) { return upgradeManager_->isSunflowerUpgradeVisible(id); };
  facts.unlocked = [this](std::string_view id) { return upgradeManager_->isSunflowerUpgradeUnlocked(id); };
  facts.level = [this](std::string_view id) { return upgradeManager_->getSunflowerUpgradeLevel(id); };
  facts.maxLevel = [](std::string_view id) {
    const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
    return row ? double(row->maxLevel) : 0.0;
  };
  facts.worldWidth = worldWidth;
  facts.worldHeight = worldHeight;
  return getSunflowerFieldArrivalPosition(field_->stations().stations(), facts);
}

// Builds a station's card in two depths. With texts false only hasRow and visible are set and the
// rest keep their defaults, which skips the price and translation work. With texts true the field
// must already exist, because a maxed station takes its status from it.
StationCard Game::sunflowerStationCard(std::string_view id, bool texts) {
  StationCard card;
  const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
  if (!row) return card;
  UpgradeManager& m = *upgradeManager_;
  card.hasRow = true;
  card.visible = m.isSunflowerUpgradeVisible(id);
  if (!texts) return card;
  card.unlocked = m.isSunflowerUpgradeUnlocked(id);
  card.level = m.getSunflowerUpgradeLevel(id);
  card.maxLevel = row->maxLevel;
  const SunflowerPrice price = m.sunflowerPrice(*row);
  // The source of the player's holdings depends on the currency, tested in this order: the total
  // catch from the state, one fish species' count, an inventory item when the key is no resource,
  // and finally a stored resource. The comparison stays in Decimal, so large prices keep their
  // range.
  if (price.currency == "totalFishCaught") {
    card.affordable = Decimal(state_.totalFishCaught) >= price.cost;
  } else if (isKnownFishId(price.currency)) {
    card.affordable = Decimal(m.getFishCurrencyCount(price.currency)) >= price.cost;
  } else if (!UpgradeManager::isResourceKey(price.currency)) {
    card.affordable = Decimal(economyHost_->itemCount(price.currency)) >= price.cost;
  } else {
    card.affordable = m.getCurrency(price.currency) >= price.cost;
  }
  const std::string key = "sunflowerUpgrades." + std::string(id);
  card.name = fieldText(key + ".name", id);
  // Single-level stations get no counter; level 2 of 5 adds "2/5" to the name.
  if (row->maxLevel > 1) card.name += " " + formatNum(card.level) + "/" + formatNum(static_cast<double>(row->maxLevel));
  card.description = fieldText(key + ".description", "");
  // The first matching case decides the status: maxed, unlocked, nest tier, evolution, then
  // missing parent. A station that lacks both its nest tier and its evolution therefore names the
  // nest first.
  if (card.level >= card.maxLevel) {
    card.status = field_->status().maxedStatus(id, time(), fieldText("ui.owned", "OWNED"));
  } else if (card.unlocked) {
    card.status = price.cost > Decimal(0) ? formatNum(price.cost) + " " + stationCurrencyLabel(price.currency)
                                          : fieldText("ui.owned", "FREE");
  } else if (row->nestTierRequired > 0 && economyHost_->nestTier() + 1 < row->nestTierRequired) {
    // The nest tier is counted from zero, hence the added 1 in the test: tier 1 counts as 2, so a
    // requirement of 3 shows "NEST III". The evolution count below is compared as it is.
    card.status = "NEST " + romanNumeral(row->nestTierRequired);
  } else if (row->evolutionRequired > 0 && state_.evolutionCount < row->evolutionRequired) {
    card.status = "EVO " + romanNumeral(row->evolutionRequired);
  } else {
    card.status = fieldText("ui.locked", "LOCKED");
    // Names the first parent not yet owned, in the order the manager lists them. The general
    // locked text remains only when no parent is missing.
    for (const std::string& parent : m.getSunflowerParentIds(id)) {
      if (m.hasSunflowerUpgrade(parent)) continue;
      card.status = upperAscii(fieldText("sunflowerUpgrades." + parent + ".name", parent));
      break;
    }
  }
  if (isPermanentStation(id)) card.permanentTag = fieldText("ui.permanentTag", "PERMANENT");
  return card;
}

// Fills the renderer's view of the field. The context can arrive with values from an earlier call,
// so each early return relies on the resets made at the top.
void Game::fillSunflowerFieldContext(RenderContext& c) {
  // Cleared before the map check; otherwise stations, platform and sign would linger after the
  // player leaves the field.
  c.upgradeStations = nullptr;
  c.seedPlatform.reset();
  c.questMerchantSign.clear();
  if (!field_ || currentMap != map_id::kSunflowerField) return;
  const bool questsExist = questMerchantManager() != nullptr;
  c.questMerchantSign = StationRenderer::questMerchantSignText(
      state_.sunflowerTreeView, hasSunflowerUpgrade("d_desert_quest_merchant"), questsExist,
      fieldText("sunflowerUpgrades.d_desert_quest_merchant.name", "Quest Merchant"));
  // The context receives a pointer to the field's own list, not a copy, so it is usable only while
  // the field lives.
  c.upgradeStations = &field_->stations().stations();
  c.upgradeStationsGeneration = field_->stations().generation();
  c.activeStationId = field_->clicks().activeStationId();
  // Both callbacks are installed together and only once, since they look up the current state each
  // time they run.
  if (!c.stationCard) {
    c.stationCard = [this](std::string_view id, bool texts) { return sunflowerStationCard(id, texts); };
    c.stationParents = [this](std::string_view id) { return upgradeManager_->getSunflowerParentIds(id); };
  }
  if (state_.sunflowerTreeView != "base" || !hasSunflowerUpgrade("d_sunflower_machine")) return;
  c.seedPlatform = SunflowerStations::sunflowerPlatform(worldWidth);
  const bool autoGen = hasSunflowerUpgrade("d_auto_gen");
  c.seedPlatformAutoLabel = autoGen ? fieldText("misc.autoLabel", "AUTO") : "";
  const Json* seeds = state_.resources.find("sunflowerSeeds");
  // Less than one whole seed counts as none, so 0.6 still lets the arrow show.
  const bool noSeeds = !seeds || readAmount(*seeds) < Decimal(1);
  // The platform check comes first in the chain so that it runs each time this line is reached. It
  // may set the flag read just below, so the caption vanishes in the same pass in which the bird
  // sits down.
  c.seedPlatformArrow = !isPlayerOnSunflowerPlatform() && !autoGen && noSeeds;
  c.seedPlatformCaption =
      state_.hasSatOnSunflowerMachine.value_or(false) ? "" : fieldText("monster.sitHere", "Sit here!");
}

}  // namespace qwib
