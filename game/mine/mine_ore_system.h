#pragma once
// The ores of the mine room: spawning, rarity, targeting, the crow's work, damage
// and breaks. Ores are not saved; the rarity and golden rolls of the next ore are
// (in the campaign record), so a reload cannot re-roll them.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/mine/mine_mechanics.h"

namespace qwib {

class Random;

struct MineOre {
  int id = 0;
  double x = 528, y = 564;
  bool boss = false;
  std::string tierId = "brute";
  int tierIndex = 0;
  std::string rarity = "common";
  int rank = 0;
  double rarityReward = 1;
  bool rich = false;
  double visualScale = 6;
  double rewardMult = 1;
  double xpBase = 1;
  double collapseLevel = 0;  // its area
  double reserve = 2;
  bool golden = false;
  bool marked = false;
  double hitsRemaining = 1, maxHits = 1;
  double hitFlashTimer = 0, breakTimer = 0;
  bool showHealthBar = false;
  std::string targetMode;  // "", "auto" or "manual"
  // Transient, for the caller of a hit.
  bool chargedHit = false, echoHit = false;
  struct PendingEcho {
    double damage = 0, remaining = 0;
  };
  std::optional<PendingEcho> pendingEcho;
  double breakReward = 0, cofferReward = 0;
};

struct MineCrow {
  double x = 480, y = 576;
  double hitInterval = 0.55;
  int peckFrame = 0;
  bool walking = false;
  bool facingLeft = false;
};

struct MineOreOptions {
  double oreReserve = 2;
  const MineMechanics* mechanics = nullptr;
  double oreValue = 1;
  bool autoCollectEnabled = true;  // automatic targeting
  double goldenOreChance = 0;
  double collapseLevel = 0;  // the area
  bool crowMarkEnabled = false;
  double autoHitInterval = 0.55;
  double oreDamageBonus = 0;
};

struct MineOreCallbacks {
  std::function<void(const MineOre&, double bruteOre, double damage)> onOreHit;
  std::function<void(const MineOre&)> onOreBroken;
};

class MineOreSystem {
 public:
  explicit MineOreSystem(Random& random) : random_(&random) {}

  // The mechanics the next hits and spawns use (update and prepareNormalOre take theirs
  // from the options); null: no upgrades, and no campaign to keep.
  void setMechanics(const MineMechanics* mechanics) { mechanics_ = mechanics; }

  void update(double dt, MineCrow& crow, const MineOreOptions& options, const MineOreCallbacks& callbacks);
  bool needsNormalOre() const;
  bool prepareNormalOre(const MineOreOptions& options);
  bool spawnOre(double area, double goldenChance, bool boss);
  void startBoss(double area);

  std::vector<MineOre> snapshot() const { return ores; }
  void restore(const std::vector<MineOre>& saved);
  void clear();
  void resetActiveTarget();

  MineOre* getOreAt(double x, double y);
  MineOre* getOreById(int id);
  const std::vector<MineOre>& getRenderState() const { return ores; }
  MineOre* getPreferredAutoOre(double x, double y, const std::vector<int>& excluded = {});
  MineOre* findNearestOre(double x, double y);
  bool commandMineOreAt(double x, double y, const std::string& mode = "manual");
  // One pigeon strike; false when nothing was hit.
  bool playerHitOreById(int id, double value, const MineOreCallbacks& callbacks, double damage);

  // Keeps a point (the pigeon's feet) out of every standing ore's foot box: a move that ends
  // inside one goes back to `previous` on the axis that entered it. Returns the kept point.
  struct Point {
    double x, y;
  };
  Point resolvePlayerCollision(Point player, Point previous) const;

  // Damage of any kind (a crow peck, an echo, a strike); true when the ore broke.
  bool applyOreDamage(MineOre& ore, double damage, double value, const MineOreCallbacks& callbacks, bool crowPeck,
                      bool echo);

  // The ore's box in world pixels (centred on x, standing on y).
  struct Box {
    double left, top, right, bottom;
  };
  static Box oreBox(const MineOre& ore);

  double retainedDamage = 0;
  bool bossActive = false;
  std::vector<MineOre> ores;
  int nextOreId = 1;
  bool initialized = false;
  double respawnRemaining = 0;
  int activeTargetId = 0;  // 0: none
  double crowPeckProgress = 0;
  double crowPeckInterval = 0.55;
  bool crowPeckRecovering = false;
  double markTimer = 12;
  double lastCollapseLevel = 0;
  double oreReserve = 2;

 private:
  void removeBrokenOre(int id, const MineOreCallbacks& callbacks);
  void updateActiveMining(double dt, MineCrow& crow, const MineOreOptions& options, const MineOreCallbacks& callbacks);
  std::string rollRarity(double area);
  bool rollGolden(double area, double chance);

  Random* random_;
  const MineMechanics* mechanics_ = nullptr;
  MineMechanics fallback_;
  double oreValue_ = 1;
};

}  // namespace qwib
