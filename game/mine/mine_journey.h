#pragma once
// The giant-ore challenge: the cart trip to the giant and back, the fight's clock, the
// time-out collapse and the scene layout of the mine room. Nothing here is saved: the
// mine record keeps only `highestArea` and `bossRespawnAt`.
//
// The challenge clock is the sum of the dt this journey was updated with (the game
// updates it only while the run is live), so pauses, dialogues and time the main loop
// drops use up none of the giant's 60 s.
#include <optional>
#include <string>
#include <vector>

#include "game/mine/mine_ore_system.h"

namespace qwib {

struct MineJourneyPoint {
  double x = 0, y = 0;
};

// One passenger walking between the ground and the cart seat.
struct MineJourneyTransfer {
  MineJourneyPoint ground, dock, seat;
  bool boarding = true;
  double seatScale = 1;
  double delay = 0;
  double walkSeconds = 0.18;
  double stepSeconds = 0.28;  // the hop into or out of the seat
  double duration = 0;

  struct Pose {
    MineJourneyPoint at;
    double scale = 1;
    bool seated = false;
    bool walking = false;
  };
  // Where the passenger is `t` seconds after the transfer started.
  Pose poseAt(double t) const;
};

MineJourneyTransfer makeMineJourneyTransfer(MineJourneyPoint ground, MineJourneyPoint dock, MineJourneyPoint seat,
                                            bool boarding, double seatScale, double delay);

struct MineJourneyTrip {
  double elapsed = 0;
  bool toBoss = true;
  bool switched = false;
  struct {
    MineJourneyTransfer player, crow;
  } transfers;
  bool reducedMotion = false;
  double boardSeconds = 0;
  double unboardSeconds = 0;
};

struct MineJourneyCollapse {
  double elapsed = 0;
  bool returned = false;
  int impact = 0;
};

struct MineJourneyViewport {
  double width = 1056, height = 864, zoom = 1.5, uiScale = 1;
};

struct MineJourneyLayout {
  double cartY = 660;
  double cartScale = 3;
  double cartLabelY = 686;
  bool compact = false;
  double top = 0, bottom = 0, left = 0, right = 0;  // the visible world
};

// Lays out the scene for a viewport: the cart line, its scale and label, and scales the
// standing ores down (never up) so they fit between the area title and the cart.
MineJourneyLayout layoutJourneyScene(MineOreSystem& mine, bool bossRoom, const MineJourneyViewport& viewport);

// `bossRespawnAt` (epoch ms on the wall clock) cut to at most 60 s ahead of `nowMs`; a
// non-finite or negative value means no wait.
double normalizeMineBossRespawnAt(double bossRespawnAt, double nowMs);

enum class MineJourneyEventType { None, Arrived, CollapseStarted, CollapseImpact, CollapseReturned, CollapseFinished };

struct MineJourneyEvent {
  MineJourneyEventType type = MineJourneyEventType::None;
  MineJourneyPoint player, crow;  // where the party stands (Arrived, CollapseReturned)
  bool toBoss = false;            // Arrived: at the giant
  int impact = 0;                 // CollapseImpact: 1..4
};

// What the journey needs of the mine record at a start.
struct MineJourneyStart {
  double highestArea = 0;
  double bossRespawnAt = 0;  // epoch ms
  double wallNowMs = 0;
  bool reducedMotion = false;
};

struct MineJourneyRenderState {
  MineJourneyLayout layout;
  double cartX = 528;
  bool railsVisible = true;
  // The cart label; empty when hidden.
  std::string labelKey;          // translation key, or empty with `labelSeconds`
  std::optional<int> labelSeconds;  // the giant's respawn countdown
  const char* labelColor = "#ffffff";
  double labelSize = 14;
  // Passengers while a trip runs (the game hides the pigeon and the crow meanwhile).
  bool passengersVisible = false;
  MineJourneyTransfer::Pose player, crow;
  double fadeAlpha = 0;  // the screen fade of the ride
  // The boss clock; absent outside the fight.
  std::optional<double> bossSecondsLeft;
  bool bossClockRed = false;
  double area = 0;  // the area shown in the title (0-based)
  // The collapse.
  bool collapsing = false;
  double collapseElapsed = 0;
  double veilAlpha = 0, blackAlpha = 0;
  bool debris = false;
};

class MineJourney {
 public:
  static constexpr double kChallengeSeconds = 60;
  static constexpr double kRideSeconds = 1.2;
  static constexpr double kSwitchSeconds = 0.6;
  static constexpr double kHopSeconds = 0.28;
  static constexpr double kReducedMotionBoardSeconds = 0.15;
  static constexpr double kCollapseReturnSeconds = 1.6;
  static constexpr double kCollapseEndSeconds = 2.75;
  static constexpr double kMaxStep = 0.1;
  static constexpr double kCartX = 528;

  explicit MineJourney(MineOreSystem& mine) : mine_(&mine) {}

  bool isTravelling() const { return trip_.has_value(); }
  bool isCollapsing() const { return collapse_.has_value(); }
  bool isTransitioning() const { return isTravelling() || isCollapsing(); }
  bool isBossRoom() const { return bossRoom_; }
  bool isActive() const { return bossRoom_ || isTransitioning(); }
  double getAttemptedArea() const { return attemptedArea_; }
  const std::optional<std::string>& outcome() const { return outcome_; }
  const std::optional<MineJourneyTrip>& trip() const { return trip_; }
  const std::optional<MineJourneyCollapse>& collapseState() const { return collapse_; }

  // The camera offset of the collapse's shake, in world pixels at `zoom`.
  MineJourneyPoint getCollapseShake(double zoom) const;
  void setViewport(double width, double height, double zoom, double uiScale);
  const MineJourneyViewport& viewport() const { return viewport_; }
  const MineJourneyLayout& layout() const { return layout_; }

  // The challenge clock (seconds of game time this journey has been updated with).
  double clockSeconds() const { return clock_; }
  // The fight's end on the challenge clock, in ms; 0 outside a fight.
  double deadline() const { return deadline_; }
  double bossSecondsLeft() const;
  bool canDamageBoss() const;

  bool isPointInsideCart(double x, double y) const;

  // Begins the trip to the giant of the highest area; false while active, before the
  // respawn time or for non-finite positions.
  bool start(const MineJourneyStart& mine, MineJourneyPoint player, MineJourneyPoint crow);
  // From the fight: "victory" or "abandoned". False mid-trip, mid-collapse or outside it.
  bool returnToMine(const std::string& outcome, MineJourneyPoint player, MineJourneyPoint crow);
  // Ends everything at once; the snapshot ores come back unless the giant was beaten.
  void cancel();
  // One step (dt ≤ 0.1 counts; more is cut); at most one event.
  MineJourneyEvent update(double dt);

  MineJourneyRenderState getRenderState(const MineJourneyStart& mine) const;

 private:
  void beginTrip(bool toBoss, MineJourneyPoint player, MineJourneyPoint crow, bool reducedMotion);
  void switchScene();
  MineJourneyPoint seatOf(bool crow) const;
  MineJourneyPoint dockOf(bool crow) const;
  // The pigeon's and the crow's spots beside the first standing ore (defaults without one).
  std::pair<MineJourneyPoint, MineJourneyPoint> sidesOfFirstOre() const;
  double rideTime() const;

  MineOreSystem* mine_;
  std::optional<MineJourneyTrip> trip_;
  std::optional<MineJourneyCollapse> collapse_;
  bool bossRoom_ = false;
  bool reducedMotion_ = false;
  double clock_ = 0;
  double deadline_ = 0;
  double attemptedArea_ = 0;
  std::vector<MineOre> normalOres_;
  std::optional<std::string> outcome_;
  MineJourneyPoint playerExit_{390, 520}, crowExit_{640, 540};
  MineJourneyViewport viewport_;
  MineJourneyLayout layout_;
};

}  // namespace qwib
