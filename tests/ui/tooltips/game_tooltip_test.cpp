// The page's tooltip on the fake page: placement at the pointer and at a focused
// element, the owners of the global listeners, native titles taken over, data
// colours accepted only as colours, buff lines, and the block fallback.
#include "game/ui/tooltips/game_tooltip.h"

#include <gtest/gtest.h>

#include <string>

#include "game/app/headless/fake_page.h"

namespace qwib {
namespace {

// Drives the tooltip through dispatched events and direct calls on a fake page, then reads back
// its owner, anchor, markup and inline styles. The rig fixes the numbers the expectations rest on:
// a 1000 by 600 viewport and a 300 by 40 tooltip. Its elements cover a native title, a full set of
// data attributes with a nested child, a blank description and a plain neighbour for leaving to.
// The placement and colour tests need no rig, as they call static functions with plain values.
struct TipRig {
  FakePage page;
  // Built from page.browser, so page has to be declared first: members are constructed in
  // declaration order and destroyed in reverse.
  GameTooltip tip{page.browser};
  TipRig() {
    page.media.setViewport({1000, 600});
    page.dom.appendHtml(page.dom.body(),
                        "<button id=\"titled\" title=\"Save now\">s</button>"
                        "<div id=\"data\" data-game-tooltip-title=\"Seeds\" data-game-tooltip-desc=\"Grow them\" "
                        "data-game-tooltip-cost=\"5\" data-game-tooltip-cost-state=\"expensive\" "
                        "data-game-tooltip-tag-label=\"Fish\" data-game-tooltip-tag-prefix=\"Type\" "
                        "data-game-tooltip-tag-style=\"#0f0\" data-game-tooltip-accent=\"rgb(1, 2, 3)\">"
                        "<span id=\"inner\">x</span></div>"
                        "<div id=\"blank\" data-game-tooltip-desc=\"   \">b</div>"
                        "<div id=\"elsewhere\">e</div>");
    page.dom.setBoundingClientRect("game-tooltip", {0, 0, 300, 40});
    tip.installGlobalListeners();
  }
  // Also used for focusin, where the coordinates are still filled in. The id must exist in the
  // page, because the found element is dereferenced unchecked.
  void pointer(const char* type, const char* id, double x = 100, double y = 100) {
    DomEvent e;
    e.type = type;
    e.clientX = x;
    e.clientY = y;
    page.dom.dispatch(*page.dom.find(id), e);
  }
  std::string html() { return FakeDom::serialize(*page.dom.find("game-tooltip")); }
};

TEST(TooltipPlacement, AtThePointer) {
  struct Case {
    double x, y;
    double left, top;
  };
  // Worked for x = 900: 900 + 15 + 300 = 1215 passes the 1000 edge, so the left becomes 900 - 300
  // - 10 = 590. For y = 580, 580 + 15 + 40 = 635 passes 600, so the top becomes 580 - 40 - 10 =
  // 530. Each axis flips on its own.
  const Case cases[] = {
      {100, 100, 115, 115},  // right of and below
      {900, 100, 590, 115},  // 300 wide, 100 px from the right edge: to the left
      {100, 580, 115, 530},  // near the bottom: above
      {5, 5, 20, 20},       {200, 30, 215, 45},
  };
  for (const auto& c : cases) {
    TooltipPoint p = GameTooltip::placeAtPointer({300, 40}, c.x, c.y, 1000, 600);
    EXPECT_EQ(p.left, c.left) << c.x;
    EXPECT_EQ(p.top, c.top) << c.y;
  }
  // Neither side has room here: 150 + 15 + 300 passes 400, and flipping gives 150 - 310 = -160,
  // which is raised to 8.
  EXPECT_EQ(GameTooltip::placeAtPointer({300, 40}, 150, 590, 400, 600).left, 8);  // never below 8
}

TEST(TooltipPlacement, AtAnElementAboveElseBelowClamped) {
  // Centred over the element with an 8 px gap: left is 400 + 25 - 50 = 375, top is 200 - 40 - 8 =
  // 152.
  TooltipPoint above = GameTooltip::placeAtElement({100, 40}, {400, 200, 50, 20}, 1000, 600);
  EXPECT_EQ(above.left, 375);
  EXPECT_EQ(above.top, 152);
  // Above would be 20 - 40 - 8 = -28, so it goes below at 20 + 20 + 8 = 48. Centring gives -25,
  // raised to 8.
  TooltipPoint below = GameTooltip::placeAtElement({100, 40}, {0, 20, 50, 20}, 1000, 600);
  EXPECT_EQ(below.top, 48);
  EXPECT_EQ(below.left, 8);
  // Centring gives 940, which would run past the right edge, so left is held at 1000 - 100 - 8 =
  // 892.
  TooltipPoint right = GameTooltip::placeAtElement({100, 40}, {980, 300, 20, 20}, 1000, 600);
  EXPECT_EQ(right.left, 892);
}

TEST(TooltipColours, OnlyColourFormsAreAccepted) {
  for (const char* ok : {"#abc", "#A0b1C2", "rgb(1, 2, 3)", "rgba(10,20,30,0.5)", "rgb(10%, 0, 0)"}) {
    EXPECT_TRUE(GameTooltip::isColorValue(ok)) << ok;
  }
  // The whole string has to match, so a trailing space or an appended declaration fails. Hex takes
  // three or six digits, rgb three parts and rgba four.
  for (const char* bad : {"red", "#abcd", "#ggg", "rgb(1,2)", "rgba(1,2,3)", "rgb(1,2,3);background:url(x)",
                          "url(javascript:1)", "", "rgb(1,2,3) ", "expression(alert(1))"}) {
    EXPECT_FALSE(GameTooltip::isColorValue(bad)) << bad;
  }
}

TEST(TooltipOwners, NativeTitleIsTakenOverAndShownAsATitle) {
  TipRig rig;
  rig.pointer("pointerover", "titled");
  // The text moves to another attribute, since a remaining title would let the browser show its
  // own tooltip as well.
  EXPECT_FALSE(rig.page.dom.getAttribute("titled", "title"));
  EXPECT_EQ(rig.page.dom.getAttribute("titled", "data-native-title"), "Save now");
  EXPECT_EQ(rig.tip.owner(), "native");
  EXPECT_NE(rig.html().find("<span class=\"title\">Save now</span>"), std::string::npos);
  rig.pointer("pointermove", "elsewhere");
  EXPECT_FALSE(rig.tip.shown());
}

TEST(TooltipOwners, DataSourceWithMetaTagAndBuffLines) {
  TipRig rig;
  // A source is asked by anchor id and returns plain text: the markup in this line must come out
  // escaped below.
  rig.tip.addBuffLineSource([](std::string_view anchor) {
    return anchor == "data" ? std::vector<std::string>{"<b>x2</b> speed"} : std::vector<std::string>{};
  });
  // The inner span has no tooltip attributes, so the anchor is found by walking up to its parent.
  rig.pointer("pointerover", "inner");
  EXPECT_EQ(rig.tip.owner(), "custom-data");
  EXPECT_EQ(rig.tip.anchor(), "data");
  const std::string html = rig.html();
  EXPECT_NE(
      html.find("<span class=\"game-tooltip__meta\"><span class=\"game-tooltip__cost\" data-state=\"expensive\">5"),
      std::string::npos);
  EXPECT_NE(html.find("style=\"color: #0f0\">Fish"), std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;x2&lt;/b&gt; speed"), std::string::npos);
  EXPECT_EQ(rig.page.dom.inlineStyle("game-tooltip", "--game-tooltip-accent"), "rgb(1, 2, 3)");
  // Moving within the anchor keeps it; leaving it hides it.
  rig.pointer("pointermove", "inner", 120, 100);
  EXPECT_TRUE(rig.tip.shown());
  rig.pointer("pointermove", "elsewhere");
  EXPECT_FALSE(rig.tip.shown());
}

TEST(TooltipOwners, BadDataColoursAreIgnoredAndBlankDescriptionsShowNothing) {
  TipRig rig;
  rig.page.dom.setAttribute("data", "data-game-tooltip-accent", "red;background:url(x)");
  rig.page.dom.setAttribute("data", "data-game-tooltip-tag-style", "position:fixed");
  rig.pointer("pointerover", "data");
  // A rejected accent falls back to the default colour instead of leaving the property unset.
  EXPECT_EQ(rig.page.dom.inlineStyle("game-tooltip", "--game-tooltip-accent"), "#566c86");
  EXPECT_EQ(rig.html().find("style="), std::string::npos);
  // Hidden first, so that the check below concerns the blank element and not the tooltip still
  // open from the previous one.
  rig.tip.hideGameTooltip();
  rig.pointer("pointerover", "blank");
  EXPECT_FALSE(rig.tip.shown());
}

TEST(TooltipShow, PopoverWhenSupportedElseABlock) {
  for (bool popovers : {true, false}) {
    TipRig rig;
    rig.page.dom.setPopoverSupported(popovers);
    rig.tip.showGameTooltip("T", "D", 900, 100);
    EXPECT_EQ(rig.tip.owner(), "custom");
    EXPECT_EQ(rig.page.dom.isPopoverShown("game-tooltip"), popovers);
    // Display is set in both modes, so the block fallback differs only in the popover not being
    // opened.
    EXPECT_EQ(rig.page.dom.inlineStyle("game-tooltip", "display"), "block");
    EXPECT_EQ(rig.page.dom.inlineStyle("game-tooltip", "left"), "590px");
    rig.tip.hideGameTooltip();
    EXPECT_FALSE(rig.page.dom.isPopoverShown("game-tooltip"));
    EXPECT_EQ(rig.page.dom.inlineStyle("game-tooltip", "display"), "none");
  }
}

TEST(TooltipShow, FocusPlacesAtTheElementAndSetNativeTitleUpdatesTheShownText) {
  TipRig rig;
  rig.page.dom.setBoundingClientRect("titled", {400, 300, 40, 20});
  rig.pointer("focusin", "titled");
  // Placed from the element's box, not the event's 100, 100: left is 400 + 20 - 150 = 270, top is
  // 300 - 40 - 8 = 252.
  EXPECT_EQ(rig.page.dom.inlineStyle("game-tooltip", "left"), "270px");
  EXPECT_EQ(rig.page.dom.inlineStyle("game-tooltip", "top"), "252px");
  rig.tip.setNativeTitle("titled", "Saved");
  EXPECT_NE(rig.html().find(">Saved<"), std::string::npos);
  // An empty title leaves nothing to show, so the open tooltip closes.
  rig.tip.setNativeTitle("titled", "");
  EXPECT_FALSE(rig.tip.shown());
}

TEST(TooltipShow, HideForAContainerHoldingTheAnchor) {
  TipRig rig;
  rig.pointer("pointerover", "data");
  // The anchor is not inside this element, so the call leaves the tooltip alone; the body does
  // contain it.
  rig.tip.hideGameTooltipFor("elsewhere");
  EXPECT_TRUE(rig.tip.shown());
  rig.tip.hideGameTooltipFor(Dom::kBody);
  EXPECT_FALSE(rig.tip.shown());
}

}  // namespace
}  // namespace qwib
