#pragma once
// The parrot's Reqwib room on the canvas: the floor's cards, dashed lines, milestone panel and
// button under the actors, the ritual table among them (a dynamic "ysort" object), and the
// ritual's glow, wave rings, orbs and peck sparks over them (the parrot whitens in its own drawing).
#include <string>

#include "game/base/rect.h"

namespace qwib {

class CanvasContext;
class Images;
class RenderText;
struct ParrotReqwibRoomView;

class ParrotReqwibRenderer {
 public:
  static constexpr double kTableCell = 64;
  static constexpr double kTableScale = 2.5;
  static constexpr double kTableLayerOrder = -200;
  static constexpr double kTableSortOffset = 32.5;  // sortY = the anchor's y minus this

  ParrotReqwibRenderer(Images& images, RenderText& text) : images_(images), text_(text) {}

  static Rect tableBounds();
  void drawFloor(CanvasContext ctx, const ParrotReqwibRoomView& v, double time);
  // Nothing until the sheet has loaded.
  void drawTable(CanvasContext ctx, const ParrotReqwibRoomView& v, double time);
  void drawRitual(CanvasContext ctx, const ParrotReqwibRoomView& v, double time);

 private:
  void drawCard(CanvasContext ctx, const ParrotReqwibRoomView& v, int index, double x, double y, double w, double h,
                bool faded, double time);
  // The largest size from `maxPx` down to `minPx` at which the text fits `width`.
  void fitFont(CanvasContext ctx, const char* weight, double maxPx, double minPx, double width, const std::string& text);

  Images& images_;
  RenderText& text_;
};

}  // namespace qwib
