// The active-buffs panel: its line order, times, multipliers, title and badge, and
// that it is rebuilt only when its lines change.
#include "game/ui/hud/active_buffs_panel.h"

#include <gtest/gtest.h>

#include <limits>

#include "game/browser/fake/fake_dom.h"

namespace qwib {
namespace {

// Checks the two text formatters on edge values, then renders the panel into a fake page and reads
// back its lines, its badge count and its number of writes. A render goes from the buff lists to
// sorted lines and touches the page and the badge callback only if something differs from the
// previous render.
TEST(ActiveBuffsPanel, TimesAndMultipliers) {
  // Time is rounded up to whole minutes, so 60001 ms reads 2m and 3900001 ms, just over 65
  // minutes, reads 1h 06m. Zero, negative and NaN count as expired.
  const std::pair<double, const char*> times[] = {
      {0, "EXPIRED"},   {-5, "EXPIRED"},     {std::numeric_limits<double>::quiet_NaN(), "EXPIRED"},
      {1, "1m"},        {60000, "1m"},       {60001, "2m"},
      {3540000, "59m"}, {3600000, "1h 00m"}, {3900001, "1h 06m"}};
  for (auto [ms, text] : times) EXPECT_EQ(formatBuffTimeLeft(ms), text) << ms;
  // The value is a bonus on top of 1: 0.5 gives x1.5. From 10 up one decimal is kept, so 11.26
  // gives x12.3 and 9.04 gives x10. Infinity counts as no bonus.
  const std::pair<double, const char*> multipliers[] = {{0.5, "x1.5"},
                                                        {1, "x2"},
                                                        {0.255, "x1.25"},
                                                        {0.1, "x1.1"},
                                                        {9.04, "x10"},
                                                        {11.26, "x12.3"},
                                                        {std::numeric_limits<double>::infinity(), "x1"}};
  for (auto [value, text] : multipliers) EXPECT_EQ(formatContractMultiplier(value), text) << value;
}

TEST(ActiveBuffsPanel, LinesNewestFirstThenContractsByTypeAndExpiry) {
  FakeDom dom;
  dom.appendHtml(dom.body(), "<div id=\"dock\"></div>");
  int badge = -1;
  ActiveBuffsPanel panel(dom, [&badge](int n) { badge = n; });

  panel.render("dock", {{"Carp", "+10% popcorn", "#9be7ff", false, 5, 0}}, {}, "#8fb2ff");
  EXPECT_EQ(badge, 1);
  EXPECT_NE(dom.find("dock")->textContent().find("ACTIVE BUFF"), std::string::npos);
  // The singular title is also the start of the plural one, so the check above would pass for
  // both.
  EXPECT_EQ(dom.find("dock")->textContent().find("ACTIVE BUFFS"), std::string::npos);

  std::vector<ActiveFishBuff> fish{{"Carp", "+10% popcorn", "red;background:url(x)", false, 5, 0},
                                   {"Koi", "x2 seeds", "#9be7ff", true, 9, 65 * 60000}};
  // Seeds expires first but comes last in the output: type is compared before expiry, which only
  // orders the two ore lines. Expired contracts keep their line and count in the badge, 2 + 3 = 5.
  std::vector<ActiveContractBuff> contracts{
      {"Seeds", "seeds", 0.5, 300, 0}, {"Ore", "ore", 1, 900, 61000}, {"Ore late", "ore", 1, 1200, 0}};
  panel.render("dock", fish, contracts, "#8fb2ff");
  EXPECT_EQ(badge, 5);
  std::vector<std::string> lines;
  for (FakeDom::Node* n : dom.find("dock")->elementChildren()[0]->elementChildren()) lines.push_back(n->textContent());
  const std::vector<std::string> expected{"ACTIVE BUFFS", "Shiny Koi (x2 seeds) [1h 05m]", "Carp (+10% popcorn)",
                                          "Ore: x2 [2m]", "Ore late: x2 [EXPIRED]",        "Seeds: x1.5 [EXPIRED]"};
  EXPECT_EQ(lines, expected);
  // A colour that is no colour is not written into the style.
  EXPECT_EQ(FakeDom::serialize(*dom.find("dock")).find("url("), std::string::npos);
  EXPECT_NE(FakeDom::serialize(*dom.find("dock")).find("color: #ffd700"), std::string::npos);

  const int writes = dom.writeCount();
  // A value no render reports, so an unwanted callback would show.
  badge = -1;
  panel.render("dock", fish, contracts, "#8fb2ff");
  EXPECT_EQ(dom.writeCount(), writes);
  EXPECT_EQ(badge, -1);
  // Only the title colour differs, and that is enough for a rebuild.
  panel.render("dock", fish, contracts, "#ffffff");
  EXPECT_GT(dom.writeCount(), writes);
}

}  // namespace
}  // namespace qwib
