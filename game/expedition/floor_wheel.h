#pragma once
// The floor wheel over the hub portal: its state, the cards' layout around the portal as they
// fly out and back, the day/night buttons, hit tests and what each card says. Plain data and
// pure functions of the state, the time and the player's progress; the game owns the state and
// the drawing reads the same layout the hit tests use.
#include <optional>
#include <string_view>
#include <vector>

namespace qwib {

enum class FloorWheelPhase { Closed, Opening, Closing };
enum class FloorWheelMode { Day, Night };

struct FloorWheelState {
  FloorWheelPhase phase = FloorWheelPhase::Closed;
  double transitionStartedAtMs = 0;
  FloorWheelMode mode = FloorWheelMode::Day;
  // The day/night switch: when it started, the blend it started from (0..1), the mode it left.
  double modeTransitionStartedAtMs = 0;
  double modeTransitionFrom = 1;
  FloorWheelMode previousMode = FloorWheelMode::Day;
};

std::string_view floorWheelPhaseName(FloorWheelPhase phase);
std::string_view floorWheelModeName(FloorWheelMode mode);

// The accent, title, surface and hover colours of a floor (1..9; anything else: floor 1's).
struct FloorColors {
  std::string_view accent, title, surface, hover;
};
const FloorColors& expeditionFloorColors(int floor);

// What decides which cards may start.
struct FloorWheelFacts {
  double evolutionCount = 0;
  int highestFloorReached = 1;
  bool nightUnlocked = false;
  int totemFloor = 0;  // the floor a totem guards (no other floor may start); 0: none
};

inline constexpr int kFloorWheelDayCards = 9;
inline constexpr double kFloorWheelCardWidth = 132, kFloorWheelCardHeight = 56;
inline constexpr double kFloorWheelButtonWidth = 112, kFloorWheelButtonHeight = 40;
inline constexpr double kFloorWheelHitProgress = 0.72;
inline constexpr double kFloorWheelCloseGraceMs = 256;
inline constexpr double kFloorWheelModeBlendMs = 220;

// clamp(highestFloorReached, 1, 9 from the fifth evolution, else 3).
int highestStartableFloor(const FloorWheelFacts& facts);
// The evolution count a floor needs (5 for floors 4 and up).
int floorWheelEvolutionRequired(int floor);

// What a card's title line says.
enum class FloorCardTitle { FloorTitle, TotemActive, NightLocked, NightTitle, RequiresEvo };

struct FloorWheelCard {
  int index = 0;  // its place on the wheel (0 at the top)
  int floor = 1;  // the floor it starts (1 by night)
  int floorKey = 1;  // the number it shows: 10 by night
  FloorWheelMode mode = FloorWheelMode::Day;
  double x = 0, y = 0;  // centre, world px
  double width = 0, height = 0;
  double progress = 0;  // 0..1 of its flight out
  double alpha = 0;
  bool available = false;  // may start
  bool interactive = false;  // a card of the current mode (not one fading out)
  FloorCardTitle title = FloorCardTitle::FloorTitle;
  int requiredEvolution = 0;  // for RequiresEvo
};

struct FloorWheelButton {
  FloorWheelMode mode = FloorWheelMode::Day;
  double x = 0, y = 0, width = 0, height = 0;  // centre and size, world px
  double progress = 0;
  bool selected = false;
  bool usable = true;  // night without the unlock is not
};

struct FloorWheelLayout {
  std::vector<FloorWheelCard> cards;  // the current mode's, then any fading out
  FloorWheelButton dayButton, nightButton;
  double k = 1;  // the size factor that keeps cards readable at any zoom
};

struct FloorWheelView {
  double centerX = 0, centerY = 0;  // the hub portal, world px
  double zoom = 1;
  bool reducedMotion = false;
};

// backOut(x) = 1 + 2.24(x − 1)³ + 1.24(x − 1)².
double floorWheelBackOut(double x);
// A card's progress at `nowMs`.
double floorWheelCardProgress(const FloorWheelState& state, int index, double nowMs, bool reducedMotion);
// The switch's blend toward the current mode, 0..1 (1 when no switch runs).
double floorWheelModeBlend(const FloorWheelState& state, double nowMs);
// Opening, or up to 256 ms into closing (never with reduced motion).
bool isFloorWheelOpen(const FloorWheelState& state, double nowMs, bool reducedMotion);

FloorWheelLayout layoutFloorWheel(const FloorWheelState& state, double nowMs, const FloorWheelView& view,
                                  const FloorWheelFacts& facts);

// Hit tests (only while opening; the last card first; cards and buttons at progress 0.72 or more).
std::optional<FloorWheelCard> hitFloorWheelCard(const FloorWheelState& state, const FloorWheelLayout& layout,
                                                double worldX, double worldY);
std::optional<FloorWheelMode> hitFloorWheelModeButton(const FloorWheelState& state, const FloorWheelLayout& layout,
                                                      double worldX, double worldY);

// Why a floor may not start from the wheel; None: it may.
enum class FloorStartRefusal {
  None,
  NotAvailable,  // not on the hub, or the portal is not active: nothing happens
  NightLocked,   // "Requires Reqwib III"
  NightFloor,    // a night floor other than 1: ignored
  TotemGuarded,  // the totem's floor-locked text
  RequiresEvo,   // "REQUIRES EVO {n}"
  Locked,        // "LOCKED"
};
FloorStartRefusal floorStartRefusal(int floor, bool night, bool hubWithActivePortal, const FloorWheelFacts& facts);

// The switch to `mode` at `nowMs` (from the blend reached so far); nothing when it is the mode shown.
void switchFloorWheelMode(FloorWheelState& state, FloorWheelMode mode, double nowMs);

}  // namespace qwib
