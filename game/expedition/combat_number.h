#pragma once
// A floating combat number of a run or the training dummy: damage dealt and taken, heals,
// rewards and status lines. Same-key numbers merge inside their window; lanes keep crowds legible.
#include <cstdint>
#include <string>

namespace qwib {

enum class CombatNumberKind : uint8_t { Damage, Incoming, Heal, Reward, Status };

// How `amount` becomes `value`: the short number ("123", "1.2K"), the short number after a
// plus sign and before " SP", "+n" with a translated suffix (potions), or `value` as given.
enum class CombatNumberFormat : uint8_t { Plain, Damage, Incoming, SkillPoints, Counted };

struct CombatNumber {
  // position: x, y move; the anchor is where it was raised; sortY orders drawing
  double x = 0, y = 0;
  double anchorX = 0, anchorY = 0;
  double sortY = 0;
  // text
  std::string value;   // the formatted text shown
  std::string suffix;  // Counted and SkillPoints: what follows the amount
  double amount = 0;
  CombatNumberFormat format = CombatNumberFormat::Plain;
  // look
  std::string color = "#ffffff";
  double timer = 0.8;  // s left
  double duration = 0.8;
  double velY = -28;  // px/s
  // classification
  CombatNumberKind kind = CombatNumberKind::Damage;
  std::string displayTarget;  // e.g. "parrot-health-bar"
  // merging
  std::string mergeKey;  // "" never merges
  double mergeTimer = 0;  // s the merge window still runs
  int hitCount = 1;
  bool showHitCount = true;
  // ordering
  int lane = 0;
  int priority = -1;  // -1: the kind's default
  bool emphasis = false;
};

}  // namespace qwib
