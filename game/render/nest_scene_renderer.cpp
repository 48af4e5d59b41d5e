/*
 * Paints the nest from one NestSceneView in separate passes: the ground, what stands on it, the
 * effects on top, then the build bar in screen pixels. The ground pass keeps the planter boxes in
 * an off-screen layer and compares a key to learn when to repaint it. The standing pass gathers
 * trees and buildings into one list, sorts it by foot height and hands each entry to its own draw
 * method. The bar pass works out the bar's layout first, because the resource flights aim at its
 * centre. Between frames the renderer holds the box layer, the bar's gradient, the filtered sheet
 * copies and the sails' clock.
 */
#include "game/render/nest_scene_renderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "game/base/js_text.h"
#include "game/nest/nest_rules.h"
#include "game/render/nest_scene_layout.h"
#include "game/render/render_context.h"
#include "game/render/render_text.h"

namespace qwib {

namespace {

constexpr std::string_view kNightFilter = "brightness(0.62) saturate(0.75) hue-rotate(190deg)";
// Brightness 0 turns each pixel black and the invert turns that white, while alpha is untouched,
// so a white silhouette of the sprite remains.
constexpr std::string_view kFlashFilter = "brightness(0) invert(1)";

// Falling shares the default with Mature, but drawTree handles Falling and Felled itself and
// returns before it asks for a cell.
const NestSheetCell& treeCell(NestTreeStage stage) {
  switch (stage) {
    case NestTreeStage::Fresh: return nest_sheet::kTreeFresh;
    case NestTreeStage::Growing: return nest_sheet::kTreeGrowing;
    case NestTreeStage::Felled: return nest_sheet::kTreeStump;
    default: return nest_sheet::kTreeMature;
  }
}

const NestSheetCell& boxCell(NestBoxKind kind) {
  if (kind == NestBoxKind::Quad) return nest_sheet::kBoxQuad;
  if (kind == NestBoxKind::Double) return nest_sheet::kBoxDouble;
  return nest_sheet::kBoxPlain;
}

// The cell pointer also serves as the building's identity: drawBuilding compares it with the
// silo's address. That works because the cells are inline constexpr objects with one address in
// the whole program.
struct BuildingSpot {
  const NestSheetCell* cell;
  Vec2 foot;
};

// The bought buildings that stand (the fields lie on the ground).
std::vector<BuildingSpot> standingBuildings(const NestBuildingsView& b) {
  // The push order matters twice: drawStanding stores positions in this list and drawBuilding
  // looks them up in a freshly built one, and buildings with equal foot heights are painted in
  // this order.
  std::vector<BuildingSpot> out;
  if (b.grainSilo) out.push_back({&nest_sheet::kGrainSilo, nest_place::kGrainSilo});
  if (b.lumberyard) out.push_back({&nest_sheet::kSawmill, nest_place::kLumberyard});
  if (b.compost) out.push_back({&nest_sheet::kCompost, nest_place::kCompost});
  if (b.pollinator) out.push_back({&nest_sheet::kPollinator, nest_place::kPollinator});
  if (b.grove > 0) out.push_back({&nest_sheet::kGrove, nest_place::kGrove});
  if (b.nursery) out.push_back({&nest_sheet::kNursery, nest_place::kNursery});
  return out;
}

// A cell drawn with its bottom centre on the foot.
void drawCell(CanvasContext ctx, CanvasImageSource src, const NestSheetCell& cell, int frame, double x, double y,
              double scale) {
  const double w = cell.w * scale, h = cell.h * scale;
  // The frame is clamped to the strip, so an out-of-range frame can't pick up a neighbouring cell.
  // The corner is floored to whole pixels: the compost's 64 x 64 cell at scale 2 on foot (936,
  // 1776) starts at (872, 1648).
  ctx.drawImage(src, cell.x + std::clamp(frame, 0, cell.frames - 1) * cell.w, cell.y, cell.w, cell.h,
                std::floor(x - w / 2), std::floor(y - h), w, h);
}

}  // namespace

// The gradient and the layer are ids that the canvas must be told to release, so the Canvas2D has
// to outlive this renderer.
NestSceneRenderer::~NestSceneRenderer() {
  if (barGradient_) canvas_.releaseGradient(barGradient_);
  invalidateBoxLayer();
}

// The id is tested before the lookup. The draw methods ask this first because the cells can't be
// cut from a sheet that has not loaded.
bool NestSceneRenderer::sheetReady(const NestSceneView& view) const {
  return view.sheet && images_.info(view.sheet).state == ImageState::Loaded;
}

CanvasImageSource NestSceneRenderer::sheet(const NestSceneView& view, std::string_view filter) {
  if (filter.empty()) return view.sheet;
  const ImageInfo info = images_.info(view.sheet);
  // Without a filtered copy the plain sheet is returned, so the caller still has something to
  // draw. The night look then appears once the cache delivers the copy.
  if (CanvasId copy = filtered_.get(view.sheet, info.width, info.height, filter)) return copy;
  return view.sheet;
}

void NestSceneRenderer::drawGround(CanvasContext ctx, const NestSceneView& view) {
  if (!sheetReady(view)) return;
  const CanvasImageSource src = sheet(view, view.night ? kNightFilter : "");
  if (view.buildings.cornfield) {
    const NestSheetCell& corn = nest_sheet::kCornfield;
    const double scale = nest_place::kBuildingScale;
    drawCell(ctx, src, corn, 0, nest_place::kCornfield.x, nest_place::kCornfield.y, scale);
    // The sway gets the same floored corner that drawCell just used, here (152, 188), so the
    // moving stalks line up with the field beneath them.
    cornSway_.draw(ctx, src, corn.x, corn.y, std::floor(nest_place::kCornfield.x - corn.w * scale / 2),
                   std::floor(nest_place::kCornfield.y - corn.h * scale), scale, view.time,
                   {view.birdX, view.birdY, view.birdFlyHeight});
  }
  if (view.buildings.sunflowerField)
    drawCell(ctx, src, nest_sheet::kSunflowerField, 0, nest_place::kSunflowerField.x, nest_place::kSunflowerField.y,
             nest_place::kBuildingScale);

  // The layer's key: every box's slot and kind, the soil tints and the sheet drawn from (the night
  // copy once it is baked).
  uint64_t key = 1469598103934665603ull;
  // Each value is xored in and then multiplied, so the order of the boxes changes the key as well
  // as their content. Unsigned overflow simply wraps.
  auto mix = [&key](uint64_t v) { key = (key ^ v) * 1099511628211ull; };
  // The rectangle starts inside out, so the first box sets all four sides. With no valid box it
  // stays inverted and the width test below ends the method.
  Rect bounds{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const NestBoxView& box : view.boxes) {
    // Slots run from 0 to 27. drawBoxes must skip by the same test, or the layer would hold boxes
    // that the key and bounds know nothing of.
    if (box.slot < 0 || box.slot > 27) continue;
    const NestPoint at = nestBoxSlotPosition(box.slot);
    const NestSheetCell& cell = boxCell(box.kind);
    const double w = cell.w * kNestBoxScale, h = cell.h * kNestBoxScale;
    // These corners use the same flooring as drawCell, so the layer is exactly as large as the
    // boxes painted into it and its size is a whole number.
    bounds = {std::min(bounds.left, std::floor(at.x - w / 2)), std::min(bounds.top, std::floor(at.y - h)),
              std::max(bounds.right, std::floor(at.x - w / 2) + w), std::max(bounds.bottom, std::floor(at.y - h) + h)};
    mix(static_cast<uint64_t>(box.slot) << 8 | static_cast<uint64_t>(box.kind));
  }
  if (bounds.right <= bounds.left) return;
  // The soil flags take bits 0 and 1, the source's kind starts at bit 2 and its id at bit 8. Going
  // through uint32_t keeps a negative id from spreading ones over the upper half.
  mix(static_cast<uint64_t>(view.fertilizer) | static_cast<uint64_t>(view.specializedFertilizer) << 1 |
      static_cast<uint64_t>(src.kind) << 2 | static_cast<uint64_t>(static_cast<uint32_t>(src.id)) << 8);

  const int width = static_cast<int>(bounds.right - bounds.left), height = static_cast<int>(bounds.bottom - bounds.top);
  // A layer of 4000 x 2000 is just within the limit of 8 million pixels, while 4096 x 2048 is over
  // it though both sides pass.
  if (width > 4096 || height > 4096 || static_cast<double>(width) * height > 8e6) {
    drawBoxes(ctx, view, src, 0, 0);  // too large to keep: drawn as they are
    return;
  }
  // Only the left and top sides are compared, since the layer's size already follows from the
  // slots and kinds mixed into the key.
  if (!boxLayer_ || key != boxLayerKey_ || bounds.left != boxLayerBounds_.left || bounds.top != boxLayerBounds_.top) {
    if (!boxLayer_)
      boxLayer_ = canvas_.createCanvas(width, height);
    else
      canvas_.resize(boxLayer_, width, height);  // clears it
    // The negative offset moves world positions into the layer: the leftmost box's edge lands at x
    // 0 and the topmost at y 0. The final drawImage adds the offset back.
    drawBoxes(canvas_.context(boxLayer_), view, src, -bounds.left, -bounds.top);
    boxLayerKey_ = key;
    boxLayerBounds_ = bounds;
  }
  ctx.drawImage(boxLayer_, bounds.left, bounds.top);
}

// Serves both paths of drawGround: offset 0 paints straight into the world, a negative offset
// paints into the layer. Later boxes in the view cover earlier ones where they overlap.
void NestSceneRenderer::drawBoxes(CanvasContext ctx, const NestSceneView& view, CanvasImageSource src, double dx,
                                  double dy) {
  for (const NestBoxView& box : view.boxes) {
    if (box.slot < 0 || box.slot > 27) continue;
    const NestPoint at = nestBoxSlotPosition(box.slot);
    const NestSheetCell& cell = boxCell(box.kind);
    drawCell(ctx, src, cell, 0, at.x + dx, at.y + dy, kNestBoxScale);
    if (!view.fertilizer && !view.specializedFertilizer) continue;
    // The worked soil, darker with deep irrigation.
    ctx.save();
    // Multiply darkens the box's own pixels instead of hiding them under flat colour. The save and
    // restore around it keep this mode and the alpha away from the next box.
    ctx.setGlobalCompositeOperation(CompositeOp::Multiply);
    ctx.setGlobalAlpha(view.specializedFertilizer ? 0.48 : 0.22);
    ctx.setFillStyle(view.specializedFertilizer ? "#433631" : "#795441");
    const double w = cell.w * kNestBoxScale, h = cell.h * kNestBoxScale;
    // On the 64 x 48 box this is a strip 56 wide and 10 tall, 4 px in from the sides and 16 px
    // below the top.
    ctx.fillRect(std::floor(at.x + dx - w / 2) + 4, std::floor(at.y + dy - h) + 16, w - 8, 10);
    ctx.restore();
  }
}

void NestSceneRenderer::invalidateBoxLayer() {
  if (boxLayer_) canvas_.release(boxLayer_);
  // The id must be cleared along with the release: drawGround takes a set id as a live canvas, and
  // an empty one makes it create and paint a new layer.
  boxLayer_ = {};
  boxLayerKey_ = 0;
}

// The band includes minY but not maxY, so a caller can split the scene at some height without
// drawing anything twice. With bands [0, 500) and [500, 1000), a tree at 500 belongs to the second
// one alone.
void NestSceneRenderer::drawStanding(CanvasContext ctx, const NestSceneView& view, double minY, double maxY,
                                     const Rect* cull) {
  if (!sheetReady(view)) return;
  standing_.clear();
  // A fallen trunk reaches sideways as far as it stands tall.
  auto seen = [&](double x, double y, double halfW, double h) {
    return !cull || (x + halfW >= cull->left && x - halfW <= cull->right && y >= cull->top && y - h <= cull->bottom);
  };
  // This is 192 px to either side, although an upright tree takes up only 64. A smaller reach
  // would make a falling trunk vanish while its top is still in sight.
  const double treeReach = nest_sheet::kTreeMature.h * kNestTreeScale;
  for (size_t i = 0; i < view.trees.size(); ++i) {
    const NestTreeView& t = view.trees[i];
    if (t.y >= minY && t.y < maxY && seen(t.x, t.y, treeReach, treeReach)) standing_.push_back({t.y, 0, i});
  }
  const std::vector<BuildingSpot> buildings = standingBuildings(view.buildings);
  for (size_t i = 0; i < buildings.size(); ++i) {
    const BuildingSpot& b = buildings[i];
    const double halfW = b.cell->w * nest_place::kBuildingScale / 2, h = b.cell->h * nest_place::kBuildingScale;
    if (b.foot.y >= minY && b.foot.y < maxY && seen(b.foot.x, b.foot.y, halfW, h)) standing_.push_back({b.foot.y, 1, i});
  }
  // The sort is stable, so at equal foot heights trees stay before buildings and the building is
  // painted over the tree.
  std::stable_sort(standing_.begin(), standing_.end(), [](const Standing& a, const Standing& b) { return a.y < b.y; });
  for (const Standing& s : standing_) {
    if (s.kind == 0)
      drawTree(ctx, view, view.trees[s.index]);
    else
      drawBuilding(ctx, view, s.index);
  }
}

void NestSceneRenderer::drawTree(CanvasContext ctx, const NestSceneView& view, const NestTreeView& tree) {
  const NestTreeStage stage = nestTreeStage(tree);
  const CanvasImageSource src = sheet(view, view.night ? kNightFilter : "");
  // The remaining pulse as a share of its 0.5 seconds: a chopPulse of 0.25 gives 0.5. It scales
  // the shake, the flash and the slash together.
  const double pulse = std::clamp(tree.chopPulse / kNestTreeChopPulseSeconds, 0.0, 1.0);
  if (stage == NestTreeStage::Falling || stage == NestTreeStage::Felled) {
    // The stump is drawn first, under the trunk, so it is already in place when the trunk has
    // faded.
    drawCell(ctx, src, nest_sheet::kTreeStump, 0, tree.x, tree.y, kNestTreeScale);
    if (stage == NestTreeStage::Felled) return;
    // The trunk tips over away from the collector, fading as it lands.
    const double fall = 1 - std::clamp(tree.collapseTimer / kNestTreeCollapseSeconds, 0.0, 1.0);
    // A positive rotation turns clockwise on the canvas, so a slash angle pointing right tips the
    // trunk to the right.
    const double side = std::cos(tree.slashAngle) >= 0 ? 1 : -1;
    const NestSheetCell& cell = nest_sheet::kTreeMature;
    const double w = cell.w * kNestTreeScale, h = cell.h * kNestTreeScale;
    ctx.save();
    // The pivot lies 8 px above the foot and the image reaches 8 px below the pivot, so at the
    // start of the fall the trunk stands where the upright tree stood.
    ctx.translate(std::floor(tree.x), std::floor(tree.y - 8));
    // Squaring makes the fall start slowly and speed up: halfway through the time the trunk leans
    // 22.5 degrees, at the end 90.
    ctx.rotate(side * fall * fall * std::numbers::pi / 2);
    // The last quarter fades: a fall of 0.9 gives an alpha of 0.4.
    ctx.setGlobalAlpha(fall > 0.75 ? std::max(0.0, (1 - fall) / 0.25) : 1);
    ctx.drawImage(src, cell.x, cell.y, cell.w, cell.h, -w / 2, -h + 8, w, h);
    ctx.restore();
    return;
  }
  // A hit shakes the tree sideways and flashes it white.
  const double shake = std::round(std::sin(tree.chopPulse * 40) * 3 * pulse);
  const NestSheetCell& cell = treeCell(stage);
  drawCell(ctx, src, cell, 0, tree.x + shake, tree.y, kNestTreeScale);
  if (pulse <= 0) return;
  ctx.save();
  ctx.setGlobalAlpha(std::min(0.85, pulse * 0.85));
  // The white copy takes the same cell and shake as the tree, or it would show as a ghost beside
  // it. At 0.85 alpha some of the tree still shows through.
  drawCell(ctx, sheet(view, kFlashFilter), cell, 0, tree.x + shake, tree.y, kNestTreeScale);
  ctx.restore();
  // The slash over the first part of the pulse.
  const double slashLeft = (pulse * kNestTreeChopPulseSeconds - 0.26) / 0.24;
  if (slashLeft <= 0) return;
  const NestSheetCell& s = nest_sheet::kSlash;
  // With 0.6 left, 0.4 * 4 is 1.6 and frame 1 is shown. The min holds the last frame if rounding
  // reaches 4.
  const int frame = std::min(s.frames - 1, static_cast<int>((1 - slashLeft) * s.frames));
  // The standing trees' cells are all 96 tall, which gives 92.16, so the upper limit of 76
  // applies.
  const double size = std::clamp(0.48 * cell.h * kNestTreeScale, 42.0, 76.0);
  ctx.save();
  ctx.translate(std::floor(tree.x), std::floor(tree.y - 0.38 * cell.h * kNestTreeScale));
  ctx.rotate(tree.slashAngle);
  ctx.setGlobalAlpha(std::clamp(slashLeft + 0.2, 0.2, 1.0));
  ctx.drawImage(view.sheet, s.x + frame * s.w, s.y, s.w, s.h, -size / 2, -size / 2, size, size);
  ctx.restore();
}

void NestSceneRenderer::drawBuilding(CanvasContext ctx, const NestSceneView& view, size_t index) {
  // The list is rebuilt from the same view, so the index from drawStanding is valid as long as the
  // buildings have not changed in between.
  const std::vector<BuildingSpot> buildings = standingBuildings(view.buildings);
  const BuildingSpot& b = buildings[index];
  drawCell(ctx, view.sheet, *b.cell, 0, b.foot.x, b.foot.y, nest_place::kBuildingScale);
  if (b.cell != &nest_sheet::kGrainSilo) return;
  // The silo stands 256 px tall on foot y 1000. Its top is at 744, the sails' hub 88 px lower at
  // 832 and the multiplier's middle at 872.
  const double h = b.cell->h * nest_place::kBuildingScale;
  // The sails turn on the dome's face, behind the multiplier.
  drawWindmillSails(ctx, view, std::floor(b.foot.x), std::floor(b.foot.y - h + 44 * nest_place::kBuildingScale));
  // The silo's multiplier on its face.
  ctx.save();
  ctx.setFont(text_.remapFont("bold 18px \"Tiny5 Fixed\", monospace"));
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Middle);
  ctx.setFillStyle("#3f291c");
  ctx.fillText("x" + js::toFixed(view.buildings.grainSiloMultiplier, 2), std::floor(b.foot.x),
               std::floor(b.foot.y - h / 2));
  ctx.restore();
}

void NestSceneRenderer::drawWindmillSails(CanvasContext ctx, const NestSceneView& view, double hubX, double hubY) {
  if (!view.siloSails || images_.info(view.siloSails).state != ImageState::Loaded) return;
  // The clock starts as NaN, so the first draw steps by 0 instead of by the whole scene time. A
  // second draw at the same view time also adds nothing, while a silo that was culled passes the
  // whole gap on as one step.
  const double dt = std::isfinite(windmillTime_) ? view.time - windmillTime_ : 0;
  windmillTime_ = view.time;
  windmill_.step(dt, view.buildings.grainSiloMultiplier);
  const double size = 144;
  ctx.save();
  ctx.translate(hubX, hubY);
  ctx.rotate(windmill_.angle);
  ctx.drawImage(view.siloSails, -size / 2, -size / 2, size, size);
  ctx.restore();
}

void NestSceneRenderer::drawFieldBees(CanvasContext ctx, const NestSceneView& view) {
  if (!view.bee || images_.info(view.bee).state != ImageState::Loaded) return;
  constexpr double kBeeFrameSeconds[] = {0.105, 0.12, 0.135};
  const double fieldH = nest_sheet::kCornfield.h * nest_place::kBuildingScale;
  int index = 0;
  const auto bees = [&](bool owned, Vec2 foot) {
    if (!owned) return;
    // The index runs on across both fields but advances only for owned ones, giving the bees their
    // own phases (0.6, 2.5, 4.4, 6.3) and wing speeds so that they don't move in step.
    for (int i = 0; i < 2; ++i, ++index) {
      const double phase = 1.9 * index + 0.6;
      const BeePosition b = beeOrbit(foot.x, foot.y - fieldH * 0.55, 70 + 14 * i, 26 + 6 * i, phase, view.time);
      const int frame = static_cast<int>(std::floor(view.time / kBeeFrameSeconds[index % 3])) % 2;
      ctx.save();
      ctx.translate(std::floor(b.x), std::floor(b.y));
      // The mirroring comes after the translate, so the bee flips about its own centre and stays
      // in place.
      if (!b.facingRight) ctx.scale(-1, 1);
      ctx.drawImage(view.bee, frame * 8, 0, 8, 8, -8, -8, 16, 16);
      ctx.restore();
    }
  };
  bees(view.buildings.cornfield, nest_place::kCornfield);
  bees(view.buildings.sunflowerField, nest_place::kSunflowerField);
}

// The parts need different things: the bees their own image, the smoke can do without the sheet,
// the construction effects are skipped until it is loaded, and the health bars use plain
// rectangles.
void NestSceneRenderer::drawEffects(CanvasContext ctx, const NestSceneView& view, bool allHealthBars) {
  drawFieldBees(ctx, view);
  const bool ready = sheetReady(view);
  for (const NestSmokeView& smoke : view.smoke) {
    if (smoke.kind != "smoke") continue;
    const auto f = nestSmokeFrame(smoke);
    if (!f) continue;
    ctx.save();
    ctx.setGlobalAlpha(f->alpha);
    if (ready) {
      const NestSheetCell& cell = nest_sheet::kSmoke;
      const double size = cell.w * smoke.scale;
      ctx.drawImage(view.sheet, cell.x + f->frame * cell.w, cell.y, cell.w, cell.h, std::floor(smoke.x - size / 2),
                    std::floor(smoke.y - size / 2 - f->rise), size, size);
    } else {
      // A grey disc until the sheet has loaded.
      ctx.setFillStyle("#a9aec0");
      ctx.beginPath();
      ctx.arc(smoke.x, smoke.y - f->rise, 10 * smoke.scale, 0, 2 * std::numbers::pi);
      ctx.fill();
    }
    ctx.restore();
  }
  if (ready) {
    for (const NestEffectView& e : view.effects) {
      // Leaving out ended effects and zero durations keeps p at or above 0 and below 1, which the
      // frame sums and the fade below rely on.
      if (e.duration <= 0 || e.elapsed < 0 || e.elapsed >= e.duration) continue;
      const double p = e.elapsed / e.duration;
      ctx.save();
      ctx.setGlobalAlpha(p > 0.7 ? (1 - p) / 0.3 : 1);
      if (e.kind == NestEffectKind::Sparkle) {
        // Three stars twinkling round the new box.
        for (int k = 0; k < 3; ++k) {
          // Eight steps over the effect's life, each star one frame ahead of the one before: at p
          // 0.5 the three show frames 0, 1 and 2.
          const int frame = static_cast<int>(std::floor(p * 8 + k)) % 4;
          drawCell(ctx, view.sheet, nest_sheet::kSparkle, frame, e.x - 24 + 24 * k, e.y - 20 - 14 * (k % 2), 1);
        }
      } else if (e.kind == NestEffectKind::Build) {
        // Chips fly out of a dust cloud as the building goes up.
        for (int k = 0; k < 6; ++k) {
          // The six angles go from 1.1 to 1.9 pi, the upper half of the circle with y pointing
          // down, so the chips start upwards. The 90 * p * p term then pulls them back down.
          const double a = std::numbers::pi * (1.1 + 0.16 * k);
          const double d = 20 + 60 * p;
          drawCell(ctx, view.sheet, nest_sheet::kRubble, k % 4, e.x + std::cos(a) * d,
                   e.y - 30 + std::sin(a) * d * 0.8 + 90 * p * p, 2);
        }
        drawCell(ctx, view.sheet, nest_sheet::kSmoke, std::min(5, static_cast<int>(p * 6)), e.x, e.y, 3);
      } else {
        drawCell(ctx, view.sheet, nest_sheet::kTierUp, std::min(3, static_cast<int>(p * 4)), e.x, e.y - 40 * p, 3);
      }
      ctx.restore();
    }
  }
  for (const NestTreeView& tree : view.trees) {
    // Felled trees get no bar, and the maxHp test also guards the division below.
    if (tree.hp <= 0 || tree.maxHp <= 0 || (!allHealthBars && tree.hp >= tree.maxHp)) continue;
    const double w = 40, x = std::floor(tree.x - w / 2), y = std::floor(tree.y - 12);
    ctx.setFillStyle("#1a1c2c");
    ctx.fillRect(x - 1, y - 1, w + 2, 6);
    ctx.setFillStyle("#a8c66c");
    // With 3 of 4 hp left the fill is 30 of the 40 px, inside a frame 1 px wider on each side.
    ctx.fillRect(x, y, std::round(w * std::clamp(tree.hp / tree.maxHp, 0.0, 1.0)), 4);
  }
}

std::string NestSceneRenderer::barText(const RenderContext& c, const NestBuildBarView& bar) {
  // A requirement of 0 does not count as reached, so below the top tier such a bar shows numbers
  // instead of the complete word.
  const bool complete = bar.tier >= bar.maxTier || (bar.required > 0 && bar.progress >= bar.required);
  if (complete) return c.translate ? c.translate("misc.nestComplete") : "misc.nestComplete";
  auto number = [&](double v) { return c.formatNum ? c.formatNum(v) : js::numberToString(std::floor(v)); };
  return number(bar.progress) + "/" + number(bar.required);
}

std::string NestSceneRenderer::hintText(const RenderContext& c, const NestBuildBarView& bar) {
  auto tr = [&](std::string_view key) { return c.translate ? c.translate(key) : std::string(key); };
  const bool maxed = bar.tier >= bar.maxTier;
  // The evolve hint wins when both apply. At the top tier it is passed over, but the forest hint
  // can still appear.
  if (!maxed && bar.required > 0 && bar.progress >= bar.required) return tr("misc.nestEvolveToLevelUp");
  if (bar.forestIntroSeen && !bar.firstTreeChopped) return tr("misc.nestForestCollectHint");
  return {};
}

void NestSceneRenderer::drawBuildBar(CanvasContext ctx, const RenderContext& c, const NestSceneView& view,
                                     double pulse) {
  const NestBuildBarView& bar = view.bar;
  const double s = c.desktopUiScale > 0 ? c.desktopUiScale : 1;
  // Scales a length to whole pixels but never below 1, so thin edges survive small interface
  // scales: 14 at scale 1.5 becomes 21.
  auto px = [&](double v) { return std::max(1.0, std::round(v * s)); };
  const bool maxed = bar.tier >= bar.maxTier;
  const std::string numeral = nestTierNumeral(maxed ? bar.tier : bar.tier + 1);
  const std::string badgeFont = text_.remapFont("bold " + js::numberToString(px(18)) + "px \"Tiny5 Fixed\", monospace");
  // The plaque grows with wide numerals: at scale 1 a text 25.3 px wide needs 26 + 14 = 40 px,
  // while a narrow one keeps the 32.
  const double badgeWidth = std::max(px(32), std::ceil(canvas_.measureText(badgeFont, numeral)) + px(14));
  // Computed even while the bar is hidden, because the flights at the end still need its centre.
  const NestBuildBarLayout l = nestBuildBarLayout(c.width, s, badgeWidth, pulse);
  if (bar.shown) {
    ctx.save();
    // The badge: a bevelled plaque with the next tier's numeral.
    const double bevel = px(4), inset = px(3);
    ctx.setFillStyle("#3a2314");
    ctx.fillRect(l.badgeX, l.badgeY, l.badgeW, l.badgeH);
    ctx.setFillStyle("#7a4a2a");
    ctx.fillRect(l.badgeX + inset, l.badgeY + inset, l.badgeW - 2 * inset, l.badgeH - 2 * inset);
    ctx.setFillStyle("#a06a3c");
    ctx.fillRect(l.badgeX + inset, l.badgeY + inset, l.badgeW - 2 * inset, bevel / 2);
    ctx.setFillStyle("#5a341c");
    ctx.fillRect(l.badgeX + inset, l.badgeY + l.badgeH - inset - bevel / 2, l.badgeW - 2 * inset, bevel / 2);
    ctx.setFont(badgeFont);
    ctx.setTextAlign(TextAlign::Center);
    ctx.setTextBaseline(TextBaseline::Middle);
    ctx.setFillStyle("#f7deb0");
    ctx.fillText(numeral, std::round(l.badgeX + l.badgeW / 2), std::round(l.badgeY + l.badgeH / 2));
    // The bar: its frame, its dark bed and the brown fill with a light upper half.
    ctx.setFillStyle("#b9824d");
    ctx.fillRect(l.barX - inset, l.barY - inset, l.barW + 2 * inset, l.barH + 2 * inset);
    ctx.setFillStyle("#26170f");
    ctx.fillRect(l.barX, l.barY, l.barW, l.barH);
    // The top tier shows a full bar whatever the progress, and a requirement of 0 gives an empty
    // one instead of a division by zero. Progress 30 of 120 fills a quarter.
    const double fill = maxed ? 1 : bar.required > 0 ? std::clamp(bar.progress / bar.required, 0.0, 1.0) : 0;
    const double fillW = std::round(l.barW * fill);
    if (fillW > 0) {
      // The gradient spans the whole bar, not the fill, so a spot keeps its colour as the fill
      // grows. It is tied to canvas coordinates and must be rebuilt when the bar moves or changes
      // width.
      if (!barGradient_ || barGradientX_ != l.barX || barGradientW_ != l.barW) {
        if (barGradient_) canvas_.releaseGradient(barGradient_);
        barGradient_ = canvas_.createLinearGradient(l.barX, 0, l.barX + l.barW, 0);
        canvas_.addColorStop(barGradient_, 0, "#8b5a35");
        canvas_.addColorStop(barGradient_, 1, "#c1864a");
        barGradientX_ = l.barX;
        barGradientW_ = l.barW;
      }
      ctx.setFillStyle(barGradient_);
      ctx.fillRect(l.barX, l.barY, fillW, l.barH);
      ctx.setFillStyle("rgba(255, 232, 190, 0.18)");
      ctx.fillRect(l.barX, l.barY, fillW, std::floor(l.barH / 2));
    }
    const std::string font = text_.remapFont("bold " + js::numberToString(px(14)) + "px \"Tiny5 Fixed\", monospace");
    ctx.restore();
    CanvasTextOptions shadow{"rgba(0, 0, 0, 0.6)", 1, 1, l.barW - px(8)};
    // These settings come after the restore, so nothing in this method puts them back. The
    // multiplier line and the hint count on the same centred alignment.
    ctx.setFont(font);
    ctx.setTextAlign(TextAlign::Center);
    ctx.setTextBaseline(TextBaseline::Middle);
    text_.drawDirectCanvasText(ctx, barText(c, bar), l.centreX, l.centreY, "#fff3d6", shadow);
    // The multiplier line on its plate.
    auto tr = [&](std::string_view key) { return c.translate ? c.translate(key) : std::string(key); };
    std::string name = tr("currencies.twigs");
    // The unsigned char matters: toupper is undefined for negative values, which the bytes of
    // accented letters can be in a plain char.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::toupper(ch); });
    const std::string line = name + ": x" + js::toFixed(bar.resourceMultiplier, 2);
    const std::string small = text_.remapFont("bold " + js::numberToString(px(12)) + "px \"Tiny5 Fixed\", monospace");
    ctx.setFont(small);
    const double lineW = std::ceil(canvas_.measureText(small, line)) + px(12);
    const double plateY = l.barY + l.barH + px(6);
    ctx.setFillStyle("rgba(20, 12, 8, 0.72)");
    ctx.fillRect(std::round(l.centreX - lineW / 2), plateY, lineW, px(18));
    text_.drawDirectCanvasText(ctx, line, l.centreX, plateY + px(9), "#d9b06c");
    const std::string hint = hintText(c, bar);
    if (!hint.empty()) {
      text_.drawDirectCanvasOutlinedText(ctx, hint, l.centreX, l.barY + l.barH + px(44), "#f7deb0", "#1a1c2c", 3);
    }
  }
  // The flights land on the bar's centre.
  if (!sheetReady(view)) return;
  for (const NestResourceFlightView& f : view.flights) {
    const auto at = nestFlightPoint(f, l.centreX, l.centreY);
    if (!at) continue;
    const NestSheetCell& cell = f.wood ? nest_sheet::kWoodIcon : nest_sheet::kTwigIcon;
    ctx.save();
    ctx.setGlobalAlpha(at->alpha);
    // Moving to the icon's centre first makes it spin about its middle, with the image drawn half
    // its size up and to the left.
    ctx.translate(std::round(at->x), std::round(at->y));
    ctx.rotate(at->rotation);
    ctx.drawImage(view.sheet, cell.x, cell.y, cell.w, cell.h, -at->size / 2, -at->size / 2, at->size, at->size);
    ctx.restore();
  }
}

}  // namespace qwib
