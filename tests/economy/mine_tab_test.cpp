// The shop's mine tab "M": when it shows, its first appearance and badge, the opening
// on arrival in the mine, its rows (never cached), the mine figures of the effect
// column, buying with brute ore, and refused forged ids.
#include "game/economy/upgrades/mine_tab.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/browser/fake/fake_dom.h"
#include "game/browser/fake/fake_timers.h"
#include "game/economy/upgrades/shop_tree_panel.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "game/mine/mine_mechanics.h"
#include "tests/economy/fake_upgrade_host.h"

namespace qwib {
namespace {

// Plays the frame around the tab: the callbacks read and write these fields through the captured
// this, so a test changes a field and the tab sees it on its next call. A copied rig would still
// have callbacks pointing at the first one, so each test builds its own in place.
struct MineTabRig {
  bool entrance = false, brute = false, seen = false, minimized = false;
  std::string current = "P";
  double now = 0;
  std::vector<std::string> events;
  std::vector<bool> visibility, badges, marks;
  int saves = 0, reopened = 0, seenWrites = 0;
  // Has to stay last: host() runs while the rig is being built, and the fields its callbacks use
  // must be alive before the tab can call any of them.
  MineShopTab tab{host()};

  MineShopTabHost host() {
    MineShopTabHost h;
    h.entranceOpened = [this] { return entrance; };
    h.hasBruteOre = [this] { return brute; };
    h.hasSeenMineTab = [this] { return seen; };
    // Counts the writes as well as setting the flag, so a test can tell a needless second write
    // from none.
    h.markMineTabSeen = [this] {
      seen = true;
      ++seenWrites;
    };
    // Joins the event name and its "system" value with a colon, which leaves nothing after the
    // colon when the value is absent.
    h.recordAnalytics = [this](std::string_view event, const Json& data) {
      events.push_back(std::string(event) + ":" + data.value("system", ""));
    };
    h.setTabVisible = [this](bool v) { visibility.push_back(v); };
    h.setUnlockMark = [this](bool on) { marks.push_back(on); };
    h.setBadge = [this](bool shown) { badges.push_back(shown); };
    h.currentTab = [this] { return current; };
    // Only the remembered tab changes here; nothing in this callback tells the tab object that it
    // was opened.
    h.switchTab = [this](std::string_view t) { current = std::string(t); };
    h.shopMinimized = [this] { return minimized; };
    h.reopenShop = [this] {
      minimized = false;
      ++reopened;
    };
    h.requestSave = [this] { ++saves; };
    h.nowMs = [this] { return now; };
    return h;
  }
};

// Any one of the three conditions is enough to show the tab. Seen also decides whether it counts
// as new: entrance alone shows and badges it, while seen alone shows it quietly.
TEST(MineShopTab, ShowsWithTheEntranceBruteOreOrASeenTab) {
  struct Case {
    bool entrance, brute, seen, shown;
  };
  const Case cases[] = {
      {false, false, false, false}, {true, false, false, true}, {false, true, false, true},
      {false, false, true, true},   {true, true, true, true},
  };
  for (const Case& c : cases) {
    MineTabRig rig;
    rig.entrance = c.entrance;
    rig.brute = c.brute;
    rig.seen = c.seen;
    rig.tab.updateMineShopTabVisibility();
    EXPECT_EQ(rig.tab.visible(), c.shown) << c.entrance << c.brute << c.seen;
    // One update writes the visibility exactly once, also when the answer is hidden.
    EXPECT_EQ(rig.visibility, std::vector<bool>{c.shown});
    // Only a tab never opened is new: logged, marked and badged.
    const bool fresh = c.shown && !c.seen;
    EXPECT_EQ(rig.events.size(), fresh ? 1u : 0u);
    // The last entry is read even in the hidden case, so the first update has to write a mark and
    // a badge whatever the outcome.
    EXPECT_EQ(rig.marks.back(), fresh);
    EXPECT_EQ(rig.badges.back(), fresh);
  }
}

TEST(MineShopTab, TheFirstAppearanceIsLoggedOnceAndMarkedUntilOpened) {
  MineTabRig rig;
  // The first update runs with nothing unlocked, so the ore that follows causes a real change from
  // hidden to shown.
  rig.tab.updateMineShopTabVisibility();
  rig.brute = true;
  rig.tab.updateMineShopTabVisibility();
  rig.tab.updateMineShopTabVisibility();
  EXPECT_EQ(rig.events, std::vector<std::string>{"system_first_open:mine_shop"});
  EXPECT_TRUE(rig.marks.back());
  EXPECT_TRUE(rig.badges.back());
  // Spending the ore hides the tab again; its return is not a second first appearance.
  rig.brute = false;
  rig.tab.updateMineShopTabVisibility();
  rig.brute = true;
  rig.tab.updateMineShopTabVisibility();
  EXPECT_EQ(rig.events.size(), 1u);

  rig.tab.onTabOpened();
  EXPECT_FALSE(rig.marks.back());
  EXPECT_FALSE(rig.badges.back());
  // Opening clears the flag itself and not just the drawn badge; otherwise a later updateBadge
  // could bring the badge back.
  EXPECT_FALSE(rig.tab.hasNewMineUpgrade);
  rig.seen = true;  // the frame sets it on the click
  rig.tab.updateMineShopTabVisibility();
  EXPECT_FALSE(rig.marks.back());
  EXPECT_EQ(rig.events.size(), 1u);
}

// Time moves only when the test sets now, so the limit can be checked at exact values: a changed
// badge is held back at 50 ms and written at 100 ms, and an unchanged one is not written even at
// 300 ms.
TEST(MineShopTab, TheBadgeIsThrottledUnlessForcedAndAHiddenOpenTabFallsBack) {
  MineTabRig rig;
  rig.entrance = true;
  rig.tab.updateMineShopTabVisibility();
  // Later counts are relative to this one, so the test does not depend on how many writes the
  // first update makes.
  const size_t renders = rig.badges.size();
  // Within 100 ms nothing is written; after, only a change is (or a forced render).
  rig.tab.onTabOpened();
  // Opening writes the badge although no time has passed since the last write; the limit does not
  // delay it.
  EXPECT_EQ(rig.badges.size(), renders + 1);
  rig.tab.hasNewMineUpgrade = true;
  rig.now = 50;
  rig.tab.updateBadge();
  EXPECT_EQ(rig.badges.size(), renders + 1);
  rig.now = 100;
  rig.tab.updateBadge();
  ASSERT_EQ(rig.badges.size(), renders + 2);
  EXPECT_TRUE(rig.badges.back());
  rig.now = 300;
  rig.tab.updateBadge();
  rig.tab.updateMineShopTabVisibility();
  EXPECT_EQ(rig.badges.size(), renders + 2) << "unchanged: not written again";
  // Taken after an update at this state, so the identical update that follows must add no mark.
  const size_t marks = rig.marks.size();
  rig.tab.updateMineShopTabVisibility();
  EXPECT_EQ(rig.marks.size(), marks);
  // Forcing writes the badge again although neither its value nor the time has changed.
  rig.tab.updateBadge(true);
  EXPECT_EQ(rig.badges.size(), renders + 3);

  MineTabRig hidden;
  hidden.current = "M";  // a save that remembered the mine tab without any mine
  hidden.tab.updateMineShopTabVisibility();
  EXPECT_EQ(hidden.current, "P");
}

// Arrival switches to the tab, marks it seen and restores a minimised shop, and asks for a save
// only if the seen flag or the minimised state had to change.
TEST(MineShopTab, ArrivingInTheMineOpensTheTabAndSavesOnlyWhatChanged) {
  struct Case {
    const char* what;
    bool seen, minimized;
    int saves, reopened;
  };
  // The last row changes both the seen flag and the minimised state, yet expects one save and not
  // two.
  const Case cases[] = {
      {"first arrival", false, false, 1, 0},
      {"seen before, shop open", true, false, 0, 0},
      {"seen before, shop minimised", true, true, 1, 1},
      {"first arrival, shop minimised", false, true, 1, 1},
  };
  for (const Case& c : cases) {
    MineTabRig rig;
    rig.entrance = true;
    rig.seen = c.seen;
    rig.minimized = c.minimized;
    rig.tab.openOnMineArrival();
    EXPECT_EQ(rig.current, "M") << c.what;
    EXPECT_TRUE(rig.seen) << c.what;
    EXPECT_TRUE(rig.tab.visible()) << c.what;
    EXPECT_FALSE(rig.minimized) << c.what;
    EXPECT_EQ(rig.saves, c.saves) << c.what;
    EXPECT_EQ(rig.reopened, c.reopened) << c.what;
    // A tab already seen must not be marked again, which the flag alone could not show.
    EXPECT_EQ(rig.seenWrites, c.seen ? 0 : 1) << c.what;
  }
}

// Figures for other levels are scaled from the current damage by the difference in level, not
// computed from a base. The stats therefore have to agree with each other: changing powerLevel
// without crowDamage shifts each expected mining power.
TEST(MineShopEffects, TheColumnShowsTheMinesOwnFigures) {
  MineShopStats s;
  s.area = 0;
  s.powerLevel = 3;  // the crow's damage below already holds 1.1^2
  s.valueLevel = 1;
  s.oreValue = 1;
  s.crowDamage = 2.42;
  s.chargeInterval = 4;
  s.seismicBonus = 3;
  struct Case {
    const char* id;
    double level;
    const char* text;
  };
  const Case cases[] = {
      {"m_mining_power", 3, "2.4"},    // the current peck
      {"m_mining_power", 4, "2.7"},    // 2.42 × 1.1
      {"m_mining_power", 1, "2"},      // 2.42 / 1.21
      {"m_ore_value", 1, "3.2"},       // 1 × 1.306 (area 0) × 2.42
      {"m_ore_value", 2, "3.5"},       // × 1.1
      {"m_charged_strike", 1, "\u00d76"},  // 3 + the seismic 3
      {"m_charged_strike", 4, "\u00d79"},  // 3 + min(3, 3) + 3
  };
  // Figures are rounded to one decimal and a zero decimal is dropped: 2.42 × 1.1 = 2.662 reads
  // "2.7", and 2.42 / 1.21 = 2 reads "2". The ore value is 1.306 × 2.42 = 3.16, shown as "3.2".
  for (const Case& c : cases) EXPECT_EQ(mineShopEffectText(c.id, s, c.level), c.text) << c.id << " " << c.level;
  EXPECT_EQ(mineShopCaption("m_ore_value", s).tooltipKey, "misc.mineBasePerPeckTooltip");
  EXPECT_TRUE(mineShopCaption("m_mining_power", s).text.empty());
  // Without a charge interval there is nothing to state, so the caption must be empty.
  s.chargeInterval = 0;
  EXPECT_TRUE(mineShopCaption("m_charged_strike", s).text.empty());
}

// The shop's host with the mine's answers the tab needs.
class MineUpgradeHost : public FakeUpgradeHost {
 public:
  bool precisePeck = false;
  // Every node other than precise_peck counts as not owned, whatever the flag says.
  bool mineNodeOwned(std::string_view node) const override { return precisePeck && node == "precise_peck"; }
};

// Runs a real ShopTreePanel and UpgradeManager over a fake page, clock and host. The panel is
// declared last, so it is destroyed first, while the objects it was given still exist.
struct MineTreeRig {
  FakeDom dom;
  FakeTimers timers;
  MineUpgradeHost host;
  UpgradeManager upgrades{host};
  std::unique_ptr<ShopTreePanel> panel;

  MineTreeRig() {
    dom.appendHtml(dom.body(), "<div id=\"tab-content\"></div>");
    ShopTreeFacts f;
    f.formatAmount = [](const Decimal& d) { return d.toString(); };
    // Returns the id and level it was asked for instead of a figure, so a test can see which
    // levels the panel requested.
    f.mineEffect = [](std::string_view id, double level) { return std::string(id) + "@" + std::to_string(int(level)); };
    f.mineCaption = [](std::string_view id) {
      return id == "m_ore_value" ? std::pair<std::string, std::string>{"BASE PER PECK", "tip"}
                                 : std::pair<std::string, std::string>{};
    };
    ShopTreePanelHost h;
    // The mine tab is open throughout, so rows of other tabs must stay off the page.
    h.currentTab = [] { return std::string("M"); };
    h.minimized = [] { return false; };
    h.nowMs = [this] { return timers.now(); };
    panel = std::make_unique<ShopTreePanel>(dom, timers, upgrades, std::move(f), ReqwibPanelHost{}, std::move(h));
    panel->install();
  }
  // The marker keeps an absent element apart from one with empty text; an expected "" therefore
  // also proves that the element is there.
  std::string text(const std::string& id) { return dom.find(id) ? dom.find(id)->textContent() : "<missing>"; }
};

TEST(MineShopTree, ListsTheMineRowsWithTheirFiguresAndNeverCachesThem) {
  MineTreeRig r;
  r.panel->updateUpgradeTree(true);
  EXPECT_TRUE(r.dom.exists("upgrade-node-m_mining_power"));
  EXPECT_TRUE(r.dom.exists("upgrade-node-m_ore_value"));
  EXPECT_FALSE(r.dom.exists("upgrade-node-m_rupture"));
  EXPECT_FALSE(r.dom.exists("upgrade-node-m_charged_strike"));
  EXPECT_FALSE(r.dom.exists("upgrade-node-p_value"));
  // The shop map is still empty, so an upgrade without a stored level counts as level 1 and the
  // row previews level 2.
  EXPECT_EQ(r.text("upgrade-effect-m_mining_power"), "m_mining_power@1 \u2192 m_mining_power@2");
  EXPECT_EQ(r.text("upgrade-caption-m_ore_value"), "BASE PER PECK");
  EXPECT_EQ(r.text("upgrade-caption-m_mining_power"), "");
  EXPECT_EQ(r.dom.queryIds(".permanent-tag").size(), 0u);

  // Precise Peck bought elsewhere: the next refresh lists the charged strike without a purchase here.
  r.host.precisePeck = true;
  // Called without the true of the first draw, so the new row has to come from asking the host
  // again and not from a forced redraw.
  r.panel->updateUpgradeTree();
  EXPECT_TRUE(r.dom.exists("upgrade-node-m_charged_strike"));
}

// One purchase at 240 takes the ore from 1000 to 760 and the level from 1 to 2. The forged buttons
// then go through the same click handling and must leave levels and both currencies as they are.
TEST(MineShopTree, BruteOreBuysMiningPowerAndForgedIdsAreRefused) {
  MineTreeRig r;
  r.host.currencies["bruteOre"] = Decimal(1000);
  // Plenty of popcorn, so that a refused p_value cannot be explained by a lack of money.
  r.host.currencies["popcorn"] = Decimal(1e9);
  r.panel->updateUpgradeTree(true);
  // The rule's first price is 240 brute ore (the shop's own rule here: its base cost).
  EXPECT_TRUE(r.dom.hasClass("upgrade-buy-m_mining_power", "affordable"));
  r.dom.click("upgrade-buy-m_mining_power");
  EXPECT_EQ(r.host.shop["m_mining_power"], 2);
  EXPECT_EQ(r.host.currency("bruteOre").toNumber(), 760);
  EXPECT_EQ(r.text("upgrade-level-m_mining_power"), "2/9999");

  // Hidden rows, other tabs' rows, tree nodes and unknown ids: nothing is bought.
  const std::map<std::string, double, std::less<>> before = r.host.shop;
  for (const char* forged : {"m_rupture", "m_charged_strike", "m_pickaxe", "p_value", "d_mine_work_perch", "x"}) {
    for (const char* action : {"upgrade-buy", "upgrade-max"}) {
      // Drops the button of the previous round, so that the click cannot land on an old one with
      // the same id.
      r.dom.removeElement("forged");
      r.dom.appendHtml(r.dom.body(), std::string("<button id=\"forged\" data-action=\"") + action + "\" data-id=\"" +
                                         forged + "\"></button>");
      EXPECT_NO_THROW(r.dom.click("forged"));
    }
    EXPECT_EQ(r.host.shop, before) << forged;
  }
  EXPECT_EQ(r.host.currency("bruteOre").toNumber(), 760);
  EXPECT_EQ(r.host.currency("popcorn").toNumber(), 1e9);
  // The levels of the tree live in a separate map, so a forged tree node would not show up in the
  // comparison of shop levels.
  EXPECT_TRUE(r.host.sunflower.empty());
}

}  // namespace
}  // namespace qwib
