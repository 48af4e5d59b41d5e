/*
 * Tests how the seed shop tab follows ownership of the machine, using a rig whose callbacks read
 * and record plain fields. updateSeedShopTabVisibility() shows or hides the tab, logs its first
 * appearance and raises the mark and badge; onTabOpened() clears both. Later updates must not
 * repeat the log or bring the mark back, and badge rendering has its own time limit.
 */
#include "game/field/seed_shop_tab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qwib {
namespace {

struct TabRig {
  bool machine = false, seen = false;
  std::string current = "P";
  double now = 0;
  std::vector<std::string> events;
  std::vector<bool> visibility, badges, marks;
  int seenWrites = 0;
  // Declared last, so the fields that host()'s callbacks use are initialised before the tab is
  // built. The callbacks capture this, so a rig must stay where it was created.
  SeedShopTab tab{host()};

  SeedShopTabHost host() {
    SeedShopTabHost h;
    h.machineOwned = [this] { return machine; };
    h.hasSeenSeedTab = [this] { return seen; };
    h.markSeedTabSeen = [this] {
      seen = true;
      ++seenWrites;
    };
    h.recordAnalytics = [this](std::string_view event, const Json& data) {
      events.push_back(std::string(event) + ":" + data.value("system", ""));
    };
    h.setTabVisible = [this](bool v) { visibility.push_back(v); };
    h.setUnlockMark = [this](bool on) { marks.push_back(on); };
    h.setBadge = [this](bool shown) { badges.push_back(shown); };
    h.currentTab = [this] { return current; };
    h.switchTab = [this](std::string_view t) { current = std::string(t); };
    h.nowMs = [this] { return now; };
    return h;
  }
};

TEST(SeedShopTab, BuyingTheMachineShowsTheTabRaisesItsBadgeAndLogsOnce) {
  TabRig rig;
  rig.tab.updateSeedShopTabVisibility();
  EXPECT_FALSE(rig.tab.visible());
  EXPECT_EQ(rig.visibility, std::vector<bool>{false});
  EXPECT_TRUE(rig.events.empty());

  rig.machine = true;
  rig.tab.updateSeedShopTabVisibility();
  rig.tab.updateSeedShopTabVisibility();
  EXPECT_TRUE(rig.tab.visible());
  // The second update with the machine owned adds no entry: setTabVisible is called on a change,
  // not on each update.
  EXPECT_EQ(rig.visibility, (std::vector<bool>{false, true}));
  EXPECT_EQ(rig.events, std::vector<std::string>{"system_first_open:seed_shop"});
  EXPECT_EQ(rig.seenWrites, 1);
  EXPECT_TRUE(rig.marks.back());  // "tab-unlock" until opened
  EXPECT_TRUE(rig.badges.back());

  rig.tab.onTabOpened();
  EXPECT_FALSE(rig.marks.back());
  EXPECT_FALSE(rig.badges.back());
  rig.tab.updateSeedShopTabVisibility();
  EXPECT_FALSE(rig.marks.back());
  EXPECT_EQ(rig.events.size(), 1u);
}

TEST(SeedShopTab, ASaveThatSawTheTabLogsNothingAndShowsNoMark) {
  TabRig rig;
  rig.machine = true;
  rig.seen = true;
  rig.tab.updateSeedShopTabVisibility();
  EXPECT_TRUE(rig.tab.visible());
  EXPECT_TRUE(rig.events.empty());
  EXPECT_FALSE(rig.marks.back());
  EXPECT_FALSE(rig.badges.back());
}

// The tab named by currentTab must not be one that is hidden, so the update switches to "P"
// itself.
TEST(SeedShopTab, AHiddenTabThatIsOpenFallsBackToPopcorn) {
  TabRig rig;
  rig.current = "S";  // a save that remembered the seed tab, without the machine
  rig.tab.updateSeedShopTabVisibility();
  EXPECT_EQ(rig.current, "P");
}

TEST(SeedShopTab, BadgeRendersAreThrottledUnlessForced) {
  TabRig rig;
  rig.machine = true;
  // Marked as seen so that the unlock badge stays down and the badge values below depend on
  // hasNewSeedUpgrade alone.
  rig.seen = true;
  rig.tab.updateSeedShopTabVisibility();  // forced render at 0 ms
  const size_t before = rig.badges.size();
  rig.tab.hasNewSeedUpgrade = true;
  rig.now = 99;
  rig.tab.updateBadge();
  EXPECT_EQ(rig.badges.size(), before);  // within 100 ms: skipped
  rig.now = 100;
  rig.tab.updateBadge();
  ASSERT_EQ(rig.badges.size(), before + 1);
  EXPECT_TRUE(rig.badges.back());
  rig.tab.hasNewSeedUpgrade = false;
  rig.now = 150;
  // Only 50 ms after the render at 100, so without the force flag this call would be skipped and
  // the badge would stay up.
  rig.tab.updateBadge(true);  // forced
  EXPECT_FALSE(rig.badges.back());
}

}  // namespace
}  // namespace qwib
