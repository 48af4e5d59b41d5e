/*
 * Lets seagull companion code run against plain public fields in place of the game. Queries are
 * answered from fields a test sets beforehand, and effects end up in counters and lists it reads
 * afterwards. Chance enters through two queues, `draws` for numbers and `rolls` for species, so a
 * test must fill them in the order the code under test will ask. The `baits` map is shared: rolls
 * and direct consumption both lower it, and the bait queries read what is left.
 */
#pragma once
// A scripted seagull host: a small species fixture, rolls and draws queued by the test
// (an empty queue rolls the first species of the asked rarity and draws 0.99: nothing hits).
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "game/companions/seagull_host.h"
#include "game/companions/seagull_state.h"

namespace qwib {

// The order from common to legendary matters, because the fallback in `rollFish` takes the first
// entry that meets the minimum.
inline const FishRollSpecies kGullFixtureFish[] = {
    {"gull_common", kRarityCommon, "coastal", 1},   {"gull_uncommon", kRarityUncommon, "coastal", 1},
    {"gull_rare", kRarityRare, "coastal", 1},       {"gull_epic", kRarityEpic, "coastal", 1},
    {"gull_legend_a", kRarityLegendary, "coastal", 1}, {"gull_legend_b", kRarityLegendary, "coastal", 1},
    {"gull_legend_c", kRarityLegendary, "coastal", 1},
};

// The pointer goes into the fixed array above, so it stays valid and can be compared directly. An
// unknown id gives null.
inline const FishRollSpecies* gullFish(std::string_view id) {
  for (const FishRollSpecies& f : kGullFixtureFish)
    if (f.id == id) return &f;
  return nullptr;
}

struct FakeSeagullHost : SeagullHost {
  SeagullState record;
  bool met = true;
  double evolution = 3;
  // `std::less<>` allows lookup by `string_view` without building a `std::string`.
  std::map<std::string, double, std::less<>> upgrades;
  double floor = 1;
  // The clock stands still until a test assigns a new value, so elapsed time is exact.
  double now = 1700000000000;
  std::deque<double> draws;
  std::deque<const FishRollSpecies*> rolls;
  std::string playerRod = "rod_simple";
  std::optional<std::string> playerBait;
  std::vector<std::string> rods{"rod_simple", "rod_carbon"};
  std::map<std::string, double, std::less<>> baits;
  bool sparrowUnlocked = true;
  double sparrowXp = 0;
  double fishXpBuff = 1;
  std::vector<std::string> added;
  std::vector<std::string> floats;
  std::vector<int> rolledFloors;
  int moneta = 0;
  int caught = 0;
  int saves = 0;
  bool visible = true;
  std::vector<const FishRollSpecies*> legendaries{gullFish("gull_legend_a"), gullFish("gull_legend_b"),
                                                  gullFish("gull_legend_c")};

  // Each call uses up one entry: with 0.1 and 0.5 queued, the calls give 0.1, 0.5, then 0.99 from
  // there on.
  double draw() {
    if (draws.empty()) return 0.99;
    const double d = draws.front();
    draws.pop_front();
    return d;
  }

  // Handed out by reference, so changes made by the code under test show up directly in `record`.
  SeagullState& seagull() override { return record; }
  bool hasMetSeagull() override { return met; }
  double evolutionCount() override { return evolution; }
  // Derived from the level, so the two answers cannot disagree. An absent upgrade has level 0 and
  // counts as not owned.
  bool hasUpgrade(std::string_view id) override { return upgradeLevel(id) >= 1; }
  double upgradeLevel(std::string_view id) override {
    auto it = upgrades.find(id);
    return it == upgrades.end() ? 0 : it->second;
  }
  double highestExpeditionFloor() override { return floor; }
  double nowMs() override { return now; }
  double random() override { return draw(); }
  std::string playerRodId() override { return playerRod; }
  std::optional<std::string> playerBaitId() override { return playerBait; }
  bool ownsRod(std::string_view id) override { return std::find(rods.begin(), rods.end(), id) != rods.end(); }
  std::vector<std::string> ownedRods() override { return rods; }
  int rodTier(std::string_view id) override { return id == "rod_carbon" ? 3 : 1; }
  double baitCount(std::string_view id) override {
    auto it = baits.find(id);
    return it == baits.end() ? 0 : it->second;
  }
  // Facts follow from the id alone, whether or not the bait is held. A "bait_exp" id is both known
  // and expedition bait, and an id without the "bait_" prefix stays unknown.
  SeagullBaitFacts baitFacts(std::string_view id) override {
    SeagullBaitFacts f;
    f.known = id.starts_with("bait_");
    f.expedition = id.starts_with("bait_exp");
    if (id == "bait_coastal") {
      f.targetType = "coastal";
      f.shinyBoost = 2;
    }
    if (id == "bait_river") f.targetType = "river";
    return f;
  }
  // Ids come out in the map's sorted order, not the order they were added. Entries set to 0 by a
  // test are skipped.
  std::vector<std::string> heldBaits() override {
    std::vector<std::string> ids;
    for (const auto& [id, count] : baits)
      if (count > 0) ids.push_back(id);
    return ids;
  }
  // A queued species is returned as it is, even below `minRarity`, and a queued null means no
  // fish. The floor is logged and the bait charge taken before the queue is looked at, so both
  // happen whatever the result.
  const FishRollSpecies* rollFish(int floorIndex, std::string_view, std::string_view baitId, std::optional<int> minRarity,
                                  bool consume) override {
    rolledFloors.push_back(floorIndex);
    if (consume && !baitId.empty()) consumeBaitCharge(baitId);
    if (!rolls.empty()) {
      const FishRollSpecies* f = rolls.front();
      rolls.pop_front();
      return f;
    }
    // No minimum counts as 0 and gives gull_common, while a minimum of rare skips two entries and
    // gives gull_rare.
    for (const FishRollSpecies& f : kGullFixtureFish)
      if (f.rarity >= minRarity.value_or(0)) return &f;
    return nullptr;
  }
  std::vector<const FishRollSpecies*> legendaryPool(int, const std::optional<std::string>&) override {
    return legendaries;
  }
  double generateFishWeight(const FishRollSpecies& fish, bool, double, const RandomSource&) override {
    return 1 + fish.rarity;  // rarer is heavier; mass draws are not the fleet's
  }
  void consumeBaitCharge(std::string_view id) override {
    auto it = baits.find(id);
    // The last charge removes the entry: 2 becomes 1 and stays, 1 becomes 0 and is erased. An id
    // that is not held is ignored.
    if (it != baits.end() && --it->second <= 0) baits.erase(it);
  }
  std::string addFishToInventory(std::string_view id, bool shiny, double) override {
    // The suffix lets one list show both species and shininess, as in "gull_rare_shiny".
    added.push_back(std::string(id) + (shiny ? "_shiny" : ""));
    return added.back();
  }
  void recordFishWeight(std::string_view, double) override {}
  void tryGrantAmberCurrent(const std::vector<std::string>&) override {}
  void countFishCaught() override { ++caught; }
  void grantFishingMoneta(int count) override { moneta += count; }
  // Factors of 1 and a bonus of 0 are neutral, so these four sources leave the shiny chance
  // unchanged.
  double fleetShinyChanceMultiplier() override { return 1; }
  double aquariumShinyChanceMultiplier() override { return 1; }
  double communityShinyChanceMultiplier() override { return 1; }
  double marketShinyChanceBonus() override { return 0; }
  double fishXpBuffMultiplier() override { return fishXpBuff; }
  double flockMemoryMultiplier() override { return 1; }
  bool isSparrowUnlocked() override { return sparrowUnlocked; }
  void addSparrowXp(double amount) override { sparrowXp += amount; }
  bool isGullVisible(int) override { return visible; }
  void floatAboveGull(int, std::string_view text, double, std::string_view, std::string_view) override {
    floats.emplace_back(text);
  }
  void enqueueBridgeFishJump(std::vector<std::string>, std::vector<double>, int) override {}
  bool isBridgeMap() override { return true; }
  void refreshUi() override {}
  void requestSave() override {}
  // Counted here, while `requestSave` leaves no trace, so `saves` reflects direct saves alone.
  void save() override { ++saves; }
};

}  // namespace qwib
