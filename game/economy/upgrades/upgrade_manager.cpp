/*
 * Decides what shop rows and sunflower nodes cost, whether they may be bought, and carries out the
 * purchase through the host, which holds the levels and currencies. Shop purchases check the row's
 * gate, then buy level by level on a local balance and write the result back once. Sunflower
 * purchases check the maximum, the parents and the gates, then pay and raise the level by one. The
 * two sides meet in the nodes: owned ones raise shop maxima, lower prices or open rows. Parent
 * chains are walked recursively and cached by the host's level revision.
 */
#include "game/economy/upgrades/upgrade_manager.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "game/economy/amount_math.h"

namespace qwib {
namespace {

constexpr std::string_view kSeeds = "sunflowerSeeds";
constexpr std::string_view kFreeSeeds = "d_free_seeds";
constexpr std::string_view kMilestones = "d_archivist_echo_value_milestones";
const Decimal kMilestonesPopcornPrice = Decimal::pow10(21);

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Every level comes in as a finite whole number at least 0.
double wholeLevel(double level) { return std::isfinite(level) ? std::max(0.0, std::floor(level)) : 0; }

// Nodes with two parents where either one is enough, because requiresAllSunflowerParents is true
// only for `allParents` rows and d_desert_auto_potion.
struct FixedParents {
  const char* id;
  const char* first;
  const char* second;
};
constexpr FixedParents kFixedPairs[] = {
    {"d_gravity_field", "d_kernel_polish", "d_quantum_corn"},
    {"d_desert_muad_qwib", "d_desert_oasis_recovery", "d_desert_field_notes_plus"},
    {"d_desert_collared_dove", "d_desert_tackle_crate", "d_desert_signal_smoke"},
    {"d_desert_golden_popcorn_chance_4", "d_desert_golden_popcorn_gain_2", "d_desert_popcorn_spawn_rate"},
};

// Nodes that count as level 1 without a purchase once the host reports the sparrow unlocked; see
// getSunflowerUpgradeLevel.
constexpr const char* kSparrowNodes[] = {"d_sparrow_legacy", "d_sparrow_lineage", "d_sparrow_drain_power",
                                         "d_sparrow_mitosis"};

// The rows a node shows in the shop: hidden, they cannot be bought either.
struct ShownBy {
  const char* row;
  const char* node;
};
constexpr ShownBy kShownBy[] = {
    {"pr_golden_popcorn_mult", "d_desert_golden_popcorn_mult_unlock"},
    {"p_auric_silo", "d_desert_auric_blueprints"},
    {"p_golden_popcorn_value", "d_desert_core_mockup"},
    {"s_more_seeds", "d_seed_multiplier_unlocker"},
};

}  // namespace

// --- shop rows ---

double UpgradeManager::getUpgradeMaxLevel(std::string_view id) const {
  const ShopUpgradeRow* row = findShopUpgrade(id);
  if (!row) return 0;
  if (id == "p_echo_value") return 999;
  if (id == "p_echo_capacity") return hasSunflowerUpgrade("d_archivist_echo_capacity_expansion") ? 20 : 10;
  double max = row->maxLevel;
  if (id == "pr_popcorn_mult" && hasSunflowerUpgrade("d_pop_max_lvl")) max += 2;
  if (id == "p_move_speed" && hasSunflowerUpgrade("d_wing_mastery_plus")) max += 10;
  if (id == "p_capacity" && hasSunflowerUpgrade("d_silo_mastery_plus")) max += 10;
  return max;
}

// Moves the echo rows from levels counted from 0 to levels counted from 1. A stored 0 becomes 1,
// and a p_echo_capacity of 10 stays 10 unless the expansion node is owned. Missing entries are
// left missing, since the row's initial level covers them. The version is written so that the 1 is
// added only once.
void UpgradeManager::migrateEchoLevels() {
  if (host_.echoUpgradeLevelVersion() >= 1) return;
  for (const char* id : {"p_echo_value", "p_echo_capacity"}) {
    const std::optional<double> stored = host_.storedShopLevel(id);
    if (stored) host_.setShopLevel(id, std::min(getUpgradeMaxLevel(id), wholeLevel(*stored) + 1));
  }
  host_.setEchoUpgradeLevelVersion(1);
}

// Not const, because reading an echo row may first migrate its stored level. A missing entry
// stands for the row's initial level, or for 1 by the id's prefix; the result is then made whole
// and capped at the current maximum.
double UpgradeManager::getUpgradeLevel(std::string_view id) {
  const ShopUpgradeRow* row = findShopUpgrade(id);
  if (row && isEchoShopRow(id)) migrateEchoLevels();
  const std::optional<double> stored = host_.storedShopLevel(id);
  double level = 0;
  if (row && row->initialLevel > 0) {
    level = stored ? *stored : row->initialLevel;
  } else if (startsWith(id, "p_") || startsWith(id, "pr_") || startsWith(id, "s_") || startsWith(id, "m_")) {
    // Without its node p_auric_silo starts at 0, so it has no effect until
    // d_desert_auric_blueprints is owned, unless a level is stored.
    const bool startsAtOne = id != "p_auric_silo" || hasSunflowerUpgrade("d_desert_auric_blueprints");
    level = stored ? *stored : (startsAtOne ? 1 : 0);
  } else {
    level = stored ? *stored : 0;
  }
  level = wholeLevel(level);
  const double max = getUpgradeMaxLevel(id);
  return max > 0 ? std::min(level, max) : level;
}

double UpgradeManager::getUpgradeEffect(std::string_view id) {
  const ShopUpgradeRow* row = findShopUpgrade(id);
  if (!row) return 0;
  const double effect = shopUpgradeEffect(*row, getUpgradeLevel(id));
  return id == "p_echo_value" ? effect * host_.echoValueMultiplier() : effect;
}

// The price of going from `level` to the next one, before any discount.
Decimal UpgradeManager::getUpgradeCost(const ShopUpgradeRow& row, double level) const {
  const std::string_view id = row.id;
  const double l = wholeLevel(level);
  if (id == "p_echo_value") {
    const double i = std::clamp(l, 1.0, 999.0);
    // Growth per level is 1.35 up to level 25, 1.114 up to level 100 and 1.14 beyond; the capped
    // exponents make the pieces join without a jump. Level 1 costs 10, and level 3 costs 10 ×
    // 1.35² = 18.225 before rounding.
    const double a = std::pow(1.35, std::min(24.0, i - 1)) * std::pow(1.114, std::min(75.0, std::max(0.0, i - 25)));
    return flooredPower(10 * a, 1.14, std::max(0.0, i - 100));
  }
  if (isMineShopRow(row)) {
    // The host's mine price wins; without one the row falls through to the base cost and
    // multiplier below.
    if (std::optional<Decimal> mine = host_.mineRowCost(id, l)) return *mine;
  }
  // Levels 1 to 4 cost their own number, then the price grows from 4: level 5 takes 4 × 1.3312 =
  // 5.3248 before rounding.
  if (id == "p_value") return l < 5 ? Decimal(l) : flooredPower(4, 1.3312, l - 4);
  const double start = row.initialLevel > 0 ? row.initialLevel : 1;
  // The base cost is the price at the starting level: p_speed costs 3 at level 1 and 3 × 1.75 =
  // 5.25 before rounding at level 2. The lower bound stops p_auric_silo at level 0 from being
  // priced below its base of 1000.
  return flooredPower(row.baseCost, row.costMultiplier, std::max(0.0, l - start));
}

Decimal UpgradeManager::getDiscountedUpgradeCost(const ShopUpgradeRow& row, double level) const {
  Decimal cost = getUpgradeCost(row, level);
  // A quarter off, so 1000 becomes 750. The minimum of 1 keeps a small price from dropping to
  // nothing, while a price that is already 0 stays 0.
  if (std::string_view(row.costCurrency) == "goldenPopcorn" && cost > Decimal(0) &&
      hasSunflowerUpgrade("d_desert_auric_bargain"))
    cost = Decimal::max(Decimal(1), flooredProduct(cost, 0.75));
  return cost;
}

// Checks only the gates, not the level or the balance. A true result also guarantees that the id
// is in the catalogue, which both callers rely on when they dereference findShopUpgrade.
bool UpgradeManager::mayBuy(std::string_view id) const {
  if (!findShopUpgrade(id)) return false;
  if (isEchoShopRow(id)) return hasSunflowerUpgrade("d_archivist_popcorn_echo");
  if (id == "m_pickaxe" || id == "m_rupture") return false;
  if (id == "m_charged_strike") return host_.mineNodeOwned("precise_peck");
  for (const ShownBy& shown : kShownBy)
    if (id == shown.row) return hasSunflowerUpgrade(shown.node);
  return true;
}

void UpgradeManager::deductCurrency(std::string_view key, const Decimal& amount) {
  host_.setCurrency(key, Decimal::max(Decimal(0), host_.currency(key) - amount));
}

// Spends one level's cost from the balance; false when it is short.
bool UpgradeManager::spendFor(const ShopUpgradeRow& row, const Decimal& cost, Decimal& balance) const {
  if (balance < cost) return false;
  // With the free-seeds node the price must still be held, but it is not taken. `balance` is the
  // caller's copy, so the host's currency is untouched here.
  if (!(row.costCurrency == kSeeds && hasSunflowerUpgrade(kFreeSeeds)))
    balance = Decimal::max(Decimal(0), balance - cost);
  return true;
}

bool UpgradeManager::purchaseUpgrade(std::string_view id, bool silent, bool noRefresh) {
  return purchaseUpgradeMax(id, silent, noRefresh, 1) > 0;
}

double UpgradeManager::purchaseUpgradeMax(std::string_view id, bool silent, bool noRefresh) {
  // The limit lies far above the largest maximum in the catalogue, so only the maximum or the
  // balance ends the loop.
  return purchaseUpgradeMax(id, silent, noRefresh, 1e9);
}

// Buys level by level until the maximum, the limit or the balance stops it, and returns the levels
// gained. With 10 popcorn, p_speed at level 1 pays 3, then about 5, and cannot meet the roughly 9
// for a third, so it gains 2. Nothing is written or signalled when no level was bought.
double UpgradeManager::purchaseUpgradeMax(std::string_view id, bool silent, bool noRefresh, double limit) {
  if (!mayBuy(id)) return 0;
  const ShopUpgradeRow& row = *findShopUpgrade(id);
  // This read also runs the echo migration, which has to happen before setShopLevel below;
  // otherwise a later migration would add 1 to the level just bought.
  const double start = getUpgradeLevel(id);
  const double max = getUpgradeMaxLevel(id);
  Decimal balance = host_.currency(row.costCurrency);
  double level = start;
  while (level < max && level - start < limit) {
    if (!spendFor(row, getDiscountedUpgradeCost(row, level), balance)) break;
    level += 1;
  }
  if (level == start) return 0;
  host_.setCurrency(row.costCurrency, balance);
  host_.setShopLevel(id, level);
  if (!silent) host_.playClick();
  if (!noRefresh) {
    host_.refreshCurrencyHud();
    host_.refreshShop();
  }
  host_.requestSave();
  return level - start;
}

// Runs the same loop as purchaseUpgradeMax without writing currency or level, so the two must
// change together or the preview promises a different target than the purchase reaches. Empty when
// the row is closed or not even one level is affordable.
std::optional<MaxUpgradePreview> UpgradeManager::calculateMaxUpgradePreview(std::string_view id) {
  if (!mayBuy(id)) return std::nullopt;
  const ShopUpgradeRow& row = *findShopUpgrade(id);
  const bool free = row.costCurrency == kSeeds && hasSunflowerUpgrade(kFreeSeeds);
  MaxUpgradePreview preview;
  const double start = getUpgradeLevel(id);
  const double max = getUpgradeMaxLevel(id);
  Decimal balance = host_.currency(row.costCurrency);
  double level = start;
  while (level < max) {
    const Decimal cost = getDiscountedUpgradeCost(row, level);
    if (!spendFor(row, cost, balance)) break;
    if (!free) preview.totalCost += cost;
    level += 1;
  }
  if (level == start) return std::nullopt;
  preview.targetLevel = level;
  preview.levelsGained = level - start;
  return preview;
}

// --- sunflower nodes ---

double UpgradeManager::getSunflowerLevel(std::string_view id) const {
  const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
  if (!row) return 0;
  const std::optional<double> stored = host_.storedSunflowerLevel(id);
  return std::min<double>(row->maxLevel, wholeLevel(stored.value_or(0)));
}

double UpgradeManager::getSunflowerUpgradeLevel(std::string_view id) const {
  const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
  if (!row) return 0;
  double level = wholeLevel(host_.storedSunflowerLevel(id).value_or(0));
  if (std::find(std::begin(kSparrowNodes), std::end(kSparrowNodes), id) != std::end(kSparrowNodes) &&
      host_.sparrowUnlocked())
    level = std::max(level, 1.0);
  return std::min<double>(row->maxLevel, level);
}

// Looks for parents in a fixed order: the row's `allParents`, the fixed pairs, the two sandstorm
// nodes, then the single `parent`. An empty list means a root, or an id outside the catalogue.
std::vector<std::string> UpgradeManager::computeSunflowerParentIds(std::string_view id) {
  const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
  if (row && row->allParents[0]) {
    std::vector<std::string> all;
    for (const char* parent : row->allParents)
      if (parent) all.emplace_back(parent);
    return all;
  }
  for (const FixedParents& pair : kFixedPairs)
    if (id == pair.id) return {pair.first, pair.second};
  if (id == "d_desert_auto_potion" || id == "d_desert_shiny_enemies") return {"d_desert_sandstorm"};
  if (row && row->parent) return {row->parent};
  return {};
}

const std::vector<std::string>& UpgradeManager::getSunflowerParentIds(std::string_view id) const {
  // The parents never change: one list per id for the page's lifetime.
  static std::map<std::string, std::vector<std::string>, std::less<>> sunflowerParentIdsCache;
  // References into a std::map survive later insertions. chainConnected needs that, as it holds
  // one list while its recursion adds others.
  auto it = sunflowerParentIdsCache.find(id);
  if (it == sunflowerParentIdsCache.end())
    it = sunflowerParentIdsCache.emplace(std::string(id), computeSunflowerParentIds(id)).first;
  return it->second;
}

bool UpgradeManager::requiresAllSunflowerParents(std::string_view id) {
  if (id == "d_desert_auto_potion") return true;
  const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
  return row && row->allParents[0];
}

// Tells whether owned parents lead from this node back to a root; the node itself need not be
// owned. The memo keeps a parent shared by several branches from being walked twice.
bool UpgradeManager::chainConnected(std::string_view id, std::vector<std::pair<std::string, bool>>& memo,
                                    int depth) const {
  for (const auto& [seen, value] : memo)
    if (seen == id) return value;
  const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
  // The trees are a few dozen deep; a deeper walk can only be a loop.
  if (!row || depth > 256) return false;
  bool result = false;
  const std::vector<std::string>& parents = getSunflowerParentIds(id);
  // These owned nodes count as connected by themselves, whatever the state of their parents.
  if (hasSunflowerUpgrade(id) && row->permanent && (row->mineAreaRequired > 0 || id == "d_unlock_archivist_tree")) {
    result = true;
  } else if (parents.empty()) {
    result = true;
  } else {
    const bool all = requiresAllSunflowerParents(id);
    // Needing every parent starts true and falls at the first failure; needing one starts false
    // and rises at the first success.
    result = all;
    for (const std::string& parent : parents) {
      const bool ok = hasSunflowerUpgrade(parent) && chainConnected(parent, memo, depth + 1);
      if (all && !ok) {
        result = false;
        break;
      }
      if (!all && ok) {
        result = true;
        break;
      }
    }
  }
  memo.emplace_back(std::string(id), result);
  return result;
}

bool UpgradeManager::isChainConnected(std::string_view id) const {
  // Every card asks every frame; the answer changes only with a level.
  const std::optional<uint64_t> revision = host_.sunflowerLevelsRevision();
  if (revision) {
    // A changed revision drops the whole cache, since one level can alter the connection of many
    // nodes. Without a revision nothing is cached and each call walks the chain again.
    if (revision != chainRevision_) {
      chainCache_.clear();
      chainRevision_ = revision;
    }
    if (auto it = chainCache_.find(id); it != chainCache_.end()) return it->second;
  }
  std::vector<std::pair<std::string, bool>> memo;
  const bool connected = chainConnected(id, memo, 0);
  if (revision)
    for (auto& [seen, value] : memo) chainCache_.emplace(std::move(seen), value);
  return connected;
}

// With `requireConnected` a parent must be owned and itself connected to a root; without it,
// owning the parent is enough. Nodes without parents pass.
bool UpgradeManager::parentsSatisfied(std::string_view id, bool requireConnected) const {
  const std::vector<std::string>& parents = getSunflowerParentIds(id);
  if (parents.empty()) return true;
  const bool all = requiresAllSunflowerParents(id);
  for (const std::string& parent : parents) {
    const bool ok = hasSunflowerUpgrade(parent) && (!requireConnected || isChainConnected(parent));
    if (all && !ok) return false;
    if (!all && ok) return true;
  }
  // Reaching the end means no parent failed when all are needed, or none passed when one is
  // enough.
  return all;
}

bool UpgradeManager::isSunflowerUpgradeUnlocked(std::string_view id) const {
  if (id == "d_unlock_archivist_tree" && hasSunflowerUpgrade(id)) return true;
  const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
  if (!row) return false;
  if (row->mineAreaRequired >= 0 && row->mineAreaRequired > host_.mineHighestArea()) return false;
  if (row->evolutionRequired >= 0 && row->evolutionRequired > host_.evolutionCount()) return false;
  // The requirement is compared with the tier plus one, so a node asking for 3 opens when
  // nestTier() is 2.
  if (row->nestTierRequired >= 0 && row->nestTierRequired > host_.nestTier() + 1) return false;
  if (row->parrotReqwibRequired >= 0 && row->parrotReqwibRequired > host_.parrotReqwibCount()) return false;
  return parentsSatisfied(id, true);
}

// Visibility is looser than isSunflowerUpgradeUnlocked: a node one evolution ahead is already
// shown, and one owned, connected parent is enough even where the purchase needs several. With
// evolutionRequired 3, it is hidden at count 1 and can show at 2, but unlocks only at 3.
bool UpgradeManager::isSunflowerUpgradeVisible(std::string_view id) const {
  const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
  if (!row) return false;
  if (!row->parent) return true;
  const double evolution = host_.evolutionCount();
  if (row->evolutionRequired >= 0 && row->evolutionRequired > evolution + 1) return false;
  const std::vector<std::string>& parents = getSunflowerParentIds(id);
  auto someParentConnected = [&] {
    if (parents.empty()) return true;
    for (const std::string& parent : parents)
      if (hasSunflowerUpgrade(parent) && isChainConnected(parent)) return true;
    return false;
  };
  if (row->evolutionRequired >= 0 && row->evolutionRequired == evolution + 1) return someParentConnected();
  if (hasSunflowerUpgrade(id)) return isChainConnected(id);
  return someParentConnected();
}

// Keys paid from the host's currencies. A resource missing from this list would be taken by `pay`
// for a fish id.
bool UpgradeManager::isResourceKey(std::string_view key) {
  for (const char* resource :
       {"popcorn", "goldenPopcorn", "echoPopcorn", "goldenFeathers", "sunflowerSeeds", "monetariaMoneta", "bruteOre"})
    if (key == resource) return true;
  return false;
}

SunflowerPrice UpgradeManager::sunflowerPrice(const SunflowerUpgradeRow& row) const {
  const double level = getSunflowerLevel(row.id);
  SunflowerPrice price{flooredPower(row.cost, row.costMultiplier, level), row.costCurrency};
  // The abyssal forge's price triples a level up to the 200th, then grows by 2.85.
  if (row.id == std::string_view("d_mine_abyssal_forge") && level > 200)
    price.cost = (flooredPower(row.cost, row.costMultiplier, 200) * Decimal(2.85).pow(level - 200)).floor();
  // Popcorn becomes the price only when echo popcorn is short of the row's cost and the popcorn
  // price can be met; short of both, the listed price stays.
  if (row.id == kMilestones && host_.currency("echoPopcorn") < Decimal(row.cost) &&
      host_.currency("popcorn") >= kMilestonesPopcornPrice)
    price = {kMilestonesPopcornPrice, "popcorn"};
  return price;
}

// Takes the price from whichever store the currency key belongs to and returns whether it was
// paid. Keys matching no other case are treated as fish species.
bool UpgradeManager::pay(const SunflowerPrice& price, bool silent) {
  const std::string& currency = price.currency;
  bool paid = false;
  if (currency == "totalFishCaught") {
    // The total catch is a threshold to reach; nothing is deducted.
    paid = Decimal(host_.totalFishCaught()) >= price.cost;
  } else if (currency == "archivist_book") {
    // One book is taken whatever the price says, and a shortage has its own message, hence the
    // early returns.
    if (host_.itemCount(currency) >= 1 && host_.consumeItem(currency, 1)) return true;
    if (!silent) host_.floatText("currencySources.archivistBook", "", "#ff597d");
    return false;
  } else if (currency == "strange_key" || currency == "gold_ore" || currency == "spirit_trash") {
    // Items are counted in whole pieces, at least one, so a price of 0.5 still takes 1.
    const double n = std::max(1.0, price.cost.floor().toNumber());
    paid = host_.itemCount(currency) >= n && host_.consumeItem(currency, n);
  } else if (isResourceKey(currency)) {
    const Decimal held = host_.currency(currency);
    paid = held >= price.cost;
    if (paid && !(currency == kSeeds && hasSunflowerUpgrade(kFreeSeeds)))
      host_.setCurrency(currency, Decimal::max(Decimal(0), held - price.cost));
  } else {
    const double n = price.cost.toNumber();
    paid = host_.fishCount(currency) >= n && host_.consumeFish(currency, n);
  }
  if (!paid && !silent) host_.floatText("messages.notEnough", "", "");
  return paid;
}

bool UpgradeManager::purchaseSunflowerUpgrade(std::string_view id, bool silent) {
  const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
  if (!row) return false;
  const SunflowerPrice price = sunflowerPrice(*row);
  const double level = getSunflowerUpgradeLevel(id);
  if (level >= row->maxLevel) {
    if (silent) return false;
    // Clicking this node at its maximum works as a switch for the drain. It still returns false,
    // because no level was bought.
    if (id == "d_sparrow_drain_power") {
      host_.toggleSparrowDrain();
    } else {
      host_.floatText("messages.alreadyOwned", "", "");
    }
    return false;
  }
  // The direct parent check matters for d_unlock_archivist_tree, which counts as unlocked once
  // owned without looking at its parents; for other nodes the second check already covers it.
  if (!parentsSatisfied(id, false) || !isSunflowerUpgradeUnlocked(id)) {
    if (!silent) host_.floatText("ui.locked", "", "");
    return false;
  }
  // Payment is the last check because it spends: a refusal after it would lose the price. The
  // level is raised before onSunflowerPurchased so that its side effects can see the new one.
  if (!pay(price, silent)) return false;
  host_.setSunflowerLevel(id, level + 1);
  host_.onSunflowerPurchased(id, silent);
  if (!silent) {
    host_.playClick();
    host_.floatText("misc.upgradeUnlocked", id, "");
  }
  host_.refreshCurrencyHud();
  host_.refreshShop();
  if (silent) {
    host_.requestSave();
  } else {
    host_.saveNow();
  }
  return true;
}

}  // namespace qwib
