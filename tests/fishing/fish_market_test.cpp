// The fish market: the seeded board, ranks and formulas, contracts accepted, abandoned and
// claimed, and the load repair of the market record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <string>

#include "game/data/fish_ids.h"
#include "game/fishing/aquarium_state.h"
#include "game/fishing/fish_catalogue.h"
#include "game/fishing/fish_market_manager.h"

namespace qwib {
namespace {

constexpr double kMarketDayMs = FISH_MARKET_DAY_MS;
constexpr double kMarketTestHour = 60.0 * 60 * 1000;

// Takes the first n species of a rarity in catalogue order, or fewer if the catalogue runs out, so
// the pools are the same on every run.
std::vector<std::string> speciesOf(FishRarity rarity, size_t n) {
  std::vector<std::string> out;
  for (const FishSpecies& s : FISH_CATALOGUE)
    if (s.rarity == rarity && out.size() < n) out.push_back(s.id);
  return out;
}

// Up to six species from each of five rarities, at most 30. Mythic is left out, so boards built
// from this pool have no mythic fish to ask for.
std::vector<std::string> mixedPool() {
  std::vector<std::string> out;
  for (FishRarity r : {FishRarity::common, FishRarity::uncommon, FishRarity::rare, FishRarity::epic,
                       FishRarity::legendary})
    for (auto& id : speciesOf(r, 6)) out.push_back(id);
  return out;
}

// The fish pools are fixed and only cycle, rank, points and reroll vary, so a difference between
// two boards comes from those four. Just three common species can be asked for as shiny.
FishMarketBoardInputs boardInputs(double cycle, int rank, double points = 0, int reroll = 0) {
  FishMarketBoardInputs in;
  in.cycle = cycle;
  in.rank = rank;
  in.resonancePoints = points;
  in.rerollIndex = reroll;
  in.normalPool = mixedPool();
  in.shinyPool = speciesOf(FishRarity::common, 3);
  return in;
}

Json boardJson(const FishMarketBoard& b) {
  Json out = Json::array();
  for (const auto& c : b.offers) out.push_back(toJson(c));
  return out;
}

TEST(FishMarketBoard, SameInputsSameBoardAndPointsChangeTheSeed) {
  // The multiplier is applied to cycle + 1, so cycle 0 gives 2654435761 x 1 + 789882 = 2655225643,
  // which fits in 32 bits. The next case doesn't fit and wraps.
  EXPECT_EQ(fishMarketBoardSeed(0, 0, 0), 2655225643u);
  // 2654435761 * 20001 + 101 * 700 + 9973 * 2 + 789882, modulo 2^32.
  EXPECT_EQ(fishMarketBoardSeed(20000, 700, 2), static_cast<uint32_t>(2654435761ull * 20001 + 70700 + 19946 + 789882));
  for (double cycle : {0.0, 1.0, 20437.0}) {
    const FishMarketBoard a = generateFishMarketBoard(boardInputs(cycle, 5, 700));
    const FishMarketBoard b = generateFishMarketBoard(boardInputs(cycle, 5, 700));
    EXPECT_EQ(boardJson(a), boardJson(b));
    EXPECT_EQ(a.offers.size(), 3u);
    // One point more shifts the seed by 101, and one reroll by 9973. Both must give other
    // contracts, not just another seed.
    const FishMarketBoard housed = generateFishMarketBoard(boardInputs(cycle, 5, 701));
    EXPECT_NE(housed.seed, a.seed);
    EXPECT_NE(boardJson(housed), boardJson(a));
    EXPECT_NE(boardJson(generateFishMarketBoard(boardInputs(cycle, 5, 700, 1))), boardJson(a));
  }
}

TEST(FishMarketBoard, RankGuaranteesHoldOverManyCycles) {
  int epicAtSeven = 0;
  for (int cycle = 0; cycle < 400; ++cycle) {
    auto best = [&](int rank) {
      int top = 0;
      for (const auto& c : generateFishMarketBoard(boardInputs(cycle, rank)).offers)
        top = std::max(top, *fishMarketRarityIndex(c.reward.rarity));
      return top;
    };
    // Rank 1 stays at index 1 (uncommon) or lower, while ranks 4 and 7 hold at least one offer of
    // index 2 (rare) or higher.
    EXPECT_LE(best(1), 1) << cycle;
    EXPECT_GE(best(4), 2) << cycle;
    EXPECT_GE(best(7), 2) << cycle;
    if (best(7) >= 3) ++epicAtSeven;
  }
  // The same inputs give the same boards, so this count over 400 fixed cycles comes out alike on
  // every run and can't fail by chance.
  EXPECT_GT(epicAtSeven, 100);
}

TEST(FishMarketBoard, OffersFollowTheRequirementRules) {
  const std::map<std::string, std::pair<size_t, size_t>> species = {
      {"common", {1, 1}}, {"uncommon", {1, 2}}, {"rare", {2, 3}}, {"epic", {2, 3}}, {"legendary", {3, 3}}};
  const std::map<std::string, int> maxShiny = {{"common", 1}, {"uncommon", 1}, {"rare", 1}, {"epic", 2}, {"legendary", 2}};
  for (int cycle = 0; cycle < 200; ++cycle) {
    FishMarketBoardInputs in = boardInputs(cycle, 10);
    // Lets each species in the pool be asked for as shiny, which puts the shiny limits above to a
    // harder test than three common fish would.
    in.shinyPool = in.normalPool;
    for (const auto& c : generateFishMarketBoard(in).offers) {
      const auto [lo, hi] = species.at(c.reward.rarity);
      EXPECT_GE(c.requirements.size(), lo);
      EXPECT_LE(c.requirements.size(), hi);
      int shiny = 0;
      for (const auto& r : c.requirements) {
        EXPECT_GE(r.count, 1);
        EXPECT_NE(findFishSpecies(r.fishId)->rarity, FishRarity::mythic);
        shiny += r.shiny;
      }
      EXPECT_LE(shiny, maxShiny.at(c.reward.rarity));
      EXPECT_TRUE(isWellFormedFishContractId(c.id)) << c.id;
      // rfind with position 0 matches only at the start, so this checks the prefix: the cycle,
      // then reroll 0.
      EXPECT_EQ(c.id.rfind("fc_" + std::to_string(cycle) + "_0_", 0), 0u) << c.id;
      const int s = *fishMarketRarityIndex(c.reward.rarity);
      // A reward may fall at most 20% below its rarity's base value; 1e-9 absorbs rounding.
      EXPECT_GE(c.reward.value, FISH_MARKET_RARITY_TABLE[s].baseValue * 0.8 - 1e-9);
      EXPECT_EQ(c.reward.value, std::round(c.reward.value * 1e4) / 1e4);
      EXPECT_EQ(toJson(*readFishContract(toJson(c), 0, false, 0)), toJson(c)) << "a load keeps a board's offer";
    }
  }
}

TEST(FishMarketBoard, NothingDiscoveredGivesAnEmptyBoard) {
  FishMarketBoardInputs in = boardInputs(3, 5);
  // The shiny pool still holds its species, so this also shows that shiny fish alone don't fill a
  // board.
  in.normalPool.clear();
  EXPECT_TRUE(generateFishMarketBoard(in).offers.empty());
}

TEST(FishMarketFormulas, RanksSlotsAndTexts) {
  // Pairs sit on both sides of a threshold, such as 99 and 100 for rank 2 or 649 and 650 for rank
  // 4. Negative and NaN points give rank 1, and rank 10 is the cap.
  const std::pair<double, int> ranks[] = {{-5, 1}, {0, 1}, {99, 1}, {100, 2}, {649, 3}, {650, 4}, {1100, 5},
                                          {6199, 9}, {6200, 10}, {1e12, 10}, {std::nan(""), 1}};
  for (auto [xp, rank] : ranks) EXPECT_EQ(contractReputationRank(xp), rank) << xp;
  const std::pair<int, int> slots[] = {{1, 2}, {2, 2}, {3, 3}, {4, 3}, {5, 4}, {10, 4}};
  for (auto [rank, limit] : slots) EXPECT_EQ(contractSlotLimit(rank), limit) << rank;
  // Rank 2 starts at 100, so 200 being halfway puts rank 3 at 300: (200 - 100) / (300 - 100) =
  // 0.5.
  const ContractReputationProgress p = contractReputationProgress(200);
  EXPECT_EQ(p.level, 2);
  EXPECT_DOUBLE_EQ(p.progress, 0.5);
  EXPECT_FALSE(contractReputationProgress(7000).next.has_value());
  // The value is a bonus on top of 1, and trailing zeros go: 0.5 reads x1.5, and 0.40004 is
  // rounded to x1.4.
  const std::pair<double, const char*> mults[] = {{0.35, "x1.35"}, {0.5, "x1.5"}, {1, "x2"}, {9.5, "x10.5"},
                                                  {0.40004, "x1.4"}, {12, "x13"}};
  for (auto [v, text] : mults) EXPECT_EQ(formatFishMarketMultiplier(v), text) << v;
  // Time is rounded up to whole minutes, so 44 minutes and 1 ms read 45m. After hours, minutes
  // take two digits and are dropped when zero.
  const std::pair<double, const char*> times[] = {
      {3 * kMarketTestHour + 5 * 60000, "3h 05m"}, {4 * kMarketTestHour, "4h"}, {45 * 60000, "45m"}, {44 * 60000 + 1, "45m"}, {0, "0m"}};
  for (auto [ms, text] : times) EXPECT_EQ(formatFishMarketDuration(ms), text) << ms;
}

// A market over an in-memory record and inventory.
struct Market {
  Json record = createDefaultMarketState();
  // Five hours into day 100, so the next change of day is 19 hours off.
  double now = 100 * kMarketDayMs + 5 * kMarketTestHour;
  std::map<std::string, double> inventory;
  std::set<std::string> locked;
  std::vector<std::string> discovered = mixedPool();
  bool unlocked = true;
  int parrotRefreshes = 0;
  // Declared last because host() runs while the Market is being built, and its callbacks hold this
  // and read the members above when called. A test can therefore change now, locked or record
  // between calls, but a Market must not be moved.
  FishMarketManager manager{host()};

  FishMarketHost host() {
    FishMarketHost h;
    h.market = [this]() -> Json& { return record; };
    h.nowMs = [this] { return now; };
    h.fishMarketMilestoneReached = [this] { return unlocked; };
    h.discoveredFish = [this](bool shiny) { return shiny ? std::vector<std::string>() : discovered; };
    h.inventoryCount = [this](std::string_view id) {
      auto it = inventory.find(std::string(id));
      return it == inventory.end() ? 0.0 : it->second;
    };
    h.inventoryLocked = [this](std::string_view id) { return locked.count(std::string(id)) > 0; };
    h.consumeInventory = [this](std::string_view id, double n) {
      if ((inventory[std::string(id)] -= n) <= 0) inventory.erase(std::string(id));
    };
    h.refreshParrotBonuses = [this] { ++parrotRefreshes; };
    return h;
  }
  std::string offerId(size_t i) { return record["contractOffers"][i]["id"].get<std::string>(); }
  // Adds exactly what an accepted contract asks for, under the shiny id where it wants one. A
  // contract that isn't accepted yet adds nothing, so call this after acceptContract.
  void stock(const std::string& id) {
    for (const auto& c : manager.acceptedContracts())
      if (c.id == id)
        for (const auto& r : c.requirements) inventory[r.shiny ? toShinyFishId(r.fishId) : r.fishId] += r.count;
  }
};

TEST(FishMarketManagerTest, SyncUnlocksAndBuildsTheDailyBoard) {
  Market m;
  m.unlocked = false;
  EXPECT_FALSE(m.manager.sync());
  EXPECT_TRUE(m.record["contractOffers"].empty());
  m.unlocked = true;
  EXPECT_TRUE(m.manager.sync());
  EXPECT_EQ(m.record["unlockedAt"], m.now);
  EXPECT_EQ(m.record["dailyCycle"], 100);
  // The refresh falls on the next day boundary, not 24 hours after the sync: from five hours into
  // day 100 it is the start of day 101.
  EXPECT_EQ(m.record["nextRefreshAt"], 101 * kMarketDayMs);
  EXPECT_EQ(m.record["contractOffers"].size(), 3u);
  const Json board = m.record["contractOffers"];
  EXPECT_FALSE(m.manager.sync());
  EXPECT_EQ(m.manager.forceRefresh().message, "fishMarket.messages.noRerolls");
  m.now += kMarketDayMs;
  m.manager.sync();
  EXPECT_NE(m.record["contractOffers"], board);
  m.unlocked = false;
  EXPECT_TRUE(m.manager.isUnlocked());  // unlocking is permanent
}

TEST(FishMarketManagerTest, AcceptAndAbandonRefusalsInOrder) {
  Market m;
  m.manager.sync();
  const std::string a = m.offerId(0), b = m.offerId(1), c = m.offerId(2);
  EXPECT_EQ(m.manager.acceptContract("fc_nothing").message, "fishMarket.messages.contractExpired");
  EXPECT_TRUE(m.manager.acceptContract(a).ok);
  EXPECT_EQ(m.manager.acceptContract(a).message, "fishMarket.messages.alreadyAccepted");
  EXPECT_TRUE(m.manager.acceptContract(b).ok);
  EXPECT_EQ(m.manager.acceptContract(c).message, "fishMarket.messages.noSlots");  // rank 1: two slots
  EXPECT_TRUE(m.manager.togglePinnedContract(b));
  EXPECT_EQ(m.manager.abandonContract("fc_nothing").message, "fishMarket.messages.contractExpired");
  EXPECT_TRUE(m.manager.abandonContract(b).ok);
  EXPECT_FALSE(m.manager.isContractPinned(b));
  // Abandoning b has freed a slot, so only the wait which that started can refuse c now.
  EXPECT_EQ(m.manager.acceptContract(c).message, "fishMarket.messages.acceptCooldown");
  // The wait lasts 3 hours: 1 ms before its end c is still refused, at exactly 3 hours it is
  // accepted.
  m.now += 3 * kMarketTestHour - 1;
  EXPECT_EQ(m.manager.acceptContract(c).message, "fishMarket.messages.acceptCooldown");
  m.now += 1;
  EXPECT_TRUE(m.manager.acceptContract(c).ok);
  EXPECT_EQ(m.record["acceptedContracts"].size(), 2u);
}

TEST(FishMarketManagerTest, ClaimNeedsExactVariantsUnlockedAndPays) {
  Market m;
  m.manager.sync();
  const std::string id = m.offerId(0);
  ASSERT_TRUE(m.manager.acceptContract(id).ok);
  const FishContract contract = m.manager.acceptedContracts()[0];
  const FishContractRequirement& r = contract.requirements[0];
  const std::string other = r.shiny ? r.fishId : toShinyFishId(r.fishId);
  m.inventory[other] = 1e6;  // the other variant never counts
  EXPECT_EQ(m.manager.claimContract(id).message, "fishMarket.messages.missingFish");
  m.stock(id);
  // Enough fish are in stock now, so the lock on one required variant is what refuses the claim.
  m.locked.insert(r.shiny ? toShinyFishId(r.fishId) : r.fishId);
  EXPECT_EQ(m.manager.claimContract(id).message, "fishMarket.messages.missingFish");
  m.locked.clear();
  EXPECT_TRUE(m.manager.canClaimContract(id));
  const FishMarketResult done = m.manager.claimContract(id);
  EXPECT_EQ(done.message, "fishMarket.messages.contractComplete");
  EXPECT_EQ(m.record["contractReputationXp"], contract.reward.reputation);
  EXPECT_TRUE(m.record["acceptedContracts"].empty());
  EXPECT_EQ(m.inventory[other], 1e6);
  EXPECT_NEAR(m.manager.getActiveContractBuffBonus(contract.reward.buffType), contract.reward.value, 1e-12);
  EXPECT_EQ(m.manager.claimContract(id).message, "fishMarket.messages.contractExpired");
  m.now += contract.reward.durationMs;
  EXPECT_EQ(m.manager.getActiveContractBuffBonus(contract.reward.buffType), 0);  // ignored at once
  // sync clears the expired bonus from the record and leaves no empty list behind under its type.
  m.manager.sync();
  EXPECT_TRUE(m.record["activeContractBuffs"].empty());
}

TEST(FishMarketManagerTest, FullBonusesAskForAReplacement) {
  Market m;
  m.record["contractReputationXp"] = 1100;  // rank 5: four slots
  m.manager.sync();
  const double later = m.now + kMarketTestHour;
  for (int i = 0; i < 4; ++i)
    m.record["activeContractBuffs"]["xp_mult"].push_back(
        Json{{"value", 0.1}, {"expiresAt", later + i}, {"sourceContractId", "fc_1_0_" + std::to_string(i) + "_x"}, {"rarity", "common"}});
  const std::string id = m.offerId(0);
  ASSERT_TRUE(m.manager.acceptContract(id).ok);
  m.stock(id);
  EXPECT_EQ(m.manager.claimContract(id).message, "fishMarket.messages.bonusLimit");
  // The source exists, but its expiry is later + 0, not later + 9. A choice that doesn't match a
  // running bonus in full is refused instead of replacing the nearest one.
  EXPECT_EQ(m.manager.claimContract(id, FishMarketBuffRef{"xp_mult", "fc_1_0_0_x", later + 9}).message,
            "fishMarket.messages.bonusesChanged");
  // Neither refusal took the fish or the contract, as the claim now succeeds without restocking.
  // One bonus leaves and one comes, so the count stays 4.
  EXPECT_TRUE(m.manager.claimContract(id, FishMarketBuffRef{"xp_mult", "fc_1_0_2_x", later + 2}).ok);
  EXPECT_EQ(m.manager.getActiveContractBuffCount(), 4);
  for (const auto& b : m.manager.activeContractBuffs()) EXPECT_NE(b.sourceContractId, "fc_1_0_2_x");
}

TEST(FishMarketManagerTest, TheExpeditionReadsTheLargerOfTheLegacyBuffAndTheContractSum) {
  Market m;
  const double later = m.now + kMarketTestHour;
  m.record["activeParrotBuffs"]["expedition_hp_mult"] = Json{{"value", 0.5}, {"expiresAt", later}};
  for (double v : {0.2, 0.25})
    m.record["activeContractBuffs"]["expedition_hp_mult"].push_back(Json{{"value", v}, {"expiresAt", later}});
  m.record["activeContractBuffs"]["xp_mult"].push_back(Json{{"value", 0.3}, {"expiresAt", later}});
  // The contract bonuses add up to 0.2 + 0.25 = 0.45, below the legacy 0.5, so the legacy one
  // counts. Another 0.1 makes 0.55 and the sum wins; the two sources aren't added together.
  EXPECT_DOUBLE_EQ(m.manager.getExpeditionBuffBonus("expedition_hp_mult"), 0.5);
  m.record["activeContractBuffs"]["expedition_hp_mult"].push_back(Json{{"value", 0.1}, {"expiresAt", later}});
  EXPECT_DOUBLE_EQ(m.manager.getExpeditionBuffBonus("expedition_hp_mult"), 0.55);
  EXPECT_DOUBLE_EQ(m.manager.getActiveContractFishingBuffBonus("xp_mult"), 0.3);
  EXPECT_EQ(m.manager.getActiveContractFishingBuffBonus("expedition_hp_mult"), 0);
  m.now = later;
  m.manager.sync();
  EXPECT_EQ(m.parrotRefreshes, 1);  // an expedition buff went
  EXPECT_TRUE(m.record["activeParrotBuffs"].empty());
}

TEST(FishMarketManagerTest, RerollMilestoneGrantsOnce) {
  Market m;
  m.manager.sync();
  // The order matters, since the grant is given once. Staying below 900 or starting at it gives
  // nothing, and 850 to 900 reaches it and gives 3. Going from 10 to 2000 passes it again, but the
  // grant is already used.
  const std::tuple<double, double, double> cases[] = {{800, 899, 0}, {900, 950, 0}, {850, 900, 3}, {10, 2000, 0}};
  for (auto [before, after, granted] : cases) EXPECT_EQ(m.manager.grantRerollsForPointsMilestone(before, after), granted);
  EXPECT_EQ(m.record["rerollsRemaining"], 3);
  EXPECT_TRUE(m.manager.forceRefresh().ok);
  EXPECT_EQ(m.record["rerollIndex"], 1);
  EXPECT_EQ(m.offerId(0).rfind("fc_100_1_", 0), 0u);
}

TEST(FishMarketNormalizer, HostileRecordsLoadValid) {
  const double now = 50 * kMarketDayMs;
  const double inf = std::numeric_limits<double>::infinity();
  const std::string fish = speciesOf(FishRarity::common, 1)[0];
  Json market = createDefaultMarketState();
  Json hostile = Json::array();
  // One of the two fish is known, so this contract survives with its fields repaired; the checks
  // on first below show what each turns into.
  hostile.push_back(Json{{"id", "fc_1_0_0_\"><script>alert(1)</script>"},
                         {"cycle", std::nan("")},
                         {"requirements", Json::array({Json{{"fishId", toShinyFishId(fish)}, {"count", 1e9}, {"shiny", true}},
                                                       Json{{"fishId", "no_such_fish"}, {"count", 4}}})},
                         {"reward", Json{{"buffType", "<b>"}, {"rarity", "mythic"}, {"value", -inf}, {"durationMs", inf}, {"reputation", std::nan("")}}},
                         {"acceptedAt", -4}});
  // Names no known fish at all, so this contract is dropped rather than repaired.
  hostile.push_back(Json{{"id", "x"}, {"requirements", Json::array({Json{{"fishId", "ghost"}}})}});
  for (int i = 0; i < 100000; ++i)
    hostile.push_back(Json{{"id", "fc_2_0_" + std::to_string(i) + "_n_" + fish + "_5_xp_mult_common"},
                           {"requirements", Json::array({Json{{"fishId", fish}, {"count", i % 2 ? -3 : inf}}})}});
  market["contractOffers"] = hostile;
  market["acceptedContracts"] = hostile;
  market["pinnedContractIds"] = Json::array({"fc_1_0_0_\"><script>alert(1)</script>", "x", 7, "fc_1_0_0_\"><script>alert(1)</script>"});
  // Three years ahead would block accepting for just as long; the repair cuts it to the normal 3
  // hour wait, counted from now.
  market["contractAcceptCooldownUntil"] = now + 3 * 365 * kMarketDayMs;
  market["contractReputationXp"] = -inf;
  market["dailyCycle"] = std::nan("");
  // A lone object where a list belongs is wrapped and kept, an unknown type is dropped, and an
  // entry with a NaN value goes and takes its emptied type along.
  market["activeContractBuffs"] =
      Json{{"xp_mult", Json{{"value", 0.2}, {"expiresAt", now + kMarketTestHour}, {"sourceContractId", "a"}}},
           {"bogus", Json::array({Json{{"value", 1}, {"expiresAt", now + kMarketTestHour}}})},
           {"reel_speed_mult", Json::array({Json{{"value", std::nan("")}, {"expiresAt", now + kMarketTestHour}}})}};
  market["somethingNew"] = "kept";

  normalizeFishMarketState(market, true, now);

  EXPECT_EQ(market["contractOffers"].size(), 3u);
  EXPECT_EQ(market["acceptedContracts"].size(), FISH_MARKET_MAX_SLOTS);
  const Json& first = market["acceptedContracts"][0];
  const std::string id = first["id"].get<std::string>();
  EXPECT_TRUE(isWellFormedFishContractId(id)) << id;
  // Rebuilt from the repaired fields: the NaN cycle becomes 0, s marks shiny, the count is 3, and
  // the refused buff type and rarity fall back to reel_speed_mult and common.
  EXPECT_EQ(id, "fc_0_0_0_s_" + fish + "_3_reel_speed_mult_common");
  EXPECT_EQ(first["requirements"].size(), 1u);
  EXPECT_EQ(first["requirements"][0]["fishId"], fish);
  EXPECT_EQ(first["requirements"][0]["count"], 3);  // shiny of a common contract: at most 3
  EXPECT_EQ(first["reward"]["reputation"], 60);
  EXPECT_EQ(first["reward"]["value"], 0.3675);  // reel speed: the least the board gives
  EXPECT_EQ(first["acceptedAt"], now);
  EXPECT_EQ(first["reward"]["durationMs"], 4 * kMarketTestHour);
  // Reading a repaired offer again must give the same JSON, or each load would alter the record.
  for (const Json& c : market["contractOffers"]) EXPECT_EQ(c, toJson(*readFishContract(c, 0, false, now)));
  // With the fishless contract gone, index 1 is the first of the mass entries, whose infinite
  // count becomes 1.
  EXPECT_EQ(market["acceptedContracts"][1]["requirements"][0]["count"], 1);
  EXPECT_FALSE(market["contractOffers"][0].contains("acceptedAt"));
  EXPECT_EQ(market["pinnedContractIds"], Json::array({id}));  // the pin follows the rebuilt id, once
  EXPECT_EQ(market["contractAcceptCooldownUntil"], now + 3 * kMarketTestHour);
  EXPECT_EQ(market["contractReputationXp"], 0);
  EXPECT_EQ(market["dailyCycle"], 0);
  EXPECT_EQ(market["activeContractBuffs"].size(), 1u);
  EXPECT_EQ(market["activeContractBuffs"]["xp_mult"].size(), 1u);
  EXPECT_EQ(market["nextCollectionStageUnlocked"], true);
  EXPECT_EQ(market["somethingNew"], "kept");
  Json again = market;
  // This pass is given false, so the flag that follows the argument is set back by hand and the
  // comparison covers the rest of the record.
  normalizeFishMarketState(again, false, now);
  again["nextCollectionStageUnlocked"] = true;
  EXPECT_EQ(again, market);  // a repaired record is stable
}

}  // namespace
}  // namespace qwib
