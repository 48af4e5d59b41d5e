#pragma once
// The nest's short-lived scene records: twig and wood icons flying to the build bar, and
// the smoke puffs of felled trees (the mine room's ore hits use the same list). Drawing
// reads them; the game steps them.
#include <string>
#include <string_view>
#include <vector>

namespace qwib {

class Random;

struct NestResourceFlight {
  int id = 0;
  std::string currency;  // "twigs" or "wood"
  double startX = 0;     // screen px
  double startY = 0;
  double delay = 0;  // s
  double duration = 0;
  double elapsed = 0;
  double arcHeight = 0;  // px
  double lateralBend = 0;
  double rotation = 0;  // rad
  double rotationSpeed = 0;
};

class NestResourceFlights {
 public:
  static constexpr int kMaxFlights = 36;

  // Up to `count` flights from a screen point (clamped 8 px inside the screen) to the
  // build bar's centre. Wood first makes room by dropping the oldest non-wood flights.
  // Answers how many started.
  int queue(std::string_view currency, double count, double startX, double startY, double targetX, double targetY,
            double screenWidth, double screenHeight, Random& random);
  // Advances the flights and the bar's pulse; answers how many arrived.
  int update(double dt);
  void clear();
  const std::vector<NestResourceFlight>& flights() const { return flights_; }
  double pulse() const { return pulse_; }
  // How far the bar rises while it pulses, for the interface scale.
  double barPulseOffset(double interfaceScale) const;

 private:
  std::vector<NestResourceFlight> flights_;
  double pulse_ = 0;
  int nextId_ = 1;
};

struct NestTreeSmokeEffect {
  std::string kind = "smoke";  // "smoke", "ore-hit", "ore-break"
  int id = 0;
  double x = 0;
  double y = 0;
  double elapsed = 0;
  double duration = 0.42;
  double scale = 1;
  int mapId = 0;
  bool opaque = false;
  double opacity = 1;
};

class NestTreeSmokeEffects {
 public:
  static constexpr int kMaxEffects = 64;

  // Kept on the nest and in the mine room only; the oldest go first past the limit.
  void queue(double x, double y, double scale, bool opaque, double opacity, std::string_view kind, int mapId);
  // Ends finished puffs; drops those of another map than the one shown.
  void update(double dt, int shownMap);
  void clear() { effects_.clear(); }
  const std::vector<NestTreeSmokeEffect>& effects() const { return effects_; }

 private:
  std::vector<NestTreeSmokeEffect> effects_;
  int nextId_ = 1;
};

}  // namespace qwib
