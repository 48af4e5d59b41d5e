/*
 * Draws the field's stations: pipes first, then cards from back to front, then the desert sign.
 * render rebuilds the layout when the station list changes, eases each station's opacity, and
 * hands the frame to drawPipes and drawCard. Costly drawing is cached: pipes in square tiles, card
 * frames by size, whole cards as layers keyed by all they show. Tiles and layers are built under a
 * budget per frame, so plain pipes or an older layer stand in meanwhile. Opacities, slots, views
 * and layer keys share the station list's index order.
 */
#include "game/field/station_renderer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "game/base/stable_order.h"
#include "game/field/station_families.h"
#include "game/field/station_table.h"
#include "game/render/render_text.h"

namespace qwib {
namespace {

constexpr const char* kStationFont = "Tiny5";
constexpr const char* kDarkText = "#1a1c2c";

// %g drops trailing zeros, so 16.0 becomes "16px Tiny5".
std::string stationFont(double px) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%gpx %s", px, kStationFont);
  return buf;
}

// The byte length of the UTF-8 character starting at `i`.
size_t charLength(std::string_view s, size_t i) {
  // Continuation bytes have the form 10xxxxxx. The result is at least 1, even on a stray byte, so
  // callers that step by it always move on.
  size_t n = 1;
  while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

// Words wrapped into lines no wider than `width`; a word wider than a line breaks by characters.
std::vector<std::string> wrapText(std::string_view text, double width,
                                  const std::function<double(std::string_view)>& w) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(i, end - i);
    i = end;
    if (word.empty()) continue;
    const std::string joined = line.empty() ? std::string(word) : line + " " + std::string(word);
    // A word is joined to the line on trial, with a single space however many the text had.
    if (w(joined) <= width) {
      line = joined;
      continue;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
    // The word alone, broken where it overflows.
    for (size_t k = 0; k < word.size();) {
      const size_t n = charLength(word, k);
      const std::string next = line + std::string(word.substr(k, n));
      // The first character of a line is taken even when it alone is too wide; otherwise the line
      // would be pushed empty. What is left of a broken word stays in `line`, so the next word can
      // follow it.
      if (!line.empty() && w(next) > width) {
        lines.push_back(std::move(line));
        line = std::string(word.substr(k, n));
      } else {
        line = next;
      }
      k += n;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// `text` cut by characters until it and "..." fit; `always`: the "..." even when it fits whole.
std::string ellipsize(std::string text, double width, const std::function<double(std::string_view)>& w,
                      bool always = false) {
  if (!always && w(text) <= width) return text;
  if (always && w(text + "...") <= width) return text + "...";
  // Reached only when the text has to be cut, so at least one character goes before each
  // measurement. When nothing fits, the result is "..." alone, which may still be wider than
  // `width`.
  while (!text.empty()) {
    size_t last = text.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80) --last;
    // `last` was moved back to the character's lead byte, so a multi-byte character is removed
    // whole.
    text.erase(last);
    if (w(text + "...") <= width) break;
  }
  return text + "...";
}

// The outline is stroked before the fill, which covers the half of the stroke that falls inside
// the letters. Dark text gets no outline.
void drawLabel(CanvasContext ctx, std::string_view text, double x, double y, const std::string& colour) {
  if (colour != kDarkText) {
    ctx.setStrokeStyle("#000000");
    ctx.setLineWidth(3);
    ctx.setLineJoin(LineJoin::Round);
    ctx.strokeText(text, x, y);
  }
  ctx.setFillStyle(colour);
  ctx.fillText(text, x, y);
}

}  // namespace

StationRenderer::StationRenderer(Canvas2D& canvas, Images* images) : canvas_(canvas), images_(images), texts_(canvas) {
  // The sheet is only requested here; cardShell checks on each call whether it has arrived.
  // Without an image store, cards keep the frame drawn in code.
  if (images_) shellSheet_ = images_->load(kCardShellUrl, nullptr);
}

StationRenderer::~StationRenderer() {
  releasePipeTiles();
  for (auto& [key, shell] : shells_) canvas_.release(shell);
  if (images_ && shellSheet_) images_->release(shellSheet_);
}

// Returns the frame sprite stretched to one card size, built once per size and pressed state. An
// empty id means the card is under 18 pixels, or the sheet or canvas is not available; that is not
// cached, so a later call tries again.
CanvasId StationRenderer::cardShell(int w, int h, bool pressed) {
  if (!images_ || !shellSheet_ || w < 18 || h < 18) return {};
  const std::string key = std::to_string(w) + 'x' + std::to_string(h) + (pressed ? "p" : "");
  if (auto it = shells_.find(key); it != shells_.end()) return it->second;
  if (images_->info(shellSheet_).state != ImageState::Loaded) return {};
  // Nine slices: 8-pixel corners, the middle row and column stretched; the drop lies below the card.
  const int sx = pressed ? 17 : 0, sh = pressed ? 19 : 21, dh = h + sh - 17;
  const CanvasId shell = canvas_.createCanvas(w, dh);
  if (!shell) return {};
  CanvasContext c = canvas_.context(shell);
  // Without smoothing, the single stretched source pixel and the corners keep hard edges.
  c.setImageSmoothingEnabled(false);
  const double cols[3][2] = {{0, 8}, {8, double(w - 16)}, {double(w - 8), 8}};
  // For h = 60 unpressed, sh = 21 and dh = 64: the rows are 8, 44 and 12 high, the last starting
  // at 52. Pressed, dh is 62 and the last row is 10 high, as the drop is 2 pixels shorter.
  const double rows[3][2] = {{0, 8}, {8, double(dh - 8 - (sh - 9))}, {double(dh - (sh - 9)), double(sh - 9)}};
  const double srcCols[3][2] = {{0, 8}, {8, 1}, {9, 8}}, srcRows[3][2] = {{0, 8}, {8, 1}, {9, double(sh - 9)}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k)
      c.drawImage(shellSheet_, sx + srcCols[k][0], srcRows[r][0], srcCols[k][1], srcRows[r][1], cols[k][0], rows[r][0],
                  cols[k][1], rows[r][1]);
  shells_.emplace(key, shell);
  return shell;
}

// An id without an entry counts as fully faded, so its pipes are not drawn.
double StationRenderer::opacity(std::string_view id) const {
  auto it = opacities_.find(id);
  return it == opacities_.end() ? 0 : it->second;
}

// The first match wins: the archivist unlock and the mine's cards keep their own colours at every
// level, then a full level, a started one, and the states before the first purchase follow.
StationRenderer::CardColours StationRenderer::cardColours(std::string_view id, const StationCard& card) {
  if (id == "d_unlock_archivist_tree") {
    return {"#30233e", "#3d2d50", card.level >= 1 ? "#ffffff" : card.unlocked ? "#e9d5ff" : "#bdb3c7"};
  }
  // The treasure room's dark cards: the state shows in the status line's colour.
  if (id.starts_with("d_mine_")) return {"#242a35", "#303846", "#e8edf5", card.statusColour};
  // Tested before level > 0, since a full card passes that too: 5 of 5 wears its family's colour,
  // 2 of 5 the light blue.
  if (card.level >= card.maxLevel) {
    switch (stationFamily(id)) {
      case StationFamily::DarkSparrow:
        return {"#2a2a2a", "#3a3a3a", "#ffffff"};
      case StationFamily::SpiritAura:
        return {"#f39c12", "#f5b041", "#ffffff"};
      case StationFamily::Sparrow:
        return {"#9b59b6", "#af7ac5", "#ffffff"};
      case StationFamily::Fishing:
        return {"#3b82f6", "#60a5fa", "#ffffff"};
      case StationFamily::Plain:
        break;
    }
    return {"#2ecc71", "#3eeb88", "#ffffff"};
  }
  if (card.level > 0) return {"#4cc9f0", "#6dd6f1", kDarkText};
  if (card.unlocked && card.affordable) return {"#f1c40f", "#f4d03f", kDarkText};
  if (card.unlocked) return {"#e74c3c", "#e74c3c", "#ffffff"};
  return {"#7f8c8d", "#95a5a6", "#d5dbdb"};
}

// Recomputes all that depends on the station list. opacities_ is kept, so a station that is still
// in the new list goes on from its present fade instead of starting at 0.
void StationRenderer::rebuildLayout(const StationFrame& f) {
  laidOut_ = f.stations;
  generation_ = f.generation;
  const auto hasRow = [&](std::string_view id) { return f.card(id, false).hasRow; };
  pipes_ = buildPipeConnections(*f.stations, hasRow, f.parentsOf);
  releasePipeTiles();
  pipesInTiles_.clear();
  opacitySlots_.clear();
  views_.clear();
  // Empty keys mean that no older layer can stand in for a card until it has been drawn once under
  // the new layout.
  layerKeys_.assign(f.stations->size(), {});
  for (const UpgradeStation& s : *f.stations) {
    // Each slot points at the value inside opacities_, so render needs no lookup by id. The
    // entries must stay in place while the slots are in use; try_emplace leaves an existing
    // opacity as it was.
    opacitySlots_.push_back(&opacities_.try_emplace(s.id, 0.0).first->second);
    // The mine's stations stand in the treasure room: its frames draw the "mine" view.
    const std::string_view view = sunflowerStationView(s.id);
    views_.push_back(view.empty() && s.id.starts_with("d_mine_") ? std::string_view("mine") : view);
  }
  depthOrder_.clear();
  for (size_t i = 0; i < f.stations->size(); ++i)
    if (hasRow((*f.stations)[i].id)) depthOrder_.push_back(i);
  const auto& list = *f.stations;
  // Cards are ordered by their bottom edge, so one ending at y = 160 is painted after, and over,
  // one ending at 140. Equal bottoms go from left to right.
  stableSortBy(depthOrder_, [&](size_t a, size_t b) {
    const double ba = list[a].y + list[a].height, bb = list[b].y + list[b].height;
    return ba != bb ? ba < bb : list[a].x < list[b].x;
  });
}

// An overlap test against the view widened by kCullMargin on each side; touching edges count as
// inside.
bool StationRenderer::inView(const StationFrame& f, double left, double top, double right, double bottom) const {
  return right >= f.cullLeft - kCullMargin && left <= f.cullRight + kCullMargin && bottom >= f.cullTop - kCullMargin &&
         top <= f.cullBottom + kCullMargin;
}

void StationRenderer::render(CanvasContext ctx, const StationFrame& f) {
  // Cleared before the early return, so a frame without stations or a card callback reports no
  // cards drawn.
  drawnCards_.clear();
  if (!f.stations || !f.card) return;
  // The list is compared by address and generation, not by content: a list edited in place needs a
  // new generation, or the slots and pipes would no longer match it.
  if (laidOut_ != f.stations || generation_ != f.generation) rebuildLayout(f);
  texts_.beginFrame(kCardLayersPerFrame);

  const std::vector<UpgradeStation>& list = *f.stations;
  frameCards_.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const UpgradeStation& s = list[i];
    double& o = *opacitySlots_[i];
    const bool ownView = views_[i] == f.view;
    // A station of the other view that has faded out stays out whatever its card says:
    // asking for its card (visibility walks the tree to its root) would be wasted.
    if (!ownView && o == 0) continue;
    // The flag passed to `f.card` tells whether the card lies near the view. Stations far away are
    // still asked, because their opacity must keep moving.
    const bool near = inView(f, s.x, s.y, s.x + s.width, s.y + s.height);
    StationCard card = f.card(s.id, near);
    const bool shown = card.hasRow && card.visible && ownView;
    const double target = shown ? 1 : 0;
    // Each frame covers a tenth of the remaining distance: 0, 0.1, 0.19 and so on.
    o += (target - o) * 0.1;
    // Without this snap the fade would only creep towards its target. The exact 0 is needed by the
    // skip above, and the exact 1 by drawPipeTiles.
    if (std::abs(target - o) < 0.01) o = target;
    frameCards_[i] = std::move(card);
  }

  // Comes after the loop, so that pipes use this frame's opacities, and before the cards, which
  // cover the pipe ends.
  drawPipes(ctx, f);

  const bool flowers = f.view == "base" && f.drawFlowersUpTo;
  // One save for every card: a save and restore per card costs the page more than the card.
  ctx.save();
  for (size_t index : depthOrder_) {
    const UpgradeStation& s = (*f.stations)[index];
    const double o = *opacitySlots_[index];
    if (o < 0.01 || !inView(f, s.x, s.y, s.x + s.width, s.y + s.height)) continue;
    // Draws the flowers due before this card, so that the card covers them. Bottoms only grow
    // along depthOrder_, so the limit never moves back.
    if (flowers) f.drawFlowersUpTo(s.y + s.height + 44);
    ctx.setGlobalAlpha(o);
    if (drawCard(ctx, f, index, frameCards_[index])) drawnCards_.push_back(s.id);
    ctx.setGlobalAlpha(1);
  }
  ctx.restore();
  // The flowers in front of the last card, or all of them when no card was drawn.
  if (flowers) f.drawFlowersUpTo(INFINITY);
  if (f.view == "desert" && !f.questMerchantSign.empty()) drawQuestMerchantSign(ctx, f);
}

std::string StationRenderer::questMerchantSignText(std::string_view view, bool merchantOwned, bool questsExist,
                                                   std::string_view title) {
  // An empty result makes render leave out the sign.
  if (view != "desert" || !merchantOwned || !questsExist) return "";
  return std::string(title) + " [Q]";
}

void StationRenderer::drawQuestMerchantSign(CanvasContext ctx, const StationFrame& f) {
  const double x = kSignX, y = kSignY, w = kSignWidth, h = kSignHeight;
  // The posts reach 20 below the board, so the test includes them.
  if (!inView(f, x, y, x + w, y + h + 20)) return;
  ctx.save();
  // Two posts, then the board: outline, planks, a lighter top edge.
  ctx.setFillStyle("#0a0a0a");
  ctx.fillRect(x + 22, y + h - 2, 10, 22);
  ctx.fillRect(x + w - 32, y + h - 2, 10, 22);
  ctx.fillRect(x - 2, y - 2, w + 4, h + 4);
  ctx.setFillStyle("#6b4423");
  ctx.fillRect(x + 24, y + h, 6, 18);
  ctx.fillRect(x + w - 30, y + h, 6, 18);
  ctx.setFillStyle("#9c6b3c");
  ctx.fillRect(x, y, w, h);
  ctx.setFillStyle("#b9834d");
  ctx.fillRect(x, y, w, 4);
  ctx.setFillStyle("#7a5230");
  ctx.fillRect(x, y + h / 2, w, 2);
  ctx.setFont(stationFont(14));
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Middle);
  const std::string text = ellipsize(std::string(f.questMerchantSign), w - 12,
                                     [this](std::string_view t) { return canvas_.measureText(stationFont(14), t); });
  drawLabel(ctx, text, x + w / 2, y + h / 2 + 1, "#fff3d6");
  ctx.restore();
}

// Outlines of all runs are painted before any body; in a single pass the outline of one run would
// cut across the run it joins. A run from (0, 0) to (100, 0) fills x -8 to 108 and y -8 to 8, with
// 2 more for the outline.
void StationRenderer::drawPipe(CanvasContext ctx, const PipeConnection& p) {
  for (size_t i = 1; i < p.points.size(); ++i) {
    const Vec2 a = p.points[i - 1], b = p.points[i];
    const double left = std::min(a.x, b.x) - 8, top = std::min(a.y, b.y) - 8;
    const double w = std::abs(a.x - b.x) + 16, h = std::abs(a.y - b.y) + 16;
    ctx.setFillStyle("#000000");
    ctx.fillRect(left - 2, top - 2, w + 4, h + 4);
  }
  for (size_t i = 1; i < p.points.size(); ++i) {
    const Vec2 a = p.points[i - 1], b = p.points[i];
    const double left = std::min(a.x, b.x) - 8, top = std::min(a.y, b.y) - 8;
    const double w = std::abs(a.x - b.x) + 16, h = std::abs(a.y - b.y) + 16;
    ctx.setFillStyle("#8b9280");
    ctx.fillRect(left, top, w, h);
    ctx.setFillStyle("#b7bea9");
    // A run of zero length, as between two exactly stacked cards, counts as horizontal.
    if (a.y == b.y) {
      ctx.fillRect(left, top, w, 4);  // the top highlight of a horizontal run
    } else {
      ctx.fillRect(left, top, 4, h);  // the left highlight of a vertical run
    }
  }
}

void StationRenderer::releasePipeTiles() {
  for (auto& [at, tile] : pipeTiles_)
    if (tile) canvas_.release(tile);
  pipeTiles_.clear();
}

// Draws all pipes from cached tiles, or returns false without drawing on `ctx`, so that drawPipes
// can paint them one by one instead.
bool StationRenderer::drawPipeTiles(CanvasContext ctx, const StationFrame& f) {
  // Which pipes show, and whether every one of them is settled at full opacity.
  std::vector<bool> shown(pipes_.size());
  for (size_t i = 0; i < pipes_.size(); ++i) {
    const double op = opacity(pipes_[i].parentId), oc = opacity(pipes_[i].childId);
    shown[i] = op >= 0.01 && oc >= 0.01;
    // Tiles hold pipes at full opacity only, so a single pipe in mid-fade, even outside the view,
    // sends the whole frame to the plain drawing.
    if (shown[i] && (op != 1 || oc != 1)) return false;
  }
  // A tile shows whichever pipes were visible when it was built, so a change in that set discards
  // every tile.
  if (shown != pipesInTiles_) {
    releasePipeTiles();
    pipesInTiles_ = std::move(shown);
  }
  const double scale = f.scale > 0 && std::isfinite(f.scale) ? f.scale : 1;
  // At a whole scale such as 2 the tiles are drawn as they are; at 1.5, or during a zoom, tile
  // edges can fall between pixels and are snapped below.
  const bool snap = f.zoomTransition || std::abs(scale - std::round(scale)) > 0.001;
  // floor is needed for negative coordinates: the cast alone rounds towards zero and would put
  // -0.2 in tile 0 instead of -1.
  const int tx0 = static_cast<int>(std::floor(f.cullLeft / kPipeTile)), tx1 = static_cast<int>(std::floor(f.cullRight / kPipeTile));
  const int ty0 = static_cast<int>(std::floor(f.cullTop / kPipeTile)), ty1 = static_cast<int>(std::floor(f.cullBottom / kPipeTile));
  // Tiles are built a few a frame: until the view has all of its own, the pipes are drawn as they are.
  int built = 0;
  bool ready = true;
  for (int ty = ty0; ty <= ty1; ++ty) {
    for (int tx = tx0; tx <= tx1; ++tx) {
      if (pipeTiles_.count({tx, ty})) continue;
      // Tiles finished in this frame stay cached, so the following frames only build those still
      // absent.
      if (built == kPipeTilesPerFrame) {
        ready = false;
        continue;
      }
      const double left = tx * kPipeTile, top = ty * kPipeTile;
      CanvasId tile;
      for (size_t i = 0; i < pipes_.size(); ++i) {
        const PipeConnection& p = pipes_[i];
        // A pipe that crosses several tiles is drawn into each, and the tile's canvas clips it.
        // The bounds are wide enough to include the outline.
        if (!pipesInTiles_[i] || p.maxX < left || p.minX > left + kPipeTile || p.maxY < top || p.minY > top + kPipeTile)
          continue;
        // The canvas is created at the first pipe found, so an empty tile costs neither a canvas
        // nor a place in the budget.
        if (!tile) {
          tile = canvas_.createCanvas(static_cast<int>(kPipeTile), static_cast<int>(kPipeTile));
          // Shifts the tile so that pipes can be drawn with their field coordinates.
          canvas_.context(tile).translate(-left, -top);
          ++built;
        }
        drawPipe(canvas_.context(tile), p);
      }
      // Storing the empty id as well keeps the tile from being tested against every pipe again in
      // the next frame.
      pipeTiles_[{tx, ty}] = tile;  // none: no pipe crosses it
    }
  }
  if (!ready) return false;
  for (int ty = ty0; ty <= ty1; ++ty) {
    for (int tx = tx0; tx <= tx1; ++tx) {
      const CanvasId tile = pipeTiles_[{tx, ty}];
      if (!tile) continue;
      const double left = tx * kPipeTile, top = ty * kPipeTile;
      if (!snap) {
        ctx.drawImage(tile, left, top);
        continue;
      }
      // Corners rounded outward to canvas pixels, so that neighbouring tiles leave no seam.
      const double x0 = std::floor((left - f.cameraX) * scale), y0 = std::floor((top - f.cameraY) * scale);
      // A tile whose edges fall at 100.4 and 612.4 canvas pixels is drawn from 100 to 613,
      // overlapping its neighbour by a pixel.
      const double x1 = std::ceil((left + kPipeTile - f.cameraX) * scale);
      const double y1 = std::ceil((top + kPipeTile - f.cameraY) * scale);
      ctx.drawImage(tile, 0, 0, kPipeTile, kPipeTile, f.cameraX + x0 / scale, f.cameraY + y0 / scale,
                    (x1 - x0) / scale, (y1 - y0) / scale);
    }
  }
  return true;
}

void StationRenderer::drawPipes(CanvasContext ctx, const StationFrame& f) {
  // Settled pipes come from tiles drawn once: a field full of pipes is hundreds of rectangles.
  if (drawPipeTiles(ctx, f)) return;
  ctx.save();
  for (const PipeConnection& p : pipes_) {
    const double op = opacity(p.parentId), oc = opacity(p.childId);
    if (op < 0.01 || oc < 0.01 || !inView(f, p.minX, p.minY, p.maxX, p.maxY)) continue;
    // The pipe fades with its child; the parent only has to be visible at all.
    ctx.setGlobalAlpha(oc);
    drawPipe(ctx, p);
  }
  ctx.restore();
}

// Places the card's cached layer, building it first if the budget allows. Returns false when there
// is neither a new nor an older layer, and the card is then left out of this frame and of
// drawnCards_.
bool StationRenderer::drawCard(CanvasContext ctx, const StationFrame& f, size_t index, const StationCard& card) {
  const UpgradeStation& s = (*f.stations)[index];
  CardColours colours = cardColours(s.id, card);
  const bool owned = card.level >= 1;
  const bool hovered = f.hover && s.contains(f.hover->x, f.hover->y);
  // The highlight replaces the main colour before the key is made, so hovered and plain cards have
  // separate layers.
  if (hovered && (owned || (card.unlocked && card.affordable))) colours.main = colours.highlight;
  const bool pressed = f.activeStationId == s.id && (owned || card.affordable);
  const double w = std::round(s.width), h = std::round(s.height);
  const CanvasId shell = cardShell(static_cast<int>(w), static_cast<int>(h), pressed);
  double scale = f.scale > 0 && std::isfinite(f.scale) ? f.scale : 1;
  // During a zoom the scale changes from frame to frame, and each value would need a new layer.
  // Rounding lets 1.6 and 2.3 share the layer made for 2.
  if (f.zoomTransition) scale = std::max(1.0, std::round(scale));
  // Limits the layer's size in pixels: at scale 6 the card is drawn at 4 and enlarged when placed.
  scale = std::min(scale, 4.0);
  // The whole card (face, shell, drop, texts and tag) is one layer: one command a frame.
  const double layerH = h + kCardLayerDrop;
  const int pw = static_cast<int>(std::ceil(w * scale)), ph = static_cast<int>(std::ceil(layerH * scale));
  std::string key = s.id;
  // The key must name everything the layer shows: a value drawn but left out here would go on
  // showing its old state. The shell flag replaces the card once the frame sheet has arrived.
  key += '|' + std::to_string(pw) + 'x' + std::to_string(ph) + '|' + std::to_string(scale) + (pressed ? "|p|" : "|u|") +
         (shell ? "s|" : "n|") + colours.main + colours.text + '|' + card.name + '|' + card.description + '|' +
         card.status + '|' + card.permanentTag + '|' + colours.status;
  CanvasId layer = texts_.layer(key, pw, ph, [&](CanvasContext t) {
    t.scale(scale, scale);
    t.setImageSmoothingEnabled(false);
    drawCardFace(t, s, card, colours, pressed, shell, w, h);
    drawCardTexts(t, s, card, colours);
  });
  bool stale = false;
  if (layer) {
    // Remembers the latest layer that was built, the one to stand in when a later change goes over
    // the budget.
    layerKeys_[index] = std::move(key);
  } else {
    // Over this frame's budget: the card's last layer stands in, scaled, until its own is built.
    if (layerKeys_[index].empty() || !(layer = texts_.kept(layerKeys_[index]))) return false;
    stale = true;
  }
  // Placed on whole canvas pixels, one layer pixel to one canvas pixel where the
  // scales agree: a layer drawn at a fractional offset or size blurs its text.
  const double fullScale = f.scale > 0 && std::isfinite(f.scale) ? f.scale : 1;
  // With x = 10, a camera at 2.3 and scale 2, the edge at 15.4 is moved to pixel 15, which is 9.8
  // in field units.
  const double left = std::round((std::round(s.x) - f.cameraX) * fullScale);
  const double top = std::round((std::round(s.y) + (pressed ? 2 : 0) - f.cameraY) * fullScale);
  const bool oneToOne = !stale && std::abs(scale - fullScale) < 1e-9;
  // A layer of matching scale keeps its own pixel size. One that is older, capped or made for a
  // rounded scale is stretched to the card's present size.
  const double dw = oneToOne ? pw : std::round(w * fullScale), dh = oneToOne ? ph : std::round(layerH * fullScale);
  // Back into field units under the context's transform.
  ctx.drawImage(layer, f.cameraX + left / fullScale, f.cameraY + top / fullScale, dw / fullScale, dh / fullScale);
  return true;
}

void StationRenderer::drawCardFace(CanvasContext t, const UpgradeStation& s, const StationCard& card,
                                   const CardColours& colours, bool pressed, CanvasId shell, double w, double h) {
  // The border and the face in the state's colours, under the shell sprite (its frame,
  // glint, shade and drop); in code until the sheet has arrived.
  if (!shell) {
    t.setFillStyle("#0a0a0a");
    // The black drop shows 4 pixels below the card, 2 when pressed, the same as the shell
    // sprite's. Since drawCard also moves a pressed card down by 2, its lower edge stays in place.
    t.fillRect(0, pressed ? 2 : 4, w, h);
    t.fillRect(0, 0, w, h);
  }
  t.setFillStyle(mixHexColors(colours.main, "#1a1c2c", 0.5));
  t.fillRect(2, 2, w - 4, h - 4);
  t.setFillStyle(colours.main);
  t.fillRect(4, 4, w - 8, h - 8);
  if (shell) {
    // Drawn over the face, so the sprite's frame and shading lie on top of the state's colours.
    t.drawImage(shell, 0, 0, w, h + (pressed ? 2 : 4));
  } else {
    t.setFillStyle("rgba(0, 0, 0, 0.18)");
    t.fillRect(w - 8, 4, 4, h - 8);
    t.fillRect(4, h - 8, w - 12, 4);
  }
  if (card.permanentTag.empty()) return;
  // The permanent tag: at the lower right, below the card for the archivist unlock.
  t.setFont(stationFont(9));
  const double tw = std::ceil(canvas_.measureText(stationFont(9), card.permanentTag)) + 8;
  const bool below = s.id == "d_unlock_archivist_tree";
  const double tx = below ? std::round((w - tw) / 2) : w - tw - 6;
  // The tag is 12 high: it normally hangs 5 below the card, but for the archivist unlock it ends
  // at h + 16. kCardLayerDrop must leave room for that, or the layer cuts it off.
  const double ty = below ? h + 4 : h - 7;
  t.setFillStyle("#0a0a0a");
  t.fillRect(tx, ty, tw, 12);
  t.setFillStyle("#facc15");
  t.setTextAlign(TextAlign::Center);
  t.setTextBaseline(TextBaseline::Middle);
  t.fillText(card.permanentTag, tx + tw / 2, ty + 6.5);
}

// Lays out name, divider, description and status from top to bottom. Each text is first shrunk
// step by step and cut only when its smallest size is still too wide or too long.
void StationRenderer::drawCardTexts(CanvasContext t, const UpgradeStation& s, const StationCard& card,
                                    const CardColours& colours) {
  const double w = s.width, h = s.height;
  t.setTextBaseline(TextBaseline::Middle);
  t.setTextAlign(TextAlign::Center);
  const double inner = w - 20;
  const auto widthAt = [&](double px) {
    // Measures through the canvas with an explicit font, so sizes can be tried without changing
    // the font set on `t`.
    return [this, px](std::string_view text) { return canvas_.measureText(stationFont(px), text); };
  };
  // The name on one line, 20 px down to 10, then cut with "...".
  double namePx = 20;
  while (namePx > 10 && widthAt(namePx)(card.name) > inner) namePx -= 1;
  const std::string name = ellipsize(card.name, inner, widthAt(namePx));
  t.setFont(stationFont(namePx));
  drawLabel(t, name, w / 2, 18, colours.text);
  // The divider.
  t.setFillStyle(colours.text == kDarkText ? "rgba(26, 28, 44, 0.45)" : "rgba(255, 255, 255, 0.45)");
  t.fillRect(10, 31, w - 20, 2);
  // The description in at most three lines, 16 px down to 9.
  double descPx = 16;
  std::vector<std::string> lines = wrapText(card.description, inner, widthAt(descPx));
  // A smaller size changes where the lines break, so the whole text is wrapped again at each step.
  while (descPx > 9 && lines.size() > 3) {
    descPx -= 1;
    lines = wrapText(card.description, inner, widthAt(descPx));
  }
  if (lines.size() > 3) {
    lines.resize(3);
    // Words were dropped after the third line, so it gets "..." even when it fits as it stands.
    lines[2] = ellipsize(lines[2], inner, widthAt(descPx), true);
  }
  // Sizes of 13 and below share the minimum of 10; 16 px gives 12.
  const double lineHeight = std::max(10.0, 0.75 * descPx);
  t.setFont(stationFont(descPx));
  const double statusY = h - 14.5;
  // Centres the lines between y = 34 and 8 above the status line. For h = 100, statusY is 85.5 and
  // the space 43.5; two lines of 12 leave 9.75 above, so their middles lie at 49.75 and 61.75.
  const double top = 34 + (statusY - 8 - 34 - lineHeight * lines.size()) / 2 + lineHeight / 2;
  for (size_t i = 0; i < lines.size(); ++i) drawLabel(t, lines[i], w / 2, top + lineHeight * i, colours.text);
  // The status line, 14 px down to 9.
  double statusPx = 14;
  while (statusPx > 9 && widthAt(statusPx)(card.status) > inner) statusPx -= 1;
  t.setFont(stationFont(statusPx));
  // A card without a status colour of its own uses the text colour.
  drawLabel(t, ellipsize(card.status, inner, widthAt(statusPx)), w / 2, statusY,
            colours.status.empty() ? colours.text : colours.status);
}

}  // namespace qwib
