/*
 * Runs the sawing of planks. Manual strokes and the automatic cut both ask recipeToCraft what can
 * be sawn and end in craftRecipe, which spends nest wood and credits planks and XP in the host's
 * carpentry record. The runtime clock, moved by advanceSawmill, times the pause after a stroke,
 * the flights and the saves. A cut marks the runtime dirty; saveIfDue or leaving through setActive
 * then has the host save.
 */
#include "game/nest/sawmill_manager.h"

#include <algorithm>
#include <cmath>

#include "game/base/numbers.h"
#include "game/nest/carpentry_state.h"
#include "game/nest/sawmill_host.h"

namespace qwib {
namespace {

// A long frame moves the clock and the automatic cut by at most this much.
constexpr double kSawmillStepMax = 0.25;
constexpr double kSawmillFlightLife = 1;
constexpr double kSawmillAutoPause = 1;    // after a manual stroke
constexpr double kSawmillAutoPeriod = 1;   // one cut per second
constexpr double kSawmillSaveEvery = 10;
// Slack for rounding error, so a sum that lands a hair under a whole number still counts as whole.
constexpr double kSawmillYieldEpsilon = 1e-9;

}  // namespace

SawmillShopSnapshot SawmillManager::getSawmillShopSnapshot() const { return qwib::getSawmillShopSnapshot(host_); }

bool SawmillManager::purchaseSawmillUpgrade(std::string_view id, double expectedLevel, bool max) {
  return qwib::purchaseSawmillUpgrade(host_, id, expectedLevel, max);
}

SawmillLevelInfo SawmillManager::levelInfo() const {
  const CarpentryState* c = host_.carpentry();
  return sawmillLevelInfo(c ? c->production.xp : 0);
}

bool SawmillManager::autoActive() const {
  const CarpentryState* c = host_.carpentry();
  return c && sawmillAutoAvailable(c->production.xp) && c->production.autoEnabled;
}

bool SawmillManager::canCraftRecipe(std::string_view recipe) const {
  const CarpentryState* c = host_.carpentry();
  if (!c || recipe != "plank") return false;
  if (!c->production.workshopUnlocked || !host_.nestFacts().lumberyardOwned) return false;
  if (sawmillLevel(c->production.xp) < PLANK_RECIPE_LEVEL) return false;
  return host_.nestCovers(0, PLANK_WOOD_COST);
}

bool SawmillManager::craftRecipe(std::string_view recipe) {
  if (!canCraftRecipe(recipe)) return false;
  CarpentryState& c = *host_.carpentry();
  SawmillProduction& p = c.production;
  host_.spendNest(0, PLANK_WOOD_COST);
  // The fraction left by earlier cuts joins this one: at 1.5 planks per cut, the first gives 1 and
  // keeps 0.5, the second gives 2 and keeps 0.
  const double yield = sawmillPlanksPerCut(c) + p.yieldRemainder;
  const double planks = std::floor(yield + kSawmillYieldEpsilon);
  // The epsilon can round the planks up past the yield; the clamp turns that tiny negative rest
  // into 0.
  p.yieldRemainder = clampNumber(yield - planks, 0, 0.999999);
  // Above 2^53 - 1 doubles no longer hold every integer, so the stock stops there.
  p.stock.plank = std::min(9007199254740991.0, p.stock.plank + planks);
  // XP counts whole planks, so a carried fraction earns its XP in the cut that completes it.
  p.xp = std::min(sawmillMaxXp(), p.xp + planks * sawmillXpPerPlank(c));
  runtime_.dirty = true;
  runtime_.lastCraft = runtime_.clock;
  // Flights are appended in clock order, so the front one is the oldest.
  if (runtime_.flights.size() >= SAWMILL_MAX_FLIGHTS) runtime_.flights.erase(runtime_.flights.begin());
  runtime_.flights.push_back({std::string(recipe), runtime_.clock});
  c.revision += 1;
  host_.playCutSound();
  return true;
}

std::optional<std::string> SawmillManager::recipeToCraft() const {
  const CarpentryState* c = host_.carpentry();
  if (!c || sawmillLevel(c->production.xp) < PLANK_RECIPE_LEVEL) return std::nullopt;
  // Planks take no inputs, so there is no other recipe to fall back on.
  if (canCraftRecipe(c->production.selected)) return c->production.selected;
  return std::nullopt;
}

bool SawmillManager::selectRecipe(std::string_view recipe) {
  CarpentryState* c = host_.carpentry();
  if (!c || recipe != "plank" || sawmillLevel(c->production.xp) < PLANK_RECIPE_LEVEL) return false;
  c->production.selected = std::string(recipe);
  c->revision += 1;
  return true;
}

void SawmillManager::cancelStroke() {
  runtime_.strokeSide = 0;
  runtime_.strokeTurns = 0;
}

void SawmillManager::sawStroke(double x) {
  if (!runtime_.working || !std::isfinite(x) || !recipeToCraft()) {
    cancelStroke();
    return;
  }
  const int side = x <= SAWMILL_STROKE_LEFT ? -1 : x >= SAWMILL_STROKE_RIGHT ? 1 : 0;
  // The band between the thresholds keeps the last side, so jitter on one side never turns.
  if (side == 0 || side == runtime_.strokeSide) return;
  // The first side reached only sets the start. Left, right, left makes two turns and cuts; the
  // side is kept afterwards, so the next cut needs two more turns.
  if (runtime_.strokeSide != 0) ++runtime_.strokeTurns;
  runtime_.strokeSide = side;
  runtime_.manualActivityAt = runtime_.clock;
  if (runtime_.strokeTurns >= 2) {
    runtime_.strokeTurns = 0;
    if (auto recipe = recipeToCraft()) craftRecipe(*recipe);
  }
}

void SawmillManager::advanceSawmill(double dt) {
  const double step = clampNumber(finiteOr(dt, 0), 0, kSawmillStepMax);
  runtime_.clock += step;
  std::erase_if(runtime_.flights,
                [&](const SawmillFlight& f) { return runtime_.clock - f.started > kSawmillFlightLife; });
  CarpentryState* c = host_.carpentry();
  if (!c || !runtime_.working || !autoActive()) return;
  const double sinceManual = runtime_.clock - runtime_.manualActivityAt;
  if (sinceManual < kSawmillAutoPause) return;
  auto recipe = recipeToCraft();
  if (!recipe) return;
  double& progress = c->production.progress.plank;
  // Only time past the pause counts: a 0.25 step ending 1.1 after the last stroke adds 0.1. Before
  // any stroke the activity time is minus infinity, so the whole step counts.
  progress += std::min(step, sinceManual - kSawmillAutoPause) / kSawmillAutoPeriod;
  // A step adds at most 0.25 to a progress below 1, so one cut per call is enough.
  if (progress >= 1 - kSawmillYieldEpsilon) {
    progress = std::max(0.0, progress - 1);
    craftRecipe(*recipe);
  }
  progress = clampNumber(progress, 0, 0.999999);
}

bool SawmillManager::toggleSawmillAuto() {
  CarpentryState* c = host_.carpentry();
  if (!c || !sawmillAutoAvailable(c->production.xp)) return false;
  c->production.autoEnabled = !c->production.autoEnabled;
  c->revision += 1;
  runtime_.dirty = true;
  return true;
}

void SawmillManager::setActive(bool active) {
  if (active) {
    runtime_.active = true;
    return;
  }
  if (!runtime_.active && !runtime_.dirty) return;
  // Read before the reset, which clears the flag together with the clock, stroke and flights.
  const bool dirty = runtime_.dirty;
  runtime_ = SawmillRuntime{};
  if (dirty) {
    host_.notifyNestChanged();
    host_.saveGame();
  }
}

void SawmillManager::saveIfDue() {
  if (!runtime_.dirty || runtime_.clock - runtime_.savedAt < kSawmillSaveEvery) return;
  runtime_.dirty = false;
  runtime_.savedAt = runtime_.clock;
  host_.notifyNestChanged();
  host_.saveGame();
}

}  // namespace qwib
