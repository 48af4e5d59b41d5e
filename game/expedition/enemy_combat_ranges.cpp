/*
 * Measures fights from the enemy record and fixed per-kind tables, without keeping any state. The
 * retaliation range comes from a rule row combined with the enemy's own attackRange and boss flag,
 * and it in turn caps the parrot's strike distance, so a change to a range rule can also move
 * where the parrot stands. The anchor functions lift a position by a per-kind offset that grows
 * for elites and bosses.
 */
#include "game/expedition/enemy_combat_ranges.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace qwib {
namespace {

// One kind's reach. An ordinary row takes the larger of minimum and attackRange; its boss adds
// bossAdd and then gets at least bossFloor.
struct RangeRule {
  std::string_view type;
  double minimum;
  double fallback;  // when attackRange is unset
  double bossAdd;
  double bossFloor;
  bool fixed = false;    // minimum is the range; bossFloor the boss's (0: the same)
  bool bossSame = false;  // a boss measures like the rest
};

// The first row with a matching type wins. Rows marked fixed leave fallback at 0 because it is not
// read for them.
constexpr RangeRule kRules[] = {
    {"elven-assassin", 34, 0, 0, 48, true},
    {"zombie-cultist", 34, 0, 0, 48, true},
    {"shardsoul-slayer", 34, 0, 0, 48, true},
    {"flower-monster", 12, 22, 6, 28},
    {"harpy", 16, 28, 8, 36},
    {"ice-harpy", 16, 28, 8, 36},
    {"witch", 130, 220, 24, 244},
    {"anubis", 180, 280, 32, 300},
    {"anubis-warrior", 130, 180, 20, 200},
    {"fishfolk-archpriest", 130, 170, 20, 190},
    {"cobra", 14, 32, 6, 36},
    {"ghoul", 14, 32, 6, 36},
    {"skeleton-warrior", 14, 32, 6, 36},
    {"mummy", 14, 32, 6, 36},
    {"fishfolk-whipe", 15, 34, 7, 38},
    {"fishfolk-inkbender", 15, 34, 7, 38},
    {"fishfolk-brute", 18, 36, 8, 44},
    {"fishfolk-horror", 18, 38, 8, 46},
    {"fishfolk-pugilist", 16, 34, 8, 42},
    {"sea-horror", 16, 34, 8, 40},
    {"frost-wisp", 16, 34, 8, 40},
    {"ghost", 16, 34, 8, 40},
    {"sea-gramlin", 15, 32, 8, 38},
    {"elemental", 18, 38, 8, 42},
    {"doppelganger", 18, 36, 8, 42},
    {"frozy-cube", 18, 36, 8, 42},
    {"black-pudding", 18, 34, 8, 42},
    {"hell-critter", 16, 34, 8, 42},
    {"giant-black-pudding", 38, 74, 18, 88},
    {"cultist", 20, 0, 0, 0, true},
    {"cultist-brute", 18, 34, 8, 44},
    {"the-archivist", 68, 68, 0, 0, false, true},
    {"imp", 220, 260, 30, 290},
    {"cacodaemon", 230, 270, 30, 300},
    {"arctic-whisper", 22, 42, 10, 48},
    {"frosty-slime", 32, 68, 16, 84},
    {"ice-fire-guardian", 20, 40, 0, 108, false, false},
    {"frogfolk-wizard", 24, 46, 12, 56},
    {"frogfolk-brute", 28, 52, 12, 64},
    {"frogfolk-chieftain", 32, 60, 14, 74},
    {"twig-blight", 16, 40, 0, 72},
    {"giant-fly", 200, 0, 0, 0, true},
};
// Stands in for kinds without a row: at least 20 px, 40 when attackRange is unset, and no boss
// bonus.
constexpr RangeRule kOtherRule{"", 20, 40, 0, 0, false, true};

// Matches a part of the type, so every variant whose id contains this text is covered.
bool isMaskedSpirit(std::string_view type) { return type.find("masked-forest-spirit") != std::string_view::npos; }

const RangeRule& ruleFor(std::string_view type) {
  for (const RangeRule& rule : kRules) {
    if (rule.type == type) return rule;
  }
  return kOtherRule;
}

}  // namespace

// For a cobra with attackRange 40 the base is max(14, 40) = 40, and its boss reaches max(40 + 6,
// 36) = 46. With attackRange unset the base is 32 and the boss gets 38. Masked forest spirits skip
// the table and ignore attackRange.
double getEnemyRetaliationTriggerRange(const DungeonEnemy& enemy) {
  if (isMaskedSpirit(enemy.type)) return enemy.isBoss ? 78 : 45;
  const RangeRule& rule = ruleFor(enemy.type);
  // A bossFloor of 0 means no separate boss reach: a cultist boss stays at 20 and a giant fly boss
  // at 200.
  if (rule.fixed) return enemy.isBoss && rule.bossFloor > 0 ? rule.bossFloor : rule.minimum;
  // NaN, infinity, zero and negative values all count as unset, which keeps them out of the
  // std::max below.
  const bool rangeSet = std::isfinite(enemy.attackRange) && enemy.attackRange > 0;
  const double base = std::max(rule.minimum, rangeSet ? enemy.attackRange : rule.fallback);
  if (!enemy.isBoss || rule.bossSame) return base;
  // The guardian boss stands on its fixed reach whatever its range.
  if (enemy.type == "ice-fire-guardian") return rule.bossFloor;
  // The floor matters for short ranges: a giant black pudding boss with attackRange 60 has 60 + 18
  // = 78 and is raised to 88, while one with 80 gets 98.
  return std::max(base + rule.bossAdd, rule.bossFloor);
}

double getEnemyCombatAnchorOffset(const DungeonEnemy& enemy) {
  const std::string_view type = enemy.type;
  // Returned before the scaling below, so the guardian boss's 90 is already its final offset.
  if (type == "ice-fire-guardian") return enemy.isBoss ? 90 : 0;
  double offset = 0;
  if (type == "harpy" || type == "ice-harpy") {
    offset = 50;
  } else if (type == "frogfolk-wizard") {
    offset = 3;
  } else if (type == "frogfolk-brute") {
    offset = 27;
  } else if (type == "frogfolk-chieftain") {
    offset = 30;
  } else {
    return 0;
  }
  // Boss is tested first, so an enemy that is both boss and elite gets 1.8 alone. A harpy's 50
  // becomes 90 on a boss and 70 on an elite; a wizard's 3 becomes 5 (from 5.4) and 4 (from 4.2).
  if (enemy.isBoss) return std::round(offset * 1.8);
  if (enemy.isElite) return std::round(offset * 1.4);
  return offset;
}

Vec2 getEnemyCombatAnchor(const DungeonEnemy& enemy, bool useRender) {
  const double x = useRender ? enemy.renderX : enemy.x;
  const double y = useRender ? enemy.renderY : enemy.y;
  // World y grows downward, so subtracting the offset raises the point.
  return {x, y - getEnemyCombatAnchorOffset(enemy)};
}

Vec2 getEnemyHitEffectAnchor(const DungeonEnemy& enemy) {
  if (enemy.type == "harpy" || enemy.type == "ice-harpy") return {enemy.renderX, enemy.renderY};
  return getEnemyCombatAnchor(enemy, true);
}

double getParrotStrikeDistance(const DungeonEnemy& enemy) {
  struct Row {
    double distance;
    std::initializer_list<std::string_view> types;
  };
  // Being static also keeps alive the arrays behind the initializer_list members, which last as
  // long as the table.
  static const Row kRows[] = {
      {21, {"flower-monster"}},
      {22, {"harpy", "ice-harpy"}},
      {26, {"cultist"}},
      {28, {"cobra", "ghoul", "skeleton-warrior", "elven-assassin", "zombie-cultist", "shardsoul-slayer", "sea-gramlin",
            "hell-critter", "mummy"}},
      {30, {"fishfolk-whipe", "fishfolk-pugilist", "sea-horror", "frost-wisp", "ghost", "cultist-brute", "imp",
            "fishfolk-inkbender"}},
      {32, {"fishfolk-brute", "elemental", "doppelganger", "black-pudding", "frozy-cube"}},
      {34, {"fishfolk-horror", "arctic-whisper"}},
      {38, {"cacodaemon", "frogfolk-wizard"}},
      {44, {"giant-fly", "twig-blight", "frosty-slime", "frogfolk-brute"}},
      {50, {"frogfolk-chieftain"}},
      {52, {"anubis-warrior"}},
      {54, {"the-archivist"}},
      {56, {"fishfolk-archpriest"}},
      {58, {"witch", "giant-black-pudding"}},
      {66, {"anubis"}},
  };
  double distance = 40;  // masked forest spirits and every kind not listed
  if (enemy.type == "ice-fire-guardian") {
    distance = enemy.isBoss ? 72 : 36;
  } else {
    for (const Row& row : kRows) {
      if (std::find(row.types.begin(), row.types.end(), std::string_view(enemy.type)) != row.types.end()) {
        distance = row.distance;
        break;
      }
    }
  }
  // Unlike the anchor scaling, these bonuses add up: an elite boss gets 20.
  if (enemy.isElite) distance += 4;
  if (enemy.isBoss) distance += 16;
  // Keeps the parrot 2 px inside the range at which the enemy strikes back. The outer max stops
  // the ceiling from falling below 18, since std::clamp is undefined with its limits reversed. A
  // cultist's range of 20 gives a ceiling of 18, so its listed 26 ends at 18.
  const double ceiling = std::max(18.0, getEnemyRetaliationTriggerRange(enemy) - 2);
  return std::clamp(distance, 18.0, ceiling);
}

}  // namespace qwib
