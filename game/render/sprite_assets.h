#pragma once
// Where the page finds the sheets the art build draws, and the layouts the drawing code relies on:
// the bird, the castle monster, the popcorn kernels, the weather overlays, the echo popcorn spawn
// frames and the names of the inline map images.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/render/sprite_frame.h"

namespace qwib {

// The bird: 4 × 4 cells of 32 pixels; rows idle, movement, peck, flight. Its metadata file beside
// it is never read: the game lays the sheet out as a grid.
inline constexpr const char* kPigeonSheetUrl = "assets/sprites/pigeon.png";
inline constexpr const char* kPigeonSheetMetadataUrl = "assets/sprites/pigeon.json";
inline constexpr int kPigeonCell = 32;
inline constexpr const char* kCollaredDoveSheetUrl = "assets/sprites/collared_dove.png";
inline constexpr const char* kCollaredDoveMetadataUrl = "assets/sprites/collared_dove.json";
inline constexpr int kCollaredDoveCell = 64;

// The sparrow: 64-pixel cells drawn at 135 pixels; row 0 of 60 frames (idle 0-3, peck 36-44,
// flight 54-59), rows 3 and 4 the expedition idle and flight.
inline constexpr const char* kSparrowSheetUrl = "assets/sprites/sparrow.png";
inline constexpr const char* kRedPandaSheetUrl = "assets/sprites/red_panda.png";
inline constexpr int kSparrowCell = 64;

// The seagull: 32-pixel cells drawn at 105.6 pixels; rows of four frames: walk (its first frame
// the idle), the look-about, the flap and the glide.
inline constexpr const char* kSeagullSheetUrl = "assets/sprites/seagull.png";

// The castle monster's idle sheet: one row of 8 frames of 96 pixels.
inline constexpr const char* kMonsterIdleSheetUrl = "assets/sprites/monster-idle.png";
inline constexpr int kMonsterIdleColumns = 8;

// The first evolution's strip: one row of 13 frames of 96 pixels.
inline constexpr const char* kMonsterEvolvingSheetUrl = "assets/sprites/monster-evolving.png";

// The evolved looks: the final form (8 frames of 96 pixels in the first row of an 18 × 7 grid) and,
// from the second evolution on, the spirit (15 frames of 64 pixels in two rows of 8).
inline constexpr const char* kMonsterFinalSheetUrl = "assets/sprites/monster-final.png";
inline constexpr const char* kMonsterEvolved2SheetUrl = "assets/sprites/monster-evolved2.png";

// The fifth evolution's portal (8 frames of 96 x 64) and beam (16 frames of 48 x 160), one row each.
inline constexpr const char* kEvolutionPortalSheetUrl = "assets/sprites/evolution-portal.png";
inline constexpr const char* kEvolutionBeamSheetUrl = "assets/sprites/evolution-beam.png";

// The HUD's currency icons (16 pixels) the castle's requirement cells draw on the canvas.
inline constexpr const char* kPopcornIconUrl = "assets/hud/currency-popcorn.png";
inline constexpr const char* kFeathersIconUrl = "assets/hud/currency-feathers.png";
inline constexpr const char* kSeedsIconUrl = "assets/hud/currency-seeds.png";
inline constexpr const char* kFishCaughtIconUrl = "assets/hud/currency-fishcaught.png";
inline constexpr const char* kTwigsIconUrl = "assets/hud/currency-twigs.png";
inline constexpr const char* kMonetaIconUrl = "assets/hud/currency-moneta.png";
inline constexpr int kCurrencyIconSize = 16;

// Popcorn kernels, one 16-pixel cell per kind in this order.
inline constexpr const char* kPopcornSheetUrl = "assets/sprites/popcorn.png";
inline constexpr int kPopcornCell = 16;
inline constexpr const char* kPopcornKernelKinds[] = {
    "plain", "butter", "caramel", "cheese", "rainbow", "red", "golden", "golden_caramelized", "echo"};
// The kind's kernel ("golden_caramelized" for a caramelised golden one); nothing for an unknown kind.
std::optional<SpriteFrame> popcornKernelFrame(std::string_view kind);

// Weather overlays: frames of 64 pixels in one row (rain: three rows, the first used), each frame
// tiling seamlessly.
inline constexpr const char* kSandstormSheetUrl = "assets/weather/sandstorm.png";
inline constexpr const char* kSnowSheetUrl = "assets/weather/snow.png";
inline constexpr const char* kRainSheetUrl = "assets/weather/rain.png";
inline constexpr int kWeatherFrameSize = 64;

// The expedition's effect sheets (assets/sprites/expedition_fx.sprite): grids whose cell size is the
// image size over the grid, so a redrawn sheet at another cell size needs no change here.
inline constexpr const char* kBossFeetRingUrl = "assets/sprites/expedition/boss-feet-ring.png";  // 8 x 8, 61 frames
inline constexpr const char* kStatusEffectsUrl = "assets/sprites/expedition/status-effects.png";  // 8 x 21
inline constexpr const char* kIntroMonsterAppearUrl = "assets/sprites/expedition/intro-monster-appear.png";  // 6 x 1
inline constexpr const char* kIntroMonsterIdleUrl = "assets/sprites/expedition/intro-monster-idle.png";  // 8 x 2, 15
inline constexpr const char* kIntroMonsterDisappearUrl = "assets/sprites/expedition/intro-monster-disappear.png";
inline constexpr const char* kLootChestIconUrl = "assets/sprites/expedition/loot-chest.png";  // one 32 x 32 icon
inline constexpr const char* kPointHoardCoinUrl = "assets/sprites/expedition/point-hoard-coin.png";  // one row
inline constexpr const char* kSkillPointCoinsUrl = "assets/sprites/expedition/skill-point-coins.png";  // 4 x 1
inline constexpr const char* kWitchHexUrl = "assets/sprites/expedition/witch-hex.png";  // 4 x 1
inline constexpr const char* kWoodenSignUrl = "assets/sprites/expedition/wooden-sign.png";  // cut in three
// The archivist's spells (assets/sprites/boss_fx.sprite): 8 x 3 cells; rows calm runes, enraged
// runes, then a chain link and seven seal frames.
inline constexpr const char* kArchivistSpellsUrl = "assets/sprites/expedition/archivist-spells.png";
inline constexpr int kArchivistSpellColumns = 8, kArchivistSpellRows = 3, kArchivistSealFrames = 7;
inline constexpr int kBossFeetRingColumns = 8, kBossFeetRingRows = 8, kBossFeetRingFrames = 61;
inline constexpr int kStatusEffectColumns = 8, kStatusEffectRows = 21;

// Cell f of a columns x rows grid over an image; nothing for an empty image or grid.
std::optional<SpriteFrame> gridCell(int imageWidth, int imageHeight, int columns, int rows, int f);

// The bridge backdrop: two parallax layers of 437 × 224 (repeated every 436 pixels) and the river
// strip, drawn at half the world's width.
inline constexpr const char* kBridgeParallaxBackUrl = "assets/bridge/parallax-back.png";
inline constexpr const char* kBridgeParallaxFrontUrl = "assets/bridge/parallax-front.png";
inline constexpr const char* kBridgeRiverStripUrl = "assets/bridge/river-strip.png";

// The field sunflower the sway renderer bends (one frame, drawn at double size).
inline constexpr const char* kFieldSunflowerUrl = "assets/sprites/sunflower.png";
// The field's seed platform: 90 x 62 at double size, its hopper rising 44 pixels above the rectangle.
inline constexpr const char* kFieldPlatformUrl = "assets/sprites/field_platform.png";

// The castle's wall tiles, drawn by the castle background.
inline constexpr const char* kCastleTilesetUrl = "assets/tileset/tileset9.png";

// The echo field's mushroom collector (48 x 56) and grove tree (56 x 52) side by side, drawn at
// double size standing on their feet points.
inline constexpr const char* kEchoFieldSheetUrl = "assets/sprites/echo_field.png";

// The six frames of the echo popcorn spawn effect, joined into one strip when first needed.
std::vector<std::string> echoPopcornSpawnFrameUrls();

// The inline map images the map data names: "/src/assets/map-data/embedded/embedded-map-sprite-00.png"
// to "-30.png", and the 22 seaweeds "/src/assets/tileset/animated_assets/seaweeds/seaweed-01.png" to
// "-22.png".
std::vector<std::string> embeddedMapSpritePaths();
std::vector<std::string> seaweedSpritePaths();

}  // namespace qwib
