#pragma once
// The generators a source can call by name (see generator.h).
#include "tools/spritebuild/generator.h"

namespace qwib::spritebuild {

// One frame of the castle monster's idle breath (96 pixels), which its evolved looks build on.
Image monsterIdleFrame(const Palette& p, int frame, int frames);

void generateNatureTiles(GenContext& ctx);       // tileset.png
void generateWorldDecorations(GenContext& ctx);  // world_deco.png
void generateEchoTiles(GenContext& ctx);         // tileset2.png
void generateEchoFieldSprites(GenContext& ctx);  // sprites/echo_field.png
void generateBridgeTiles(GenContext& ctx);       // tileset3.png
void generateCastleTiles(GenContext& ctx);       // tileset9.png
void generateNestTiles(GenContext& ctx);         // town-tileset-v1-4.png
void generateNestScene(GenContext& ctx);         // sprites/nest/nest-scene.png
void generateHubTiles(GenContext& ctx);          // tileset10.png
void generateDesertTiles(GenContext& ctx);       // asset5.png
void generateLightTiles(GenContext& ctx);        // asset6.png
void generateLilithTiles(GenContext& ctx);       // tileset13.png
void generateDunesTiles(GenContext& ctx);        // tileset7.png
void generateStrandTiles(GenContext& ctx);       // tileset8.png
void generateOceanTiles(GenContext& ctx);        // tileset11.png
void generateFrozenTiles(GenContext& ctx);       // snow-tileset.png
void generateSwampTiles(GenContext& ctx);        // tilesetswamp.png
void generateGraveyardTiles(GenContext& ctx);    // Graveyard.png
void generateMineTiles(GenContext& ctx);         // tileset12.png
void generateHellTiles(GenContext& ctx);         // hell-tileset.png
void generateVeilArch(GenContext& ctx);          // tileset9.png: floor 9's return arch and crown
// The expedition's effect sheets; argument: torch, mausoleum_portal, cage_fire, lava_bubbles,
// lava_lines, falling_lava or portal_rift.
void generateExpeditionEffect(GenContext& ctx);
// The expedition's small sheets under sprites/expedition/; argument: the sheet's file name without
// .png (boss-feet-ring, status-effects, intro-monster-appear ... wooden-sign).
void generateExpeditionFx(GenContext& ctx);
// The parrot forge's one-shot effects (parrot-forge-fx.png): upgrade, infusion, fusion.
void generateForgeFx(GenContext& ctx);
void generateBossFx(GenContext& ctx);
void generatePigeon(GenContext& ctx);
void generateSparrow(GenContext& ctx);  // 64-pixel cells: rows 0, 3 and 4
void generateCollaredDove(GenContext& ctx);
void generateRedPanda(GenContext& ctx);  // 32-pixel cells, 8 × 7
void generateQwibsmith(GenContext& ctx);          // 32-pixel cells, rows 8/4/5/4
void generateQwibsmithPortrait(GenContext& ctx);  // 48-pixel cells, 2 frames
// The sacrifice room: the mage (32 x 40, idle 6, cast 8), the cauldron (12 x 8 of 32), the burst (4 of 64).
void generateSacrificeMage(GenContext& ctx);
void generateSacrificeCauldron(GenContext& ctx);
void generateSacrificeUnlockBurst(GenContext& ctx);
void generateParrotTotem(GenContext& ctx);      // 32-pixel cells: idle (6), break (5)
void generateParrotTotemIcon(GenContext& ctx);  // one 32-pixel cell
void generateSeagull(GenContext& ctx);  // 32-pixel cells: walk, look-about, flap, glide
void generateMonsterIdle(GenContext& ctx);
void generateMonsterEvolving(GenContext& ctx);
void generateMonsterFinal(GenContext& ctx);     // the look after the first evolution
void generateMonsterEvolved2(GenContext& ctx);  // the look from the second evolution on
void generateEvolutionPortal(GenContext& ctx);
void generateEvolutionBeam(GenContext& ctx);
void generatePopcorn(GenContext& ctx);
void generateEmoteBubbles(GenContext& ctx);
void generateHats(GenContext& ctx);  // sprites/hats.png
void generateWeather(GenContext& ctx);         // argument: sandstorm, snow or rain
// The ambience's effects under effects/; argument: desert_wind_1, desert_wind_2, nest_wind or nest_leaves.
void generateAmbience(GenContext& ctx);
void generateEchoSpawnFrame(GenContext& ctx);  // argument: the frame 0..5
void generateEnemySheet(GenContext& ctx);      // argument: the sheet's id (enemies.h)
void generateParrot(GenContext& ctx);          // 32-pixel cells, rows 0-8
void generateTrainingDummy(GenContext& ctx);   // 32-pixel cells, rows 0-2
// The parrot's item icons, in the game's own cell order (game/data/parrot_item_icons.h).
void generateParrotItems(GenContext& ctx);
// One icon of fishing (arguments: fish, junk, rod or tackle and the id; or unknown), drawn to fill
// its sheet; planFishingIcons lists every one of them with its path and size.
void generateFishingIcon(GenContext& ctx);
std::vector<PlannedSheet> planFishingIcons(const std::vector<std::string>& args);
// One icon of the breeding lake (argument: egg, egg_ready, hybrid or hybrid_shiny): nest/breeding_*.png.
void generateNestBreedingIcon(GenContext& ctx);
void generateFishMarketPenguin(GenContext& ctx);  // sprites/fish-market-penguin.png
void generateParrotReqwibTable(GenContext& ctx);  // sprites/parrot-reqwib-table.png
void generateParrotReqwibOrbs(GenContext& ctx);   // sprites/parrot-reqwib-orbs.png
void generateWorkshopSprites(GenContext& ctx);    // sprites/workshop.png
void generateMineOreSprites(GenContext& ctx);     // sprites/mine_ores.png
void generateMineJourneySprites(GenContext& ctx); // sprites/mine_journey.png
void generateAquariumTiles(GenContext& ctx);      // tileset/aquarium-tileset.png
void generateFishMarketTiles(GenContext& ctx);    // tileset/aquarium-tileset-2.png: accents and the market
void generateAquariumBackdrop(GenContext& ctx);   // aquarium/backdrop.png
// Argument: the seaweed's number (seaweed-<nn>.png) or the decoration's id (embedded-map-sprite-<id>.png).
void generateAquariumSeaweed(GenContext& ctx);
void generateAquariumDecoration(GenContext& ctx);

}  // namespace qwib::spritebuild
