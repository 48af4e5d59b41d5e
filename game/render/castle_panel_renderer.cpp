/*
 * Draws the castle's evolution display: the portal and beam over the monster, the feed button, the
 * satisfaction bar, and a panel with either the stage list, the requirements or the kidnapped
 * message. render is the entry point for all of these and takes its state from the RenderContext;
 * renderScreen is a separate pass for the feeding particles. Panel text is measured and wrapped
 * through the canvas, and the fitted stage list is cached by its text. The bar's gradient is kept
 * between frames and released by the destructor.
 */
#include "game/render/castle_panel_renderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/render/render_context.h"
#include "game/render/sprite_assets.h"

namespace qwib {

CastlePanelRenderer::~CastlePanelRenderer() {
  if (barGradient_) canvas_.releaseGradient(barGradient_);
}

void CastlePanelRenderer::render(CanvasContext ctx, const RenderContext& c) {
  // The portal comes before the early return and the alpha below, so it shows at its own strength
  // even while the rest of the interface is hidden or fading.
  renderPortal(ctx, c);
  if (c.hideEvolutionUI) return;
  ctx.save();
  ctx.setGlobalAlpha(std::clamp(c.evolutionUIAlpha, 0.0, 1.0));
  if (c.shouldShowFeedButton) renderFeedButton(ctx, c);
  if (c.showSatisfactionBar) renderSatisfactionBar(ctx, c);
  // Both panels use the same place, so the kidnapped one takes precedence when both are set.
  if (c.castleKidnappedPanel)
    renderKidnappedPanel(ctx, c);
  else if (c.castleStagePanel)
    renderStagePanel(ctx, c);
  if (c.showNextUpdateSign) {
    nextUpdateSign_.update(c.wallClockMs, {c.nextUpdateTitle, c.nextUpdateDayUnit, c.nextUpdateSoon});
    nextUpdateSign_.draw(ctx);
  }
  ctx.restore();
}

namespace {

std::string fontOf(int size) { return std::to_string(size) + "px FashionBitmap16, monospace"; }
double lineHeight(int size) { return std::round(size * 1.25); }

}  // namespace

// Breaks text greedily at spaces: each word is tried on the current line, and the line is closed
// when the result measures wider than width. Runs of spaces collapse to one, because the empty
// words between them are skipped. Empty text gives no lines.
std::vector<std::string> CastlePanelRenderer::wrap(std::string_view font, std::string_view text, double width) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  // The last word sets end to the text's size, so at becomes size + 1 and the loop ends.
  while (at <= text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(at, end - at);
    if (!word.empty()) {
      std::string tried = line.empty() ? std::string(word) : line + " " + std::string(word);
      // A word on an empty line is accepted unmeasured, so one that is wider than the limit gets a
      // line of its own instead of leaving an empty line before it.
      if (!line.empty() && canvas_.measureText(font, tried) > width) {
        lines.push_back(std::move(line));
        line = std::string(word);
      } else {
        line = std::move(tried);
      }
    }
    at = end + 1;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Finds the largest font size from 16 down to 9 at which the stage list fits the panel, and
// remembers the result. The panel must be present. The reference points into the cache, so use it
// before the next call, which may clear the map.
const CastlePanelRenderer::StageLayout& CastlePanelRenderer::stageLayout(const RenderContext& c) {
  const auto& rows = c.castleStagePanel->stages;
  std::string key;
  // The key holds the text alone. A row's status is left out because the fit measures each title
  // with the same "[X] " marker, whatever its status.
  for (const MonsterStageRow& row : rows) key.append(row.title).append("\n").append(row.bonus).append("\n");
  if (auto hit = stageLayouts_.find(key); hit != stageLayouts_.end()) return hit->second;
  // New texts would otherwise add layouts without end; dropping all 32 just means fitting again on
  // demand.
  if (stageLayouts_.size() >= 32) stageLayouts_.clear();
  StageLayout fitted;
  const double gaps = rows.empty() ? 0 : static_cast<double>(rows.size() - 1);
  for (int size = 16; size >= 9; --size) {
    StageLayout layout;
    layout.fontSize = size;
    const std::string titleFont = fontOf(size + 4), bonusFont = fontOf(size);
    double content = 0;
    bool wide = false;
    for (const MonsterStageRow& row : rows) {
      const std::string title = "[X] " + row.title;
      wide = wide || canvas_.measureText(titleFont, title) > STAGE_PANEL_WIDTH;
      std::vector<std::string> lines = wrap(bonusFont, "> " + row.bonus, STAGE_WRAP);
      for (const std::string& l : lines) wide = wide || canvas_.measureText(bonusFont, l) > STAGE_PANEL_WIDTH;
      content += lineHeight(size + 4) + lineHeight(size) * static_cast<double>(lines.size());
      layout.bonusLines.push_back(std::move(lines));
    }
    // Spare height is shared between the rows within 8 to 18. With 5 rows and 60 pixels spare the
    // gap is 60 / 4 = 15; 100 spare would give 25 and is cut to 18. Content that is too tall gets
    // 8, so the height test below fails and a smaller size is tried. A single row skips the
    // division by zero.
    layout.gap = gaps > 0 ? std::clamp((STAGE_PANEL_HEIGHT - content) / gaps, 8.0, 18.0) : 8;
    layout.height = content + layout.gap * gaps;
    fitted = std::move(layout);
    // If no size fits, the layout for size 9 remains and is used as it is.
    if (!wide && fitted.height <= STAGE_PANEL_HEIGHT) break;
  }
  return stageLayouts_.emplace(std::move(key), std::move(fitted)).first->second;
}

void CastlePanelRenderer::renderStagePanel(CanvasContext ctx, const RenderContext& c) {
  // The panel follows the castle's centre, then the monster, then a fixed 1020, which puts its
  // left edge at 390.
  const double centre = c.castleCenterX.value_or(c.castleMonsterX.value_or(1020));
  const double left = std::floor(centre - 630), top = 290;
  ctx.setFillStyle("rgba(13, 7, 16, 0.82)");
  ctx.fillRect(left - 12, top - 12, STAGE_PANEL_WIDTH + 24, STAGE_PANEL_HEIGHT + 24);
  ctx.setStrokeStyle("#a8dadc");
  ctx.setLineWidth(2);
  ctx.strokeRect(left - 12, top - 12, STAGE_PANEL_WIDTH + 24, STAGE_PANEL_HEIGHT + 24);
  ctx.setTextAlign(TextAlign::Left);
  ctx.setTextBaseline(TextBaseline::Top);
  if (c.castleStagePanel->showRequirements)
    renderRequirements(ctx, c, left, top);
  else
    renderStageList(ctx, c, left, top);
}

// Shows the kidnapped message in the same frame position as the stage panel. The lines are
// collected first with their size and colour, so the total height is known before the block is
// centred vertically. The panel must be set.
void CastlePanelRenderer::renderKidnappedPanel(CanvasContext ctx, const RenderContext& c) {
  const CastleKidnappedPanel& p = *c.castleKidnappedPanel;
  const double centre = c.castleCenterX.value_or(c.castleMonsterX.value_or(1020));
  const double left = std::floor(centre - 630), top = 290;
  ctx.setFillStyle("rgba(13, 7, 16, 0.82)");
  ctx.fillRect(left - 12, top - 12, STAGE_PANEL_WIDTH + 24, STAGE_PANEL_HEIGHT + 24);
  ctx.setStrokeStyle("#e63946");
  ctx.setLineWidth(2);
  ctx.strokeRect(left - 12, top - 12, STAGE_PANEL_WIDTH + 24, STAGE_PANEL_HEIGHT + 24);
  struct Line {
    std::string text;
    int size;
    const char* colour;
  };
  std::vector<Line> lines;
  auto add = [&](const std::string& text, int size, const char* colour, bool wrapped) {
    // An empty text adds no line and so takes no height.
    if (text.empty()) return;
    if (!wrapped) {
      lines.push_back({text, size, colour});
      return;
    }
    for (std::string& l : wrap(fontOf(size), text, STAGE_WRAP)) lines.push_back({std::move(l), size, colour});
  };
  add(p.stage, 16, "#b8b0cc", false);
  add(p.title, 26, "#e63946", true);
  add(p.body, 14, "#f1eaf7", true);
  add(p.destination, 16, "#ffb703", true);
  add(p.nextEvolution, 16, "#a8dadc", true);
  add(p.hint, 12, "#b8b0cc", true);
  double height = 0;
  for (const Line& l : lines) height += lineHeight(l.size) + 6;
  // A block taller than the panel starts at the top edge instead of above it.
  double y = top + std::max(0.0, (STAGE_PANEL_HEIGHT - height) / 2);
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Top);
  const double x = left + STAGE_PANEL_WIDTH / 2;
  for (const Line& l : lines) {
    ctx.setFont(fontOf(l.size));
    ctx.setFillStyle(l.colour);
    ctx.fillText(l.text, x, y, STAGE_PANEL_WIDTH);
    y += lineHeight(l.size) + 6;
  }
}

// Draws one row per stage, using the wrapped lines from stageLayout. Those lines are indexed by
// row, which holds because the layout's key is built from the same rows in the same order. Row
// height is computed with the same formula as in the fit, so the total matches layout.height.
void CastlePanelRenderer::renderStageList(CanvasContext ctx, const RenderContext& c, double left, double top) {
  const StageLayout& layout = stageLayout(c);
  const auto& rows = c.castleStagePanel->stages;
  const int size = layout.fontSize;
  double y = top + std::max(0.0, (STAGE_PANEL_HEIGHT - layout.height) / 2);
  for (size_t i = 0; i < rows.size(); ++i) {
    const MonsterStageRow& row = rows[i];
    const bool reached = row.status == MonsterStageRow::Status::Reached;
    const bool next = row.status == MonsterStageRow::Status::Next;
    const std::string colour = reached ? "#ffb703" : next ? "#ffffff" : "#b8b0cc";
    const double rowHeight = lineHeight(size + 4) + lineHeight(size) * static_cast<double>(layout.bonusLines[i].size());
    if (next) {
      const double dash[] = {4, 3};
      ctx.setLineDash(dash);
      ctx.setStrokeStyle("#ffffff");
      ctx.setLineWidth(1);
      // The frame ends 2 pixels below the row's text, inside the gap of at least 8, so it stays
      // clear of the next row.
      ctx.strokeRect(left - 6, y - 4, STAGE_PANEL_WIDTH + 12, rowHeight + 6);
      // Back to solid lines, or later strokes such as the bar's outline would be dashed too.
      ctx.setLineDash({});
    }
    ctx.setFont(fontOf(size + 4));
    ctx.setFillStyle(colour);
    ctx.fillText(std::string(reached ? "[X] " : next ? "[>] " : "[ ] ") + row.title, left, y, STAGE_PANEL_WIDTH);
    double ly = y + lineHeight(size + 4);
    ctx.setFont(fontOf(size));
    for (const std::string& line : layout.bonusLines[i]) {
      ctx.fillText(line, left + 16, ly, STAGE_WRAP);
      ly += lineHeight(size);
    }
    y += rowHeight + layout.gap;
  }
}

void CastlePanelRenderer::renderRequirements(CanvasContext ctx, const RenderContext& c, double left, double top) {
  const CastleStagePanel& p = *c.castleStagePanel;
  double y = top;
  ctx.setFont(fontOf(20));
  ctx.setFillStyle("#ffffff");
  ctx.fillText(p.summaryStage, left, y, STAGE_PANEL_WIDTH);
  y += lineHeight(20) + 4;
  ctx.setFont(fontOf(14));
  ctx.setFillStyle("#ff5d5d");
  ctx.fillText("[X] " + p.summaryReset, left, y, STAGE_PANEL_WIDTH);
  y += lineHeight(14) + 2;
  ctx.setFillStyle("#d8d0e6");
  ctx.setFont(fontOf(12));
  for (const std::string& text : p.summaryLines) {
    // Wrapping has to use the font and width that the lines are drawn with, here size 12 and 436.
    for (const std::string& line : wrap(fontOf(12), "- " + text, 436)) {
      ctx.fillText(line, left, y, 436);
      y += lineHeight(12);
    }
  }
  y += 10;
  constexpr double kBand = 444, kRow = 42, kBar = 112;
  const double cellWidth = kBand / 3;
  // Up to six cells fill a grid of three columns, each 444 / 3 = 148 wide. Cell 4 has column 1 and
  // row 1, so it lands at left + 148 and y + 42. Further cells are not drawn.
  for (size_t i = 0; i < p.cells.size() && i < 6; ++i) {
    const MonsterRequirementCell& cell = p.cells[i];
    const double x = left + cellWidth * static_cast<double>(i % 3), cy = y + kRow * static_cast<double>(i / 3);
    if (drawsSheet(cell.icon)) {
      ctx.drawImage(cell.icon, 0, 0, kCurrencyIconSize, kCurrencyIconSize, x, cy, 22, 22);
    } else {
      ctx.setFillStyle(cell.colour);
      ctx.fillRect(x, cy, 22, 22);
    }
    ctx.setFillStyle("#ffffff");
    ctx.setFont(fontOf(10));
    ctx.fillText(cell.label, x + 28, cy, cellWidth - 32);
    ctx.fillText(cell.amounts, x + 28, cy + 12, cellWidth - 32);
    ctx.setFillStyle("#0d0710");
    ctx.fillRect(x + 28, cy + 26, kBar, 5);
    ctx.setFillStyle(cell.colour);
    // The clamp keeps the bar on its 112 pixel track: a fill of 0.25 gives 28, and 1.5 gives 112.
    ctx.fillRect(x + 28, cy + 26, kBar * std::clamp(cell.fill, 0.0, 1.0), 5);
  }
}

// False without an image store, without an id, or until the sheet is loaded; callers then draw
// plain shapes instead.
bool CastlePanelRenderer::drawsSheet(ImageId sheet) const {
  return images_ && sheet && images_->info(sheet).state == ImageState::Loaded;
}

void CastlePanelRenderer::renderPortal(CanvasContext ctx, const RenderContext& c) {
  // A negative frame means that the effect is off.
  if (c.evolutionPortalFrame < 0 && c.evolutionBeamFrame < 0) return;
  const double mx = c.castleMonsterX.value_or(1138), my = c.castleMonsterY.value_or(425 + 128);
  // The rift sits 230 above the monster's y. With the default of 553 that is 323.
  const double px = std::floor(mx), py = std::floor(my - 230);
  ctx.save();
  if (c.evolutionBeamFrame >= 0 && drawsSheet(c.evolutionBeamSprite)) {
    // 48 x 160 frames at scale 2, from the rift down over the monster.
    ctx.drawImage(c.evolutionBeamSprite, c.evolutionBeamFrame * 48, 0, 48, 160, px - 48, py, 96, 320);
  }
  if (c.evolutionPortalFrame >= 0 && drawsSheet(c.evolutionPortalSprite)) {
    // Frames lie side by side, 96 wide, so frame 3 is cut from x 288. Drawn at double size, 192 by
    // 128, the picture is centred on the rift.
    ctx.drawImage(c.evolutionPortalSprite, c.evolutionPortalFrame * 96, 0, 96, 64, px - 96, py - 64, 192, 128);
    ctx.restore();
    return;
  }
  if (c.evolutionPortalFrame >= 0) {
    // Without its sheet: a rift of stepped rings that widens over its eight frames.
    const double open = std::min(1.0, (c.evolutionPortalFrame + 1) / 6.0);
    // At frame 2 open is 0.5, giving 72 by 27. The full 120 by 44 is reached at frame 5 and held
    // after that.
    const double w = std::floor(24 + 96 * open), h = std::floor(10 + 34 * open);
    const char* rings[] = {"#2b0b3a", "#5a1670", "#a02a6a", "#ff6d5d"};
    // The largest ring is painted first, so the smaller ones at 0.8, 0.6 and 0.4 of its size stay
    // visible on top.
    for (int i = 0; i < 4; ++i) {
      const double k = 1 - 0.2 * i;
      ctx.setFillStyle(rings[i]);
      ctx.fillRect(px - std::floor(w * k / 2), py - std::floor(h * k / 2), std::floor(w * k), std::floor(h * k));
    }
    ctx.setFillStyle("#0d0710");
    const double core = 0.35 + 0.05 * (c.evolutionPortalFrame % 2);
    ctx.fillRect(px - std::floor(w * core / 2), py - std::floor(h * core / 2), std::floor(w * core),
                 std::floor(h * core));
  }
  if (c.evolutionBeamFrame >= 0 && !drawsSheet(c.evolutionBeamSprite)) {
    // The beam pulses down from the rift onto the monster.
    const double width = 18 + 10 * std::sin(c.evolutionBeamFrame * M_PI / 8);
    // The width swings between 8 and 28: 18 at frame 0, 28 at frame 4, 8 at frame 12. A bright
    // core a third as wide is laid over it, and both end 100 below the monster's y.
    ctx.setGlobalAlpha(0.75);
    ctx.setFillStyle("#ff6d5d");
    ctx.fillRect(px - std::floor(width / 2), py, std::floor(width), my + 100 - py);
    ctx.setFillStyle("#ffe8e0");
    ctx.fillRect(px - std::floor(width / 6), py, std::floor(width / 3), my + 100 - py);
  }
  ctx.restore();
}

void CastlePanelRenderer::renderScreen(CanvasContext ctx, const RenderContext& c) {
  if (!c.feedingParticles || c.feedingParticles->empty()) return;
  ctx.save();
  for (const FeedingParticle& p : *c.feedingParticles) {
    // An unknown type falls back to white.
    const char* colour = p.type == "popcorn"   ? "#ffffff"
                         : p.type == "feather" ? "#ffd700"
                         : p.type == "seed"    ? "#6b8c42"
                         : p.type == "moneta"  ? "#94d2bd"
                                               : "#ffffff";
    ctx.setGlobalAlpha(std::clamp(p.alpha, 0.0, 1.0));
    ctx.setShadowColor(colour);
    ctx.setShadowBlur(2);
    ctx.setFillStyle(colour);
    ctx.fillRect(std::floor(p.x - 2), std::floor(p.y - 2), 4, 4);
  }
  ctx.restore();
}

void CastlePanelRenderer::renderFeedButton(CanvasContext ctx, const RenderContext& c) {
  if (!c.feedButtonPos) return;
  const RenderRect& b = *c.feedButtonPos;
  const bool ready = c.canEvolve && c.monsterFeedProgress >= 1;
  // The face moves down by 2 on hover and by 4 while held. The slab behind it is offset by 4, so a
  // held button covers it completely.
  const double press = c.isHoldingFeed ? 4 : (c.feedButtonHovered ? 2 : 0);
  if (ready) {
    // The gold glow pulses about once a second.
    const double pulse = 0.5 + 0.5 * std::sin(c.time * 6);
    ctx.setShadowColor("#ffd700");
    ctx.setShadowBlur(8 + 8 * pulse);
  }
  ctx.setFillStyle(ready ? "#241c0c" : "#1a0f1b");
  ctx.fillRect(b.x, b.y + 4, b.w, b.h);
  // The glow belongs to the slab alone; without this reset the face and the text would cast it as
  // well.
  ctx.setShadowBlur(0);
  ctx.setShadowColor("rgba(0, 0, 0, 0)");
  const double top = b.y + press;
  const bool hover = c.feedButtonHovered;
  ctx.setFillStyle(ready ? (hover ? "#4a3d1e" : "#3d3118") : (hover ? "#3d2b3e" : "#2d1b2e"));
  ctx.fillRect(b.x, top, b.w, b.h);
  if (c.isHoldingFeed) {
    // Faint quarter circles in the corner while feeding.
    ctx.setStrokeStyle("rgba(168, 218, 220, 0.25)");
    ctx.setLineWidth(2);
    for (int i = 1; i <= 3; ++i) {
      ctx.beginPath();
      // The arcs centre on the face's lower left corner and run from straight up to the right, so
      // they lie over the button, with radii 8, 16 and 24.
      ctx.arc(b.x, top + b.h, 8.0 * i, -M_PI / 2, 0);
      ctx.stroke();
    }
  }
  ctx.setFont(ready ? "16px FashionBitmap16, monospace" : "14px FashionBitmap16, monospace");
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Middle);
  ctx.setFillStyle(ready ? "#ffd700" : "#a8dadc");
  ctx.fillText(c.feedButtonText, b.x + b.w / 2, top + b.h / 2, b.w - 12);
}

void CastlePanelRenderer::renderSatisfactionBar(CanvasContext ctx, const RenderContext& c) {
  constexpr double kWidth = 240, kHeight = 16;
  const double mx = c.castleMonsterX.value_or(1138), my = c.castleMonsterY.value_or(425 + 128);
  // Centred over the monster: with the defaults of 1138 and 553 the bar starts at x 1018, y 430.
  const double x = std::floor(mx - kWidth / 2), y = std::floor(my - 115 - kHeight / 2);
  const double fill = std::clamp(c.monsterFeedProgress, 0.0, 1.0);
  // A full bar turns gold when evolving is allowed too; otherwise it stays in the blue gradient at
  // full width.
  const bool complete = fill >= 1 && c.canEvolve;
  ctx.setFillStyle("#1a0f1b");
  ctx.fillRect(x - 3, y - 3, kWidth + 6, kHeight + 6);
  ctx.setFillStyle("#0d0710");
  ctx.fillRect(x, y, kWidth, kHeight);
  if (complete) {
    ctx.setFillStyle("#ffd700");
    ctx.fillRect(x, y, kWidth, kHeight);
    const double pulse = 0.5 + 0.5 * std::sin(c.time * 5);
    // The highlight's alpha pulses between 0.3 and 0.7.
    ctx.setFillStyle("rgba(255, 250, 205, " + std::to_string(0.3 + 0.4 * pulse) + ")");
    ctx.fillRect(x + 2, y + 5, kWidth - 4, kHeight - 10);
  } else if (fill > 0) {
    // A gradient's coordinates are fixed when it is made, so it is built again when the bar's x
    // changes and reused otherwise. It spans the whole bar, so a growing fill uncovers more of the
    // colours instead of stretching them.
    if (!barGradient_ || barGradientX_ != x) {
      if (barGradient_) canvas_.releaseGradient(barGradient_);
      barGradient_ = canvas_.createLinearGradient(x, 0, x + kWidth, 0);
      canvas_.addColorStop(barGradient_, 0, "#4a90e2");
      canvas_.addColorStop(barGradient_, 1, "#a8dadc");
      barGradientX_ = x;
    }
    ctx.setFillStyle(barGradient_);
    ctx.fillRect(x, y, kWidth * fill, kHeight);
  }
  ctx.setStrokeStyle("#a8dadc");
  ctx.setLineWidth(2);
  ctx.strokeRect(x - 1, y - 1, kWidth + 2, kHeight + 2);
  ctx.setFont("10px FashionBitmap16, monospace");
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Middle);
  ctx.setFillStyle(complete ? "#2d1b2e" : "#ffffff");
  ctx.fillText(c.satisfactionText, x + kWidth / 2, y + kHeight / 2 + 1, kWidth - 8);
}

}  // namespace qwib
