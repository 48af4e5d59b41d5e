#pragma once
// The castle's spiders: a few that scuttle about the hall in short runs, pausing between them.
// One that runs into something (a wall, a pillar, the hall's edge) stops and waits 0.5 to 2.5 s
// before it sets off again in a new direction.
#include <functional>
#include <vector>

namespace qwib {

class Random;

struct CastleSpider {
  double x = 0, y = 0;
  double vx = 0, vy = 0;
  double waitTimer = 0;  // s still to wait; while above 0 it stands
  double walkTimer = 0;  // s left of its current run
  int frame = 0;         // 0..3, stepped while it walks
  double frameTimer = 0;
  bool facingRight = true;
};

class CastleSpiders {
 public:
  static constexpr int kCount = 3;
  static constexpr double kWidth = 24, kHeight = 16;  // the box it collides as
  // The hall it keeps to: the castle's walkable band.
  static constexpr double kTop = 140, kBottom = 660, kSide = 48;

  explicit CastleSpiders(Random& random) : random_(random) {}

  std::vector<CastleSpider> spiders;

  // Resolves a spider's box against the map's solid objects; true when it was pushed out.
  using Resolve = std::function<bool(CastleSpider& spider)>;

  // A fresh set across the hall of a castle that wide.
  void spawn(double worldWidth);
  // One step: runs, pauses and collisions. Off the castle the list is empty.
  void update(double dt, double worldWidth, const Resolve& resolve);
  void clear() { spiders.clear(); }

 private:
  double range(double lo, double hi);
  void stop(CastleSpider& s);
  Random& random_;
};

}  // namespace qwib
