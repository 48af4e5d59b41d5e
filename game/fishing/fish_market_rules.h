#pragma once
// The fish market's tables and pure rules: buff types, contract rarities, reputation
// ranks and slots, the seeded daily board, contract ids and the load repair of the
// `market` record. The manager (fish_market_manager.h) applies them to the live record.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json.h"

namespace qwib {

inline constexpr double FISH_MARKET_DAY_MS = 24.0 * 60 * 60 * 1000;
inline constexpr double FISH_MARKET_ABANDON_COOLDOWN_MS = 3.0 * 60 * 60 * 1000;
inline constexpr int FISH_MARKET_BOARD_SLOTS = 3;
inline constexpr int FISH_MARKET_REROLLS_PER_CYCLE = 3;
// The largest slot limit: no legitimate record holds more accepted contracts or running
// contract buffs of one type.
inline constexpr size_t FISH_MARKET_MAX_SLOTS = 4;

struct FishMarketBuffType {
  const char* id;
  const char* nameKey;  // fishMarket.buffs.<id>
  double valueFactor;
  double durationFactor;
  bool expedition;  // read by the parrot's expedition bonuses
};
inline constexpr size_t FISH_MARKET_BUFF_TYPE_COUNT = 11;
extern const FishMarketBuffType FISH_MARKET_BUFF_TYPES[FISH_MARKET_BUFF_TYPE_COUNT];
const FishMarketBuffType* findFishMarketBuffType(std::string_view id);

// Contract rarities: common .. legendary (index 0..4).
struct FishMarketRarity {
  const char* id;
  const char* color;
  int weight;  // unused by the board
  double baseValue;
  double baseDurationMs;
  int baseReputation;
};
inline constexpr size_t FISH_MARKET_RARITY_COUNT = 5;
extern const FishMarketRarity FISH_MARKET_RARITY_TABLE[FISH_MARKET_RARITY_COUNT];
// Index of a contract rarity id; nullopt when unknown.
std::optional<int> fishMarketRarityIndex(std::string_view id);
// Base reputation of a fish of rarity index 0..5 (mythic 600).
int fishMarketFishReputation(int fishRarityIndex);

inline constexpr double CONTRACT_REPUTATION_THRESHOLDS[10] = {0, 100, 300, 650, 1100, 1700, 2500, 3500, 4700, 6200};
extern const double CONTRACT_RARITY_WEIGHTS_BY_RANK[10][FISH_MARKET_RARITY_COUNT];
extern const double CONTRACT_SLOT_RARITY_PROFILES[FISH_MARKET_BOARD_SLOTS][FISH_MARKET_RARITY_COUNT];

// Rank 1..10 of a reputation XP (non-finite or negative counts as 0).
int contractReputationRank(double xp);
// Accepted contracts and running contract buffs alike: 2 below rank 3, 3 at 3-4, 4 from 5.
int contractSlotLimit(int rank);

struct ContractReputationProgress {
  int level = 1;
  double xp = 0;
  double current = 0;           // the rank's threshold
  std::optional<double> next;   // the next rank's threshold; none at rank 10
  double progress = 0;          // 0..1 into the rank; 1 at rank 10
};
ContractReputationProgress contractReputationProgress(double xp);

// mulberry32: the board's random source.
class Mulberry32 {
 public:
  explicit Mulberry32(uint32_t seed) : state_(seed) {}
  double next();

 private:
  uint32_t state_;
};

// (2654435761 (c + 1) + 101 points + 9973 r + 789882) mod 2^32.
uint32_t fishMarketBoardSeed(double cycle, double resonancePoints, double rerollIndex);

struct FishContractRequirement {
  std::string fishId;  // species id (never a shiny id)
  double count = 1;
  bool shiny = false;
};

struct FishContractReward {
  double reputation = 1;
  std::string buffType = "reel_speed_mult";
  double value = 0;
  double durationMs = 0;
  std::string rarity = "common";
};

struct FishContract {
  std::string id;
  double cycle = 0;
  std::vector<FishContractRequirement> requirements;
  FishContractReward reward;
  std::optional<double> acceptedAt;
};

Json toJson(const FishContract& contract);
// The id of a contract from its fields: "fc_<cycle>_<reroll>_<slot>_<requirements>_<buff>_<rarity>".
std::string fishContractId(const FishContract& contract, int rerollIndex, int slot);
// Whether an id has that form (fc_, three digit groups, then lower-case snake_case).
bool isWellFormedFishContractId(std::string_view id);
// A stored contract, repaired; nullopt when nothing of it is usable (no known requirement).
// `accepted` contracts get `acceptedAt` (now when missing); offers lose it.
std::optional<FishContract> readFishContract(const Json& stored, int slot, bool accepted, double nowMs);

// What the board is made from. Pools are species ids in catalogue order, mythic species left out.
struct FishMarketBoardInputs {
  double cycle = 0;
  int rerollIndex = 0;
  double resonancePoints = 0;
  int rank = 1;
  std::vector<std::string> normalPool;
  std::vector<std::string> shinyPool;
};

struct FishMarketBoard {
  uint32_t seed = 0;
  std::vector<FishContract> offers;
};

FishMarketBoard generateFishMarketBoard(const FishMarketBoardInputs& in);
// The rarity indices of the three slots (step 3 of the board), drawn from `random`.
std::vector<int> rollFishMarketSlotRarities(Mulberry32& random, int rank);

// The load repair of `aquarium.market` (already merged over the defaults). Never throws;
// keys it does not model are kept. `legacyNextCollectionStage` is the old top-level flag.
void normalizeFishMarketState(Json& market, bool legacyNextCollectionStage, double nowMs);

// "x1.35": 1 + value with two decimals below x10, one from x10, trailing zeros removed.
std::string formatFishMarketMultiplier(double value);
// Minutes rounded up: "3h 05m", "4h", "45m".
std::string formatFishMarketDuration(double ms);

}  // namespace qwib
