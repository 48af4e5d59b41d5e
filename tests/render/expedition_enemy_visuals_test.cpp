/*
 * Pins down the rules that turn an enemy's simulated state into what is seen: where it is drawn,
 * which animation and frames it uses, how large it is, what it is drawn before, and which bar,
 * plate, tint and marks it gets. Most tests are tables of inputs and expected results fed to free
 * functions, with no canvas involved. State passes between calls only through objects the test
 * owns: an EnemyVisual carries position and speed from one spring step to the next, and the power
 * map is filled first and then read by id.
 */
#include "game/render/expedition_enemy_visuals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qwib {
namespace {

// Builds an enemy at full health with its family derived from the type. Position, state and rank
// flags keep their defaults, so a test sets just the fields its rule depends on, after this call.
DungeonEnemy enemy(EnemyId id, std::string type, double maxHealth = 100, double attack = 10) {
  DungeonEnemy e;
  e.id = id;
  e.type = std::move(type);
  e.family = enemyFamilyOf(e.type);
  e.maxHealth = maxHealth;
  e.health = maxHealth;
  e.attack = attack;
  return e;
}

TEST(ExpeditionEnemyVisuals, SpringEasesTowardTheTargetAndJumpsFarGaps) {
  EnemyVisual v;
  EXPECT_FALSE(stepEnemyDrawPosition(v, 100, 0, 1.0 / 60, false));
  // v = 100 * 12 / 60 = 20, damped by 0.8 to 16, moved 16 / 60.
  EXPECT_NEAR(v.x, 16.0 / 60, 1e-9);
  // Heavily damped: it closes in without ever passing the target.
  double furthest = v.x;
  // Once the speed has settled, it is about 0.8 of the gap per second, so a step closes roughly
  // 1/75 of what is left. After 600 steps, ten seconds, the 100 pixels have shrunk to about 0.03,
  // well within the 0.5 allowed below.
  for (int i = 0; i < 600; ++i) {
    stepEnemyDrawPosition(v, 100, 0, 1.0 / 60, false);
    // The largest position is kept because an overshoot that swung back would not show in the
    // final one.
    furthest = std::max(furthest, v.x);
  }
  EXPECT_LE(furthest, 100);
  EXPECT_NEAR(v.x, 100, 0.5);

  struct Case {
    double fromX, toX;
    bool scripted;
    bool jumps;
  } cases[] = {{0, 199, false, false}, {0, 201, false, true}, {0, 10, true, true}};
  // The first two rows bracket the jump distance, which lies between 199 and 201 pixels. The third
  // shows that scripted movement jumps even over 10 pixels, where the spring would otherwise
  // slide.
  for (const Case& c : cases) {
    EnemyVisual w;
    w.x = c.fromX;
    w.vx = 50;
    EXPECT_EQ(stepEnemyDrawPosition(w, c.toX, 0, 1.0 / 60, c.scripted), c.jumps) << c.toX;
    if (c.jumps) {
      EXPECT_EQ(w.x, c.toX);
      EXPECT_EQ(w.vx, 0);  // no slide carried on after a jump
    } else {
      EXPECT_LT(w.x, c.toX);
    }
  }
}

// Each row sets up two competing reasons and names the winner, so reordering the checks in
// chooseEnemyAnimState breaks at least one row. Zero health wins over the Respawn state, and
// Respawn over speed. A hit needs both the damage tag and a drop in health; with the drop alone
// the cobra goes on attacking.
TEST(ExpeditionEnemyVisuals, AnimationStateFollowsTheFixedOrder) {
  struct Case {
    const char* label;
    std::string type;
    double health;
    EnemyState state;
    EnemyAnimFacts facts;
    std::string_view previous;
    std::string_view expected;
  } cases[] = {
      {"dead beats respawning", "cobra", 0, EnemyState::Respawn, {}, "idle", "death"},
      {"respawn beats attacking", "cobra", 50, EnemyState::Respawn, {.speed = 40}, "idle", "respawn"},
      {"a hit beats an attack", "cobra", 50, EnemyState::Attack, {.hasDamageTag = true, .healthDropped = true},
       "idle", "damage"},
      {"no hit without the tag", "cobra", 50, EnemyState::Attack, {.healthDropped = true}, "idle", "attack"},
      {"an unfinished attack plays on", "cobra", 50, EnemyState::Move, {.speed = 40, .animUnfinished = true},
       "attack", "attack"},
      {"a finished attack gives way to moving", "cobra", 50, EnemyState::Move, {.speed = 40}, "attack", "move"},
      {"a slow drift is idle", "cobra", 50, EnemyState::Move, {.speed = 0.5}, "move", "idle"},
      {"flowers hide before they move", "flower-monster", 50, EnemyState::Hide, {.speed = 40}, "idle", "hide"},
      {"flowers take no hit animation", "flower-monster", 50, EnemyState::Hide,
       {.hasDamageTag = true, .healthDropped = true}, "idle", "hide"},
      {"only the critter plays", "cobra", 50, EnemyState::Idle, {.playfulDue = true}, "idle", "idle"},
      {"the critter plays when due", "hell-critter", 50, EnemyState::Idle, {.playfulDue = true}, "idle",
       "playful"},
  };
  for (const Case& c : cases) {
    DungeonEnemy e = enemy(1, c.type);
    e.health = c.health;
    e.state = c.state;
    EnemyVisual v;
    // The previous animation is an input too: a cobra already in Move keeps "attack" while that
    // animation is unfinished, and changes to "move" once it has ended.
    v.animState = c.previous;
    EXPECT_EQ(chooseEnemyAnimState(e, v, c.facts), c.expected) << c.label;
  }
  EXPECT_TRUE(isOneShotEnemyAnim("death"));
  EXPECT_FALSE(restartsEnemyAnim("death"));  // it stays on its last frame, never replays
  EXPECT_TRUE(restartsEnemyAnim("attack"));
  EXPECT_FALSE(isOneShotEnemyAnim("move"));
}

TEST(ExpeditionEnemyVisuals, FrameTagsFollowTheKindsRenamings) {
  DungeonEnemy twig = enemy(1, "twig-blight");
  DungeonEnemy flower = enemy(2, "flower-monster");
  DungeonEnemy warrior = enemy(3, "anubis-warrior");
  // The warrior's attack tag comes from this mode as well as from its type, so the mode must be
  // set before the tag is asked for.
  warrior.anubisWarriorAttackMode = "range";
  EXPECT_EQ(enemyFrameTag(twig, "move"), "walk");
  EXPECT_EQ(enemyFrameTag(twig, "attack"), "hitting");
  EXPECT_EQ(enemyFrameTag(flower, "hide"), "undergroundIdle");
  EXPECT_EQ(enemyFrameTag(warrior, "attack"), "attackRange");
  // A kind without a renaming gets the state's own name back as its tag.
  EXPECT_EQ(enemyFrameTag(enemy(4, "cobra"), "move"), "move");
  EXPECT_EQ(enemySheetStem("skeleton-warrior"), "skeletonWarrior");
  EXPECT_EQ(enemySheetStem("red-masked-forest-spirit"), "maskedForestSpirit");
}

TEST(ExpeditionEnemyVisuals, PowerScaleSpreadsOrdinaryEnemiesOnly) {
  std::unordered_map<EnemyId, double> power;
  // One ordinary enemy: no spread to place it in, the floor of the range.
  const std::vector<DungeonEnemy> alone = {enemy(1, "cobra", 500)};
  buildEnemyPowerVisualMap(alone, power);
  EXPECT_DOUBLE_EQ(power.at(1), 0.92);

  std::vector<DungeonEnemy> crowd;
  // Health runs from 50 to 3200 and attack from 5 to 40, both rising with the id. The order by
  // strength is therefore the order by id, however the two are weighed against each other.
  for (EnemyId i = 1; i <= 8; ++i) crowd.push_back(enemy(i, "ghoul", 50.0 * i * i, 5.0 * i));
  DungeonEnemy boss = enemy(20, "ghoul", 100);  // weaker than every ordinary one
  boss.isBoss = true;
  DungeonEnemy elite = enemy(21, "ghoul", 100);
  elite.isElite = true;
  DungeonEnemy fireball = enemy(22, "mini-fly", 1);
  // The family is overwritten because projectiles are left out of the map altogether. Code reading
  // the map must expect a missing id, as the count of 0 for id 22 shows.
  fireball.family = EnemyFamily::Projectile;
  crowd.push_back(boss);
  crowd.push_back(elite);
  crowd.push_back(fireball);
  buildEnemyPowerVisualMap(crowd, power);
  EXPECT_DOUBLE_EQ(power.at(20), 1);
  EXPECT_DOUBLE_EQ(power.at(21), 1);
  EXPECT_EQ(power.count(22), 0u);
  EXPECT_DOUBLE_EQ(power.at(1), 0.92);
  // The weakest ordinary enemy gets 0.92 and the strongest 0.24 more, 1.16; the others fall in
  // between.
  EXPECT_DOUBLE_EQ(power.at(8), 0.92 + 0.24);
  EXPECT_GT(power.at(5), power.at(4));

  // Bosses and elites keep their size factor whatever the crowd does.
  EXPECT_DOUBLE_EQ(enemyDrawScale(boss, 0.5), 2.2 * 1.8);
  // The 0.5 passed in has no effect on an elite: 2.2 * 1.4 = 3.08. An ordinary enemy is multiplied
  // by its power value instead, 2.2 * 0.92 = 2.024.
  EXPECT_DOUBLE_EQ(enemyDrawScale(elite, 0.5), 2.2 * 1.4);
  EXPECT_DOUBLE_EQ(enemyDrawScale(crowd[0], 0.92), 2.2 * 0.92);
  DungeonEnemy cobraBoss = enemy(30, "cobra");
  cobraBoss.isBoss = true;
  // A cobra boss takes a further 1.24 on top of the boss factor, about 4.91 in all.
  EXPECT_DOUBLE_EQ(enemyDrawScale(cobraBoss, 1), 2.2 * 1.8 * 1.24);
}

TEST(ExpeditionEnemyVisuals, DepthTiesDrawLootAndTotemBeforeAnEnemyAndActorsAfter) {
  constexpr double y = 400;
  struct Case {
    const char* what;
    DepthEntry entry;
    bool before;
  } cases[] = {
      {"loot level with it", {y, 5}, true},         {"totem level with it", {y, 8}, true},
      {"player level with it", {y, 20}, false},     {"parrot level with it", {y, 30}, false},
      {"parrot a little above", {y - 0.01, 30}, true}, {"loot a little below", {y + 0.01, 5}, false},
      {"loot within the tolerance", {y + 0.0005, 5}, true},
  };
  // Depth decides first and the layer only breaks ties. A gap of 0.01 counts as a real difference,
  // so the parrot above goes first despite its layer 30, while 0.0005 counts as level and lets
  // loot of layer 5 go first although it lies slightly lower.
  for (const Case& c : cases) EXPECT_EQ(drawsBeforeEnemy(c.entry, y), c.before) << c.what;

  // The entry at y - 1 comes out first even with the highest layer; the four at the same y then
  // follow by layer: 5, 8, 20, 30. This matches drawsBeforeEnemy, which puts 5 and 8 before the
  // enemy and 20 and 30 after it.
  std::vector<DepthEntry> entries = {{y, 30, 0, 0}, {y, 5, 1, 1}, {y, 20, 2, 2}, {y - 1, 30, 3, 3}, {y, 8, 4, 4}};
  sortDepthEntries(entries);
  std::vector<int> order;
  for (const DepthEntry& e : entries) order.push_back(e.layerOrder);
  EXPECT_EQ(order, (std::vector<int>{30, 5, 8, 20, 30}));
}

TEST(ExpeditionEnemyVisuals, BarsAndPlatesByRank) {
  struct Case {
    EnemyRank rank;
    std::string type;
    double barW, barH;
    std::string_view fill;
    int textPx;
    double plateH;
    std::string_view plateFrame;
  } cases[] = {
      {EnemyRank::Ordinary, "cobra", 48, 6, "#22c55e", 12, 0, ""},
      {EnemyRank::Elite, "cobra", 58, 7, "#a855f7", 14, 20, "#a855f7"},
      {EnemyRank::Boss, "cobra", 76, 8, "#f97316", 16, 28, "#f59e0b"},
      {EnemyRank::Boss, "frosty-slime", 76, 8, "#f97316", 16, 28, "#7dd3fc"},
  };
  for (const Case& c : cases) {
    const EnemyBarStyle bar = enemyBarStyle(c.rank);
    EXPECT_EQ(bar.width, c.barW);
    EXPECT_EQ(bar.height, c.barH);
    EXPECT_EQ(bar.fill, c.fill);
    EXPECT_EQ(bar.textPx, c.textPx);
    // The type matters for the plate's frame colour: a frosty slime boss has its own, while its
    // bar is that of any other boss. An ordinary enemy has a plate height of 0 and no frame.
    const EnemyPlateStyle plate = enemyPlateStyle(c.rank, c.type);
    EXPECT_EQ(plate.height, c.plateH);
    EXPECT_EQ(plate.frame, c.plateFrame) << c.type;
  }
  // The bar sits 10 pixels above an ordinary sprite, moved down by the kind's nudge; a boss's
  // 14 pixels plus a tenth of its height, the nudge grown by 1.35.
  EXPECT_DOUBLE_EQ(enemyBarTop(EnemyRank::Ordinary, 200, 80, 16), 200 - 16 + 16);
  // The 8 is the boss bar's own height, since the result is the bar's top edge: 200 - 32 + 21.6 =
  // 189.6. In the ordinary case above, 16 is the 10 pixel gap plus the bar's 6, and the sprite's
  // height plays no part.
  EXPECT_DOUBLE_EQ(enemyBarTop(EnemyRank::Boss, 200, 100, 16), 200 - 14 - 8 - 10 + 16 * 1.35);
  // A plate is as wide as the sprite's share or the name with its padding, whichever is wider.
  const EnemyPlateStyle boss = enemyPlateStyle(EnemyRank::Boss, "witch");
  EXPECT_EQ(enemyPlateWidth(boss, 100, 10), 58);
  // The padding comes to 34: a name 80 wide needs 114 and sets the width, while one 10 wide needs
  // just 44 and gives way to the sprite's 58.
  EXPECT_EQ(enemyPlateWidth(boss, 100, 80), 114);

  DungeonEnemy named = enemy(1, "fishfolk-brute");
  EXPECT_EQ(enemyDisplayName(named), "Fishfolk Brute");
  // A name that is set replaces the one made from the type. Hyphens and underscores both become
  // spaces, and each word gets a capital.
  named.name = "old_sea king";
  EXPECT_EQ(enemyDisplayName(named), "Old Sea King");
}

TEST(ExpeditionEnemyVisuals, NightTintDarkensTowardBlueAndKeepsAlpha) {
  struct Case {
    std::array<uint8_t, 4> in, out;
  } cases[] = {
      {{200, 100, 50, 255}, {132, 80, 61, 255}},
      {{255, 255, 255, 128}, {168, 191, 235, 128}},
      {{10, 20, 30, 0}, {10, 20, 30, 0}},  // transparent pixels are left alone
  };
  for (const Case& c : cases) {
    // The channels do not darken alike: in the first row red falls from 200 to 132 while blue
    // rises from 50 to 61, so scaling all three by one factor would fail here.
    EXPECT_EQ(actorNightTintPixel(c.in[0], c.in[1], c.in[2], c.in[3]), c.out);
  }
}

TEST(ExpeditionEnemyVisuals, ShinyFilterByKind) {
  EXPECT_EQ(shinyFilterFor("black-pudding"), "invert(1) saturate(1.8) hue-rotate(145deg) brightness(1.08) contrast(1.2)");
  EXPECT_EQ(shinyFilterFor("giant-black-pudding"), shinyFilterFor("black-pudding"));
  // FNV-1a of "a" is 0xe40c292c, 3826002220 mod 7 = 5: the sixth hue.
  EXPECT_EQ(fnv1a("a"), 0xe40c292cu);
  EXPECT_EQ(shinyFilterFor("a"), "hue-rotate(118deg) saturate(1.28) brightness(1.03) contrast(1.02)");
  // The filter is picked from the kind's name, so repeated calls must agree; otherwise a shiny
  // enemy could change colour between draws.
  EXPECT_EQ(shinyFilterFor("cobra"), shinyFilterFor("cobra"));
}

TEST(ExpeditionEnemyVisuals, InspectionIsBlockedOverPageInterface) {
  // The fields are id, tag, classes, role and an explicit blocking mark. A chain lists the element
  // under the pointer first and then its ancestors out to the body, so the first entry decides
  // whether the pointer is on the canvas or the bare game area.
  const PageElementFacts canvas{"game-canvas", "canvas", "", "", false};
  const PageElementFacts area{"game-area", "div", "", "", false};
  const PageElementFacts body{"", "body", "", "", false};
  const PageElementFacts window{"chest", "div", "panel chest-opening-window", "", false};
  // This span has nothing of its own that blocks. It blocks over the game area because it is
  // neither the canvas nor the area itself; outside the area, an element blocks through a button,
  // a dialog or a mark, and a plain one does not.
  const PageElementFacts label{"", "span", "", "", false};
  const PageElementFacts button{"", "button", "", "", false};
  const PageElementFacts dialog{"", "div", "", "dialog", false};
  const PageElementFacts marked{"", "div", "", "", true};
  const PageElementFacts elsewhere{"side", "div", "", "", false};
  struct Case {
    const char* what;
    std::vector<PageElementFacts> chain;
    bool blocked;
  } cases[] = {
      {"the canvas itself", {canvas, area, body}, false},
      {"the game area itself", {area, body}, false},
      {"a text over the canvas in the area", {label, area, body}, true},
      {"inside an open window", {label, window, area, body}, true},
      {"a button outside the area", {button, body}, true},
      {"a dialog", {label, dialog, body}, true},
      {"an element marked to block", {label, marked, body}, true},
      {"plain page outside the area", {elsewhere, body}, false},
      {"nothing under the pointer", {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(pageInterfaceBlocksWorldHover(c.chain), c.blocked) << c.what;
}

TEST(ExpeditionEnemyVisuals, DepthTierSplitsTheFloorInFiveBands) {
  EXPECT_EQ(enemyDepthTier(0, 0, 1000), 1);
  // Each band is 200 high here: 399 / 200 is 1.995, still the second band. The bottom edge, 1000,
  // would start a sixth and is held to 5, just as positions above the top are held to 1.
  EXPECT_EQ(enemyDepthTier(399, 0, 1000), 2);
  EXPECT_EQ(enemyDepthTier(1000, 0, 1000), 5);
  EXPECT_EQ(enemyDepthTier(-50, 0, 1000), 1);
  EXPECT_EQ(enemyDepthTier(10, 5, 5), 1);  // a floor without height
}

TEST(ExpeditionEnemyVisuals, AggressionTowardTheParrotAndRespawnClocks) {
  struct Case {
    const char* what;
    EnemyState state;
    bool boss;
    double distance;        // from the parrot along x
    double targetDistance;  // of its target
    bool aggressive;
  } cases[] = {
      {"moving within reach", EnemyState::Move, false, 330, 1000, true},
      {"moving beyond reach", EnemyState::Move, false, 350, 1000, false},
      {"a boss reaches farther", EnemyState::Move, true, 450, 1000, true},
      {"idle within reach", EnemyState::Idle, false, 100, 1000, false},
      {"idle, its target by the parrot", EnemyState::Idle, false, 600, 170, true},
      {"hiding never signals", EnemyState::Hide, false, 100, 0, false},
  };
  for (const Case& c : cases) {
    DungeonEnemy e = enemy(1, "cobra");
    e.state = c.state;
    e.isBoss = c.boss;
    e.x = c.distance;
    // The parrot stands at the origin, so these x values are the distances. A target 1000 away
    // keeps the target rule out of the first four rows; the idle enemy 600 away signals solely
    // because its target is 170 from the parrot.
    e.targetX = c.targetDistance;
    EXPECT_EQ(signalsAggression(e, 0, 0), c.aggressive) << c.what;
  }
  EXPECT_TRUE(showsAggroMark("harpy"));
  // The kind is matched as a whole, so "ice-harpy" does not inherit the mark from "harpy".
  EXPECT_FALSE(showsAggroMark("ice-harpy"));
  // Part seconds round up before the split into minutes, so 59.2 becomes 60 and reads 1:00. A
  // negative time is held at zero.
  EXPECT_EQ(respawnClock(59.2), "1:00");
  EXPECT_EQ(respawnClock(125), "2:05");
  EXPECT_EQ(respawnClock(-3), "0:00");
  EXPECT_EQ(toRomanNumeral(3), "III");
  // 14 needs the subtractive form, X followed by IV. Zero has no numeral and gives an empty
  // string.
  EXPECT_EQ(toRomanNumeral(14), "XIV");
  EXPECT_EQ(toRomanNumeral(0), "");
}

}  // namespace
}  // namespace qwib
