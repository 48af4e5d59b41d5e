#pragma once
// The order of the update step. Every system the step advances has its place
// here; a feature plugs in by giving its row the Game method that runs it. A row
// without a method is a system this build does not have yet: it keeps its place
// and runs nothing. A method that answers false ends the step (the start screen
// stops everything after it).
#include <span>

namespace qwib {

class Game;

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

struct UpdateStep {
  UpdateStepId id;
  const char* name;
  const char* section;           // profiler section around it, or nullptr
  bool (Game::*run)(double dt);  // nullptr: not built yet
};

// Every step, in order.
std::span<const UpdateStep> updateSteps();

}  // namespace qwib
