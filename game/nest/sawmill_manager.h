#pragma once
// The sawmill at work: planks sawn by strokes over the workbench and, from level 5,
// automatically while the player stays in the workshop. Owns the runtime (not saved);
// the record is the nest's, reached through the host.
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/nest/sawmill_rules.h"
#include "game/nest/sawmill_shop.h"

namespace qwib {

class SawmillHost;

inline constexpr double SAWMILL_STROKE_LEFT = 288;   // x at or left of it: the left side
inline constexpr double SAWMILL_STROKE_RIGHT = 352;  // x at or right of it: the right side
inline constexpr size_t SAWMILL_MAX_FLIGHTS = 24;

struct SawmillFlight {
  std::string material;
  double started = 0;  // runtime clock
};

struct SawmillRuntime {
  bool active = false;     // the player is in the workshop
  bool working = false;    // standing at the bench
  bool attending = false;  // walking to the bench
  double clock = 0;
  double lastCraft = -10;
  double savedAt = 0;
  bool dirty = false;
  int strokeSide = 0;  // -1, 0, 1
  int strokeTurns = 0;
  double manualActivityAt = -std::numeric_limits<double>::infinity();
  std::vector<SawmillFlight> flights;
};

class SawmillManager {
 public:
  explicit SawmillManager(SawmillHost& host) : host_(host) {}

  const SawmillRuntime& runtime() const { return runtime_; }
  SawmillRuntime& runtime() { return runtime_; }

  SawmillShopSnapshot getSawmillShopSnapshot() const;
  bool purchaseSawmillUpgrade(std::string_view id, double expectedLevel, bool max);

  SawmillLevelInfo levelInfo() const;
  // From level 5 while `autoEnabled` is not false.
  bool autoActive() const;

  bool canCraftRecipe(std::string_view recipe) const;
  // Spends the wood, yields the planks (carrying the fraction) and the XP; false changes nothing.
  bool craftRecipe(std::string_view recipe);
  // The recipe a cut would saw now, if any.
  std::optional<std::string> recipeToCraft() const;
  // Selects a crate's recipe when the level allows it.
  bool selectRecipe(std::string_view recipe);

  // The pointer at room x over the bench; every second turn between the sides cuts once.
  void sawStroke(double x);
  void cancelStroke();
  // One game step in the workshop: the clock, old flights and the automatic cut.
  void advanceSawmill(double dt);
  // False below level 5; else flips `autoEnabled`.
  bool toggleSawmillAuto();

  // Entering and leaving the room. Leaving resets the runtime and saves when dirty.
  void setActive(bool active);
  void setWorking(bool working) { runtime_.working = working; }
  // Saves a dirty sawmill at most every 10 s of its clock.
  void saveIfDue();

 private:
  SawmillHost& host_;
  SawmillRuntime runtime_;
};

}  // namespace qwib
