// The qwibsmith crow on the canvas: its cell by row and frame at three times, bottom-centred on
// its feet and mirrored when facing left, only on its own map and never for a cell the sheet lacks.
#include "game/render/crow_renderer.h"

#include <gtest/gtest.h>

#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

struct CrowRenderRig : test::RenderRig {
  ImageId sheet;
  CrowRenderRig() {
    serve(kQwibsmithSheetUrl, 256, 128);
    sheet = images.load(kQwibsmithSheetUrl, {});
    finishLoads();
    context.qwibsmithSprite = sheet;
  }
  std::string drawn(const std::string& rest) { return "drawImage(image " + std::to_string(sheet.value) + ", " + rest; }
  std::vector<std::string> frameOn(int map) {
    show(map, 1056, 864);
    frame();
    finishLoads();
    return frame();
  }
};

TEST(CrowRenderer, DrawsItsCellOnItsMapOnly) {
  struct Case {
    const char* name;
    RenderQwibsmith crow;
    int map;
    const char* call;  // empty: the crow is not drawn
    bool mirrored;
  } cases[] = {
      {"idle facing right", {500, 600, 17, true, 0, 3}, 17, "96, 0, 32, 32, 452, 504, 96, 96)", false},
      {"pecking facing left", {500, 600, 17, false, 2, 4}, 17, "128, 64, 32, 32, 0, 0, 96, 96)", true},
      {"another map's crow", {500, 600, 25, true, 0, 0}, 17, "", false},
      {"a cell past the sheet", {500, 600, 17, true, 2, 8}, 17, "", false},
  };
  for (const Case& k : cases) {
    CrowRenderRig rig;
    rig.context.qwibsmith = k.crow;
    const std::vector<std::string> calls = rig.frameOn(k.map);
    if (!*k.call) {
      EXPECT_EQ(test::findCall(calls, rig.drawn("")), -1) << k.name;
      continue;
    }
    const int at = test::findCall(calls, rig.drawn(k.call));
    ASSERT_GE(at, 0) << k.name;
    if (k.mirrored) {
      EXPECT_EQ(calls[static_cast<size_t>(at) - 2], "translate(548, 504)") << k.name;
      EXPECT_EQ(calls[static_cast<size_t>(at) - 1], "scale(-1, 1)") << k.name;
    }
  }
}

}  // namespace
}  // namespace qwib
