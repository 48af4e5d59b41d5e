// The cornfield's stalks on the recording canvas: each tile leans by the law, a low-flying bird
// pushes the near ones away from it, and a lean's band is built once and reused.
#include "game/render/ambient_cornfield.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/browser/fake/fake_canvas_backend.h"
#include "game/browser/fake/fake_images.h"
#include "game/render/ambient_sway.h"

namespace qwib {
namespace {

TEST(CornfieldSway, TilesLeanByTheLawAndAwayFromALowBird) {
  const double t = 2.3, scale = 2;
  const CornfieldSway::Bird none;
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 3; ++column) {
      const double law = cornfieldLean(t, 1.73 * row + 0.83 * column, false, 0, 1);
      EXPECT_EQ(CornfieldSway::tileLean(t, row, column, 0, 0, scale, none), std::lround(law / scale));
    }
  }
  // A bird flying 20 px to a tile's right pushes it left; walking, or 110 px off, it does not.
  const int calm = CornfieldSway::tileLean(t, 2, 1, 500, 400, scale, none);
  EXPECT_LT(CornfieldSway::tileLean(t, 2, 1, 500, 400, scale, {520, 400, 24}), calm);
  EXPECT_GT(CornfieldSway::tileLean(t, 2, 1, 500, 400, scale, {480, 400, 24}), calm);
  EXPECT_EQ(CornfieldSway::tileLean(t, 2, 1, 500, 400, scale, {520, 400, 3}), calm);
  EXPECT_EQ(CornfieldSway::tileLean(t, 2, 1, 500, 400, scale, {610, 400, 24}), calm);
}

TEST(CornfieldSway, BandsAreDrawnOverTheCellAndCachedByLean) {
  FakeImages images;
  FakeCanvasBackend backend{&images};
  Canvas2D canvas{backend, &images};
  backend.addElement("game-canvas", 1280, 720);
  const CanvasId target = canvas.bindElement("game-canvas", false);
  images.serveImage("sheet.png", 800, 480);
  const ImageId sheet = images.load("sheet.png", nullptr);
  images.completeAll();
  CornfieldSway sway(canvas);
  const auto frame = [&](double t) {
    backend.clearCommands();
    sway.draw(canvas.context(target), sheet, 96, 160, 152, 188, 2, t, {});
    canvas.flush();
    return backend.calls(target);
  };
  const auto first = frame(1.0);
  const size_t cached = sway.cachedFrames();
  ASSERT_GT(cached, 0u);
  EXPECT_EQ(std::count_if(first.begin(), first.end(), [](const std::string& s) { return s.starts_with("drawImage(canvas "); }),
            static_cast<long>(cached));
  // Every band lands on its tile of the cell: 80 px wide, 26 tall at double size.
  for (const std::string& c : first)
    if (c.starts_with("drawImage(canvas ")) EXPECT_TRUE(c.ends_with(", 80, 26)")) << c;
  frame(1.0);
  EXPECT_EQ(sway.cachedFrames(), cached) << "the same leans are not built again";
  for (double t = 0; t < 60; t += 0.05) frame(t);
  EXPECT_LE(sway.cachedFrames(), 15u * 17u) << "one band per tile and lean at most";
}

}  // namespace
}  // namespace qwib
