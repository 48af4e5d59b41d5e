#pragma once
// The bats that cross the mine room and the night forest: their arrivals, flights and
// scaring, and what a scared bat pays in the mine (at most once per 15 s, about half a
// second of the crow's work on an ordinary ore of the area). Drawing only reads them.
#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

namespace qwib {

class Random;

struct MineBatView {
  double left = 0, top = 0, width = 1056, height = 864;  // the visible world, px
};

struct MineBatFlight {
  double startX = 0, startY = 0, endX = 0, endY = 0;
  double speed = 50;    // px/s
  double bend = 0;      // sideways, px at the middle of the flight
  double elapsed = 0;   // s along the flight
  double bobPhase = 0;
  double wingSpeed = 10;  // frames per second
  double wingClock = 0;   // s
  bool fleeing = false;
  double fade = -1;  // s left of a reduced-motion fade; −1: none
  double x = 0, y = 0;  // where it is now

  double length() const;
  double progress() const;  // 0..1 along the flight
  int frame() const;        // 0..4
  double alpha() const;
};

class MineBatFlights {
 public:
  static constexpr int kFrames = 5;
  static constexpr double kCellSize = 16, kDrawSize = 32;
  static constexpr double kMaxStep = 0.1;
  static constexpr double kFleeSpeed = 280, kFleeWingSpeed = 16, kFadeSeconds = 0.2;

  // A map shown: the flights start over, 1..3 already under way, the next in 1.5..5 s.
  // `maxFlights`: 4 in the mine room, 6 in the night forest.
  void enterMap(int mapId, int maxFlights, const MineBatView& view, Random& random);
  // The mine's area or boss room changed: the next bat comes in 1..4 s.
  void scheduleSoon(Random& random);
  // Moves the flights (steps capped at 0.1 s); with reduced motion only fades run and
  // nothing new arrives.
  void update(double dt, const MineBatView& view, bool reducedMotion, Random& random);
  // The visible bat within max(14, 18 / zoom) px of a world point.
  std::optional<size_t> batAt(double x, double y, double zoom, const MineBatView& view) const;
  // Sends the bat there to the nearest view edge at flee speed (a fade with reduced motion);
  // false when no bat is there or it already flees.
  bool scare(double x, double y, double zoom, const MineBatView& view, bool reducedMotion);
  void clear() { flights_.clear(); }
  // Off the bats' maps: nothing flies until a map is entered again.
  void leaveMap() {
    flights_.clear();
    mapId_ = -1;
  }

  int mapId() const { return mapId_; }
  double nextArrival() const { return nextArrival_; }
  const std::vector<MineBatFlight>& flights() const { return flights_; }
  std::vector<MineBatFlight>& flights() { return flights_; }

 private:
  void spawn(const MineBatView& view, Random& random, bool underWay);

  std::vector<MineBatFlight> flights_;
  int mapId_ = -1;
  int maxFlights_ = 4;
  double nextArrival_ = 0;
};

// What a scared bat's reward reads.
struct MineBatRewardInputs {
  double area = 0;
  double oreValue = 1;
  double peckDamage = 1;  // the crow's, 1 + the damage bonus
  double crowInterval = 0.55;
  double breakPause = 0.5;  // s between a break and the next ore
};

// floor(V × min(1, 0.5 / T)), at least 1: V the brute ore of a common ore of the area's base
// HP, T the time the crow takes to mine one such ore.
double mineBatReward(const MineBatRewardInputs& in);

class MineBatRewards {
 public:
  static constexpr double kCooldownMs = 15000;
  // A scared bat's pay now: the reward, or 0 while the cooldown runs. Paying starts it.
  double claim(double nowMs, const MineBatRewardInputs& in);

  double nextRewardAt = -std::numeric_limits<double>::infinity();  // ms
};

}  // namespace qwib
