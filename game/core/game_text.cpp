// The game's visible state as one JSON text, for automation (render_game_to_text),
// and the collared dove's debugging hooks. Numbers are rounded to 1 decimal unless
// noted; systems this build lacks report their state's values or their defaults.

#include "game/base/js_text.h"
#include "game/base/json_numbers.h"
#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/companions/collared_dove.h"
#include "game/companions/collared_dove_stats.h"
#include "game/core/game.h"
#include "game/fishing/fishing_timeline.h"
#include "game/i18n/localization.h"
#include "game/parrot/parrot_reqwib.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

// Scales, rounds and scales back: 12.34 becomes 123.4, then 123, then 12.3.
double round1(double x) { return js::mathRound(x * 10) / 10; }
double round2(double x) { return js::mathRound(x * 100) / 100; }
double round0(double x) { return js::mathRound(x); }

// A stored amount that cannot be parsed is reported as 0, so one bad value does not abort the
// whole text. Other exceptions still pass through.
Json floored(const Json& amount) {
  try {
    return floorAmount(amount);
  } catch (const DecimalParseError&) {
    return 0;
  }
}

}  // namespace

// Collects everything in one JSON object and turns it into text at the end. Optional systems such
// as fishing_ and dove_ are tested first, whereas the loop and the DOM must exist.
std::string Game::renderGameToText() {
  const GameState& s = state_;
  Json out = Json::object();
  out["coordinateSystem"] = "origin=top-left,+x=right,+y=down, units=pixels";

  std::string mapName;
  if (auto key = getMapLabelKey(currentMap)) {
    const Json& label = translateKey(*key);
    // A lookup that gives back the key itself is treated as having no translation. The name then
    // stays empty and the numbered fallback below is used, as it is for maps without a label key.
    if (label.is_string() && label.get<std::string>() != *key) mapName = label.get<std::string>();
  }
  if (mapName.empty()) mapName = formatText("misc.mapNumber", {{"id", std::to_string(currentMap)}}).text;
  out["map"] = {
      {"id", currentMap}, {"name", mapName}, {"worldWidth", round0(worldWidth)}, {"worldHeight", round0(worldHeight)}};
  // Zoom keeps three decimals, unlike the positions beside it: 1.23456 is reported as 1.235.
  out["camera"] = {{"x", round1(cameraX)}, {"y", round1(cameraY)}, {"zoom", js::mathRoundTo(zoom, 3)}};
  out["player"] = {{"x", round1(s.player.x)},
                   {"y", round1(s.player.y)},
                   {"vx", round1(motion.velocityX)},
                   {"vy", round1(motion.velocityY)},
                   {"facingRight", motion.facingRight},
                   {"clickTargetX", input_.clickTargetX() ? Json(round1(*input_.clickTargetX())) : Json(nullptr)},
                   {"clickTargetY", input_.clickTargetY() ? Json(round1(*input_.clickTargetY())) : Json(nullptr)}};
  out["qwibsmith"] = qwibsmithRenderState();

  // This is the stored preference, not the mode input_ is using. find() on a value that is not an
  // object returns end(), so missing or malformed settings are reported as "wasd".
  auto movementMode = s.settings.find("movementMode");
  // settingsOpen is judged by whether the modal element is in the page, not by asking the settings
  // window. The fishing_ test must stay ahead of fishingTimeline(), so that the timeline is read
  // only when fishing exists.
  out["modes"] = {
      {"isRunning", loop_->isRunning()},
      {"startScreenVisible", isStartScreenOpen()},
      {"settingsOpen", browser_.dom->exists("settings-modal")},
      {"matchmakingPanelOpen", false},
      {"arcadeWindowFocused", false},
      {"movementMode", movementMode != s.settings.end() && movementMode->is_string() ? movementMode->get<std::string>()
                                                                                     : std::string("wasd")},
      {"isFishing", fishing_ && fishingTimeline().isFishing},
      {"isTransitioning", isTransitioning}};

  Json nestTwigs = 0;
  // The state is const here, and a const operator[] must not be given a missing key, so contains()
  // comes first. Without twigs the amount stays 0.
  if (s.nest.resources.is_object() && s.nest.resources.contains("twigs")) nestTwigs = floored(s.nest.resources["twigs"]);
  out["resources"] = {{"popcorn", floored(s.resources.popcorn)},
                      {"goldenPopcorn", floored(s.resources.goldenPopcorn)},
                      {"echoPopcorn", floored(s.resources.echoPopcorn)},
                      {"goldenFeathers", floored(s.resources.goldenFeathers)},
                      {"sunflowerSeeds", floored(s.resources.sunflowerSeeds)},
                      {"monetariaMoneta", floored(s.resources.monetariaMoneta)},
                      {"twigs", nestTwigs},
                      {"fishCaught", round0(s.totalFishCaught)}};

  const CollaredDoveState& dove = s.collaredDove;
  // Calculated from the saved companion state alone, so level, cost and multiplier figures are
  // available even when dove_ is null.
  const CollaredDoveStats dave = collaredDoveStats(dove);
  // The floored amount may be something other than a JSON number. Below, get<double>() would throw
  // on a string, so such a value is passed through unrounded.
  Json parrotSkillPoints = floored(s.parrot.skillPoints);
  // daveState is null when no dove is active, so readers must accept null as well as a state. The
  // pickup rate falls back to 0 when the dove is missing or still locked.
  out["companions"] = {
      {"sparrowUnlocked", s.sparrow.unlocked},
      {"sparrowLevel", round0(s.sparrow.level)},
      {"seagullUnlocked", s.seagull.discovered},
      {"daveUnlocked", hasSunflowerUpgrade("d_desert_collared_dove")},
      {"daveState", dove_ && dove_->activeDove() ? Json(dove_->activeDove()->state) : Json(nullptr)},
      {"daveLevel", round0(dove.level)},
      {"daveXp", round0(dove.xp)},
      {"daveXpNeeded", round0(dave.xpNeeded)},
      {"daveSeedTrainingLevel", round0(dove.seedTrainingLevel)},
      {"daveSeedTrainingCost", round0(dave.seedTrainingCost)},
      {"daveSweepSize", round0(dave.sweepSize)},
      {"daveGoldenPopcornFlatBonus", 0},
      {"parrotSkillPoints",
       parrotSkillPoints.is_number() ? Json(round0(parrotSkillPoints.get<double>())) : parrotSkillPoints},
      {"daveXpGainMultiplier", round2(dave.xpGainMultiplier)},
      {"daveXpPerSecond", round2(rates_.rate("daveXP").toNumber())},
      {"davePickupsPerSecond", round2(dove_ && dove_->unlocked() ? dove_->getDavePickupsPerSecond() : 0)},
      {"daveSpeedMultiplier", round2(dave.speedMultiplier)},
      {"daveGoldenPopcornMultiplier", round2(dave.goldenPopcornMultiplier)}};

  // Written as an explicit null so that the key is still there for readers; minigame below does
  // the same.
  out["multiplayer"] = nullptr;
  out["matchmaking"] = {{"windowVisible", false},
                        {"windowFocused", false},
                        {"windowBounds", {{"left", 0}, {"top", 0}, {"width", 900}, {"height", 676}}}};
  out["minigame"] = nullptr;

  out["expedition"] = expeditionText();
  // The Reqwib's ritual while it plays in the room: its phase and wave, for tests and the console.
  const ParrotReqwibCinematic* ritual = parrotReqwibCinematic();
  // A reference into out, used before the remaining keys are added. Keep it that way, because
  // adding keys to out could move the value if Json stores its members in a vector.
  const Json& run = out["expedition"];
  // inRun must be present and a real boolean, since get<bool>() throws on other types. contains()
  // is false for a value that is not an object, so an expedition of null is handled too.
  if (ritual && run.contains("inRun") && run["inRun"].is_boolean() && run["inRun"].get<bool>()) {
    // Indexed by the numeric value of the phase, so the order must match the enum: 0 gives
    // "approach" and 3 gives "flash". A new phase needs its own entry, or the lookup would run
    // past the end.
    static constexpr const char* kPhases[] = {"approach", "peck", "release", "flash"};
    out["expedition"]["parrotReqwib"] = {{"phase", kPhases[static_cast<int>(ritual->phase)]},
                                         {"wave", ritual->ritualWave},
                                         {"target", ritual->targetReqwibCount}};
  }
  out["sunflowerField"] = sunflowerFieldText();
  out["echoFieldScene"] = echoFieldSceneText();
  out["fishing"] = fishingText();
  return js::stringify(out);
}

Json Game::debugGetDaveReqwibState() const { return collaredDoveReqwibJson(state_.collaredDove); }

namespace {

// The hooks' answer: the state, with the reason when the edit was refused.
Json daveHookAnswer(Json state, const std::string& error) {
  if (!error.empty()) state["error"] = error;
  return state;
}

}  // namespace

// Only an accepted edit asks for a save. The answer is read after the attempt, so it shows the
// resulting levels, and a refusal returns the current state together with its reason.
Json Game::debugSetDaveInstincts(const Json& instincts) {
  const std::string error = setCollaredDoveInstincts(state_.collaredDove, instincts);
  if (error.empty()) requestSave();
  return daveHookAnswer(debugGetDaveReqwibState(), error);
}

// Follows the same steps for a single named instinct. The name and amount are passed on unchecked;
// addCollaredDoveInstinctLevels decides, and its error text alone determines whether a save is
// requested.
Json Game::debugAddDaveInstinctLevels(std::string_view instinct, double levels) {
  const std::string error = addCollaredDoveInstinctLevels(state_.collaredDove, instinct, levels);
  if (error.empty()) requestSave();
  return daveHookAnswer(debugGetDaveReqwibState(), error);
}

}  // namespace qwib
