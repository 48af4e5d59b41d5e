// The castle's stage list is laid out at the largest font that fits its panel:
// longer texts get a smaller font, never a clipped list.
#include "game/render/castle_panel_renderer.h"

#include <gtest/gtest.h>

#include <string>

#include "game/browser/canvas2d.h"
#include "game/browser/fake/fake_canvas_backend.h"
#include "game/render/render_context.h"

namespace qwib {
namespace {

RenderContext stages(const std::string& bonus) {
  RenderContext c;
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
  for (const auto& c : cases) {
    const RenderContext context = stages(c.bonus);
    const CastlePanelRenderer::StageLayout& layout = panels.stageLayout(context);
    EXPECT_EQ(layout.fontSize, c.fontSize) << c.name;
    EXPECT_LE(layout.height, CastlePanelRenderer::STAGE_PANEL_HEIGHT) << c.name;
    EXPECT_GE(layout.gap, 8) << c.name;
    EXPECT_LE(layout.gap, 18) << c.name;
  }
}

}  // namespace
}  // namespace qwib
