/*
 * Answers popcorn code from public fields that a test can set before or between calls. Currency
 * and the evolution count are not stored here but forwarded to the embedded upgrade host, on which
 * the upgrade manager is built too, so popcorn gains and upgrade purchases draw on one purse.
 * Calls that report something back raise counters or fill a list for the test to read afterwards.
 */
#pragma once
// A PopcornHost over a FakeUpgradeHost, with every neutral hook settable and the
// feedback recorded.
#include <map>
#include <string>
#include <vector>

#include "game/base/random.h"
#include "game/economy/popcorn/popcorn_host.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "tests/economy/fake_upgrade_host.h"

namespace qwib {

class FakePopcornHost : public PopcornHost {
 public:
  FakeUpgradeHost up;
  // Declared after up because members are built in declaration order and the manager is
  // constructed from it.
  UpgradeManager manager{up};
  // A constant seed gives each new host the same random sequence, so results repeat between runs.
  Random rng{7};
  double time = 0;
  int map = 0;
  double x = 500, y = 400, fly = 0;
  bool desertIntroSeen = true;
  Decimal totalCollected = 0;
  // std::less<> lets find take a string_view without building a std::string.
  std::map<std::string, double, std::less<>> fish{{"popcorn_mult", 1}, {"pickup_mult", 1}, {"golden_popcorn_mult", 1}};
  std::map<std::string, double, std::less<>> quest;
  // Factors start at 1 and added bonuses or counts at 0, so an untouched field leaves a result
  // unchanged.
  double heaviest = 0, grainSilo = 1, well = 1, nestRespawn = 1, drain = 1, panda = 1, community = 0, room = 1;
  double sacrifice = 1, doveGolden = 1, sparrowReqwibs = 0, doveReqwibs = 0, goldenMemory = 1;
  bool sandstorm = false, sparrow = false;
  double buff = 0, buffTimer = 0;
  int pecks = 0, hudRefreshes = 0, communityCount = 0;
  std::vector<std::string> floats;

  UpgradeManager& upgrades() override { return manager; }
  Random& random() override { return rng; }
  double evolutionCount() const override { return up.evolution; }
  Decimal currency(std::string_view key) const override { return up.currency(key); }
  // Goes through up, so a key that was never set starts from 0. The running total is separate and
  // moves only through addTotalPopcornCollected.
  void addCurrency(std::string_view key, const Decimal& amount) override {
    up.setCurrency(key, up.currency(key) + amount);
  }
  void addTotalPopcornCollected(const Decimal& amount) override { totalCollected += amount; }
  void reportGain(std::string_view, const Decimal&) override {}
  double gameTime() const override { return time; }
  int currentMap() const override { return map; }
  double playerX() const override { return x; }
  double playerY() const override { return y; }
  double flyHeight() const override { return fly; }
  bool hasSeenDesertMapIntro() const override { return desertIntroSeen; }
  void startPeck() override { ++pecks; }
  void floatText(std::string_view text, double, double, std::string_view) override { floats.emplace_back(text); }
  void refreshCurrencyHud() override { ++hudRefreshes; }
  double speedBuff() const override { return buff; }
  // The time is stored but never counted down here; the buff stays until it is set again.
  void setSpeedBuff(double b, double t) override { buff = b, buffTimer = t; }
  // An unknown key gives 1, the neutral factor, while questBonus gives 0, the neutral addend.
  double fishMultiplier(std::string_view key) const override {
    auto it = fish.find(key);
    return it == fish.end() ? 1 : it->second;
  }
  double heaviestFishKg() const override { return heaviest; }
  double questBonus(std::string_view key) const override {
    auto it = quest.find(key);
    return it == quest.end() ? 0 : it->second;
  }
  double nestGrainSiloMultiplier() const override { return grainSilo; }
  double nestWateringWellMultiplier() const override { return well; }
  double nestPopcornRespawnMultiplier() const override { return nestRespawn; }
  double sparrowDrainMultiplier() const override { return drain; }
  bool sparrowUnlocked() const override { return sparrow; }
  double sparrowReqwibCount() const override { return sparrowReqwibs; }
  double doveReqwibCount() const override { return doveReqwibs; }
  double doveGoldenMultiplier() const override { return doveGolden; }
  double redPandaNapMultiplier() const override { return panda; }
  double communityBonus() const override { return community; }
  // The goal's key is ignored, so all goals share one count. Each n is truncated before it is
  // added: two calls with 0.5 leave the count at 0.
  void countCommunityGoal(std::string_view, double n) override { communityCount += static_cast<int>(n); }
  double roomMultiplier() const override { return room; }
  bool sandstormActive() const override { return sandstorm; }
  double echoGoldenMemoryMultiplier() const override { return goldenMemory; }
  double expeditionSacrificePopcornMultiplier() const override { return sacrifice; }

  double held(const char* key) const { return up.currency(key).toNumber(); }
};

}  // namespace qwib
