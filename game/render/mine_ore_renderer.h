#pragma once
// The mine's ores drawn in world pixels: each frame baked once from the ore art (at most 80
// frames, 256 cracked ones and 32 palettes kept, the oldest dropped first), drawn with its
// foot at the ore's point, and the health bar of one ore.
#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "game/browser/canvas_types.h"
#include "game/render/mine_ore_art.h"
#include "game/render/mine_ore_view.h"

namespace qwib {

class Canvas2D;
class CanvasContext;

class MineOreRenderer {
 public:
  explicit MineOreRenderer(Canvas2D& canvas) : canvas_(canvas) {}
  ~MineOreRenderer();
  MineOreRenderer(const MineOreRenderer&) = delete;
  MineOreRenderer& operator=(const MineOreRenderer&) = delete;

  void drawOre(CanvasContext& ctx, const MineOreDrawing& ore);
  // The bar 24 px above the ore's top: "hp / max" over the fill, the reward line of an ordinary ore.
  void drawHealthBar(CanvasContext& ctx, const MineOreDrawing& ore);
  void drawSheet(CanvasContext& ctx, const MineOreSheetView& view);

  size_t cachedFrames() const { return plainOrder_.size(); }
  size_t cachedCrackedFrames() const { return crackedOrder_.size(); }
  size_t cachedPalettes() const { return paletteOrder_.size(); }

  static constexpr size_t kMaxFrames = 80, kMaxCrackedFrames = 256, kMaxPalettes = 32;

 private:
  struct Frame {
    CanvasId canvas;
    int width = 0, height = 0;
  };
  const Frame& frame(const MineOreDrawing& ore, int crackStage);
  const mine_ore_art::AreaLook& look(double area);
  Frame bake(const mine_ore_art::Pixels& pixels);

  Canvas2D& canvas_;
  std::map<std::string, Frame> frames_;
  std::deque<std::string> plainOrder_, crackedOrder_;
  std::map<int, mine_ore_art::AreaLook> palettes_;
  std::deque<int> paletteOrder_;
};

}  // namespace qwib
