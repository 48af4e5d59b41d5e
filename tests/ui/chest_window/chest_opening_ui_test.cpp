// The chest window over a fake page: the batch-size field, blocking, single and batch opens
// with their animation timings, bulk batches, open-until-full and its stops, and that
// reward texts reach the page only as text.
#include "game/ui/chest_window/chest_opening_ui.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "game/base/random.h"
#include "game/browser/browser.h"
#include "game/browser/fake/fake_dom.h"
#include "game/browser/fake/fake_timers.h"
#include "game/browser/markup.h"
#include "game/parrot/chest_apply.h"
#include "game/ui/chest_window/chest_reward_card.h"

namespace qwib {
namespace {

// Drives a ChestOpeningUI on an in-memory page whose timers move only when a test advances them,
// so animation steps can be checked to the millisecond. The host callbacks read and write the
// rig's own fields: a test sets full, filter, keep or throws, presses a button, advances the
// timers, then inspects the recorded rewards, notices and HTML. Because those callbacks hold the
// rig's address, it must stay where it was built. The window is declared last and so is destroyed
// first, while the page and timers still exist. Two rule tests and the final markup test work
// without the rig.
struct ChestWindowRig {
  FakeDom dom;
  FakeTimers timers;
  Browser browser;
  Random random{5};
  bool full = false;
  // Shared by both directions: the window reads this config through the host, and a toggle in the
  // window overwrites it, so tests can set it before open and check it afterwards.
  ChestAutoDiscardConfig filter;
  // How the apply answers: everything, the first `keep` rewards, or a throw.
  std::optional<size_t> keep;
  bool throws = false;
  // Holds what the host returned, after any cut by keep, rather than what the window asked for.
  std::vector<std::vector<ChestReward>> applied;
  // Runs parallel to applied, one flag per accepted call; a throwing apply adds to neither.
  std::vector<bool> deferred;
  std::vector<std::string> notices;
  int completions = 0;
  std::unique_ptr<ChestOpeningUI> window;

  ChestWindowRig() {
    dom.appendHtml(dom.body(), "<div id=\"game-area\"></div>");
    // Both pointers are set before the window is built at the end of the constructor, so it
    // receives a browser that is already wired up.
    browser.dom = &dom;
    browser.timers = &timers;
    ChestOpeningHost host;
    host.apply = [this](const std::vector<ChestReward>& rewards, bool defer) {
      // Throwing before anything is recorded makes a failed apply count as zero chests in
      // chestsApplied.
      if (throws) throw std::runtime_error("apply_failed");
      std::vector<ChestReward> out = rewards;
      // Cuts only when there is something to cut: with keep at 3, a batch of 500 comes back as its
      // first 3 rewards, while a batch of 2 comes back whole.
      if (keep && out.size() > *keep) out.resize(*keep);
      applied.push_back(out);
      deferred.push_back(defer);
      return out;
    };
    host.isInventoryFull = [this] { return full; };
    host.onInventoryFull = [this](std::string_view text) { notices.emplace_back(text); };
    host.getAutoDiscardConfig = [this] { return filter; };
    host.onAutoDiscardConfigChange = [this](const ChestAutoDiscardConfig& c) { filter = c; };
    host.onOpenUntilFullComplete = [this] { ++completions; };
    host.ownedAmount = [](const ChestReward&) { return 3.0; };
    host.random = &random;
    window = std::make_unique<ChestOpeningUI>(browser, std::move(host));
  }
  // Searches below the window's root only, and gives null both when the window is not on the page
  // and when it has no element with that action.
  FakeDom::Node* find(const std::string& action) {
    FakeDom::Node* top = dom.find(ChestOpeningUI::kWindowId);
    return top ? FakeDom::findFirst(*top, [&](FakeDom::Node& n) { return n.attribute("data-action") == action; }) : nullptr;
  }
  void press(const std::string& action) {
    FakeDom::Node* b = find(action);
    // A fatal assertion leaves only press itself, which avoids the null dereference below; the
    // calling test carries on with its next line.
    ASSERT_NE(b, nullptr) << action;
    DomEvent e;
    e.type = "click";
    dom.dispatch(*b, e);
  }
  // Call this only while the window is on the page, since the found node is dereferenced directly.
  std::string html() { return FakeDom::serialize(*dom.find(ChestOpeningUI::kWindowId)); }
  double chestsApplied() const {
    double sum = 0;
    // Chests are counted through chestsTakenBy because one reward can stand for many of them: in
    // the bulk test 4 rewards account for 600 chests.
    for (const auto& batch : applied) sum += chestsTakenBy(batch).total();
    return sum;
  }
  // Frames until open-until-full ends (a bound keeps a broken stop from hanging the test).
  void runUntilIdle() {
    // The bound is 1000 frames of 16 ms, or 16 seconds of fake time. If it is reached the run is
    // still active, and the caller's check reports that.
    for (int i = 0; i < 1000 && window->isOpenUntilFullRunning(); ++i) {
      timers.advance(16);
      timers.runFrame();
    }
  }
};

TEST(ChestOpeningRules, BatchSizeFieldFallsBackAndClamps) {
  struct Case {
    const char* text;
    double size;
  };
  // Text that gives no number falls back to 100, while a number out of range is clamped to
  // 1..5000. That is why NaN becomes 100 but Infinity becomes 5000. Fractions are cut, so 12.7
  // gives 12.
  for (const Case c : {Case{"abc", 100}, Case{"", 100}, Case{"  ", 100}, Case{"NaN", 100}, Case{"9000", 5000},
                       Case{"1e9", 5000}, Case{"Infinity", 5000}, Case{"0", 1}, Case{"-5", 1}, Case{"12.7", 12},
                       Case{" 250 ", 250}})
    EXPECT_EQ(parseChestBatchSize(c.text), c.size) << '"' << c.text << '"';
}

TEST(ChestOpeningRules, NextOpenableTypeKeepsTheSelectionThenWraps) {
  ChestCounts counts;
  counts.of("equipment_common") = 2;
  counts.of("equipment_epic") = 1;
  const ChestAutoDiscardConfig none;
  ChestAutoDiscardConfig epics;
  epics.rarities = {"epic"};
  struct Case {
    const char* selected;
    bool full;
    ChestAutoDiscardConfig filter;
    std::optional<std::string_view> next;
  };
  // With 2 common and 1 epic chest, a selected rare moves up to epic, and legendary, having
  // nothing above it, wraps round to common. A full inventory yields no type at all unless a
  // filter is set; the epic filter lets even the selected common type through.
  const Case cases[] = {
      {"equipment_common", false, none, "equipment_common"},
      {"equipment_rare", false, none, "equipment_epic"},
      {"equipment_legendary", false, none, "equipment_common"},
      {"equipment_legendary", true, none, std::nullopt},
      {"equipment_common", true, epics, "equipment_common"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(nextOpenableChestType(c.selected, counts, c.full, c.filter), c.next) << c.selected << " full " << c.full;
}

TEST(ChestOpeningUI, OpensOnlyWithChestsAndResetsOnClose) {
  ChestWindowRig rig;
  EXPECT_FALSE(rig.window->open({0, 0, 0, 0, 0}));
  EXPECT_FALSE(rig.window->open({NAN, -3, 0, 0, 0})) << "bad counts are none";
  EXPECT_FALSE(rig.window->isOpen());
  // Set before open, which takes the config from the host and drops names that are not known
  // rarities, leaving just rare.
  rig.filter.rarities = {"rare", "mythic", "<b>"};
  ASSERT_TRUE(rig.window->open({0, 0, 4, 0, 0}));
  EXPECT_EQ(rig.window->selectedChestType(), "equipment_rare") << "the first rarity with chests";
  EXPECT_EQ(rig.window->autoDiscardConfig().rarities, std::vector<std::string>{"rare"});
  rig.window->setBatchSize("40");
  rig.press("chest-close");
  EXPECT_FALSE(rig.window->isOpen());
  EXPECT_EQ(rig.window->batchOpenCount(), 100);
  EXPECT_EQ(rig.window->chestCounts().total(), 0);
}

TEST(ChestOpeningUI, FullInventoryRefusesUntilTheFilterTakesTheChests) {
  ChestWindowRig rig;
  rig.full = true;
  ASSERT_TRUE(rig.window->open({7, 0, 0, 0, 0}));
  EXPECT_NE(rig.html().find("INV FULL"), std::string::npos);
  EXPECT_NE(rig.html().find("Chests: 7 | INVENTORY FULL"), std::string::npos);
  // All three ways of opening must be refused, each with its own notice and without calling apply.
  for (const char* action : {"chest-open-1", "chest-open-batch", "chest-open-full"}) rig.press(action);
  EXPECT_EQ(rig.notices, std::vector<std::string>(3, "INVENTORY FULL"));
  EXPECT_TRUE(rig.applied.empty());

  rig.press("chest-discard-rarity");
  EXPECT_EQ(rig.filter.rarities, std::vector<std::string>{"common"}) << "the toggle writes through";
  // The inventory is still full here; only the filter set by the toggle makes this press go
  // through. The default batch of 100 is limited to the 7 chests owned.
  rig.press("chest-open-batch");
  rig.timers.advance(499);
  EXPECT_TRUE(rig.applied.empty()) << "a small batch shakes for 500 ms";
  rig.timers.advance(1);
  EXPECT_NE(rig.html().find("chest-anim-pop"), std::string::npos);
  // Apply is called when the pop ends, 500 + 300 = 800 ms after the press, not when the button is
  // pressed.
  rig.timers.advance(300);
  ASSERT_EQ(rig.applied.size(), 1u);
  EXPECT_EQ(rig.applied[0].size(), 7u);
  EXPECT_EQ(rig.window->chestCounts().of("equipment_common"), 0);
  EXPECT_NE(rig.html().find("ITEMS OWNED SUMMARY"), std::string::npos);
  EXPECT_NE(rig.html().find(">DONE<"), std::string::npos);
}

TEST(ChestOpeningUI, OneChestShakesPopsThenShowsItsCard) {
  ChestWindowRig rig;
  ASSERT_TRUE(rig.window->open({0, 0, 0, 0, 2}));
  rig.press("chest-open-1");
  EXPECT_TRUE(rig.window->isAnimating());
  EXPECT_EQ(rig.find("chest-rarity")->attribute("disabled"), "") << "the picker is disabled while animating";
  rig.timers.advance(600);
  EXPECT_NE(rig.html().find("chest-glow-on"), std::string::npos);
  // 600 + 399 = 999 ms have passed, one short of the moment a single chest is applied.
  rig.timers.advance(399);
  EXPECT_TRUE(rig.applied.empty());
  rig.timers.advance(1);
  ASSERT_EQ(rig.applied.size(), 1u);
  // A single open is applied without deferring, unlike the batches of an open-until-full run.
  EXPECT_FALSE(rig.deferred[0]);
  EXPECT_NE(rig.html().find("ARTIFACT CHEST | Legendary REWARD"), std::string::npos);
  EXPECT_NE(rig.html().find("OPEN NEXT x1"), std::string::npos);
}

TEST(ChestOpeningUI, LargeFilteredBatchesResolveInBulk) {
  ChestWindowRig rig;
  rig.filter.rarities = {"common"};
  ASSERT_TRUE(rig.window->open({600, 0, 0, 0, 0}));
  rig.window->setBatchSize("5000");
  // No timer is advanced after this press, so the batch must be resolved inside the click itself.
  // The request for 5000 is limited to the 600 chests owned.
  rig.press("chest-open-batch");
  ASSERT_EQ(rig.applied.size(), 1u) << "resolved at once";
  EXPECT_EQ(rig.applied[0].size(), 4u) << "one reward per pool item";
  EXPECT_EQ(chestsTakenBy(rig.applied[0]).of("equipment_common"), 600);
  EXPECT_EQ(rig.window->chestCounts().total(), 0);
}

TEST(ChestOpeningUI, OpenUntilFullRunsToTheEndOrStopsAtAShortfall) {
  struct Case {
    const char* label;
    std::optional<size_t> keep;
    bool throws;
    double left;
  };
  // The total is 1200 + 40 = 1240. With keep at 3, the first batch returns 3 rewards and ends the
  // run, leaving 1237.
  const Case cases[] = {
      {"everything opens", std::nullopt, false, 0},
      {"a shortfall stops the run", 3, false, 1200 + 40 - 3},
      {"a throwing apply consumes nothing", std::nullopt, true, 1240},
  };
  for (const Case& c : cases) {
    ChestWindowRig rig;
    rig.keep = c.keep;
    rig.throws = c.throws;
    ASSERT_TRUE(rig.window->open({1200, 0, 40, 0, 0}));
    rig.press("chest-open-full");
    // A throwing apply may end the run within the press itself, so that case is exempt here.
    EXPECT_TRUE(rig.window->isOpenUntilFullRunning() || c.throws) << c.label;
    rig.runUntilIdle();
    EXPECT_FALSE(rig.window->isOpenUntilFullRunning()) << c.label;
    EXPECT_EQ(rig.window->chestCounts().total(), c.left) << c.label;
    // Chests accepted and chests left must add up to 1240, so none is lost or taken twice.
    EXPECT_EQ(rig.chestsApplied(), 1240 - c.left) << c.label;
    // The completion callback fires once however the run ends, including after a throw.
    EXPECT_EQ(rig.completions, 1) << c.label;
    for (bool defer : rig.deferred) EXPECT_TRUE(defer) << c.label;
    for (const auto& batch : rig.applied) EXPECT_LE(batch.size(), 500u) << "unfiltered batches hold at most 500";
  }
}

TEST(ChestOpeningUI, RewardTextsReachThePageOnlyAsText) {
  // Every text field carries markup of its own, and the rarity tries to break out of a quoted
  // attribute.
  ChestReward reward;
  reward.type = "artifact";
  reward.amount = 1;
  reward.label = "<img src=x onerror=alert(1)>";
  reward.description = "</div><script>alert(2)</script>";
  reward.rarity = "\" onmouseover=\"alert(3)";
  reward.artifactName = "<b>bold</b>";
  reward.sourceChestType = "<i>type</i>";
  FakeDom dom;
  dom.appendHtml(dom.body(), "<div id=\"out\"></div>");
  for (const Markup& markup :
       {renderChestRewardCard(reward, nullptr), renderChestBatchSummary({reward, reward}, nullptr)}) {
    ASSERT_TRUE(dom.setMarkup("out", markup));
    std::vector<FakeDom::Node*> stack{dom.find("out")};
    std::string text;
    // Walks the whole rendered tree. An unescaped field would show up as a tag other than div or
    // span, or as an attribute starting with "on".
    while (!stack.empty()) {
      FakeDom::Node* n = stack.back();
      stack.pop_back();
      EXPECT_TRUE(n->tag == "div" || n->tag == "span") << n->tag;
      for (const auto& [name, value] : n->attributes) EXPECT_FALSE(name.starts_with("on")) << name;
      const auto children = n->elementChildren();
      stack.insert(stack.end(), children.begin(), children.end());
    }
    // Finding the label word for word proves that it was escaped rather than dropped.
    const std::string shown = dom.find("out")->textContent();
    EXPECT_NE(shown.find("<img src=x onerror=alert(1)>"), std::string::npos);
  }
}

}  // namespace
}  // namespace qwib
