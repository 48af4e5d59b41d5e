#pragma once
// The plug of the update step: what a feature hands the step table so that it
// runs at its place. It lives in the features' layer, so that every feature
// folder can implement it without reaching up to the Game that holds the table.
#include <functional>
#include <string>
#include <utility>

namespace qwib {

// The places of the update step, in the order they run.
enum class UpdateStepId {
  LogicFrame = 1,         // logicFrame += 1
  EchoCollector,          // echo field collector credit (runs on the start screen too)
  StartScreen,            // while "start-screen" exists: time and scenery only
  Tutorial,               // tutorial manager
  NightStory,             // night-story check every 0.3 s
  PlayTime,               // playTime += dt
  ContractsSync,          // every 1 s: fish market sync, first-evolution sparrow tutorial
  MapTutorials,           // per-map tutorials
  ParrotHud,              // every 0.25 s on a run floor
  Expedition,             // run state, combat, totem, potions, flights, mine, qwibsmith, penguins, sacrifice
  FieldNotes,             // d_desert_field_notes skill points during a run
  Fishing,                // fishing and auto-fishing
  Companions,             // sparrow, collared dove, seagull (off-screen accumulation)
  GoldenRain,             // d_golden_rain
  SeedBank,               // d_seed_bank
  SpeedBuff,              // the speed buff's countdown
  RedPanda,               // off-screen accumulation "red-panda"
  Nest,                   // sunflower automation, then the nest
  CompanionMenus,         // every 0.25 s, by signature, not while hidden
  ExpeditionUi,           // the queued expedition interface refresh
  ThrottledSave,          // at most every SAVE_INTERVAL
  ChatTimers,             // chat bubbles, emotes, room messages
  CastleMonster,          // the castle monster's animation
  Player,                 // movement, collisions, bounds, pickup, weather and scenery
  Grass,                  // grass blades
  FeedingParticles,       // particles flying to the monster
  SeedMachine,            // d_sunflower_machine
  ShopUi,                 // every 0.2 s
  CompanionPickupRadius,  // the popcorn update's companion radius; desert sandstorm
  Popcorn,                // the popcorn system on the popcorn maps
  CastleGate,             // castle gate and fog
  HoldToFeed,             // hold to feed the monster
};
constexpr int kUpdateStepCount = static_cast<int>(UpdateStepId::HoldToFeed);

// One system's work in the step. Answering false ends the step (the start
// screen stops everything after it).
class UpdateStep {
 public:
  virtual ~UpdateStep() = default;
  virtual bool run(double dt) = 0;
};

// How often a step runs. Every: each step with its dt. Bridge: on the bridge map
// only on the frames its key's stride lets through, with the time held since.
// Offscreen: while `onScreen` answers false, about every 0.1 s with the summed
// time. A throttled step whose time is held back does not run.
struct StepThrottle {
  enum class Kind { Every, Bridge, Offscreen };
  Kind kind = Kind::Every;
  std::string key;
  std::function<bool()> onScreen;

  static StepThrottle every() { return {}; }
  static StepThrottle bridge(std::string key) { return {Kind::Bridge, std::move(key), {}}; }
  static StepThrottle offscreen(std::string key, std::function<bool()> onScreen) {
    return {Kind::Offscreen, std::move(key), std::move(onScreen)};
  }
};

// Where features put their steps.
class UpdateStepRegistry {
 public:
  virtual ~UpdateStepRegistry() = default;
  // One step per place; the step must outlive the registry.
  virtual void add(UpdateStepId id, UpdateStep& step, StepThrottle throttle = StepThrottle::every()) = 0;
};

}  // namespace qwib
