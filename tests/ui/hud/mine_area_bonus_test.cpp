// The mine's area-bonus button: its percent and bar between milestones, and the
// tooltip's hover, pin and dismissal rules.
#include "game/ui/hud/mine_area_bonus.h"

#include <gtest/gtest.h>

#include "game/browser/fake/fake_dom.h"
#include "game/mine/mine_formulas.h"

namespace qwib {
namespace {

TEST(MineAreaBonusLook, BarFillsBetweenThePreviousAndNextMilestone) {
  const double area = 2;
  const std::array<double, 4> t = mineAreaMilestones(area);
  struct Case {
    double damage, milestones;
    int percent;
    double fill;
    int nextPercent;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 4},
      {t[0] / 2, 0, 0, 0.5, 4},
      {t[0], 1, 4, 0, 8},  // just reached: the bar starts again from that threshold
      {(t[1] + t[2]) / 2, 2, 8, 0.5, 12},
      {t[3] * 10, 3, 12, 1, 16},  // past the threshold before the break settles it
  };
  for (const Case& c : cases) {
    const MineAreaBonusLook look = mineAreaBonusLook(area, c.damage, c.milestones);
    EXPECT_EQ(look.percent, c.percent) << c.damage;
    EXPECT_NEAR(look.fill, c.fill, 1e-9) << c.damage;
    EXPECT_EQ(look.nextPercent, c.nextPercent);
    EXPECT_FALSE(look.complete);
    EXPECT_DOUBLE_EQ(look.target, t[static_cast<size_t>(c.milestones)]);
    EXPECT_DOUBLE_EQ(look.reward, mineMilestoneReward(area, static_cast<int>(c.milestones)));
  }
  const MineAreaBonusLook done = mineAreaBonusLook(area, 0, 4);
  EXPECT_TRUE(done.complete);
  EXPECT_EQ(done.percent, 16);
  EXPECT_DOUBLE_EQ(done.fill, 1);
  // Hostile numbers stay in range.
  EXPECT_EQ(mineAreaBonusLook(area, NAN, 99).percent, 16);
  EXPECT_EQ(mineAreaBonusLook(area, -5, NAN).percent, 0);
  EXPECT_DOUBLE_EQ(mineAreaBonusLook(area, -5, 0).fill, 0);
}

struct BonusRig {
  FakeDom dom;
  std::unique_ptr<MineAreaBonusHud> hud;
  BonusRig() {
    dom.appendHtml(dom.body(), "<div id=\"game-area\"><div id=\"elsewhere\"></div></div>");
    hud = std::make_unique<MineAreaBonusHud>(dom);
    MineAreaBonusFacts f;
    f.shown = true;
    f.area = 1;
    hud->update(f);
  }
  void event(std::string_view id, const char* type) {
    DomEvent e;
    e.type = type;
    dom.dispatch(*dom.find(id), e);
  }
  bool tooltipVisible() {
    FakeDom::Node* t = dom.find(MineAreaBonusHud::kTooltipId);
    return t && t->style["display"] != "none";
  }
};

TEST(MineAreaBonusHud, HoverShowsAClickPinsAndASecondClickUnpins) {
  BonusRig r;
  ASSERT_TRUE(r.dom.exists(MineAreaBonusHud::kId));
  EXPECT_FALSE(r.tooltipVisible());
  r.event(MineAreaBonusHud::kId, "pointerover");
  EXPECT_TRUE(r.tooltipVisible());
  r.event(MineAreaBonusHud::kId, "pointerout");
  EXPECT_FALSE(r.tooltipVisible());  // leaving without a pin

  r.event(MineAreaBonusHud::kId, "click");
  EXPECT_TRUE(r.hud->pinned());
  r.event(MineAreaBonusHud::kId, "pointerout");
  EXPECT_TRUE(r.tooltipVisible());  // pinned: leaving keeps it
  r.event(MineAreaBonusHud::kId, "click");
  EXPECT_FALSE(r.hud->pinned());
  EXPECT_FALSE(r.tooltipVisible());
}

TEST(MineAreaBonusHud, APressOutsideEscapeOrLeavingTheRoomDismissAPinnedTooltip) {
  BonusRig r;
  r.event(MineAreaBonusHud::kId, "click");
  r.event("elsewhere", "pointerdown");
  EXPECT_FALSE(r.tooltipVisible());
  EXPECT_FALSE(r.hud->pinned());

  r.event(MineAreaBonusHud::kId, "click");
  EXPECT_TRUE(r.hud->hideTooltip());  // Escape or blur
  EXPECT_FALSE(r.tooltipVisible());
  EXPECT_FALSE(r.hud->hideTooltip());  // nothing left to close

  r.event(MineAreaBonusHud::kId, "click");
  r.hud->update(MineAreaBonusFacts{});  // a trip, the boss room or another map
  EXPECT_FALSE(r.tooltipVisible());
  EXPECT_EQ(r.dom.find(MineAreaBonusHud::kId)->style["display"], "none");
  r.event(MineAreaBonusHud::kId, "pointerover");  // a hidden button opens nothing
  EXPECT_FALSE(r.tooltipVisible());
}

}  // namespace
}  // namespace qwib
