#pragma once
// The expedition on the canvas: a run floor's enemies, the parrot and the loot in depth order
// with the map's scenery, the bars, plates and numbers over them, the inspection label, the
// portals' texts, the aggro circle, the hub's training dummy and the run's heads-up display.
// Keeps only visual state (smoothed positions, animation frames, fading texts); reads the
// game through the render context.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "game/browser/canvas2d.h"
#include "game/browser/images.h"
#include "game/render/guardian_glow.h"
#include "game/render/expedition_enemy_visuals.h"
#include "game/render/filtered_image_cache.h"
#include "game/render/render_context.h"
#include "game/render/render_text.h"

namespace qwib {

class ExpeditionRenderer {
 public:
  ExpeditionRenderer(Canvas2D& canvas, Images& images, RenderText& text);
  ~ExpeditionRenderer();
  ExpeditionRenderer(const ExpeditionRenderer&) = delete;
  ExpeditionRenderer& operator=(const ExpeditionRenderer&) = delete;

  // What the depth-sorted floor asks of the renderer around it.
  struct WorldHooks {
    std::function<void(double minY, double maxY)> drawScenery;  // the map's "ysort" objects in [minY, maxY)
    std::function<void()> drawPlayer;
    std::function<void()> drawTotem;  // the planted parrot totem (layer 8); unset: none
  };

  // Once per frame before any drawing of a run floor: positions, animations and depth entries.
  void prepare(const RenderContext& c, double dt, const Rect& view);
  // The run's world in depth order: enemies, loot, the player and the parrot between the
  // scenery, then the bars and numbers over them.
  void renderDepthSortedWorld(CanvasContext ctx, const RenderContext& c, const WorldHooks& hooks);
  void renderAggroCircle(CanvasContext ctx, const RenderContext& c);
  // The run parrot alone (a secret room, drawn outside the depth order).
  void renderRunParrot(CanvasContext ctx, const RenderContext& c, double dt);
  // The portals' texts and the hub's scene (world space).
  void renderPortalTexts(CanvasContext ctx, const RenderContext& c);
  // The hub's scene under the actors: the intro monster and the parrot at the player's heel.
  void renderHub(CanvasContext ctx, const RenderContext& c, double dt);
  // The training dummy, its numbers and stats and the parrot training on it, drawn among the
  // actors: before the player when the dummy stands above (`trainingDummyAbove`), else after.
  void renderTrainingDummy(CanvasContext ctx, const RenderContext& c);
  bool trainingDummyAbove(const RenderContext& c, double playerDepth) const;
  // Screen space: the heads-up display, and the inspection labels last of all.
  void renderHud(CanvasContext ctx, const RenderContext& c);
  void renderInspection(CanvasContext ctx, const RenderContext& c);
  // After a language change.
  void invalidateTexts() { texts_.clear(); }
  // Forgets every drawn position, animation and fade (a new run, or a scene drawn afresh).
  void reset();

  // For tests: what the renderer remembers of an enemy (nullptr when it has none).
  const EnemyVisual* visualOf(EnemyId id) const;
  // The hovered enemy of the last frame (0: none).
  EnemyId hoveredEnemy() const { return hovered_; }

  struct PreparedEnemy {
    const DungeonEnemy* enemy = nullptr;
    ImageId sheet;
    double x = 0, y = 0;
    bool facingRight = true;
    double scale = 1;
    SpriteFrame src;
    double left = 0, top = 0, width = 0, height = 0;
    double feetY = 0;
    double sortY = 0;
  };
  const std::vector<PreparedEnemy>& preparedEnemies() const { return prepared_; }
  // The lights the enemies drawn this frame give off (the night guardian's glow), for the lighting pass.
  const std::vector<LightSpec>& glowLights() const { return glowLights_; }

 private:
  struct SheetRef {
    ImageId image;
    const SheetFrameLists* lists = nullptr;
  };
  SheetRef sheetFor(const RenderContext& c, const DungeonEnemy& e);
  void advanceAnimation(EnemyVisual& v, const FrameList& frames, double dt, double speedFactor);
  // Every frame's feet row of a sheet, read once from its pixels.
  void measureFeet(ImageId sheet, const SheetFrameLists& lists);
  double feetOffset(ImageId sheet, const SpriteFrame& src);
  const std::string& text(const RenderContext& c, std::string_view key);
  CanvasImageSource actorSource(const RenderContext& c, ImageId image, const DungeonEnemy* shiny);
  CanvasId nightTinted(ImageId image);

  void drawEnemy(CanvasContext ctx, const RenderContext& c, const PreparedEnemy& p);
  // The archivist's spell overlay over the floor (archivist_overlay.h).
  void drawBossOverlays(CanvasContext ctx, const RenderContext& c);
  void drawEnemyBar(CanvasContext ctx, const RenderContext& c, const PreparedEnemy& p);
  void drawAggroMark(CanvasContext ctx, const RenderContext& c, const PreparedEnemy& p);
  void drawRespawnTimers(CanvasContext ctx, const RenderContext& c);
  double numberDepth(const RenderContext& c, const CombatNumber& n) const;
  void drawLoot(CanvasContext ctx, const RenderContext& c, size_t index);
  void drawIntroMonster(CanvasContext ctx, const RenderContext& c, const ExpeditionIntroMonsterView& m);
  struct ParrotPose {
    double x = 0, y = 0;
    ParrotCombatState state = ParrotCombatState::Idle;
    bool facingRight = true;
    int animFrame = 0;
    bool moving = false;
    bool inRun = false;  // else it follows the bird
    double whiteness = 0;  // the parrot Reqwib's white overlay, 0..1
  };
  void drawParrot(CanvasContext ctx, const RenderContext& c);
  bool trainingParrotShown(const RenderContext& c) const;
  void drawParrotPose(CanvasContext ctx, const RenderContext& c, const ParrotPose& pose);
  void drawParrotMarks(CanvasContext ctx, const RenderContext& c, const RunParrot* bird);
  void drawNumber(CanvasContext ctx, const CombatNumber& n);
  void drawPlate(CanvasContext ctx, const RenderContext& c, const PreparedEnemy& p, double barTop);
  void drawTitlePlate(CanvasContext ctx, double cx, double top, std::string_view first, std::string_view second);

  Canvas2D& canvas_;
  Images& images_;
  RenderText& text_;
  FilteredImageCache filtered_;
  GuardianGlowCache glow_{canvas_};  // the night guardian's emission masks
  std::vector<LightSpec> glowLights_;  // this frame's glow lights

  std::unordered_map<EnemyId, EnemyVisual> visuals_;
  std::unordered_map<EnemyId, double> power_;
  std::array<double, 5> powerSignature_{};
  int powerAge_ = 0;
  double sweepClock_ = 0;
  std::vector<PreparedEnemy> prepared_;
  Rect view_;  // the world on screen at the last prepare
  std::vector<DepthEntry> entries_;
  std::vector<DepthEntry> overlays_;
  std::unordered_map<uint64_t, double> feet_;  // sheet and rectangle -> feet row
  std::unordered_set<uint32_t> feetMeasured_;  // sheets whose frames are in feet_
  struct Tinted {
    CanvasId canvas;
    int width = 0, height = 0;
  };
  std::unordered_map<uint32_t, Tinted> night_;
  std::map<std::string, std::string, std::less<>> texts_;
  std::map<std::string, std::string, std::less<>> names_;  // enemy display names by name
  std::map<std::string, std::string, std::less<>> filters_;  // shiny filter by kind

  struct ParrotLocal {
    double x = 0, y = 0;
    bool placed = false;
    bool facingRight = true;
    int row = 0, frame = 0;
    double timer = 0;
    double walkTimer = 0, idleTimer = 0;
    int idleVariant = 0;
  } parrot_;
  std::map<int, CanvasId> parrotCells_;
  std::map<int, CanvasId> parrotWhiteCells_;  // the cells as white silhouettes, for the Reqwib
  std::unordered_map<uint32_t, SheetFrameLists> nightKindLists_;  // by sheet  // row * 64 + frame -> padded cell

  double portalTextAlpha_ = 0;
  double exitTextAlpha_ = 0;
  double hubTextAlpha_ = 0;
  double secretTextAlpha_ = 0;
  double mineTextAlpha_ = 0;
  double mineLockAlpha_ = 0;  // the closed entrance's plate
  EnemyId hovered_ = 0;
  double dt_ = 1.0 / 60;
  // Kind -> its "...Sprite" and "...Frames" field names.
  std::map<std::string, std::pair<std::string, std::string>, std::less<>> sheetFields_;
};

}  // namespace qwib
