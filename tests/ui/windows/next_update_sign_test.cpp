// The castle's "Next update" sign: the countdown text, the fixed target time,
// rebuilt only when the seconds or the texts change, and drawn by the castle
// panels only at evolution 6 while the evolution interface shows.
#include "game/ui/windows/next_update_sign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/browser/canvas2d.h"
#include "game/browser/fake/fake_canvas_backend.h"
#include "game/render/castle_panel_renderer.h"
#include "game/render/render_context.h"

namespace qwib {
namespace {

// Checks the countdown at two levels. The sign itself is asked for its seconds and texts at times
// given as distances from the fixed target, so no real clock is involved. The castle panels are
// then drawn on a fake canvas that records each call as text, and the tests search that record.
// The three texts are, in order, the title, the day unit and what replaces the countdown once the
// time has come.
const NextUpdateSign::Texts kEnglishSign{"Next update", "d", "Coming soon"};

TEST(NextUpdateSign, TheTargetIsTheBuildTimeInUtcMinusThree) {
  // The text and the number are two forms of the same moment and have to be changed together.
  EXPECT_EQ(NextUpdateSign::kTargetTime, "2026-10-28T20:00:00-03:00");
  EXPECT_EQ(NextUpdateSign::kTargetMs, 1793228400000.0);  // 2026-10-28T23:00:00Z
}

TEST(NextUpdateSign, CountdownTexts) {
  const double t = NextUpdateSign::kTargetMs;
  // Part seconds round up, so 1 ms before the target still shows one second and the closing text
  // waits for the target itself. Days are neither padded nor wrapped: 100 days and 86399 seconds
  // give 100d 23:59:59. A time that is not a number ends up with the past ones.
  const struct {
    const char* name;
    double now;
    const char* text;
  } cases[] = {
      {"one second left", t - 1000, "0d  00:00:01"},
      {"a part second counts as a whole one", t - 1, "0d  00:00:01"},
      {"days, hours mod 24, minutes, seconds", t - (86400 + 3600 + 60 + 1) * 1000.0, "1d  01:01:01"},
      {"the last second of a day", t - (86399 + 86400 * 100) * 1000.0, "100d  23:59:59"},
      {"the moment itself", t, "Coming soon"},
      {"long past", t + 5e9, "Coming soon"},
      {"a clock that is not a number", NAN, "Coming soon"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NextUpdateSign::countdownText(NextUpdateSign::secondsLeft(c.now), kEnglishSign), c.text) << c.name;
  }
  EXPECT_EQ(NextUpdateSign::countdownText(86400 * 2 + 5, {"下次更新", "天", "即将推出"}), "2天  00:00:05");
}

TEST(NextUpdateSign, RebuiltOnlyWhenTheSecondsOrTheTextsChange) {
  NextUpdateSign sign;
  const double t = NextUpdateSign::kTargetMs - 10000;
  EXPECT_TRUE(sign.update(t, kEnglishSign));
  EXPECT_EQ(sign.countdown(), "0d  00:00:10");
  // 9600 ms remain, which round up to the same 10 seconds, so there is nothing to rebuild.
  EXPECT_FALSE(sign.update(t + 400, kEnglishSign));  // still 10 s left
  EXPECT_TRUE(sign.update(t + 1000, kEnglishSign));
  EXPECT_EQ(sign.countdown(), "0d  00:00:09");
  // The time is the same as before, so the new texts alone cause this rebuild.
  EXPECT_TRUE(sign.update(t + 1000, {"Nächstes Update", "T", "Demnächst"}));
  EXPECT_EQ(sign.title(), "Nächstes Update");
  EXPECT_EQ(sign.countdown(), "0T  00:00:09");
}

std::vector<std::string> castleCalls(bool show, bool hideUi) {
  FakeCanvasBackend backend;
  backend.addElement("game-canvas", 1280, 720);
  Canvas2D canvas{backend};
  const CanvasId main = canvas.bindElement("game-canvas", false);
  CastlePanelRenderer panels{canvas};
  RenderContext c;
  c.showNextUpdateSign = show;
  c.hideEvolutionUI = hideUi;
  // 3723 seconds before the target are 1 hour, 2 minutes and 3 seconds.
  c.wallClockMs = NextUpdateSign::kTargetMs - 3723000;
  c.nextUpdateTitle = "Next update";
  c.nextUpdateDayUnit = "d";
  c.nextUpdateSoon = "Coming soon";
  panels.render(canvas.context(main), c);
  // Flushed before the calls are read, so that drawing still held back is in the record.
  canvas.flush();
  return backend.calls(main);
}

bool hasCall(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

TEST(NextUpdateSign, DrawnByTheCastlePanelsCentredAndBounded) {
  const auto shown = castleCalls(true, false);
  // 640 is the middle of the 1280 px canvas and goes with the centred alignment checked below. The
  // last argument is fillText's maximum width, which keeps a longer translation within 380 px.
  EXPECT_TRUE(hasCall(shown, "fillText(\"Next update\", 640, 314, 380)"));
  EXPECT_TRUE(hasCall(shown, "fillText(\"0d  01:02:03\", 640, 348, 380)"));
  EXPECT_TRUE(hasCall(shown, "font = \"36px \\\"Tiny5 Fixed\\\", FashionBitmap16, monospace\""));
  EXPECT_TRUE(hasCall(shown, "shadowColor = \"rgba(16, 12, 24, 0.75)\""));
  EXPECT_TRUE(hasCall(shown, "textAlign = \"center\""));
  // Either condition is enough to leave the sign out: its own flag off, or the evolution interface
  // hidden while the flag is on.
  for (const auto& calls : {castleCalls(false, false), castleCalls(true, true)}) {
    EXPECT_FALSE(std::any_of(calls.begin(), calls.end(),
                             [](const std::string& s) { return s.find("Next update") != std::string::npos; }));
  }
}

}  // namespace
}  // namespace qwib
