// Goal ranking as written, the percentage texts and the goal cards.
#include "game/ui/hud/next_goals.h"

#include <gtest/gtest.h>

#include <limits>

#include "game/browser/fake/fake_dom.h"

namespace qwib {
namespace {

// Checks how goals are ranked into short, medium and long horizons, how progress turns into
// percentage text, and how goal cards are written to a fake document. The helper builds a goal
// with a label derived from its id, since goals without a label are dropped from the ranking.
// Ranking results are flattened to "id:horizon" strings, so one comparison covers both the order
// and the horizon.
Goal goal(std::string id, std::string system, double progress, bool milestone = false, bool rotation = false,
          bool required = false) {
  Goal g;
  g.id = std::move(id);
  g.system = std::move(system);
  g.label = "label " + g.id;
  g.progress = progress;
  g.isMilestone = milestone;
  g.keepInRotation = rotation;
  g.isRequired = required;
  return g;
}

std::vector<std::string> ranked(const std::vector<Goal>& in) {
  std::vector<std::string> out;
  for (const Goal& g : rankGoals(in)) out.push_back(g.id + ":" + g.horizon);
  return out;
}

TEST(NextGoals, RankGoalsAsWritten) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Goal unlabelled = goal("nolabel", "mine", 0.9);
  // At 0.9 this goal would rank first, so its absence from the result shows that the missing label
  // alone drops it.
  unlabelled.label.clear();
  struct Case {
    const char* what;
    std::vector<Goal> in;
    std::vector<std::string> out;
  };
  // The most advanced goal is short. Medium prefers another system over higher progress: c at 0.1
  // beats b at 0.8 because a and b are both "mine". Long prefers milestones: m2 at 0.3 wins over
  // m1 at 0.5, while z at 0.1 is passed over as it is no milestone. Required goals come first
  // whatever their progress, so req at 0.1 precedes a at 0.9. Zero progress is valid and kept.
  const Case cases[] = {
      {"nothing", {}, {}},
      {"one", {goal("a", "mine", 0.2)}, {"a:short"}},
      {"the medium goal is of another system",
       {goal("a", "mine", 0.9), goal("b", "mine", 0.8), goal("c", "evolution", 0.1)},
       {"a:short", "c:medium", "b:long"}},
      {"else of another id", {goal("a", "mine", 0.9), goal("b", "mine", 0.8)}, {"a:short", "b:medium"}},
      {"the long goal is the least advanced milestone",
       {goal("a", "field-upgrades", 0.9), goal("b", "mine", 0.7), goal("m1", "mine", 0.5, true),
        goal("m2", "mine", 0.3, true), goal("z", "mine", 0.1)},
       {"a:short", "b:medium", "m2:long"}},
      {"without a milestone, the last one left; rotation goals follow as medium",
       {goal("a", "field-upgrades", 0.9), goal("r", "field-upgrades", 0.6, false, true), goal("b", "mine", 0.7),
        goal("z", "mine", 0.1)},
       {"a:short", "b:medium", "z:long", "r:medium"}},
      {"a required goal: it and the best other are both short",
       {goal("a", "mine", 0.9), goal("req", "evolution", 0.1, true, false, true), goal("b", "evolution", 0.5),
        goal("req2", "evolution", 0.0, true, false, true)},
       {"req:short", "req2:medium", "a:short", "b:medium"}},
      {"no finite progress >= 0 or no label: dropped",
       {goal("nan", "mine", nan), goal("neg", "mine", -0.1),
        goal("inf", "mine", std::numeric_limits<double>::infinity()), unlabelled, goal("ok", "mine", 0)},
       {"ok:short"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ranked(c.in), c.out) << c.what;
}

TEST(NextGoals, PercentTexts) {
  // Percentages are cut down, not rounded, so 0.996 reads 99% and 100% appears only from 1
  // upwards. Values outside 0 to 1 are clamped, and NaN reads as 0%.
  const std::pair<double, const char*> cases[] = {
      {0, "0%"},   {0.426, "42%"}, {0.996, "99%"}, {0.9949, "99%"},
      {1, "100%"}, {1.7, "100%"},  {-0.5, "0%"},   {std::numeric_limits<double>::quiet_NaN(), "0%"}};
  for (auto [progress, text] : cases) EXPECT_EQ(goalPercentText(progress), text) << progress;
}

TEST(NextGoals, CardsAreReplacedOnlyWhenTheirMarkupChanges) {
  FakeDom dom;
  dom.appendHtml(dom.body(), "<div id=\"goals\"></div>");
  GoalList list(dom);
  list.renderGoalList("goals", {});
  EXPECT_EQ(dom.find("goals")->textContent(), "No goals available right now.");

  Goal done = goal("done", "mine", 1);
  done.detail = "5 ore";
  done.detailCurrency = "bruteore";
  done.detailReady = true;
  Goal outside = goal("x", "evolution", 0.996);
  // Markup characters in a label have to come out escaped, which the &lt;b&gt; check below
  // confirms.
  outside.label = "<b>not markup</b>";
  const std::vector<Goal> goals{done, outside};
  list.renderGoalList("goals", goals);
  const std::string html = FakeDom::serialize(*dom.find("goals"));
  // Only the first goal, at progress 1, can make a card ready; the other stops at 0.996.
  EXPECT_NE(html.find("objectives-goal is-ready"), std::string::npos);
  EXPECT_NE(html.find("objectives-goal-detail is-ready"), std::string::npos);
  EXPECT_NE(html.find("100%"), std::string::npos);
  EXPECT_NE(html.find("99%"), std::string::npos);
  EXPECT_NE(html.find("SUGGESTION"), std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;"), std::string::npos);
  // The icon's file name comes from detailCurrency.
  EXPECT_NE(html.find("currency-bruteore.png"), std::string::npos);

  const int writes = dom.writeCount();
  list.renderGoalList("goals", goals);
  EXPECT_EQ(dom.writeCount(), writes);
  // An id with no element in the document is skipped quietly.
  EXPECT_NO_THROW(list.renderGoalList("missing", goals));
}

}  // namespace
}  // namespace qwib
