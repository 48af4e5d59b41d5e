// The castle's stage list is laid out at the largest font that fits its panel:
// longer texts get a smaller font, never a clipped list. Each requirement cell
// shows its currency's icon.
#include "game/render/castle_panel_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/browser/canvas2d.h"
#include "game/browser/fake/fake_canvas_backend.h"
#include "game/browser/fake/fake_images.h"
#include "game/render/render_context.h"

namespace qwib {
namespace {

// A context whose panel lists six stages, all still to come and all with the same bonus text, so
// the length of `bonus` is the only thing that can change the layout.
RenderContext stages(const std::string& bonus) {
  RenderContext c;
  // The panel is optional and starts out absent; it must exist before rows are pushed into it.
  c.castleStagePanel.emplace();
  for (int n = 1; n <= 6; ++n)
    c.castleStagePanel->stages.push_back(
        {"STAGE " + std::to_string(n) + ": NAME", bonus, MonsterStageRow::Status::Later});
  return c;
}

TEST(CastlePanelRenderer, TheStageListShrinksItsFontToFitThePanel) {
  FakeCanvasBackend backend;  // every character is half the font size wide
  Canvas2D canvas{backend};
  CastlePanelRenderer panels{canvas};
  const struct {
    const char* name;
    std::string bonus;
    int fontSize;
  } cases[] = {
      {"six short rows fit at 13 pixels", "More upgrades", 13},
      {"long bonuses wrap and shrink the font",
       std::string(40, 'x') + " " + std::string(40, 'y') + " " + std::string(40, 'z'), 9},
  };
  // One renderer lays out both cases in turn, so the second must not be answered with the first
  // one's layout. The long bonus has 122 characters: 793 px on one line at 13 pixels, still 549 px
  // at 9, and it can break only at its two spaces.
  for (const auto& c : cases) {
    const RenderContext context = stages(c.bonus);
    const CastlePanelRenderer::StageLayout& layout = panels.stageLayout(context);
    // An exact size, since a smaller font would also fit the height but would not be the largest
    // that does.
    EXPECT_EQ(layout.fontSize, c.fontSize) << c.name;
    EXPECT_LE(layout.height, CastlePanelRenderer::STAGE_PANEL_HEIGHT) << c.name;
    // The space between rows may flex to fill the panel, but only from 8 to 18 px.
    EXPECT_GE(layout.gap, 8) << c.name;
    EXPECT_LE(layout.gap, 18) << c.name;
  }
}

TEST(CastlePanelRenderer, ARequirementCellDrawsItsCurrencyIconAndASquareOnlyWithoutOne) {
  FakeImages images;
  FakeCanvasBackend backend{&images};
  Canvas2D canvas{backend, &images};
  backend.addElement("game-canvas", 1600, 900);
  const CanvasId main = canvas.bindElement("game-canvas", false);
  images.serveImage("assets/hud/currency-popcorn.png", 16, 16);
  const ImageId popcorn = images.load("assets/hud/currency-popcorn.png", nullptr);
  // The order matters: this completes the popcorn icon alone, because the moneta icon is requested
  // afterwards. Moved below that load, it would complete both and leave no cell to show the
  // square.
  images.completeAll();
  images.serveImage("assets/hud/currency-moneta.png", 16, 16);
  const ImageId moneta = images.load("assets/hud/currency-moneta.png", nullptr);  // still loading

  RenderContext c;
  c.castleCenterX = 1020;
  c.castleStagePanel.emplace();
  c.castleStagePanel->showRequirements = true;
  // Both cells name an icon, so only its loading state decides between icon and square.
  c.castleStagePanel->cells = {{"Popcorn", "0 / 10M", 0.5, "#4a90e2", popcorn},
                               {"Moneta", "0 / 1K", 0, "#94d2bd", moneta}};
  CastlePanelRenderer panels{canvas, &images};
  panels.render(canvas.context(main), c);
  canvas.flush();

  // The band starts 390 px left of the centre; cells are 148 px apart.
  const std::vector<std::string> calls = backend.calls(main);
  // The whole 16 × 16 image is the source and 390 the left edge; the y that follows is left open,
  // and the ending checks the drawn size.
  const std::string icon = "drawImage(image " + std::to_string(popcorn.value) + ", 0, 0, 16, 16, 390, ";
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const std::string& call) {
    return call.starts_with(icon) && call.ends_with(", 22, 22)");
  })) << "the popcorn icon at 22 px";
  EXPECT_FALSE(std::any_of(calls.begin(), calls.end(), [](const std::string& call) {
    return call.starts_with("fillRect(390, ") && call.ends_with(", 22, 22)");
  })) << "no square behind or instead of a loaded icon";
  // The second cell lies one step to the right, 390 + 148 = 538, and its square takes the icon's
  // place and size.
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& call) {
    return call.starts_with("fillRect(538, ") && call.ends_with(", 22, 22)");
  })) << "an icon still loading: the currency's colour square";
}

}  // namespace
}  // namespace qwib
