#pragma once
// The parrot's own prestige reset, three times over: the conditions, the room's answers,
// the cinematic at the ritual table (phases, whiteness, the skill-point orbs, the wave
// shake) and the reset of the parrot record with the items it keeps. `ParrotReqwib` runs
// the room over a `ParrotReqwibHost`; everything else here is a plain function.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/vec2.h"

namespace qwib {

struct ParrotState;
class ParrotReqwibHost;

inline constexpr int PARROT_REQWIB_MAX = 3;
inline constexpr int PARROT_REQWIB_ROOM_MAP_ID = 19;

// The room's geometry, world pixels of map 19.
inline constexpr Vec2 kParrotReqwibTableAnchor{528, 221};  // bottom centre of the table
inline constexpr double kParrotReqwibTableSize = 160;       // square hit box
inline constexpr double kParrotReqwibButtonX = 418, kParrotReqwibButtonY = 639;
inline constexpr double kParrotReqwibButtonW = 220, kParrotReqwibButtonH = 34;
inline constexpr Vec2 kParrotReqwibPlayerSpot{424, 320};
inline constexpr Vec2 kParrotReqwibOrbOrigin{528, 292};
inline constexpr Vec2 kParrotReqwibOrbTarget{528, 161};

// What the conditions read.
struct ParrotReqwibFacts {
  double reqwibCount = 0;
  double evolutionCount = 0;
  double highestFloorReached = 1;
  double archivistEncounterVersion = 0;
  bool archivistDefeated = false;
};

// A stored count as the rules read it: floored, 0..3 (not a number: 0).
int normalizeParrotReqwibCount(double stored);
// max(1, floor(highestFloorReached)).
int parrotReqwibFloor(const ParrotReqwibFacts& facts);
// Whether Reqwib `target` (1..3) may be performed now.
bool canPerformParrotReqwibTarget(const ParrotReqwibFacts& facts, int target);
// The first Reqwib whose condition holds; 0 for none.
int dueParrotReqwibTarget(const ParrotReqwibFacts& facts);
inline bool canPerformParrotReqwib(const ParrotReqwibFacts& facts) { return dueParrotReqwibTarget(facts) > 0; }

// The float text of a press on the room button when no Reqwib is due: its key and, for
// "misc.parrotReqwibReachFloor", the floor asked for.
struct ParrotReqwibRefusal {
  std::string key;
  int floor = 0;
};
ParrotReqwibRefusal parrotReqwibRefusal(const ParrotReqwibFacts& facts);
// The title and unlock-text keys of a Reqwib (1..3).
std::string parrotReqwibTitleKey(int target);
std::string parrotReqwibUnlockKey(int target);

// --- the cinematic ---

enum class ParrotReqwibPhase { Approach, Peck, Release, Flash };

struct ParrotReqwibOrb {
  int wave = 0;
  double angle = 0;
  double burstDistance = 0;
  double delay = 0;
  double duration = 0;
  double arcHeight = 0;
  double lateralBend = 0;
  int frameOffset = 0;
};

// 0 for no points; 54 for an infinite or huge amount; else 30 + floor(6 log10(p + 1)) in
// 30..54; at most 18 with reduced motion.
int parrotReqwibOrbCount(double skillPoints, bool reducedMotion);
std::vector<ParrotReqwibOrb> buildParrotReqwibOrbs(double skillPoints, bool reducedMotion);

struct ParrotReqwibTimings {
  double approach = 1.15;
  double peck = 1.8;
  double wave = 1.7;
};
ParrotReqwibTimings parrotReqwibTimings(bool reducedMotion);

struct ParrotReqwibCinematic {
  int targetReqwibCount = 0;
  std::string title;       // the title key
  std::string unlockText;  // the unlock-text key
  double elapsed = 0;
  ParrotReqwibPhase phase = ParrotReqwibPhase::Approach;
  double phaseElapsed = 0;
  double phaseDuration = 0;
  int ritualWave = 0;
  double ritualWaveElapsed = 0;
  double ritualWaveDuration = 0;
  double playerStartX = 0, playerStartY = 0;
  double playerX = 0, playerY = 0;
  double parrotWhiteness = 0;
  double arrivalGlow = 0;
  bool reducedMotion = false;
  bool flashTriggered = false;
  std::vector<ParrotReqwibOrb> orbs;
};

ParrotReqwibCinematic startParrotReqwibCinematic(int target, Vec2 player, double skillPoints, bool reducedMotion);
// Advances by dt (capped at 0.15 s, a bad dt is 0) and derives phase, player place,
// whiteness and glow. True exactly once: on the step that enters the flash.
bool advanceParrotReqwibCinematic(ParrotReqwibCinematic& c, double dt);

// One orb as drawn: centre, size in pixels, opacity, animation frame 0..3.
struct ParrotReqwibOrbSprite {
  double x = 0, y = 0;
  double size = 21;
  double alpha = 1;
  int frame = 0;
};
// Only while the orb's wave is releasing and the orb is in flight.
std::optional<ParrotReqwibOrbSprite> parrotReqwibOrbSprite(const ParrotReqwibCinematic& c, const ParrotReqwibOrb& orb);

// The camera shake of a ritual wave's first 0.38 s, in screen pixels for `zoom`; zero
// elsewhere and with reduced motion's waves alike (the amplitude decays the same).
Vec2 parrotReqwibRitualShake(const ParrotReqwibCinematic& c, double zoom);

// --- the reset ---

// What the Reqwib keeps of the inventory: every Archivist's Book record, then one Strange
// Key record (the first one) carrying the summed count of them all.
// `strangeKeyName` is the translated Strange Key name.
void applyParrotReqwibReset(ParrotState& parrot, int target, double& goldOre, std::string_view strangeKeyName = {});

// --- the room ---

// The room's clicks and the cinematic's steps over a host. Not saved: the cinematic lives
// in memory and is cancelled by leaving the room.
class ParrotReqwib {
 public:
  explicit ParrotReqwib(ParrotReqwibHost& host) : host_(host) {}

  bool isInRoom() const;
  bool canPerformOne() const;
  bool canPerform() const;
  static bool isPointInsideTable(double x, double y);
  static bool isPointInsideButton(double x, double y);
  bool isPointInsideCanvasInteractable(double x, double y) const;
  // A click in the room; true when it was consumed (always while the cinematic plays).
  bool tryHandleCanvasInteraction(double x, double y);
  // Refused (false) while a cinematic runs or the target's condition fails.
  bool start(int target);
  void update(double dt);
  // The transition took the player to the hub: the cinematic is over.
  void finish() { cinematic_.reset(); }

  const std::optional<ParrotReqwibCinematic>& cinematic() const { return cinematic_; }
  bool isActive() const { return cinematic_.has_value(); }

 private:
  void apply();

  ParrotReqwibHost& host_;
  std::optional<ParrotReqwibCinematic> cinematic_;
};

}  // namespace qwib
