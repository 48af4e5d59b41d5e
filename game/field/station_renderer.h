#pragma once
// Draws the field's stations: the pipes between them (from tiles drawn once while
// nothing fades), then the cards in ground depth order with the base view's sunflowers
// drawn between them, each card (shell, state colours and texts) from one cached layer.
// Stations fade in and out of their view; cards and pipes outside the widened view are skipped.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/vec2.h"
#include "game/browser/canvas2d.h"
#include "game/browser/images.h"
#include "game/field/station_card.h"
#include "game/field/station_pipes.h"
#include "game/field/station_text_layers.h"
#include "game/field/upgrade_station.h"

namespace qwib {

struct StationFrame {
  const std::vector<UpgradeStation>* stations = nullptr;
  int generation = 0;  // a new value rebuilds the layout
  std::string_view view = "base";  // "base", "desert", "archivist", or "mine" in the treasure room
  std::string_view activeStationId;
  double cullLeft = 0, cullTop = 0, cullRight = 0, cullBottom = 0;  // the view in field pixels
  double scale = 1;                                                 // canvas pixels per field pixel
  // The context's transform: canvas pixel = (field pixel − camera) × scale.
  double cameraX = 0, cameraY = 0;
  bool zoomTransition = false;
  std::optional<Vec2> hover;  // the pointer in field pixels
  // `texts`: the name, description and status too (only cards in view need them).
  std::function<StationCard(std::string_view id, bool texts)> card;
  std::function<std::vector<std::string>(std::string_view id)> parentsOf;
  // Draws the sunflowers whose y is at most `maxY` not drawn yet (base view).
  std::function<void(double maxY)> drawFlowersUpTo;
  // The desert view's quest-merchant sign (empty: none; shown once quests exist).
  std::string_view questMerchantSign;
};

class StationRenderer {
 public:
  static constexpr double kCullMargin = 200;
  // Settled pipes are drawn from tiles of this many field pixels, at most this many built a frame.
  static constexpr double kPipeTile = 512;
  static constexpr int kPipeTilesPerFrame = 4;
  // New card layers built a frame; a card still waiting for its layer shows its last one, scaled.
  static constexpr int kCardLayersPerFrame = 6;
  // A card's layer reaches this far below the card: its drop and the archivist unlock's tag.
  static constexpr double kCardLayerDrop = 18;
  static constexpr double kSignX = 1132, kSignY = 42, kSignWidth = 176, kSignHeight = 34;

  // The sign's text: the merchant's title and " [Q]" in the desert view once the
  // merchant is bought and quests exist; else empty.
  static std::string questMerchantSignText(std::string_view view, bool merchantOwned, bool questsExist,
                                           std::string_view title);

  // The card shell's sheet: 17 x 21 resting, 17 x 19 pressed beside it (assets/sprites/card_shell.sprite).
  static constexpr const char* kCardShellUrl = "assets/sprites/card_shell.png";

  // Without `images` (or until the sheet arrives) the shell is drawn in code.
  explicit StationRenderer(Canvas2D& canvas, Images* images = nullptr);
  ~StationRenderer();
  StationRenderer(const StationRenderer&) = delete;
  StationRenderer& operator=(const StationRenderer&) = delete;

  void render(CanvasContext ctx, const StationFrame& frame);
  // A language change: every card text is drawn again.
  void clearTextCaches() { texts_.clear(); }

  double opacity(std::string_view id) const;
  const std::vector<PipeConnection>& pipes() const { return pipes_; }
  StationTextLayers& textLayers() { return texts_; }
  size_t pipeTiles() const { return pipeTiles_.size(); }
  // Cards drawn in the last frame, in order.
  const std::vector<std::string>& drawnCards() const { return drawnCards_; }

  struct CardColours {
    std::string main, highlight, text;
    std::string status;  // the status line's own colour; empty: the text's
  };
  static CardColours cardColours(std::string_view id, const StationCard& card);

 private:
  void rebuildLayout(const StationFrame& f);
  void drawPipes(CanvasContext ctx, const StationFrame& f);
  static void drawPipe(CanvasContext ctx, const PipeConnection& p);
  // False (nothing drawn) while a pipe fades or the view's tiles are not all built.
  bool drawPipeTiles(CanvasContext ctx, const StationFrame& f);
  void releasePipeTiles();
  // False when the card has no layer to show yet.
  bool drawCard(CanvasContext ctx, const StationFrame& f, size_t index, const StationCard& card);
  // Both in card pixels, the card's top left at the origin.
  void drawCardFace(CanvasContext t, const UpgradeStation& s, const StationCard& card, const CardColours& colours,
                    bool pressed, CanvasId shell, double w, double h);
  void drawCardTexts(CanvasContext t, const UpgradeStation& s, const StationCard& card, const CardColours& colours);
  bool inView(const StationFrame& f, double left, double top, double right, double bottom) const;
  void drawQuestMerchantSign(CanvasContext ctx, const StationFrame& f);
  // The shell sprite stretched to a card of w x h, composed once per size; empty until the sheet has arrived.
  CanvasId cardShell(int w, int h, bool pressed);

  Canvas2D& canvas_;
  Images* images_;
  ImageId shellSheet_;
  std::map<std::string, CanvasId, std::less<>> shells_;
  StationTextLayers texts_;
  const std::vector<UpgradeStation>* laidOut_ = nullptr;
  int generation_ = -1;
  std::vector<PipeConnection> pipes_;
  std::vector<bool> pipesInTiles_;  // the pipes the tiles hold
  std::map<std::pair<int, int>, CanvasId> pipeTiles_;  // by tile column and row; none: an empty tile
  std::vector<size_t> depthOrder_;
  std::map<std::string, double, std::less<>> opacities_;
  // Per station of the laid-out list, by index: its opacity's slot in opacities_ and its view.
  std::vector<double*> opacitySlots_;
  std::vector<std::string_view> views_;
  std::vector<StationCard> frameCards_;  // this frame's cards, by station index
  std::vector<std::string> layerKeys_;   // the key of each station's last layer drawn, by station index
  std::vector<std::string> drawnCards_;
};

}  // namespace qwib
