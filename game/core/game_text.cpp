// The game's visible state as one JSON text, for automation (render_game_to_text),
// and the collared dove's debugging hook. Numbers are rounded to 1 decimal unless
// noted; systems this build lacks report their state's values or their defaults.
#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/base/json_numbers.h"
#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/companions/sparrow_state.h"
#include "game/core/game.h"
#include "game/i18n/localization.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

double round1(double x) { return js::mathRound(x * 10) / 10; }
double round2(double x) { return js::mathRound(x * 100) / 100; }
double round0(double x) { return js::mathRound(x); }

Json floored(const Json& amount) {
  try {
    return floorAmount(amount);
  } catch (const DecimalParseError&) {
    return 0;
  }
}

constexpr const char* kInstincts[] = {"scavenger", "sweep", "gilded"};

double* instinctField(DoveInstincts& instincts, std::string_view name) {
  if (name == "scavenger") return &instincts.scavenger;
  if (name == "sweep") return &instincts.sweep;
  if (name == "gilded") return &instincts.gilded;
  return nullptr;
}

double clampInstinct(double value) { return std::isfinite(value) ? std::clamp(std::floor(value), 0.0, 100.0) : 0; }

}  // namespace

std::string Game::renderGameToText() {
  const GameState& s = state_;
  Json out = Json::object();
  out["coordinateSystem"] = "origin=top-left,+x=right,+y=down, units=pixels";

  std::string mapName;
  if (auto key = getMapLabelKey(currentMap)) {
    const Json& label = translateKey(*key);
    if (label.is_string() && label.get<std::string>() != *key) mapName = label.get<std::string>();
  }
  if (mapName.empty()) mapName = formatText("misc.mapNumber", {{"id", std::to_string(currentMap)}}).text;
  out["map"] = {
      {"id", currentMap}, {"name", mapName}, {"worldWidth", round0(worldWidth)}, {"worldHeight", round0(worldHeight)}};
  out["camera"] = {{"x", round1(cameraX)}, {"y", round1(cameraY)}, {"zoom", js::mathRoundTo(zoom, 3)}};
  out["player"] = {{"x", round1(s.player.x)},
                   {"y", round1(s.player.y)},
                   {"vx", round1(motion.velocityX)},
                   {"vy", round1(motion.velocityY)},
                   {"facingRight", motion.facingRight},
                   {"clickTargetX", input_.clickTargetX() ? Json(round1(*input_.clickTargetX())) : Json(nullptr)},
                   {"clickTargetY", input_.clickTargetY() ? Json(round1(*input_.clickTargetY())) : Json(nullptr)}};
  out["qwibsmith"] = nullptr;

  auto movementMode = s.settings.find("movementMode");
  out["modes"] = {
      {"isRunning", loop_->isRunning()},
      {"startScreenVisible", isStartScreenOpen()},
      {"settingsOpen", browser_.dom->exists("settings-modal")},
      {"matchmakingPanelOpen", false},
      {"arcadeWindowFocused", false},
      {"movementMode", movementMode != s.settings.end() && movementMode->is_string() ? movementMode->get<std::string>()
                                                                                     : std::string("wasd")},
      {"isFishing", false},
      {"isTransitioning", isTransitioning}};

  Json nestTwigs = 0;
  if (s.nest.is_object()) {
    auto resources = s.nest.find("resources");
    if (resources != s.nest.end() && resources->is_object() && resources->contains("twigs"))
      nestTwigs = floored((*resources)["twigs"]);
  }
  out["resources"] = {{"popcorn", floored(s.resources.popcorn)},
                      {"goldenPopcorn", floored(s.resources.goldenPopcorn)},
                      {"echoPopcorn", floored(s.resources.echoPopcorn)},
                      {"goldenFeathers", floored(s.resources.goldenFeathers)},
                      {"sunflowerSeeds", floored(s.resources.sunflowerSeeds)},
                      {"monetariaMoneta", floored(s.resources.monetariaMoneta)},
                      {"twigs", nestTwigs},
                      {"fishCaught", round0(s.totalFishCaught)}};

  const CollaredDoveState& dove = s.collaredDove;
  const double training = dove.seedTrainingLevel;
  const bool doveMaxed = dove.reqwibCount >= 100;
  const double seedSpeed = 1 + 0.02 * std::min(50.0, training);
  const double travel = seedSpeed * (1 + 0.3 * dove.instincts.scavenger) * (doveMaxed ? 1.25 : 1);
  Json parrotSkillPoints = floored(s.parrot.skillPoints);
  out["companions"] = {
      {"sparrowUnlocked", s.sparrow.unlocked},
      {"sparrowLevel", round0(s.sparrow.level)},
      {"seagullUnlocked", s.seagull.discovered},
      {"daveUnlocked", hasSunflowerUpgrade("d_desert_collared_dove")},
      {"daveState", nullptr},
      {"daveLevel", round0(dove.level)},
      {"daveXp", round0(dove.xp)},
      {"daveXpNeeded", round0(sparrowXpForLevel(dove.level))},
      {"daveSeedTrainingLevel", round0(training)},
      {"daveSeedTrainingCost", round0(std::floor(25000 * std::pow(4e10, training / 50)))},
      {"daveSweepSize", round0(8 + 20 * dove.instincts.sweep)},
      {"daveGoldenPopcornFlatBonus", 0},
      {"parrotSkillPoints",
       parrotSkillPoints.is_number() ? Json(round0(parrotSkillPoints.get<double>())) : parrotSkillPoints},
      {"daveXpGainMultiplier", round2(1 + 0.08 * training)},
      {"daveXpPerSecond", round2(rates_.rate("daveXP").toNumber())},
      {"davePickupsPerSecond", 0},
      {"daveSpeedMultiplier", round2(travel)},
      {"daveGoldenPopcornMultiplier", round2((1 + std::min(10.0, 0.01 * dove.level)) * (1 + dove.instincts.gilded))}};

  out["multiplayer"] = nullptr;
  out["matchmaking"] = {{"windowVisible", false},
                        {"windowFocused", false},
                        {"windowBounds", {{"left", 0}, {"top", 0}, {"width", 900}, {"height", 676}}}};
  out["minigame"] = nullptr;

  double savedFloor = 0;
  if (s.expedition && s.expedition->is_object()) {
    auto run = s.expedition->find("activeRun");
    if (run != s.expedition->end()) savedFloor = numberAt(*run, "currentFloor");
  }
  out["expedition"] = {{"inRun", false},           {"currentFloor", savedFloor}, {"enemyCount", 0},
                       {"enemies", Json::array()}, {"lootDropCount", 0},         {"parrotHealth", nullptr}};
  return js::stringify(out);
}

Json Game::debugGetDaveReqwibState() const {
  const CollaredDoveState& dove = state_.collaredDove;
  Json instincts = Json::object();
  instincts["scavenger"] = dove.instincts.scavenger;
  instincts["sweep"] = dove.instincts.sweep;
  instincts["gilded"] = dove.instincts.gilded;
  Json out = Json::object();
  out["level"] = dove.level;
  out["reqwibCount"] = dove.reqwibCount;
  out["unspentReqwibPoints"] = dove.unspentReqwibPoints;
  out["instincts"] = std::move(instincts);
  out["autoReqwibEnabled"] = dove.autoReqwibEnabled.value_or(false);
  out["autoReqwibInstinct"] = dove.autoReqwibInstinct ? Json(*dove.autoReqwibInstinct) : Json(nullptr);
  return out;
}

Json Game::debugSetDaveInstincts(const Json& instincts) {
  if (instincts.is_object()) {
    for (const char* name : kInstincts) {
      auto it = instincts.find(name);
      if (it != instincts.end() && it->is_number())
        *instinctField(state_.collaredDove.instincts, name) = clampInstinct(it->get<double>());
    }
    requestSave();
  }
  return debugGetDaveReqwibState();
}

Json Game::debugAddDaveInstinctLevels(std::string_view instinct, double levels) {
  if (double* field = instinctField(state_.collaredDove.instincts, instinct)) {
    *field = clampInstinct(*field + (std::isfinite(levels) ? levels : 0));
    requestSave();
  }
  return debugGetDaveReqwibState();
}

}  // namespace qwib
