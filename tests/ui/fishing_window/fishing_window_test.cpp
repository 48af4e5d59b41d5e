// The fishing window over a fake page: the drag-deferred redraw, the collection's variants,
// undiscovered species, the virtualised grid, parts kept while unchanged, the shop's shiny
// baits, forged clicks, and the two buff windows.
#include "game/ui/fishing_window/fishing_window.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/browser/browser.h"
#include "game/browser/fake/fake_dom.h"
#include "game/browser/fake/fake_text_forms.h"
#include "game/browser/fake/fake_timers.h"
#include "game/browser/fake/fake_windows.h"
#include "game/data/fish_ids.h"
#include "game/fishing/aquarium_rules.h"
#include "game/fishing/fishing_state.h"
#include "game/fishing/tackle_catalogue.h"
#include "game/fishing/tackle_rules.h"
#include "game/ui/fishing_window/fishing_window_host.h"

namespace qwib {
namespace {

struct FakeFishingWindowHost final : FishingWindowHost {
  struct Holdings final : FishHoldings {
    std::map<std::string, double, std::less<>>* counts = nullptr;
    double currencyAmount(std::string_view) const override { return 0; }
    double fishCount(std::string_view species) const override {
      double n = 0;
      for (const auto& [id, c] : *counts)
        if (id == species || id == std::string(species) + std::string(SHINY_SUFFIX)) n += c;
      return n;
    }
  };
  FishingState fishingState;
  FishingWindowFacts factsValue;
  std::map<std::string, double, std::less<>> counts;
  std::set<std::string, std::less<>> found, foundShiny, lockedIds;
  FishPoolSource pool;
  Holdings holdingsValue;
  bool mobile = false;
  double scroll = 0;
  std::vector<std::string> calls;
  FishBuffResult eatAnswer = FishBuffResult::Activated;
  FishBuffResult replaceAnswer = FishBuffResult::Activated;
  std::vector<FishingWindowBuff> buffs;

  FakeFishingWindowHost() { holdingsValue.counts = &counts; }
  FishingState* fishing() override { return &fishingState; }
  FishingWindowFacts facts() override { return factsValue; }
  double entryCount(std::string_view id) override {
    auto it = counts.find(id);
    return it == counts.end() ? 0 : it->second;
  }
  bool discovered(std::string_view id, bool shiny) override {
    return shiny ? foundShiny.count(id) > 0 : found.count(id) > 0;
  }
  bool locked(std::string_view id) override { return lockedIds.count(id) > 0; }
  bool housed(std::string_view, bool) override { return false; }
  std::string lastPlayerShinyId() override { return ""; }
  double personalBestKg(std::string_view) override { return 0; }
  const FishHoldings& holdings() override { return holdingsValue; }
  std::vector<std::string> sunflowerUpgradesPricedIn(std::string_view) override { return {}; }
  void toggleLock(std::string_view id) override { calls.push_back("lock " + std::string(id)); }
  FishBuffResult eatFish(std::string_view id, bool confirmed) override {
    calls.push_back("eat " + std::string(id) + (confirmed ? " confirmed" : ""));
    return eatAnswer;
  }
  FishBuffResult replaceBuff(int slot, std::string_view id, bool confirmed) override {
    calls.push_back("replace " + std::to_string(slot) + " " + std::string(id) + (confirmed ? " confirmed" : ""));
    return replaceAnswer;
  }
  std::vector<FishingWindowBuff> activeBuffs() override { return buffs; }
  std::string shinyBuffDurationText() override { return "24h"; }
  bool selling = false;
  bool sellingUnlocked() override { return selling; }
  double sellValue(std::string_view) override { return 7; }
  void sellFish(std::string_view id, double n) override { calls.push_back("sell " + std::string(id) + " " + std::to_string(static_cast<int>(n))); }
  void sellSafeFish() override { calls.push_back("safe sell"); }
  double safeSellTotal() override { return 70; }
  void rodClick(std::string_view id) override { calls.push_back("rod " + std::string(id)); }
  FishingPurchaseOutcome buyTackle(std::string_view id, double q) override {
    calls.push_back("buy " + std::string(id) + " " + std::to_string(static_cast<int>(q)));
    return {};
  }
  void toggleTackleEquip(std::string_view id) override { calls.push_back("equip " + std::string(id)); }
  void applyFishingEquipment(const std::optional<std::string>& rod, const std::optional<std::string>& bait,
                             const std::string& hook, const std::string& lure) override {
    calls.push_back("apply " + rod.value_or("?") + " " + bait.value_or("?") + " " + hook + " " + lure);
  }
  void setNextRodPinned(std::string_view id, bool pinned) override {
    calls.push_back(std::string(pinned ? "pin " : "unpin ") + std::string(id));
  }
  FishPoolSource poolSource() override { return pool; }
  double savedScroll() override { return scroll; }
  void saveScroll(double top) override { scroll = top; }
  bool catchPopupHidden() override { return false; }
  void setCatchPopupHidden(bool) override {}
  std::string formatNum(double v) override { return std::to_string(static_cast<long long>(v)); }
  bool usesMobileLayout() override { return mobile; }
  void clickSound() override {}
  double windowOpacity(std::string_view) override { return 1; }
  void setWindowOpacity(std::string_view, double) override {}
  void bringToFront(std::string_view) override {}
  void floatAtPointer(std::string_view, std::string_view) override {}
  void onOpenChanged(bool) override {}
};

struct FishingWindowRig {
  FakeDom dom;
  FakeTimers timers;
  FakeWindows windows;
  FakeTextForms forms;
  Browser browser;
  FakeFishingWindowHost host;
  std::unique_ptr<FishingWindow> window;

  FishingWindowRig() {
    dom.appendHtml(dom.body(), "<div id=\"game-area\"></div>");
    browser.dom = &dom;
    browser.timers = &timers;
    browser.windows = &windows;
    browser.textForms = &forms;
    window = std::make_unique<FishingWindow>(browser, host);
  }
  FakeDom::Node* part(std::string_view id) { return dom.find(id); }
  std::string html(std::string_view id) { return part(id) ? FakeDom::serialize(*part(id)) : ""; }
  // The tiles on screen, as "id/variant".
  std::vector<std::string> tilesShown() {
    std::vector<std::string> out;
    collect(*part(FishingWindow::kGridInnerId), out);
    return out;
  }
  void collect(FakeDom::Node& node, std::vector<std::string>& out) {
    for (FakeDom::Node* child : node.elementChildren()) {
      if (child->attribute("data-action") == "fishing-tile")
        out.push_back(*child->attribute("data-id") + "/" + *child->attribute("data-variant"));
      else
        collect(*child, out);
    }
  }
  FakeDom::Node* tile(std::string_view id, std::string_view variant) {
    return FakeDom::findFirst(*part(FishingWindow::kGridInnerId), [&](FakeDom::Node& n) {
      return n.attribute("data-id") == std::string(id) && n.attribute("data-variant") == std::string(variant);
    });
  }
  // A button the page never wrote: what a forged click carries.
  void forgedClick(const std::string& attributes) {
    dom.appendHtml(*part(FishingWindow::kBodyId), "<button id=\"forged\" " + attributes + "></button>");
    DomEvent e;
    e.type = "click";
    dom.dispatch(*part("forged"), e);
    dom.removeElement("forged");
  }
  void click(FakeDom::Node* node) {
    ASSERT_NE(node, nullptr);
    DomEvent e;
    e.type = "click";
    dom.dispatch(*node, e);
  }
  FakeDom::Node* action(std::string_view root, std::string_view name) {
    FakeDom::Node* top = part(root);
    return top ? FakeDom::findFirst(*top, [&](FakeDom::Node& n) { return n.attribute("data-action") == std::string(name); })
               : nullptr;
  }
  void openTab(std::string_view tab) {
    click(FakeDom::findFirst(*part(FishingWindow::kTabsId),
                             [&](FakeDom::Node& n) { return n.attribute("data-tab") == std::string(tab); }));
  }
};

const FishSpecies& firstSpecies(bool expedition) {
  for (const FishSpecies& s : FISH_CATALOGUE)
    if (s.isExpedition() == expedition) return s;
  return FISH_CATALOGUE[0];
}

TEST(FishingWindow, ADragDefersTheRedrawToItsEnd) {
  FishingWindowRig rig;
  const std::string a = FISH_CATALOGUE[0].id;
  rig.host.counts[a] = 1;
  rig.host.found.insert(a);
  rig.window->open();
  ASSERT_EQ(rig.tilesShown(), std::vector<std::string>{a + "/normal"});

  DomEvent down;
  down.type = "mousedown";
  rig.dom.dispatch(*rig.part(FishingWindow::kHeaderId), down);
  const std::string b = FISH_CATALOGUE[1].id;
  rig.host.counts[b] = 2;
  rig.host.found.insert(b);
  rig.window->requestRefresh();
  rig.timers.runFrame();
  EXPECT_TRUE(rig.window->refreshDeferred());
  EXPECT_EQ(rig.tilesShown().size(), 1u);

  DomEvent up;
  up.type = "mouseup";
  rig.dom.dispatch(rig.dom.body(), up);
  EXPECT_FALSE(rig.window->refreshDeferred());
  EXPECT_EQ(rig.tilesShown().size(), 2u);
}

TEST(FishingWindow, APressedPointerDefersTheRedrawUntilRelease) {
  FishingWindowRig rig;
  rig.window->open();
  DomEvent down;
  down.type = "pointerdown";
  rig.dom.dispatch(*rig.part(FishingWindow::kGridInnerId), down);
  rig.host.counts[FISH_CATALOGUE[0].id] = 1;
  rig.window->refresh();
  EXPECT_TRUE(rig.tilesShown().empty());
  DomEvent up;
  up.type = "pointerup";
  rig.dom.dispatch(rig.dom.body(), up);
  EXPECT_EQ(rig.tilesShown().size(), 1u);
}

TEST(FishingWindowCollection, BothVariantsShowShinyFirst) {
  FishingWindowRig rig;
  const FishSpecies& high = FISH_CATALOGUE[FISH_SPECIES_COUNT - 1];
  const FishSpecies& low = FISH_CATALOGUE[0];
  for (const FishSpecies* s : {&low, &high}) {
    rig.host.counts[s->id] = 3;
    rig.host.found.insert(s->id);
  }
  rig.host.counts[std::string(low.id) + std::string(SHINY_SUFFIX)] = 1;
  rig.host.foundShiny.insert(low.id);
  rig.window->open();
  const std::vector<std::string> shown = rig.tilesShown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], std::string(low.id) + "/shiny");
  EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string(low.id) + "/normal"), 1);
  // The shiny tile wears its tint; the normal one does not.
  const std::string shinyTile = FakeDom::serialize(*rig.tile(low.id, "shiny"));
  EXPECT_NE(shinyTile.find("hue-rotate(" + std::to_string(aquariumShinyTintHue(low.id)) + "deg) saturate(1.28)"),
            std::string::npos);
  EXPECT_EQ(FakeDom::serialize(*rig.tile(low.id, "normal")).find("hue-rotate"), std::string::npos);
}

// The page serves the sprites under assets/: a bare catalogue path is a broken image.
TEST(FishingWindowFishdex, TheIconsAreAddressedUnderTheAssets) {
  FishingWindowRig rig;
  const FishSpecies& met = FISH_CATALOGUE[0];
  const FishSpecies& unmet = FISH_CATALOGUE[1];
  rig.host.pool = [&](const FishingSetup&) {
    return std::optional<std::vector<FishPoolWeight>>({{&met, 60}, {&unmet, 40}});
  };
  rig.host.found.insert(met.id);
  rig.window->open();
  rig.openTab("fishdex");
  const auto iconOf = [](FakeDom::Node* node) -> std::string {
    if (!node) return "(none)";
    FakeDom::Node* img = FakeDom::findFirst(*node, [](FakeDom::Node& n) { return n.tag == "img"; });
    return img ? img->attribute("src").value_or("(no src)") : "(no img)";
  };
  EXPECT_EQ(iconOf(rig.tile(met.id, "normal")), std::string("assets/") + met.icon);
  EXPECT_EQ(iconOf(rig.tile(unmet.id, "normal")), "assets/fishing/unknown.png");
  rig.click(rig.tile(met.id, "normal"));
  EXPECT_EQ(iconOf(rig.part(FishingWindow::kDetailsId)), std::string("assets/") + met.icon);
}

TEST(FishingWindowFishdex, AnUndiscoveredSpeciesShowsTheQuestionMarkAndItsChance) {
  FishingWindowRig rig;
  const FishSpecies& bridge = firstSpecies(false);
  const FishSpecies& expedition = firstSpecies(true);
  rig.host.pool = [&](const FishingSetup&) {
    return std::optional<std::vector<FishPoolWeight>>({{&bridge, 3}, {&expedition, 1.25}, {&FISH_CATALOGUE[2], 95.75}});
  };
  rig.host.found.insert(expedition.id);
  rig.window->open();
  rig.openTab("fishdex");
  const std::string tile = FakeDom::serialize(*rig.tile(bridge.id, "normal"));
  EXPECT_NE(tile.find("fishing/unknown.png"), std::string::npos);
  EXPECT_NE(tile.find(">???<"), std::string::npos);
  EXPECT_NE(tile.find(">3.0%<"), std::string::npos);
  EXPECT_EQ(tile.find(bridge.icon), std::string::npos);
  // 1.25 % of the pool: an expedition species reads as odds.
  EXPECT_NE(FakeDom::serialize(*rig.tile(expedition.id, "normal")).find(">1/80<"), std::string::npos);
  // Species outside the pool are drawn dashed, with "-".
  const FakeDom::Node* absent = rig.tile(FISH_CATALOGUE[3].id, "normal");
  if (absent) {
    EXPECT_NE(absent->attribute("class")->find("is-uncatchable"), std::string::npos);
    EXPECT_NE(FakeDom::serialize(*absent).find(">-<"), std::string::npos);
  }
}

TEST(FishingWindowFishdex, AShinyEntryShowsItsSpeciesWithTheShinyNote) {
  FishingWindowRig rig;
  const FishSpecies& s = FISH_CATALOGUE[40];
  rig.host.found.insert(s.id);
  rig.host.foundShiny.insert(s.id);
  rig.window->openFishdexEntry(s.id, "shiny");
  const std::string details = rig.html(FishingWindow::kDetailsId);
  EXPECT_NE(details.find("data-id=\"" + std::string(s.id) + "\""), std::string::npos);
  EXPECT_NE(details.find("fishdex-chance__note"), std::string::npos);
  EXPECT_NE(details.find("hue-rotate"), std::string::npos);
}

TEST(FishingWindowFishdex, WithoutAPoolNothingReadsAsUncatchable) {
  FishingWindowRig rig;
  rig.window->open();
  rig.openTab("fishdex");
  const FakeDom::Node* first = rig.tile(rig.tilesShown().front().substr(0, rig.tilesShown().front().find('/')), "normal");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->attribute("class")->find("is-uncatchable"), std::string::npos);
  EXPECT_NE(FakeDom::serialize(*first).find(">-<"), std::string::npos);
}

TEST(FishingWindowFishdex, TheAdviceAppliesTheBestSetup) {
  FishingWindowRig rig;
  const FishSpecies& target = firstSpecies(false);
  rig.host.fishingState.unlockedHooks = {"hook_a"};
  rig.host.pool = [&](const FishingSetup& s) {
    const double w = s.hookId == "hook_a" ? 4 : 1;
    return std::optional<std::vector<FishPoolWeight>>({{&target, w}, {&FISH_CATALOGUE[FISH_SPECIES_COUNT - 1], 8 - w}});
  };
  rig.window->openFishdexEntry(target.id, "normal");
  ASSERT_NE(rig.action(FishingWindow::kDetailsId, "fishing-use-best"), nullptr);
  // A forged species is not the one on show.
  rig.forgedClick("data-action=\"fishing-use-best\" data-id=\"" + std::string(FISH_CATALOGUE[7].id) + "\"");
  EXPECT_TRUE(rig.host.calls.empty());
  rig.click(rig.action(FishingWindow::kDetailsId, "fishing-use-best"));
  rig.click(rig.action(FishingWindow::kDetailsId, "fishing-use-strategy"));
  EXPECT_EQ(rig.host.calls, (std::vector<std::string>{"apply rod_simple  hook_a lure_basic", "apply ? ? hook_a lure_basic"}));
}

TEST(FishingWindowFishdex, WithNoHookNorLureTheAdviceNamesNoStrategy) {
  // Nothing to choose between: no line of dashes and no button that would change nothing.
  FishingWindowRig rig;
  const FishSpecies& target = firstSpecies(false);
  rig.host.fishingState.unlockedHooks.clear();
  rig.host.fishingState.unlockedLures.clear();
  rig.host.fishingState.equippedLureId.clear();
  rig.host.pool = [&](const FishingSetup&) {
    return std::optional<std::vector<FishPoolWeight>>({{&target, 1}, {&FISH_CATALOGUE[FISH_SPECIES_COUNT - 1], 3}});
  };
  rig.window->openFishdexEntry(target.id, "normal");
  const std::string details = rig.html(FishingWindow::kDetailsId);
  ASSERT_NE(rig.action(FishingWindow::kDetailsId, "fishing-use-best"), nullptr) << details;
  EXPECT_EQ(rig.action(FishingWindow::kDetailsId, "fishing-use-strategy"), nullptr);
  EXPECT_EQ(details.find("BEST STRATEGY"), std::string::npos) << details;
  EXPECT_NE(details.find("<li>Simple</li>"), std::string::npos) << "the rod is still recommended";
}

TEST(FishingWindowCollection, SellingWaitsForTheFishSeeds) {
  FishingWindowRig rig;
  const std::string id = FISH_CATALOGUE[0].id;
  rig.host.counts[id] = 4;
  rig.window->open();
  FakeDom::Node* sellAll = rig.action(FishingWindow::kDetailsId, "fishing-sell-all");
  ASSERT_NE(sellAll, nullptr);
  EXPECT_TRUE(sellAll->attribute("disabled"));
  EXPECT_EQ(rig.action(FishingWindow::kDetailsId, "fishing-safe-sell"), nullptr);
  rig.click(sellAll);
  EXPECT_TRUE(rig.host.calls.empty());
  rig.host.selling = true;
  rig.window->refresh();
  rig.click(rig.action(FishingWindow::kDetailsId, "fishing-sell-all"));
  rig.click(rig.action(FishingWindow::kDetailsId, "fishing-sell-one"));
  rig.click(rig.action(FishingWindow::kDetailsId, "fishing-safe-sell"));
  EXPECT_EQ(rig.host.calls, (std::vector<std::string>{"sell " + id + " 4", "sell " + id + " 1", "safe sell"}));
}

TEST(FishingWindowGrid, OnlyTheVisibleRowsAndTwoMoreAreBuilt) {
  FishingWindowRig rig;
  // 5 columns of 86 px, 5 rows of 91 px in view.
  rig.dom.setBoundingClientRect(FishingWindow::kGridId, {0, 0, 430, 455});
  rig.host.scroll = 10 * 91;
  rig.window->open();
  rig.openTab("fishdex");
  const int rows = static_cast<int>((FISH_SPECIES_COUNT + 4) / 5);
  // Rows 8 .. 16: two above the first visible row, five visible, two below.
  EXPECT_EQ(rig.tilesShown().size(), 9u * 5);
  const FakeDom::Node* top = FakeDom::findFirst(*rig.part(FishingWindow::kGridInnerId),
                                                [](FakeDom::Node& n) { return n.attribute("data-spacer") == "top"; });
  const FakeDom::Node* bottom = FakeDom::findFirst(*rig.part(FishingWindow::kGridInnerId),
                                                   [](FakeDom::Node& n) { return n.attribute("data-spacer") == "bottom"; });
  ASSERT_NE(top, nullptr);
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(top->attribute("style"), "height:" + std::to_string(8 * 91) + "px");
  EXPECT_EQ(bottom->attribute("style"), "height:" + std::to_string((rows - 17) * 91) + "px");

  // A scroll moves the built rows.
  rig.dom.setScrollTop(FishingWindow::kGridId, 0);
  DomEvent scroll;
  scroll.type = "scroll";
  rig.dom.dispatch(*rig.part(FishingWindow::kGridId), scroll);
  EXPECT_EQ(rig.tilesShown().size(), 7u * 5);
  EXPECT_EQ(rig.host.scroll, 0);
}

TEST(FishingWindowGrid, TheMobileLayoutBuildsEveryTile) {
  FishingWindowRig rig;
  rig.host.mobile = true;
  rig.window->open();
  EXPECT_EQ(rig.dom.find(FishingWindow::kWindowId)->parent, &rig.dom.body());
  rig.openTab("fishdex");
  EXPECT_EQ(rig.tilesShown().size(), FISH_SPECIES_COUNT);
}

TEST(FishingWindow, UnchangedPartsKeepTheirNodes) {
  FishingWindowRig rig;
  rig.host.counts[FISH_CATALOGUE[0].id] = 1;
  rig.window->open();
  FakeDom::Node* toolbar = rig.part(FishingWindow::kToolbarId)->elementChildren().front();
  FakeDom::Node* search = rig.part(FishingWindow::kSearchId);
  FakeDom::Node* tile = rig.tile(FISH_CATALOGUE[0].id, "normal");
  FakeDom::Node* tabs = rig.part(FishingWindow::kTabsId)->elementChildren().front();
  rig.window->refresh();
  EXPECT_EQ(rig.tile(FISH_CATALOGUE[0].id, "normal"), tile);
  // A count change rewrites the grid; the toolbar, the search box and the tabs stay.
  rig.host.counts[FISH_CATALOGUE[1].id] = 1;
  rig.window->refresh();
  EXPECT_EQ(rig.tilesShown().size(), 2u);
  EXPECT_EQ(rig.part(FishingWindow::kToolbarId)->elementChildren().front(), toolbar);
  EXPECT_EQ(rig.part(FishingWindow::kSearchId), search);
  EXPECT_EQ(rig.part(FishingWindow::kTabsId)->elementChildren().front(), tabs);
}

TEST(FishingWindow, ForgedClicksChangeNothing) {
  FishingWindowRig rig;
  const std::string held = FISH_CATALOGUE[0].id;
  rig.host.counts[held] = 1;
  rig.window->open();
  const std::string before = rig.html(FishingWindow::kBodyId);
  rig.forgedClick("data-action=\"fishing-eat\" data-id=\"" + std::string(FISH_CATALOGUE[5].id) + "\" data-variant=\"normal\"");
  rig.forgedClick("data-action=\"fishing-eat\" data-id=\"" + held + "\" data-variant=\"shiny\"");
  rig.forgedClick("data-action=\"fishing-eat\" data-id=\"" + held + "__shiny\" data-variant=\"normal\"");
  rig.forgedClick("data-action=\"fishing-tile\" data-id=\"no_such_fish\" data-variant=\"normal\"");
  rig.forgedClick("data-action=\"fishing-tile\" data-id=\"" + held + "\" data-variant=\"gold\"");
  EXPECT_TRUE(rig.host.calls.empty());
  EXPECT_EQ(rig.html(FishingWindow::kBodyId), before);
  rig.window->openEquipment("rods");
  // Acting on a rod needs it selected; an unlisted bait is no bait.
  rig.forgedClick("data-action=\"fishing-rod-act\" data-id=\"" + std::string(ROD_CATALOGUE[5].id) + "\"");
  rig.forgedClick("data-action=\"fishing-pin\" data-id=\"" + std::string(ROD_CATALOGUE[7].id) + "\"");
  rig.window->openEquipment("bait");
  rig.forgedClick("data-action=\"fishing-buy\" data-id=\"shiny_bait_coastal\"");
  rig.forgedClick("data-action=\"fishing-buy\" data-id=\"hook_missing\"");
  rig.forgedClick("data-action=\"fishing-buff-replace\" data-slot=\"0\"");
  EXPECT_TRUE(rig.host.calls.empty());
}

TEST(FishingWindowRods, TheGridMarksEachRodAndTheButtonsGoThroughTheRules) {
  FishingWindowRig rig;
  rig.host.factsValue.evolutionCount = 30;
  const RodDefinition* next = getNextRodUnlockTarget(rig.host.fishingState.ownedRods);
  ASSERT_NE(next, nullptr);
  for (const FishPrice& p : next->price()) rig.host.counts[p.fishId] = p.count;
  rig.window->openEquipment("rods");
  const std::vector<FakeDom::Node*> tiles = rig.part(FishingWindow::kEquipGridId)->elementChildren();
  ASSERT_EQ(tiles.size(), ROD_COUNT);
  const auto cls = [&](std::string_view id) {
    for (FakeDom::Node* t : tiles)
      if (t->attribute("data-id") == std::string(id)) return *t->attribute("class");
    return std::string();
  };
  EXPECT_NE(cls("rod_simple").find("is-equipped"), std::string::npos);
  EXPECT_NE(cls(next->id).find("is-affordable"), std::string::npos);
  EXPECT_NE(cls(ROD_CATALOGUE[ROD_COUNT - 1].id).find("is-locked"), std::string::npos);

  // Only the selected rod acts; the pin toggles the next rod's tracker.
  rig.click(FakeDom::findFirst(*rig.part(FishingWindow::kEquipGridId),
                               [&](FakeDom::Node& n) { return n.attribute("data-id") == std::string(next->id); }));
  EXPECT_EQ(rig.window->selectedRodId(), next->id);
  ASSERT_NE(rig.action(FishingWindow::kEquipDetailsId, "fishing-rod-act"), nullptr);
  EXPECT_FALSE(rig.action(FishingWindow::kEquipDetailsId, "fishing-rod-act")->attribute("disabled"));
  rig.click(rig.action(FishingWindow::kEquipDetailsId, "fishing-rod-act"));
  rig.click(rig.action(FishingWindow::kEquipBarId, "fishing-pin"));
  EXPECT_EQ(rig.host.calls, (std::vector<std::string>{"rod " + std::string(next->id), "unpin " + std::string(next->id)}));
}

TEST(FishingWindowTackle, ShinyBaitsWaitForTheMarket) {
  FishingWindowRig rig;
  rig.window->openEquipment("bait");
  const auto shinies = [&] {
    const std::vector<const TackleDefinition*> items = rig.window->tackleItems();
    return std::count_if(items.begin(), items.end(), [](const TackleDefinition* t) { return t->shiny; });
  };
  EXPECT_EQ(shinies(), 0);
  EXPECT_EQ(rig.html(FishingWindow::kEquipGridId).find("shiny_bait_"), std::string::npos);
  // A shiny bait is not preselected before the market either.
  rig.window->openBaitShop("shiny_bait_coastal");
  EXPECT_NE(rig.window->selectedBaitId(), "shiny_bait_coastal");
  rig.host.factsValue.fishMarketUnlocked = true;
  rig.window->openBaitShop("shiny_bait_coastal");
  EXPECT_GT(shinies(), 0);
  EXPECT_EQ(rig.window->selectedBaitId(), "shiny_bait_coastal");
  EXPECT_NE(rig.html(FishingWindow::kEquipGridId).find("data-id=\"shiny_bait_coastal\""), std::string::npos);
}

TEST(FishingWindowTackle, TheQuantityCyclesAndTheBuyTakesIt) {
  FishingWindowRig rig;
  rig.host.factsValue.evolutionCount = 5;
  rig.window->openBaitShop("bait_coastal_chum");
  for (int i = 0; i < 2; ++i) rig.click(rig.action(FishingWindow::kEquipDetailsId, "fishing-quantity"));
  rig.click(rig.action(FishingWindow::kEquipDetailsId, "fishing-buy"));
  for (int i = 0; i < 4; ++i) rig.click(rig.action(FishingWindow::kEquipDetailsId, "fishing-quantity"));
  rig.click(rig.action(FishingWindow::kEquipDetailsId, "fishing-buy"));
  EXPECT_EQ(rig.host.calls, (std::vector<std::string>{"buy bait_coastal_chum 100", "buy bait_coastal_chum 1"}));
}

TEST(FishingWindowBuffs, FullSlotsAskForTheSlotAndAShinyAsksFirst) {
  FishingWindowRig rig;
  const std::string id = std::string(FISH_CATALOGUE[0].id) + std::string(SHINY_SUFFIX);
  rig.host.counts[id] = 1;
  rig.host.foundShiny.insert(FISH_CATALOGUE[0].id);
  rig.host.buffs = {{"a", "A", "POPCORN", 1.05, false, ""}, {"b", "B", "SEEDS", 1.1, true, "2h 05m"}};
  rig.host.eatAnswer = FishBuffResult::NeedsReplacement;
  rig.host.replaceAnswer = FishBuffResult::NeedsConfirmation;
  rig.window->open();
  rig.click(rig.action(FishingWindow::kDetailsId, "fishing-eat"));
  ASSERT_TRUE(rig.dom.exists(FishingWindow::kBuffSelectionId));
  EXPECT_NE(rig.html(FishingWindow::kBuffSelectionId).find("+10%"), std::string::npos);
  rig.click(FakeDom::findFirst(*rig.part(FishingWindow::kBuffSelectionId),
                               [](FakeDom::Node& n) { return n.attribute("data-slot") == "1"; }));
  EXPECT_FALSE(rig.dom.exists(FishingWindow::kBuffSelectionId));
  ASSERT_TRUE(rig.dom.exists(FishingWindow::kShinyConfirmId));
  rig.host.replaceAnswer = FishBuffResult::Activated;
  rig.click(rig.action(FishingWindow::kShinyConfirmId, "fishing-buff-shiny-use"));
  EXPECT_FALSE(rig.dom.exists(FishingWindow::kShinyConfirmId));
  EXPECT_EQ(rig.host.calls, (std::vector<std::string>{"eat " + id, "replace 1 " + id, "replace 1 " + id + " confirmed"}));
}

TEST(FishingWindowSearch, AccentsAndSeparatorsFindTheSpecies) {
  FishingWindowRig rig;
  const FishSpecies& s = FISH_CATALOGUE[0];
  rig.window->open();
  rig.openTab("fishdex");
  // The species' id with "_" typed as "-" and with an accent on its first vowel.
  std::string query = s.id;
  std::replace(query.begin(), query.end(), '_', '-');
  const size_t vowel = query.find_first_of("aeiou");
  ASSERT_NE(vowel, std::string::npos);
  const char* accented[] = {"\xC3\xA1", "\xC3\xA9", "\xC3\xAD", "\xC3\xB3", "\xC3\xBA"};
  query.replace(vowel, 1, accented[std::string("aeiou").find(query[vowel])]);
  rig.window->setSearch(query);
  const std::vector<std::string> shown = rig.tilesShown();
  EXPECT_NE(std::find(shown.begin(), shown.end(), std::string(s.id) + "/normal"), shown.end());
  EXPECT_LT(shown.size(), FISH_SPECIES_COUNT);
  rig.window->setSearch("zzqx no such fish");
  EXPECT_TRUE(rig.tilesShown().empty());
}

}  // namespace
}  // namespace qwib
