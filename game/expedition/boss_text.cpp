/*
 * Extends one boss's JSON entry with keys chosen by its type string, reading the boss's own
 * pattern state and, for two of the types, counting its living helpers in the floor's enemy list.
 * The boss and the floor are only read.
 */
#include "game/expedition/boss_text.h"

#include <string>

#include "game/base/js_text.h"

namespace qwib {

void addBossPatternText(Json& entry, const DungeonEnemy& boss, std::span<const DungeonEnemy> floor) {
  const BossPatternState& ps = boss.pattern;
  if (boss.type == "the-archivist") {
    int cultists = 0;
    // A cultist counts only while it lives and carries this boss's id, so one tied to another
    // archivist stays out. Each true condition adds 1.
    for (const DungeonEnemy& e : floor)
      cultists += e.family == EnemyFamily::Cultist && e.isAlive() && e.pattern.cultistArchivistId == boss.id;
    entry["archivistPhase"] = std::string(boss.archivistPhase);
    entry["sacrificesReceived"] = ps.archivistSacrificesReceived;
    entry["cultistsAlive"] = cultists;
    // Without spell state these three keys are absent altogether, which differs from "spell" being
    // null.
    if (ps.hasArchivistSpells) {
      const ArchivistSpells& s = ps.archivistSpells;
      Json marks = Json::array();
      for (uint8_t i = 0; i < s.markCount; ++i)
        marks.push_back({{"x", js::mathRound(s.marks[i].x)}, {"y", js::mathRound(s.marks[i].y)}, {"resolved", s.marks[i].resolved}});
      entry["spell"] = s.spell.empty() ? Json(nullptr) : Json(std::string(s.spell));
      entry["enraged"] = s.enraged;
      entry["marks"] = std::move(marks);
    }
  } else if (boss.type == "anubis") {
    int summons = 0;
    for (const DungeonEnemy& e : floor) summons += e.isMinion && e.isAlive() && e.pattern.anubisLeaderId == boss.id;
    entry["action"] = ps.anubisAction.empty() ? Json(nullptr) : Json(std::string(ps.anubisAction));
    entry["summons"] = summons;
  } else if (boss.type == "ice-fire-guardian") {
    entry["attack"] = ps.guardianAttack.empty() ? Json(nullptr) : Json(std::string(ps.guardianAttack));
    entry["enraged"] = ps.guardianEnraged;
  }
}

}  // namespace qwib
