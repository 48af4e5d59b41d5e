#pragma once
// The pigeon's hand mining in the mine room: clicks on an ore are queued with their
// rhythm, the pigeon walks round the ore to the side away from the crow, and on arrival
// the clicks are struck again with the spacing they were made with. With automatic
// mining on it takes an ore itself once the player has left it alone for a second.
#include <optional>
#include <vector>

namespace qwib {

class MineOreSystem;
struct MineOre;

struct MinePoint {
  double x = 0, y = 0;
};

// What one manual step reads of the room.
struct PlayerMiningStep {
  MinePoint player;       // the pigeon's feet
  MinePoint crow;         // the crow (the pigeon takes the other side of the ore)
  double travel = 0;      // how far the pigeon can move this step
  double nowMs = 0;       // the game's clock
  bool autoEnabled = false;
  double hitInterval = 0.55;  // the crow's; automatic strikes follow it
  int crowTargetId = 0;       // the crow's live target, 0: none
  bool giantOpen = false;     // a giant may be struck now
};

class PlayerMiningHost {
 public:
  virtual ~PlayerMiningHost() = default;
  // The pigeon reached its stand point: put it there, stopped, facing the ore.
  virtual void placePlayer(MinePoint at, bool faceRight) = 0;
  // One strike at the ore; false when it was refused (a giant outside its window, an ore gone).
  virtual bool strike(int oreId) = 0;
};

class PlayerMining {
 public:
  static constexpr double kAutoQuietMs = 1000;  // after the last manual activity
  static constexpr double kStandOffset = 14;    // outside the ore's box
  static constexpr double kStandAbove = 30;     // above its bottom
  static constexpr double kPathMargin = 32;     // around the foot box

  // A click on an ore: it becomes the target (a new ore starts a new rhythm) and the click
  // is queued at its time from the first queued click; during a replay it goes in at the
  // replay's clock, so it is struck next.
  void queueClick(const MineOre& ore, double nowMs);
  // Stops everything: target, path, clicks and the automatic target. Counts as the
  // player's own doing, so automatic mining waits its quiet second again.
  void cancel(double nowMs);
  // The game's manual step: picks the approach, consumes waypoints, places the pigeon at
  // its stand point and strikes.
  void update(double dt, MineOreSystem& ores, const PlayerMiningStep& in, PlayerMiningHost& host);
  // Where the pigeon walks this step: a unit direction to the next waypoint, {0, 0} at
  // the stand point, nullopt when the mining does not lead it.
  std::optional<MinePoint> movementDirection(MinePoint player) const;

  bool leadsMovement() const;
  bool hasQueuedClicks() const { return !clicks.empty(); }
  void noteStrike(double nowMs) { pickaxeStrikeAt = nowMs; }

  // The foot box a path keeps out of, and the stand point beside an ore (side −1 left, +1 right).
  struct Rect {
    double left, top, right, bottom;
  };
  static Rect footBox(const MineOre& ore);
  static MinePoint standPoint(const MineOre& ore, int side);
  // The waypoints from `from` to `stand` around `foot` (the stand point last): direct when
  // the straight line stays out of the box, else the shortest clear detour through the
  // box's margin (a side at the pigeon's height, a corner, two adjacent corners).
  static std::vector<MinePoint> planApproach(MinePoint from, MinePoint stand, const Rect& foot);
  static bool segmentClear(MinePoint a, MinePoint b, const Rect& box);

  int targetId = 0;  // 0: none
  int approachX = 0;  // the side: −1 left of the ore, +1 right, 0 not chosen
  std::vector<MinePoint> approachPath;
  bool arrived = false;
  std::vector<double> clicks;  // seconds from the first queued click, in order
  std::optional<double> firstClickAt;  // ms
  std::optional<double> replayTime;    // s, while a replay runs
  std::optional<double> pickaxeStrikeAt;  // ms, the last swing's start
  int autoTarget = 0;
  double autoElapsed = 0;
  std::optional<double> manualActivityAt;  // ms

 private:
  void dropTarget();
  void replay(double dt, PlayerMiningHost& host);
  void strikeAutomatically(double dt, const PlayerMiningStep& in, PlayerMiningHost& host);
};

}  // namespace qwib
