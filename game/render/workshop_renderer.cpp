/*
 * Paints the workshop in passes that the caller orders: the room with its wall props, then
 * standing props by depth band, then the overlay of saw, flying planks, labels, tooltip and
 * cursor. Everything is drawn from a view passed in, and the renderer keeps no state between calls
 * here. Sprites come from one sheet through shared rectangle helpers; without the sheet the
 * backdrop and texts still appear. Later drawing covers earlier drawing, so the order within each
 * pass matters.
 */
#include "game/render/workshop_renderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/browser/canvas2d.h"
#include "game/nest/sawmill_workshop.h"
#include "game/render/workshop_sheet.h"

namespace qwib {
namespace {

namespace ws = workshop_sheet;

constexpr double kWorkshopScale = 2;
constexpr double kWorkshopCursorScale = 6;
// Where the saw works on the bench's log, and where the planks land.
constexpr double kWorkshopSawX = 320, kWorkshopSawY = 196;
constexpr double kWorkshopCrateMouthY = 236;
constexpr const char* kWorkshopFont = "bold 16px \"Pixel Operator Mono\"";

// The sack leaves the switch and shares the final return, which also gives a value outside the
// enum a valid rectangle.
ws::Rect workshopSpriteRect(WorkshopSprite sprite) {
  switch (sprite) {
    case WorkshopSprite::Bench1:
      return ws::kBench[0];
    case WorkshopSprite::Bench2:
      return ws::kBench[1];
    case WorkshopSprite::Bench3:
      return ws::kBench[2];
    case WorkshopSprite::PlankCrate:
      return ws::kPlankCrate;
    case WorkshopSprite::WoodPile:
      return ws::kWoodPile;
    case WorkshopSprite::ToolRack:
      return ws::kToolRack;
    case WorkshopSprite::Window:
      return ws::kWindow;
    case WorkshopSprite::Sack:
      break;
  }
  return ws::kSack;
}

// The frames of an animation lie side by side, so frame n is cut n widths to the right of the
// rectangle. The caller must keep the frame in range.
void drawWorkshopRect(CanvasContext& ctx, ImageId sheet, const ws::Rect& r, double x, double y, double scale,
                      int frame = 0) {
  ctx.drawImage(sheet, r.x + frame * r.w, r.y, r.w, r.h, x, y, r.w * scale, r.h * scale);
}

// A prop's position is the middle of its foot in unscaled pixels. A 32 x 24 sprite at 100,80 is
// drawn with its top left corner at 168,112.
void drawWorkshopProp(CanvasContext& ctx, ImageId sheet, const WorkshopProp& prop) {
  const ws::Rect r = workshopSpriteRect(prop.sprite);
  drawWorkshopRect(ctx, sheet, r, prop.x * kWorkshopScale - r.w * kWorkshopScale / 2,
                   prop.y * kWorkshopScale - r.h * kWorkshopScale, kWorkshopScale);
}

// The outline goes first so that the fill covers its inner half, leaving about 2 pixels visible.
// Font and alignment are taken from the context as the caller set them.
void drawWorkshopLabel(CanvasContext& ctx, const std::string& text, double x, double y, const char* color) {
  if (text.empty()) return;
  ctx.setStrokeStyle("#1a1418");
  ctx.setLineWidth(4);
  ctx.strokeText(text, x, y);
  ctx.setFillStyle(color);
  ctx.fillText(text, x, y);
}

}  // namespace

void WorkshopRenderer::renderRoom(CanvasContext& ctx, const WorkshopView& v) const {
  ctx.save();
  ctx.setFillStyle(WORKSHOP_BACKDROP);
  // Three room sizes each way, starting one room to the left and above, so the surroundings are
  // covered when the view reaches past the room.
  ctx.fillRect(-640, -512, 640 * 3, 512 * 3);
  ctx.setImageSmoothingEnabled(false);
  if (v.sheet) {
    drawWorkshopRect(ctx, v.sheet, ws::kRoom, 0, 0, kWorkshopScale);
    for (const WorkshopProp& prop : workshopProps(v.benchStage))
      if (prop.wall) drawWorkshopProp(ctx, v.sheet, prop);
  }
  ctx.restore();
}

void WorkshopRenderer::renderProps(CanvasContext& ctx, const WorkshopView& v, double fromDepth, double toDepth) const {
  if (!v.sheet) return;
  ctx.save();
  ctx.setImageSmoothingEnabled(false);
  for (const WorkshopProp& prop : workshopProps(v.benchStage)) {
    // The range includes its start but not its end, so with adjoining bands a prop standing
    // exactly on the border is drawn once.
    const double foot = prop.y * kWorkshopScale;
    if (!prop.wall && foot >= fromDepth && foot < toDepth) drawWorkshopProp(ctx, v.sheet, prop);
  }
  ctx.restore();
}

void WorkshopRenderer::renderOverlay(CanvasContext& ctx, const WorkshopView& v) const {
  ctx.save();
  ctx.setImageSmoothingEnabled(false);
  if (v.sheet && v.sawing) {
    // Clamping keeps the cut inside the saw's frames whatever number the view carries.
    const int frame = std::clamp(v.sawFrame, 0, ws::kSawFrames - 1);
    drawWorkshopRect(ctx, v.sheet, ws::kSaw, kWorkshopSawX - ws::kSaw.w * kWorkshopScale / 2,
                     kWorkshopSawY - ws::kSaw.h * kWorkshopScale, kWorkshopScale, frame);
    // Sawdust moves on once every four saw frames: saw frame 9 gives step 2, before the wrap to
    // its own frame count.
    drawWorkshopRect(ctx, v.sheet, ws::kSawdust, kWorkshopSawX - ws::kSawdust.w * kWorkshopScale / 2,
                     kWorkshopSawY - 8, kWorkshopScale, (frame / 4) % ws::kSawdustFrames);
  }
  // Planks arc from the bench to the crate (ease-out), then a puff of dust.
  for (double age : v.flightAges) {
    // A negative age is a plank that has not set off yet.
    if (!v.sheet || age < 0) continue;
    if (age < WORKSHOP_FLIGHT_SECONDS) {
      const double t = age / WORKSHOP_FLIGHT_SECONDS;
      // Fast at first, then slowing: halfway through the time, e is already 0.75.
      const double e = 1 - (1 - t) * (1 - t);
      const double x = kWorkshopSawX + (WORKSHOP_CRATE_X - kWorkshopSawX) * e;
      // The term 4e(1 - e) is 0 at both ends and 1 at e = 0.5, so the path meets the bench and the
      // crate exactly and rises by the full arc between them. It is subtracted because y grows
      // downwards.
      const double y = kWorkshopSawY + (kWorkshopCrateMouthY - kWorkshopSawY) * e - WORKSHOP_FLIGHT_ARC * 4 * e * (1 - e);
      drawWorkshopRect(ctx, v.sheet, ws::kPlank, x - ws::kPlank.w, y - ws::kPlank.h, kWorkshopScale);
    } else {
      // The puff runs from the end of the flight to age 1. The cap below 1 holds older entries on
      // the last dust frame instead of cutting past it.
      const double t = std::min(0.999, (age - WORKSHOP_FLIGHT_SECONDS) / (1 - WORKSHOP_FLIGHT_SECONDS));
      const int frame = static_cast<int>(t * ws::kDustFrames);
      drawWorkshopRect(ctx, v.sheet, ws::kDust, WORKSHOP_CRATE_X - ws::kDust.w, kWorkshopCrateMouthY - ws::kDust.h * 2,
                       kWorkshopScale, frame);
    }
  }
  ctx.setFont(kWorkshopFont);
  ctx.setTextAlign(TextAlign::Center);
  if (v.missing) {
    ctx.setFont("bold 28px \"Pixel Operator Mono\"");
    drawWorkshopLabel(ctx, "!", kWorkshopSawX, 150, "#fbbf24");
    // Back to the normal font, which the counts below rely on.
    ctx.setFont(kWorkshopFont);
  }
  // The counts above the crate.
  drawWorkshopLabel(ctx, v.levelText, WORKSHOP_CRATE_X, 152, "#fde68a");
  drawWorkshopLabel(ctx, v.woodText, WORKSHOP_CRATE_X, 168, "#e3c08f");
  drawWorkshopLabel(ctx, v.plankText, WORKSHOP_CRATE_X, 184, "#f5f0e1");
  if (!v.autoText.empty()) drawWorkshopLabel(ctx, v.autoText, kWorkshopSawX, 130, "#86efac");
  if (!v.tooltip.empty()) {
    // A box above and right of the pointer, kept inside the room.
    const double scale = 1 / (v.zoom > 0 ? v.zoom : 1);
    // Must be set before the lines are measured, or the box width would not match the text.
    ctx.setFont("bold 14px \"Pixel Operator Mono\"");
    double width = 0;
    for (const std::string& line : v.tooltip) width = std::max(width, ctx.measureText(line));
    const double lineH = 18, pad = 8;
    const double w = width + pad * 2, h = lineH * v.tooltip.size() + pad;
    ctx.save();
    ctx.translate(v.tooltipX, v.tooltipY);
    ctx.scale(scale, scale);
    // Coordinates are now relative to the pointer and in box units, so the distance to the room's
    // right edge at 640 is divided by the scale. With the pointer at 600, zoom 1 and a box 120
    // wide, x is -80 rather than 16 and the box ends at 640.
    const double x = std::min(16.0, (640 - v.tooltipX) / scale - w), y = -h - 12;
    ctx.setFillStyle("rgba(26, 20, 24, 0.92)");
    ctx.fillRect(x, y, w, h);
    ctx.setStrokeStyle("#c99a6e");
    ctx.setLineWidth(2);
    ctx.strokeRect(x, y, w, h);
    ctx.setTextAlign(TextAlign::Left);
    for (size_t i = 0; i < v.tooltip.size(); ++i) {
      // The first line stands out as a heading.
      ctx.setFillStyle(i == 0 ? "#fde68a" : "#f5f0e1");
      ctx.fillText(v.tooltip[i], x + pad, y + pad + lineH * i + 10);
    }
    ctx.restore();
  }
  if (v.sheet && v.cursorShown) {
    // Shrinks as the zoom grows, 6 at zoom 1 and 3 at zoom 2. It is centred on the pointer and
    // drawn last, so it lies over the tooltip too.
    const double s = kWorkshopCursorScale / (v.zoom > 0 ? v.zoom : 1);
    drawWorkshopRect(ctx, v.sheet, ws::kCursorSaw, v.cursorX - ws::kCursorSaw.w * s / 2,
                     v.cursorY - ws::kCursorSaw.h * s / 2, s);
  }
  ctx.restore();
}

}  // namespace qwib
