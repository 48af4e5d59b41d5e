/*
 * Turns a sheet's name into the function that makes it. Two compile-time tables pair names with
 * functions, and each has its own lookup that scans from the top and returns the first match or
 * nullptr. The tables are private to this source file, so other code reaches them through the two
 * lookups.
 */
#include <utility>

#include "tools/spritebuild/generators/generators.h"

namespace qwib::spritebuild {

namespace {

// A new generator needs a line here to be found by name. Keep each name unique, because the scan
// stops at the first match and a second entry would never be reached. The name is free text and
// need not mirror the function: "enemy" leads to generateEnemySheet.
constexpr std::pair<const char*, Generator> kGenerators[] = {
    {"nature_tiles", generateNatureTiles},
    {"world_decorations", generateWorldDecorations},
    {"echo_tiles", generateEchoTiles},
    {"echo_field_sprites", generateEchoFieldSprites},
    {"bridge_tiles", generateBridgeTiles},
    {"castle_tiles", generateCastleTiles},
    {"nest_tiles", generateNestTiles},
    {"nest_scene", generateNestScene},
    {"ambience", generateAmbience},
    {"hub_tiles", generateHubTiles},
    {"desert_tiles", generateDesertTiles},
    {"light_tiles", generateLightTiles},
    {"lilith_tiles", generateLilithTiles},
    {"dunes_tiles", generateDunesTiles},
    {"strand_tiles", generateStrandTiles},
    {"ocean_tiles", generateOceanTiles},
    {"frozen_tiles", generateFrozenTiles},
    {"swamp_tiles", generateSwampTiles},
    {"graveyard_tiles", generateGraveyardTiles},
    {"mine_tiles", generateMineTiles},
    {"hell_tiles", generateHellTiles},
    {"veil_arch", generateVeilArch},
    {"expedition_effect", generateExpeditionEffect},
    {"expedition_fx", generateExpeditionFx},
    {"forge_fx", generateForgeFx},
    {"boss_fx", generateBossFx},
    {"pigeon", generatePigeon},
    {"sparrow", generateSparrow},
    {"seagull", generateSeagull},
    {"collared_dove", generateCollaredDove},
    {"red_panda", generateRedPanda},
    {"qwibsmith", generateQwibsmith},
    {"qwibsmith_portrait", generateQwibsmithPortrait},
    {"sacrifice_mage", generateSacrificeMage},
    {"sacrifice_cauldron", generateSacrificeCauldron},
    {"sacrifice_unlock_burst", generateSacrificeUnlockBurst},
    {"parrot_totem", generateParrotTotem},
    {"parrot_totem_icon", generateParrotTotemIcon},
    {"monster_idle", generateMonsterIdle},
    {"monster_evolving", generateMonsterEvolving},
    {"monster_final", generateMonsterFinal},
    {"monster_evolved2", generateMonsterEvolved2},
    {"evolution_portal", generateEvolutionPortal},
    {"evolution_beam", generateEvolutionBeam},
    {"popcorn", generatePopcorn},
    {"emote_bubbles", generateEmoteBubbles},
    {"hats", generateHats},
    {"weather", generateWeather},
    {"echo_spawn_frame", generateEchoSpawnFrame},
    {"enemy", generateEnemySheet},
    {"parrot", generateParrot},
    {"training_dummy", generateTrainingDummy},
    {"parrot_items", generateParrotItems},
    {"fishing_icon", generateFishingIcon},
    {"fish_market_penguin", generateFishMarketPenguin},
    {"parrot_reqwib_table", generateParrotReqwibTable},
    {"parrot_reqwib_orbs", generateParrotReqwibOrbs},
    {"aquarium_tiles", generateAquariumTiles},
    {"fish_market_tiles", generateFishMarketTiles},
    {"workshop_sprites", generateWorkshopSprites},
    {"mine_ore_sprites", generateMineOreSprites},
    {"mine_journey_sprites", generateMineJourneySprites},
    {"aquarium_backdrop", generateAquariumBackdrop},
    {"aquarium_seaweed", generateAquariumSeaweed},
    {"aquarium_decoration", generateAquariumDecoration},
    {"nest_breeding_icon", generateNestBreedingIcon},
};

// Holds entries of type SheetSet. Mind the near twins: "fishing_icons" is found only here,
// "fishing_icon" only in the table above.
constexpr std::pair<const char*, SheetSet> kSheetSets[] = {
    {"fishing_icons", planFishingIcons},
};

}  // namespace

// An unknown or empty name gives nullptr, so test the result before calling it.
Generator findGenerator(std::string_view name) {
  for (const auto& [n, g] : kGenerators) {
    // The string_view makes this compare characters, not pointers. The whole name must match, case
    // included: "hub" does not find "hub_tiles".
    if (name == n) return g;
  }
  return nullptr;
}

// Searches only the sheet sets, with the same nullptr for a miss. A caller that does not know
// which kind a name is has to ask both lookups.
SheetSet findSheetSet(std::string_view name) {
  for (const auto& [n, s] : kSheetSets) {
    if (name == n) return s;
  }
  return nullptr;
}

}  // namespace qwib::spritebuild
