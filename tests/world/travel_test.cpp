// The map arrows, the fast travel list and the music of each map.
#include "game/world/travel.h"

#include <gtest/gtest.h>

#include "game/world/map_registry.h"

namespace qwib {
namespace {

// The four arrows sit at fixed positions, and these helpers are the one place that names them.
// Each returns a reference into its argument, so with a temporary result a field must be read
// within the same expression. A test that needs several fields keeps the MapArrows in a local
// first.
const MapArrow& right(const MapArrows& a) { return a[0]; }
const MapArrow& left(const MapArrows& a) { return a[1]; }
const MapArrow& up(const MapArrows& a) { return a[2]; }
const MapArrow& down(const MapArrows& a) { return a[3]; }

// Only the map is set and every other fact keeps its default, which the tests below rely on as
// "nothing unlocked yet".
TravelFacts on(int map) {
  TravelFacts f;
  f.currentMap = map;
  return f;
}

TEST(MapArrows, LockedArrowsCarryTheirLockTextAndMessage) {
  TravelFacts f = on(map_id::kMeadow);
  MapArrows a = computeMapArrows(f);
  ASSERT_TRUE(right(a).visible);
  EXPECT_TRUE(right(a).locked);
  EXPECT_EQ(right(a).lockKey, "ui.oneRebirth");
  EXPECT_EQ(right(a).lockMessageKey, "messages.needRebirth");
  EXPECT_TRUE(left(a).locked);
  EXPECT_EQ(left(a).lockMessageKey, "messages.needEvolution3");
  EXPECT_FALSE(up(a).visible);  // no desert tree
  EXPECT_FALSE(down(a).visible);

  // The arrows are a snapshot of the facts, so they must be computed again after a change. One
  // rebirth lifts the lock on the right, evolution 3 the one on the left.
  f.rebirthCount = 1;
  f.evolutionCount = 3;
  a = computeMapArrows(f);
  EXPECT_FALSE(right(a).locked);
  EXPECT_EQ(right(a).target, map_id::kSunflowerField);
  EXPECT_EQ(right(a).labelKey, "maps.sunflowerField");
  // The same key, stored in clickedMapArrows, later takes the "new" mark off this arrow.
  EXPECT_EQ(right(a).clickKey, "right_map0");
  EXPECT_EQ(left(a).target, map_id::kNest);
  EXPECT_EQ(left(a).direction, -1);
}

// Each row looks at one arrow of one map with default facts. In the rows with a hidden arrow the
// target 0 is only a filler, because the loop compares targets for visible arrows alone.
TEST(MapArrows, TheMainRoadAndItsConditions) {
  const struct {
    const char* name;
    TravelFacts facts;
    int side;  // 0 right, 1 left, 2 up, 3 down
    bool visible;
    int target;
  } cases[] = {
      {"the bridge's enter button leads into the castle", on(map_id::kBridge), 0, true, map_id::kCastle},
      {"bridge back to the field", on(map_id::kBridge), 1, true, map_id::kSunflowerField},
      {"castle back to the bridge", on(map_id::kCastle), 1, true, map_id::kBridge},
      {"castle has no way right", on(map_id::kCastle), 0, false, 0},
      {"hub right to the nest", on(map_id::kExpeditionHub), 0, true, map_id::kNest},
      {"hub left to the sacrifice room", on(map_id::kExpeditionHub), 1, true, map_id::kSacrificeRoom},
      {"desert down to the meadow", on(map_id::kDesertMeadow), 3, true, map_id::kMeadow},
      {"aquarium up to the bridge", on(map_id::kAquarium), 2, true, map_id::kBridge},
      {"field back to the meadow", on(map_id::kSunflowerField), 1, true, map_id::kMeadow},
      {"the twig play room has no left arrow", on(map_id::kTwigNestPlayRoom), 1, false, 0},
  };
  for (const auto& c : cases) {
    const MapArrow arrow = computeMapArrows(c.facts)[static_cast<size_t>(c.side)];
    EXPECT_EQ(arrow.visible, c.visible) << c.name;
    // The target may be empty. The fallback -1 turns a visible arrow without a target into a
    // failed comparison that names its row.
    if (c.visible) EXPECT_EQ(arrow.target.value_or(-1), c.target) << c.name;
  }

  // The bridge's right arrow leads to the castle in both states. What hasEnteredDungeon changes is
  // the form: before it the arrow is an enter button with its own label and entersDungeon set,
  // afterwards an ordinary arrow.
  TravelFacts bridge = on(map_id::kBridge);
  EXPECT_TRUE(right(computeMapArrows(bridge)).entersDungeon);
  EXPECT_EQ(right(computeMapArrows(bridge)).labelKey, "misc.enterCastle");
  bridge.hasEnteredDungeon = true;
  EXPECT_EQ(right(computeMapArrows(bridge)).target, map_id::kCastle);
  EXPECT_FALSE(right(computeMapArrows(bridge)).entersDungeon);

  // The nest remembers where the player came from, but that map counts only while it can be
  // reached. With the desert as return map and no desert tree, the arrow falls back to the meadow.
  TravelFacts nest = on(map_id::kNest);
  nest.nestReturnMap = map_id::kDesertMeadow;
  EXPECT_EQ(right(computeMapArrows(nest)).target, map_id::kMeadow);  // without the desert tree
  nest.desertTreeOwned = true;
  EXPECT_EQ(right(computeMapArrows(nest)).target, map_id::kDesertMeadow);
  EXPECT_EQ(right(computeMapArrows(nest)).labelKey, "maps.desert");
  EXPECT_TRUE(left(computeMapArrows(nest)).locked);
  EXPECT_EQ(left(computeMapArrows(nest)).lockKey, "ui.nest2Complete");

  // Unlike the nest, the field does not fall back to another map here: the way back to the echo
  // field stays in place and is locked until the access is owned.
  TravelFacts field = on(map_id::kSunflowerField);
  field.sunflowerFieldReturnMap = map_id::kEchoField;
  EXPECT_TRUE(left(computeMapArrows(field)).locked);  // no echo access
  field.echoAccessOwned = true;
  EXPECT_FALSE(left(computeMapArrows(field)).locked);
}

// On this map up and down change the tree view. Up goes from the base view to "desert" and then to
// "archivist", each step needing its tree; down goes back. With only the desert tree owned, the
// desert view therefore offers down to "base" but nothing above.
TEST(MapArrows, TheSunflowerFieldsTreeViews) {
  TravelFacts f = on(map_id::kSunflowerField);
  EXPECT_FALSE(up(computeMapArrows(f)).visible);
  f.desertTreeOwned = true;
  MapArrows a = computeMapArrows(f);
  EXPECT_EQ(up(a).treeView, "desert");
  EXPECT_EQ(up(a).clickKey, "up_desert_tree");
  EXPECT_FALSE(down(a).visible);
  f.sunflowerTreeView = "desert";
  a = computeMapArrows(f);
  EXPECT_FALSE(up(a).visible);  // no archivist tree
  EXPECT_EQ(down(a).treeView, "base");
  EXPECT_TRUE(down(a).upperCase);
  f.archivistTreeOwned = true;
  EXPECT_EQ(up(computeMapArrows(f)).treeView, "archivist");
}

TEST(MapArrows, NewUntilUsedOrVisited) {
  TravelFacts f = on(map_id::kMeadow);
  f.rebirthCount = 1;
  f.evolutionCount = 3;
  EXPECT_TRUE(right(computeMapArrows(f)).isNew);
  EXPECT_TRUE(left(computeMapArrows(f)).isNew);
  // Two kinds of key end the "new" mark: the arrow's own click key, here for the right arrow, and
  // the visited key of the map it leads to, here for the left one.
  f.clickedMapArrows = {{"right_map0", true}, {"visited_map4", true}};
  EXPECT_FALSE(right(computeMapArrows(f)).isNew);
  EXPECT_FALSE(left(computeMapArrows(f)).isNew);
  // A locked arrow is never new.
  f.rebirthCount = 0;
  // With the clicks emptied, the missing mark can come only from the lock.
  f.clickedMapArrows = Json::object();
  EXPECT_FALSE(right(computeMapArrows(f)).isNew);
  // The meadow's desert arrow stays new until the desert intro was seen.
  f.desertTreeOwned = true;
  // A visited key is present on purpose, to show that it does not settle this arrow as it does the
  // others.
  f.clickedMapArrows = {{"visited_map9", true}};
  EXPECT_TRUE(up(computeMapArrows(f)).isNew);
  f.hasSeenDesertMapIntro = true;
  EXPECT_FALSE(up(computeMapArrows(f)).isNew);
}

// The tutorial stage outranks the normal rules. The facts set here would open right, left and up,
// yet the first stage hides all four arrows and the second leaves only the way to the desert.
TEST(MapArrows, TheMeadowsDesertTutorialStages) {
  TravelFacts f = on(map_id::kMeadow);
  f.rebirthCount = 1;
  f.evolutionCount = 3;
  f.desertTreeOwned = true;
  f.hasSeenDesertMapIntro = true;
  f.desertMapTutorialStage = "pending_meadow_dialogue";
  for (const MapArrow& a : computeMapArrows(f)) EXPECT_FALSE(a.visible);
  f.desertMapTutorialStage = "travel_to_desert";
  const MapArrows a = computeMapArrows(f);
  EXPECT_FALSE(right(a).visible);
  EXPECT_FALSE(left(a).visible);
  EXPECT_TRUE(up(a).visible);
  // The intro has been seen, which would normally end the mark, so it is the stage that makes the
  // arrow new again.
  EXPECT_TRUE(up(a).isNew);
}

// The arrows are drawn again when their signature changes: every input a lock or
// an arrow's visibility reads changes it, and progress no arrow reads does not.
TEST(MapArrows, TheSignatureFollowsEveryLockInput) {
  // A row changes its facts through a plain function pointer, so its lambda cannot capture
  // anything and must work on the facts it is given.
  const struct {
    const char* name;
    int map;
    void (*open)(TravelFacts&);
  } cases[] = {
      {"the first Reqwib opens the field", map_id::kMeadow, [](TravelFacts& f) { f.rebirthCount = 1; }},
      {"evolution 3 opens the nest", map_id::kDesertMeadow, [](TravelFacts& f) { f.evolutionCount = 3; }},
      {"the desert tree shows the way up", map_id::kMeadow, [](TravelFacts& f) { f.desertTreeOwned = true; }},
      {"the evolve node opens the bridge", map_id::kSunflowerField, [](TravelFacts& f) { f.hasUnlockedEvolve = true; }},
      {"the echo access opens the way back", map_id::kSunflowerField,
       [](TravelFacts& f) {
         // The access matters only when the echo field is the way back, so this row sets both
         // facts.
         f.sunflowerFieldReturnMap = map_id::kEchoField;
         f.echoAccessOwned = true;
       }},
      {"the archivist tree shows the echo field's arrow", map_id::kEchoField,
       [](TravelFacts& f) { f.archivistTreeOwned = true; }},
      {"the castle entered once turns the enter button into the arrow", map_id::kBridge,
       [](TravelFacts& f) { f.hasEnteredDungeon = true; }},
      {"the aquarium opens", map_id::kBridge, [](TravelFacts& f) { f.aquariumUnlocked = true; }},
      {"the expedition opens", map_id::kNest, [](TravelFacts& f) { f.expeditionUnlocked = true; }},
      {"the mine entrance shows the treasure room", map_id::kSecretRoom1,
       [](TravelFacts& f) { f.floorOneMineEntranceOpened = true; }},
      {"a used arrow is no longer new", map_id::kBridge,
       [](TravelFacts& f) {
         f.clickedMapArrows = {{"visited_map1", true}};
       }},
      {"the desert tutorial hides the arrows", map_id::kMeadow,
       [](TravelFacts& f) { f.desertMapTutorialStage = "pending_meadow_dialogue"; }},
  };
  for (const auto& c : cases) {
    TravelFacts before = on(c.map);
    // Starting from a copy means that only the row's own change can account for a different
    // signature.
    TravelFacts after = before;
    c.open(after);
    EXPECT_NE(mapArrowsSignature(computeMapArrows(before)), mapArrowsSignature(computeMapArrows(after))) << c.name;
  }

  // The treasure room depends on two facts in turn: the entrance shows the arrow, the second fact
  // unlocks it. The table starts from default facts, so this second step needs its own baseline
  // with the entrance already open.
  TravelFacts mine = on(map_id::kSecretRoom1);
  mine.floorOneMineEntranceOpened = true;
  const std::string lockedRoom = mapArrowsSignature(computeMapArrows(mine));
  mine.mineTreasureRoomUnlocked = true;
  EXPECT_NE(mapArrowsSignature(computeMapArrows(mine)), lockedRoom) << "the treasure room opens";

  TravelFacts f = on(map_id::kMeadow);
  f.rebirthCount = 1;
  const std::string once = mapArrowsSignature(computeMapArrows(f));
  // Going from 1 to 5 rebirths crosses no limit that the meadow's arrows test, so the signature
  // must stay the same and cause no new drawing.
  f.rebirthCount = 5;
  f.hasUnlockedEvolve = true;  // read on the field, not here
  EXPECT_EQ(mapArrowsSignature(computeMapArrows(f)), once);
}

TEST(FastTravel, UnlockedDestinationsInOrderWithoutTheCurrentMap) {
  TravelFacts f = on(map_id::kCastle);
  f.rebirthCount = 1;
  f.hasUnlockedEvolve = true;
  f.hasEnteredDungeon = true;
  f.evolutionCount = 3;
  std::vector<int> ids;
  for (const auto& d : fastTravelDestinations(f)) ids.push_back(d.mapId);
  // The castle has been entered but is missing, since it is the current map. The order is the
  // list's own: the nest comes before the field although its fact was set last.
  EXPECT_EQ(ids, (std::vector<int>{map_id::kMeadow, map_id::kNest, map_id::kSunflowerField, map_id::kBridge}));
  f.expeditionUnlocked = true;
  f.hasUnlockedDesertMap = true;
  const auto all = fastTravelDestinations(f);
  // Two more facts add three destinations, 4 + 3 = 7, and the desert moves in right behind the
  // meadow. The assertion stops the test before all[1] or back() could read a list that is too
  // short.
  ASSERT_EQ(all.size(), 7u);
  EXPECT_EQ(all[1].key, "desert");
  EXPECT_EQ(all.back().key, "sacrificeRoom");
  EXPECT_EQ(all.back().labelKey, "misc.sacrificeRoomLabel");
  EXPECT_EQ(all.back().accent, "#8b0000");
  EXPECT_EQ(fastTravelDestinations(on(map_id::kMeadow)).size(), 0u);  // only the meadow, which is here
}

// Either flag alone blocks travel on a map that otherwise allows it. Some maps block it whatever
// the flags say, and so does the desert tutorial.
TEST(FastTravel, Availability) {
  EXPECT_TRUE(fastTravelAvailable(on(map_id::kCastle), false, false));
  EXPECT_FALSE(fastTravelAvailable(on(map_id::kCastle), true, false));
  EXPECT_FALSE(fastTravelAvailable(on(map_id::kCastle), false, true));
  EXPECT_FALSE(fastTravelAvailable(on(map_id::kFloor1), false, false));
  EXPECT_FALSE(fastTravelAvailable(on(map_id::kTwigNestPlayRoom), false, false));
  TravelFacts tutorial = on(map_id::kMeadow);
  tutorial.desertMapTutorialStage = "travel_to_desert";
  EXPECT_FALSE(fastTravelAvailable(tutorial, false, false));
}

// The rows show which input wins. The start screen beats the map, the sunflower field follows its
// tree view, and castleMusic brings the castle track to the nest although the player is not in the
// castle.
TEST(Music, TrackPerMap) {
  const struct {
    int map;
    bool startScreen;
    const char* view;
    bool castleMusic;
    const char* track;
  } cases[] = {
      {map_id::kMeadow, false, "base", false, "general"},
      {map_id::kMeadow, true, "base", false, "menu"},
      {map_id::kCastle, false, "base", false, "castle"},
      {map_id::kBridge, false, "base", false, "bridge"},
      {map_id::kDesertMeadow, false, "base", false, "desert"},
      {map_id::kSunflowerField, false, "base", false, "general"},
      {map_id::kSunflowerField, false, "desert", false, "desert"},
      {map_id::kAquarium, false, "base", false, "abyss"},
      {map_id::kSecretRoom2, false, "base", true, "general"},  // run maps never take the castle rule
      {map_id::kNest, false, "base", true, "castle"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(chooseMusic(c.map, c.startScreen, c.view, c.castleMusic).track, c.track) << c.map;
}

}  // namespace
}  // namespace qwib
