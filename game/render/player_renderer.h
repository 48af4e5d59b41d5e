#pragma once
// The birds and what floats over them: the player's pigeon (tinted, with its
// shadow and flight bob), the other players of the room, popcorn kernels, chat
// lines, emote bubbles and the room messages in the screen corner.
#include <map>
#include <string>
#include <string_view>

#include "game/browser/canvas2d.h"
#include "game/browser/images.h"
#include "game/render/emote_bubbles.h"
#include "game/render/filtered_image_cache.h"
#include "game/render/hat_renderer.h"
#include "game/render/player_sprite_tinter.h"
#include "game/render/render_context.h"

namespace qwib {

class RenderText;

// Where the pigeon and its shadow go this frame.
struct PigeonPose {
  double bodyY = 0;        // the frame is centred on (playerX, bodyY)
  double shadowY = 0;      // the flattened silhouette is centred here
  double shadowScale = 1;  // of the silhouette, before it is flattened to 40 % height
  double shadowAlpha = 0.5;
  double alpha = 1;
};

class PlayerRenderer {
 public:
  static constexpr double kBirdSize = 105.6;  // 3.3 × 32
  static constexpr double kSparrowSize = 135;
  static constexpr double kShadowFlatten = 0.4;
  static constexpr double kChatRise = 40;
  static constexpr double kRedPandaScale = 2.5;

  PlayerRenderer(Canvas2D& canvas, Images& images, RenderText& text);
  ~PlayerRenderer();
  PlayerRenderer(const PlayerRenderer&) = delete;
  PlayerRenderer& operator=(const PlayerRenderer&) = delete;

  static PigeonPose pigeonPose(const RenderContext& context);
  // The hats' tinted copies kept.
  size_t tintedHats() const { return hats_.tintedCount(); }

  void drawPigeon(CanvasContext ctx, const RenderContext& context);
  // The meadow's sparrows in y order, within the view widened by one sparrow.
  void drawSparrows(CanvasContext ctx, const RenderContext& context);
  // Dave and his family on the desert meadow, in y order.
  void drawCollaredDove(CanvasContext ctx, const RenderContext& context);
  // The red panda at its feet point (its action's frame, shadow, play bounce, pet mark, its
  // name under the pointer); the twig room's mode buttons in screen space.
  void drawRedPanda(CanvasContext ctx, const RenderContext& context);
  void drawRedPandaRoomControls(CanvasContext ctx, const RenderContext& context);
  // layer "all", "back" (players behind the arena's top edge) or "front" (the others).
  void renderOtherPlayers(CanvasContext ctx, const RenderContext& context, std::string_view layer,
                          std::map<std::string, OtherPlayerVisual>* records, double dt);
  void drawPopcorn(CanvasContext ctx, const RenderPopcorn& popcorn, double time);
  void drawChatText(CanvasContext ctx, double x, double y, std::string_view text);
  // Bottom-centred at (x, y); the drawn size, 0 when nothing was drawn.
  double drawEmoteBubble(CanvasContext ctx, double x, double y, std::string_view emoteId, double size,
                         double popIn = 1);
  // Screen space, after the lighting.
  void renderMultiplayerMessages(CanvasContext ctx, const RenderContext& context);
  void renderQwiboutKillFeed(CanvasContext ctx, const RenderContext& context);

  // The size of an emote bubble at a zoom: clamp(round(38·√zoom), 30, 54).
  static double emoteBubbleSize(double zoom);
  // The drawing record of a remote player after one frame of easing toward (x, y).
  static void easeOtherPlayer(OtherPlayerVisual& record, double x, double y, double dt);

  PlayerSpriteTinter& tinter() { return tinter_; }

 private:
  void drawBird(CanvasContext ctx, CanvasImageSource sheet, int sheetW, int sheetH, int column, int row, double x,
                double bodyY, double feetY, bool facingRight, double flyHeight, bool shadow, const char* filter,
                int cell = 32, double size = kBirdSize);
  void drawPopcornShape(CanvasContext ctx, const RenderPopcorn& p, double time, double bob);
  void drawMessageList(CanvasContext ctx, const RenderContext& context, const std::vector<RoomMessage>& list,
                       double bottom, double boxHeight, bool killFeed);
  CanvasImageSource tintedSheet(ImageId sheet, const PigeonTint& tint, int& width, int& height);
  // The hat over a bird frame drawn by drawBird at (x, bodyY), in the same mirrored space.
  void drawHatOnBird(CanvasContext ctx, std::string_view hatId, double hue, int row, int frame, double x,
                     double bodyY, bool facingRight);

  Canvas2D& canvas_;
  Images& images_;
  RenderText& text_;
  PlayerSpriteTinter tinter_;
  FilteredImageCache filtered_;
  EmoteBubbles emotes_;
  HatRenderer hats_;
  ImageId popcornSheet_;
  std::vector<const RenderSparrow*> sparrowOrder_;  // the frame's draw order, kept between frames
};

}  // namespace qwib
