#include "game/expedition/expedition_state.h"

#include <cmath>

#include "game/base/json_numbers.h"
#include "game/base/recovery_snapshots.h"
#include "game/parrot/parrot_state.h"

namespace qwib {
namespace {

Json valueAt(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it != object.end() ? *it : Json();
}

}  // namespace

bool shouldApplyExpeditionReworkReset(const Json& expedition) {
  if (!expedition.is_object()) return false;
  const double version = numberAt(expedition, "saveVersion", 0);
  return std::max(0.0, std::floor(version)) < 1;
}

void applyExpeditionReworkInventoryReset(const ExpeditionReworkTargets& state, double nowMs) {
  ParrotState& parrot = state.parrot;
  const bool hasExpedition = state.expedition && state.expedition->is_object();
  const Json progress = hasExpedition ? valueAt(*state.expedition, "progress") : Json();
  const bool hadProgress = !parrot.artifactInventory.empty() || parrot.unsupportedArtifacts || parrot.level > 1 ||
                           parrot.xp > 0 || numberAt(progress, "level", 1) > 1 || numberAt(progress, "xp", 0) > 0;
  if (hadProgress) {
    Json items = Json::array();
    for (const ParrotItem& item : parrot.artifactInventory) items.push_back(toJson(item));
    // Items kept aside for an unknown name belonged to the old inventory too.
    if (parrot.unsupportedArtifacts)
      for (const Json& item : *parrot.unsupportedArtifacts) items.push_back(item);
    Json expeditionProgress = Json::object();
    expeditionProgress["level"] = valueAt(progress, "level");
    expeditionProgress["totalXpEarned"] = valueAt(progress, "totalXpEarned");
    expeditionProgress["xp"] = valueAt(progress, "xp");
    expeditionProgress["xpToNextLevel"] = valueAt(progress, "xpToNextLevel");
    Json fields = Json::object();
    fields["artifacts"] = std::move(items);
    fields["equippedArtifacts"] = toJson(parrot.equippedArtifacts);
    fields["expeditionProgress"] = std::move(expeditionProgress);
    fields["parrotLevel"] = parrot.level;
    fields["parrotXp"] = parrot.xp;
    fields["potionSlot"] = toJson(parrot.potionSlot);
    appendParrotRecoverySnapshot(parrot.legacyRecoverySnapshots, "expedition-rework", std::move(fields), nowMs);
  }
  parrot.artifactInventory.clear();
  parrot.unsupportedArtifacts.reset();
  parrot.artifactInventoryLayout.clear();
  parrot.materialInventoryLayout.clear();
  for (IdRef& slot : parrot.equippedArtifacts) slot = nullptr;
  parrot.relicSlot = IdRef();
  parrot.potionSlot = nullptr;
  parrot.level = 1;
  parrot.xp = 0;

  if (hasExpedition) {
    Json reset = progress.is_object() ? progress : Json::object();
    reset["level"] = 1;
    reset["xp"] = 0;
    reset["xpToNextLevel"] = EXPEDITION_LEVEL_ONE_XP;
    reset["totalXpEarned"] = 0;
    reset["levelUpPulse"] = false;
    (*state.expedition)["progress"] = std::move(reset);
  }

  state.hasMetMonsterInExpedition = false;
  state.hasSeenExpeditionFloor1Tutorial = false;
  state.hasSeenSacrificeRoomTutorial = false;
}

bool hasActiveExpeditionRun(const std::optional<Json>& expedition) {
  if (!expedition || !expedition->is_object()) return false;
  auto run = expedition->find("activeRun");
  return run != expedition->end() && run->is_object();
}

}  // namespace qwib
