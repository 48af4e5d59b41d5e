#pragma once
// `FishMarketPenguins`: the seven penguins of the market map as logic (where they stand,
// walk, chatter and face, what a click on one does). Drawing reads `penguins()` and
// `spriteRow`; chance comes from an injected source, collision from an injected test.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qwib {

enum class FishMarketPenguinMode { Pause, Idle, Wander, Hurry, Chatter };

// Rows of the penguin sheet and their frames / ms per frame.
enum class FishMarketPenguinRow { Idle = 0, Idle2 = 1, Attack = 2, Move = 3, Run = 4, Death = 5, Damage = 6 };
struct FishMarketPenguinRowTiming {
  int frames;
  double msPerFrame;
};
FishMarketPenguinRowTiming fishMarketPenguinRowTiming(FishMarketPenguinRow row);

struct FishMarketPenguin {
  std::string id;  // "keeper", "stock-runner", ... "ledger-runner", "gate-helper"
  double homeX = 0, homeY = 0;
  double x = 0, y = 0;  // the feet
  int facing = 1;       // 1 right, -1 left
  FishMarketPenguinMode mode = FishMarketPenguinMode::Pause;
  double targetX = 0, targetY = 0;
  double speed = 0;
  double modeTimer = 0;   // pause or chatter left; the walk's give-up time
  double turnTimer = 0;   // facing the player after a click
  bool startled = false;  // the click's turn shows the damage row
  bool moving = false;
  int partner = -1;  // the other penguin of a chatter
  // Seconds its sheet row (`shownRow`) has been showing: a row starts at its first frame.
  double animationTime = 0;
  int shownRow = 0;
};

// What a click on a penguin asks of the game.
enum class FishMarketPenguinAction { None, OpenBaitShop, OpenContracts, Speak };
struct FishMarketPenguinClick {
  FishMarketPenguinAction action = FishMarketPenguinAction::None;
  std::string lineKey;  // for Speak: misc.fishMarketPenguinLine1 / 2
  int index = -1;
};

class FishMarketPenguins {
 public:
  static constexpr double kDefaultMapWidth = 1504;
  static constexpr double kDefaultMapHeight = 1128;
  static constexpr double kMaxStep = 0.08;

  // `random`: uniform in [0, 1). `blocked`: whether a world point lies inside a collision object.
  FishMarketPenguins(std::function<double()> random, std::function<bool(double x, double y)> blocked);

  // The penguins at their homes (pushed out of collision) on a map of that size (<= 0: the default).
  void reset(double mapWidth = 0, double mapHeight = 0);
  // One step (the game runs it on the market map only); longer steps are cut to 0.08 s.
  void update(double dt);
  // The penguin under a world point (35 px either side, 84 px above to 14 px below its feet).
  std::optional<int> hitTest(double worldX, double worldY) const;
  // Turns the penguin towards the player for 3.2 s (startled 4 % of the time) and says what to do.
  FishMarketPenguinClick click(int index, double playerX);

  const std::vector<FishMarketPenguin>& penguins() const { return penguins_; }
  FishMarketPenguinRow spriteRow(int index) const;
  // The keeper's and the clerk's floating names (translation keys); empty for the others.
  static std::string nameKey(const FishMarketPenguin& p);
  double socialCooldown() const { return socialCooldown_; }

 private:
  void choose(int i);
  bool pickTarget(int i, double spanX, double spanY);
  void walk(int i, double dt);
  void separate();
  void maybeChatter();
  void pushOut(FishMarketPenguin& p);
  void clamp(double& x, double& y) const;
  double between(double lo, double hi) { return lo + (hi - lo) * random_(); }

  std::function<double()> random_;
  std::function<bool(double, double)> blocked_;
  std::vector<FishMarketPenguin> penguins_;
  double width_ = kDefaultMapWidth, height_ = kDefaultMapHeight;
  double socialCooldown_ = 0;
};

}  // namespace qwib
