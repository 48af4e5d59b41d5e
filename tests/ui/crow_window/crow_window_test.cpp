// The crow window's content: DPS figures, what shows before the reqwib is unlocked, the ready and
// refused button, the maxed state, the deep node's ∞ and doubled gain, and the rebuild signature.
#include "game/ui/crow_window/crow_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qwib {
namespace {

// Checks the crow window's static markup and its two helper functions directly, with no page or
// timers. Each case starts from the view built by readyView and changes a few fields, so a
// difference in the result can be traced to them. Sections are recognised by substrings of the
// HTML, and a missing section by the absence of its class or text.
bool has(const std::string& html, const std::string& part) { return html.find(part) != std::string::npos; }

CrowMenuView readyView() {
  CrowMenuView v;
  v.level = 3;
  v.xp = 12;
  v.xpNeeded = 329;
  v.interval = 0.5;
  v.reqwibUnlocked = true;
  v.hasNext = true;
  v.nextLevel = 3;
  v.nextGiants = 1;
  // The two flags are set by hand, so a test can refuse the reqwib without touching the level or
  // giant numbers.
  v.levelMet = v.giantsMet = true;
  return v;
}

TEST(CrowWindowDps, ThousandsShowAsK) {
  // Values from 1000 up to but not including a million get the K form, cut rather than rounded:
  // 999999 gives 999.9K, where rounding would give 1000.0K. NaN shows as 0.
  struct Case {
    double v;
    const char* want;
  } cases[] = {{12.34, "12.3"}, {999.9, "999.9"}, {1000, "1.0K"}, {1234.5, "1.2K"},
               {999999, "999.9K"}, {1e6, "1000000"}, {NAN, "0"}};
  for (const Case& c : cases) EXPECT_EQ(crowMenuDps(c.v), c.want) << c.v;
}

TEST(CrowWindowMarkup, SectionsByUnlockReadinessAndMaxed) {
  CrowMenuView locked = readyView();
  locked.reqwibUnlocked = false;
  std::string html = CrowWindow::markup(locked, false, false, false, 1).html();
  EXPECT_TRUE(has(html, "LV 3"));
  EXPECT_TRUE(has(html, "12 / 329"));
  EXPECT_TRUE(has(html, "0.50s"));
  EXPECT_FALSE(has(html, "crow-reqwib-btn"));
  EXPECT_FALSE(has(html, "Next gold"));

  html = CrowWindow::markup(readyView(), false, false, false, 1).html();
  EXPECT_TRUE(has(html, "is-primary crow-reqwib-btn"));
  EXPECT_TRUE(has(html, "0/8"));
  // The angle brackets tie the match to a whole text node, so a 2 inside another number cannot
  // satisfy it.
  EXPECT_TRUE(has(html, ">2<"));         // DPS now: 1 / 0.5
  EXPECT_TRUE(has(html, ">2.5<"));       // after: × 1.25
  EXPECT_TRUE(has(html, "+25%"));
  EXPECT_TRUE(has(html, "\u00d71.10"));  // rare ores after one reqwib

  CrowMenuView refused = readyView();
  // One unmet condition is enough to disable the button, even with the level met.
  refused.giantsMet = false;
  html = CrowWindow::markup(refused, false, false, false, 1).html();
  EXPECT_FALSE(has(html, "is-primary"));
  EXPECT_TRUE(has(html, "disabled"));

  CrowMenuView maxed = readyView();
  maxed.reqwibCount = 8;
  maxed.hasNext = false;
  html = CrowWindow::markup(maxed, false, false, false, 1).html();
  EXPECT_TRUE(has(html, "MAXED"));
  EXPECT_FALSE(has(html, "crow-reqwib-btn"));

  // The count is 8 as in the maxed view, but hasNext stays true, so the button's section remains.
  CrowMenuView deep = readyView();
  deep.reqwibCount = 8;
  deep.deepReqwib = true;
  html = CrowWindow::markup(deep, false, false, false, 1).html();
  EXPECT_TRUE(has(html, "8/\u221e"));
  EXPECT_TRUE(has(html, "+100%"));

  // Minimised: the header only.
  html = CrowWindow::markup(readyView(), false, false, true, 1).html();
  EXPECT_FALSE(has(html, "crow-menu-level"));
  EXPECT_TRUE(has(html, "crow-close"));
}

TEST(CrowWindowSignature, ChangesWithCountAreaTracksAndReadiness) {
  const CrowMenuView base = readyView();
  const std::string s = crowMenuSignature(base);
  CrowMenuView v = base;
  // Level and XP must leave the signature alone, or every gain would force a rebuild.
  v.xp = 300;
  v.level = 4;  // live values only
  EXPECT_EQ(crowMenuSignature(v), s);
  // Applies each change to a fresh copy of the base, so the changes do not add up and each one
  // must alter the signature by itself.
  const auto differs = [&](auto change) {
    CrowMenuView w = base;
    change(w);
    return crowMenuSignature(w) != s;
  };
  EXPECT_TRUE(differs([](CrowMenuView& w) { w.reqwibCount = 1; }));
  EXPECT_TRUE(differs([](CrowMenuView& w) { w.area = 2; }));
  EXPECT_TRUE(differs([](CrowMenuView& w) { w.trackUnlocks[1] = true; }));
  EXPECT_TRUE(differs([](CrowMenuView& w) { w.levelMet = false; }));
  EXPECT_TRUE(differs([](CrowMenuView& w) { w.hasNext = false; }));
}

}  // namespace
}  // namespace qwib
