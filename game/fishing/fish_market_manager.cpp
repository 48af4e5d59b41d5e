/*
 * Runs the contract market on a JSON record that the host hands over anew at each call, so this
 * class holds no market state of its own. sync is the periodic entry point: it stamps the unlock
 * time, rolls the board over when the cycle changes and sweeps out expired bonuses. A contract
 * moves from the offers list to the accepted list, and a claim turns it into reputation and a
 * timed bonus, paid for with fish from the inventory. Reads go through tolerant helpers that treat
 * malformed fields as zero or empty. Actions answer with a success flag and a message key, and a
 * successful one requests a save.
 */
#include "game/fishing/fish_market_manager.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "game/data/fish_ids.h"
#include "game/fishing/aquarium_state.h"
#include "game/fishing/fish_catalogue.h"

namespace qwib {
namespace {

// Points threshold that grantRerollsForPointsMilestone watches for being crossed.
constexpr double kRerollMilestonePoints = 900;
// A save whose older milestone count is above this, so 7 or more, gets no rerolls from the points
// milestone.
constexpr double kLegacyRerollMilestoneCount = 6;

// A missing, non-numeric or non-finite field reads as 0, so 0 also stands for "never set"; the
// unlock and seed checks lean on that.
double marketNumber(const Json& market, const char* key) {
  auto it = market.find(key);
  if (it == market.end() || !it->is_number()) return 0;
  const double v = it->get<double>();
  return std::isfinite(v) ? v : 0;
}

// Repairs as it reads: an absent or wrongly typed field becomes an empty array in the record
// itself. The reference points into the record, so edits through it are edits of the market.
Json& marketList(Json& market, const char* key) {
  Json& list = market[key];
  if (!list.is_array()) list = Json::array();
  return list;
}

std::string contractIdOf(const Json& c) {
  if (!c.is_object()) return {};
  auto it = c.find("id");
  return it != c.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Builds typed copies of the stored contracts; entries the reader rejects are left out, so the
// result can be shorter than the stored list.
std::vector<FishContract> typedContracts(const Json& market, const char* key, bool accepted, double now) {
  std::vector<FishContract> out;
  auto it = market.find(key);
  if (it == market.end() || !it->is_array()) return out;
  int slot = 0;
  // The slot number advances for rejected entries too, so it stays equal to the position in the
  // stored array.
  for (const Json& c : *it)
    if (auto typed = readFishContract(c, slot++, accepted, now)) {
      // The stored id wins over the reader's, because accept, abandon and claim look contracts up
      // in the raw record by that id.
      typed->id = contractIdOf(c).empty() ? typed->id : contractIdOf(c);
      out.push_back(std::move(*typed));
    }
  return out;
}

// Normal and shiny fish are separate inventory entries, so counts, locks and consumption must all
// go through this id.
std::string variantId(const FishContractRequirement& r) {
  return r.shiny ? toShinyFishId(r.fishId) : r.fishId;
}

double buffValue(const Json& entry) {
  if (!entry.is_object()) return 0;
  auto it = entry.find("value");
  return it != entry.end() && it->is_number() && std::isfinite(it->get<double>()) ? it->get<double>() : 0;
}

// A malformed entry gets expiry 0, which puts it in the past for the sweep and for the bonus sums.
double buffExpiry(const Json& entry) {
  if (!entry.is_object()) return 0;
  auto it = entry.find("expiresAt");
  return it != entry.end() && it->is_number() && std::isfinite(it->get<double>()) ? it->get<double>() : 0;
}

std::string buffSource(const Json& entry) {
  if (!entry.is_object()) return {};
  auto it = entry.find("sourceContractId");
  return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Drops each copy of the id and keeps the other entries in order. Abandon and claim call it so
// that no pin outlives its contract.
void erasePin(Json& market, std::string_view id) {
  Json& pins = marketList(market, "pinnedContractIds");
  Json kept = Json::array();
  for (const Json& p : pins)
    if (!(p.is_string() && p.get<std::string>() == id)) kept.push_back(p);
  pins = std::move(kept);
}

FishMarketResult marketRefusal(const char* key) { return {false, key}; }
FishMarketResult marketSuccess(const char* key) { return {true, key}; }

}  // namespace

FishMarketManager::FishMarketManager(FishMarketHost host) : host_(std::move(host)) {}

// Const, yet it may write: a record that is not an object is replaced by the default state. The
// host's market callback is called without a test, so it must be set.
Json& FishMarketManager::market() const {
  Json& m = host_.market();
  if (!m.is_object()) m = createDefaultMarketState();
  return m;
}

// Without a clock the time is 0, and bonuses with a positive expiry then count as running.
double FishMarketManager::now() const { return host_.nowMs ? host_.nowMs() : 0; }

const Json& FishMarketManager::getState() const { return market(); }

// Once an unlock time is stored the milestone is no longer asked, so the market stays open even if
// the milestone later reads as unreached.
bool FishMarketManager::isUnlocked() const {
  if (marketNumber(market(), "unlockedAt") > 0) return true;
  return host_.fishMarketMilestoneReached && host_.fishMarketMilestoneReached();
}

// Silent skips only the save request; the currency display is refreshed either way. Accept and
// claim sync silently and request the save themselves when they succeed.
void FishMarketManager::changed(bool silent) {
  if (!silent && host_.requestSave) host_.requestSave();
  if (host_.refreshCurrencyHud) host_.refreshCurrencyHud();
}

// Does nothing while the market is locked. Returns whether the record changed.
bool FishMarketManager::sync(bool silent) {
  if (!isUnlocked()) return false;
  Json& m = market();
  bool change = false;
  if (!(marketNumber(m, "unlockedAt") > 0)) {
    m["unlockedAt"] = now();
    change = true;
  }
  // Two separate tests rather than one || expression: short-circuiting would skip the bonus sweep
  // whenever the board had just been refreshed.
  if (refreshBoardIfNeeded()) change = true;
  if (dropExpiredBuffs()) change = true;
  if (change) changed(silent);
  return change;
}

// Species that contracts may ask for: discovered or currently held, mythic ones excluded. Walking
// the catalogue instead of the set gives a fixed order and ignores ids the catalogue lacks. The
// shiny pool also holds plain species ids; only the inventory lookup uses the shiny id.
std::vector<std::string> FishMarketManager::pool(bool shiny) const {
  std::unordered_set<std::string> discovered;
  if (host_.discoveredFish)
    for (std::string& id : host_.discoveredFish(shiny)) discovered.insert(std::move(id));
  std::vector<std::string> out;
  for (const FishSpecies& s : FISH_CATALOGUE) {
    if (s.rarity == FishRarity::mythic) continue;
    const std::string id = s.id;
    const bool held = host_.inventoryCount && host_.inventoryCount(shiny ? toShinyFishId(id) : id) > 0;
    if (held || discovered.count(id)) out.push_back(id);
  }
  return out;
}

// Replaces the whole offers list and leaves accepted contracts alone. The cycle and reroll index
// are read from the record, so callers must store the new values before calling.
void FishMarketManager::generateOffers() {
  Json& m = market();
  FishMarketBoardInputs in;
  in.cycle = marketNumber(m, "dailyCycle");
  // Capped before the cast, since converting a double too large for an int is undefined behaviour.
  in.rerollIndex = static_cast<int>(std::min(1e6, marketNumber(m, "rerollIndex")));
  in.resonancePoints = host_.resonancePoints ? host_.resonancePoints() : 0;
  in.rank = getContractReputationLevel();
  in.normalPool = pool(false);
  in.shinyPool = pool(true);
  const FishMarketBoard board = generateFishMarketBoard(in);
  Json offers = Json::array();
  for (const auto& c : board.offers) offers.push_back(toJson(c));
  m["contractOffers"] = std::move(offers);
  m["dailySeed"] = static_cast<double>(board.seed);
}

// Default window is the calendar day: at 2.5 days the cycle is 2, running from day 2 to day 3.
// Returns true when the board or only its times changed.
bool FishMarketManager::refreshBoardIfNeeded() {
  Json& m = market();
  const double t = now();
  double cycle = std::floor(t / FISH_MARKET_DAY_MS);
  double last = cycle * FISH_MARKET_DAY_MS;
  double next = (cycle + 1) * FISH_MARKET_DAY_MS;
  // A quest board window that has a start and still lies ahead replaces the day. The cycle comes
  // from its start, so with a window from day 2.25 to 3.25 it is still 2 at day 3.1, and the
  // offers do not roll over at midnight.
  if (host_.questBoardWindow)
    if (auto window = host_.questBoardWindow(); window && window->first > 0 && window->second > t) {
      cycle = std::floor(window->first / FISH_MARKET_DAY_MS);
      last = window->first;
      next = window->second;
    }
  const bool noOffers = marketList(m, "contractOffers").empty();
  const bool noAccepted = marketList(m, "acceptedContracts").empty();
  const bool legacyOffers = !marketList(m, "parrotOffers").empty();
  const bool noSeed = marketNumber(m, "dailySeed") == 0;
  // Any difference in cycle rolls the board, a step backwards included. An empty board within the
  // same cycle is refilled only when nothing is accepted and it was never seeded or still carries
  // old parrot offers; a board the player has emptied by accepting stays empty.
  if (cycle != marketNumber(m, "dailyCycle") || (noOffers && noAccepted && (noSeed || legacyOffers))) {
    m["dailyCycle"] = cycle;
    m["rerollIndex"] = 0;
    m["lastRefreshAt"] = last;
    m["nextRefreshAt"] = next;
    const bool rerolls = host_.rerollMilestoneReached && host_.rerollMilestoneReached();
    // Set, not added to: rerolls unused in the last cycle do not carry over.
    m["rerollsRemaining"] = rerolls ? FISH_MARKET_REROLLS_PER_CYCLE : 0;
    m["parrotOffers"] = Json::array();
    generateOffers();
    return true;
  }
  // Same cycle but a shifted window: only the timer moves, while offers and rerolls stay as they
  // are.
  if (marketNumber(m, "lastRefreshAt") != last || marketNumber(m, "nextRefreshAt") != next) {
    m["lastRefreshAt"] = last;
    m["nextRefreshAt"] = next;
    return true;
  }
  return false;
}

// The two maps differ in shape: parrot bonuses hold one entry per type, contract bonuses a list
// per type. An entry whose expiry equals the current time is already over, matching the strict
// comparison used when bonuses are read.
bool FishMarketManager::dropExpiredBuffs() {
  Json& m = market();
  const double t = now();
  bool change = false;
  bool expedition = false;
  Json& parrot = m["activeParrotBuffs"];
  if (!parrot.is_object()) parrot = Json::object();
  for (auto it = parrot.begin(); it != parrot.end();) {
    if (buffExpiry(*it) <= t) {
      const FishMarketBuffType* type = findFishMarketBuffType(it.key());
      expedition = expedition || (type && type->expedition);
      // erase returns the next element, so the iterator is advanced only in the other branch.
      it = parrot.erase(it);
      change = true;
    } else {
      ++it;
    }
  }
  Json& contract = m["activeContractBuffs"];
  if (!contract.is_object()) contract = Json::object();
  for (auto it = contract.begin(); it != contract.end();) {
    const FishMarketBuffType* type = findFishMarketBuffType(it.key());
    Json kept = Json::array();
    bool dropped = false;
    if (it->is_array())
      for (const Json& b : *it) {
        if (buffExpiry(b) > t) kept.push_back(b);
        else dropped = true;
      }
    if (dropped) {
      change = true;
      expedition = expedition || (type && type->expedition);
    }
    // Types with nothing left lose their key. Removing a list that was already empty or not an
    // array does not count as a change.
    if (kept.empty()) {
      it = contract.erase(it);
    } else {
      *it = std::move(kept);
      ++it;
    }
  }
  // Called once, after both maps are swept, so the recomputation sees the final record.
  if (expedition && host_.refreshParrotBonuses) host_.refreshParrotBonuses();
  return change;
}

// Spends one reroll. Raising the index gives the generator a new input within the same cycle: with
// 2 left at index 0, the record goes to 1 left at index 1 before the offers are drawn again.
FishMarketResult FishMarketManager::forceRefresh() {
  Json& m = market();
  const double left = marketNumber(m, "rerollsRemaining");
  if (!(left > 0)) return marketRefusal("fishMarket.messages.noRerolls");
  m["rerollsRemaining"] = left - 1;
  m["rerollIndex"] = marketNumber(m, "rerollIndex") + 1;
  generateOffers();
  changed(false);
  return marketSuccess("fishMarket.messages.contractsRerolled");
}

// Never negative; 0 once the time has passed or when none is stored.
double FishMarketManager::getTimeUntilRefresh() const {
  return std::max(0.0, marketNumber(market(), "nextRefreshAt") - now());
}

// The rank is derived from the stored experience on each call, so there is no second value to keep
// in step.
int FishMarketManager::getContractReputationLevel() const {
  return contractReputationRank(marketNumber(market(), "contractReputationXp"));
}

ContractReputationProgress FishMarketManager::getContractReputationProgress() const {
  return contractReputationProgress(marketNumber(market(), "contractReputationXp"));
}

// One limit with two uses: how many contracts may be accepted, and in claimContract how many
// contract bonuses may run at once.
int FishMarketManager::getContractAcceptedSlotLimit() const { return contractSlotLimit(getContractReputationLevel()); }

int FishMarketManager::getActiveContractBuffCount() const { return static_cast<int>(activeContractBuffs().size()); }

double FishMarketManager::getContractAcceptCooldownRemaining() const {
  return std::max(0.0, marketNumber(market(), "contractAcceptCooldownUntil") - now());
}

// Locked fish count as none, so a lock also blocks the claim. A stock of 3.7 counts as 3; negative
// or non-finite counts give 0.
double FishMarketManager::getAvailableFishCountForRequirement(const FishContractRequirement& r) const {
  if (isRequirementLocked(r) || !host_.inventoryCount) return 0;
  const double n = host_.inventoryCount(variantId(r));
  return std::isfinite(n) && n > 0 ? std::floor(n) : 0;
}

bool FishMarketManager::isRequirementLocked(const FishContractRequirement& r) const {
  return host_.inventoryLocked && host_.inventoryLocked(variantId(r));
}

// One result per requirement, in the order given.
std::vector<FishMarketRequirementAvailability> FishMarketManager::getRequirementAvailability(
    const std::vector<FishContractRequirement>& list) const {
  std::vector<FishMarketRequirementAvailability> out;
  for (const auto& r : list) out.push_back({getAvailableFishCountForRequirement(r), isRequirementLocked(r)});
  return out;
}

// Looks at the fish only. claimContract can still refuse because of the bonus limit.
bool FishMarketManager::canClaimContract(std::string_view id) const {
  for (const auto& c : acceptedContracts()) {
    if (c.id != id) continue;
    for (const auto& r : c.requirements)
      if (getAvailableFishCountForRequirement(r) < r.count) return false;
    return true;
  }
  return false;
}

bool FishMarketManager::isContractPinned(std::string_view id) const {
  const Json& m = market();
  auto it = m.find("pinnedContractIds");
  if (it == m.end() || !it->is_array()) return false;
  for (const Json& p : *it)
    if (p.is_string() && p.get<std::string>() == id) return true;
  return false;
}

// Pinning needs an accepted contract, while unpinning works for any pinned id. The return value is
// the pin state afterwards, not whether something changed.
bool FishMarketManager::togglePinnedContract(std::string_view id) {
  Json& m = market();
  bool accepted = false;
  for (const Json& c : marketList(m, "acceptedContracts"))
    if (contractIdOf(c) == id) accepted = true;
  if (isContractPinned(id)) {
    erasePin(m, id);
  } else {
    if (!accepted) return false;
    marketList(m, "pinnedContractIds").push_back(std::string(id));
  }
  changed(false);
  return isContractPinned(id);
}

// Views follow the order of pinning; pins without an accepted contract are skipped but stay in the
// record.
std::vector<FishMarketPinnedView> FishMarketManager::getPinnedContractViews() const {
  std::vector<FishMarketPinnedView> out;
  const std::vector<FishContract> accepted = acceptedContracts();
  const Json& m = market();
  auto pins = m.find("pinnedContractIds");
  if (pins == m.end() || !pins->is_array()) return out;
  for (const Json& p : *pins) {
    if (!p.is_string()) continue;
    for (const auto& c : accepted) {
      if (c.id != p.get<std::string>()) continue;
      FishMarketPinnedView view;
      view.contract = c;
      double have = 0, need = 0;
      for (const auto& r : c.requirements) {
        const double owned = getAvailableFishCountForRequirement(r);
        view.requirements.push_back({r, owned, owned >= r.count, isRequirementLocked(r)});
        // Surplus of one fish must not cover for another: needing 5 and 3 while owning 9 and 0
        // gives 5/8, not 9/8.
        have += std::min(owned, r.count);
        need += r.count;
      }
      view.progress = need > 0 ? have / need : 0;
      out.push_back(std::move(view));
      break;
    }
  }
  return out;
}

// Syncs first, so an offer from a past cycle is already gone and the lookup ends in the expired
// message. Cooldown, slots and duplicates are checked before anything moves.
FishMarketResult FishMarketManager::acceptContract(std::string_view id) {
  sync(true);
  Json& m = market();
  if (getContractAcceptCooldownRemaining() > 0) return marketRefusal("fishMarket.messages.acceptCooldown");
  Json& accepted = marketList(m, "acceptedContracts");
  // Counts raw entries, so a stored contract that cannot be read still takes a slot.
  if (static_cast<int>(accepted.size()) >= getContractAcceptedSlotLimit()) return marketRefusal("fishMarket.messages.noSlots");
  for (const Json& c : accepted)
    if (contractIdOf(c) == id) return marketRefusal("fishMarket.messages.alreadyAccepted");
  Json& offers = marketList(m, "contractOffers");
  for (auto it = offers.begin(); it != offers.end(); ++it) {
    if (contractIdOf(*it) != id) continue;
    // Copied before the erase, which destroys the element the iterator refers to.
    Json contract = *it;
    contract["acceptedAt"] = now();
    offers.erase(it);
    accepted.push_back(std::move(contract));
    changed(false);
    return marketSuccess("fishMarket.messages.contractAccepted");
  }
  return marketRefusal("fishMarket.messages.contractExpired");
}

// The contract does not return to the board, and the cooldown that starts here holds up the next
// accept. An unknown id starts no cooldown.
FishMarketResult FishMarketManager::abandonContract(std::string_view id) {
  Json& m = market();
  Json& accepted = marketList(m, "acceptedContracts");
  for (auto it = accepted.begin(); it != accepted.end(); ++it) {
    if (contractIdOf(*it) != id) continue;
    accepted.erase(it);
    erasePin(m, id);
    m["contractAcceptCooldownUntil"] = now() + FISH_MARKET_ABANDON_COOLDOWN_MS;
    changed(false);
    return marketSuccess("fishMarket.messages.contractAbandoned");
  }
  return marketRefusal("fishMarket.messages.contractExpired");
}

// Past the opening sync, all refusals come before the first change, so a refused claim costs
// neither fish nor a running bonus.
FishMarketResult FishMarketManager::claimContract(std::string_view id, const std::optional<FishMarketBuffRef>& replace) {
  sync(true);
  Json& m = market();
  const std::vector<FishContract> accepted = acceptedContracts();
  // Points into the local typed list, not the record, so it stays valid while the record's lists
  // are edited below.
  const FishContract* contract = nullptr;
  for (const auto& c : accepted)
    if (c.id == id) contract = &c;
  if (!contract) return marketRefusal("fishMarket.messages.contractExpired");

  const std::vector<FishMarketBuffRef> running = activeContractBuffs();
  const int limit = getContractAcceptedSlotLimit();
  bool replacing = false;
  // With a limit of 3: at 2 running the bonus is simply added and any replacement choice is
  // ignored; at 3 a choice is required; at 4 the claim is refused even with one, as swapping one
  // for one would still leave 4.
  if (static_cast<int>(running.size()) >= limit) {
    if (!replace || static_cast<int>(running.size()) > limit) return marketRefusal("fishMarket.messages.bonusLimit");
    bool found = false;
    // The choice was made earlier, so type, source and expiry must all match a bonus that is still
    // running.
    for (const auto& b : running)
      found = found || (b.buffType == replace->buffType && b.sourceContractId == replace->sourceContractId &&
                        b.expiresAt == replace->expiresAt);
    if (!found) return marketRefusal("fishMarket.messages.bonusesChanged");
    replacing = true;
  }
  for (const auto& r : contract->requirements)
    if (getAvailableFishCountForRequirement(r) < r.count) return marketRefusal("fishMarket.messages.missingFish");

  const double t = now();
  Json& buffs = m["activeContractBuffs"];
  bool expeditionTouched = false;
  if (replacing) {
    Json& list = buffs[replace->buffType];
    Json kept = Json::array();
    bool removed = false;
    for (const Json& b : list) {
      // Removes a single match, so an identical twin survives and exactly one place is freed.
      if (!removed && buffSource(b) == replace->sourceContractId && buffExpiry(b) == replace->expiresAt) {
        removed = true;
        continue;
      }
      kept.push_back(b);
    }
    // Erasing the key destroys what list refers to; it must not be touched after that.
    if (kept.empty()) buffs.erase(replace->buffType);
    else list = std::move(kept);
    const FishMarketBuffType* type = findFishMarketBuffType(replace->buffType);
    expeditionTouched = type && type->expedition;
  }
  if (host_.consumeInventory)
    for (const auto& r : contract->requirements) host_.consumeInventory(variantId(r), r.count);
  // Extra reputation may raise the rank and with it the limit, but this claim was already judged
  // by the old one.
  m["contractReputationXp"] = marketNumber(m, "contractReputationXp") + contract->reward.reputation;

  // Running bonuses of the same type are kept beside the new one, so they add up, each with its
  // own expiry.
  Json& list = buffs[contract->reward.buffType];
  Json kept = Json::array();
  if (list.is_array())
    for (const Json& b : list)
      if (buffExpiry(b) > t) kept.push_back(b);
  Json buff = Json::object();
  buff["value"] = contract->reward.value;
  // Time runs from the claim, not from when the contract was accepted.
  buff["expiresAt"] = t + contract->reward.durationMs;
  buff["sourceContractId"] = contract->id;
  buff["rarity"] = contract->reward.rarity;
  kept.push_back(std::move(buff));
  list = std::move(kept);
  const FishMarketBuffType* type = findFishMarketBuffType(contract->reward.buffType);
  if (type && type->expedition) expeditionTouched = true;

  const std::string claimed = contract->id;
  Json& acceptedList = marketList(m, "acceptedContracts");
  for (auto it = acceptedList.begin(); it != acceptedList.end(); ++it)
    if (contractIdOf(*it) == claimed) {
      acceptedList.erase(it);
      break;
    }
  erasePin(m, claimed);
  // Waits until both the removal and the addition are in the record.
  if (expeditionTouched && host_.refreshParrotBonuses) host_.refreshParrotBonuses();
  changed(false);
  return marketSuccess("fishMarket.messages.contractComplete");
}

// Checks the expiry itself, so a bonus that has run out reads 0 even before a sync removes it.
double FishMarketManager::getActiveParrotBuffBonus(std::string_view type) const {
  const Json& m = market();
  auto buffs = m.find("activeParrotBuffs");
  if (buffs == m.end() || !buffs->is_object()) return 0;
  auto it = buffs->find(std::string(type));
  if (it == buffs->end() || buffExpiry(*it) <= now()) return 0;
  return buffValue(*it);
}

// Adds up the running entries, counting negative values as 0: 5 and 3 running plus an expired 4
// give 8.
double FishMarketManager::getActiveContractBuffBonus(std::string_view type) const {
  double sum = 0;
  const double t = now();
  const Json& m = market();
  auto buffs = m.find("activeContractBuffs");
  if (buffs == m.end() || !buffs->is_object()) return 0;
  auto it = buffs->find(std::string(type));
  if (it == buffs->end() || !it->is_array()) return 0;
  for (const Json& b : *it)
    if (buffExpiry(b) > t) sum += std::max(0.0, buffValue(b));
  return sum;
}

// Gives 0 for expedition types and for types the table does not know.
double FishMarketManager::getActiveContractFishingBuffBonus(std::string_view type) const {
  const FishMarketBuffType* t = findFishMarketBuffType(type);
  return t && !t->expedition ? getActiveContractBuffBonus(type) : 0;
}

// The larger source wins; they do not stack. A parrot bonus of 10 against contract bonuses of 4
// and 3 gives 10.
double FishMarketManager::getExpeditionBuffBonus(std::string_view type) const {
  return std::max(getActiveParrotBuffBonus(type), getActiveContractBuffBonus(type));
}

// Pays only on the step across the threshold: 850 to 920 qualifies, 900 to 950 does not. Returns
// how many rerolls were actually gained.
double FishMarketManager::grantRerollsForPointsMilestone(double before, double after) {
  if (host_.legacyMilestoneCount)
    if (auto count = host_.legacyMilestoneCount(); count && *count > kLegacyRerollMilestoneCount) return 0;
  if (!(before < kRerollMilestonePoints && after >= kRerollMilestonePoints)) return 0;
  Json& m = market();
  const double current = marketNumber(m, "rerollsRemaining");
  // Tops up to the cycle's amount instead of adding to it, so a player who already has that many
  // gains nothing and no save is requested.
  const double granted = std::max<double>(current, FISH_MARKET_REROLLS_PER_CYCLE);
  if (granted == current) return 0;
  m["rerollsRemaining"] = granted;
  changed(false);
  return granted - current;
}

std::vector<FishContract> FishMarketManager::offers() const {
  return typedContracts(market(), "contractOffers", false, now());
}

std::vector<FishContract> FishMarketManager::acceptedContracts() const {
  return typedContracts(market(), "acceptedContracts", true, now());
}

// Walks the type table, not the record, so the order is fixed and stored types missing from the
// table do not count towards the limit in claimContract.
std::vector<FishMarketBuffRef> FishMarketManager::activeContractBuffs() const {
  std::vector<FishMarketBuffRef> out;
  const double t = now();
  const Json& m = market();
  auto buffs = m.find("activeContractBuffs");
  if (buffs == m.end() || !buffs->is_object()) return out;
  for (const auto& type : FISH_MARKET_BUFF_TYPES) {
    auto it = buffs->find(type.id);
    if (it == buffs->end() || !it->is_array()) continue;
    for (const Json& b : *it)
      if (buffExpiry(b) > t) out.push_back({type.id, buffSource(b), buffExpiry(b)});
  }
  return out;
}

// Totals across accepted contracts: 3 of a fish in one and 2 in another give a single entry of 5.
// Shiny and normal stay apart, and entries keep the order of first appearance.
std::vector<std::pair<std::string, double>> FishMarketManager::acceptedRequiredFish() const {
  std::vector<std::pair<std::string, double>> out;
  for (const auto& c : acceptedContracts())
    for (const auto& r : c.requirements) {
      const std::string id = variantId(r);
      auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == id; });
      if (it == out.end()) out.push_back({id, r.count});
      else it->second += r.count;
    }
  return out;
}

}  // namespace qwib
