#include "game/render/aquarium_scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/base/js_text.h"
#include "game/browser/canvas2d.h"
#include "game/fishing/aquarium_rules.h"
#include "game/render/aquarium_scene_view.h"
#include "game/world/map_object.h"

namespace qwib {
namespace {

constexpr double kAquariumSwimTop = 112;
constexpr double kAquariumFishDrawScale = 1.5;
constexpr double kAquariumBackdropScale = 2;

// u(k) of a fish: a unit value mixed from its id's hash.
double aquariumFishUnit(uint32_t hash, int k) {
  const int32_t mixed = js::imul(static_cast<int32_t>(hash ^ static_cast<uint32_t>(js::imul(k + 1, static_cast<int32_t>(2246822519u)))),
                             static_cast<int32_t>(3266489917u));
  return static_cast<uint32_t>(mixed) / 4294967295.0;
}

}  // namespace

constexpr std::string_view kAquariumDecorationPath = "map-data/embedded/embedded-map-sprite-";

bool isAquariumDecorationSprite(std::string_view spriteSrc) {
  return spriteSrc.find(kAquariumDecorationPath) != std::string_view::npos;
}

bool aquariumKeepsMapObject(const MapObject& object, std::string_view biomeId) {
  if (!object.spriteSrc) return true;
  const std::string_view src = *object.spriteSrc;
  const size_t at = src.find(kAquariumDecorationPath);
  if (at == std::string_view::npos) return true;
  std::string_view id = src.substr(at + kAquariumDecorationPath.size());
  id = id.substr(0, id.find('.'));
  return aquariumBiomeKeepsDecoration(aquariumBiomeVisual(biomeId), id);
}

AquariumSceneRenderer::AquariumSceneRenderer(Canvas2D& canvas, Images& images)
    // Every species of the largest biome keeps its image and its tinted copy: no copy is baked twice a frame.
    : canvas_(canvas), images_(images, 160), filtered_(canvas, 160) {}

AquariumSceneRenderer::FishProfile AquariumSceneRenderer::profileOf(const std::string& id, double sellValue) {
  const uint32_t s = aquariumFnv1a(id);
  const auto u = [s](int k) { return aquariumFishUnit(s, k); };
  constexpr double tau = 2 * std::numbers::pi;
  FishProfile p;
  p.direction = u(0) >= 0.5 ? 1 : -1;
  p.phase = u(1);
  p.speed = 0.0105 + 0.003 * u(2);
  p.lane = static_cast<int>(s % kLanes);
  p.laneOffset = 16 * (u(3) - 0.5);
  p.swimFrequency = 0.72 + 0.32 * u(4);
  p.driftFrequency = 0.18 + 0.12 * u(5);
  p.swimPhase = tau * u(6);
  p.driftPhase = tau * u(7);
  p.bob = 4 + 4 * u(8);
  p.sway = 3.5 + 2.5 * u(9);
  p.sizeScale = 0.92 + std::min(0.62, 0.16 * std::log10(std::max(1.05, sellValue + 1)));
  return p;
}

void AquariumSceneRenderer::rebuild(const AquariumSceneView& view) {
  entries_.clear();
  entries_.reserve(view.fish.size());
  for (const AquariumSceneFish& f : view.fish) {
    Entry e;
    e.id = f.id;
    e.icon = f.icon;
    e.shiny = f.shiny;
    if (f.shiny) e.tint = aquariumShinyTintFilter(f.id);
    e.speedFactor = f.speedFactor;
    e.profile = profileOf(f.id, f.sellValue);
    e.direction = e.profile.direction;
    entries_.push_back(std::move(e));
  }
  key_ = view.key;
}

double AquariumSceneRenderer::travelOf(const Entry& e, double time) const {
  double travel = std::fmod(time * e.profile.speed * e.speedFactor + e.profile.phase + e.offset, 1.0);
  return travel < 0 ? travel + 1 : travel;
}

void AquariumSceneRenderer::turn(Entry& e, double time) {
  // From the other end the same spot is 1 − the way travelled.
  const double target = 1 - travelOf(e, time);
  e.direction = -e.direction;
  e.offset = 0;
  e.offset = target - travelOf(e, time);
  lastTurned_ = e.id;
}

void AquariumSceneRenderer::maybeTurnOne(double time) {
  const auto unit = [this] { return aquariumFishUnit(aquariumFnv1a("turn"), static_cast<int>(turnCount_++)); };
  if (nextTurnAt_ < 0 || time < lastTime_) nextTurnAt_ = time + 7 + 9 * unit();
  if (time < nextTurnAt_ || entries_.empty()) return;
  nextTurnAt_ = time + 7 + 9 * unit();
  size_t pick = static_cast<size_t>(unit() * entries_.size()) % entries_.size();
  // Not the last one turned, when there is another.
  if (entries_.size() > 1 && entries_[pick].id == lastTurned_) pick = (pick + 1) % entries_.size();
  turn(entries_[pick], time);
}

std::optional<std::string> AquariumSceneRenderer::handleFishClick(double worldX, double worldY) {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    Entry& e = *it;
    if (e.w <= 0) continue;
    if (std::abs(worldX - e.x) <= e.w / 2 + 10 && std::abs(worldY - e.y) <= e.h / 2 + 10) {
      turn(e, lastTime_);
      return e.id;
    }
  }
  return std::nullopt;
}

int AquariumSceneRenderer::directionOf(std::string_view id) const {
  for (const Entry& e : entries_)
    if (e.id == id) return e.direction;
  return 0;
}

void AquariumSceneRenderer::release() {
  entries_.clear();
  key_.clear();
  filtered_.clear();
  images_.clear();
}

void AquariumSceneRenderer::drawBackdrop(CanvasContext ctx, const std::string& biomeId, double worldWidth,
                                         double waterBottom, double viewLeft, double viewTop, double viewWidth,
                                         double viewHeight) {
  const ImageId image = images_.loaded(kBackdropPath);
  if (!image) {
    images_.request(kBackdropPath);
    return;
  }
  const ImageInfo info = images_.info(image);
  if (info.width <= 0 || info.height <= 0) return;
  CanvasImageSource source = image;
  const AquariumBiomeVisual& visual = aquariumBiomeVisual(biomeId);
  if (visual.backgroundFilter && *visual.backgroundFilter) {
    const CanvasId baked = filtered_.get(image, info.width, info.height, visual.backgroundFilter);
    if (baked) source = baked;
  }
  const double tileW = info.width * kAquariumBackdropScale, tileH = info.height * kAquariumBackdropScale;
  const double bottom = std::min(waterBottom, viewTop + viewHeight);
  const double right = std::min(worldWidth, viewLeft + viewWidth);
  ctx.setFillStyle("#4ba6dd");
  ctx.fillRect(std::max(0.0, viewLeft), std::max(0.0, viewTop), std::max(0.0, right - std::max(0.0, viewLeft)),
               std::max(0.0, bottom - std::max(0.0, viewTop)));
  const int row0 = static_cast<int>(std::max(0.0, std::floor(viewTop / tileH)));
  const int col0 = static_cast<int>(std::max(0.0, std::floor(viewLeft / tileW)));
  for (int row = row0; row * tileH < bottom; ++row) {
    const double y = row * tileH;
    const double h = std::min(tileH, waterBottom - y);  // the sea bed cuts the last row
    if (h <= 0) break;
    const double sourceH = h / kAquariumBackdropScale;
    for (int col = col0; col * tileW < right; ++col) {
      const double x = col * tileW;
      if (row % 2 == 0) {
        ctx.drawImage(source, 0, 0, info.width, sourceH, x, y, tileW, h);
      } else {
        // Every second row mirrored vertically, so the rows meet without a seam.
        ctx.save();
        ctx.translate(x, y + tileH);
        ctx.scale(1, -1);
        ctx.drawImage(source, 0, info.height - sourceH, info.width, sourceH, 0, tileH - h, tileW, h);
        ctx.restore();
      }
    }
  }
}

void AquariumSceneRenderer::draw(CanvasContext ctx, const AquariumSceneView& view, double time, double worldWidth,
                                 double worldHeight, double viewLeft, double viewTop, double viewWidth,
                                 double viewHeight) {
  if (view.key != key_) rebuild(view);
  maybeTurnOne(time);
  lastTime_ = time;
  const double waterBottom = std::max(0.0, worldHeight - kSeaBedHeight);
  drawBackdrop(ctx, view.biomeId, worldWidth, waterBottom, viewLeft, viewTop, viewWidth, viewHeight);

  const double bandTop = kAquariumSwimTop;
  const double bandBottom = std::max(232.0, worldHeight - 290);
  const double laneHeight = (bandBottom - bandTop) / kLanes;
  constexpr double tau = 2 * std::numbers::pi;
  constexpr double degree = std::numbers::pi / 180;
  for (Entry& e : entries_) {
    e.w = 0;
    const ImageId image = images_.loaded(e.icon);
    if (!image) {
      images_.request(e.icon);
      continue;
    }
    const ImageInfo info = images_.info(image);
    if (info.width <= 0 || info.height <= 0) continue;
    const FishProfile& p = e.profile;
    const double w = info.width * kAquariumFishDrawScale * p.sizeScale;
    const double h = info.height * kAquariumFishDrawScale * p.sizeScale;
    const double swim = time * p.swimFrequency * tau + p.swimPhase;
    const double drift = time * p.driftFrequency * tau + p.driftPhase;
    const double minX = 72 + w / 2, maxX = worldWidth - 96 - w / 2;
    const double span = maxX - minX;
    const double travel = travelOf(e, time);
    double x = span < 0 ? (minX + maxX) / 2 : e.direction > 0 ? minX + travel * span : maxX - travel * span;
    x += std::sin(swim) * p.sway;
    const double y = bandTop + (p.lane + 0.5) * laneHeight + p.laneOffset + std::sin(swim) * p.bob + 3 * std::sin(drift);
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    if (x + w < viewLeft || x - w > viewLeft + viewWidth || y + h < viewTop || y - h > viewTop + viewHeight) continue;
    CanvasImageSource source = image;
    if (e.shiny) {
      const CanvasId tinted = filtered_.get(image, info.width, info.height, e.tint);
      if (tinted) source = tinted;
    }
    ctx.save();
    ctx.translate(x, y);
    ctx.rotate(e.direction * (30 + 3 * std::sin(swim)) * degree);
    ctx.scale(e.direction, 1);
    ctx.drawImage(source, -w / 2, -h / 2, w, h);
    ctx.restore();
  }
}

}  // namespace qwib
