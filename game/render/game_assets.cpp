#include "game/render/game_assets.h"

#include <algorithm>
#include <memory>
#include <set>

#include "game/browser/images.h"
#include "game/browser/timers.h"
#include "game/render/emote_bubbles.h"
#include "game/render/sprite_assets.h"
#include "game/render/sprite_atlas.h"
#include "game/render/sprite_grid.h"
#include "game/render/sprite_sheet_frames.h"

namespace qwib {

namespace {

// Only sheets whose art ships in this build: an address the page does not serve
// would put a load error in the console of every start.
constexpr SheetAsset kSheetAssets[] = {
    {"spriteSheet", kPigeonSheetUrl},
    {"sparrowSprite", kSparrowSheetUrl},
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
    {"echoFieldSprite", kEchoFieldSheetUrl},
    // The expedition's creatures: each kind's sheet and its frame lists (sprite_sheet_frames).
    {"maskedForestSpiritSprite", "assets/sprites/enemies/masked_forest_spirit.png", "maskedForestSpiritFrames", "assets/sprites/enemies/masked_forest_spirit.json"},
    {"twigBlightSprite", "assets/sprites/enemies/twig_blight.png", "twigBlightFrames", "assets/sprites/enemies/twig_blight.json"},
    {"giantFlySprite", "assets/sprites/enemies/giant_fly.png", "giantFlyFrames", "assets/sprites/enemies/giant_fly.json"},
    {"flowerMonsterSprite", "assets/sprites/enemies/flower_monster.png", "flowerMonsterFrames"},
    {"harpySprite", "assets/sprites/enemies/harpy.png", "harpyFrames"},
    {"iceHarpySprite", "assets/sprites/enemies/ice-harpy.png", "iceHarpyFrames"},
    {"cobraSprite", "assets/sprites/enemies/cobra.png", "cobraFrames"},
    {"ghoulSprite", "assets/sprites/enemies/ghoul.png", "ghoulFrames"},
    {"skeletonWarriorSprite", "assets/sprites/enemies/skeleton-warrior.png", "skeletonWarriorFrames"},
    {"witchSprite", "assets/sprites/enemies/witch.png", "witchFrames"},
    {"mummySprite", "assets/sprites/enemies/mummy.png", "mummyFrames"},
    {"anubisWarriorSprite", "assets/sprites/enemies/anubis-warrior.png", "anubisWarriorFrames"},
    {"anubisSprite", "assets/sprites/enemies/anubis.png", "anubisFrames", "assets/sprites/enemies/anubis.json"},
    {"fishfolkArchpriestSprite", "assets/sprites/enemies/fishfolk-archpriest.png", "fishfolkArchpriestFrames"},
    {"fishfolkWhipeSprite", "assets/sprites/enemies/fishfolk-whipe.png", "fishfolkWhipeFrames"},
    {"fishfolkInkbenderSprite", "assets/sprites/enemies/fishfolk-inkbender.png", "fishfolkInkbenderFrames"},
    {"fishfolkBruteSprite", "assets/sprites/enemies/fishfolk-brute.png", "fishfolkBruteFrames"},
    {"fishfolkHorrorSprite", "assets/sprites/enemies/fishfolk-horror.png", "fishfolkHorrorFrames"},
    {"fishfolkPugilistSprite", "assets/sprites/enemies/fishfolk-pugilist.png", "fishfolkPugilistFrames"},
    {"seaHorrorSprite", "assets/sprites/enemies/sea-horror.png", "seaHorrorFrames"},
    {"seaGramlinSprite", "assets/sprites/enemies/sea-gramlin.png", "seaGramlinFrames"},
    {"elementalSprite", "assets/sprites/enemies/elemental.png", "elementalFrames"},
    {"frostWispSprite", "assets/sprites/enemies/frost-wisp.png", "frostWispFrames"},
    {"arcticWhisperSprite", "assets/sprites/enemies/arctic-whisper.png", "arcticWhisperFrames"},
    {"frozyCubeSprite", "assets/sprites/enemies/frozy-cube.png", "frozyCubeFrames"},
    {"frostySlimeSprite", "assets/sprites/enemies/frosty-slime.png", "frostySlimeFrames"},
    {"frogfolkWizardSprite", "assets/sprites/enemies/frogfolk-wizard.png", "frogfolkWizardFrames", "assets/sprites/enemies/frogfolk-wizard.json"},
    {"frogfolkBruteSprite", "assets/sprites/enemies/frogfolk-brute.png", "frogfolkBruteFrames", "assets/sprites/enemies/frogfolk-brute.json"},
    {"frogfolkChieftainSprite", "assets/sprites/enemies/frogfolk-chieftain.png", "frogfolkChieftainFrames", "assets/sprites/enemies/frogfolk-chieftain.json"},
    {"blackPuddingSprite", "assets/sprites/enemies/black-pudding.png", "blackPuddingFrames", "assets/sprites/enemies/black-pudding.json"},
    {"giantBlackPuddingSprite", "assets/sprites/enemies/giant-black-pudding.png", "giantBlackPuddingFrames", "assets/sprites/enemies/giant-black-pudding.json"},
    {"ghostSprite", "assets/sprites/enemies/ghost.png", "ghostFrames"},
    {"doppelgangerSprite", "assets/sprites/enemies/doppelganger.png", "doppelgangerFrames", "assets/sprites/enemies/doppelganger.json"},
    {"hellCritterSprite", "assets/sprites/enemies/hell-critter.png", "hellCritterFrames"},
    {"impSprite", "assets/sprites/enemies/imp.png", "impFrames"},
    {"cacodaemonSprite", "assets/sprites/enemies/cacodaemon.png", "cacodaemonFrames"},
    {"cultistSprite", "assets/sprites/enemies/cultist.png", "cultistFrames"},
    {"cultistBruteSprite", "assets/sprites/enemies/cultist-brute.png", "cultistBruteFrames"},
    {"cultistHorrorSprite", "assets/sprites/enemies/cultist-horror.png", "cultistHorrorFrames"},
    {"iceFireGuardianSprite", "assets/sprites/enemies/ice-fire-guardian.png", "iceFireGuardianFrames"},
    // The night kinds' own sheets: 48-pixel cells, rows idle, move, attack, damage, death, then their
    // patterns (assets/README.md); their patterns choose the frames.
    {"elvenAssassinSprite", "assets/sprites/enemies/elven-assassin.png"},
    {"zombieCultistSprite", "assets/sprites/enemies/zombie-cultist.png"},
    {"shardsoulSlayerSprite", "assets/sprites/enemies/shardsoul-slayer.png"},
    {"parrotSprite", "assets/sprites/parrot.png"},
    {"trainingDummySprite", "assets/sprites/training_dummy.png"},
};

constexpr int kPigeonRows = 4;
constexpr int kPigeonColumns = 4;
constexpr double kPigeonFrameMs = 100;

const SheetFrameLists& noLists() {
  static const SheetFrameLists empty;
  return empty;
}

}  // namespace

std::span<const SheetAsset> sheetAssets() { return kSheetAssets; }

MonsterSheetChoice chooseMonsterSheet(double evolutionCount) {
  if (evolutionCount >= 2) return {"monsterEvo2Sprite", 3, true};
  if (evolutionCount >= 1) return {"monsterFinalSprite", 2, true};
  return {"monsterIdleSprite", 0, false};
}

std::optional<MonsterFrameLayout> monsterFrameLayout(int row, int frame, bool evolving, int sheetWidth,
                                                     int sheetHeight) {
  const int configRow = std::clamp(row, 0, 3);
  int rows = 1;
  MonsterFrameLayout layout;
  if (!evolving && configRow == 3) {
    rows = 2;
    layout.scale = 3.5;
  } else if (!evolving && configRow == 2) {
    rows = 7;
    layout.offsetY = -50;
  }
  const int cellH = sheetHeight / rows;
  if (sheetWidth <= 0 || cellH <= 0) return std::nullopt;
  const int columns = std::clamp(sheetWidth / cellH, 1, kMonsterAnimConfig[configRow].columns);
  const int cellW = sheetWidth / columns;
  if (cellW <= 0) return std::nullopt;
  const int cells = columns * rows;
  const int index = ((frame % cells) + cells) % cells;
  layout.sx = (index % columns) * cellW;
  layout.sy = (index / columns) * cellH;
  layout.sw = cellW;
  layout.sh = cellH;
  return layout;
}

GameAssets::GameAssets(Images& images, Timers& timers) : rawImages_(images), timers_(timers), images_(images, timers) {
  for (const SheetFramesSpec& spec : sheetFrameSpecs()) frameLists_[spec.field] = emptyFrameLists(spec);
}

void GameAssets::loadAll(const std::vector<std::string>& mapSpriteSources, std::function<void()> done,
                         std::function<void(int, int)> progress) {
  if (started_) return;
  started_ = true;
  done_ = std::move(done);
  progress_ = std::move(progress);

  std::vector<std::function<void()>> starts;
  for (const SheetAsset& asset : kSheetAssets)
    if (!asset.late) startSheet(asset, starts, true);
  std::set<std::string> seen;
  for (const std::string& source : mapSpriteSources) {
    if (source.empty() || !seen.insert(source).second) continue;
    starts.push_back([this, source] {
      auto counted = std::make_shared<bool>(false);
      ImageId image = images_.create();
      mapSprites_[source] = image;
      images_.loadManagedImage(image, source,
                               {[this, source, image, counted](const ImageEvent&) {
                                  if (*counted) return;
                                  *counted = true;
                                  mapSpritesLoaded_[source] = image;
                                  complete();
                                },
                                [this, counted] {
                                  if (*counted) return;
                                  *counted = true;
                                  complete();
                                }});
    });
  }

  expected_ = static_cast<int>(starts.size());
  if (expected_ == 0) {
    timers_.setTimeout(0, [this] { complete(); });
    return;
  }
  for (auto& start : starts) start();
}

void GameAssets::loadLate() {
  if (!started_ || lateStarted_) return;
  lateStarted_ = true;
  std::vector<std::function<void()>> starts;
  for (const SheetAsset& asset : kSheetAssets)
    if (asset.late) startSheet(asset, starts, false);
  for (auto& start : starts) start();
}

void GameAssets::startSheet(const SheetAsset& asset, std::vector<std::function<void()>>& starts, bool counted) {
  const auto settle = [this, counted] {
    if (counted) complete();
  };
  starts.push_back([this, &asset, settle] {
    // One completion per load, whatever the image reports afterwards.
    auto once = std::make_shared<bool>(false);
    ImageId image = images_.create();
    sheets_[asset.field] = Sheet{image, false};
    images_.loadManagedImage(image, asset.url,
                             {[this, &asset, once, settle](const ImageEvent& e) {
                                if (*once) return;
                                *once = true;
                                sheetLoaded(asset, e.width, e.height);
                                settle();
                              },
                              [once, settle] {
                                if (*once) return;
                                *once = true;
                                settle();
                              }});
  });
  if (asset.metadataUrl) {
    starts.push_back([this, &asset, settle] {
      rawImages_.fetchText(asset.metadataUrl, [this, &asset, settle](const TextResponse& response) {
        std::optional<SpriteAtlas> atlas;
        if (response.ok()) atlas = tryParseSpriteAtlas(response.text);
        metadataLoaded(asset, atlas ? &*atlas : nullptr);
        settle();
      });
    });
  }
}

void GameAssets::complete() {
  if (expected_ > 0) ++completed_;
  if (progress_ && expected_ > 0) progress_(completed_, expected_);
  if (completed_ < expected_ || doneCalled_) return;
  doneCalled_ = true;
  if (done_) done_();
}

void GameAssets::sheetLoaded(const SheetAsset& asset, int width, int height) {
  auto it = sheets_.find(asset.field);
  if (it != sheets_.end()) it->second.loaded = true;
  if (std::string_view(asset.field) == "spriteSheet") {
    const SpriteGrid grid{width, height, kPigeonColumns, kPigeonRows};
    for (int row = 0; row < kPigeonRows; ++row)
      pigeon_[row] = gridFrames(grid, row + 1, 1, kPigeonColumns, kPigeonFrameMs);
  }
  if (!asset.frames) return;
  const SheetFramesSpec* spec = findSheetFrameSpec(asset.frames);
  if (spec && spec->slicing != FrameSlicing::Atlas)
    frameLists_[spec->field] = buildSlicedFrameLists(*spec, width, height);
}

void GameAssets::metadataLoaded(const SheetAsset& asset, const SpriteAtlas* atlas) {
  // The dove's lists come from its frame tags.
  if (std::string_view(asset.field) == "collaredDoveSprite") frameLists_[asset.field] = collaredDoveFrames(atlas);
  if (!asset.frames) return;
  const SheetFramesSpec* spec = findSheetFrameSpec(asset.frames);
  if (spec && spec->slicing == FrameSlicing::Atlas)
    frameLists_[spec->field] = buildAtlasFrameLists(*spec, atlas, false);
}

ImageId GameAssets::sheet(std::string_view field) const {
  auto it = sheets_.find(field);
  return it != sheets_.end() && it->second.loaded ? it->second.image : ImageId{};
}

ImageId GameAssets::mapSprite(const std::string& source) const {
  auto it = mapSpritesLoaded_.find(source);
  return it == mapSpritesLoaded_.end() ? ImageId{} : it->second;
}

const SheetFrameLists& GameAssets::frameLists(std::string_view field) const {
  auto it = frameLists_.find(field);
  return it == frameLists_.end() ? noLists() : it->second;
}

const FrameList& GameAssets::pigeonFrames(PigeonAnimation animation) const {
  return pigeon_[static_cast<int>(animation)];
}

}  // namespace qwib
