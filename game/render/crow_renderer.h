#pragma once
// The qwibsmith crow in the world: a 32-pixel cell of its sheet at scale 3 (times its journey
// scale), bottom-centred on its feet, mirrored when facing left. It joins the map's "ysort"
// objects by its feet (RenderSystem). Only the room crow is drawn, never the off-screen one.
#include "game/base/rect.h"
#include "game/browser/canvas_types.h"

namespace qwib {

class CanvasContext;
class Images;

inline constexpr const char* kQwibsmithSheetUrl = "assets/sprites/qwibsmith.png";

// The frame's crow, on its map.
struct RenderQwibsmith {
  double x = 0, y = 0;
  int mapId = 0;
  bool facingRight = false;
  int row = 0, frame = 0;  // the sheet cell
  double scale = 1;        // the journey's, on top of the base 3
};

class CrowRenderer {
 public:
  static constexpr double kCell = 32;
  static constexpr double kScale = 3;
  static constexpr double kLayerOrder = 0;

  explicit CrowRenderer(Images& images) : images_(images) {}

  static Rect bounds(const RenderQwibsmith& crow);
  // Nothing until the sheet has loaded or for a cell the sheet lacks.
  void draw(CanvasContext ctx, ImageId sheet, const RenderQwibsmith& crow);

 private:
  Images& images_;
};

}  // namespace qwib
