#pragma once
// The game's images: the sheets of its asset table, the custom sprites of the
// main maps, and the animation frame lists built from them. Loading ends when
// every started load has completed or failed; a failed sheet stays empty and
// its frame lists stay empty, and the game draws what it has.
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/canvas_types.h"
#include "game/render/managed_images.h"
#include "game/render/sprite_frame.h"
#include "game/render/sprite_sheet_frames.h"

namespace qwib {

class Images;
class Timers;
struct SpriteAtlas;

// One sheet of the asset table. A sheet with frame lists names its `frames` field
// (a sliced or atlas spec of sprite_sheet_frames.h); an atlas sheet also names the
// metadata file its lists come from.
struct SheetAsset {
  const char* field;  // the game's field: "spriteSheet", "monsterIdleSprite", ...
  const char* url;
  const char* frames = nullptr;
  const char* metadataUrl = nullptr;
  // Not drawn on a first frame (a cinematic, weather, another area's characters): loaded once the
  // first frame is on screen, so that the start fetches less, and never awaited.
  bool late = false;
};

// The sheets this build draws; a feature adds its sheets here.
std::span<const SheetAsset> sheetAssets();

// The castle monster: four animation rows, 0.1 s a frame.
struct MonsterAnimRow {
  int columns;
  int frames;
};
inline constexpr MonsterAnimRow kMonsterAnimConfig[4] = {{8, 8}, {13, 13}, {18, 8}, {8, 15}};
inline constexpr double kMonsterFrameSeconds = 0.1;

// Where a frame of the monster's animation lies in its sheet and how it is drawn. Each row's sheet
// is a grid of its config row's columns and of 1 row (idle, and any row while evolving), 2 rows
// (row 3: its 15 frames wrap after 8; scale 3.5) or 7 rows (row 2, whose animation is the grid's
// first row; drawn 50 pixels higher). A sheet narrower than its columns of square cells (a
// fallback sheet) keeps as many columns as it holds. Nothing for an empty sheet.
struct MonsterFrameLayout {
  int sx = 0, sy = 0, sw = 0, sh = 0;
  double scale = 2;
  double offsetY = 0;
};
std::optional<MonsterFrameLayout> monsterFrameLayout(int row, int frame, bool evolving, int sheetWidth,
                                                     int sheetHeight);

// The monster's sheet and row for an evolution count: 2 or more the second evolved
// sheet (row 3), 1 the final sheet (row 2), both of which unlock the sparrow; else
// the idle sheet (row 0).
struct MonsterSheetChoice {
  std::string_view field;
  int row = 0;
  bool unlocksSparrow = false;
};
MonsterSheetChoice chooseMonsterSheet(double evolutionCount);

// The bird's rows in its 4 × 4 sheet.
enum class PigeonAnimation { Idle = 0, Movement = 1, Peck = 2, Flight = 3 };

class GameAssets {
 public:
  GameAssets(Images& images, Timers& timers);
  GameAssets(const GameAssets&) = delete;
  GameAssets& operator=(const GameAssets&) = delete;

  // Starts every load once: the table's sheets and metadata files, then the given map
  // sprites (distinct addresses). `done` runs once, later, when all have completed.
  // `progress` (optional) hears every completion.
  void loadAll(const std::vector<std::string>& mapSpriteSources, std::function<void()> done,
               std::function<void(int completed, int expected)> progress = {});

  // Starts the late sheets' loads, once (after loadAll).
  void loadLate();

  int expectedTotal() const { return expected_; }
  int completedLoads() const { return completed_; }
  bool finished() const { return started_ && completed_ >= expected_; }

  // The sheet's handle once it has loaded; none while loading, after a failure, or
  // for a field this build has no sheet for.
  ImageId sheet(std::string_view field) const;
  ImageId mapSprite(const std::string& source) const;
  const std::map<std::string, ImageId>& mapSprites() const { return mapSprites_; }

  // The lists of a frames field ("cobraFrames", ...): empty until its sheet loaded.
  const SheetFrameLists& frameLists(std::string_view field) const;
  const FrameList& pigeonFrames(PigeonAnimation animation) const;

  ManagedImages& managedImages() { return images_; }

 private:
  struct Sheet {
    ImageId image;
    bool loaded = false;
  };
  void complete();
  // Queues one sheet's load and its metadata's on `starts`; `counted`: they count towards `done`.
  void startSheet(const SheetAsset& asset, std::vector<std::function<void()>>& starts, bool counted);
  void sheetLoaded(const SheetAsset& asset, int width, int height);
  void metadataLoaded(const SheetAsset& asset, const SpriteAtlas* atlas);

  Images& rawImages_;
  Timers& timers_;
  ManagedImages images_;
  std::map<std::string, Sheet, std::less<>> sheets_;
  std::map<std::string, ImageId> mapSprites_;
  std::map<std::string, ImageId> mapSpritesLoaded_;
  std::map<std::string, SheetFrameLists, std::less<>> frameLists_;
  FrameList pigeon_[4];
  std::function<void()> done_;
  std::function<void(int, int)> progress_;
  int expected_ = 0;
  int completed_ = 0;
  bool started_ = false;
  bool lateStarted_ = false;
  bool doneCalled_ = false;
};

}  // namespace qwib
