/*
 * Draws the pigeon, the sparrows, the remote players and popcorn in world coordinates, and two
 * message lists against the canvas's bottom right corner. The three kinds of bird share drawBird,
 * which cuts one cell from a sheet, lays a flattened silhouette under it and mirrors it by facing;
 * a hat then follows in the same mirrored space. Tinted, filtered and black copies of a sheet come
 * from caches held as members, so a frame normally only looks them up. The render context is read
 * and not changed, while remote players keep a record between frames that is eased first and then
 * drawn from.
 */
#include "game/render/player_renderer.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/base/stable_order.h"
#include "game/cosmetics/hat_catalogue.h"
#include "game/render/render_text.h"
#include "game/render/sprite_assets.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

// Opacity is held within 0 to 1 and rounded to three decimals, so 0.6 at half fade becomes
// "rgba(26, 28, 44, 0.3)" and a nearly faded colour never prints in exponent form.
std::string alphaColor(int r, int g, int b, double a) {
  return "rgba(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " +
         js::numberToString(std::round(std::clamp(a, 0.0, 1.0) * 1000) / 1000) + ")";
}

struct KernelColors {
  const char* body;
  const char* trim;  // golden glints; null for none
};

// Types without a branch get the plain cream body. That includes "rainbow", whose body colour
// drawPopcornShape replaces afterwards.
KernelColors kernelColors(const RenderPopcorn& p) {
  if (p.type == "golden")
    return {p.isCaramelizedGolden ? "#f4b942" : "#f0b428", p.isCaramelizedGolden ? "#8a4a17" : "#ffe27a"};
  if (p.type == "butter") return {"#dda15e", nullptr};
  if (p.type == "caramel") return {"#bc6c25", nullptr};
  if (p.type == "cheese") return {"#e9a319", nullptr};
  // A red kernel (d_crit_pop) is a golden kernel tinted red: it keeps the golden glints.
  if (p.type == "red") return {"#e8321e", "#ffe27a"};
  if (p.type == "echo") return {"#853cbd", nullptr};
  return {"#f2e8cf", nullptr};
}

}  // namespace

PlayerRenderer::PlayerRenderer(Canvas2D& canvas, Images& images, RenderText& text)
    : canvas_(canvas), images_(images), text_(text), tinter_(canvas, images), filtered_(canvas), emotes_(images), hats_(canvas, images) {
  // The load may still be running when the first kernels are drawn; drawPopcorn checks the state
  // on each call and paints a shape by hand until the sheet is there.
  popcornSheet_ = images_.load(kPopcornSheetUrl, nullptr);
}

// Gives back the load made in the constructor. The image store is held by reference, so it has to
// outlive this renderer.
PlayerRenderer::~PlayerRenderer() { images_.release(popcornSheet_); }

// The square root makes bubbles grow more slowly than the world: zoom 1 gives 38, zoom 2 gives 54,
// and zoom 0.25 would give 19 but is raised to 30. A negative zoom counts as 0.
double PlayerRenderer::emoteBubbleSize(double zoom) {
  return std::clamp(std::round(38 * std::sqrt(std::max(0.0, zoom))), 30.0, 54.0);
}

PigeonPose PlayerRenderer::pigeonPose(const RenderContext& c) {
  PigeonPose p;
  const double fly = std::max(0.0, c.flyHeight);
  // The flight bob starts only above a height of 1, so a standing bird keeps still.
  p.bodyY = c.playerY - fly + (fly > 1 ? 2 * std::sin(4 * c.time) : 0);
  // The fly height is left out here on purpose of the effect: the shadow stays on the ground while
  // the body rises away from it.
  p.shadowY = c.playerY + 12.8;
  // The shadow shrinks and fades until a height of 24, then stays as it is. At height 12, f is
  // 0.5, the scale 0.9 and the opacity 0.35.
  const double f = std::min(1.0, fly / 24);
  p.shadowScale = 1 - 0.2 * f;
  p.shadowAlpha = 0.5 - 0.3 * f;
  if (c.currentMap == map_id::kQwiboutArena) p.alpha *= std::clamp(c.qwiboutLocalAlpha, 0.0, 1.0);
  // The bird is invisible until 0.2 on the arrival clock and fully shown from 0.45; at 0.325 its
  // alpha is 0.5. The factors multiply, so either map's fade can hide the bird by itself.
  if (c.currentMap == map_id::kCastle && c.castleRescueArrival) {
    p.alpha *= std::clamp((*c.castleRescueArrival - 0.2) / 0.25, 0.0, 1.0);
  }
  return p;
}

// Width and height are filled in even when no tinted copy can be made. The untinted sheet is then
// returned, and since a copy has the sheet's own size, the same cell arithmetic fits both.
CanvasImageSource PlayerRenderer::tintedSheet(ImageId sheet, const PigeonTint& tint, int& width, int& height) {
  const ImageInfo info = images_.info(sheet);
  width = info.width;
  height = info.height;
  if (CanvasId tinted = tinter_.generate(sheet, tint)) return tinted;
  return sheet;
}

void PlayerRenderer::drawBird(CanvasContext ctx, CanvasImageSource sheet, int sheetW, int sheetH, int column, int row,
                              double x, double bodyY, double feetY, bool facingRight, double flyHeight, bool shadow,
                              const char* filter, int cell, double size) {
  // The cell is drawn centred on the origin, which lets a negative x scale mirror it in place.
  const double half = size / 2;
  const int columns = std::max(1, sheetW / cell), rows = std::max(1, sheetH / cell);
  // The column wraps in both directions, so with 4 columns, 5 becomes 1 and -1 becomes 3. The row
  // is clamped instead, because a neighbouring row would be another animation. Together they keep
  // the source cell inside the sheet.
  const double sx = (((column % columns) + columns) % columns) * cell;
  const double sy = std::clamp(row, 0, rows - 1) * cell;
  const double dir = facingRight ? 1 : -1;
  if (shadow) {
    // The silhouette is made from the sheet before any filter, since a colour filter would make no
    // difference to a black shape.
    const CanvasId black = tinter_.silhouette(sheet, sheetW, sheetH);
    if (black) {
      const double f = std::min(1.0, std::max(0.0, flyHeight) / 24);
      ctx.save();
      // Multiplied into the current alpha, not set outright, so the shadow fades along with a bird
      // that is itself partly transparent.
      ctx.setGlobalAlpha(ctx.state().globalAlpha * (0.5 - 0.3 * f));
      ctx.translate(x, feetY);
      // The shadow is mirrored like the bird, so that its outline matches the frame above it, and
      // squashed to lie flat.
      ctx.scale(dir * (1 - 0.2 * f), kShadowFlatten * (1 - 0.2 * f));
      ctx.drawImage(black, sx, sy, cell, cell, -half, -half, size, size);
      ctx.restore();
    }
  }
  CanvasImageSource frameSheet = sheet;
  if (filter) {
    // If no filtered copy can be had, the bird is drawn from the unfiltered sheet and does not
    // vanish.
    if (const CanvasId baked = filtered_.get(sheet, sheetW, sheetH, filter)) frameSheet = baked;
  }
  ctx.save();
  // Whole pixels keep the pixel art steady. drawHatOnBird floors the same values; if only one of
  // them did, the hat would slip against the head by up to a pixel.
  ctx.translate(std::floor(x), std::floor(bodyY));
  if (!facingRight) ctx.scale(-1, 1);
  ctx.drawImage(frameSheet, sx, sy, cell, cell, -half, -half, size, size);
  ctx.restore();
}

void PlayerRenderer::drawHatOnBird(CanvasContext ctx, std::string_view hatId, double hue, int row, int frame,
                                   double x, double bodyY, bool facingRight) {
  if (!findHat(hatId)) return;  // ids from a save or the room are drawn only when the catalogue has them
  const double half = kBirdSize / 2;
  ctx.save();
  ctx.translate(std::floor(x), std::floor(bodyY));
  if (!facingRight) ctx.scale(-1, 1);
  // The hat's origin is given in pixels of a hat frame, so it is scaled to the drawn bird size and
  // measured down from the bird's top edge.
  const double originY = -half + kPigeonHatOriginY * kBirdSize / kHatSpriteFrameSize;
  hats_.drawHat(ctx, -half, originY, kBirdSize, kBirdSize, HatDrawOptions{hatId, double(row), double(frame), hue});
  ctx.restore();
}

// Expects a world-space context. The pose's alpha is set once for the whole bird, and shadow, body
// and hat all inherit it.
void PlayerRenderer::drawPigeon(CanvasContext ctx, const RenderContext& c) {
  const PigeonPose pose = pigeonPose(c);
  if (pose.alpha <= 0) return;
  ctx.save();
  ctx.setGlobalAlpha(pose.alpha);
  const bool shadow = c.currentMap != map_id::kMineRoom;
  // Until the sheet is loaded, a grey square on an oval shadow marks the player's place. This path
  // needs its own restore before returning.
  if (!c.spriteLoaded || images_.info(c.spriteSheet).state != ImageState::Loaded) {
    ctx.setFillStyle("rgba(0, 0, 0, 0.3)");
    ctx.beginPath();
    ctx.ellipse(c.playerX, c.playerY + 12.8, 14, 5, 0, 0, 2 * 3.141592653589793);
    ctx.fill();
    ctx.setFillStyle("#757575");
    ctx.fillRect(std::floor(c.playerX - 16), std::floor(pose.bodyY - 16), 32, 32);
    ctx.restore();
    return;
  }
  const PigeonTint tint = c.state ? c.state->pigeonTint : PigeonTint{};
  int w = 0, h = 0;
  const CanvasImageSource sheet = tintedSheet(c.spriteSheet, tint, w, h);
  // The castle's darker, shifted colours apply to the bird's sheet only; the hat is drawn by a
  // separate call that takes no filter.
  const char* filter = c.currentMap == map_id::kCastle ? "brightness(0.8) hue-rotate(-10deg) saturate(0.9)" : nullptr;
  drawBird(ctx, sheet, w, h, c.animFrame, playerAnimRow(c.currentAnim), c.playerX, pose.bodyY, pose.shadowY,
           c.facingRight, c.flyHeight, shadow, filter);
  // The hat comes after the bird to lie on top, and gets the same row and frame so that it follows
  // the head through the animation.
  if (c.state && !c.state->wornHat.empty())
    drawHatOnBird(ctx, c.state->wornHat, c.state->wornHatHue, playerAnimRow(c.currentAnim), c.animFrame, c.playerX,
                  pose.bodyY, c.facingRight);
  ctx.restore();
}

void PlayerRenderer::drawSparrows(CanvasContext ctx, const RenderContext& c) {
  if (c.sparrows.empty() || !c.sparrowSprite || images_.info(c.sparrowSprite).state != ImageState::Loaded) return;
  const ImageInfo info = images_.info(c.sparrowSprite);
  const double zoom = c.zoom > 0 ? c.zoom : 1;
  // Positions are feet points, so the view is widened by a whole sparrow on each side to keep a
  // bird whose feet are outside but whose body still shows.
  const double left = c.cameraX - kSparrowSize, top = c.cameraY - kSparrowSize;
  const double right = c.cameraX + c.width / zoom + kSparrowSize, bottom = c.cameraY + c.height / zoom + kSparrowSize;
  // The list holds pointers into the context's sparrows. It is refilled on every call that gets
  // this far, and keeps only its capacity of use to the next frame.
  sparrowOrder_.clear();
  for (const RenderSparrow& s : c.sparrows)
    if (s.x >= left && s.x <= right && s.y >= top && s.y <= bottom) sparrowOrder_.push_back(&s);
  // Birds lower on the screen are drawn later and so stand in front. The stable sort keeps birds
  // of equal y in their given order, which stops them from flickering over each other.
  stableSortBy(sparrowOrder_, [](const RenderSparrow* a, const RenderSparrow* b) { return a->y < b->y; });
  for (const RenderSparrow* s : sparrowOrder_) {
    // Each bird runs its own clock offset, so that a flock does not move as one.
    const double t = c.time + static_cast<double>(s - c.sparrows.data()) * 0.37;
    int first = 0, frames = 4;
    double seconds = 0.15;
    if (s->pose == RenderSparrow::Pose::Peck) {
      first = 36, frames = 9, seconds = 0.08;
    } else if (s->pose == RenderSparrow::Pose::Fly) {
      first = 54, frames = 6, seconds = 0.1;
    }
    // The third sparrow (index 2) at time 1 has t = 1.74. Pecking, that is step 21 at 0.08 seconds
    // each, 21 % 9 = 3, so column 39.
    const int column = first + static_cast<int>(std::floor(t / seconds)) % frames;
    const double bob = s->pose == RenderSparrow::Pose::Fly ? 3 * std::sin(8 * t) : 0;
    // The cell's feet row sits 13 pixels below its centre: the body is drawn that far above the feet.
    const double feetToCentre = 13 * kSparrowSize / kSparrowCell;
    // Fly height and bob lift only the body; the feet y is passed unchanged, which leaves the
    // shadow on the ground.
    drawBird(ctx, c.sparrowSprite, info.width, info.height, column, 0, s->x, s->y - feetToCentre - s->flyHeight + bob,
             s->y, s->facingRight, s->flyHeight, true, nullptr, kSparrowCell, kSparrowSize);
  }
}

void PlayerRenderer::easeOtherPlayer(OtherPlayerVisual& r, double x, double y, double dt) {
  const double dx = x - r.x, dy = y - r.y;
  const double distance = std::hypot(dx, dy);
  const double fromX = r.x, fromY = r.y;
  // A new record, a jump of more than 200 or a rest of under half a pixel goes straight to the
  // target. Without the last case the easing would creep on without ever arriving.
  if (!r.placed || distance > 200 || distance < 0.5) {
    r.x = x;
    r.y = y;
    r.placed = true;
  } else {
    // Exponential easing covers the same share of the way per second at any frame rate. At dt =
    // 1/60 a frame closes about 18 % of the gap, at 0.1 about 70 %.
    const double k = 1 - std::exp(-12 * std::max(0.0, dt));
    r.x += dx * k;
    r.y += dy * k;
  }
  const double moved = r.x - fromX;
  r.velocityX = dt > 0 ? moved / dt : 0;
  r.walkTimer = std::max(0.0, r.walkTimer - dt);
  // The walk animation is held for 0.2 seconds after the last step longer than a pixel, so short
  // pauses between position updates do not make the bird flip to idle.
  if (std::hypot(moved, r.y - fromY) > 1) r.walkTimer = 0.2;
  // Below this threshold the old facing stays, so a player who stops or moves straight up keeps
  // looking the same way.
  if (std::fabs(moved) > 0.01) r.facingRight = moved > 0;
  r.animTime += dt;
}

void PlayerRenderer::renderOtherPlayers(CanvasContext ctx, const RenderContext& c, std::string_view layer,
                                        std::map<std::string, OtherPlayerVisual>* records, double dt) {
  // The records belong to the caller and must persist between frames, as they carry the eased
  // position and the animation clock. Entries are added here but not removed.
  if (!c.otherPlayers || !records) return;
  // Off the arena every player stands in front.
  if (layer == "back" && c.currentMap != map_id::kQwiboutArena) return;
  const double zoom = c.zoom > 0 ? c.zoom : 1;
  const double left = c.cameraX - 100, top = c.cameraY - 100;
  const double right = c.cameraX + c.width / zoom + 100, bottom = c.cameraY + c.height / zoom + 100;
  const bool sheetReady = c.spriteLoaded && images_.info(c.spriteSheet).state == ImageState::Loaded;
  for (const auto& [id, player] : *c.otherPlayers) {
    if (player.map != c.currentMap) continue;
    OtherPlayerVisual& r = (*records)[id];
    // Easing runs before the view test, so a player outside the view keeps moving and enters at
    // the right place.
    easeOtherPlayer(r, player.x, player.y, dt);
    if (r.x < left || r.x > right || r.y < top || r.y > bottom) continue;
    const int row = playerAnimRow(r.walkTimer > 0 ? PlayerAnim::Movement : PlayerAnim::Idle);
    // Ten frames a second over four columns: an animTime of 1.37 gives 13 % 4 = 1.
    const int frame = static_cast<int>(std::floor(r.animTime * 10)) % 4;
    if (sheetReady) {
      int w = 0, h = 0;
      const CanvasImageSource sheet = tintedSheet(c.spriteSheet, player.customization, w, h);
      drawBird(ctx, sheet, w, h, frame, row, r.x, r.y, r.y + 12.8, r.facingRight, 0, true, nullptr);
      if (!player.equippedHatId.empty())
        drawHatOnBird(ctx, player.equippedHatId, player.hatHue, row, frame, r.x, r.y, r.facingRight);
    } else {
      ctx.setFillStyle("#757575");
      ctx.fillRect(std::floor(r.x - 16), std::floor(r.y - 16), 32, 32);
    }
    if (player.activity == "fishing") {
      const double dir = r.facingRight ? 1 : -1;
      ctx.save();
      ctx.setStrokeStyle("#5a3a2e");
      ctx.setLineWidth(2);
      ctx.beginPath();
      ctx.moveTo(r.x + 15 * dir, r.y - 5);
      ctx.lineTo(r.x + 40 * dir, r.y - 30);
      ctx.stroke();
      ctx.restore();
    }
    // Chat, emote and name stack upwards, each moving the line for the next. At zoom 1 with all
    // three shown, the chat sits at y - 40, the emote at y - 58 and the name at y - 100.
    double above = r.y - kChatRise;
    if (r.chatMessage && !r.chatMessage->text.empty() && r.chatMessage->timer > 0) {
      drawChatText(ctx, r.x, above, r.chatMessage->text);
      above -= 18;
    }
    if (r.emote && r.emote->timer > 0 && !r.emote->emote.empty()) {
      const double pop = std::clamp(r.emote->elapsed * 8, 0.0, 1.0);
      // The size is divided by the zoom because this context is scaled by it, which gives the
      // bubble its intended size on screen. It pops in over an eighth of a second.
      above -= drawEmoteBubble(ctx, r.x, above, r.emote->emote, emoteBubbleSize(zoom) / zoom, pop);
    }
    if (!player.name.empty() && std::hypot(c.mouseX - r.x, c.mouseY - r.y) <= 20) {
      ctx.save();
      text_.setCanvasFont(ctx, "20px Tiny5");
      ctx.setTextAlign(TextAlign::Center);
      ctx.setTextBaseline(TextBaseline::Bottom);
      text_.drawDirectCanvasOutlinedText(ctx, player.name, r.x, above - 4, "#ffffff", "#1a1c2c", 3);
      ctx.restore();
    }
  }
}

void PlayerRenderer::drawPopcornShape(CanvasContext ctx, const RenderPopcorn& p, double time, double bob) {
  const double x = std::floor(p.x), y = std::floor(p.y) + bob;
  KernelColors k = kernelColors(p);
  // Declared at function scope because k.body points into its buffer until the last use below.
  std::string rainbow;
  if (p.type == "rainbow") {
    // The hue turns once in 1.2 seconds, and neighbouring ids are 50° apart. At time 1, id 2 gives
    // 400, wrapped to 40.
    const double hue = std::fmod(300 * time + 50 * p.id, 360.0);
    rainbow = "hsl(" + std::to_string(static_cast<int>(hue < 0 ? hue + 360 : hue)) + ", 70%, 60%)";
    k.body = rainbow.c_str();
  }
  // The dark rectangles go first and are a pixel larger on each side, which leaves an outline
  // around the body and top puff.
  ctx.setFillStyle("#1a1c2c");
  ctx.fillRect(x - 7, y - 5, 14, 11);
  ctx.fillRect(x - 4, y - 8, 8, 4);
  ctx.setFillStyle(k.body);
  ctx.fillRect(x - 6, y - 4, 12, 9);  // body with its side puffs
  ctx.fillRect(x - 3, y - 7, 6, 4);   // top puff
  ctx.setFillStyle("#ffffff");
  ctx.fillRect(x - 2, y - 6, 2, 1);
  ctx.fillRect(x - 4, y - 3, 1, 2);
  if (k.trim) {
    ctx.setFillStyle(k.trim);
    ctx.fillRect(x + 2, y, 2, 1);
    ctx.fillRect(x - 3, y + 2, 1, 1);
  }
}

void PlayerRenderer::drawPopcorn(CanvasContext ctx, const RenderPopcorn& p, double time) {
  // Floored to whole pixels; the id shifts the phase so that kernels do not bob together.
  const double bob = std::floor(2 * std::sin(4 * time + p.id));
  ctx.setFillStyle("rgba(26, 28, 44, 0.25)");
  ctx.beginPath();
  ctx.ellipse(std::floor(p.x), std::floor(p.y) + 6, 6, 2, 0, 0, 2 * 3.141592653589793);
  ctx.fill();
  if (images_.info(popcornSheet_).state != ImageState::Loaded) {
    drawPopcornShape(ctx, p, time, bob);
    return;
  }
  const std::string kind = p.type == "golden" && p.isCaramelizedGolden ? "golden_caramelized" : p.type;
  // An unknown type falls back to the plain frame. The fallback is evaluated on every call, even
  // when the first lookup succeeds, so the table must always contain "plain".
  const SpriteFrame f = popcornKernelFrame(p.type == "red" ? "golden" : kind).value_or(*popcornKernelFrame("plain"));
  // The sheet's kernels carry their own ground shadow at the bottom of the cell.
  const double dx = std::floor(p.x) - f.w / 2.0, dy = std::floor(p.y) + 8 - f.h + bob;
  if (p.type == "rainbow") {
    double hue = std::fmod(300 * time + 50 * p.id, 360.0);
    if (hue < 0) hue += 360;
    // In 15° steps, each a baked copy of the sheet.
    const int step = static_cast<int>(std::round(hue / 15)) * 15 % 360;
    const ImageInfo info = images_.info(popcornSheet_);
    const std::string filter = "hue-rotate(" + std::to_string(step) + "deg)";
    const CanvasId baked = step ? filtered_.get(popcornSheet_, info.width, info.height, filter) : CanvasId{};
    if (baked) {
      ctx.drawImage(baked, f.x, f.y, f.w, f.h, dx, dy, f.w, f.h);
    } else {
      ctx.drawImage(popcornSheet_, f.x, f.y, f.w, f.h, dx, dy, f.w, f.h);
    }
    return;
  }
  if (p.type == "red") {
    const ImageInfo info = images_.info(popcornSheet_);
    // A failed bake falls through to the last draw, so a red kernel then appears as a golden one.
    const CanvasId tinted = filtered_.get(popcornSheet_, info.width, info.height, "hue-rotate(318deg) saturate(1.8)");
    if (tinted) {
      ctx.drawImage(tinted, f.x, f.y, f.w, f.h, dx, dy, f.w, f.h);
      return;
    }
  }
  ctx.drawImage(popcornSheet_, f.x, f.y, f.w, f.h, dx, dy, f.w, f.h);
}

void PlayerRenderer::drawChatText(CanvasContext ctx, double x, double y, std::string_view text) {
  ctx.save();
  text_.setCanvasFont(ctx, "16px Tiny5");
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Bottom);
  text_.drawDirectCanvasOutlinedText(ctx, text, x, y, "#FFFAE5", "#3B2D5F", 3);
  ctx.restore();
}

// The returned size lets the caller stack the next item above. It is 0 for an unknown emote, a
// missing sheet or a pop-in still at 0, so nothing shifts for a bubble that was not drawn.
double PlayerRenderer::drawEmoteBubble(CanvasContext ctx, double x, double y, std::string_view emoteId, double size,
                                       double popIn) {
  const auto frame = emoteBubbleFrame(emoteId);
  if (!frame) return 0;
  const ImageId sheet = emotes_.sheet();
  if (!sheet) return 0;
  const double s = size * std::clamp(popIn, 0.0, 1.0);
  if (s <= 0) return 0;
  ctx.drawImage(sheet, frame->x, frame->y, frame->w, frame->h, std::round(x - s / 2), std::round(y - s), s, s);
  return s;
}

void PlayerRenderer::drawMessageList(CanvasContext ctx, const RenderContext& c, const std::vector<RoomMessage>& list,
                                     double bottom, double boxHeight, bool killFeed) {
  if (list.empty()) return;
  ctx.save();
  text_.setCanvasFont(ctx, "16px Tiny5");
  ctx.setTextAlign(TextAlign::Right);
  ctx.setTextBaseline(TextBaseline::Middle);
  ctx.setLineJoin(LineJoin::Round);
  const double right = c.width - 15;
  double centre = bottom - 9;
  // Runs from the newest message at the bottom to older ones above. The step is in the loop
  // header, so an expired entry is skipped but still takes up its row of 18 pixels.
  for (auto it = list.rbegin(); it != list.rend(); ++it, centre -= 18) {
    // The timer doubles as opacity, so a message stays solid until its last second and then fades.
    const double a = std::min(1.0, std::max(0.0, it->timer));
    if (a <= 0) continue;
    const double w = text_.measureCanvasTextWidth(ctx, it->text);
    ctx.setFillStyle(alphaColor(26, 28, 44, 0.6 * a));
    ctx.fillRect(std::round(right - w - 5), std::round(centre - boxHeight / 2), std::round(w + 10), boxHeight);
    // The kill feed fades its text through the global alpha, as its colours are opaque strings;
    // the room messages carry the fade in the colours. The box is already drawn by now, and the
    // alpha goes back to 1 below, or the next row's box would fade twice.
    ctx.setGlobalAlpha(killFeed ? a : 1);
    ctx.setLineWidth(3);
    ctx.setStrokeStyle(killFeed ? std::string("#000000") : alphaColor(0, 0, 0, a));
    ctx.strokeText(it->text, std::round(right), std::round(centre));
    ctx.setFillStyle(killFeed ? (it->color.empty() ? std::string("#ffe9a8") : it->color)
                              : alphaColor(255, 255, 100, a));
    ctx.fillText(it->text, std::round(right), std::round(centre));
    ctx.setGlobalAlpha(1);
  }
  ctx.restore();
}

void PlayerRenderer::renderMultiplayerMessages(CanvasContext ctx, const RenderContext& c) {
  drawMessageList(ctx, c, c.multiplayerMessages, c.height - 15, 14, false);
}

void PlayerRenderer::renderQwiboutKillFeed(CanvasContext ctx, const RenderContext& c) {
  if (c.currentMap != map_id::kQwiboutArena) return;
  // Starting 86 pixels up leaves four rows of room messages clear below. Boxes as tall as the row
  // step join into one panel, where the 14-pixel ones leave gaps.
  drawMessageList(ctx, c, c.qwiboutKillFeed, c.height - 86, 18, true);
}

}  // namespace qwib
