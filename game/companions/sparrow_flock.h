#pragma once
// The sparrow flock on the meadow, in the update step (also while the player is
// elsewhere): the feeder and the drain, level-ups, milestones and automation, then
// the birds themselves, which take the nearest free kernel, fly to it and peck it.
// The rules are sparrow_rules.h; this holds the page's own birds.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/companions/sparrow_rules.h"
#include "game/steps/update_step.h"

namespace qwib {

struct Popcorn;

struct SparrowFlockHost {
  std::function<SparrowRecords()> records;
  std::function<double()> evolutionCount;
  std::function<SparrowNodes()> nodes;
  std::function<double()> flockMemory;  // the echo field's multiplier on sparrow XP
  // The nest's migration permission (a Reqwib needs it).
  std::function<bool()> nestAllowed;
  std::function<bool()> onMeadow;
  std::function<double()> playerX;
  std::function<double()> playerY;
  std::function<const std::vector<Popcorn>&()> meadowKernels;
  std::function<const Popcorn*(int id)> findKernel;
  // The kernel the player's auto-collect is heading for, if any.
  std::function<std::optional<int>()> playerTarget;
  // Eats a meadow kernel as the sparrow (its popcorn, and its XP through gainKernelXp).
  std::function<void(int id)> collectKernel;
  std::function<double()> seeds;
  std::function<void(double amount)> spendSeeds;
  std::function<double()> seedIncomePerSecond;
  std::function<double()> random;  // [0, 1)
  std::function<void(std::string_view key, double amount)> reportGain;
  std::function<void()> requestSave;
  // The window, when open: refresh now.
  std::function<void()> refreshWindow;
};

struct ActiveSparrow {
  enum class State { Idle, Fly, Peck };
  double x = 0, y = 0;
  State state = State::Idle;
  std::optional<int> targetId;  // a kernel id; -1: nothing to do
  double timer = 0;
  double flyHeight = 0;
  bool facingRight = true;
  double idleTargetX = 0, idleTargetY = 0;
  double idleTimer = 0;
};

class SparrowFlock final : public UpdateStep {
 public:
  static constexpr double kStep = 0.016;
  static constexpr int kMaxStepsPerCall = 250;  // a longer absence is the offline earnings'

  explicit SparrowFlock(SparrowFlockHost host) : host_(std::move(host)) {}

  bool run(double dt) override {
    updateSparrow(dt);
    return true;
  }
  void updateSparrow(double dt);

  SparrowRecords records() { return host_.records(); }
  // The sparrow is unlocked, or the first evolution happened.
  bool isUnlocked();
  // An eaten kernel's XP (the popcorn award calls it).
  void gainKernelXp(std::string_view kind);
  // The window's one action button: a Reqwib when possible, else a mitosis.
  enum class Action { None, Mitosis, Reqwib };
  Action performAction();
  Action nextAction();
  // The feed button; false when the feeder is not owned.
  bool toggleFeeding();
  void stopSeedFeeding();
  void toggleDraining();
  // The feed field or slider: a number 1..100 (floored); false leaves it unchanged.
  bool setFeedRatePercent(double percent);
  bool setAutoMitosis(bool on);
  bool setAutoReqwib(bool on);

  double speed();
  double seedFeedRate();
  double xpPerSeed();
  double drainMultiplier();
  SparrowMilestoneEffects effects();
  // "active", "waiting" or "idle".
  std::string feederState();

  const std::vector<ActiveSparrow>& activeSparrows() const { return active_; }
  double anchorX() const { return anchorX_; }
  double anchorY() const { return anchorY_; }

 private:
  void runFeeding(SparrowRecords& r, const SparrowNodes& nodes, double dt);
  void runDrain(SparrowRecords& r, const SparrowNodes& nodes, double dt);
  void runAutomation(SparrowRecords& r, const SparrowNodes& nodes);
  void sizeFlock(double count);
  void moveFlock(double dt, double speed);
  void stepBird(ActiveSparrow& bird, double speed, std::vector<int>& reserved, bool moreKernelsThanBirds);
  std::optional<int> nearestFreeKernel(const ActiveSparrow& bird, const std::vector<int>& reserved);
  void chooseIdleSpot(ActiveSparrow& bird);

  SparrowFlockHost host_;
  std::vector<ActiveSparrow> active_;
  double anchorX_ = 528;
  double anchorY_ = 396;
  double carry_ = 0;
  double drainRefreshTimer_ = 0;
  bool feederSpent_ = false;
};

}  // namespace qwib
