#pragma once
// Draws the field's stations: the pipes between them, then the cards in ground
// depth order with the base view's sunflowers drawn between them, each card's
// shell in its state's colours and its texts from a cached layer. Stations fade
// in and out of their view; cards and pipes outside the widened view are skipped.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/vec2.h"
#include "game/browser/canvas2d.h"
#include "game/field/station_card.h"
#include "game/field/station_pipes.h"
#include "game/field/station_text_layers.h"
#include "game/field/upgrade_station.h"

namespace qwib {

struct StationFrame {
  const std::vector<UpgradeStation>* stations = nullptr;
  int generation = 0;  // a new value rebuilds the layout
  std::string_view view = "base";
  std::string_view activeStationId;
  double cullLeft = 0, cullTop = 0, cullRight = 0, cullBottom = 0;  // the view in field pixels
  double scale = 1;                                                 // canvas pixels per field pixel
  bool zoomTransition = false;
  std::optional<Vec2> hover;  // the pointer in field pixels
  // `texts`: the name, description and status too (only cards in view need them).
  std::function<StationCard(std::string_view id, bool texts)> card;
  std::function<std::vector<std::string>(std::string_view id)> parentsOf;
  // Draws the sunflowers whose y is at most `maxY` not drawn yet (base view).
  std::function<void(double maxY)> drawFlowersUpTo;
};

class StationRenderer {
 public:
  static constexpr double kCullMargin = 200;

  explicit StationRenderer(Canvas2D& canvas) : canvas_(canvas), texts_(canvas) {}

  void render(CanvasContext ctx, const StationFrame& frame);
  // A language change: every card text is drawn again.
  void clearTextCaches() { texts_.clear(); }

  double opacity(std::string_view id) const;
  const std::vector<PipeConnection>& pipes() const { return pipes_; }
  StationTextLayers& textLayers() { return texts_; }
  // Cards drawn in the last frame, in order.
  const std::vector<std::string>& drawnCards() const { return drawnCards_; }

  struct CardColours {
    std::string main, highlight, text;
  };
  static CardColours cardColours(std::string_view id, const StationCard& card);

 private:
  void rebuildLayout(const StationFrame& f);
  void drawPipes(CanvasContext ctx, const StationFrame& f);
  void drawCard(CanvasContext ctx, const StationFrame& f, const UpgradeStation& s, const StationCard& card);
  void drawCardTexts(CanvasContext ctx, const StationFrame& f, const UpgradeStation& s, const StationCard& card,
                     const CardColours& colours, bool pressed);
  bool inView(const StationFrame& f, double left, double top, double right, double bottom) const;

  Canvas2D& canvas_;
  StationTextLayers texts_;
  const std::vector<UpgradeStation>* laidOut_ = nullptr;
  int generation_ = -1;
  std::vector<PipeConnection> pipes_;
  std::vector<size_t> depthOrder_;
  std::map<std::string, double, std::less<>> opacities_;
  std::map<std::string, StationCard, std::less<>> frameCards_;
  std::vector<std::string> drawnCards_;
};

}  // namespace qwib
