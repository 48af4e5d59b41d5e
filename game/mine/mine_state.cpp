#include "game/mine/mine_state.h"

namespace qwib {
namespace {

constexpr FieldSpec<MineState> kMineFields[] = {
    field<&MineState::autoCollectEnabled>("autoCollectEnabled"),
    field<&MineState::milestoneLevel>("milestoneLevel"),
    amountField<&MineState::runBruteOreEarned>("runBruteOreEarned"),
    field<&MineState::collapseLevel>("collapseLevel"),
    field<&MineState::totalCollapses>("totalCollapses"),
    listField<&MineState::collapseRewardsClaimed>("collapseRewardsClaimed"),
    field<&MineState::deepCoreMigrationVersion>("deepCoreMigrationVersion"),
    field<&MineState::crowLevel>("crowLevel"),
    field<&MineState::crowXp>("crowXp"),
    field<&MineState::crowDrainTarget>("crowDrainTarget"),
    field<&MineState::crowArmorLevel>("crowArmorLevel"),
    field<&MineState::crowArmorXp>("crowArmorXp"),
    field<&MineState::crowDamageLevel>("crowDamageLevel"),
    field<&MineState::crowDamageXp>("crowDamageXp"),
    field<&MineState::crowRegenLevel>("crowRegenLevel"),
    field<&MineState::crowRegenXp>("crowRegenXp"),
    field<&MineState::armorDrainRatePercent>("armorDrainRatePercent"),
};

}  // namespace

bool readValue(const Json& in, MineState& out) { return readRecord<MineState>(in, out, kMineFields); }
Json toJson(const MineState& value) { return writeRecord<MineState>(value, kMineFields); }

}  // namespace qwib
