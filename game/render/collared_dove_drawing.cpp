// Dave and his family: frames from the dove sheet's tags, a flattened silhouette shadow
// that fades as they rise, drawn in y order at their feet points.
#include <algorithm>
#include <cmath>
#include <vector>

#include "game/browser/images.h"
#include "game/base/stable_order.h"
#include "game/render/player_renderer.h"
#include "game/render/render_context.h"
#include "game/render/sprite_assets.h"

namespace qwib {

namespace {

// Where the feet stand in a 64-pixel cell of the dove sheet.
constexpr double kDoveFeetRow = 54;

// The tag whose frames play for a state, and how many seconds each frame stays up.
struct DoveAnimation {
  const char* list;
  double seconds;
};

// A state not named here plays "idle". Foraging depends on the walking flag as well: the "walk"
// frames at 0.08 seconds while it is set, a little quicker than a plain walk, otherwise "forage".
DoveAnimation doveAnimation(const RenderDove& dove) {
  if (dove.state == "walk") return {"walk", 0.1};
  if (dove.state == "coo") return {"coo", 0.09};
  if (dove.state == "fly") return {"fly", 0.09};
  if (dove.state == "forage") return dove.walking ? DoveAnimation{"walk", 0.08} : DoveAnimation{"forage", 0.07};
  if (dove.state == "sleep") return {"sleep", 0.16};
  return {"idle", 0.15};
}

}  // namespace

void PlayerRenderer::drawCollaredDove(CanvasContext ctx, const RenderContext& c) {
  if (c.collaredDoves.empty() || !c.collaredDoveFrames || !c.collaredDoveSprite) return;
  const ImageInfo info = images_.info(c.collaredDoveSprite);
  if (info.state != ImageState::Loaded) return;
  std::vector<const RenderDove*> order;
  for (const RenderDove& d : c.collaredDoves) order.push_back(&d);
  // Sorting pointers leaves the context's list as it was, and the stable sort keeps doves with
  // equal y in list order, so they don't swap places between frames.
  stableSortBy(order, [](const RenderDove* a, const RenderDove* b) { return a->y < b->y; });
  const CanvasId black = tinter_.silhouette(c.collaredDoveSprite, info.width, info.height);
  for (const RenderDove* d : order) {
    const DoveAnimation anim = doveAnimation(*d);
    const FrameList& frames = (*c.collaredDoveFrames)[anim.list];
    if (frames.empty()) continue;
    // An animationTime of 0.95 at 0.1 seconds a frame gives step 9, which in a list of 4 frames is
    // frame 1. Negative times are raised to 0 before the cast to an unsigned index.
    const auto index = static_cast<size_t>(std::max(0.0, std::floor(d->animationTime / anim.seconds))) % frames.size();
    const SpriteFrame& f = frames[index];
    const double scale = d->size / kCollaredDoveCell;
    const double w = f.w * scale, h = f.h * scale;
    const double top = -kDoveFeetRow * scale;
    const double dir = d->facingRight ? 1 : -1;
    if (black) {
      // At flyHeight 5 the rise is 0.5 and the shadow's alpha factor 0.35; from 10 upward it stays
      // at 0.2. The shadow keeps to the ground point, while only the bird is lifted.
      const double rise = std::min(1.0, std::max(0.0, d->flyHeight) / 10);
      ctx.save();
      ctx.setGlobalAlpha(ctx.state().globalAlpha * (0.5 - 0.3 * rise));
      ctx.translate(d->x, d->y);
      ctx.scale(dir, kShadowFlatten);
      ctx.drawImage(black, f.x, f.y, f.w, f.h, -w / 2, -h / 2, w, h);
      ctx.restore();
    }
    ctx.save();
    ctx.translate(std::floor(d->x), std::floor(d->y - d->flyHeight));
    if (!d->facingRight) ctx.scale(-1, 1);
    ctx.drawImage(c.collaredDoveSprite, f.x, f.y, f.w, f.h, -w / 2, top, w, h);
    ctx.restore();
  }
}

}  // namespace qwib
