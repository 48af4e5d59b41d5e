/*
 * Loads the game's pictures and their frame data, and hands them out by name once they are ready.
 * loadAll gathers the early sheets and the map sprites into a list of start functions, counts them
 * and runs them; each one reports once to complete, which passes on progress and finally calls
 * done. loadLate starts the remaining sheets without counting them. Finished loads go through
 * sheetLoaded or metadataLoaded, which cut the frame lists. The getters return an empty image or
 * empty lists for whatever hasn't arrived, so drawing can begin before everything is loaded.
 */
#include "game/render/game_assets.h"

#include <algorithm>
#include <memory>
#include <set>

#include "game/browser/images.h"
#include "game/browser/timers.h"
#include "game/render/crow_renderer.h"
#include "game/render/emote_bubbles.h"
#include "game/render/nest_scene_layout.h"
#include "game/render/fish_market_penguin_renderer.h"
#include "game/render/mine_journey_renderer.h"
#include "game/render/mine_hand_sheet.h"
#include "game/render/sprite_assets.h"
#include "game/render/sprite_atlas.h"
#include "game/render/sprite_grid.h"
#include "game/render/sprite_sheet_frames.h"
#include "game/render/workshop_sheet.h"

namespace qwib {

namespace {

// Only sheets whose art ships in this build: an address the page does not serve
// would put a load error in the console of every start.
constexpr SheetAsset kSheetAssets[] = {
    {"spriteSheet", kPigeonSheetUrl},
    {"sparrowSprite", kSparrowSheetUrl},
    {"seagullSprite", kSeagullSheetUrl, nullptr, nullptr, true},
    {"monsterIdleSprite", kMonsterIdleSheetUrl},
    {"popcornSprite", kPopcornSheetUrl},
    {"emoteBubbleSprite", kEmoteBubbleSheetUrl, nullptr, nullptr, true},
    {"sandstormSprite", kSandstormSheetUrl, nullptr, nullptr, true},
    {"snowSprite", kSnowSheetUrl, nullptr, nullptr, true},
    {"rainSprite", kRainSheetUrl, nullptr, nullptr, true},
    {"evolutionPortalSprite", kEvolutionPortalSheetUrl, nullptr, nullptr, true},
    {"evolutionBeamSprite", kEvolutionBeamSheetUrl, nullptr, nullptr, true},
    {"monsterEvoSprite", kMonsterEvolvingSheetUrl, nullptr, nullptr, true},
    {"monsterFinalSprite", kMonsterFinalSheetUrl},
    {"monsterEvo2Sprite", kMonsterEvolved2SheetUrl},
    {"popcornIcon", kPopcornIconUrl},
    {"feathersIcon", kFeathersIconUrl},
    {"seedsIcon", kSeedsIconUrl},
    {"fishCaughtIcon", kFishCaughtIconUrl},
    {"twigsIcon", kTwigsIconUrl},
    {"monetaIcon", kMonetaIconUrl},
    {"collaredDoveSprite", kCollaredDoveSheetUrl, nullptr, kCollaredDoveMetadataUrl},
    {"redPandaSprite", kRedPandaSheetUrl, nullptr, nullptr, true},  // the nest and its twig rooms only
    {"qwibsmithSprite", kQwibsmithSheetUrl, nullptr, nullptr, true},  // the secret room and the mine only
    {"echoFieldSprite", kEchoFieldSheetUrl},
    {"mineJourneySprite", mine_journey_sheet::kUrl, nullptr, nullptr, true},
    {"workshopSprite", workshop_sheet::kUrl, nullptr, nullptr, true},
    {"mineHandSprite", mine_hand_sheet::kUrl, nullptr, nullptr, true},  // the mine room and the night forest
    {"nestSceneSprite", kNestSceneSheetUrl, nullptr, nullptr, true},
    // The expedition's creatures: each kind's sheet and its frame lists (sprite_sheet_frames). None is on a
    // first frame (a page starts outside a run): they load once it is on screen.
    {"maskedForestSpiritSprite", "assets/sprites/enemies/masked_forest_spirit.png", "maskedForestSpiritFrames", "assets/sprites/enemies/masked_forest_spirit.json", true},
    {"twigBlightSprite", "assets/sprites/enemies/twig_blight.png", "twigBlightFrames", "assets/sprites/enemies/twig_blight.json", true},
    {"giantFlySprite", "assets/sprites/enemies/giant_fly.png", "giantFlyFrames", "assets/sprites/enemies/giant_fly.json", true},
    {"flowerMonsterSprite", "assets/sprites/enemies/flower_monster.png", "flowerMonsterFrames", nullptr, true},
    {"harpySprite", "assets/sprites/enemies/harpy.png", "harpyFrames", nullptr, true},
    {"iceHarpySprite", "assets/sprites/enemies/ice-harpy.png", "iceHarpyFrames", nullptr, true},
    {"cobraSprite", "assets/sprites/enemies/cobra.png", "cobraFrames", nullptr, true},
    {"ghoulSprite", "assets/sprites/enemies/ghoul.png", "ghoulFrames", nullptr, true},
    {"skeletonWarriorSprite", "assets/sprites/enemies/skeleton-warrior.png", "skeletonWarriorFrames", nullptr, true},
    {"witchSprite", "assets/sprites/enemies/witch.png", "witchFrames", nullptr, true},
    {"mummySprite", "assets/sprites/enemies/mummy.png", "mummyFrames", nullptr, true},
    {"anubisWarriorSprite", "assets/sprites/enemies/anubis-warrior.png", "anubisWarriorFrames", nullptr, true},
    {"anubisSprite", "assets/sprites/enemies/anubis.png", "anubisFrames", "assets/sprites/enemies/anubis.json", true},
    {"fishfolkArchpriestSprite", "assets/sprites/enemies/fishfolk-archpriest.png", "fishfolkArchpriestFrames", nullptr, true},
    {"fishfolkWhipeSprite", "assets/sprites/enemies/fishfolk-whipe.png", "fishfolkWhipeFrames", nullptr, true},
    {"fishfolkInkbenderSprite", "assets/sprites/enemies/fishfolk-inkbender.png", "fishfolkInkbenderFrames", nullptr, true},
    {"fishfolkBruteSprite", "assets/sprites/enemies/fishfolk-brute.png", "fishfolkBruteFrames", nullptr, true},
    {"fishfolkHorrorSprite", "assets/sprites/enemies/fishfolk-horror.png", "fishfolkHorrorFrames", nullptr, true},
    {"fishfolkPugilistSprite", "assets/sprites/enemies/fishfolk-pugilist.png", "fishfolkPugilistFrames", nullptr, true},
    {"seaHorrorSprite", "assets/sprites/enemies/sea-horror.png", "seaHorrorFrames", nullptr, true},
    {"seaGramlinSprite", "assets/sprites/enemies/sea-gramlin.png", "seaGramlinFrames", nullptr, true},
    {"elementalSprite", "assets/sprites/enemies/elemental.png", "elementalFrames", nullptr, true},
    {"frostWispSprite", "assets/sprites/enemies/frost-wisp.png", "frostWispFrames", nullptr, true},
    {"arcticWhisperSprite", "assets/sprites/enemies/arctic-whisper.png", "arcticWhisperFrames", nullptr, true},
    {"frozyCubeSprite", "assets/sprites/enemies/frozy-cube.png", "frozyCubeFrames", nullptr, true},
    {"frostySlimeSprite", "assets/sprites/enemies/frosty-slime.png", "frostySlimeFrames", nullptr, true},
    {"frogfolkWizardSprite", "assets/sprites/enemies/frogfolk-wizard.png", "frogfolkWizardFrames", "assets/sprites/enemies/frogfolk-wizard.json", true},
    {"frogfolkBruteSprite", "assets/sprites/enemies/frogfolk-brute.png", "frogfolkBruteFrames", "assets/sprites/enemies/frogfolk-brute.json", true},
    {"frogfolkChieftainSprite", "assets/sprites/enemies/frogfolk-chieftain.png", "frogfolkChieftainFrames", "assets/sprites/enemies/frogfolk-chieftain.json", true},
    {"blackPuddingSprite", "assets/sprites/enemies/black-pudding.png", "blackPuddingFrames", "assets/sprites/enemies/black-pudding.json", true},
    {"giantBlackPuddingSprite", "assets/sprites/enemies/giant-black-pudding.png", "giantBlackPuddingFrames", "assets/sprites/enemies/giant-black-pudding.json", true},
    {"ghostSprite", "assets/sprites/enemies/ghost.png", "ghostFrames", nullptr, true},
    {"doppelgangerSprite", "assets/sprites/enemies/doppelganger.png", "doppelgangerFrames", "assets/sprites/enemies/doppelganger.json", true},
    {"hellCritterSprite", "assets/sprites/enemies/hell-critter.png", "hellCritterFrames", nullptr, true},
    {"impSprite", "assets/sprites/enemies/imp.png", "impFrames", nullptr, true},
    {"cacodaemonSprite", "assets/sprites/enemies/cacodaemon.png", "cacodaemonFrames", nullptr, true},
    {"cultistSprite", "assets/sprites/enemies/cultist.png", "cultistFrames", nullptr, true},
    {"cultistBruteSprite", "assets/sprites/enemies/cultist-brute.png", "cultistBruteFrames", nullptr, true},
    {"cultistHorrorSprite", "assets/sprites/enemies/cultist-horror.png", "cultistHorrorFrames", nullptr, true},
    {"iceFireGuardianSprite", "assets/sprites/enemies/ice-fire-guardian.png", "iceFireGuardianFrames", nullptr, true},
    // The night kinds' own sheets: 48-pixel cells, rows idle, move, attack, damage, death, then their
    // patterns (assets/README.md); their patterns choose the frames.
    {"elvenAssassinSprite", "assets/sprites/enemies/elven-assassin.png", nullptr, nullptr, true},
    {"zombieCultistSprite", "assets/sprites/enemies/zombie-cultist.png", nullptr, nullptr, true},
    {"shardsoulSlayerSprite", "assets/sprites/enemies/shardsoul-slayer.png", nullptr, nullptr, true},
    {"parrotSprite", "assets/sprites/parrot.png", nullptr, nullptr, true},
    {"trainingDummySprite", "assets/sprites/training_dummy.png", nullptr, nullptr, true},
    {"parrotTotemSprite", "assets/sprites/parrot_totem.png", nullptr, nullptr, true},
    {"expeditionBossFootEffectSprite", kBossFeetRingUrl, nullptr, nullptr, true},
    {"expeditionStatusEffectSprite", kStatusEffectsUrl, nullptr, nullptr, true},
    {"expeditionIntroMonsterAppearSprite", kIntroMonsterAppearUrl, nullptr, nullptr, true},
    {"expeditionIntroMonsterIdleSprite", kIntroMonsterIdleUrl, nullptr, nullptr, true},
    {"expeditionIntroMonsterDisappearSprite", kIntroMonsterDisappearUrl, nullptr, nullptr, true},
    {"lootChestIcon", kLootChestIconUrl, nullptr, nullptr, true},
    {"pointHoardCoinSprite", kPointHoardCoinUrl, nullptr, nullptr, true},
    {"expeditionSkillPointCoinSprite", kSkillPointCoinsUrl, nullptr, nullptr, true},
    {"witchHexSprite", kWitchHexUrl, nullptr, nullptr, true},
    {"archivistSpellsSprite", kArchivistSpellsUrl, nullptr, nullptr, true},
    {"woodenSignSprite", kWoodenSignUrl, nullptr, nullptr, true},
    {"fishMarketPenguinSprite", kFishMarketPenguinSheetUrl, nullptr, nullptr, true},
    {"parrotReqwibTableSprite", "assets/sprites/parrot-reqwib-table.png", nullptr, nullptr, true},
    {"parrotReqwibOrbSprite", "assets/sprites/parrot-reqwib-orbs.png", nullptr, nullptr, true},
    // The sacrifice room: the mage (atlas tags "(Idle)", "(Cast)"), the cauldron's 12 x 8 grid, the unlock burst.
    {"sacrificeMageSprite", "assets/sprites/sacrifice_mage.png", "sacrificeMageFrames", "assets/sprites/sacrifice_mage.json", true},
    {"sacrificeCauldronSprite", "assets/sprites/sacrifice_cauldron.png", nullptr, nullptr, true},
    {"sacrificeUnlockBurstSprite", "assets/sprites/sacrifice_unlock_burst.png", nullptr, nullptr, true},
};

// These describe the grid of "spriteSheet" that sheetLoaded cuts; each row becomes one entry of
// pigeon_.
constexpr int kPigeonRows = 4;
constexpr int kPigeonColumns = 4;
constexpr double kPigeonFrameMs = 100;

// frameLists returns a reference, so its answer for an unknown field has to outlive the call: one
// shared static object serves them all.
const SheetFrameLists& noLists() {
  static const SheetFrameLists empty;
  return empty;
}

}  // namespace

std::span<const SheetAsset> sheetAssets() { return kSheetAssets; }

// The higher threshold must be tested first, as a count of 2 also passes the second test. A count
// of 1.5 takes the middle sheet, and anything below 1 the idle one.
MonsterSheetChoice chooseMonsterSheet(double evolutionCount) {
  if (evolutionCount >= 2) return {"monsterEvo2Sprite", 3, true};
  if (evolutionCount >= 1) return {"monsterFinalSprite", 2, true};
  return {"monsterIdleSprite", 0, false};
}

// Derives the source rectangle from the sheet's real size instead of fixed cell sizes, so art of
// another resolution still cuts correctly. For a 400 x 200 sheet with two rows the cells are 100
// high and there are 4 columns, if the configuration allows that many; frame 5 of the 8 is then at
// (100, 100).
std::optional<MonsterFrameLayout> monsterFrameLayout(int row, int frame, bool evolving, int sheetWidth,
                                                     int sheetHeight) {
  // An out-of-range row takes the nearest valid one, which also keeps the kMonsterAnimConfig index
  // below in bounds.
  const int configRow = std::clamp(row, 0, 3);
  int rows = 1;
  MonsterFrameLayout layout;
  // Only rows 2 and 3 have sheets of several rows, and only outside the evolving animation; every
  // other case is read as a single strip.
  if (!evolving && configRow == 3) {
    rows = 2;
    layout.scale = 3.5;
  } else if (!evolving && configRow == 2) {
    rows = 7;
    layout.offsetY = -50;
  }
  const int cellH = sheetHeight / rows;
  // This must come before the division by cellH. The height becomes zero when the sheet has fewer
  // pixels than rows, for example 6 pixels in 7 rows.
  if (sheetWidth <= 0 || cellH <= 0) return std::nullopt;
  // The column count assumes cells about as wide as they are high. It is at least 1, even for a
  // sheet narrower than its cell height, and never above the configured count, which itself has to
  // be 1 or more.
  const int columns = std::clamp(sheetWidth / cellH, 1, kMonsterAnimConfig[configRow].columns);
  const int cellW = sheetWidth / columns;
  if (cellW <= 0) return std::nullopt;
  const int cells = columns * rows;
  // Wraps in both directions. The remainder of a negative frame is negative in C++, so the count
  // is added and the remainder taken again: frame -1 of 8 gives 7.
  const int index = ((frame % cells) + cells) % cells;
  // Frames run left to right, then on to the next row.
  layout.sx = (index % columns) * cellW;
  layout.sy = (index / columns) * cellH;
  layout.sw = cellW;
  layout.sh = cellH;
  return layout;
}

// Pictures go through images_, built here on the same Images and Timers, while metadata text is
// fetched from rawImages_ directly.
GameAssets::GameAssets(Images& images, Timers& timers) : rawImages_(images), timers_(timers), images_(images, timers) {
  // Every known frame set gets its empty lists at once, so frameLists finds an entry for it even
  // before the sheet arrives or when the load fails.
  for (const SheetFramesSpec& spec : sheetFrameSpecs()) frameLists_[spec.field] = emptyFrameLists(spec);
}

// Works only once: a second call returns at once, and its callbacks are dropped without being
// called.
void GameAssets::loadAll(const std::vector<std::string>& mapSpriteSources, std::function<void()> done,
                         std::function<void(int, int)> progress) {
  if (started_) return;
  started_ = true;
  done_ = std::move(done);
  progress_ = std::move(progress);

  // The starts are collected before any of them runs. If loads began while the list was still
  // growing, one that finished immediately would be measured against an incomplete expected_ and
  // could call done too early.
  std::vector<std::function<void()>> starts;
  for (const SheetAsset& asset : kSheetAssets)
    if (!asset.late) startSheet(asset, starts, true);
  std::set<std::string> seen;
  for (const std::string& source : mapSpriteSources) {
    // Several maps may name the same picture: "a", "", "a" leads to one load. Without this the
    // total would count it twice.
    if (source.empty() || !seen.insert(source).second) continue;
    starts.push_back([this, source] {
      // Both callbacks need the same flag, and it must survive this function, hence the shared
      // pointer. Whichever reports first settles the load.
      auto counted = std::make_shared<bool>(false);
      ImageId image = images_.create();
      // Entered as soon as the load starts; mapSprite reads the other map, which is filled only on
      // success.
      mapSprites_[source] = image;
      images_.loadManagedImage(image, source,
                               {[this, source, image, counted](const ImageEvent&) {
                                  if (*counted) return;
                                  *counted = true;
                                  // Stored before complete, so the picture is already available if
                                  // this is the load that triggers done.
                                  mapSpritesLoaded_[source] = image;
                                  complete();
                                },
                                [this, counted] {
                                  if (*counted) return;
                                  *counted = true;
                                  // A failure counts as finished too. Otherwise one missing
                                  // picture would keep done from ever being called.
                                  complete();
                                }});
    });
  }

  // A sheet with metadata contributes two starts, one for the picture and one for the text, so
  // this can be larger than the number of pictures.
  expected_ = static_cast<int>(starts.size());
  if (expected_ == 0) {
    // With no load to report back, a zero timer calls complete instead. Done then still comes
    // after loadAll has returned, as it does for a load that takes time.
    timers_.setTimeout(0, [this] { complete(); });
    return;
  }
  for (auto& start : starts) start();
}

// Has no effect until loadAll has run, and such an early call leaves lateStarted_ unset, so a
// later one still works. Repeated calls start nothing new.
void GameAssets::loadLate() {
  if (!started_ || lateStarted_) return;
  lateStarted_ = true;
  std::vector<std::function<void()>> starts;
  // Passing false keeps these out of complete: expected_ covers only the first batch, and late
  // arrivals would push completed_ past it.
  for (const SheetAsset& asset : kSheetAssets)
    if (asset.late) startSheet(asset, starts, false);
  for (auto& start : starts) start();
}

// Adds the sheet's work to `starts` without beginning any of it; the caller decides when to run
// the list. The picture and its metadata are separate entries and may finish in either order.
void GameAssets::startSheet(const SheetAsset& asset, std::vector<std::function<void()>>& starts, bool counted) {
  // Called at the end of each load, good or failed; for late sheets it does nothing.
  const auto settle = [this, counted] {
    if (counted) complete();
  };
  // Capturing the asset by reference is sound because it lives in the static kSheetAssets table.
  // An asset from a temporary list would be gone by the time the callbacks run.
  starts.push_back([this, &asset, settle] {
    // One completion per load, whatever the image reports afterwards.
    auto once = std::make_shared<bool>(false);
    ImageId image = images_.create();
    // Registered as not loaded, so sheet() keeps answering with an empty id until sheetLoaded sets
    // the flag.
    sheets_[asset.field] = Sheet{image, false};
    images_.loadManagedImage(image, asset.url,
                             {[this, &asset, once, settle](const ImageEvent& e) {
                                if (*once) return;
                                *once = true;
                                // The frames are cut before settling, so code run by done finds
                                // the lists filled.
                                sheetLoaded(asset, e.width, e.height);
                                settle();
                              },
                              [once, settle] {
                                if (*once) return;
                                *once = true;
                                // The sheet stays marked as not loaded and its frame lists keep
                                // what they had; only the count moves on.
                                settle();
                              }});
  });
  if (asset.metadataUrl) {
    starts.push_back([this, &asset, settle] {
      rawImages_.fetchText(asset.metadataUrl, [this, &asset, settle](const TextResponse& response) {
        // Stays empty when the response isn't ok or the text can't be parsed. Both cases reach
        // metadataLoaded as a null atlas and still settle, so bad metadata can't hold up the
        // start.
        std::optional<SpriteAtlas> atlas;
        if (response.ok()) atlas = tryParseSpriteAtlas(response.text);
        metadataLoaded(asset, atlas ? &*atlas : nullptr);
        settle();
      });
    });
  }
}

// Counts one finished start. With three expected, the first two calls only report progress, and
// the third reports (3, 3) and then calls done. The count and the progress report are skipped for
// an empty batch, where 0 of 0 is already complete.
void GameAssets::complete() {
  if (expected_ > 0) ++completed_;
  if (progress_ && expected_ > 0) progress_(completed_, expected_);
  // The flag keeps done to a single call, whatever arrives afterwards.
  if (completed_ < expected_ || doneCalled_) return;
  doneCalled_ = true;
  if (done_) done_();
}

// Runs only for a picture that did load, with the size it reported, because the cutting depends on
// that size.
void GameAssets::sheetLoaded(const SheetAsset& asset, int width, int height) {
  auto it = sheets_.find(asset.field);
  if (it != sheets_.end()) it->second.loaded = true;
  // The field is a C string; wrapping it in a string_view compares the characters, where a plain
  // == would compare addresses.
  if (std::string_view(asset.field) == "spriteSheet") {
    // The cell size follows from the loaded picture's size and the 4 x 4 grid. The row passed to
    // gridFrames starts at 1, while pigeon_ is indexed from 0.
    const SpriteGrid grid{width, height, kPigeonColumns, kPigeonRows};
    for (int row = 0; row < kPigeonRows; ++row)
      pigeon_[row] = gridFrames(grid, row + 1, 1, kPigeonColumns, kPigeonFrameMs);
  }
  // Sheets without a frame set end here; for them only the loaded flag matters.
  if (!asset.frames) return;
  const SheetFramesSpec* spec = findSheetFrameSpec(asset.frames);
  // The slicing kind decides which callback builds the lists: grid-like sets here from the
  // picture's size, Atlas sets in metadataLoaded. Each set has one builder, so the order in which
  // picture and text arrive doesn't matter.
  if (spec && spec->slicing != FrameSlicing::Atlas)
    frameLists_[spec->field] = buildSlicedFrameLists(*spec, width, height);
}

// The atlas is null after a failed fetch or parse and is passed on as it is, so the builders
// called here must accept null.
void GameAssets::metadataLoaded(const SheetAsset& asset, const SpriteAtlas* atlas) {
  // The dove's lists come from its frame tags.
  if (std::string_view(asset.field) == "collaredDoveSprite") frameLists_[asset.field] = collaredDoveFrames(atlas);
  // The dove has no frame set in the table, so it stops here; its lists are stored under the
  // sheet's own field name instead of a spec's.
  if (!asset.frames) return;
  const SheetFramesSpec* spec = findSheetFrameSpec(asset.frames);
  // A set with another slicing is left alone even when its sheet names a metadata file, as
  // sheetLoaded has charge of it.
  if (spec && spec->slicing == FrameSlicing::Atlas)
    frameLists_[spec->field] = buildAtlasFrameLists(*spec, atlas, false);
}

// An unknown field, a load still running and a failed one all give the same empty id, so callers
// need just one check before drawing.
ImageId GameAssets::sheet(std::string_view field) const {
  auto it = sheets_.find(field);
  return it != sheets_.end() && it->second.loaded ? it->second.image : ImageId{};
}

// Looks only at finished pictures. The source must be the same string that was given to loadAll.
ImageId GameAssets::mapSprite(const std::string& source) const {
  auto it = mapSpritesLoaded_.find(source);
  return it == mapSpritesLoaded_.end() ? ImageId{} : it->second;
}

// A known set that hasn't loaded returns its empty lists from the constructor; an unknown field
// returns the shared empty object. Callers get a valid reference either way.
const SheetFrameLists& GameAssets::frameLists(std::string_view field) const {
  auto it = frameLists_.find(field);
  return it == frameLists_.end() ? noLists() : it->second;
}

// The enum's value is used directly as the index, without a range check, so PigeonAnimation has to
// stay in the order of the sheet's rows, from 0 to 3. The lists are filled once "spriteSheet" has
// loaded.
const FrameList& GameAssets::pigeonFrames(PigeonAnimation animation) const {
  return pigeon_[static_cast<int>(animation)];
}

}  // namespace qwib
