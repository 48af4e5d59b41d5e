#pragma once
// The qwibsmith crow's numbers: XP and levels, its pecking speed, the reqwib table and
// its effects, and the stored tracks that feed the parrot. Plain functions over the
// mine record; every result stays finite.
#include <array>
#include <optional>
#include <string_view>

namespace qwib {

class MineLevels;
struct MineState;

// ---- XP and level ----

// XP the crow needs to leave `level`: max(1, floor(60 L^1.55 + 120 max(0, L − 25)^1.25)).
double crowXpNeeded(double level);
// XP of one ordinary break: `reqwibs` the reqwib count, `flockMemory` the echo field's crow factor.
double crowOreXp(double xpBase, bool golden, double highestArea, double reqwibs, double flockMemory);
// Adds XP and spends it on levels while it covers the need. Answers the levels gained.
double addCrowXp(MineState& mine, double gain);

// ---- speed ----

// max(1, crow level, training level): the learned speed a reqwib keeps.
double crowTrainingLevel(const MineState& mine);
double crowBaseInterval(double trainingLevel, double legacyReqwibs);

// The tree's speed is the product of the owned Peck Rhythm (1.35), Unbroken Rhythm (1.25)
// and Work Pulse (1.05). The crow never pecks faster than every 0.18 s; the speed that floor
// swallows becomes damage instead, so damage per second still grows by the full speed:
// interval = max(0.18, base / speed), damage factor = max(1, 0.18 × speed / base).
inline constexpr double kCrowPeckFloorSeconds = 0.18;
struct CrowPeckTiming {
  double speed = 1;
  double interval = 0.55;
  double damageFactor = 1;
};
double crowTreeSpeed(const MineLevels& levels);
CrowPeckTiming crowPeckTiming(double base, double speed);
// The crow's timing from the record and the tree.
CrowPeckTiming crowTiming(const MineState& mine, const MineLevels& levels);

// ---- reqwib ----

inline constexpr std::string_view kCrowReqwibRootNode = "d_mine_work_perch";
inline constexpr std::string_view kCrowDeepReqwibNode = "d_mine_deep_reqwib";
inline constexpr double kCrowReqwibMax = 8;

struct CrowReqwibRow {
  double level = 0;
  double giants = 0;  // the highest area reached
};
// The row for the (count + 1)-th reqwib; none past the eighth without the deep node.
std::optional<CrowReqwibRow> crowReqwibRequirement(double count, bool deepNode);

double crowReqwibCount(const MineState& mine);
// The effects of n reqwibs.
double crowReqwibDamageFactor(double n);  // 1.25^min(8, n) × 2^max(0, n − 8)
double crowReqwibRarityFactor(double n);  // 1 + 0.1 n
double crowReqwibGoldFactor(double n);    // 1 + 0.15 n
double crowReqwibXpFactor(double n);      // 1.25^n

struct CrowReqwibStatus {
  bool unlocked = false;  // the root node is owned
  std::optional<CrowReqwibRow> next;  // none: maxed
  bool levelMet = false, giantsMet = false;
  bool ready() const { return unlocked && next && levelMet && giantsMet; }
};
CrowReqwibStatus crowReqwibStatus(const MineState& mine, const MineLevels& levels);
// Raises the training level to the crow level, adds one reqwib and sends the crow back to
// level 1 with no XP. False (and nothing changes) when it is not ready.
bool performCrowReqwib(MineState& mine, const MineLevels& levels);

// ---- tracks ----

enum class CrowTrackId { Armor, Damage, Regen };
struct CrowTrack {
  CrowTrackId id;
  std::string_view name;        // "armor", "damage", "regen"
  std::string_view slot;        // the parrot equipment slot it needs
  std::string_view accent;
};
extern const std::array<CrowTrack, 3> CROW_TRACKS;
std::optional<CrowTrackId> parseCrowTrack(std::string_view name);
double crowTrackLevel(const MineState& mine, CrowTrackId id);
// 0.025 √L + 0.0025 L.
double crowTrackBonusAt(double level);
// max(1, ceil(1250000 (L + 1)² × 1.1^floor(L / 10))).
double crowTrackNextCost(double level);
// The track's equipment slot counts as unlocked when that slot is legendary at level 5 or more.
struct CrowTrackUnlocks {
  std::array<bool, 3> unlocked{};  // in CROW_TRACKS order
  bool operator[](CrowTrackId id) const { return unlocked[static_cast<int>(id)]; }
};
// The saved target when it names a track, else the first unlocked track, else "armor".
std::string_view crowDrainTarget(const MineState& mine, const CrowTrackUnlocks& unlocks);

}  // namespace qwib
