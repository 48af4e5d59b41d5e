/*
 * Answers the nest's questions from plain fields a test sets beforehand, and counts or lists the
 * calls that come back. Unlocking the expedition and spending feathers change the same fields the
 * queries read, so later answers follow from earlier calls.
 */
#pragma once
// A scriptable nest host for the nest's tests: it records what the nest asked for.
#include <string>
#include <vector>

#include "game/base/random.h"
#include "game/nest/nest_host.h"
#include "game/nest/nest_manager.h"
#include "game/world/map_registry.h"

namespace qwib {

struct NestTestHost : NestHost {
  double evolution = 0;
  int map = map_id::kNest;
  bool expeditionUnlocked = false;
  int expeditionUnlocks = 0;
  double feathers = 0;
  double woodPerTree = 0;
  int changes = 0;
  int twigClicks = 0;
  int chops = 0;
  std::vector<std::string> achievementChecks;
  std::vector<std::string> automationTried;
  std::vector<std::string> automationBuys;  // ids that buy
  double goalProgress = 0;

  double evolutionCount() const override { return evolution; }
  int currentMap() const override { return map; }
  bool isExpeditionUnlocked() const override { return expeditionUnlocked; }
  void unlockExpedition() override {
    expeditionUnlocked = true;
    ++expeditionUnlocks;
  }
  bool hasGoldenFeathers(double amount) const override { return feathers >= amount; }
  // Does not check the balance, so a caller that skips hasGoldenFeathers drives it below zero,
  // where a test can see it.
  void spendGoldenFeathers(double amount) override { feathers -= amount; }
  // Pays the same wood for each call and leaves the tree's record untouched.
  double harvestTreeWood(Json&, double) override { return woodPerTree; }
  // Amounts for different goals end up in one sum, because the goal's name is ignored.
  void recordCommunityGoalProgress(std::string_view, double amount) override { goalProgress += amount; }
  // The attempt is noted before the answer is known, so automationTried also shows refused ids and
  // the order of the tries.
  bool purchaseUpgradeForAutomation(std::string_view id) override {
    automationTried.emplace_back(id);
    for (const std::string& buy : automationBuys)
      if (buy == id) return true;
    return false;
  }
  void playTwigClick(double) override { ++twigClicks; }
  void playNestTreeChop() override { ++chops; }
  void checkAchievements(std::string_view kind) override { achievementChecks.emplace_back(kind); }
  void onNestChange() override { ++changes; }
};

// A saved nest as a new game holds it, with this many twigs.
inline NestState nestWithTwigs(double twigs) {
  NestState n;
  n.resources["twigs"] = twigs;
  return n;
}

}  // namespace qwib
