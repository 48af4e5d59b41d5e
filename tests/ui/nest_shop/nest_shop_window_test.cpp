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

class FakeNestShopHost final : public NestShopHost {
 public:
  NestCultivationShopSnapshot cultivation;
  NestFishBreedingShopSnapshot breeding;
  NestRiversideShopSnapshot riverside;
  NestCarpentryShopSnapshot carpentry;
  NestCultivationUpgradeMaxPreview preview;
  std::vector<std::string> calls;
  double now = 1000000;

  NestCultivationShopSnapshot getNestCultivationShopSnapshot() override { return cultivation; }
  NestFishBreedingShopSnapshot getNestFishBreedingShopSnapshot() override { return breeding; }
  NestRiversideShopSnapshot getNestRiversideShopSnapshot() override { return riverside; }
  NestCarpentryShopSnapshot getNestCarpentryShopSnapshot() override { return carpentry; }
  NestCultivationUpgradeMaxPreview getNestCultivationUpgradeMaxPreview(std::string_view kind) override {
    calls.push_back("preview:" + std::string(kind));
    return preview;
  }
  NestFishBreedingPreview breedingPreview;
  NestFishBreedingPreview getNestFishBreedingPreview(std::string_view a, std::string_view b) override {
    calls.push_back("breeding-preview:" + std::string(a) + "+" + std::string(b));
    return breedingPreview;
  }
  std::string formatNumber(double v) override {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  }
  double nowMs() override { return now; }

  bool log(std::string call) {
    calls.push_back(std::move(call));
    return false;
  }
  bool purchaseNestTwigValueUpgrade(bool max) override { return log(max ? "twig-value-max" : "twig-value"); }
  bool purchaseNestPeckRateUpgrade(bool max) override { return log(max ? "peck-rate-max" : "peck-rate"); }
  bool purchaseNestPeckPowerUpgrade(bool max) override { return log(max ? "peck-power-max" : "peck-power"); }
  bool purchaseNestTreeBox() override { return log("tree-box"); }
  bool purchaseNestTreeBoxExpansion() override { return log("tree-box-expansion"); }
  bool purchaseNestFertilizer() override { return log("fertilizer"); }
  bool purchaseNestSpecializedFertilizer() override { return log("specialized-fertilizer"); }
  bool purchaseNestGrainSilo() override { return log("grain-silo"); }
  bool purchaseNestCornfield() override { return log("cornfield"); }
  bool purchaseNestSunflowerField() override { return log("sunflower-field"); }
  bool purchaseNestWateringWell() override { return log("watering-well"); }
  bool purchaseNestRiversideUpgrade(std::string_view id) override { return log("riverside:" + std::string(id)); }
  bool purchaseNestCarpentryUpgrade(std::string_view id, int level, bool max) override {
    return log("carpentry:" + std::string(id) + ":" + std::to_string(level) + (max ? ":max" : ""));
  }
  bool purchaseNestFishBreedingUpgrade() override { return log("fish-breeding-upgrade"); }
  bool startNestFishBreeding(std::string_view a, std::string_view b) override {
    return log("start:" + std::string(a) + "+" + std::string(b));
  }
  bool claimNestFishBreeding() override { return log("claim"); }
  bool fuseNestFishBreeding(std::string_view id) override { return log("fuse:" + std::string(id)); }
  bool discardNestFishBreeding() override { return log("discard"); }
  bool activateNestHybrid(std::string_view id) override { return log("activate:" + std::string(id)); }
  bool discardNestHybrid(std::string_view id) override { return log("hybrid-discard:" + std::string(id)); }
};

// A nest with something of every kind: the twig shop, boxes, field buildings, the
// riverside and the sawmill.
struct NestShopRig {
  FakeDom dom;
  FakeTimers timers;
  FakeNestShopHost host;
  std::unique_ptr<NestShopWindow> window;

  NestShopRig() {
    dom.appendHtml(dom.body(), "<div id=\"ui-panel\"><div id=\"tab-content\"></div></div>");
    NestCultivationShopSnapshot& c = host.cultivation;
    c.twigValue = {true, 3, 999, 19, true, 1.6, 1.8};
    c.peckRate = {true, 0, 20, 150, false, 0, 0.2};
    c.peckPower = {false, 0, 15, 5000, false, 1, 2};
    c.treeBoxCount = 4;
    c.treeBoxCost = 208;
    c.treeBoxAffordable = true;
    c.fertilizer = {true, true, 500, false};
    c.cornfield = {true, false, 35000, false};
    c.grainSilo = {true, false, 50000, true};
    host.riverside.visible = true;
    host.riverside.items = {{"pollinator", 0, 1, 10000000, false, "fields", false},
                            {"lumberyard", 0, 1, 500000, true, "", true},
                            {"grove", 1, 4, 160000000, true, "", false},
                            {"mystery", 0, 1, 1, true, "", true}};
    host.carpentry.visible = true;
    host.carpentry.stock = {100, 30, 0};
    NestCarpentryItem timber;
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
    timber.maxBuyCount = 0;
    NestCarpentryItem workshop;
    workshop.id = "workshop";
    workshop.visible = true;
    workshop.requirementsMet = false;
    workshop.requiredLevel = 1;
    workshop.unlocks = {"tools", "bench"};
    workshop.costs = {0, 600, 0};
    host.carpentry.items = {timber, workshop};
    window = std::make_unique<NestShopWindow>(dom, timers, host);
    window->render();
  }

  std::string text(std::string_view id) {
    FakeDom::Node* n = dom.find(id);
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
  ShopPanelFrame frame(dom, timers, {});
  frame.createTabBar();
  std::optional<Json> arrows;
  std::string current = "P";
  NestShopTabHost host;
  host.unlocked = [&] { return nestShopTabUnlocked(arrows); };
  host.setTabVisible = [&](bool v) { frame.setTabVisible("N", v); };
  host.currentTab = [&] { return current; };
  host.switchTab = [&](std::string_view t) { current = std::string(t); };
  NestShopTab tab(host);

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
  EXPECT_EQ(r.text("nest-shop-effect-tree-box"), "60s with Fertilizer");
  // Locked: the requirement replaces the cost.
  EXPECT_EQ(r.text("nest-shop-buy-riverside-pollinator"), "REQUIRES CORN AND SUNFLOWERS");
  EXPECT_EQ(r.text("nest-shop-buy-sawmill-workshop"), "Sawmill Lv. 1");
  EXPECT_EQ(r.text("nest-shop-effect-riverside-grove"), "4 trees");
  EXPECT_FALSE(r.dom.exists("nest-shop-item-riverside-compost"));  // not in the snapshot
  EXPECT_FALSE(r.dom.exists("nest-shop-item-fish-breeding"));       // requirements unmet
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
  EXPECT_EQ(r.text("nest-shop-desc-sawmill-workshop"),
            "Opens the workshop, where wood is sawn into planks. Unlocks Forest carpentry, Sawmill workbench as you "
            "progress.");
  EXPECT_EQ(r.dom.find("nest-shop-view-tab-owned")->textContent(), "OWNED:1");
  EXPECT_EQ(r.dom.find("nest-shop-view-tab-carpentry")->textContent(), "WOOD");
  EXPECT_TRUE(r.dom.getAttribute("nest-shop-view-tab-breeding", "hidden"));
  EXPECT_TRUE(r.dom.getAttribute("nest-shop-carpentry-grid", "hidden") == std::nullopt);
  EXPECT_TRUE(r.dom.getAttribute("nest-shop-owned-list", "hidden"));  // an empty group hides

  // Maxed: the last twig value level moves the card to OWNED at once, its button reads MAX.
  r.host.cultivation.twigValue = {true, 999, 999, 0, false, 200.8, 200.8};
  r.host.carpentry.workshopUnlocked = true;
  r.window->render();
  EXPECT_TRUE(r.in("nest-shop-item-twig-value", "owned"));
  EXPECT_TRUE(r.dom.hasClass("nest-shop-buy-twig-value", "maxed"));
  EXPECT_EQ(r.text("nest-shop-buy-twig-value"), "MAX");
  EXPECT_TRUE(r.dom.getAttribute("nest-shop-max-twig-value", "hidden"));
  EXPECT_EQ(r.dom.getAttribute("nest-shop-buy-twig-value", "aria-label").value_or(""),
            "Twig Value at maximum, 999 of 999");
  EXPECT_EQ(r.dom.find("nest-shop-view-tab-owned")->textContent(), "OWNED:2");
  EXPECT_EQ(r.dom.find("nest-shop-view-tab-carpentry")->textContent(), "SAWMILL");
  EXPECT_EQ(r.window->builds(), 1);
}

TEST(NestShopWindow, TheStagedBoxButtonFollowsItsStage) {
  struct Case {
    int boxes, specialized, quads;
    bool evo, quadEvo;
    int tier;
    const char* title;
    const char* button;
  };
  const Case cases[] = {
      {16, 0, 0, false, false, 0, "EVOLVE GROWING BOX", "1000000000"},
      {16, 3, 0, true, false, 0, "SPECIALIZED GROWING BOX", "1000000000"},
      {16, 16, 0, true, false, 0, "EVOLVE TO QUAD BOX", "REQUIRES NEST TIER 2"},
      {16, 16, 0, true, false, 1, "EVOLVE TO QUAD BOX", "1000000000"},
      {16, 16, 5, true, true, 1, "QUAD GROWING BOX", "1000000000"},
  };
  for (const Case& c : cases) {
    NestShopRig r;
    NestCultivationShopSnapshot& s = r.host.cultivation;
    s.treeBoxCount = c.boxes;
    s.specializedBoxCount = c.specialized;
    s.quadBoxCount = c.quads;
    s.treeBoxEvolution = c.evo;
    s.treeBoxQuadEvolution = c.quadEvo;
    s.nestTier = c.tier;
    s.treeBoxCost = 1e9;
    r.window->render();
    EXPECT_EQ(r.text("nest-shop-title-tree-box"), c.title);
    EXPECT_EQ(r.text("nest-shop-buy-tree-box"), c.button) << c.title << " tier " << c.tier;
  }
}

TEST(NestShopWindow, TheMaxPreviewShowsTheMaxPurchaseWhileHovered) {
  NestShopRig r;
  r.host.preview = {1500, 10, 7, 3.0};
  r.dom.userEvent("nest-shop-max-twig-value", DomEvent{.type = "pointerover"});
  EXPECT_EQ(r.text("nest-shop-effect-twig-value"), "1.6 \u2192 3 per hit");
  EXPECT_EQ(r.text("nest-shop-level-twig-value"), "3 \u2192 10/999");
  EXPECT_EQ(r.text("nest-shop-buy-twig-value"), "-1500");
  // A refresh while hovered keeps the preview; leaving restores the card.
  r.window->render();
  EXPECT_EQ(r.text("nest-shop-buy-twig-value"), "-1500");
  r.dom.userEvent("nest-shop-max-twig-value", DomEvent{.type = "pointerout"});
  EXPECT_EQ(r.text("nest-shop-effect-twig-value"), "1.6 > 1.8 per hit");
  EXPECT_EQ(r.text("nest-shop-level-twig-value"), "3/999");
  EXPECT_EQ(r.text("nest-shop-buy-twig-value"), "19");

  // A sawmill card previews its max purchase from its own snapshot row.
  NestCarpentryItem& timber = r.host.carpentry.items[0];
  timber.maxBuyCount = 3;
  timber.maxCosts = {0, 130, 0};
  r.window->render();
  EXPECT_EQ(r.text("nest-shop-max-sawmill-timber"), "+3");
  r.dom.userEvent("nest-shop-max-sawmill-timber", DomEvent{.type = "pointerover"});
  EXPECT_EQ(r.text("nest-shop-effect-sawmill-timber"), "x1.3 \u2192 x1.7 Wood per tree");
  EXPECT_EQ(r.text("nest-shop-buy-sawmill-timber"), "130");
  r.dom.click("nest-shop-max-sawmill-timber");
  EXPECT_EQ(r.host.calls.back(), "carpentry:timber:2:max");
  EXPECT_EQ(r.text("nest-shop-effect-sawmill-timber"), "x1.3 > x1.5 Wood per tree");

  // Too few twigs for one level: nothing is shown.
  r.host.preview = {0, 3, 0, 1.6};
  r.dom.userEvent("nest-shop-max-peck-rate", DomEvent{.type = "pointerover"});
  EXPECT_EQ(r.text("nest-shop-effect-peck-rate"), "0 > 0.2 hits/s");
  EXPECT_EQ(r.text("nest-shop-buy-peck-rate"), "150");
}

TEST(NestShopWindow, AClickCallsItsWrapperOnceAndAForgedIdCallsNothing) {
  const std::pair<const char*, const char*> clicks[] = {
      {"nest-shop-buy-twig-value", "twig-value"},
      {"nest-shop-max-twig-value", "twig-value-max"},
      {"nest-shop-buy-peck-rate", "peck-rate"},
      {"nest-shop-buy-tree-box", "tree-box"},
      {"nest-shop-buy-cornfield", "cornfield"},
      {"nest-shop-buy-grain-silo", "grain-silo"},
      {"nest-shop-buy-riverside-lumberyard", "riverside:lumberyard"},
      {"nest-shop-buy-sawmill-timber", "carpentry:timber:2"},
  };
  for (const auto& [id, call] : clicks) {
    NestShopRig r;
    r.dom.click(id);
    EXPECT_EQ(r.host.calls, std::vector<std::string>{call}) << id;
  }

  NestShopRig r;
  // A button relabelled with another row's id, an unknown id, a hidden MAX, an action
  // outside the tab: none reaches the game.
  r.dom.setAttribute("nest-shop-buy-riverside-lumberyard", "data-nest-riverside-buy", "grove");
  r.dom.click("nest-shop-buy-riverside-lumberyard");
  r.dom.setAttribute("nest-shop-buy-riverside-pollinator", "data-nest-riverside-buy", "<b>x</b>");
  r.dom.click("nest-shop-buy-riverside-pollinator");
  r.dom.setAttribute("nest-shop-buy-cornfield", "data-nest-shop-action", "watering-well");
  r.dom.click("nest-shop-buy-cornfield");
  r.dom.setAttribute("nest-shop-buy-sawmill-timber", "data-nest-carpentry-buy", "expansion");
  r.dom.click("nest-shop-buy-sawmill-timber");
  r.dom.click("nest-shop-max-sawmill-timber");  // hidden: nothing to buy at once
  r.dom.appendHtml(r.dom.body(), "<button id=\"outside\" data-nest-shop-action=\"twig-value\"></button>");
  r.dom.click("outside");
  EXPECT_TRUE(r.host.calls.empty()) << r.host.calls.front();
}

TEST(NestShopWindow, PatchingKeepsTheSameNodesSoFocusAndHoverStay) {
  NestShopRig r;
  FakeDom::Node* buy = r.dom.find("nest-shop-buy-twig-value");
  FakeDom::Node* max = r.dom.find("nest-shop-max-twig-value");
  FakeDom::Node* tile = r.dom.find("nest-shop-item-cornfield");
  ASSERT_TRUE(r.dom.focus("nest-shop-buy-twig-value"));
  r.host.preview = {900, 8, 5, 2.6};
  r.dom.userEvent("nest-shop-max-twig-value", DomEvent{.type = "pointerover"});

  r.host.cultivation.twigValue = {true, 4, 999, 20, false, 1.8, 2.0};
  r.host.cultivation.cornfield.affordable = true;
  const int writes = r.dom.writeCount();
  r.window->render();
  EXPECT_EQ(r.dom.find("nest-shop-buy-twig-value"), buy);
  EXPECT_EQ(r.dom.find("nest-shop-max-twig-value"), max);
  EXPECT_EQ(r.dom.find("nest-shop-item-cornfield"), tile);
  EXPECT_EQ(r.dom.activeElementId(), "nest-shop-buy-twig-value");
  EXPECT_TRUE(r.dom.hasClass("nest-shop-buy-twig-value", "expensive"));
  EXPECT_TRUE(r.dom.hasClass("nest-shop-buy-cornfield", "affordable"));
  EXPECT_EQ(r.text("nest-shop-buy-twig-value"), "-900");  // still hovered
  r.dom.userEvent("nest-shop-max-twig-value", DomEvent{.type = "pointerout"});
  EXPECT_EQ(r.text("nest-shop-buy-twig-value"), "20");
  EXPECT_EQ(r.text("nest-shop-level-twig-value"), "4/999");
  EXPECT_EQ(r.window->builds(), 1);

  // Nothing changed: nothing is written but the view's own attributes.
  const int before = r.dom.writeCount();
  r.window->render();
  EXPECT_LT(r.dom.writeCount() - before, 40);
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
  EXPECT_EQ(r.dom.activeElementId(), "nest-shop-view-tab-owned");
  r.dom.userEvent("nest-shop-view-tab-owned", right);  // wraps round
  EXPECT_EQ(r.window->view(), "available");
  DomEvent left{.type = "keydown", .key = "ArrowLeft"};
  r.dom.userEvent("nest-shop-view-tab-available", left);
  EXPECT_EQ(r.window->view(), "owned");

  // Nothing owned: OWNED cannot stay selected and shows SHOP.
  r.host.cultivation.fertilizer.owned = false;
  r.host.breeding.unlocked = false;
  r.window->render();
  EXPECT_EQ(r.window->view(), "available");
  EXPECT_TRUE(r.dom.getAttribute("nest-shop-view-tab-breeding", "hidden"));
}

TEST(NestShopWindow, HybridsListTheirButtonsAndSavedTextStaysText) {
  NestShopRig r;
  NestFishBreedingShopSnapshot& b = r.host.breeding;
  b.unlocked = b.visible = true;
  b.hybridCapacity = 2;
  b.reserveSlotUnlocked = true;
  const std::string forged = "<img src=x onerror=alert(1)>";
  b.hybrids = {{"nest_hybrid_1", "a", "b", forged, "rare", true, 12, 0},
               {"nest_hybrid_\"2\"", "c", "d", "c", "legendary", false, 0, 0}};
  b.activeHybridId = "nest_hybrid_1";
  b.incubation = NestBreedingIncubation{"d", "c", "c", "epic", false, 0, r.host.now - 1, 1000, 0};
  r.window->render();

  EXPECT_EQ(r.text("nest-hybrid-name-0"), forged);
  // The inherited bonus: the dominant parent's, plus the other's scaled by rarity (rare 0.55),
  // 25% stronger when shiny: (0.15 + 0.1 x 0.55) x 1.25.
  b.hybrids.push_back({"nest_hybrid_3", "fish_grey_blue", "fish_tan", "fish_tan", "rare", true, 0, 0});
  r.window->render();
  EXPECT_NE(r.text("nest-shop-breeding").find("x1.256 SEEDS"), std::string::npos) << r.text("nest-shop-breeding");
  b.hybrids.pop_back();
  r.window->render();
  EXPECT_EQ(FakeDom::findFirst(*r.dom.find("nest-shop-breeding"), [](FakeDom::Node& n) { return n.tag == "img"; }),
            nullptr);
  EXPECT_EQ(r.dom.getAttribute("nest-hybrid-discard-1", "data-nest-shop-hybrid").value_or(""), "nest_hybrid_\"2\"");
  // The ready incubation is of the second hybrid's lineage, but a legendary one would not change.
  EXPECT_FALSE(r.dom.exists("nest-breeding-fuse"));
  EXPECT_TRUE(r.dom.exists("nest-breeding-claim"));
  EXPECT_EQ(r.text("nest-shop-breeding").find("DISCARD THE RESERVE HYBRID TO FREE THE SLOT") != std::string::npos,
            true);

  r.dom.click("nest-hybrid-activate-1");
  r.dom.click("nest-breeding-claim");
  r.dom.click("nest-hybrid-discard-0");
  EXPECT_EQ(r.host.calls,
            (std::vector<std::string>{"activate:nest_hybrid_\"2\"", "claim", "hybrid-discard:nest_hybrid_1"}));

  r.host.calls.clear();
  r.dom.setAttribute("nest-hybrid-activate-1", "data-nest-shop-hybrid", "nest_hybrid_9");
  r.dom.click("nest-hybrid-activate-1");
  r.dom.setAttribute("nest-hybrid-discard-1", "data-nest-shop-hybrid", "nest_hybrid_1");  // another row's id
  r.dom.click("nest-hybrid-discard-1");
  EXPECT_TRUE(r.host.calls.empty());

  // While it forms, the time left counts down in place.
  b.incubation->hatchAt = r.host.now + 65000;
  r.window->render();
  EXPECT_EQ(r.text("nest-breeding-time"), "01:05");
  FakeDom::Node* time = r.dom.find("nest-breeding-time");
  r.host.now += 2000;
  r.window->render();
  EXPECT_EQ(r.dom.find("nest-breeding-time"), time);
  EXPECT_EQ(r.text("nest-breeding-time"), "01:03");
}

NestBreedingCandidate nestTestFish(std::string id, std::string name, std::string rarity, double value, bool shiny,
                                   std::string type = "lake", std::string effect = "popcorn_mult") {
  NestBreedingCandidate c;
  c.fishId = shiny ? id + "__shiny" : id;
  c.baseFishId = std::move(id);
  c.name = std::move(name);
  c.count = 2;
  c.shiny = shiny;
  c.rarity = std::move(rarity);
  c.type = std::move(type);
  c.effectType = std::move(effect);
  c.effectValue = value;
  return c;
}

TEST(NestShopWindow, ThePickerFiltersSortsAndPagesAndFillsTheComposer) {
  NestShopRig r;
  NestFishBreedingShopSnapshot& b = r.host.breeding;
  b.unlocked = b.visible = true;
  // Shown strength: a shiny counts 1 + 3 x (value - 1), so the 1.2 shiny (1.6) leads the 1.5 plain one.
  b.candidates = {nestTestFish("carp", "Carp", "common", 1.2, false), nestTestFish("carp", "Carp", "common", 1.2, true),
                  nestTestFish("pike", "Pike", "rare", 1.5, false, "river"),
                  nestTestFish("eel", "<b>Eel</b>", "epic", 1.2, false, "sea", "xp_mult")};
  for (int i = 0; i < 16; ++i) b.candidates.push_back(nestTestFish("minnow" + std::to_string(i), "Minnow", "common", 1.01, false));
  r.host.breedingPreview.valid = true;
  r.host.breedingPreview.monetaCost = 125000;
  r.host.breedingPreview.odds = {15, 30, 35, 16, 4, 0};
  r.host.breedingPreview.shinyChance = 5;
  r.window->render();
  r.dom.click("nest-shop-view-tab-breeding");
  EXPECT_EQ(r.text("nest-breeding-slot-1"), "SELECT");

  r.dom.click("nest-breeding-slot-1");
  ASSERT_TRUE(r.window->fishPicker().isOpen());
  EXPECT_EQ(r.text("nest-picker-title"), "SELECT FISH 1");
  EXPECT_EQ(r.dom.activeElementId(), "nest-picker-search");
  const std::vector<std::string>& shown = r.window->fishPicker().shownFishIds();
  ASSERT_EQ(shown.size(), 15u);
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 4),
            (std::vector<std::string>{"carp__shiny", "pike", "eel", "carp"}));
  EXPECT_EQ(r.text("nest-picker-page"), "1 / 2");
  EXPECT_EQ(r.dom.find("nest-picker-fish-2")->elementChildren()[0]->textContent(), "<b>Eel</b>");
  r.dom.click("nest-picker-next");
  EXPECT_EQ(shown.size(), 5u);
  EXPECT_EQ(r.text("nest-picker-page"), "2 / 2");

  // Filters: a select's value is taken only when it is one of its options.
  r.dom.setAttribute("nest-picker-variant", "value", "shiny");
  r.dom.userEvent("nest-picker-variant", DomEvent{.type = "change"});
  EXPECT_EQ(shown, std::vector<std::string>{"carp__shiny"});
  r.dom.setAttribute("nest-picker-variant", "value", "<forged>");
  r.dom.userEvent("nest-picker-variant", DomEvent{.type = "change"});
  EXPECT_EQ(shown.size(), 15u);
  r.dom.setAttribute("nest-picker-search", "value", "PIK");
  r.dom.userEvent("nest-picker-search", DomEvent{.type = "input"});
  EXPECT_EQ(shown, std::vector<std::string>{"pike"});
  r.dom.setAttribute("nest-picker-search", "value", "zzz");
  r.dom.userEvent("nest-picker-search", DomEvent{.type = "input"});
  EXPECT_TRUE(shown.empty());
  EXPECT_NE(r.text("nest-picker-list").find("NO FISH FOUND"), std::string::npos);
  r.dom.click("nest-picker-clear");
  EXPECT_EQ(shown.size(), 15u);

  // Tab stays inside; Escape closes and gives the focus back to the slot.
  ASSERT_TRUE(r.dom.focus("nest-picker-next"));
  EXPECT_TRUE(r.dom.userEvent("nest-picker-next", DomEvent{.type = "keydown", .key = "Tab"})->defaultPrevented);
  EXPECT_EQ(r.dom.activeElementId(), "nest-picker-close");
  r.dom.userEvent("nest-picker-close", DomEvent{.type = "keydown", .key = "Escape"});
  EXPECT_FALSE(r.window->fishPicker().isOpen());
  EXPECT_EQ(r.dom.activeElementId(), "nest-breeding-slot-1");

  // A forged fish id is not a choice; a listed one fills the slot.
  r.dom.click("nest-breeding-slot-1");
  r.dom.setAttribute("nest-picker-fish-0", "data-nest-picker-fish", "kraken");
  r.dom.click("nest-picker-fish-0");
  EXPECT_TRUE(r.window->fishPicker().isOpen());
  r.dom.click("nest-picker-fish-1");
  EXPECT_EQ(r.window->breedingParent(1), "pike");
  EXPECT_EQ(r.dom.activeElementId(), "nest-breeding-slot-1");
  EXPECT_EQ(r.text("nest-breeding-slot-1"), "PikeCHANGE");
  EXPECT_FALSE(r.dom.exists("nest-breeding-start"));  // one parent only

  r.dom.click("nest-breeding-slot-2");
  r.dom.click("nest-picker-fish-3");  // the plain carp
  EXPECT_EQ(r.window->breedingParent(2), "carp");
  EXPECT_EQ(r.text("nest-breeding-start"), "125000");
  EXPECT_NE(r.text("nest-shop-breeding").find("SHINY CHANCE 5%"), std::string::npos);
  EXPECT_NE(r.text("nest-shop-breeding").find("BOTH PARENTS WILL BE CONSUMED."), std::string::npos);
  EXPECT_EQ(r.text("nest-shop-breeding").find("SAME SPECIES"), std::string::npos);

  r.host.calls.clear();
  r.dom.click("nest-breeding-start");
  EXPECT_EQ(r.host.calls.front(), "start:pike+carp");
  EXPECT_EQ(std::count(r.host.calls.begin(), r.host.calls.end(), "start:pike+carp"), 1);

  // Too little moneta says so; a parent no longer caught leaves its slot.
  r.host.breedingPreview = {};
  r.host.breedingPreview.reason = "insufficient-moneta";
  r.window->render();
  EXPECT_EQ(r.text("nest-breeding-start"), "NOT ENOUGH MONETA");
  b.candidates.erase(b.candidates.begin() + 2);
  r.window->render();
  EXPECT_EQ(r.window->breedingParent(1), "");
  EXPECT_FALSE(r.dom.exists("nest-breeding-start"));
}

TEST(NestShopWindow, CatchFloatsTakeTheNextFreeLaneAndGoAfterTheirAnimation) {
  NestShopRig r;
  r.host.breeding.unlocked = r.host.breeding.visible = true;
  r.window->render();
  r.window->floatBreedingCatch(5, false);  // the panel is not shown: nothing floats
  EXPECT_FALSE(r.dom.exists("nest-breeding-float-0"));
  r.dom.click("nest-shop-view-tab-breeding");

  r.window->floatBreedingCatch(5, false);
  r.window->floatBreedingCatch(2, true);
  EXPECT_EQ(r.text("nest-breeding-float-0"), "-5s");
  EXPECT_EQ(r.text("nest-breeding-float-1"), "-2s -40%");
  EXPECT_EQ(r.dom.inlineStyle("nest-breeding-float-0", "--nest-float-lane"), "-10px");
  r.dom.userEvent("nest-breeding-float-0", DomEvent{.type = "animationend"});
  EXPECT_FALSE(r.dom.exists("nest-breeding-float-0"));
  r.window->floatBreedingCatch(1, false);  // the next lane
  r.window->floatBreedingCatch(3, false);  // lane 0 is free again
  EXPECT_EQ(r.text("nest-breeding-float-2"), "-1s");
  EXPECT_EQ(r.text("nest-breeding-float-0"), "-3s");
  r.window->floatBreedingCatch(4, false);  // every lane busy: the oldest (lane 1) goes
  EXPECT_EQ(r.text("nest-breeding-float-1"), "-4s");
  EXPECT_EQ(r.dom.queryIds(".nest-breeding-float").size(), 3u);
  r.timers.advance(NestShopWindow::kFloatMaxMs);
  EXPECT_TRUE(r.dom.queryIds(".nest-breeding-float").empty());
}

}  // namespace
}  // namespace qwib
