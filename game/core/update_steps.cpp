#include "game/core/update_steps.h"

namespace qwib {

namespace {

using S = UpdateStepId;

constexpr UpdateStepRow kSteps[] = {
    {S::LogicFrame, "logic frame", nullptr},
    {S::EchoCollector, "echo collector", nullptr},
    {S::StartScreen, "start screen", nullptr},
    {S::Tutorial, "tutorial", nullptr},
    {S::NightStory, "night story", nullptr},
    {S::PlayTime, "play time", nullptr},
    {S::ContractsSync, "contracts sync", "Contracts.Sync"},
    {S::MapTutorials, "map tutorials", nullptr},
    {S::ParrotHud, "parrot HUD", "Parrot.HUD"},
    {S::Expedition, "expedition", "Expedition"},
    {S::FieldNotes, "field notes", nullptr},
    {S::Fishing, "fishing", "Fishing"},
    {S::Companions, "companions", nullptr},
    {S::GoldenRain, "golden rain", nullptr},
    {S::SeedBank, "seed bank", nullptr},
    {S::SpeedBuff, "speed buff", nullptr},
    {S::RedPanda, "red panda", nullptr},
    {S::Nest, "nest", "Nest"},
    {S::CompanionMenus, "companion menus", nullptr},
    {S::ExpeditionUi, "expedition interface", "Expedition.UI"},
    {S::ThrottledSave, "throttled save", nullptr},
    {S::ChatTimers, "chat timers", nullptr},
    {S::CastleMonster, "castle monster", nullptr},
    {S::Player, "player", "Player"},
    {S::Grass, "grass", nullptr},
    {S::FeedingParticles, "feeding particles", nullptr},
    {S::SeedMachine, "seed machine", nullptr},
    {S::ShopUi, "shop interface", nullptr},
    {S::CompanionPickupRadius, "companion pickup radius", nullptr},
    {S::Popcorn, "popcorn", "Popcorn"},
    {S::CastleGate, "castle gate and fog", nullptr},
    {S::HoldToFeed, "hold to feed", nullptr},
};
static_assert(std::size(kSteps) == kUpdateStepCount);

}  // namespace

std::span<const UpdateStepRow> updateSteps() { return kSteps; }

}  // namespace qwib
