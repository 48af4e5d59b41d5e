/*
 * Expands the two .def tables into constexpr arrays, then includes each table a second time so
 * that every row becomes a static_assert and a bad one stops the build. The lookups below are
 * linear searches by type over those arrays, and a type without a row gets a default, a null
 * pointer or an empty view instead of an error. Display name keys are the one part built at run
 * time: the first request fills a static table, and the name functions hand out views into it.
 */
#include "game/expedition/enemy_catalog.h"

#include <string>
#include <vector>

namespace qwib {
namespace enemy_catalog_impl {

// The role column is pasted with "Role" and the result expanded again, so front becomes frontRole,
// then Front, and finally EnemyRole::Front. A role without such a macro names no enumerator and
// does not compile.
constexpr EnemyKind kEnemyKinds[] = {
#define ENEMY(type, hp, atk, def, spd, xp, sp, sheet, cols, rows, fw, fh, range, role) \
  {type, {hp, atk, def, spd, xp, sp}, sheet, cols, rows, fw, fh, range, EnemyRole::role##Role},
#define frontRole Front
#define rangedRole Ranged
#define supportRole Support
#include "assets/expedition/enemies.def"
#undef ENEMY
};

struct MultiplierRow {
  std::string_view type;
  EnemyTypeMultipliers m;
};

constexpr MultiplierRow kEnemyMultiplierRows[] = {
#define MULTIPLIERS(type, hp, atk, xp, sp, common, rare) {type, {hp, atk, xp, sp, common, rare}},
#include "assets/expedition/enemy_multipliers.def"
#undef MULTIPLIERS
};

// Accepts lowercase letters, digits and inner hyphens: "frost-wisp" passes, "Imp" and "-imp" fail.
// pascalCase relies on this alphabet to form the name keys.
constexpr bool isKindId(std::string_view s) {
  if (s.empty() || s.front() == '-' || s.back() == '-') return false;
  for (char c : s) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

// Counts instead of stopping at the first match, so the row checks can tell an unknown type (0)
// from a repeated one (2 or more).
constexpr int kindRowCount(std::string_view type) {
  int n = 0;
  for (const EnemyKind& k : kEnemyKinds) n += k.type == type ? 1 : 0;
  return n;
}

constexpr int multiplierRowCount(std::string_view type) {
  int n = 0;
  for (const MultiplierRow& r : kEnemyMultiplierRows) n += r.type == type ? 1 : 0;
  return n;
}

// The mini fly is refused here because it is built without base stats; a row for it would make
// findEnemyKind answer for it.
constexpr bool kindRowSound(std::string_view type, double hp, double atk, double def, double spd, double xp, double sp,
                            std::string_view sheet, int cols, int rows, int fw, int fh, double range) {
  // The four sheet numbers must be all zero or all positive. A mix such as 4 columns with a frame
  // width of 0 satisfies neither test and fails the row.
  const bool ownSheet = cols == 0 && rows == 0 && fw == 0 && fh == 0;
  const bool grid = cols > 0 && rows > 0 && fw > 0 && fh > 0;
  return isKindId(type) && kindRowCount(type) == 1 && type != kMiniFlyType && hp >= 1 && atk >= 0 && def >= 0 &&
         spd >= 1 && xp >= 0 && sp >= 0 && !sheet.empty() && (ownSheet || grid) && range >= 0;
}

// A multiplier row must belong to a kind in the table or to the mini fly, and 0 is a legal
// multiplier. A kind may also have no row here, in which case getEnemyTypeMultipliers leaves its
// stats unscaled.
constexpr bool multiplierRowSound(std::string_view type, double hp, double atk, double xp, double sp, double common,
                                  double rare) {
  return (kindRowCount(type) == 1 || type == kMiniFlyType) && multiplierRowCount(type) == 1 && hp >= 0 && atk >= 0 &&
         xp >= 0 && sp >= 0 && common >= 0 && rare >= 0;
}

// Each row is checked where it stands, so the compiler names the .def line of a bad one.
#define ENEMY(type, hp, atk, def, spd, xp, sp, sheet, cols, rows, fw, fh, range, role)                          \
  static_assert(kindRowSound(type, hp, atk, def, spd, xp, sp, sheet, cols, rows, fw, fh, range),                \
                "assets/expedition/enemies.def: a bad ENEMY row (kind id, duplicate, stats, sheet grid or range)");
#include "assets/expedition/enemies.def"
#undef ENEMY
#undef frontRole
#undef rangedRole
#undef supportRole

#define MULTIPLIERS(type, hp, atk, xp, sp, common, rare)                                              \
  static_assert(multiplierRowSound(type, hp, atk, xp, sp, common, rare),                              \
                "assets/expedition/enemy_multipliers.def: a bad MULTIPLIERS row (unknown or repeated kind, " \
                "negative value)");
#include "assets/expedition/enemy_multipliers.def"
#undef MULTIPLIERS

// Drops each separator and raises the letter after it: "skeleton-warrior" gives "SkeletonWarrior".
// A digit after a separator is copied as it is and still uses up the pending capital.
std::string pascalCase(std::string_view type) {
  std::string out;
  bool upper = true;
  for (char c : type) {
    if (c == '-' || c == '_') {
      upper = true;
      continue;
    }
    out.push_back(upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    upper = false;
  }
  return out;
}

// The keys of every kind, built once: views into this table stay valid for the program's life.
struct NameKeys {
  // Same order and length as kEnemyKinds; enemyNameKey pairs the two by index.
  std::vector<std::string> regular;  // per kind of kEnemyKinds
  std::string miniFly;
  std::string witch, anubis, frostySlime, tutuShark;
  std::string lostWanderer = "misc.enemyLostWandererName";
};

// The static is initialised once, on the first call, and is const afterwards, which is what lets
// callers keep the string views.
const NameKeys& nameKeys() {
  static const NameKeys keys = [] {
    NameKeys k;
    for (const EnemyKind& kind : kEnemyKinds) {
      const std::string pascal = pascalCase(kind.type);
      // Night kinds take another prefix and no "Name" suffix: "zombie-cultist" gives
      // "misc.nightModeEnemyZombieCultist".
      k.regular.push_back(isNightEnemyType(kind.type) ? "misc.nightModeEnemy" + pascal
                                                      : "misc.enemy" + pascal + "Name");
    }
    k.miniFly = "misc.enemy" + pascalCase(kMiniFlyType) + "Name";
    k.witch = "misc.enemyWitchBossName";
    k.anubis = "misc.enemyAnubisBossName";
    k.frostySlime = "misc.enemyFrostySlimeBossName";
    k.tutuShark = "misc.enemyFishfolkBruteBossName";
    return k;
  }();
  return keys;
}

}  // namespace enemy_catalog_impl

std::span<const EnemyKind> enemyKinds() { return enemy_catalog_impl::kEnemyKinds; }

const EnemyKind* findEnemyKind(std::string_view type) {
  for (const EnemyKind& k : enemy_catalog_impl::kEnemyKinds) {
    if (k.type == type) return &k;
  }
  return nullptr;
}

// The pointer leads into the kind's own table row, so it stays valid for the program's life and
// must not be freed.
const EnemyBaseStats* findEnemyBaseStats(std::string_view type) {
  const EnemyKind* kind = findEnemyKind(type);
  return kind ? &kind->base : nullptr;
}

EnemyTypeMultipliers getEnemyTypeMultipliers(std::string_view type) {
  for (const auto& row : enemy_catalog_impl::kEnemyMultiplierRows) {
    if (row.type == type) return row.m;
  }
  return {};
}

EnemyRole getEnemyRole(std::string_view type) {
  const EnemyKind* kind = findEnemyKind(type);
  return kind ? kind->role : EnemyRole::Front;
}

double getEnemyAttackRange(std::string_view type) {
  const EnemyKind* kind = findEnemyKind(type);
  return kind ? kind->attackRange : 40;
}

bool isNightEnemyType(std::string_view type) {
  return type == "elven-assassin" || type == "zombie-cultist" || type == "shardsoul-slayer";
}

// The special names are tested before the table, since these types may have an ordinary row as
// well. The witch, anubis and frosty slime get their boss key even when isBoss is false; only the
// fishfolk brute depends on the flag.
std::string_view enemyNameKey(std::string_view type, bool isBoss) {
  const auto& keys = enemy_catalog_impl::nameKeys();
  if (type == "witch") return keys.witch;
  if (type == "anubis") return keys.anubis;
  if (type == "frosty-slime") return keys.frostySlime;
  if (type == "fishfolk-brute" && isBoss) return keys.tutuShark;
  if (type == kMiniFlyType) return keys.miniFly;
  const auto kinds = enemyKinds();
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i].type == type) return keys.regular[i];
  }
  return {};
}

std::string_view enemySpawnNameKey(std::string_view type, bool isBoss) {
  if (type == "doppelganger") return enemy_catalog_impl::nameKeys().lostWanderer;
  return enemyNameKey(type, isBoss);
}

std::string_view enemySpawnState(std::string_view type) {
  if (type == "flower-monster") return "hide";
  if (type == "zombie-cultist") return "respawn";
  return "idle";
}

// The one kind with a starting cooldown is also the one enemySpawnState puts in "respawn"; change
// the two together.
double enemySpawnAttackCooldown(std::string_view type) { return type == "zombie-cultist" ? 1.1 : 0; }

}  // namespace qwib
