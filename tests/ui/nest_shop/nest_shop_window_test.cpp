// The shop's nest tab: the tab button's rule, the items and their states from a
// host's snapshots, the MAX preview, clicks that must match a listed item, and
// patching in place.
#include "game/ui/nest_shop/nest_shop_window.h"

#include <gtest/gtest.h>

#include "game/browser/fake/fake_dom.h"
#include "game/browser/fake/fake_timers.h"
#include "game/browser/markup.h"
#include "game/ui/hud/shop_panel_frame.h"
#include "game/ui/nest_shop/nest_shop_tab.h"

namespace qwib {
namespace {

// Tests the nest shop tab and its window through a host that answers from plain fields and writes
// down every purchase asked of it. A test edits the snapshots, calls render(), and reads texts,
// classes and panels from the fake page. User events go the other way, from a button through the
// window to the purchase log. Purchases never change the snapshots, so a card only moves on when a
// test edits them and renders again.
class FakeNestShopHost final : public NestShopHost {
 public:
  NestCultivationShopSnapshot cultivation;
  FishBreedingShopSnapshot breeding;
  NestRiversideShopSnapshot riverside;
  SawmillShopSnapshot carpentry;
  NestUpgradeMaxPreview preview;
  std::vector<std::string> calls;
  // One entry for each refresh the window asks for; true means that the container was just created
  // and is still empty.
  std::vector<bool> breedingRefreshes;

  NestCultivationShopSnapshot getNestCultivationShopSnapshot() override { return cultivation; }
  FishBreedingShopSnapshot getNestFishBreedingShopSnapshot() override { return breeding; }
  NestRiversideShopSnapshot getNestRiversideShopSnapshot() override { return riverside; }
  SawmillShopSnapshot getNestCarpentryShopSnapshot() override { return carpentry; }
  NestUpgradeMaxPreview getNestCultivationUpgradeMaxPreview(std::string_view kind) override {
    // Previews are logged in the same list as purchases, so a test that hovers first looks at the
    // last call rather than at the whole list.
    calls.push_back("preview:" + std::string(kind));
    return preview;
  }
  std::string formatNumber(double v) override {
    // std::to_string writes six decimals, which are trimmed here: 1.6 goes from "1.600000" to
    // "1.6", and 150 from "150.000000" to "150." and then "150". The decimal point stops the
    // trimming, so the zeros of whole numbers survive.
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  }
  void refreshNestBreedingPanel(bool containerNew) override { breedingRefreshes.push_back(containerNew); }

  bool log(std::string call) {
    calls.push_back(std::move(call));
    // Every purchase reports failure, so the window is never told that something was bought.
    return false;
  }
  // The level the window passes along becomes part of the log entry, as in "twig-value:3", so the
  // tests check it together with the name.
  static std::string at(int level) { return ":" + std::to_string(level); }
  bool purchaseNestTwigValueUpgrade(bool max, int level) override {
    return log((max ? "twig-value-max" : "twig-value") + at(level));
  }
  bool purchaseNestPeckRateUpgrade(bool max, int level) override {
    return log((max ? "peck-rate-max" : "peck-rate") + at(level));
  }
  bool purchaseNestPeckPowerUpgrade(bool max, int level) override {
    return log((max ? "peck-power-max" : "peck-power") + at(level));
  }
  bool purchaseNestTreeBox() override { return log("tree-box"); }
  bool purchaseNestTreeBoxExpansion() override { return log("tree-box-expansion"); }
  bool purchaseNestFertilizer() override { return log("fertilizer"); }
  bool purchaseNestSpecializedFertilizer() override { return log("specialized-fertilizer"); }
  bool purchaseNestGrainSilo() override { return log("grain-silo"); }
  bool purchaseNestCornfield() override { return log("cornfield"); }
  bool purchaseNestSunflowerField() override { return log("sunflower-field"); }
  bool purchaseNestWateringWell() override { return log("watering-well"); }
  bool purchaseNestRiversideUpgrade(std::string_view id, int level) override {
    return log("riverside:" + std::string(id) + at(level));
  }
  // Here the level comes before the max flag, the reverse of the twig and peck upgrades. An int
  // and a bool convert into each other silently, so swapped arguments would compile.
  bool purchaseNestCarpentryUpgrade(std::string_view id, int level, bool max) override {
    return log("carpentry:" + std::string(id) + ":" + std::to_string(level) + (max ? ":max" : ""));
  }
  bool purchaseNestFishBreedingUpgrade() override { return log("fish-breeding-upgrade"); }
};

NestShopItem nestTestItem(bool visible, bool owned, double price, bool affordable) {
  NestShopItem i;
  i.visible = visible;
  i.owned = owned;
  i.price = price;
  i.affordable = affordable;
  return i;
}

NestRiversideShopItem nestTestRiverside(std::string id, int level, int maxLevel, double price, bool met,
                                        std::string missing, bool affordable) {
  NestRiversideShopItem i;
  i.id = std::move(id);
  i.level = level;
  i.maxLevel = maxLevel;
  i.price = price;
  i.visible = true;
  i.requirementMet = met;
  i.missingRequirement = std::move(missing);
  i.affordable = affordable;
  // Derived from the two levels, so a row cannot contradict itself: level 1 of 4 is not maxed, 1
  // of 1 would be.
  i.maxed = level >= maxLevel;
  return i;
}

// Sets the twig value card: level, cost, affordable, value, next value.
void nestTestTwigValue(NestCultivationShopSnapshot& c, int level, double cost, bool affordable, double value,
                       double next) {
  c.twigValueLevel = level;
  c.twigValueCost = cost;
  c.twigValueAffordable = affordable;
  c.twigValuePerPeck = value;
  c.nextTwigValuePerPeck = next;
  // Reads the maximum already in the snapshot, so twigValueMaxLevel has to be set before this is
  // called. With 999 as the maximum, level 3 is not maxed and level 999 is.
  c.twigValueMaxed = level >= c.twigValueMaxLevel;
}

// A nest with something of every kind: the twig shop, boxes, field buildings, the
// riverside and the sawmill.
struct NestShopRig {
  FakeDom dom;
  FakeNestShopHost host;
  std::unique_ptr<NestShopWindow> window;

  NestShopRig() {
    dom.appendHtml(dom.body(), "<div id=\"ui-panel\"><div id=\"tab-content\"></div></div>");
    NestCultivationShopSnapshot& c = host.cultivation;
    c.twigValueMaxLevel = 999;
    c.peckRateMaxLevel = 20;
    c.peckPowerMaxLevel = 15;
    nestTestTwigValue(c, 3, 19, true, 1.6, 1.8);
    c.peckRateVisible = true;
    c.peckRateLevel = 0;
    c.peckRateCost = 150;
    c.peckRate = 0;
    c.nextPeckRate = 0.2;
    // The peck power card stays out of the page while this is false, whatever its cost says.
    c.peckPowerVisible = false;
    c.peckPowerCost = 5000;
    c.treeBoxStage = "box";
    c.mainBoxCount = c.treeBoxCount = 4;
    c.treeBoxCost = 208;
    c.treeBoxAffordable = true;
    c.growthSeconds = 60;
    // The only item owned at the start, which makes the OWNED count 1 and adds the fertilizer to
    // the growing box's effect text.
    c.fertilizer = nestTestItem(true, true, 500, false);
    c.cornfield = nestTestItem(true, false, 35000, false);
    c.grainSilo = nestTestItem(true, false, 50000, true);
    host.riverside.visible = true;
    // One row for each state: a requirement still missing, one that can be bought, one with its
    // requirement met but too dear, and an id that the window does not know and must leave out.
    host.riverside.items = {nestTestRiverside("pollinator", 0, 1, 10000000, false, "fields", false),
                            nestTestRiverside("lumberyard", 0, 1, 500000, true, "", true),
                            nestTestRiverside("grove", 1, 4, 160000000, true, "", false),
                            nestTestRiverside("mystery", 0, 1, 1, true, "", true)};
    host.carpentry.visible = true;
    host.carpentry.twigs = 100;
    host.carpentry.wood = 30;
    SawmillShopItem timber;
    timber.id = "timber";
    timber.visible = true;
    timber.level = 2;
    timber.max = 999;
    timber.requirementsMet = true;
    timber.effect = "wood";
    timber.currentBonus = 1.3;
    timber.nextBonus = 1.5;
    timber.maxBonus = 1.7;
    timber.costs = {0, 41, 0};
    timber.canBuy = true;
    // One level can be bought, but nothing at once, so the buy button works while the MAX button
    // stays hidden.
    timber.maxBuyCount = 0;
    SawmillShopItem workshop;
    workshop.id = "workshop";
    workshop.visible = true;
    workshop.max = 1;
    // Requirements unmet: the button shows the required sawmill level in place of the cost of 600.
    workshop.requirementsMet = false;
    workshop.requiredLevel = 1;
    workshop.unlocks = {"tools", "bench"};
    workshop.costs = {0, 600, 0};
    host.carpentry.items = {timber, workshop};
    window = std::make_unique<NestShopWindow>(dom, host);
    // The first render builds the page, so every test starts with builds() at 1 and one breeding
    // refresh already recorded.
    window->render();
  }

  std::string text(std::string_view id) {
    FakeDom::Node* n = dom.find(id);
    // A missing element reads differently from an empty one, so a comparison with an empty text
    // cannot pass by accident.
    return n ? n->textContent() : "<missing>";
  }
  bool in(std::string_view id, std::string_view panel) {
    return dom.containsElement("nest-shop-panel-" + std::string(panel), id);
  }
};

TEST(NestShopTab, ShowsOnceTheNestWasVisitedAndAHiddenOpenTabFallsBack) {
  FakeDom dom;
  FakeTimers timers;
  dom.appendHtml(dom.body(), "<div id=\"ui-panel\"><div id=\"ui-panel-scale\"><div id=\"tab-bar\"></div>"
                             "<div id=\"tab-content\"></div></div></div>");
  // The frame gets a host with no callbacks set; this test needs only its tab buttons and their
  // visibility.
  ShopPanelFrame frame(dom, timers, {});
  frame.createTabBar();
  std::optional<Json> arrows;
  std::string current = "P";
  NestShopTabHost host;
  // Captures the record by reference, so assigning a new one to arrows is enough for the next
  // update() to see it.
  host.unlocked = [&] { return nestShopTabUnlocked(arrows); };
  host.setTabVisible = [&](bool v) { frame.setTabVisible("N", v); };
  host.currentTab = [&] { return current; };
  host.switchTab = [&](std::string_view t) { current = std::string(t); };
  NestShopTab tab(host);

  // None of these unlocks the tab: no object at all, a different map's key, the text "true"
  // instead of the boolean, and false.
  for (const char* json : {"null", "[]", R"({"visited_map14":true})", R"({"visited_map4":"true"})",
                           R"({"visited_map4":false})"}) {
    arrows = Json::parse(json);
    tab.update();
    EXPECT_FALSE(tab.visible()) << json;
  }
  EXPECT_NE(dom.getAttribute("tab-btn-n", "style").value_or("").find("display: none"), std::string::npos);
  arrows = Json::parse(R"({"left_nest":true,"visited_map4":true})");
  tab.update();
  EXPECT_TRUE(tab.visible());
  EXPECT_EQ(dom.inlineStyle("tab-btn-n", "display"), "");

  // A reset record hides the tab and takes the shop off it.
  current = "N";
  // An empty object no longer has the visited key. Since the open tab is N, hiding the button must
  // also switch the shop to P, or it would go on showing a tab that has no button.
  arrows = Json::object();
  tab.update();
  EXPECT_EQ(dom.inlineStyle("tab-btn-n", "display"), "none");
  EXPECT_EQ(current, "P");
}

TEST(NestShopWindow, ItemsAndTheirStatesFollowTheSnapshots) {
  NestShopRig r;
  // Affordable, expensive and the twig card's values.
  EXPECT_TRUE(r.dom.hasClass("nest-shop-buy-twig-value", "affordable"));
  EXPECT_EQ(r.text("nest-shop-level-twig-value"), "3/999");
  EXPECT_EQ(r.text("nest-shop-effect-twig-value"), "1.6 > 1.8 per hit");
  EXPECT_EQ(r.text("nest-shop-buy-twig-value"), "19");
  EXPECT_EQ(r.dom.getAttribute("nest-shop-buy-twig-value", "aria-label").value_or(""),
            "Upgrade Twig Value: 19 Twigs");
  EXPECT_TRUE(r.dom.hasClass("nest-shop-buy-peck-rate", "expensive"));
  EXPECT_FALSE(r.dom.exists("nest-shop-item-peck-power"));  // below peck rate 10
  // The 60 comes from growthSeconds, and the mention of the fertilizer from its being owned.
  EXPECT_EQ(r.text("nest-shop-effect-tree-box"), "60s with Fertilizer");
  // Locked: the requirement replaces the cost.
  EXPECT_EQ(r.text("nest-shop-buy-riverside-pollinator"), "REQUIRES CORN AND SUNFLOWERS");
  EXPECT_EQ(r.text("nest-shop-buy-sawmill-workshop"), "Sawmill Lv. 1");
  EXPECT_EQ(r.text("nest-shop-effect-riverside-grove"), "4 trees");
  EXPECT_FALSE(r.dom.exists("nest-shop-item-riverside-compost"));  // not in the snapshot
  EXPECT_FALSE(r.dom.exists("nest-shop-item-fish-breeding"));       // requirements unmet
  // Visible but not unlocked: the item appears with its requirements as the text, while the
  // breeding view's own tab stays hidden, as checked further down.
  r.host.breeding.visible = true;
  r.window->render();
  EXPECT_EQ(r.text("nest-shop-effect-fish-breeding"), "EVOLUTION 5 \u00b7 600 RESONANCE");
  EXPECT_EQ(r.dom.getAttribute("nest-shop-item-fish-breeding", "data-game-tooltip-accent").value_or(""), "#55cbd3");
  r.host.breeding.visible = false;
  r.window->render();
  EXPECT_TRUE(r.dom.queryIds("[data-nest-riverside-buy=\"mystery\"]").empty());  // an id the tab does not know
  // Owned and sawmill items sit in their panels; the fertilizer is owned.
  EXPECT_TRUE(r.in("nest-shop-item-fertilizer", "owned"));
  EXPECT_TRUE(r.in("nest-shop-item-cornfield", "available"));
  EXPECT_TRUE(r.in("nest-shop-item-sawmill-timber", "carpentry"));
  // The snapshot lists the unlocks as the ids "tools" and "bench"; the card turns them into
  // readable names.
  EXPECT_EQ(r.text("nest-shop-desc-sawmill-workshop"),
            "Opens the workshop, where wood is sawn into planks. Unlocks Forest carpentry, Sawmill workbench as you "
            "progress.");
  EXPECT_EQ(r.dom.find("nest-shop-view-tab-owned")->textContent(), "OWNED:1");
  // The view is called WOOD until the workshop is unlocked, and SAWMILL from then on.
  EXPECT_EQ(r.dom.find("nest-shop-view-tab-carpentry")->textContent(), "WOOD");
  EXPECT_TRUE(r.dom.getAttribute("nest-shop-view-tab-breeding", "hidden"));
  // Compared with nullopt to show that the attribute is absent: this grid has cards, so it is not
  // hidden.
  EXPECT_TRUE(r.dom.getAttribute("nest-shop-carpentry-grid", "hidden") == std::nullopt);
  EXPECT_TRUE(r.dom.getAttribute("nest-shop-owned-list", "hidden"));  // an empty group hides

  // Maxed: the last twig value level moves the card to OWNED at once, its button reads MAX.
  nestTestTwigValue(r.host.cultivation, 999, 0, false, 200.8, 200.8);
  r.host.carpentry.workshopUnlocked = true;
  r.window->render();
  EXPECT_TRUE(r.in("nest-shop-item-twig-value", "owned"));
  EXPECT_TRUE(r.dom.hasClass("nest-shop-buy-twig-value", "maxed"));
  EXPECT_EQ(r.text("nest-shop-buy-twig-value"), "MAX");
  EXPECT_TRUE(r.dom.getAttribute("nest-shop-max-twig-value", "hidden"));
  EXPECT_EQ(r.dom.getAttribute("nest-shop-buy-twig-value", "aria-label").value_or(""),
            "Twig Value at maximum, 999 of 999");
  // The fertilizer and now the maxed twig value make two.
  EXPECT_EQ(r.dom.find("nest-shop-view-tab-owned")->textContent(), "OWNED:2");
  EXPECT_EQ(r.dom.find("nest-shop-view-tab-carpentry")->textContent(), "SAWMILL");
  // The cards changed panels and the fish breeding item came and went, all without building the
  // page a second time.
  EXPECT_EQ(r.window->builds(), 1);
}

TEST(NestShopWindow, TheStagedBoxButtonFollowsItsStage) {
  struct Case {
    const char* stage;
    int tier;
    const char* title;
    const char* button;
  };
  const Case cases[] = {
      {"evolution", 0, "EVOLVE GROWING BOX", "1000000000"},
      {"specialize", 0, "SPECIALIZED GROWING BOX", "1000000000"},
      {"quadEvolution", 0, "EVOLVE TO QUAD BOX", "REQUIRES NEST TIER 2"},
      {"quadEvolution", 1, "EVOLVE TO QUAD BOX", "1000000000"},
      {"quadruple", 1, "QUAD GROWING BOX", "1000000000"},
      {"maxed", 1, "QUAD GROWING BOX", "MAX"},
  };
  for (const Case& c : cases) {
    NestShopRig r;
    NestCultivationShopSnapshot& s = r.host.cultivation;
    s.treeBoxStage = c.stage;
    // The tier counts from zero: 0 is too low and asks for tier 2, while 1 is that second tier and
    // shows the cost.
    s.nestTier = c.tier;
    s.treeBoxCost = 1e9;
    r.window->render();
    EXPECT_EQ(r.text("nest-shop-title-tree-box"), c.title);
    // A maxed box reads MAX although the snapshot still carries a cost of 1e9, so the stage
    // decides before the cost does.
    EXPECT_EQ(r.text("nest-shop-buy-tree-box"), c.button) << c.stage << " tier " << c.tier;
  }
}

TEST(NestShopWindow, TheMaxPreviewShowsTheMaxPurchaseWhileHovered) {
  NestShopRig r;
  // The total cost, the level reached, the number of levels bought and the value at that level:
  // from level 3, seven levels lead to 10.
  r.host.preview = {1500, 10, 7, 3.0};
  r.dom.userEvent("nest-shop-max-twig-value", DomEvent{.type = "pointerover"});
  EXPECT_EQ(r.text("nest-shop-effect-twig-value"), "1.6 \u2192 3 per hit");
  EXPECT_EQ(r.text("nest-shop-level-twig-value"), "3 \u2192 10/999");
  // The preview shows the cost with a minus sign on this card; the sawmill card further down shows
  // its cost without one.
  EXPECT_EQ(r.text("nest-shop-buy-twig-value"), "-1500");
  // A refresh while hovered keeps the preview; leaving restores the card.
  r.window->render();
  EXPECT_EQ(r.text("nest-shop-buy-twig-value"), "-1500");
  r.dom.userEvent("nest-shop-max-twig-value", DomEvent{.type = "pointerout"});
  EXPECT_EQ(r.text("nest-shop-effect-twig-value"), "1.6 > 1.8 per hit");
  EXPECT_EQ(r.text("nest-shop-level-twig-value"), "3/999");
  EXPECT_EQ(r.text("nest-shop-buy-twig-value"), "19");

  // A sawmill card previews its max purchase from its own snapshot row.
  SawmillShopItem& timber = r.host.carpentry.items[0];
  timber.maxBuyCount = 3;
  timber.maxCosts = {0, 130, 0};
  r.window->render();
  EXPECT_EQ(r.text("nest-shop-max-sawmill-timber"), "+3");
  r.dom.userEvent("nest-shop-max-sawmill-timber", DomEvent{.type = "pointerover"});
  // The preview goes to maxBonus, 1.7, and the ordinary card only to nextBonus, 1.5.
  EXPECT_EQ(r.text("nest-shop-effect-sawmill-timber"), "x1.3 \u2192 x1.7 Wood per tree");
  EXPECT_EQ(r.text("nest-shop-buy-sawmill-timber"), "130");
  r.dom.click("nest-shop-max-sawmill-timber");
  EXPECT_EQ(r.host.calls.back(), "carpentry:timber:2:max");
  // The click ends the preview by itself, with no pointerout before this check, so the card is
  // back to its single step.
  EXPECT_EQ(r.text("nest-shop-effect-sawmill-timber"), "x1.3 > x1.5 Wood per tree");

  // Too few twigs for one level: nothing is shown.
  r.host.preview = {0, 3, 0, 1.6};
  r.dom.userEvent("nest-shop-max-peck-rate", DomEvent{.type = "pointerover"});
  // A preview that buys zero levels leaves the card as it was, whatever level and value come with
  // it.
  EXPECT_EQ(r.text("nest-shop-effect-peck-rate"), "0 > 0.2 hits/s");
  EXPECT_EQ(r.text("nest-shop-buy-peck-rate"), "150");
}

TEST(NestShopWindow, AClickCallsItsWrapperOnceAndAForgedIdCallsNothing) {
  const std::pair<const char*, const char*> clicks[] = {
      {"nest-shop-buy-twig-value", "twig-value:3"},
      {"nest-shop-max-twig-value", "twig-value-max:3"},
      {"nest-shop-buy-peck-rate", "peck-rate:0"},
      {"nest-shop-buy-tree-box", "tree-box"},
      {"nest-shop-buy-cornfield", "cornfield"},
      {"nest-shop-buy-grain-silo", "grain-silo"},
      {"nest-shop-buy-riverside-lumberyard", "riverside:lumberyard:0"},
      {"nest-shop-buy-sawmill-timber", "carpentry:timber:2"},
  };
  for (const auto& [id, call] : clicks) {
    // A new rig for each click, so the whole log can be compared with the one expected call.
    // Upgrades with levels carry the level shown on the card, 3 for the twig value; single
    // buildings carry none.
    NestShopRig r;
    r.dom.click(id);
    EXPECT_EQ(r.host.calls, std::vector<std::string>{call}) << id;
  }

  NestShopRig r;
  // A button relabelled with another row's id, an unknown id, a hidden MAX, an action
  // outside the tab: none reaches the game.
  r.dom.setAttribute("nest-shop-buy-riverside-lumberyard", "data-nest-riverside-buy", "grove");
  // The grove is a row of this snapshot but cannot be afforded, so neither it nor the lumberyard
  // behind the button is bought.
  r.dom.click("nest-shop-buy-riverside-lumberyard");
  r.dom.setAttribute("nest-shop-buy-riverside-pollinator", "data-nest-riverside-buy", "<b>x</b>");
  r.dom.click("nest-shop-buy-riverside-pollinator");
  r.dom.setAttribute("nest-shop-buy-cornfield", "data-nest-shop-action", "watering-well");
  r.dom.click("nest-shop-buy-cornfield");
  // The sawmill snapshot has no row called expansion; only timber and workshop are listed.
  r.dom.setAttribute("nest-shop-buy-sawmill-timber", "data-nest-carpentry-buy", "expansion");
  r.dom.click("nest-shop-buy-sawmill-timber");
  r.dom.click("nest-shop-max-sawmill-timber");  // hidden: nothing to buy at once
  r.dom.appendHtml(r.dom.body(), "<button id=\"outside\" data-nest-shop-action=\"twig-value\"></button>");
  r.dom.click("outside");
  // The message is evaluated only when the check fails, so front() is not called on the empty list
  // of a passing run.
  EXPECT_TRUE(r.host.calls.empty()) << r.host.calls.front();
}

TEST(NestShopWindow, PatchingKeepsTheSameNodesSoFocusAndHoverStay) {
  NestShopRig r;
  // These pointers are compared after the render: an element with the same id but a new address
  // would have lost the focus and the hover.
  FakeDom::Node* buy = r.dom.find("nest-shop-buy-twig-value");
  FakeDom::Node* max = r.dom.find("nest-shop-max-twig-value");
  FakeDom::Node* tile = r.dom.find("nest-shop-item-cornfield");
  ASSERT_TRUE(r.dom.focus("nest-shop-buy-twig-value"));
  r.host.preview = {900, 8, 5, 2.6};
  r.dom.userEvent("nest-shop-max-twig-value", DomEvent{.type = "pointerover"});

  nestTestTwigValue(r.host.cultivation, 4, 20, false, 1.8, 2.0);
  r.host.cultivation.cornfield.affordable = true;
  const int writes = r.dom.writeCount();
  r.window->render();
  EXPECT_EQ(r.dom.find("nest-shop-buy-twig-value"), buy);
  EXPECT_EQ(r.dom.find("nest-shop-max-twig-value"), max);
  EXPECT_EQ(r.dom.find("nest-shop-item-cornfield"), tile);
  EXPECT_EQ(r.dom.activeElementId(), "nest-shop-buy-twig-value");
  EXPECT_TRUE(r.dom.hasClass("nest-shop-buy-twig-value", "expensive"));
  EXPECT_TRUE(r.dom.hasClass("nest-shop-buy-cornfield", "affordable"));
  // The card now stands at level 4 with a cost of 20, but the pointer is still over MAX, so the
  // preview's 900 stays until it leaves.
  EXPECT_EQ(r.text("nest-shop-buy-twig-value"), "-900");  // still hovered
  r.dom.userEvent("nest-shop-max-twig-value", DomEvent{.type = "pointerout"});
  EXPECT_EQ(r.text("nest-shop-buy-twig-value"), "20");
  EXPECT_EQ(r.text("nest-shop-level-twig-value"), "4/999");
  EXPECT_EQ(r.window->builds(), 1);

  // Nothing changed: nothing is written but the view's own attributes.
  const int before = r.dom.writeCount();
  r.window->render();
  // A ceiling rather than an exact count, so the view's own attributes may be rewritten while a
  // full redraw would go over it.
  EXPECT_LT(r.dom.writeCount() - before, 40);
  // Shows that the counter did move for the render with changes, so the ceiling above is not met
  // merely because nothing is counted.
  EXPECT_GT(before, writes);
}

TEST(NestShopWindow, ViewsSwitchByClickAndArrowsWithTheirFallbacks) {
  NestShopRig r;
  EXPECT_EQ(r.window->view(), "available");
  r.host.breeding.unlocked = true;
  r.host.breeding.visible = true;
  r.window->render();
  EXPECT_FALSE(r.dom.getAttribute("nest-shop-view-tab-breeding", "hidden"));

  r.dom.click("nest-shop-view-tab-carpentry");
  EXPECT_EQ(r.window->view(), "carpentry");
  EXPECT_EQ(r.dom.getAttribute("nest-shop-root", "data-nest-shop-view").value_or(""), "carpentry");
  EXPECT_EQ(r.dom.getAttribute("nest-shop-view-tab-carpentry", "aria-selected").value_or(""), "true");
  EXPECT_TRUE(r.dom.getAttribute("nest-shop-panel-available", "hidden"));
  DomEvent right{.type = "keydown", .key = "ArrowRight"};
  r.dom.userEvent("nest-shop-view-tab-carpentry", right);
  EXPECT_EQ(r.window->view(), "owned");
  // The arrow moves the keyboard focus along with the view, so the next key press starts from the
  // newly selected tab.
  EXPECT_EQ(r.dom.activeElementId(), "nest-shop-view-tab-owned");
  // OWNED is the last view and the shop the first: right from the last goes to the first, and left
  // from the first goes back to the last.
  r.dom.userEvent("nest-shop-view-tab-owned", right);  // wraps round
  EXPECT_EQ(r.window->view(), "available");
  DomEvent left{.type = "keydown", .key = "ArrowLeft"};
  r.dom.userEvent("nest-shop-view-tab-available", left);
  EXPECT_EQ(r.window->view(), "owned");

  // Nothing owned: OWNED cannot stay selected and shows SHOP.
  r.host.cultivation.fertilizer.owned = false;
  // The breeding tab follows unlocked alone here: visible is still true, yet the tab hides again.
  r.host.breeding.unlocked = false;
  r.window->render();
  EXPECT_EQ(r.window->view(), "available");
  EXPECT_TRUE(r.dom.getAttribute("nest-shop-view-tab-breeding", "hidden"));
}

TEST(NestShopWindow, TheLakeViewHoldsTheBreedingPanelsContainerAndRefreshesIt) {
  NestShopRig r;
  // Built once: the container is new, then each render is a plain refresh.
  EXPECT_EQ(r.host.breedingRefreshes, std::vector<bool>{true});
  r.window->render();
  // The extra brackets keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(r.host.breedingRefreshes, (std::vector<bool>{true, false}));
  ASSERT_TRUE(r.dom.exists("nest-breeding-panel"));
  EXPECT_TRUE(r.dom.containsElement("nest-shop-panel-breeding", "nest-breeding-panel"));
  // The tab draws no breeding controls of its own.
  EXPECT_TRUE(r.dom.queryIds("[data-nest-breeding-slot]").empty());
  EXPECT_TRUE(r.dom.queryIds("[data-nest-shop-action=\"fish-breeding-start\"]").empty());
  // A click the panel answers (its own buttons) is none of the tab's.
  r.dom.appendHtml(*r.dom.find("nest-breeding-panel"),
                   "<button id=\"panel-claim\" data-nest-shop-action=\"fish-breeding-claim\"></button>");
  // The button sits inside the tab's own root and carries its action attribute, so the click does
  // reach the window, which has to ignore an action it does not handle.
  r.dom.click("panel-claim");
  EXPECT_TRUE(r.host.calls.empty());
  // The shop content taken over (another tab) and back: a new, empty container.
  r.dom.setMarkup("tab-content", Markup());
  // With its root gone from the page, render() has to notice and build again, which raises
  // builds() to 2 and reports the breeding container as new, so that the panel fills it afresh.
  r.window->render();
  EXPECT_EQ(r.host.breedingRefreshes.back(), true);
  EXPECT_EQ(r.window->builds(), 2);
}

}  // namespace
}  // namespace qwib
