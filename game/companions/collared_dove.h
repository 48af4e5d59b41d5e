#pragma once
// Dave, the desert meadow's collared dove: his progression (XP, Reqwibs, instincts,
// seed training, milestones) over the saved record, and his family foraging the
// desert meadow's kernels whether the player is there or not.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json.h"
#include "game/companions/collared_dove_host.h"
#include "game/companions/collared_dove_stats.h"
#include "game/companions/spatial_grid.h"
#include "game/steps/update_step.h"

namespace qwib {

struct DaveMilestone {
  const char* id;
  double reqwibs;
};

inline constexpr DaveMilestone kDaveMilestones[] = {
    {"firstHop", 1},   {"quickFeet", 3},   {"sharpEyes", 5},    {"davesSons", 10},
    {"workRhythm", 25}, {"fieldSense", 50}, {"davesFamily", 75}, {"masterForager", 100},
};
inline constexpr const char* kDaveInstincts[] = {"scavenger", "sweep", "gilded"};

// One of Dave's family: it picks single kernels near him.
struct FamilyDove {
  double x = 0, y = 0;
  std::string state = "idle";  // "idle", "walk", "fly", "forage"
  std::optional<int> targetId;
  double targetX = 0, targetY = 0;
  double timer = 0;
  double flyHeight = 0;
  bool facingRight = true;
  double animationTime = 0;
};

struct ActiveDove {
  double x = 0, y = 0;
  std::string state = "idle";  // "idle", "walk", "coo", "fly", "forage"
  std::optional<int> targetId;
  double targetX = 0, targetY = 0;
  double patchX = 0, patchY = 0;  // the patch he works
  double timer = 0;
  double flyHeight = 0;
  bool facingRight = true;
  double animationTime = 0;
  double foragePickupsRemaining = 0;
  bool isForageWalking = false;
  double idleTargetX = 0, idleTargetY = 0;
  double idleTimer = 0;
  std::vector<FamilyDove> soons;
};

// What an instinct button did.
enum class DaveInstinctPress { Nothing, SpentPoints, Reqwib, SelectedAuto };

class CollaredDove final : public UpdateStep {
 public:
  static constexpr double kFieldWidth = 1267;
  static constexpr double kFieldHeight = 855;
  static constexpr double kReqwibLevel = 100;
  static constexpr double kMaxReqwibs = 100;
  static constexpr double kGoldenPriority = 5;
  static constexpr double kBurstReach = 48;
  static constexpr int kMaxBurstsPerStep = 128;
  static constexpr const char* kUnlockNode = "d_desert_collared_dove";

  explicit CollaredDove(CollaredDoveHost& host);

  // Place Companions, off-screen key "collared-dove"; on screen on the desert meadow.
  void registerSteps(UpdateStepRegistry& steps);
  bool run(double dt) override { updateCollaredDove(dt); return true; }

  // --- progression ---
  const CollaredDoveState& record() const { return host_.dove(); }
  bool unlocked() const;
  bool canAffordDaveSeedTraining() const;
  CollaredDoveStats stats() const { return collaredDoveStats(host_.dove()); }
  double getDaveXpNeeded(double level) const;
  double getDaveSpeedMultiplier() const { return stats().speedMultiplier; }
  double getDaveSweepVelocityMultiplier() const;
  double getDaveSeedSpeed() const;
  double getDaveSweepSize() const { return stats().sweepSize; }
  double getDaveBurstPickCount() const;
  double getDaveForagePickDelay() const;
  double getDaveGoldenPopcornMultiplier() const { return stats().goldenPopcornMultiplier; }
  // Kernels eaten per second while pecking.
  double getDavePickupsPerSecond() const { return getDaveBurstPickCount() / getDaveForagePickDelay(); }
  double getDaveSeedTrainingCost(double level) const;
  // "resting", "diving", "sweeping", "scouting"; empty without Dave.
  std::string getDaveActivityState() const;

  bool isDaveMaxed() const;
  bool canDaveReqwib() const;
  bool isDaveMilestoneUnlocked(std::string_view id) const;
  const DaveMilestone* getDaveNextMilestone() const;
  static bool isInstinct(std::string_view name);

  void awardDaveXp(double amount, double x, double y, int map);
  // The popcorn feature's report of a kernel Dave's family ate.
  void onKernelEaten(bool golden, const Decimal& goldenAmount, double xp);
  bool performDaveReqwib(std::string_view instinct);
  // Spends up to `amount` unspent points on one instinct; the points spent.
  double spendDaveReqwibPoint(std::string_view instinct, double amount = 1);
  void refundDaveReqwibInstincts();
  bool toggleDaveAutoReqwib();
  bool setDaveAutoReqwibInstinct(std::string_view instinct);
  // The window's instinct "+" button: spends `amount` unspent points, else a Reqwib, else (with
  // workRhythm) selects the auto instinct.
  DaveInstinctPress pressInstinct(std::string_view instinct, double amount);
  bool purchaseDaveSeedTraining();

  // --- the foraging family ---
  void updateCollaredDove(double dt);
  // Drops the active doves; they are rebuilt at the anchor on the next update.
  void resetActiveDove() { active_.reset(); }
  const std::optional<ActiveDove>& activeDove() const { return active_; }
  ActiveDove* activeDoveForTest() { return active_ ? &*active_ : nullptr; }
  double anchorX() const { return anchorX_; }
  double anchorY() const { return anchorY_; }

  // Patch choice and kernel picks over the desert kernels (exposed for tests).
  const Popcorn* choosePatch(double fromX, double fromY);
  const Popcorn* choosePatchKernel(double patchX, double patchY, double fromX, double fromY, double reach);
  std::vector<int> burstAround(const Popcorn& kernel);
  void reserve(int id) {
    if (std::find(reserved_.begin(), reserved_.end(), id) == reserved_.end()) reserved_.push_back(id);
  }
  void clearReservations() { reserved_.clear(); }
  double patchRadius() const;

 private:
  struct Speeds {
    double fly, walk, forageWalk, travel, sweepVelocity, pickDelay;
  };
  Speeds speeds() const;
  const std::vector<Popcorn>& kernels();
  bool usable(const Popcorn& k) const;
  const Popcorn* findKernel(std::optional<int> id);
  bool startPatch(ActiveDove& dove, bool resetPickups);
  void updateFamily(ActiveDove& dove, const Speeds& s, double dt);
  void updateIdle(ActiveDove& dove, const Speeds& s, double dt);
  void updateFly(ActiveDove& dove, const Speeds& s, double dt);
  void updateForage(ActiveDove& dove, const Speeds& s, double dt);
  int familySize() const;
  void eat(int id);

  CollaredDoveHost& host_;
  std::optional<ActiveDove> active_;
  double anchorX_ = kFieldWidth / 2;
  double anchorY_ = kFieldHeight / 2;
  // A handful at most (the family's and Dave's targets, what they ate this step): a flat list.
  std::vector<int> reserved_;
  SpatialGrid grid_;
  const std::vector<Popcorn>* gridOf_ = nullptr;
  size_t gridSize_ = 0;
  bool gridDirty_ = true;
  bool updating_ = false;
  bool rebuildAfterStep_ = false;
  std::vector<size_t> scratch_, scratch2_;
  std::vector<double> patchUnits_;  // choosePatch's worth of each kernel, -1 when not usable
};

}  // namespace qwib
