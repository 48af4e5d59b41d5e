// The shop tree of tabs "P", "PR" and "S": which rows a tab lists, the popcorn
// sub-tabs, rebuild or patch, the max-preview texts, purchases by click (a forged
// id refused, seeds kept under the free-seeds rule), the Reqwib panel's button and
// the Reqwib badge.
#include <gtest/gtest.h>

#include "game/base/js_text.h"
#include "game/browser/fake/fake_dom.h"
#include "game/browser/fake/fake_timers.h"
#include "game/economy/upgrades/shop_tree_panel.h"
#include "game/economy/upgrades/shop_upgrade_catalogue.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "tests/economy/fake_upgrade_host.h"

namespace qwib {
namespace {

ShopTreeFacts plainFacts() {
  ShopTreeFacts f;
  // The kernel's value is the level itself when nothing else multiplies it.
  f.plainKernelValue = [](double level) { return Decimal(level); };
  f.goldenPerDrop = [](double level) { return Decimal(level); };
  f.formatAmount = [](const Decimal& d) { return d.toString(); };
  return f;
}

std::vector<std::string> ids(const std::vector<const ShopUpgradeRow*>& rows) {
  std::vector<std::string> out;
  for (const ShopUpgradeRow* r : rows) out.emplace_back(r->id);
  return out;
}

TEST(ShopTreeModel, TabsListTheRowsTheirNodesReveal) {
  using Ids = std::vector<std::string>;
  struct Case {
    const char* what;
    std::vector<const char*> owned;
    Ids p, pr, currencies, s;
  };
  const Case cases[] = {
      {"a new game",
       {},
       {"p_value", "p_speed", "p_capacity", "p_move_speed"},
       {"pr_popcorn_mult", "pr_radius_mult", "pr_respawn_mult"},
       {"popcorn"},
       {"s_more_popcorn", "s_more_feathers"}},
      {"seed mastery",
       {"d_seed_multiplier_unlocker"},
       {"p_value", "p_speed", "p_capacity", "p_move_speed"},
       {"pr_popcorn_mult", "pr_radius_mult", "pr_respawn_mult"},
       {"popcorn"},
       {"s_more_popcorn", "s_more_feathers", "s_more_seeds"}},
      {"the desert core",
       {"d_desert_core_mockup"},
       {"p_golden_popcorn_value", "p_value", "p_speed", "p_capacity", "p_move_speed"},
       {"pr_popcorn_mult", "pr_radius_mult", "pr_respawn_mult"},
       {"popcorn", "goldenPopcorn"},
       {"s_more_popcorn", "s_more_feathers"}},
      {"the auric blueprints without the core",
       {"d_desert_auric_blueprints"},
       {"p_auric_silo", "p_value", "p_speed", "p_capacity", "p_move_speed"},
       {"pr_popcorn_mult", "pr_radius_mult", "pr_respawn_mult"},
       {"popcorn", "goldenPopcorn"},
       {"s_more_popcorn", "s_more_feathers"}},
      {"the echo field and the golden catalyst",
       {"d_archivist_popcorn_echo", "d_desert_golden_popcorn_mult_unlock"},
       {"p_echo_value", "p_echo_capacity", "p_value", "p_speed", "p_capacity", "p_move_speed"},
       {"pr_golden_popcorn_mult", "pr_popcorn_mult", "pr_radius_mult", "pr_respawn_mult"},
       {"popcorn", "echoPopcorn"},
       {"s_more_popcorn", "s_more_feathers"}},
  };
  for (const Case& c : cases) {
    FakeUpgradeHost host;
    for (const char* node : c.owned) host.sunflower[node] = 1;
    UpgradeManager upgrades(host);
    ShopTreeModel model(upgrades, plainFacts());
    const auto p = model.tabRows("P");
    EXPECT_EQ(ids(p), c.p) << c.what;
    EXPECT_EQ(ids(model.tabRows("PR")), c.pr) << c.what;
    EXPECT_EQ(model.popcornCurrencies(p), c.currencies) << c.what;
    EXPECT_EQ(ids(model.tabRows("S")), c.s) << c.what;
  }
}

TEST(ShopTreeModel, TheSelectedSubTabAndItsRows) {
  const std::vector<std::string> offered{"popcorn", "goldenPopcorn"};
  struct Case {
    const char* highlighted;
    const char* remembered;
    const char* selected;
  };
  const Case cases[] = {
      {"", "", "popcorn"},
      {"", "goldenPopcorn", "goldenPopcorn"},
      {"", "echoPopcorn", "popcorn"},                          // not offered: back to popcorn
      {"p_golden_popcorn_value", "popcorn", "goldenPopcorn"},  // the tutorial's row wins
      {"p_echo_value", "goldenPopcorn", "goldenPopcorn"},      // its currency is not offered
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShopTreeModel::selectPopcornCurrency(offered, c.highlighted, c.remembered), c.selected)
        << c.highlighted << " / " << c.remembered;

  FakeUpgradeHost host;
  host.own({"d_desert_core_mockup"});
  UpgradeManager upgrades(host);
  ShopTreeModel model(upgrades, plainFacts());
  const ShopTreeView golden = model.view("P", model.tabRows("P"), "", "goldenPopcorn");
  ASSERT_EQ(golden.nodes.size(), 1u);
  EXPECT_EQ(golden.nodes[0].id, "p_golden_popcorn_value");
  // Tab "PR" has no sub-tabs and carries the Reqwib panel.
  const ShopTreeView pr = model.view("PR", model.tabRows("PR"), "", "goldenPopcorn");
  EXPECT_TRUE(pr.currencies.empty());
  EXPECT_TRUE(pr.reqwibPanel);
  EXPECT_EQ(pr.nodes.size(), 3u);
}

TEST(ShopTreeModel, RebuildOnlyWhenTheStructureChanges) {
  const auto node = [](const char* id, bool maxed) {
    ShopNodeView n;
    n.id = id;
    n.maxed = maxed;
    return n;
  };
  ShopTreeView base;
  base.tab = "P";
  base.currencies = {"popcorn", "goldenPopcorn"};
  base.selectedCurrency = "popcorn";
  base.nodes = {node("p_value", false), node("p_speed", true)};
  struct Case {
    const char* what;
    std::function<void(ShopTreeView&)> change;
    bool rebuild;
  };
  const Case cases[] = {
      {"nothing but values", [](ShopTreeView& v) { v.nodes[0].level = 7; }, false},
      {"a node became maxed", [&](ShopTreeView& v) { v.nodes[0].maxed = true; }, false},
      {"a maxed node is no longer", [](ShopTreeView& v) { v.nodes[1].maxed = false; }, true},
      {"a node more", [&](ShopTreeView& v) { v.nodes.push_back(node("p_capacity", false)); }, true},
      {"another first node", [](ShopTreeView& v) { v.nodes[0].id = "p_golden_popcorn_value"; }, true},
      {"another sub-tab", [](ShopTreeView& v) { v.selectedCurrency = "goldenPopcorn"; }, true},
      {"a sub-tab less", [](ShopTreeView& v) { v.currencies.pop_back(); }, true},
      {"another tab", [](ShopTreeView& v) { v.tab = "PR"; }, true},
      {"the Reqwib panel", [](ShopTreeView& v) { v.reqwibPanel = true; }, true},
  };
  for (const Case& c : cases) {
    ShopTreeView next = base;
    c.change(next);
    EXPECT_EQ(ShopTreeModel::needsRebuild(base, next), c.rebuild) << c.what;
  }
}

TEST(ShopTreeModel, EffectsAndTheMaxPreviewFollowThePurchaseRule) {
  FakeUpgradeHost host;
  UpgradeManager upgrades(host);
  ShopTreeModel model(upgrades, plainFacts());
  struct Effect {
    const char* id;
    double level;
    const char* text;
  };
  const Effect effects[] = {
      {"p_speed", 1, "2.4s"},
      {"p_capacity", 3, "+6 max"},
      {"p_move_speed", 20, "200% speed"},
      {"pr_popcorn_mult", 3, "4x value"},
      {"pr_radius_mult", 2, "1.2x radius"},
      {"pr_respawn_mult", 3, "2.0x speed"},
      {"p_value", 9, "9"},
      {"s_more_popcorn", 3, "1.4x"},
      {"s_more_feathers", 1, "1.0x"},
      {"s_more_seeds", 3, "3x"},
  };
  for (const Effect& e : effects) EXPECT_EQ(model.effectText(*findShopUpgrade(e.id), e.level), e.text) << e.id;

  // p_value costs 1, 2, 3, 4 from level 1: 10 popcorn buy exactly four levels and end at 0;
  // 9 buy three (a level is refused only when the stored popcorn is below its cost).
  struct Preview {
    double popcorn;
    const char* level;
    const char* then;
    const char* cost;
  };
  const Preview previews[] = {{10, "1 >> 5/999", "5", "-10"}, {9, "1 >> 4/999", "4", "-6"}};
  for (const Preview& p : previews) {
    host.currencies["popcorn"] = Decimal(p.popcorn);
    const auto preview = model.maxPreview("p_value");
    ASSERT_TRUE(preview) << p.popcorn;
    EXPECT_EQ(preview->levelText, p.level);
    EXPECT_EQ(preview->effectNow, "1");
    EXPECT_EQ(preview->effectThen, p.then);
    EXPECT_EQ(preview->costText, p.cost);
  }
  host.currencies["popcorn"] = Decimal(0);
  EXPECT_FALSE(model.maxPreview("p_value"));  // nothing affordable: no preview
  EXPECT_FALSE(model.maxPreview("no_such_row"));

  host.currencies["popcorn"] = Decimal(1);
  const ShopNodeView v = model.node(*findShopUpgrade("p_value"));
  EXPECT_EQ(v.buyClass, "affordable");  // a balance equal to the cost buys
  EXPECT_EQ(v.effectNext, "2");
  host.shop["p_speed"] = 12;
  const ShopNodeView maxed = model.node(*findShopUpgrade("p_speed"));
  EXPECT_TRUE(maxed.maxed);
  EXPECT_EQ(maxed.buyClass, "maxed");
  EXPECT_EQ(maxed.effectNext, "");
}

TEST(ShopTreeModel, TitlesFitByHalvingTheFontSize) {
  // A text 10 px wide per font pixel: found to within 0.25 px below the exact fit, floored to quarters.
  const auto width = [](double px) { return 10 * px; };
  struct Case {
    double box, size;
  };
  const Case cases[] = {{200, 13}, {130, 13}, {100, 9.75}, {97, 9.5}, {10, 8}};
  for (const Case& c : cases) EXPECT_EQ(ShopTreeModel::fitFontSize(13, 8, c.box, width), c.size) << c.box;
}

// The panel over a fake document, tab and minimised flag set by the test.
struct PanelRig {
  FakeDom dom;
  FakeTimers timers;
  FakeUpgradeHost host;
  UpgradeManager upgrades{host};
  std::string tab = "P";
  bool minimized = false;
  Decimal payout = 0;
  int rebirths = 0;
  std::string badgeText;
  bool badgeShown = false;
  std::unique_ptr<ShopTreePanel> panel;

  PanelRig() {
    dom.appendHtml(dom.body(), "<div id=\"tab-content\"></div>");
    ReqwibPanelHost reqwib;
    reqwib.payout = [this] {
      PrestigePayout p;
      p.final = payout;
      return p;
    };
    reqwib.performRebirth = [this] {
      ++rebirths;
      return true;
    };
    reqwib.formatAmount = [](const Decimal& d) { return d.toString(); };
    ShopTreePanelHost h;
    h.currentTab = [this] { return tab; };
    h.minimized = [this] { return minimized; };
    h.nowMs = [this] { return timers.now(); };
    h.setTabBadge = [this](std::string_view, const std::string& text, bool shown) {
      badgeText = text;
      badgeShown = shown;
    };
    // Every character is as wide as the font is high.
    h.measureText = [](std::string_view font, std::string_view text) {
      return std::stod(std::string(font)) * static_cast<double>(text.size());
    };
    panel = std::make_unique<ShopTreePanel>(dom, timers, upgrades, plainFacts(), std::move(reqwib), std::move(h));
    panel->install();
  }
  std::string text(const std::string& id) { return dom.find(id) ? dom.find(id)->textContent() : "<missing>"; }
  void hover(const std::string& id) {
    DomEvent e;
    e.type = "mouseover";
    dom.userEvent(id, e);
  }
};

TEST(ShopTreePanel, BuyAndMaxClicksPatchTheNodesInPlace) {
  PanelRig r;
  r.host.currencies["popcorn"] = Decimal(10);
  r.panel->updateUpgradeTree(true);
  EXPECT_EQ(r.panel->rebuilds(), 1);
  EXPECT_EQ(r.text("upgrade-level-p_value"), "1/999");
  EXPECT_TRUE(r.dom.hasClass("upgrade-buy-p_value", "affordable"));
  EXPECT_TRUE(r.dom.hasClass("upgrade-buy-p_move_speed", "affordable"));  // 5 of 10

  r.dom.click("upgrade-buy-p_value");
  EXPECT_EQ(r.host.shop["p_value"], 2);
  EXPECT_EQ(r.host.currency("popcorn").toNumber(), 9);
  EXPECT_EQ(r.text("upgrade-level-p_value"), "2/999");
  EXPECT_EQ(r.panel->rebuilds(), 1);  // patched

  // The max button previews on hover, restores on leaving, and buys what it showed.
  r.hover("upgrade-max-p_value");
  EXPECT_EQ(r.panel->previewId(), "p_value");
  EXPECT_EQ(r.text("upgrade-level-p_value"), "2 >> 5/999");  // 2 + 3 + 4: all of the 9 popcorn
  EXPECT_EQ(r.text("upgrade-buy-p_value"), "-9");
  r.hover("upgrade-node-p_speed");
  EXPECT_EQ(r.text("upgrade-level-p_value"), "2/999");
  EXPECT_EQ(r.text("upgrade-buy-p_value"), "2");
  // Bought while hovered: the node shows the new level, and no preview is left with nothing to buy.
  r.hover("upgrade-max-p_value");
  r.dom.click("upgrade-max-p_value");
  EXPECT_EQ(r.host.shop["p_value"], 5);
  EXPECT_EQ(r.host.currency("popcorn").toNumber(), 0);
  EXPECT_EQ(r.text("upgrade-level-p_value"), "5/999");
  EXPECT_EQ(r.panel->previewId(), "");
  EXPECT_EQ(r.panel->rebuilds(), 1);

  // A node bought to its maximum shows MAXED without the max button.
  r.host.currencies["popcorn"] = Decimal(1e6);
  r.dom.click("upgrade-max-p_speed");
  EXPECT_EQ(r.host.shop["p_speed"], 12);
  EXPECT_TRUE(r.dom.hasClass("upgrade-node-p_speed", "maxed-minimized"));
  EXPECT_EQ(r.text("upgrade-buy-p_speed"), "MAXED");
  EXPECT_TRUE(r.dom.getAttribute("upgrade-max-p_speed", "hidden"));
  r.dom.click("upgrade-node-p_speed");  // outside its buttons: expands
  EXPECT_TRUE(r.dom.hasClass("upgrade-node-p_speed", "expanded"));
}

TEST(ShopTreePanel, TitlesShrinkToTheirBoxAndWrapBelow12Px) {
  PanelRig r;
  r.panel->updateUpgradeTree(true);
  // "POPCORN VALUE" and "FASTER POPCORNS": 13 and 15 characters, each 1 px of spacing more than the font size.
  r.dom.setLayout("upgrade-title-p_value", {0, 0, 13 * 14, 16, ""});
  r.dom.setLayout("upgrade-title-p_speed", {0, 0, 15 * 11, 16, ""});
  r.dom.resizeElement("tab-content");
  EXPECT_EQ(r.dom.inlineStyle("upgrade-title-p_value", "font-size"), "13px");
  EXPECT_FALSE(r.dom.hasClass("upgrade-title-p_value", "upgrade-title--wrap"));
  EXPECT_EQ(r.dom.inlineStyle("upgrade-title-p_speed", "font-size"), "9.75px");
  EXPECT_TRUE(r.dom.hasClass("upgrade-title-p_speed", "upgrade-title--wrap"));
}

TEST(ShopTreePanel, AForgedIdOnAShopClickIsRefused) {
  PanelRig r;
  r.host.currencies["popcorn"] = Decimal(1e9);
  r.host.currencies["goldenFeathers"] = Decimal(1e9);
  r.host.currencies["goldenPopcorn"] = Decimal(1e9);
  r.panel->updateUpgradeTree(true);
  // Rows of another tab, hidden rows, unknown and empty ids: none is bought.
  for (const char* forged : {"pr_popcorn_mult", "p_golden_popcorn_value", "m_ore_value", "no_such_row", ""}) {
    for (const char* action : {"upgrade-buy", "upgrade-max"}) {
      r.dom.removeElement("forged");
      r.dom.appendHtml(r.dom.body(), std::string("<button id=\"forged\" data-action=\"") + action + "\" data-id=\"" +
                                         forged + "\"></button>");
      EXPECT_NO_THROW(r.dom.click("forged"));
      EXPECT_TRUE(r.host.shop.empty()) << action << " " << forged;
    }
  }
  EXPECT_EQ(r.host.currency("popcorn").toNumber(), 1e9);
  EXPECT_FALSE(r.panel->purchaseUpgrade("pr_popcorn_mult"));
  r.tab = "PR";
  r.panel->updateUpgradeTree(true);
  EXPECT_TRUE(r.panel->purchaseUpgrade("pr_popcorn_mult"));
}

TEST(ShopTreePanel, SubTabsMinimisedShopAndOtherTabs) {
  PanelRig r;
  r.host.own({"d_desert_core_mockup"});
  r.panel->updateUpgradeTree(true);
  ASSERT_TRUE(r.dom.exists("popcorn-upgrade-tab-goldenPopcorn"));
  EXPECT_EQ(r.dom.getAttribute("popcorn-upgrade-tab-popcorn", "aria-pressed").value_or(""), "true");
  r.dom.setScrollTop("tab-content", 240);
  // A forged currency is refused; a real one selects its rows and scrolls back to the top.
  r.panel->selectPopcornCurrency("goldenFeathers");
  EXPECT_EQ(r.panel->popcornShopCurrency, "");
  r.dom.click("popcorn-upgrade-tab-goldenPopcorn");
  EXPECT_EQ(r.panel->popcornShopCurrency, "goldenPopcorn");
  EXPECT_EQ(r.dom.scrollTop("tab-content"), 0);
  EXPECT_TRUE(r.dom.exists("upgrade-node-p_golden_popcorn_value"));
  EXPECT_FALSE(r.dom.exists("upgrade-node-p_value"));
  EXPECT_EQ(r.dom.getAttribute("popcorn-upgrade-tab-goldenPopcorn", "aria-pressed").value_or(""), "true");

  // Minimised, nothing is touched; the refresh is owed.
  r.minimized = true;
  const int writes = r.dom.writeCount();
  r.host.currencies["goldenPopcorn"] = Decimal(100);
  r.panel->updateUpgradeTree();
  EXPECT_EQ(r.dom.writeCount(), writes);
  EXPECT_TRUE(r.panel->shopUiRefreshDirty);

  // The nest and mine tabs are other features' content.
  r.minimized = false;
  r.tab = "N";
  r.panel->updateUpgradeTree(true);
  EXPECT_FALSE(r.panel->shopUiRefreshDirty);
  EXPECT_FALSE(r.dom.exists("upgrade-tree"));
  EXPECT_FALSE(r.panel->purchaseUpgrade("p_golden_popcorn_value"));
}

TEST(ShopTreePanel, TheSeedsTabBuysItsRowsAndMaxUnderTheFreeSeedsRule) {
  // s_more_popcorn costs floor(5 × 1.3^(level − 1)): 5, 6, 8, 10, 14, 18, 24 ... from level 1.
  // A level is refused only when the stored seeds are below its price; with d_free_seeds
  // that still holds, but nothing is spent.
  struct Case {
    const char* what;
    bool freeSeeds;
    double seeds;
    double stored;        // the stored level; 0: none (reads 1)
    const char* button;   // "buy" or "max"
    const char* preview;  // the level text while the max button is hovered; "": no preview
    const char* previewCost;
    double level;  // after the click
    double seedsLeft;
  };
  const Case cases[] = {
      {"one level at its price", false, 5, 0, "buy", "1 >> 2/999", "-5", 2, 0},
      {"one seed short", false, 4, 0, "buy", "", "", 1, 4},
      {"max spends what three levels cost", false, 20, 0, "max", "1 >> 4/999", "-19", 4, 1},
      {"free seeds: a level spends nothing", true, 5, 0, "buy", "1 >> 2/999", "-0", 2, 5},
      {"free seeds: max buys every level the balance covers", true, 20, 0, "max", "1 >> 7/999", "-0", 7, 20},
      {"free seeds still ask for the price", true, 4, 0, "max", "", "", 1, 4},
      {"max ends at the row's maximum", true, 1e300, 997, "max", "997 >> 999/999", "-0", 999, 1e300},
  };
  for (const Case& c : cases) {
    PanelRig r;
    r.tab = "S";
    r.host.own({"d_sunflower_machine"});
    if (c.freeSeeds) r.host.own({"d_free_seeds"});
    r.host.currencies["sunflowerSeeds"] = Decimal(c.seeds);
    if (c.stored > 0) r.host.shop["s_more_popcorn"] = c.stored;
    r.panel->updateUpgradeTree(true);
    ASSERT_TRUE(r.dom.exists("upgrade-node-s_more_popcorn")) << c.what;
    EXPECT_FALSE(r.dom.exists("upgrade-node-s_more_seeds")) << "hidden before seed mastery";
    EXPECT_FALSE(r.dom.exists("upgrade-node-p_value")) << c.what;

    r.hover("upgrade-max-s_more_popcorn");
    if (*c.preview) {
      EXPECT_EQ(r.text("upgrade-level-s_more_popcorn"), c.preview) << c.what;
      EXPECT_EQ(r.text("upgrade-buy-s_more_popcorn"), c.previewCost) << c.what;
    } else {
      EXPECT_EQ(r.panel->previewId(), "") << c.what;
    }
    r.dom.click(std::string("upgrade-") + c.button + "-s_more_popcorn");
    EXPECT_EQ(r.host.shop.count("s_more_popcorn") ? r.host.shop["s_more_popcorn"] : 1, c.level) << c.what;
    EXPECT_EQ(r.host.currency("sunflowerSeeds").toNumber(), c.seedsLeft) << c.what;
    const bool maxed = c.level == 999;
    EXPECT_EQ(r.text("upgrade-level-s_more_popcorn"), js::numberToString(c.level) + "/999") << c.what;
    EXPECT_EQ(r.text("upgrade-buy-s_more_popcorn") == "MAXED", maxed) << c.what;
    EXPECT_EQ(r.dom.getAttribute("upgrade-max-s_more_popcorn", "hidden").has_value(), maxed) << c.what;
  }
}

TEST(ShopTreePanel, TheReqwibButtonAndBadge) {
  PanelRig r;
  r.tab = "PR";
  r.payout = Decimal(0);
  r.panel->updateUpgradeTree(true);
  EXPECT_TRUE(r.dom.hasClass("rebirth-btn", "unavailable"));
  EXPECT_TRUE(r.dom.getAttribute("rebirth-btn", "disabled"));
  EXPECT_EQ(r.text("rebirth-btn"), "1000 Popcorn");
  EXPECT_EQ(r.text("reqwib-payout-amount"), "+0");
  r.dom.click("rebirth-btn");
  r.timers.advance(1000);
  EXPECT_EQ(r.rebirths, 0);

  // The payout reaches 1: the refresh patches the panel; the burst guards a second press.
  r.payout = Decimal(3);
  r.timers.advance(ShopTreePanel::SHOP_UI_REFRESH_INTERVAL * 1000);
  r.panel->updateUpgradeTree();
  EXPECT_EQ(r.panel->rebuilds(), 1);
  EXPECT_TRUE(r.dom.hasClass("rebirth-btn", "available"));
  EXPECT_EQ(r.text("rebirth-btn"), "REQWIB");
  EXPECT_FALSE(r.dom.getAttribute("rebirth-btn", "disabled"));
  r.dom.click("rebirth-btn");
  EXPECT_TRUE(r.panel->reqwib().isRebirthing());
  r.panel->reqwib().triggerReqwibAnimation();
  r.timers.advance(ReqwibPanel::kBurstMs - 1);
  EXPECT_EQ(r.rebirths, 0);
  r.timers.advance(1);
  EXPECT_EQ(r.rebirths, 1);
  EXPECT_FALSE(r.panel->reqwib().isRebirthing());

  // The badge: the payout, then "!" for a new upgrade; forced renders pass the 100 ms throttle.
  struct Badge {
    double payout;
    bool fresh;
    const char* text;
    bool shown;
  };
  const Badge badges[] = {
      {3, false, "+ 3 ", true}, {3, true, "+ 3 !", true}, {0, true, "!", true}, {0, false, "", false}};
  for (const Badge& b : badges) {
    r.payout = Decimal(b.payout);
    r.panel->hasNewPrestigeUpgrade = b.fresh;
    r.panel->updateTabBadges(true);
    EXPECT_EQ(r.badgeText, b.text);
    EXPECT_EQ(r.badgeShown, b.shown);
  }
  r.payout = Decimal(5);
  r.panel->updateTabBadges();  // within 100 ms of the last: skipped
  EXPECT_FALSE(r.badgeShown);
  r.timers.advance(ShopTreePanel::TAB_BADGE_MIN_INTERVAL_MS);
  r.panel->updateTabBadges();
  EXPECT_EQ(r.badgeText, "+ 5 ");
  r.panel->hasNewPrestigeUpgrade = true;
  r.panel->clearNewMarks("PR");
  EXPECT_FALSE(r.panel->hasNewPrestigeUpgrade);
}

}  // namespace
}  // namespace qwib
