#pragma once
// The sacrifice room's drawing in world pixels: the scene (the mage on its stand, the cauldron,
// the points flying to the altar) and the altar panel (milestone cards in pages of three with the
// mythic sacrifice as a seventh page, the page arrows, the action button, the tooltips). The
// arrow and button rectangles go back into the RenderContext for the input's hit tests.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/canvas2d.h"
#include "game/browser/images.h"

namespace qwib {

struct RenderContext;
struct SacrificeRoomView;
class RenderText;

class SacrificeRoomRenderer {
 public:
  SacrificeRoomRenderer(Canvas2D& canvas, RenderText& text) : canvas_(canvas), text_(text) {}

  void renderScene(CanvasContext ctx, const RenderContext& c, const SacrificeRoomView& v);
  void renderPanel(CanvasContext ctx, RenderContext& c, const SacrificeRoomView& v);

  // The lines a milestone's card lists (its profile against the previous one's).
  static std::vector<std::string> effectLines(int level, const RenderContext& c);
  static std::vector<std::string> effectLines(int level, const std::function<std::string(std::string_view)>& translate);

 private:
  struct Tooltip {
    std::vector<std::string> lines;
  };
  void drawCard(CanvasContext ctx, const RenderContext& c, const SacrificeRoomView& v, int level, double x, double y,
                bool tooltips);
  void drawMythicCard(CanvasContext ctx, const RenderContext& c, const SacrificeRoomView& v, int level, double x,
                      double y, bool tooltips);
  void drawFill(CanvasContext ctx, double x, double y, double w, double h, double ratio, bool bright, int key);
  void drawUnlock(CanvasContext ctx, const SacrificeRoomView& v, double x, double y, double w, double h);
  void drawButton(CanvasContext ctx, RenderContext& c, const SacrificeRoomView& v, double centerX, double top);
  void drawTooltip(CanvasContext ctx, const RenderContext& c);
  void fittedText(CanvasContext ctx, std::string_view text, double x, double y, double maxWidth, int size,
                  int minSize, std::string_view color);

  Canvas2D& canvas_;
  RenderText& text_;
  struct EasedFill {
    double value = 0, time = 0;
  };
  std::map<int, EasedFill> eased_;  // the cards' eased fill ratios and when each was last drawn
  double now_ = 0;
  bool reducedMotion_ = false;
  std::vector<std::string> tooltip_;
  double mouseX_ = 0, mouseY_ = 0;
};

}  // namespace qwib
