// The summary window of time away on the fake page: the away time and the cap
// as texts, the reward rows (or none), the help tooltip, closing and the event.
#include "game/economy/prestige/offline_summary_window.h"

#include <gtest/gtest.h>

#include "game/app/headless/fake_page.h"

namespace qwib {
namespace {

// Minutes are rounded before they are split, so 59.6 becomes 60 and reads "1h", and a zero minute
// part is left out. Anything that would come to less than one minute, NaN included, reads "1m".
// Hours are not turned into days: 2880 minutes are "48h".
TEST(OfflineSummaryWindow, AwayTimeAndCapTexts) {
  struct Case {
    double minutes;
    const char* text;
  };
  const Case cases[] = {{125, "2h 5m"}, {120, "2h"},  {5, "5m"},     {0.2, "1m"},
                        {0, "1m"},      {59.6, "1h"}, {2880, "48h"}, {std::nan(""), "1m"}};
  for (const Case& c : cases) EXPECT_EQ(OfflineSummaryWindow::formatAwayTime(c.minutes), c.text) << c.minutes;
  EXPECT_EQ(OfflineSummaryWindow::formatCapHours(OfflineEarnings::OFFLINE_CAP_SECONDS), "8h");
  // 600 seconds are only ten minutes, but the cap text does not go below one hour.
  EXPECT_EQ(OfflineSummaryWindow::formatCapHours(600), "1h");
}

struct SummaryRig {
  FakePage page;
  std::vector<std::pair<std::string, Json>> events;
  // Declared after the page and the event list because it is built on the one and its callback
  // writes to the other.
  OfflineSummaryWindow window{
      page.browser, OfflineSummaryHost{[this](std::string_view e, const Json& d) { events.emplace_back(e, d); }, {}}};
  std::string text(const char* id) { return page.dom.find(id) ? page.dom.find(id)->textContent() : "<missing>"; }
  // Dereferences the lookup, so it may only be called while the window is on the page; text()
  // copes with a missing element.
  std::string html() { return FakeDom::serialize(*page.dom.find(OfflineSummaryWindow::kId)); }
};

TEST(OfflineSummaryWindow, ShowsTheRewardsPaidAndCloses) {
  SummaryRig r;
  // The two times differ on purpose: the text and the event must use the second, 2 × 1440 = 2880
  // minutes or 48h, not the 480.
  OfflineRewardSummary summary{
      480,
      2 * 1440,
      {{"twigs", "misc.offlineRewardTwigsLabel", 1234.7, "misc.offlineRewardTwigsDesc", "#d8a24a", "twig"},
       {"popcorn", "currencies.popcorn", 0.4, "", "#fff", ""}}};
  // Stops the test on failure, because the list lookup below is dereferenced without a check.
  ASSERT_TRUE(r.window.showOfflineRewardsSummary(summary));
  EXPECT_EQ(r.page.dom.getAttribute(OfflineSummaryWindow::kId, "class").value_or(""),
            "qwib-hud-container offline-rewards-window");
  EXPECT_EQ(r.text("offline-rewards-away"), "You were away for 48h.");
  const std::string list = FakeDom::serialize(*r.page.dom.find("offline-rewards-list"));
  // One row: an amount below 1 is not listed.
  EXPECT_NE(list.find("data-reward=\"twigs\""), std::string::npos);
  EXPECT_EQ(list.find("data-reward=\"popcorn\""), std::string::npos);
  // Amounts are cut and not rounded: 1234.7 is listed as 1,234, and the event carries the same
  // 1234.
  EXPECT_NE(list.find("+1,234"), std::string::npos) << list;
  EXPECT_NE(list.find("color: #f59e0b"), std::string::npos);
  EXPECT_NE(list.find("animation-delay: 90ms"), std::string::npos);
  EXPECT_EQ(r.page.dom.getAttribute("offline-rewards-help", "data-game-tooltip-desc").value_or(""),
            "Companions keep working for 8h while you are offline.");
  ASSERT_EQ(r.events.size(), 1u);
  EXPECT_EQ(r.events[0].first, "offline_summary_shown");
  EXPECT_EQ(r.events[0].second["rewards"]["twigs"], 1234);
  EXPECT_EQ(r.events[0].second["awayMinutes"], 2880);

  r.page.dom.click(OfflineSummaryWindow::kCloseId);
  EXPECT_FALSE(r.window.isOpen());
}

TEST(OfflineSummaryWindow, NoRewardsShowsTheSleepingPreview) {
  SummaryRig r;
  // An empty reward list is no reason to refuse: the window still opens and returns true.
  ASSERT_TRUE(r.window.showOfflineRewardsSummary({125, 125, {}}));
  EXPECT_EQ(r.text("offline-rewards-list"), "No rewards.");
  EXPECT_NE(r.html().find("Zz"), std::string::npos);
  EXPECT_EQ(r.text("offline-rewards-away"), "You were away for 2h 5m.");
  // A second summary replaces the first; without a game area there is none.
  ASSERT_TRUE(r.window.showOfflineRewardsSummary({5, 5, {}}));
  EXPECT_EQ(r.page.dom.queryIds(".offline-rewards-window").size(), 1u);
  r.page.dom.removeElement("game-area");
  // The false result is how a caller learns that no window could be placed.
  EXPECT_FALSE(r.window.showOfflineRewardsSummary({5, 5, {}}));
}

}  // namespace
}  // namespace qwib
