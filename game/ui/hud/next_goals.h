#pragma once
// The next goals of the objectives window: the ranking of the candidates the
// features offer (rankGoals) and their cards (GoalList).
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qwib {

class Dom;

// One candidate. Label and detail are texts (the offering feature translated them).
struct Goal {
  std::string id;
  std::string system;  // "onboarding", "evolution", "expedition", "field-upgrades", "mine" ...
  std::string label;
  std::string detail;
  std::string detailCurrency;  // a badge key for the detail's icon; empty: none
  bool detailReady = false;
  double progress = 0;  // 0..1
  bool isRequired = false;
  bool isMilestone = false;
  bool keepInRotation = false;
  std::string horizon;  // the ranking's answer: "short", "medium" or "long"
};

// Drops goals without a finite progress >= 0 or without a label. Required goals
// first (the first "short", the rest "medium"); then of the others, by progress:
// the best "short", one "medium" (another system and id, else another id), one
// "long" (the least advanced milestone, else the last left), and the rest that keep
// their rotation "medium".
std::vector<Goal> rankGoals(const std::vector<Goal>& candidates);

// floor(progress x 100) within 0..100, except that 99.5 % or more below 1 reads "99%".
std::string goalPercentText(double progress);

class GoalList {
 public:
  explicit GoalList(Dom& dom) : dom_(dom) {}
  // One card per goal into the container; its markup is replaced only when it changed.
  void renderGoalList(std::string_view containerId, const std::vector<Goal>& goals);

 private:
  Dom& dom_;
  std::map<std::string, std::string, std::less<>> lastHtml_;
};

}  // namespace qwib
