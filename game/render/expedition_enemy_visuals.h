#pragma once
// The drawn side of a run's enemies: how far the drawing position trails the simulation, which
// animation an enemy shows, how big it is drawn against the others, what its bar and plate look
// like, and when the pointer may inspect it. Pure rules, no canvas: the expedition renderer
// draws with them.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/expedition/dungeon_enemy.h"

namespace qwib {

// Per-kind drawing numbers: scale before the power, boss and elite factors; the bar's nudge in
// pixels before those factors; the attack length used when the sheet lacks its attack tag.
struct EnemyKindLook {
  std::string_view kind;
  double scale = 2.2;
  double barNudge = 16;
  int attackFrames = 8;
};
// Masked forest spirits match every kind whose name contains "masked-forest-spirit"; an unknown
// kind gets the plain defaults.
const EnemyKindLook& enemyKindLook(std::string_view type);

// "cobra" -> "cobraSprite" / "cobraFrames"; masked spirits share "maskedForestSpirit".
std::string enemySheetStem(std::string_view type);

// What the renderer remembers of an enemy between frames.
struct EnemyVisual {
  double x = 0, y = 0;
  double vx = 0, vy = 0;
  double prevHealth = 0;
  bool facingRight = true;
  std::string_view animState = "idle";
  int animFrame = 0;
  double animTimer = 0;  // ms into the frame
  double playfulTimer = 0;
  bool ghostTurnBackQueued = false;
  bool seen = false;  // touched in the last sweep
  bool aggressive = false;  // signalling aggression at the parrot last frame
  double aggroMark = 0;     // s the aggro mark still shows
  std::string healthText;   // the bar's number, for healthTextFor
  double healthTextFor = -1;
};

// Kinds that show the aggro mark, and whether an enemy signals aggression at the parrot: alive,
// not hiding, and either within 460 (boss) or 340 pixels of the parrot while active, or with its
// target within 230 (boss) or 180 pixels of the parrot.
bool showsAggroMark(std::string_view type);
bool signalsAggression(const DungeonEnemy& e, double parrotX, double parrotY);
// 1 -> "I", 4 -> "IV", 9 -> "IX"; "" for n below 1.
std::string toRomanNumeral(int n);
// "m:ss" of the seconds left (rounded up); "0:00" at or below zero.
std::string respawnClock(double seconds);

// Enemies farther than this from their drawing position jump there instead of sliding.
inline constexpr double kEnemySnapDistance = 200;

// One frame of the drawing position toward the simulated one: a damped spring
// (v += d * 12 dt, v *= 0.8^(60 dt), p += v dt), or a jump when `snap` is set or the gap
// exceeds kEnemySnapDistance. Returns true when it jumped.
bool stepEnemyDrawPosition(EnemyVisual& v, double targetX, double targetY, double dt, bool snap);

// The inputs of the animation choice the enemy record does not carry itself.
struct EnemyAnimFacts {
  double speed = 0;              // px/s of the drawing position
  bool animUnfinished = false;   // the one-shot animation shown has frames left
  bool hasDamageTag = false;      // the sheet can show a hit
  bool healthDropped = false;     // health fell this frame
  bool playfulDue = false;        // the hell critter's timer ran out
};
// The animation state, first match of the fixed order (death first, idle last).
std::string_view chooseEnemyAnimState(const DungeonEnemy& e, const EnemyVisual& v, const EnemyAnimFacts& f);
// States that play once and stop on their last frame.
bool isOneShotEnemyAnim(std::string_view state);
// States that restart at frame 0 when entered.
bool restartsEnemyAnim(std::string_view state);
// The sheet's tag a state reads for a kind (twig blight "walk" for move, ...).
std::string_view enemyFrameTag(const DungeonEnemy& e, std::string_view state);

// power score and its spread: see buildEnemyPowerVisualMap.
double enemyPowerScore(const DungeonEnemy& e);
// Enemy id -> size multiplier: 1 for bosses and elites, else 0.92 + 0.24 r with r the score's
// place between the 15th and 85th percentiles of the living ordinary enemies (all enemies when
// none lives), the spread at least 0.08. Projectiles are left out.
void buildEnemyPowerVisualMap(std::span<const DungeonEnemy> enemies, std::unordered_map<EnemyId, double>& out);
// Linear-interpolated percentile (0..1) of sorted values; 0 for none.
double sortedPercentile(std::span<const double> sorted, double p);

// The size an enemy is drawn at: kind scale x power (ordinary) x 1.8 (boss) or 1.4 (elite).
double enemyDrawScale(const DungeonEnemy& e, double powerScale);

// A thing drawn in the run's depth order: loot (5), the totem (8), bars (10), seagulls (15), the
// player (20), numbers (20), the parrot (30).
struct DepthEntry {
  double sortY = 0;
  int layerOrder = 0;
  int kind = 0;    // what the caller draws
  size_t index = 0;
};
// Sort by depth, then layer order.
void sortDepthEntries(std::vector<DepthEntry>& entries);
// Whether the entry is drawn before an enemy standing at `enemySortY`: above it by more than
// 0.001, or level with it and below layer 10.
bool drawsBeforeEnemy(const DepthEntry& entry, double enemySortY);

enum class EnemyRank : uint8_t { Ordinary, Elite, Boss };
EnemyRank enemyRank(const DungeonEnemy& e);

struct EnemyBarStyle {
  double width = 48, height = 6;
  std::string_view fill = "#22c55e";
  double gap = 10;       // above the sprite
  double nudgeFactor = 1;
  int textPx = 12;
};
EnemyBarStyle enemyBarStyle(EnemyRank rank);
// The bar's top for a sprite drawn from `drawnTop` with `drawnHeight`, for a kind's nudge.
double enemyBarTop(EnemyRank rank, double drawnTop, double drawnHeight, double kindNudge);

struct EnemyPlateStyle {
  double height = 0;
  double riseAboveBar = 0;  // the plate's top above the bar's top
  double widthFactor = 0;   // of the drawn width
  int namePx = 0;
  double namePadding = 0;   // added to the name's width
  std::string_view frame, highlight, outer, inner, label, name;
};
// Bosses (the frosty slime in ice colours) and elites; ordinary enemies get none (height 0).
EnemyPlateStyle enemyPlateStyle(EnemyRank rank, std::string_view type);
double enemyPlateWidth(const EnemyPlateStyle& s, double drawnWidth, double nameWidth);

// "fishfolk-brute" -> "Fishfolk Brute"; the name when set, else the kind; "" when both are empty.
std::string enemyDisplayName(const DungeonEnemy& e);

// FNV-1a over the text's bytes.
uint32_t fnv1a(std::string_view text);
// The colour filter a shiny enemy of a kind is drawn through.
std::string shinyFilterFor(std::string_view type);

// An actor pixel on the night forest (alpha kept; alpha 0 untouched).
std::array<uint8_t, 4> actorNightTintPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// One element under the pointer, from the topmost up to the document: what blocks the world's hover.
struct PageElementFacts {
  std::string_view id;
  std::string_view tag;        // lower case: "canvas", "button", ...
  std::string_view classes;    // space-separated
  std::string_view role;
  bool blocksWorldHover = false;  // carries data-block-world-hover
};
// The chain from the topmost element under the pointer to its outermost ancestor. Blocked when
// the topmost lies inside "game-area" but is neither the canvas nor the area itself, or when any
// element of the chain is a page window, a control, a dialog or marked to block.
bool pageInterfaceBlocksWorldHover(std::span<const PageElementFacts> chain);

// The depth band (1..5) of a spawn y within the floor's vertical bounds.
int enemyDepthTier(double spawnY, double top, double bottom);

}  // namespace qwib
