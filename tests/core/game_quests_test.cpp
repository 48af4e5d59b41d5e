// The quest merchant in a game loaded from a save: key Q and the Objectives window's tabs, pins and
// their HUD card, progress patched in place, the bonus reaching popcorn, and a hostile save inert.
#include <gtest/gtest.h>

#include "game/expedition/expedition_manager.h"
#include "game/expedition/expedition_state.h"
#include "game/mine/mine_formulas.h"
#include "game/parrot/parrot_manager.h"
#include "game/quests/objectives_window.h"
#include "game/quests/pinned_quest_floats.h"
#include "game/ui/hud/pinned_trackers_column.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

// One day in milliseconds, the unit of the rig's wall clock and of the saved refresh times.
constexpr double kQuestRigDay = 24.0 * 60 * 60 * 1000;
// One hour into day 20000, counted from the epoch. Saved orders with cycle 20000 therefore belong
// to the current day and those with 19999 to the day before.
constexpr double kQuestRigNow = 20000 * kQuestRigDay + 3600000;

// Builds a save in which the two desert upgrades unlock the merchant and floor 4 has been reached.
// The merchant's own record goes inside the expedition record; left empty, it makes the game draw
// up the daily quests itself.
Json questSave(Json questMerchant = Json::object()) {
  Json save = Json::object();
  save["sunflowerUpgrades"] = Json{{"d_unlock_desert_tree", 1}, {"d_desert_quest_merchant", 1}};
  save["expedition"] = Json{{"unlocked", true}, {"highestFloorReached", 4}, {"questMerchant", questMerchant}};
  return save;
}

// Fixes the wall clock, because the daily cycle and the refresh times depend on it.
SavedGameRig::Start questStart() {
  SavedGameRig::Start s;
  s.wallClockMs = kQuestRigNow;
  return s;
}

// Finds the first button with this action in the Objectives window, for one quest or, with an
// empty quest, for whichever comes first. It returns null both when the window is closed and when
// there is no such button. Look the button up again after a click, since the click may redraw the
// window.
FakeDom::Node* questButton(SavedGameRig& rig, std::string_view action, std::string_view quest = "") {
  FakeDom::Node* window = rig.page.dom.find(ObjectivesWindow::kWindowId);
  if (!window) return nullptr;
  return FakeDom::findFirst(*window, [&](FakeDom::Node& n) {
    return n.attribute("data-action") == std::string(action) &&
           (quest.empty() || n.attribute("data-quest") == std::string(quest));
  });
}

// Overwrites an attribute the node already has. A name it does not have is ignored, not added.
void setQuestAttr(FakeDom::Node& n, const std::string& name, const std::string& value) {
  for (auto& [k, v] : n.attributes)
    if (k == name) v = value;
}

TEST(GameQuests, KeyQOpensTheObjectivesAndEveryTabShows) {
  SavedGameRig rig(questSave(), questStart());
  Game& game = *rig.game;
  ASSERT_NE(game.questMerchantManager(), nullptr);
  EXPECT_TRUE(game.questMerchantManager()->isUnlocked());
  // The save names no daily quests, so these three were drawn up on loading.
  EXPECT_EQ(game.questMerchantManager()->getState().dailyQuestIds.size(), 3u);
  rig.key("KeyQ", "q");
  ASSERT_TRUE(rig.page.dom.exists(ObjectivesWindow::kWindowId));
  EXPECT_TRUE(rig.page.dom.exists(ObjectivesWindow::kGoalsId));
  FakeDom::Node* quests = rig.page.dom.find(ObjectivesWindow::kWindowId);
  FakeDom::Node* tab = FakeDom::findFirst(*quests, [](FakeDom::Node& n) { return n.attribute("data-tab") == "quests"; });
  ASSERT_NE(tab, nullptr);
  rig.page.dom.dispatch(*tab, DomEvent{.type = "click"});
  EXPECT_NE(questButton(rig, "qm-pin", "main_floor1_first_incursion"), nullptr);
  // The window is looked up again in every pass, because the click before it may have redrawn the
  // contents.
  for (std::string_view sub : {"index", "bonuses", "active"}) {
    FakeDom::Node* window = rig.page.dom.find(ObjectivesWindow::kWindowId);
    FakeDom::Node* b = FakeDom::findFirst(*window, [&](FakeDom::Node& n) { return n.attribute("data-subtab") == std::string(sub); });
    ASSERT_NE(b, nullptr) << sub;
    rig.page.dom.dispatch(*b, DomEvent{.type = "click"});
    EXPECT_TRUE(rig.page.dom.exists(ObjectivesWindow::kWindowId));
  }
  // No fish market: the contracts tab is not offered and falls back to goals.
  game.openQuestMerchantWindow("contracts");
  EXPECT_TRUE(rig.page.dom.exists(ObjectivesWindow::kGoalsId));
  // The same key closes the window again.
  rig.key("KeyQ", "q");
  EXPECT_FALSE(rig.page.dom.exists(ObjectivesWindow::kWindowId));
}

TEST(GameQuests, APinnedQuestShowsOnTheHudAndProgressPatchesInPlace) {
  SavedGameRig rig(questSave(), questStart());
  Game& game = *rig.game;
  game.openQuestMerchantWindow("quests");
  FakeDom::Node* pin = questButton(rig, "qm-pin", "main_floor1_first_incursion");
  ASSERT_NE(pin, nullptr);
  rig.page.dom.dispatch(*pin, DomEvent{.type = "click"});
  EXPECT_TRUE(game.questMerchantManager()->isQuestPinned("main_floor1_first_incursion"));
  // The pin's HUD card is drawn by the currency HUD's update, which is forced here instead of
  // waiting for a frame.
  game.forceUpdateCurrencyHUD();
  EXPECT_TRUE(rig.page.dom.exists(PinnedTrackersColumn::kTrackerIds[2]));

  // The card's buttons carry the same data-quest, so the class is checked too. It is compared as a
  // prefix, which lets the card have further classes.
  FakeDom::Node* card = FakeDom::findFirst(*rig.page.dom.find(ObjectivesWindow::kWindowId), [](FakeDom::Node& n) {
    return n.attribute("data-quest") == "main_floor1_first_incursion" && n.attribute("class") &&
           n.attribute("class")->find("quest-merchant-card") == 0;
  });
  ASSERT_NE(card, nullptr);
  // The progress element's id is the card's id with "-progress" added, which lets the game patch
  // the text without rebuilding the card.
  const std::string progressId = *card->attribute("id") + "-progress";
  FakeDom::Node* progress = rig.page.dom.find(progressId);
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->textContent(), "0 / 150");
  // Kills are written straight into the expedition record, the source the quest counts from. The
  // render that follows must pick up the 20.
  game.expeditionManager().record().questStats.killsByFloor.set("1", 20);
  game.renderQuestMerchantWindow();
  EXPECT_EQ(rig.page.dom.find(progressId), progress);  // the same node, patched
  EXPECT_EQ(progress->textContent(), "20 / 150");

  // Finishing it pays its bonus and drops its pin.
  game.expeditionManager().record().questStats.killsByFloor.set("1", 150);
  // Rendering is the only call between the new count and the checks, so it also settles finished
  // quests: 150 of 150 is complete, the bonus becomes 0.1 and the pin goes.
  game.renderQuestMerchantWindow();
  EXPECT_DOUBLE_EQ(game.getQuestMerchantBonus("expedition_damage_mult"), 0.1);
  EXPECT_FALSE(game.questMerchantManager()->isQuestPinned("main_floor1_first_incursion"));
}

TEST(GameQuests, AHostileSaveLoadsAndForgedClicksChangeNothing) {
  const std::string markup = "<script>alert(1)</script>";
  // Each list gets entries that must be dropped: markup as an id, an id of 101 characters, an
  // unknown quest, and orders without most of their fields.
  Json hostile = {{"rewardRulesVersion", 2},
                  {"dailySeed", "NaN"},
                  {"pinnedQuestIds", {markup, std::string(101, 'x'), "main_unknown"}},
                  {"dailyQuestIds", {markup}},
                  {"flockOrders", {{markup, {{"id", markup}}}}},
                  {"flockOrderHistory", Json::array({{{"id", markup}, {"revision", 2}}})}};
  SavedGameRig rig(questSave(hostile), questStart());
  Game& game = *rig.game;
  const QuestMerchantState& s = game.questMerchantManager()->getState();
  EXPECT_TRUE(s.pinnedQuestIds.empty());
  // The bad daily id is not merely dropped: the list is filled up to three quests again.
  EXPECT_EQ(s.dailyQuestIds.size(), 3u);
  EXPECT_TRUE(s.flockOrders.empty());
  EXPECT_TRUE(s.flockOrderHistory.empty());
  game.openQuestMerchantWindow("quests");
  FakeDom::Node* window = rig.page.dom.find(ObjectivesWindow::kWindowId);
  ASSERT_NE(window, nullptr);
  // Had the markup been written out unescaped, the page would now contain a script element.
  EXPECT_EQ(FakeDom::findFirst(*window, [](FakeDom::Node& n) { return n.tag == "script"; }), nullptr);

  // A pin button whose data-quest was forged: nothing changes.
  FakeDom::Node* pin = questButton(rig, "qm-pin");
  ASSERT_NE(pin, nullptr);
  // This is a copy, so later clicks cannot change it and it can be compared with the live record
  // below.
  const Json before = game.expeditionManager().record().questMerchant;
  setQuestAttr(*pin, "data-quest", markup);
  rig.page.dom.dispatch(*pin, DomEvent{.type = "click"});
  // The button is looked up again, as the first click may have replaced the node. The new one
  // carries a genuine quest id until the next line changes it.
  FakeDom::Node* again = questButton(rig, "qm-pin");
  ASSERT_NE(again, nullptr);
  setQuestAttr(*again, "data-quest", "main_floor9_ash_march");  // not reached: not active
  rig.page.dom.dispatch(*again, DomEvent{.type = "click"});
  EXPECT_TRUE(game.questMerchantManager()->getState().pinnedQuestIds.empty());
  // The game's own method must refuse the unknown id as well, not only the window's click handler.
  EXPECT_FALSE(game.toggleQuestMerchantPinnedQuest(markup));
  EXPECT_EQ(game.expeditionManager().record().questMerchant["pinnedQuestIds"], before["pinnedQuestIds"]);
  // The stored save keeps a valid merchant record.
  const Json stored = rig.storedSave();
  // The seed was loaded as the text "NaN", so a number here means it was replaced before being
  // stored.
  EXPECT_TRUE(stored["expedition"]["questMerchant"]["dailySeed"].is_number());
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

TEST(GameQuests, NextGoalsFirstReqwibThenTheAquariumFirst) {
  SavedGameRig fresh(Json::object(), questStart());
  const std::vector<Goal> first = fresh.game->getNextGoals();
  // A new game gets this one goal alone, with none of the later ones beside it.
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].id, "reqwib_first");

  Json save = questSave();
  save["rebirthCount"] = 2;
  save["evolutionCount"] = 2;
  save["hasSeenFishingBridgeTutorial"] = true;
  SavedGameRig rig(save, questStart());
  // The order of the list matters: the aquarium has to come first, not merely be among the goals.
  const std::vector<Goal> goals = rig.game->getNextGoals();
  ASSERT_FALSE(goals.empty());
  EXPECT_EQ(goals[0].id, "unlock_aquarium");
  EXPECT_EQ(goals[0].horizon, "short");
  EXPECT_DOUBLE_EQ(goals[0].progress, 0.4);
  // The goals tab shows them as cards.
  rig.game->openQuestMerchantWindow("goals");
  rig.game->renderQuestMerchantWindow();
  FakeDom::Node* list = rig.page.dom.find(ObjectivesWindow::kGoalsId);
  ASSERT_NE(list, nullptr);
  // The class is compared as a prefix, so cards with extra classes count too.
  EXPECT_NE(FakeDom::findFirst(*list, [](FakeDom::Node& n) {
              return n.attribute("class") && n.attribute("class")->find("objectives-goal") == 0;
            }),
            nullptr);
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

TEST(GameQuests, BuyingTheMerchantOpensItsQuests) {
  Json save = questSave();
  // Replaces the upgrades from questSave, leaving out the merchant's own, so the game starts with
  // the merchant locked.
  save["sunflowerUpgrades"] = Json{{"d_unlock_desert_tree", 1}};
  SavedGameRig rig(save, questStart());
  Game& game = *rig.game;
  EXPECT_FALSE(game.questMerchantManager()->isUnlocked());
  // Time passes once before the purchase to show that the window does not open by itself while the
  // merchant is locked.
  game.advanceTime(1100);
  EXPECT_FALSE(rig.page.dom.exists(ObjectivesWindow::kWindowId));
  // The upgrade is set directly in the state. The game has to notice it during the next time step
  // and open the window on its own.
  game.state().sunflowerUpgrades.set("d_desert_quest_merchant", 1);
  game.advanceTime(1100);
  EXPECT_TRUE(game.questMerchantManager()->isUnlocked());
  ASSERT_TRUE(rig.page.dom.exists(ObjectivesWindow::kWindowId));
  EXPECT_NE(questButton(rig, "qm-pin", "main_floor1_first_incursion"), nullptr);  // the quests tab
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

TEST(GameQuests, TheClerkOpensTheContractsTab) {
  Json save = questSave();
  // An unlock time in the market record opens the fish market, and with it the contracts tab.
  save["aquarium"] = Json{{"unlocked", true}, {"market", Json{{"unlockedAt", 1}}}};
  SavedGameRig rig(save, questStart());
  Game& game = *rig.game;
  ASSERT_TRUE(game.isFishMarketUnlocked());
  // The board turns over with the merchant's day.
  game.advanceTime(1100);
  const QuestMerchantState& q = game.questMerchantManager()->getState();
  EXPECT_EQ(game.state().aquarium.market["lastRefreshAt"], q.lastRefreshAt);
  EXPECT_EQ(game.state().aquarium.market["nextRefreshAt"], q.nextRefreshAt);
  // The merchant's refresh is not at the plain start of day 20000, so the board could not have
  // matched it above by simply rounding the clock to the day.
  EXPECT_NE(q.lastRefreshAt, 20000 * kQuestRigDay);
  game.openFishMarketContractsInObjectives();
  FakeDom::Node* tab = rig.page.dom.find(ObjectivesWindow::kContractsId);
  ASSERT_NE(tab, nullptr);
  // The market's own window element must sit inside the contracts tab, not beside it on the page.
  EXPECT_NE(FakeDom::findFirst(*tab, [](FakeDom::Node& n) { return n.attribute("id") == "fish-market-window"; }), nullptr);
  // Escape closes the whole window, not only the embedded board.
  rig.key("Escape", "Escape");
  EXPECT_FALSE(rig.page.dom.exists(ObjectivesWindow::kWindowId));
  EXPECT_FALSE(rig.page.dom.exists("fish-market-window"));
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

// Builds a complete flock order that loading will keep. A completedAt of 0 means still open, any
// later time means completed. The cycle is fixed at 20000, so an order for another day has to be
// changed afterwards.
Json rigOrder(std::string id, std::string quest, int slot, double completedAt) {
  return {{"id", id}, {"questId", quest}, {"cycle", 20000}, {"slot", slot}, {"revision", 2}, {"rulesVersion", 2},
          {"issuedAt", kQuestRigNow - 1000}, {"eligibleFloors", {1}}, {"target", 35}, {"baseline", 0},
          {"completedAt", completedAt},
          {"reward", {{"skillPoints", 40}, {"floor", 1}, {"auras", {{{"id", "spirit_trash"}, {"amount", 2}}}}}}};
}

TEST(GameQuests, AnOrdersSavePaysItsOrderAndSwapsOnce) {
  Json qm = {{"rewardRulesVersion", 2}, {"dailyRulesVersion", 2}, {"unlockedAt", 1}, {"dailySeed", 77},
             {"dailyCycle", 20000}, {"lastRefreshAt", 20000 * kQuestRigDay}, {"nextRefreshAt", 20001 * kQuestRigDay},
             {"dailyQuestIds", {"daily_floor1_clearance", "daily_hunt_cobra", "daily_floor2_predator_control"}}};
  // The ids join seed, cycle and slot: "77:20000:1" is seed 77, day 20000, slot 1, matching
  // dailySeed and dailyCycle above. The map key is the same quest id that the order holds.
  qm["flockOrders"] = {{"daily_floor1_clearance", rigOrder("77:20000:0", "daily_floor1_clearance", 0, 0)},
                       {"daily_hunt_cobra", rigOrder("77:20000:1", "daily_hunt_cobra", 1, 0)},
                       {"daily_floor2_predator_control", rigOrder("77:20000:2", "daily_floor2_predator_control", 2, 0)}};
  // Yesterday's order is completed but not marked as rewarded, so the game still owes its reward
  // after loading.
  qm["flockOrderHistory"] = Json::array({rigOrder("77:19999:0", "daily_floor1_clearance", 0, 5)});
  // Brings the cycle into line with the id, since rigOrder writes 20000.
  qm["flockOrderHistory"][0]["cycle"] = 19999;
  SavedGameRig rig(questSave(qm), questStart());
  Game& game = *rig.game;
  game.advanceTime(1100);
  const QuestMerchantState& s = game.questMerchantManager()->getState();
  ASSERT_EQ(s.flockOrderHistory.size(), 1u);
  EXPECT_TRUE(s.flockOrderHistory[0].rewarded);
  EXPECT_EQ(s.flockOrders.size(), 3u);
  ASSERT_NE(game.parrotManager(), nullptr);
  // One order's reward holds 2 auras. Exactly 2 shows that it was paid once and that the three
  // open orders paid nothing.
  EXPECT_EQ(game.parrotManager()->getAuraCount("spirit_trash"), 2);

  game.openQuestMerchantWindow("quests");
  FakeDom::Node* swap = questButton(rig, "qm-swap");
  ASSERT_NE(swap, nullptr);
  // The id is copied before the click, because the swap may redraw the window and take the button
  // with it.
  const std::string swapped = *swap->attribute("data-quest");
  rig.page.dom.dispatch(*swap, DomEvent{.type = "click"});
  EXPECT_EQ(game.questMerchantManager()->getState().flockOrders.count(swapped), 0u);
  EXPECT_EQ(questButton(rig, "qm-swap"), nullptr);  // one swap a day
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

// Returns a pointer into the given vector, or null if the id is absent. The vector must outlive
// the pointer and stay unchanged, so the tests keep the goals in a local variable.
const Goal* findGoal(const std::vector<Goal>& goals, std::string_view id) {
  for (const Goal& g : goals)
    if (g.id == id) return &g;
  return nullptr;
}

// The pyramid, the mine's next area milestone and the next evolution, each offered only while it
// can still be reached.
TEST(GameQuests, NextGoalsOfferThePyramidTheMineMilestoneAndTheNextEvolution) {
  const std::array<double, 4> area1 = mineAreaMilestones(1);
  // Half of the way from the first milestone to the second: the first is behind, the second still
  // ahead.
  const double halfway = area1[0] + (area1[1] - area1[0]) / 2;
  // One case: the patch is laid over a common base save, then the ids in present must be offered
  // and those in absent must not.
  struct Row {
    const char* name;
    Json patch;
    std::vector<std::string> present, absent;
  };
  // Most cases differ from a neighbour in one condition, such as floor 3 against floor 2 for the
  // pyramid. In the areaMilestones maps the value is the number already reached: 1 makes the
  // second the next goal, and 4 of 4 must not lead to a fifth.
  const std::vector<Row> rows = {
      {"pyramid due at evolution 4 and floor 3",
       {{"evolutionCount", 4}, {"expedition", {{"unlocked", true}, {"highestFloorReached", 3}}}},
       {"visit_pyramid_floor_3"}, {}},
      {"no pyramid after the first parrot Reqwib",
       {{"evolutionCount", 4}, {"parrot", {{"reqwibCount", 1}}},
        {"expedition", {{"unlocked", true}, {"highestFloorReached", 3}}}},
       {}, {"visit_pyramid_floor_3"}},
      {"no pyramid below floor 3",
       {{"evolutionCount", 4}, {"expedition", {{"unlocked", true}, {"highestFloorReached", 2}}}},
       {}, {"visit_pyramid_floor_3"}},
      {"the mine's second milestone of area 2",
       {{"floorOneMineEntranceOpened", true},
        {"mine", {{"highestArea", 1}, {"campaign", {{"version", 2}, {"areaDamage", {{"1", halfway}}}, {"areaMilestones", {{"1", 1}}}}}}}},
       {"mine_area_bonus_1_2"}, {}},
      {"a mine never seen offers nothing", {{"mine", {{"highestArea", 1}}}}, {}, {"mine_area_bonus_1_1", "mine_area_bonus_1_2"}},
      {"every milestone of the area reached",
       {{"hasSeenMineTab", true},
        {"mine", {{"highestArea", 0}, {"campaign", {{"version", 2}, {"areaMilestones", {{"0", 4}}}}}}}},
       {}, {"mine_area_bonus_0_5"}},
      {"evolution 3 with the evolve node", {{"evolutionCount", 2}, {"monsterFeedProgress", 40}}, {"evolution_3"}, {}},
      {"no evolution goal without the evolve node",
       {{"evolutionCount", 2}, {"sunflowerUpgrades", {{"d_unlock_evolve", nullptr}}}}, {}, {"evolution_3"}},
      {"evolution 5 waits for the castle rescue", {{"evolutionCount", 5}}, {}, {"evolution_6"}},
      {"evolution 6 after the castle rescue",
       {{"evolutionCount", 5},
        {"expedition", {{"unlocked", true}, {"archivistEncounterVersion", ARCHIVIST_ENCOUNTER_VERSION}, {"hasRescuedCastleMonster", true}}}},
       {"evolution_6"}, {}},
  };
  for (const Row& row : rows) {
    Json save = Json{{"rebirthCount", 1}, {"sunflowerUpgrades", {{"d_unlock_evolve", 1}}}};
    // A merge patch joins objects key by key and removes a key whose patch value is null. That is
    // how the case without the evolve node takes d_unlock_evolve out of the base save.
    save.merge_patch(row.patch);
    SavedGameRig rig(save, questStart());
    const std::vector<Goal> goals = rig.game->getNextGoals();
    for (const std::string& id : row.present) EXPECT_NE(findGoal(goals, id), nullptr) << row.name << ": " << id;
    for (const std::string& id : row.absent) EXPECT_EQ(findGoal(goals, id), nullptr) << row.name << ": " << id;
  }
}

TEST(GameQuests, TheMineAndEvolutionGoalsMeasureTheStepInHand) {
  const std::array<double, 4> area1 = mineAreaMilestones(1);
  // A quarter of the way from the first milestone to the second. If they stood at 100 and 200, the
  // save would hold 125, and the goal must show 25 of 100, not 125 of 200.
  const double quarter = area1[0] + (area1[1] - area1[0]) / 4;
  Json save = Json{{"rebirthCount", 1},
                   {"sunflowerUpgrades", {{"d_unlock_evolve", 1}}},
                   {"evolutionCount", 1},
                   {"monsterFeedProgress", 75},
                   {"floorOneMineEntranceOpened", true},
                   {"mine", {{"highestArea", 1}, {"campaign", {{"version", 2}, {"areaDamage", {{"1", quarter}}}, {"areaMilestones", {{"1", 1}}}}}}}};
  SavedGameRig rig(save, questStart());
  const std::vector<Goal> goals = rig.game->getNextGoals();
  const Goal* mine = findGoal(goals, "mine_area_bonus_1_2");
  ASSERT_NE(mine, nullptr);
  EXPECT_NEAR(mine->progress, 0.25, 1e-9);  // within the second milestone, not of the whole climb
  EXPECT_EQ(mine->detail, "Area 2: +8% damage");
  EXPECT_TRUE(mine->isMilestone);
  const Goal* evolution = findGoal(goals, "evolution_2");
  ASSERT_NE(evolution, nullptr);
  // 75 fed gives 0.75, so the step from evolution 1 to 2 takes 100.
  EXPECT_DOUBLE_EQ(evolution->progress, 0.75);
  EXPECT_EQ(evolution->label, "Reach Evolution 2");
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

// Finds the first gain text on the first pinned card. Null can also mean that the card is missing,
// so the test checks for the card before relying on it.
FakeDom::Node* pinnedQuestFloat(SavedGameRig& rig) {
  FakeDom::Node* card = rig.page.dom.find("pinned-quest-card-0");
  if (!card) return nullptr;
  return FakeDom::findFirst(*card, [](FakeDom::Node& n) { return n.attribute("class") == "pinned-quest-float"; });
}

// A pinned card's count that grows sends a "+gain" up from the card, gone by 1350 ms; pinning
// alone, or float texts switched off, sends none.
TEST(GameQuests, APinnedCardsGainRisesFromItAndLeaves) {
  for (const bool floatsOff : {false, true}) {
    Json save = questSave();
    save["settings"] = Json{{"disableFloatTextNotifications", floatsOff}};
    SavedGameRig rig(save, questStart());
    Game& game = *rig.game;
    // Pins through the game without opening the window. The HUD update that follows draws the card
    // at a count of 0, the value later gains are measured from.
    ASSERT_TRUE(game.toggleQuestMerchantPinnedQuest("main_floor1_first_incursion"));
    game.forceUpdateCurrencyHUD();
    ASSERT_TRUE(rig.page.dom.exists("pinned-quest-card-0"));
    EXPECT_EQ(pinnedQuestFloat(rig), nullptr) << "pinning is no gain";

    // The count goes from 0 to 20, so the text must read "+20", the difference and not the total.
    game.expeditionManager().record().questStats.killsByFloor.set("1", 20);
    game.syncQuestMerchantState(true);
    game.forceUpdateCurrencyHUD();
    FakeDom::Node* rise = pinnedQuestFloat(rig);
    if (floatsOff) {
      EXPECT_EQ(rise, nullptr);
      // With the texts switched off there is nothing left to follow, and the checks below need the
      // node.
      continue;
    }
    ASSERT_NE(rise, nullptr);
    EXPECT_EQ(rise->textContent(), "+20");
    // The lane is read now, because the next gain rebuilds the card and this node goes with it.
    const std::string firstLane = rig.page.dom.inlineStyle(*rise->attribute("id"), "--pinned-quest-float-lane");

    // The next gain takes the next lane.
    game.expeditionManager().record().questStats.killsByFloor.set("1", 23);
    game.forceUpdateCurrencyHUD();
    std::vector<std::string> lanes;
    // The search serves as a walk over the whole card here: the callback collects each lane and
    // returns false, so it does not stop at the first match.
    FakeDom::findFirst(*rig.page.dom.find("pinned-quest-card-0"), [&](FakeDom::Node& n) {
      if (n.attribute("class") == "pinned-quest-float") lanes.push_back(rig.page.dom.inlineStyle(*n.attribute("id"), "--pinned-quest-float-lane"));
      return false;
    });
    EXPECT_EQ(lanes.size(), 1u) << "the card was rebuilt: its old float went with it";
    // The size check above does not end the test when it fails, so back() is guarded against an
    // empty list.
    if (!lanes.empty()) EXPECT_NE(lanes.back(), firstLane);

    // One millisecond past the text's lifetime on the page's fake timers, so the test does not
    // really wait.
    rig.page.timers.advance(PinnedQuestFloats::kLifeMs + 1);
    EXPECT_EQ(pinnedQuestFloat(rig), nullptr);
  }
}

}  // namespace
}  // namespace qwib
