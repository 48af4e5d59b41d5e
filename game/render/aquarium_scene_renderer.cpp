/*
 * Draws the aquarium: the tiled water and floor first, then the fish over them. A changed view key
 * rebuilds the fish entries, whose looks and motion derive from their ids. Fish are packed into
 * one atlas canvas once their images are loaded. A large enough group off mobile is then drawn as
 * scrolling strips, one per direction and speed tier, and otherwise each fish is drawn by itself.
 * Both ways store each fish's last position and size, which clicks and turns read, and both share
 * the lane layout so that a fish keeps its height band when the mode changes.
 */
#include "game/render/aquarium_scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/base/js_text.h"
#include "game/base/random.h"
#include "game/browser/canvas2d.h"
#include "game/fishing/aquarium_rules.h"
#include "game/render/aquarium_floor.h"
#include "game/render/aquarium_scene_view.h"
#include "game/world/map_object.h"

namespace qwib {
namespace {

constexpr double kAquariumSwimTop = 112;
constexpr double kAquariumFishDrawScale = 1.5;
constexpr double kAquariumBackdropScale = 2;

// u(k) of a fish: a unit value mixed from its id's hash.
double aquariumFishUnit(uint32_t hash, int k) {
  // k + 1 is multiplied before the xor so that each k alters many bits of the hash, k = 0
  // included; imul keeps the low 32 bits without signed overflow.
  const int32_t mixed = js::imul(static_cast<int32_t>(hash ^ static_cast<uint32_t>(js::imul(k + 1, static_cast<int32_t>(2246822519u)))),
                             static_cast<int32_t>(3266489917u));
  // Dividing by 2^32 − 1 makes the range include both 0 and 1.
  return static_cast<uint32_t>(mixed) / 4294967295.0;
}

}  // namespace

constexpr std::string_view kAquariumDecorationPath = "map-data/embedded/embedded-map-sprite-";

bool isAquariumDecorationSprite(std::string_view spriteSrc) {
  return spriteSrc.find(kAquariumDecorationPath) != std::string_view::npos;
}

// Objects without a sprite, or with one from elsewhere, are kept. For an embedded sprite the text
// between the path prefix and the next dot is the id the biome is asked about:
// "…embedded-map-sprite-12.png" gives "12".
bool aquariumKeepsMapObject(const MapObject& object, std::string_view biomeId) {
  if (!object.spriteSrc) return true;
  const std::string_view src = *object.spriteSrc;
  const size_t at = src.find(kAquariumDecorationPath);
  if (at == std::string_view::npos) return true;
  std::string_view id = src.substr(at + kAquariumDecorationPath.size());
  id = id.substr(0, id.find('.'));
  return aquariumBiomeKeepsDecoration(aquariumBiomeVisual(biomeId), id);
}

AquariumSceneRenderer::AquariumSceneRenderer(Canvas2D& canvas, Images& images, Random& random)
    // Every species of the largest biome keeps its image and its tinted copy: no copy is baked twice a frame.
    : canvas_(canvas), random_(random), images_(images, 160), filtered_(canvas, 160) {}

AquariumSceneRenderer::~AquariumSceneRenderer() { releaseCanvases(); }

// Releases the canvases this class owns directly and resets the keys and flags that describe them,
// so the next draw builds them anew. The entries, the images and the filtered copies stay.
void AquariumSceneRenderer::releaseCanvases() {
  if (backdrop_) canvas_.release(backdrop_);
  if (atlas_) canvas_.release(atlas_);
  for (School& school : schools_)
    if (school.strip) canvas_.release(school.strip);
  backdrop_ = atlas_ = CanvasId{};
  backdropKey_.clear();
  atlasKey_.clear();
  atlasReady_ = false;
  schools_.clear();
  schoolsDirty_ = true;
}

// Everything but the size comes from the id's hash, so a fish swims the same way after each
// rebuild.
AquariumSceneRenderer::FishProfile AquariumSceneRenderer::profileOf(const std::string& id, double sellValue) {
  const uint32_t s = aquariumFnv1a(id);
  const auto u = [s](int k) { return aquariumFishUnit(s, k); };
  constexpr double tau = 2 * std::numbers::pi;
  FishProfile p;
  p.direction = u(0) >= 0.5 ? 1 : -1;
  p.phase = u(1);
  // The speed is a share of the swimming span per unit of time: at speed factor 1 a crossing takes
  // about 74 to 95 units.
  p.speed = 0.0105 + 0.003 * u(2);
  p.lane = static_cast<int>(s % kLanes);
  p.laneOffset = 16 * (u(3) - 0.5);
  p.swimFrequency = 0.72 + 0.32 * u(4);
  p.driftFrequency = 0.18 + 0.12 * u(5);
  p.swimPhase = tau * u(6);
  p.driftPhase = tau * u(7);
  p.bob = 4 + 4 * u(8);
  p.sway = 3.5 + 2.5 * u(9);
  // The size grows with the logarithm of the value: 99 gives 0.92 + 0.16 × 2 = 1.24, and from
  // about 7500 it stays at 1.54. The floor of 1.05 keeps the logarithm defined for zero or
  // negative values.
  p.sizeScale = 0.92 + std::min(0.62, 0.16 * std::log10(std::max(1.05, sellValue + 1)));
  return p;
}

// Starts every fish afresh from the view, so turns made since the last rebuild are forgotten.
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
    // Speed factors from 0.65 to 1.55 map to tiers 0 to 3, with values outside clamped: 1.0 gives
    // 0.39 × 3 = 1.17, so tier 1. The tier must stay within 0 to 3, as it indexes the eight strip
    // groups.
    const double share = std::clamp((f.speedFactor - 0.65) / 0.9, 0.0, 1.0);
    e.tier = static_cast<int>(std::lround(3 * share));
    entries_.push_back(std::move(e));
  }
  key_ = view.key;
  // The strips take the fish from where they swim then.
  schooling_ = false;
  atlasReady_ = false;
  schoolsDirty_ = true;
}

double AquariumSceneRenderer::travelOf(const Entry& e, double time) const {
  // The offset left by a turn can be negative, and fmod keeps the sign of its input, so the result
  // is lifted back into the range from 0 to 1.
  double travel = std::fmod(time * e.profile.speed * e.speedFactor + e.profile.phase + e.offset, 1.0);
  return travel < 0 ? travel + 1 : travel;
}

// Reverses a fish without moving it. One heading right at travel 0.3 stands 0.3 of the span from
// the left; heading left, the same spot is travel 0.7.
void AquariumSceneRenderer::turn(Entry& e, double time) {
  // From the other end the same spot is 1 − the way travelled.
  const double target = 1 - travelOf(e, time);
  e.direction = -e.direction;
  // The offset is cleared so that the next travelOf gives the unshifted travel; the difference to
  // the target is then the whole new offset. The target has to be taken before this.
  e.offset = 0;
  e.offset = target - travelOf(e, time);
  if (schooling_ && e.w > 0) {
    // In the strips: the other school's strip, with the fish where it stood.
    e.schoolX = e.x - e.direction * schoolSpeed(e.tier) * time;
  }
  // The fish now belongs to another group, so both the strip it left and the one it joined must be
  // redrawn.
  schoolsDirty_ = true;
  lastTurned_ = e.id;
}

// Turns one fish at random intervals of 7 to 16 units. A clock that runs backwards draws a new
// moment, as the old one could lie far ahead.
void AquariumSceneRenderer::maybeTurnOne(double time) {
  if (nextTurnAt_ < 0 || time < lastTime_) nextTurnAt_ = time + 7 + 9 * random_.next();
  // With no fish the due moment is left standing, so the first fish to appear can turn at once.
  if (time < nextTurnAt_ || entries_.empty()) return;
  nextTurnAt_ = time + 7 + 9 * random_.next();
  // When the pick repeats the last fish, a step of 1 to n − 1 leads to another: with five fish and
  // pick 2, the steps reach 3, 4, 0 or 1.
  size_t pick = static_cast<size_t>(random_.below(entries_.size()));
  // Not the last one turned, when there is another: one of the others, evenly.
  if (entries_.size() > 1 && entries_[pick].id == lastTurned_)
    pick = (pick + 1 + static_cast<size_t>(random_.below(entries_.size() - 1))) % entries_.size();
  turn(entries_[pick], time);
}

std::optional<std::string> AquariumSceneRenderer::handleFishClick(double worldX, double worldY) {
  // Goes backwards because fish drawn one by one are painted in entry order, so the one on top is
  // tried first.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    Entry& e = *it;
    // A zero width marks a fish that has no drawn position, for example while its image loads.
    if (e.w <= 0) continue;
    if (std::abs(worldX - e.x) <= e.w / 2 + 10 && std::abs(worldY - e.y) <= e.h / 2 + 10) {
      // The stored positions belong to the last draw, so the turn uses that draw's time.
      turn(e, lastTime_);
      return e.id;
    }
  }
  return std::nullopt;
}

// Returns 1 for right and −1 for left, or 0 when no fish has the id.
int AquariumSceneRenderer::directionOf(std::string_view id) const {
  for (const Entry& e : entries_)
    if (e.id == id) return e.direction;
  return 0;
}

void AquariumSceneRenderer::release() {
  entries_.clear();
  // With the key empty, the next draw of a view with a non-empty key rebuilds the entries.
  key_.clear();
  releaseCanvases();
  filtered_.clear();
  images_.clear();
}

void AquariumSceneRenderer::drawBackdropTiles(CanvasContext ctx, CanvasImageSource source, double tileW,
                                              double tileH, int imageW, int imageH, double waterBottom, double left,
                                              double top, double right, double bottom) {
  // The plain water colour lies under the tiles, so transparent parts of the image do not show
  // what was there before.
  ctx.setFillStyle("#4ba6dd");
  ctx.fillRect(left, top, std::max(0.0, right - left), std::max(0.0, std::min(bottom, waterBottom) - top));
  // Starts at the first row that reaches into the view, but counts rows from the top of the world,
  // so the mirrored rows stay the same ones while the view scrolls.
  const int row0 = static_cast<int>(std::max(0.0, std::floor(top / tileH)));
  const int col0 = static_cast<int>(std::max(0.0, std::floor(left / tileW)));
  for (int row = row0; row * tileH < std::min(bottom, waterBottom); ++row) {
    const double y = row * tileH;
    const double h = std::min(tileH, waterBottom - y);  // the sea bed cuts the last row
    if (h <= 0) break;
    // The source is cropped in the same proportion as the tile, so a cut row is not squashed: with
    // tiles 200 high from an image 100 high and water down to 530, row 2 is 130 high and takes 65
    // source rows.
    const double sourceH = h * imageH / tileH;
    for (int col = col0; col * tileW < right; ++col) {
      const double x = col * tileW;
      if (row % 2 == 0) {
        ctx.drawImage(source, 0, 0, imageW, sourceH, x, y, tileW, h);
      } else {
        // Every second row mirrored vertically, so the rows meet without a seam.
        ctx.save();
        ctx.translate(x, y + tileH);
        ctx.scale(1, -1);
        // After the flip, y runs upwards from the tile's bottom, so the part from tileH − h to
        // tileH is the top h of the tile. It shows the bottom of the image, which is why the crop
        // starts at imageH − sourceH.
        ctx.drawImage(source, 0, imageH - sourceH, imageW, sourceH, 0, tileH - h, tileW, h);
        ctx.restore();
      }
    }
  }
}

// Until the image is loaded this only requests it and draws neither water nor floor. Off mobile
// the whole world is painted once into a canvas, and each frame copies the part in view.
void AquariumSceneRenderer::drawBackdrop(CanvasContext ctx, const std::string& biomeId, double worldWidth,
                                         double worldHeight, double viewLeft, double viewTop, double viewWidth,
                                         double viewHeight, bool mobile) {
  const ImageId image = images_.loaded(kBackdropPath);
  if (!image) {
    images_.request(kBackdropPath);
    return;
  }
  const ImageInfo info = images_.info(image);
  if (info.width <= 0 || info.height <= 0) return;
  CanvasImageSource source = image;
  const AquariumBiomeVisual& visual = aquariumBiomeVisual(biomeId);
  const std::string filter = visual.backgroundFilter ? visual.backgroundFilter : "";
  if (!filter.empty()) {
    const CanvasId baked = filtered_.get(image, info.width, info.height, filter);
    // If the filtered copy could not be had, the unfiltered image serves for now.
    if (baked) source = baked;
  }
  const double tileW = info.width * kAquariumBackdropScale, tileH = info.height * kAquariumBackdropScale;
  const int w = static_cast<int>(std::ceil(worldWidth)), h = static_cast<int>(std::ceil(worldHeight));
  if (w <= 0 || h <= 0) return;
  const double waterBottom = std::max(0.0, h - kSeaBedHeight);
  const double left = std::max(0.0, viewLeft), top = std::max(0.0, viewTop);
  const double right = std::min(double(w), viewLeft + viewWidth), bottom = std::min(double(h), viewTop + viewHeight);
  if (right <= left || bottom <= top) return;
  if (mobile) {
    // No world-sized canvas on a phone: the rows in view, then the floor over them.
    if (backdrop_) {
      // The desktop canvas is let go when the layout turns mobile; clearing its key goes with it.
      canvas_.release(backdrop_);
      backdrop_ = CanvasId{};
      backdropKey_.clear();
    }
    ctx.save();
    ctx.beginPath();
    ctx.rect(left, top, right - left, bottom - top);
    ctx.clip();
    drawBackdropTiles(ctx, source, tileW, tileH, info.width, info.height, waterBottom, left, top, right, bottom);
    const double clip[] = {left, top, right, bottom};
    drawAquariumFloor(ctx, w, h, clip);
    ctx.restore();
    return;
  }
  // Holds everything the painting depends on. The source id is included so that the canvas is
  // repainted once a filtered copy takes the place of the plain image.
  const std::string key = std::to_string(w) + "x" + std::to_string(h) + "|" + std::to_string(image.value) + "|" +
                          std::to_string(info.width) + "x" + std::to_string(info.height) + "|" + filter + "|" +
                          std::to_string(source.id);
  if (!backdrop_ || key != backdropKey_) {
    if (!backdrop_) {
      backdrop_ = canvas_.createCanvas(w, h);
    } else {
      canvas_.resize(backdrop_, w, h);
    }
    CanvasContext c = canvas_.context(backdrop_);
    c.clearRect(0, 0, w, h);
    drawBackdropTiles(c, source, tileW, tileH, info.width, info.height, waterBottom, 0, 0, w, h);
    drawAquariumFloor(c, w, h);
    backdropKey_ = key;
  }
  // Source and target rectangles are equal because the canvas is as large as the world, at scale
  // 1.
  ctx.drawImage(backdrop_, left, top, right - left, bottom - top, left, top, right - left, bottom - top);
}

// Packs the fish images into one canvas and notes each fish's cell in its entry. Returns false
// when there are no fish or as long as one image or shiny tint is missing; the caller then draws
// the fish one by one.
bool AquariumSceneRenderer::buildAtlas() {
  // Packed already for these fish: nothing to look at until they change.
  if (atlasReady_ && atlas_) return true;
  // Keyed by the fish, their shine and their images' sizes.
  std::string key;
  double area = 0, widest = 0;
  std::vector<std::pair<CanvasImageSource, ImageInfo>> sources(entries_.size(), {ImageId{}, ImageInfo{}});
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    const ImageId image = images_.loaded(e.icon);
    if (!image) {
      images_.request(e.icon);
      return false;
    }
    const ImageInfo info = images_.info(image);
    if (info.width <= 0 || info.height <= 0) return false;
    CanvasImageSource source = image;
    if (e.shiny) {
      const CanvasId tinted = filtered_.get(image, info.width, info.height, e.tint);
      if (!tinted) return false;
      source = tinted;
    }
    sources[i] = {source, info};
    key += e.id;
    key += e.shiny ? "*" : "-";
    key += std::to_string(info.width) + "x" + std::to_string(info.height) + ";";
    // The 4 added to each side is twice the padding used below, so the estimate matches the real
    // cells.
    area += double(info.width + 4) * (info.height + 4);
    widest = std::max(widest, double(info.width + 4));
  }
  if (entries_.empty()) return false;
  if (atlas_ && key == atlasKey_) {
    atlasReady_ = true;
    return true;
  }
  constexpr int pad = 2;
  // The width doubles up to 2048 until it holds the widest cell and the root of 1.5 times the
  // area. A hundred images of 60 × 60 make cells of 64 × 64, area 409600 and root 784, so the
  // width is 1024 with 16 cells a row.
  int width = 256;
  while (width < 2048 && (width < widest || width < std::sqrt(1.5 * area))) width *= 2;
  // Rows left to right.
  double x = 0, y = 0, rowH = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const ImageInfo& info = sources[i].second;
    const double cellW = info.width + 2 * pad, cellH = info.height + 2 * pad;
    // The test for x > 0 keeps a cell wider than the canvas from opening an empty row before
    // itself.
    if (x > 0 && x + cellW > width) {
      x = 0;
      y += rowH;
      rowH = 0;
    }
    Entry& e = entries_[i];
    // The empty border keeps a scaled or rotated fish from picking up its neighbour's pixels at
    // the edges.
    e.ax = x + pad;
    e.ay = y + pad;
    e.aw = info.width;
    e.ah = info.height;
    x += cellW;
    rowH = std::max(rowH, cellH);
  }
  const int height = std::max(1, static_cast<int>(std::ceil(y + rowH)));
  if (!atlas_) {
    atlas_ = canvas_.createCanvas(width, height);
  } else {
    canvas_.resize(atlas_, width, height);
  }
  CanvasContext c = canvas_.context(atlas_);
  c.clearRect(0, 0, width, height);
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    c.drawImage(sources[i].first, e.ax, e.ay, e.aw, e.ah);
  }
  atlasKey_ = key;
  atlasReady_ = true;
  // New places in the atlas: the strips are drawn again.
  for (School& school : schools_) school.key.clear();
  schoolsDirty_ = true;
  return true;
}

// Places every fish from its travel and draws those in view. With paint false it only stores the
// positions, which the strips need as their start.
void AquariumSceneRenderer::drawFishOneByOne(CanvasContext ctx, double time, double worldWidth, double worldHeight,
                                             double viewLeft, double viewTop, double viewWidth, double viewHeight,
                                             bool paint) {
  const double bandTop = kAquariumSwimTop;
  // The lower limit of 232 keeps the band at least 120 high in a low world.
  const double bandBottom = std::max(232.0, worldHeight - 290);
  const double laneHeight = (bandBottom - bandTop) / kLanes;
  constexpr double tau = 2 * std::numbers::pi;
  constexpr double degree = std::numbers::pi / 180;
  for (Entry& e : entries_) {
    // Cleared first, so a fish skipped below for want of an image cannot be clicked at an old
    // place.
    e.w = 0;
    CanvasImageSource source = atlas_;
    double sx = 0, sy = 0, sw = 0, sh = 0;
    const bool fromAtlas = atlas_ && e.aw > 0;
    if (fromAtlas) {
      source = atlas_;
      sx = e.ax;
      sy = e.ay;
      sw = e.aw;
      sh = e.ah;
    } else {
      const ImageId image = images_.loaded(e.icon);
      if (!image) {
        images_.request(e.icon);
        continue;
      }
      const ImageInfo info = images_.info(image);
      if (info.width <= 0 || info.height <= 0) continue;
      source = image;
      if (e.shiny) {
        const CanvasId tinted = filtered_.get(image, info.width, info.height, e.tint);
        if (tinted) source = tinted;
      }
      sw = info.width;
      sh = info.height;
    }
    const FishProfile& p = e.profile;
    const double w = sw * kAquariumFishDrawScale * p.sizeScale;
    const double h = sh * kAquariumFishDrawScale * p.sizeScale;
    const double swim = time * p.swimFrequency * tau + p.swimPhase;
    const double drift = time * p.driftFrequency * tau + p.driftPhase;
    // The margins include half the width, so apart from the sway the fish's unrotated box stays
    // inside the world.
    const double minX = 72 + w / 2, maxX = worldWidth - 96 - w / 2;
    const double span = maxX - minX;
    const double travel = travelOf(e, time);
    // A fish too wide for the world has a negative span and stays in the middle.
    double x = span < 0 ? (minX + maxX) / 2 : e.direction > 0 ? minX + travel * span : maxX - travel * span;
    x += std::sin(swim) * p.sway;
    const double y = bandTop + (p.lane + 0.5) * laneHeight + p.laneOffset + std::sin(swim) * p.bob + 3 * std::sin(drift);
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    // The position is stored before this test, so fish out of view still have one. Testing by the
    // full size rather than half leaves room for the tilt.
    if (!paint || x + w < viewLeft || x - w > viewLeft + viewWidth || y + h < viewTop || y - h > viewTop + viewHeight)
      continue;
    ctx.save();
    ctx.translate(x, y);
    // The tilt swings between 27 and 33 degrees. It takes the sign of the direction, so with the
    // mirroring below a fish heading left is the exact mirror image of one heading right.
    ctx.rotate(e.direction * (30 + 3 * std::sin(swim)) * degree);
    ctx.scale(e.direction, 1);
    if (fromAtlas) {
      ctx.drawImage(source, sx, sy, sw, sh, -w / 2, -h / 2, w, h);
    } else {
      ctx.drawImage(source, -w / 2, -h / 2, w, h);
    }
    ctx.restore();
  }
}

void AquariumSceneRenderer::drawSchools(CanvasContext ctx, double time, double worldWidth, double worldHeight,
                                        double viewLeft, double viewTop, double viewWidth, double viewHeight) {
  const double bandTop = kAquariumSwimTop;
  const double bandBottom = std::max(232.0, worldHeight - 290);
  const double laneHeight = (bandBottom - bandTop) / kLanes;
  const double stripTop = bandTop - 44;
  const int stripW = std::max(1, static_cast<int>(std::ceil(worldWidth)));
  // The strip reaches 44 beyond the band at both ends, as room for fish in the outer lanes. In a
  // world 800 high the band runs from 112 to 510, and the strip is 486 high from 68.
  const int stripH = static_cast<int>(std::ceil(bandBottom - bandTop + 88));
  // The groups: direction × speed tier, each one strip, drawn again only after a turn or a change.
  if (schoolsDirty_ || schoolsW_ != stripW || schoolsH_ != stripH) {
    schoolsDirty_ = false;
    schoolsW_ = stripW;
    schoolsH_ = stripH;
    updateSchools(stripW, stripH, laneHeight);
  }
  drawSchoolStrips(ctx, time, stripW, stripH, stripTop, laneHeight, viewLeft, viewTop, viewWidth, viewHeight);
}

// Brings the strips in line with the fish, repainting only groups whose members, places or size
// changed. Needs a finished atlas, since the fish are copied from their cells.
void AquariumSceneRenderer::updateSchools(int stripW, int stripH, double laneHeight) {
  constexpr double degree = std::numbers::pi / 180;
  std::vector<std::string> keys(8);
  for (const Entry& e : entries_) {
    // Groups 0 to 3 swim left and 4 to 7 right, by tier; the same sum is used wherever a group is
    // looked up.
    const int group = (e.direction > 0 ? 4 : 0) + e.tier;
    char place[32];
    std::snprintf(place, sizeof place, "@%.3f;", e.schoolX);
    // The place is part of the key, so a fish that returns to a group at another spot forces a
    // repaint.
    keys[group] += e.id + place;
  }
  std::vector<School> kept;
  for (int group = 0; group < 8; ++group) {
    if (keys[group].empty()) continue;
    School* school = nullptr;
    for (School& s : schools_)
      if (s.strip && s.direction == (group >= 4 ? 1 : -1) && s.tier == group % 4) school = &s;
    School fresh;
    if (!school) {
      fresh.direction = group >= 4 ? 1 : -1;
      fresh.tier = group % 4;
      // A different phase for each group keeps the strips from bobbing in step.
      fresh.phase = 0.9 * group;
      school = &fresh;
    }
    if (school->key != keys[group] || school->width != stripW || school->height != stripH) {
      if (!school->strip) {
        school->strip = canvas_.createCanvas(stripW, stripH);
      } else {
        canvas_.resize(school->strip, stripW, stripH);
      }
      school->width = stripW;
      school->height = stripH;
      CanvasContext c = canvas_.context(school->strip);
      c.clearRect(0, 0, stripW, stripH);
      for (const Entry& e : entries_) {
        if ((e.direction > 0 ? 4 : 0) + e.tier != group) continue;
        const double w = e.aw * kAquariumFishDrawScale * e.profile.sizeScale;
        const double h = e.ah * kAquariumFishDrawScale * e.profile.sizeScale;
        const double y = (e.profile.lane + 0.5) * laneHeight + e.profile.laneOffset + 44;
        // Brings the place into the strip's width, as it can be negative or many widths away.
        double x = std::fmod(e.schoolX, stripW);
        if (x < 0) x += stripW;
        // A fish across an end shows at both: the strip repeats.
        for (double at : {x - stripW, x, x + stripW}) {
          // With a strip 1000 wide, a fish 40 wide at 990 is painted at −10 and 990, while the
          // copies at −1010 and 1990 are skipped.
          if (at + w < 0 || at - w > stripW) continue;
          c.save();
          c.translate(at, y);
          // The tilt is fixed here because the fish is baked into the strip; only the whole strip
          // moves.
          c.rotate(e.direction * 30 * degree);
          c.scale(e.direction, 1);
          c.drawImage(atlas_, e.ax, e.ay, e.aw, e.ah, -w / 2, -h / 2, w, h);
          c.restore();
        }
      }
      school->key = keys[group];
    }
    kept.push_back(std::move(*school));
    // The canvas now belongs to the kept school. Clearing the old handle stops the loop below,
    // which frees the strips of groups left without fish, from releasing it.
    school->strip = CanvasId{};
  }
  for (School& s : schools_)
    if (s.strip) canvas_.release(s.strip);
  schools_ = std::move(kept);
}

void AquariumSceneRenderer::drawSchoolStrips(CanvasContext ctx, double time, int stripW, int stripH, double stripTop,
                                             double laneHeight, double viewLeft, double viewTop, double viewWidth,
                                             double viewHeight) {
  const double left = std::max(0.0, viewLeft), right = std::min(double(stripW), viewLeft + viewWidth);
  for (const School& school : schools_) {
    // The scroll is wrapped to one strip width: at shift 300 of 1000, the copies start at −700 and
    // 300 and together cover the world.
    double shift = std::fmod(school.direction * schoolSpeed(school.tier) * time, stripW);
    if (shift < 0) shift += stripW;
    const double y = stripTop + 3 * std::sin(0.7 * time + school.phase);
    if (y > viewTop + viewHeight || y + stripH < viewTop) continue;
    // The strip at `shift` and its repeat to the left, each only where it is in view.
    for (double origin : {shift - stripW, shift}) {
      const double from = std::max(left, origin), to = std::min(right, origin + stripW);
      if (to <= from) continue;
      // Only the part in view is copied, with the source moved by the strip's origin so the
      // picture stays in place.
      ctx.drawImage(school.strip, from - origin, 0, to - from, stripH, from, y, to - from, stripH);
    }
  }
  // Where each fish is now, for clicks.
  double bob[8] = {};
  for (const School& s : schools_) bob[(s.direction > 0 ? 4 : 0) + s.tier] = 3 * std::sin(0.7 * time + s.phase);
  for (Entry& e : entries_) {
    // Uses the same motion as the strips' shift, so the click box stays on the painted fish; a
    // change to one must be made to the other.
    double x = std::fmod(e.schoolX + e.direction * schoolSpeed(e.tier) * time, stripW);
    if (x < 0) x += stripW;
    e.x = x;
    // The 44 undoes the strip's start above the band, which puts the fish back at its lane's
    // height.
    e.y = stripTop + (e.profile.lane + 0.5) * laneHeight + e.profile.laneOffset + 44 +
          bob[(e.direction > 0 ? 4 : 0) + e.tier];
    e.w = e.aw * kAquariumFishDrawScale * e.profile.sizeScale;
    e.h = e.ah * kAquariumFishDrawScale * e.profile.sizeScale;
  }
}

void AquariumSceneRenderer::draw(CanvasContext ctx, const AquariumSceneView& view, double time, double worldWidth,
                                 double worldHeight, double viewLeft, double viewTop, double viewWidth,
                                 double viewHeight, bool mobile) {
  if (view.key != key_) rebuild(view);
  // Must run before lastTime_ is set, since it compares the two to notice a clock that went back.
  maybeTurnOne(time);
  lastTime_ = time;
  drawBackdrop(ctx, view.biomeId, worldWidth, worldHeight, viewLeft, viewTop, viewWidth, viewHeight, mobile);
  const bool atlas = buildAtlas();
  if (!atlas) {
    // A zero cell width makes every fish draw from its own image instead of a cell of an outdated
    // atlas.
    for (Entry& e : entries_) e.aw = 0;
  }
  const bool schools = !mobile && atlas && entries_.size() >= kSchoolFish;
  if (schools && !schooling_) {
    // Into the strips from where each fish swims now.
    drawFishOneByOne(ctx, time, worldWidth, worldHeight, viewLeft, viewTop, viewWidth, viewHeight, false);
    // The strip adds direction × speed × time to this place, so taking that away now puts the fish
    // exactly where it swims at this moment.
    for (Entry& e : entries_) e.schoolX = e.x - e.direction * schoolSpeed(e.tier) * time;
    schoolsDirty_ = true;
  }
  schooling_ = schools;
  if (schools) {
    drawSchools(ctx, time, worldWidth, worldHeight, viewLeft, viewTop, viewWidth, viewHeight);
  } else {
    // Outside the strip mode the strips would only hold memory, as each is about the size of the
    // swimming band across the world.
    for (School& s : schools_)
      if (s.strip) canvas_.release(s.strip);
    schools_.clear();
    schoolsDirty_ = true;
    drawFishOneByOne(ctx, time, worldWidth, worldHeight, viewLeft, viewTop, viewWidth, viewHeight, true);
  }
}

}  // namespace qwib
