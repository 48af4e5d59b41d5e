// The mine treasure room's stations: the plain tree and the map's seats, which cards
// show and can be bought, their status lines and colours, the abyssal tooltip, the
// clicks (on release, not after a drag; hidden and locked cards refused), and their
// drawing by the field's renderer in the "mine" view with the free-choice caption.
#include "game/field/mine_stations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/browser/canvas2d.h"
#include "game/browser/fake/fake_canvas_backend.h"
#include "game/economy/upgrades/sunflower_upgrade_catalogue.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "game/field/station_renderer.h"
#include "game/render/mine_station_renderer.h"

namespace qwib {
namespace {

// A mine over plain maps; the shop's unlock rule is the real one over the same levels.
struct MineRig {
  // The transparent comparison lets the maps be searched with a string_view without making a
  // string first.
  std::map<std::string, double, std::less<>> levels;
  double area = 0, evolution = 0, crowReqwibs = 0;
  Decimal brute = 0, gold = 0;
  double now = 0;
  std::vector<std::string> bought, refusals;
  std::map<std::string, Vec2, std::less<>> seats;

  // The shop manager's side of the rig. It reads and writes the same fields as the station
  // callbacks below, so a purchase through the manager is seen by the stations at once. The shop
  // level setters do nothing because these tests work with sunflower levels.
  struct Host : UpgradeHost {
    MineRig* rig;
    explicit Host(MineRig* r) : rig(r) {}
    std::optional<double> storedShopLevel(std::string_view) const override { return std::nullopt; }
    void setShopLevel(std::string_view, double) override {}
    // An id that was never stored answers nullopt, not level 0; the station callback in host()
    // turns the same absence into 0.
    std::optional<double> storedSunflowerLevel(std::string_view id) const override {
      auto it = rig->levels.find(id);
      return it == rig->levels.end() ? std::nullopt : std::optional<double>(it->second);
    }
    void setSunflowerLevel(std::string_view id, double level) override { rig->levels[std::string(id)] = level; }
    double echoUpgradeLevelVersion() const override { return 1; }
    void setEchoUpgradeLevelVersion(double) override {}
    Decimal currency(std::string_view key) const override { return key == "bruteOre" ? rig->brute : Decimal(0); }
    void setCurrency(std::string_view key, const Decimal& v) override {
      if (key == "bruteOre") rig->brute = v;
    }
    // Gold ore is kept as an item and brute ore as a currency, so each price is paid through a
    // different pair of methods.
    double itemCount(std::string_view c) const override { return c == "gold_ore" ? rig->gold.toNumber() : 0; }
    bool consumeItem(std::string_view c, double n) override {
      // All or nothing: the stock is compared before anything is taken, so a refused payment
      // leaves the gold as it was.
      if (c != "gold_ore" || rig->gold < Decimal(n)) return false;
      rig->gold = rig->gold - Decimal(n);
      return true;
    }
    double evolutionCount() const override { return rig->evolution; }
    double mineHighestArea() const override { return rig->area; }
  } upgradeHost{this};
  // The order of the members matters: the manager needs the host above it, and the stations'
  // callbacks need the manager and the maps.
  UpgradeManager upgrades{upgradeHost};
  MineStations stations{host()};

  // Builds the callbacks through which the stations see the rig. They capture its address and read
  // the fields when called, so a test can change area, ore or levels at any time without wiring
  // the stations again.
  MineStationHost host() {
    MineStationHost h;
    h.level = [this](std::string_view id) {
      auto it = levels.find(id);
      return it == levels.end() ? 0.0 : it->second;
    };
    // This is the shop's own rule alone. The stations can still refuse a card it accepts, as they
    // do for Deep Reqwib below eight crow reqwibs.
    h.managerUnlocked = [this](std::string_view id) { return upgrades.isSunflowerUpgradeUnlocked(id); };
    h.highestArea = [this] { return area; };
    h.evolution = [this] { return evolution; };
    h.crowReqwibs = [this] { return crowReqwibs; };
    h.price = [this](std::string_view id) {
      // Needs an id from the catalogue, since the row found is dereferenced at once.
      const SunflowerPrice p = upgrades.sunflowerPrice(*findSunflowerUpgrade(id));
      return std::pair<Decimal, std::string>{p.cost, p.currency};
    };
    // Any currency other than gold ore is answered with the brute ore held.
    h.held = [this](std::string_view c) { return c == "gold_ore" ? gold : brute; };
    h.text = [](std::string_view key) {
      static const std::map<std::string, std::string, std::less<>> kTexts = {
          {"ui.owned", "OWNED"},
          {"ui.locked", "LOCKED"},
          {"currencies.bruteOre", "Brute Ore"},
          {"misc.goldOreName", "Gold Ore"},
          {"misc.mineTreasureFree", "FREE"},
          {"misc.mineStationGiant", "GIANT {area}"},
          {"misc.mineStationCrowReqwibs", "CROW REQWIB {count}"},
          {"misc.mineAbyssalNextStep", "Next level: +{percent}%"},
          {"misc.mineAbyssalDoubling", "{bar} {done}/10"},
          {"sunflowerUpgrades.d_mine_precise_peck.name", "Precise Peck"},
          {"sunflowerUpgrades.d_mine_work_perch.name", "Crow Reqwib"},
          {"sunflowerUpgrades.d_mine_abyssal_treasure.name", "Abyssal Treasure"},
          {"sunflowerUpgrades.d_mine_abyssal_forge.name", "Abyssal Forge"},
      };
      auto it = kTexts.find(key);
      // A key without a text comes back as itself, so an unexpected lookup shows up in the
      // compared status line.
      return it == kTexts.end() ? std::string(key) : it->second;
    };
    h.formatAmount = [](const Decimal& d) { return d.toString(); };
    h.purchase = [this](std::string_view id) {
      const bool ok = upgrades.purchaseSunflowerUpgrade(id);
      // Only purchases that went through are recorded, so an empty list means nothing was sold.
      if (ok) bought.emplace_back(id);
      return ok;
    };
    h.refuse = [this](const std::string& reason) { refusals.push_back(reason); };
    h.nowMs = [this] { return now; };
    // No seat in the map means nullopt, and the card then keeps its place in the plain tree.
    h.seat = [this](std::string_view id) -> std::optional<Vec2> {
      auto it = seats.find(id);
      return it == seats.end() ? std::nullopt : std::optional<Vec2>(it->second);
    };
    return h;
  }
  // Sets the levels directly, past prices and unlock rules, so a test can also build states that
  // play would not reach, such as a child without its parent.
  void own(std::initializer_list<const char*> ids) {
    for (const char* id : ids) levels[id] = 1;
  }
  Vec2 centreOf(std::string_view id) {
    const UpgradeStation* s = stations.find(id);
    // An id without a station gives (-1, -1) instead of failing.
    return s ? Vec2{s->centreX(), s->centreY()} : Vec2{-1, -1};
  }
  // Press and release on a card's centre.
  bool click(std::string_view id, bool dragged = false) {
    const Vec2 c = centreOf(id);
    // The result of the press is not needed: if no card took it, the release answers false.
    stations.press(c.x, c.y);
    return stations.release(dragged);
  }
};

TEST(MineStations, ThePlainTreeHangsDownFromTheRootAndTheMapsSeatsWin) {
  const std::vector<UpgradeStation> list = MineStations::layout(nullptr);
  // The expected number is counted from the catalogue, so a new mine row needs a card but no
  // change here.
  size_t mineRows = 0;
  for (const SunflowerUpgradeRow& row : sunflowerUpgradeRows())
    if (std::string_view(row.id).starts_with("d_mine_")) ++mineRows;
  ASSERT_EQ(list.size(), mineRows);
  ASSERT_EQ(list.front().id, "d_mine_work_perch");
  // The map points into list, which therefore must not change while the map is in use.
  std::map<std::string, const UpgradeStation*> byId;
  for (const UpgradeStation& s : list) byId[s.id] = &s;
  for (const UpgradeStation& s : list) {
    EXPECT_EQ(s.width, 240);
    EXPECT_EQ(s.height, 110);
    // Every card stands below each of its parents, and none overlaps another.
    for (const std::string& parent : UpgradeManager::computeSunflowerParentIds(s.id)) {
      ASSERT_TRUE(byId.count(parent)) << s.id;
      EXPECT_GT(s.y, byId[parent]->y + byId[parent]->height) << s.id << " under " << parent;
    }
    for (const UpgradeStation& t : list) {
      if (&s == &t) continue;
      // Two cards are apart if one ends at or before the start of the other on either axis.
      // Touching is allowed: a card 240 wide at x 0 is clear of one at x 240.
      const bool apart = s.x + s.width <= t.x || t.x + t.width <= s.x || s.y + s.height <= t.y || t.y + t.height <= s.y;
      EXPECT_TRUE(apart) << s.id << " overlaps " << t.id;
    }
  }
  // The area-1 nodes lead the tree: the root on top, its two first children on the next row.
  EXPECT_EQ(byId["d_mine_precise_peck"]->y, byId["d_mine_rich_vein"]->y);

  MineRig rig;
  rig.seats["d_mine_rich_vein"] = {600, 90};
  // Seats are read when the list is rebuilt, so the seat has to be set before this call.
  rig.stations.rebuild();
  EXPECT_EQ(rig.stations.find("d_mine_rich_vein")->x, 600);
  EXPECT_EQ(rig.stations.find("d_mine_rich_vein")->y, 90);
  // Moving one card leaves the others alone: the root has no seat and keeps its x from the plain
  // tree.
  EXPECT_EQ(rig.stations.find("d_mine_work_perch")->x, byId["d_mine_work_perch"]->x);
}

TEST(MineStations, WhatShowsAndWhatCanBeBought) {
  struct Case {
    const char* what;
    std::vector<const char*> owned;
    double area, evolution, crowReqwibs;
    const char* id;
    bool visible, unlocked;
  };
  // Showing and buying are separate. Precise Peck is hidden without its parent, but once that is
  // owned it shows even before its area is reached. Deep Mine stays hidden until area 7 and then
  // waits for evolution 6. Deep Reqwib shows with one abyssal parent, yet buying it takes both
  // parents and eight crow reqwibs.
  const Case cases[] = {
      {"the root, once the first giant is beaten", {}, 1, 0, 0, "d_mine_work_perch", true, true},
      {"the root shows before", {}, 0, 0, 0, "d_mine_work_perch", true, false},
      {"a child before its parent", {}, 5, 0, 0, "d_mine_precise_peck", false, false},
      {"a child of the root, its area reached", {"d_mine_work_perch"}, 1, 0, 0, "d_mine_precise_peck", true, true},
      {"a child of the root before its giant", {"d_mine_work_perch"}, 0, 0, 0, "d_mine_precise_peck", true, false},
      {"Deep Mine before area 7", {"d_mine_work_perch"}, 6, 6, 0, "d_mine_deep_mine", false, false},
      {"Deep Mine at area 7 before evolution 6", {"d_mine_work_perch"}, 7, 5, 0, "d_mine_deep_mine", true, false},
      {"Deep Mine at area 7 and evolution 6", {"d_mine_work_perch"}, 7, 6, 0, "d_mine_deep_mine", true, true},
      {"Deep Reqwib under one abyssal parent", {"d_mine_abyssal_forge"}, 10, 6, 8, "d_mine_deep_reqwib", true, false},
      {"Deep Reqwib with seven crow reqwibs",
       {"d_mine_work_perch", "d_mine_deep_mine", "d_mine_royal_impact", "d_mine_mineral_coffers", "d_mine_seismic_echo",
        "d_mine_royal_cut", "d_mine_abyssal_forge", "d_mine_abyssal_treasure"},
       10, 6, 7, "d_mine_deep_reqwib", true, false},
      {"Deep Reqwib with eight",
       {"d_mine_work_perch", "d_mine_deep_mine", "d_mine_royal_impact", "d_mine_mineral_coffers", "d_mine_seismic_echo",
        "d_mine_royal_cut", "d_mine_abyssal_forge", "d_mine_abyssal_treasure"},
       10, 6, 8, "d_mine_deep_reqwib", true, true},
      {"a bought card without its parents shows but its children cannot be bought",
       {"d_mine_impact_transfer"}, 9, 0, 0, "d_mine_seismic_strike", true, false},
      {"a field node is no mine station", {}, 9, 9, 9, "d_sunflower_machine", false, false},
  };
  for (const Case& c : cases) {
    // A fresh rig for each row, so that levels from one case cannot unlock a card in the next.
    MineRig rig;
    for (const char* id : c.owned) rig.levels[id] = 1;
    rig.area = c.area;
    rig.evolution = c.evolution;
    rig.crowReqwibs = c.crowReqwibs;
    EXPECT_EQ(rig.stations.visible(c.id), c.visible) << c.what;
    EXPECT_EQ(rig.stations.unlocked(c.id), c.unlocked) << c.what;
  }
}

TEST(MineStations, StatusLinesAndTheirColoursFollowTheCardsState) {
  struct Case {
    const char* what;
    std::vector<const char*> owned;
    double area, evolution, brute, gold;
    const char* id;
    const char* status;
    const char* colour;
  };
  // A bought card reads OWNED even at area 0, and a lock reason comes before the price: with 1e9
  // brute ore held, the card still reads GIANT 1. Locked cards name the missing area, evolution or
  // parent. LOCKED is left for a card whose own parent is bought while the chain above that parent
  // is not.
  const Case cases[] = {
      {"the free root", {}, 1, 0, 0, 0, "d_mine_work_perch", "FREE", "#f4d03f"},
      {"affordable in brute ore", {"d_mine_work_perch"}, 1, 0, 12000, 0, "d_mine_precise_peck", "12000 BRUTE ORE",
       "#f4d03f"},
      {"too expensive", {"d_mine_work_perch"}, 1, 0, 11999, 0, "d_mine_precise_peck", "12000 BRUTE ORE", "#ff8a7a"},
      {"priced in gold ore",
       {"d_mine_work_perch", "d_mine_rich_vein", "d_mine_deep_survey", "d_mine_clean_extraction"},
       5, 0, 0, 1200, "d_mine_gold_beacon", "1200 GOLD ORE", "#f4d03f"},
      {"waiting for its giant", {"d_mine_work_perch"}, 0, 0, 1e9, 0, "d_mine_precise_peck", "GIANT 1", "#95a5a6"},
      {"waiting for evolution 6", {"d_mine_work_perch"}, 7, 5, 0, 0, "d_mine_deep_mine", "EVO VI", "#95a5a6"},
      {"a missing parent names it", {"d_mine_abyssal_forge"}, 10, 6, 0, 0, "d_mine_deep_reqwib", "ABYSSAL TREASURE",
       "#95a5a6"},
      {"a parent bought off its chain", {"d_mine_impact_transfer"}, 9, 0, 0, 0, "d_mine_seismic_strike", "LOCKED",
       "#95a5a6"},
      {"bought", {"d_mine_work_perch"}, 0, 0, 0, 0, "d_mine_work_perch", "OWNED", "#7ee2a8"},
      {"a repeatable card partly bought",
       {"d_mine_work_perch", "d_mine_deep_mine", "d_mine_royal_impact", "d_mine_seismic_echo", "d_mine_abyssal_forge"},
       8, 6, 0, 0, "d_mine_abyssal_forge", "600000000000000000 BRUTE ORE", "#6dd6f1"},
  };
  for (const Case& c : cases) {
    MineRig rig;
    for (const char* id : c.owned) rig.levels[id] = 1;
    rig.area = c.area;
    rig.evolution = c.evolution;
    // Enough crow reqwibs in all rows, so the Deep Reqwib row is held back by its missing parent
    // and names that.
    rig.crowReqwibs = 8;
    // The rows with 12000 and 11999 mark the edge: holding exactly the price is enough, and one
    // less changes the colour.
    rig.brute = Decimal(c.brute);
    rig.gold = Decimal(c.gold);
    const StationCard card = rig.stations.card(c.id, true);
    EXPECT_EQ(card.status, c.status) << c.what;
    // A repeatable card with a level keeps its own colour even when it cannot be paid for: that
    // row holds no ore. Its price is the first one tripled once, 2e17 * 3 = 6e17.
    EXPECT_EQ(card.statusColour, c.colour) << c.what;
    const StationRenderer::CardColours colours = StationRenderer::cardColours(c.id, card);
    // The card's body looks the same in all states; the status colour alone tells them apart.
    EXPECT_EQ(colours.main, "#242a35") << c.what;
    EXPECT_EQ(colours.highlight, "#303846") << c.what;
    EXPECT_EQ(colours.status, c.colour) << c.what;
    EXPECT_TRUE(card.permanentTag.empty()) << c.what;
  }
  // Deep Reqwib names the crow reqwibs it waits for.
  MineRig rig;
  rig.own({"d_mine_work_perch", "d_mine_deep_mine", "d_mine_royal_impact", "d_mine_mineral_coffers",
           "d_mine_seismic_echo", "d_mine_royal_cut", "d_mine_abyssal_forge", "d_mine_abyssal_treasure"});
  rig.area = 10;
  rig.evolution = 6;
  rig.crowReqwibs = 3;
  // Parents, area and evolution are all met here, so the count is what is left. The line names the
  // 8 needed, not the 3 held.
  EXPECT_EQ(rig.stations.card("d_mine_deep_reqwib", true).status, "CROW REQWIB 8");
}

TEST(MineStations, TheAbyssalForgesPriceTriplesUpToTheTwoHundredthLevelThenGrowsBy285) {
  MineRig rig;
  const SunflowerUpgradeRow& forge = *findSunflowerUpgrade("d_mine_abyssal_forge");
  const auto price = [&](double level) {
    // The price depends on the stored level, so it is written before the manager is asked.
    rig.levels["d_mine_abyssal_forge"] = level;
    return rig.upgrades.sunflowerPrice(forge).cost.toNumber();
  };
  EXPECT_EQ(price(0), 2e17);
  // The step from level 199 to 200 is the last that triples; the one from 200 to 201 is the first
  // with 2.85.
  EXPECT_NEAR(price(200) / price(199), 3, 1e-9);
  EXPECT_NEAR(price(201) / price(200), 2.85, 1e-9);
  // 2.85 to the 50th is about 5.5e22, where neighbouring doubles lie millions apart, so the
  // tolerance is scaled to the value.
  EXPECT_NEAR(price(250) / price(200), std::pow(2.85, 50), std::pow(2.85, 50) * 1e-9);
}

TEST(MineStations, TheAbyssalCardsTellTheNextStepAndTheDoubling) {
  struct Case {
    const char* id;
    double level;
    std::string next, steps;
  };
  // From level 9 the next level brings the usual 1.2 and the doubling together: 1.2 * 2 = 2.4,
  // shown as +140%. The bar counts levels since the last doubling, so level 13 shows three of ten.
  const Case cases[] = {
      {"d_mine_abyssal_forge", 0, "Next level: +20%", "\u25a1\u25a1\u25a1\u25a1\u25a1\u25a1\u25a1\u25a1\u25a1\u25a1 0/10"},
      {"d_mine_abyssal_forge", 9, "Next level: +140%", "\u25a0\u25a0\u25a0\u25a0\u25a0\u25a0\u25a0\u25a0\u25a0\u25a1 9/10"},
      {"d_mine_abyssal_treasure", 13, "Next level: +15%", "\u25a0\u25a0\u25a0\u25a1\u25a1\u25a1\u25a1\u25a1\u25a1\u25a1 3/10"},
  };
  for (const Case& c : cases) {
    MineRig rig;
    // These two make the abyssal cards visible. A hidden card has no tooltip, as the end of the
    // test shows.
    rig.own({"d_mine_seismic_echo", "d_mine_royal_cut"});
    rig.levels[c.id] = c.level;
    const std::optional<StationTooltip> t = rig.stations.tooltip(c.id);
    ASSERT_TRUE(t) << c.id;
    ASSERT_EQ(t->lines.size(), 2u);
    EXPECT_EQ(t->lines[0], c.next) << c.id << " " << c.level;
    EXPECT_EQ(t->lines[1], c.steps) << c.id << " " << c.level;
  }
  MineRig rig;
  EXPECT_FALSE(rig.stations.tooltip("d_mine_abyssal_forge")) << "hidden";
  rig.own({"d_mine_work_perch"});
  EXPECT_FALSE(rig.stations.tooltip("d_mine_precise_peck")) << "nothing to explain";
}

TEST(MineStations, AStationIsBoughtOnReleaseUnlessDraggedAndHiddenOrLockedOnesAreRefused) {
  MineRig rig;
  rig.area = 1;
  // press and centreOf both work on the station list, so it is filled before the first click.
  rig.stations.rebuild();
  // A drag buys nothing; a release buys the free root.
  EXPECT_FALSE(rig.click("d_mine_work_perch", true));
  EXPECT_TRUE(rig.bought.empty());
  rig.now = 10;
  EXPECT_TRUE(rig.click("d_mine_work_perch"));
  EXPECT_EQ(rig.bought, std::vector<std::string>{"d_mine_work_perch"});
  EXPECT_EQ(rig.stations.activeStationId(), "d_mine_work_perch");
  // The card stays active for less than kPressedMs after the click at 10; at exactly that age it
  // is no longer active.
  rig.now = 10 + MineStations::kPressedMs;
  EXPECT_EQ(rig.stations.activeStationId(), "");

  // A hidden card takes no press at all; a locked one is refused with its reason.
  const Vec2 hidden = rig.centreOf("d_mine_impact_transfer");
  EXPECT_FALSE(rig.stations.press(hidden.x, hidden.y));
  // A release without an accepted press buys nothing and gives no reason.
  EXPECT_FALSE(rig.stations.release(false));
  rig.brute = Decimal(1e9);
  EXPECT_FALSE(rig.click("d_mine_impact_transfer")) << "still hidden";
  // Owning the parent makes the card visible. The area is still 1 and the card needs 2, so the
  // next click reaches it and is refused.
  rig.own({"d_mine_precise_peck"});
  EXPECT_FALSE(rig.click("d_mine_impact_transfer"));
  // One entry in all: neither the dragged click nor the clicks on the hidden card left a refusal.
  EXPECT_EQ(rig.refusals, std::vector<std::string>{"GIANT 2"});
  rig.area = 2;
  EXPECT_TRUE(rig.click("d_mine_impact_transfer"));
  // The purchase above may have cost ore, so the stock is set again to make the 28000 taken next
  // exact.
  rig.brute = Decimal(1e9);
  EXPECT_TRUE(rig.click("d_mine_rich_vein"));
  EXPECT_EQ(rig.brute.toNumber(), 1e9 - 28000);

  // Deep Reqwib is refused below eight crow reqwibs even where the shop's own rule would sell it.
  rig.own({"d_mine_deep_mine", "d_mine_royal_impact", "d_mine_mineral_coffers", "d_mine_seismic_echo",
           "d_mine_royal_cut", "d_mine_abyssal_forge", "d_mine_abyssal_treasure"});
  rig.area = 10;
  rig.evolution = 6;
  rig.crowReqwibs = 7;
  // Makes sure the manager would sell the card, so the refusal below can come only from the
  // stations' own check.
  ASSERT_TRUE(rig.upgrades.isSunflowerUpgradeUnlocked("d_mine_deep_reqwib"));
  EXPECT_FALSE(rig.click("d_mine_deep_reqwib"));
  EXPECT_EQ(rig.refusals.back(), "CROW REQWIB 8");
  EXPECT_FALSE(rig.levels.count("d_mine_deep_reqwib"));
  // Between the refusal and the sale only this count changes, from 7 to 8.
  rig.crowReqwibs = 8;
  EXPECT_TRUE(rig.click("d_mine_deep_reqwib"));

  // Points outside any card, and points that are not numbers, press nothing.
  EXPECT_FALSE(rig.stations.press(-5000, -5000));
  EXPECT_FALSE(rig.stations.press(std::nan(""), 200));
  // The earlier press was used up by its own release, and the two presses above found no card, so
  // there is nothing to buy.
  EXPECT_FALSE(rig.stations.release(false));
}

TEST(MineStationRenderer, DrawsOnlyTheMineCardsWithTheirPipesAndTheFreeChoiceCaption) {
  FakeCanvasBackend backend;
  Canvas2D canvas{backend};
  MineStationRenderer renderer{canvas};
  const CanvasId target = canvas.createCanvas(1280, 720);
  MineRig rig;
  rig.stations.rebuild();
  // A copy, so the extra field card can be added without touching the rig. The view points to this
  // list, which must live as long as the view is drawn.
  std::vector<UpgradeStation> list = rig.stations.stations();
  list.push_back({"d_sunflower_machine", 40, 300, 220, 92});  // a field card in the list draws nowhere here
  rig.own({"d_mine_work_perch"});
  MineStationsView view;
  view.stations = &list;
  view.card = [&rig](std::string_view id, bool texts) {
    StationCard c = rig.stations.card(id, texts);
    // The field card is forced to look drawable, so if it stays away it is the renderer that left
    // it out and not the card's state.
    if (id == "d_sunflower_machine") c.hasRow = c.visible = true;
    return c;
  };
  view.parentsOf = [](std::string_view id) { return UpgradeManager::computeSunflowerParentIds(id); };
  view.freeChoiceCaption = "FREE!";
  StationFrame frame;
  // The wide cull box keeps cards lying outside the 1280 x 720 canvas from being dropped, so the
  // set compared below depends on visibility alone.
  frame.cullRight = 4000;
  frame.cullBottom = 4000;
  for (int i = 0; i < 60; ++i) renderer.render(canvas.context(target), view, frame);
  const std::vector<std::string>& drawn = renderer.stations().drawnCards();
  const std::set<std::string> shown(drawn.begin(), drawn.end());
  // The owned root shows with its two first children. Cards deeper in the tree have no owned
  // parent and stay out.
  EXPECT_EQ(shown, (std::set<std::string>{"d_mine_work_perch", "d_mine_precise_peck", "d_mine_rich_vein"}));
  std::set<std::string> pipes;
  for (const PipeConnection& p : renderer.stations().pipes()) pipes.insert(p.parentId + ">" + p.childId);
  EXPECT_TRUE(pipes.count("d_mine_work_perch>d_mine_precise_peck"));
  // Neither end of this pipe is shown yet, so the pipe list covers the tree's links and not just
  // those between drawn cards.
  EXPECT_TRUE(pipes.count("d_mine_abyssal_forge>d_mine_deep_reqwib"));
  EXPECT_TRUE(pipes.count("d_mine_abyssal_treasure>d_mine_deep_reqwib"));
  // Counts the captions among all calls recorded so far, over all frames since the last clear.
  const auto captions = [&] {
    canvas.flush();
    int n = 0;
    for (const std::string& call : backend.calls(target))
      if (call.rfind("fillText(\"FREE!\"", 0) == 0) ++n;
    return n;
  };
  EXPECT_GT(captions(), 0);
  // Without this the captions of the earlier frames would be counted again and hide that an empty
  // caption draws nothing.
  backend.clearCommands();
  view.freeChoiceCaption.clear();
  renderer.render(canvas.context(target), view, frame);
  EXPECT_EQ(captions(), 0);
}

}  // namespace
}  // namespace qwib
