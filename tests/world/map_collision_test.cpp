/*
 * Checks how boxes are pushed out of walls, and which walls, objects and portals a map offers in a
 * given game state. The first tests hand wall lists straight to the resolver and compare exact
 * positions. The later ones put lists in a store behind a fake host, so the views filter them by
 * game state before they are used. The last tests run the whole step that follows movement, with
 * fake actors that take the results back. Lists are shared and immutable, and comparing their
 * pointers is how a cached result is told from a new one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "game/world/map_object_collision_resolver.h"
#include "game/world/map_object_store.h"
#include "game/world/map_object_views.h"

namespace qwib {
namespace {

// A wall standing on (x, bottom), scale 1.
MapObject wall(double left, double top, double right, double bottom) {
  // The object's x is the middle of the box and its y the bottom edge: 100, 100, 200, 200 gives x
  // 150, y 200, width 100 and height 100.
  return makeCollisionBox("wall", (left + right) / 2, bottom, right - left, bottom - top);
}

// Each call makes a new list object. Two lists with equal walls are still different lists to the
// resolver and to the pointer comparisons below.
MapObjectListPtr list(std::initializer_list<MapObject> objects) {
  return std::make_shared<const MapObjectList>(objects);
}

// Entity boxes are 10 x 10 unless said otherwise; (x, y) are the feet.
TEST(MapCollision, PushOutByLeastPenetration) {
  // A box reaches 5 to each side of x and 10 up from y. At (97, 150) its right edge is 102, 2
  // inside the wall, so x goes back to 95. At (98, 101) it is 3 deep from the left but 1 deep from
  // the top, so it moves up to 100. At x 95 the right edge is exactly 100, and touching is no
  // overlap.
  struct Case {
    const char* what;
    double x, y;
    double expectX, expectY;
    bool vxZeroed, vyZeroed;
  };
  // The wall spans 100..200 x 100..200.
  const Case cases[] = {
      {"in from the left", 97, 150, 95, 150, true, false},
      {"in from the right", 203, 150, 205, 150, true, false},
      {"in from the top", 150, 103, 150, 100, false, true},
      {"in from the bottom", 150, 207, 150, 210, false, true},
      {"touching the left edge", 95, 150, 95, 150, false, false},
      {"touching the top edge", 150, 100, 150, 100, false, false},
      {"corner: the smaller overlap wins", 98, 101, 98, 100, false, true},
  };
  const MapObjectListPtr walls = list({wall(100, 100, 200, 200)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapObjectCollisionResolver resolver;
    // Two different non-zero speeds show that a push clears the speed along its own axis and
    // leaves the other alone.
    CollisionEntity e{c.x, c.y, 3.0, 4.0};
    const bool pushed = resolver.resolve(e, 10, 10, walls);
    EXPECT_EQ(pushed, c.vxZeroed || c.vyZeroed);
    EXPECT_EQ(e.x, c.expectX);
    EXPECT_EQ(e.y, c.expectY);
    EXPECT_EQ(*e.vx, c.vxZeroed ? 0 : 3);
    EXPECT_EQ(*e.vy, c.vyZeroed ? 0 : 4);
  }
}

TEST(MapCollision, TiesGoToTheFirstSideInOrder) {
  MapObjectCollisionResolver resolver;
  // Centred in a wall as wide as it: left and right penetrations tie (10 each) -> pushed left.
  CollisionEntity a{150, 150};
  // The box spans 145..155, exactly the wall's width, so leaving by either side costs 10, while up
  // costs 150 and down 260. Left wins the tie: 145 - 5 = 140.
  resolver.resolve(a, 10, 10, list({wall(145, 0, 155, 400)}));
  EXPECT_EQ(a.x, 140);
  EXPECT_EQ(a.y, 150);
  EXPECT_FALSE(a.vx) << "an entity without velocity gets none";
  // Vertical tie (a short wall just as tall as the box) -> pushed up.
  CollisionEntity b{150, 155};
  // Here the box spans 145..155 in height, as the wall does. Up and down both cost 10, and up is
  // taken, which puts the feet on the wall's top at 145.
  resolver.resolve(b, 10, 10, list({wall(0, 145, 400, 155)}));
  EXPECT_EQ(b.x, 150);
  EXPECT_EQ(b.y, 145);
}

TEST(MapCollision, OverlapsAreResolvedInListOrderWithinOnePass) {
  MapObjectCollisionResolver resolver;
  // Out of the first wall to the left, which lands on top of the second wall: out of it upward.
  const MapObjectListPtr walls = list({wall(100, 0, 200, 400), wall(70, 392, 100, 420)});
  // The box starts at 98..108 x 385..395 and leaves the first wall by 8 to the left, landing at
  // 90..100. From there the second wall is 3 deep from above and 10 from its right side, so the
  // box goes up to 392. Measured from the old position, the second wall would have been 2 deep
  // from the right and pushed the box that way instead.
  CollisionEntity e{103, 395};
  EXPECT_TRUE(resolver.resolve(e, 10, 10, walls));
  EXPECT_EQ(e.x, 95);
  EXPECT_EQ(e.y, 392) << "the second wall is pushed out of from the new position";
}

TEST(MapCollision, StopsAfterFourPasses) {
  // Each wall catches the box only where the previous one pushed it, and comes earlier in the
  // list, so every push needs a pass of its own. A fifth pass would move it to 31.9375.
  const MapObjectListPtr walls = list({wall(26.75, -500, 26.9375, 500), wall(21.5, -500, 21.875, 500),
                                       wall(16, -500, 16.75, 500), wall(10, -500, 11.5, 500), wall(-20, -500, 6, 500)});
  MapObjectCollisionResolver resolver;
  // The pushes all go right, through the walls from last to first: 5 to 11, then 16.5, 21.75 and
  // 26.875. In the second step, for example, the box spans 6..16 and the wall 10..11.5, so right
  // costs 5.5 and left 6. The sizes are exact binary fractions, so the result can be compared
  // without a tolerance.
  CollisionEntity e{5, 0};
  EXPECT_TRUE(resolver.resolve(e, 10, 10, walls));
  EXPECT_EQ(e.x, 26.875);
  EXPECT_EQ(e.y, 0);
}

TEST(MapCollision, ColliderRules) {
  MapObject zeroSize = makeCollisionBox("zero", 100, 100, 0, 0);
  MapObject noScale = makeCollisionBox("noScale", 300, 100, 64, 64);
  noScale.scale.reset();
  MapObject passable = makeCollisionBox("passable", 500, 100, 64, 64, false);
  MapObject scaled = makeCollisionBox("scaled", 700, 100, 10, 10);
  scaled.scale = 3;
  const MapObjectListPtr objects = list({zeroSize, noScale, passable, scaled});
  MapObjectCollisionResolver resolver;
  // The object without a scale and the passable one give no collider, so two of the four objects
  // remain.
  const MapColliderIndex* index = resolver.getIndex(objects);
  ASSERT_TRUE(index);
  ASSERT_EQ(index->colliders.size(), 2u);
  EXPECT_EQ(index->colliders[0].halfWidth, 16) << "a size of 0 counts as 32";
  // A collider's y is the middle of the box, not its foot: 100 - 32 / 2 = 84.
  EXPECT_EQ(index->colliders[0].y, 84);
  // The order is the place in the source list, not among the colliders. It keeps 3 although this
  // is the second collider, so the list order of the walls is not lost.
  EXPECT_EQ(index->colliders[1].order, 3u);
  // The scale applies to the size before halving: 10 x 3 / 2 = 15.
  EXPECT_EQ(index->colliders[1].halfHeight, 15);
  EXPECT_EQ(index->maxHalfWidth, 16);

  CollisionEntity inZero{120, 90};  // outside a 0 x 0 box, inside the 32 x 32 one
  EXPECT_TRUE(resolver.resolve(inZero, 10, 10, objects));
  CollisionEntity inNoScale{300, 90};
  EXPECT_FALSE(resolver.resolve(inNoScale, 10, 10, objects)) << "no scale never blocks";
  CollisionEntity inPassable{500, 90};
  EXPECT_FALSE(resolver.resolve(inPassable, 10, 10, objects));

  // A list in which nothing blocks has no index at all, so callers of getIndex() must expect null.
  EXPECT_EQ(resolver.getIndex(list({passable})), nullptr);
  CollisionEntity any{500, 90};
  EXPECT_FALSE(resolver.resolve(any, 10, 10, list({})));
  EXPECT_FALSE(resolver.resolve(any, 10, 10, nullptr));
}

TEST(MapCollision, TheIndexBelongsToTheListItWasBuiltFrom) {
  MapObjectCollisionResolver resolver;
  MapObjectListPtr first = list({wall(100, 100, 200, 200)});
  const MapColliderIndex* firstIndex = resolver.getIndex(first);
  EXPECT_EQ(resolver.getIndex(first), firstIndex) << "built once per list";

  // A changed list is a new list with an index of its own.
  MapObjectListPtr changed = list({wall(100, 100, 200, 200), wall(300, 100, 400, 200)});
  CollisionEntity e{350, 150};
  EXPECT_FALSE(resolver.resolve(e, 10, 10, first));
  EXPECT_TRUE(resolver.resolve(e, 10, 10, changed));

  // A released list's place may be reused: its index is not.
  for (int round = 0; round < 50; ++round) {
    // Releasing the list before making the next one lets the allocator hand out the same address
    // again. An index found by address alone would, in the first round, still answer with the wall
    // at 100..200 and miss the one at 1000..1100.
    first.reset();
    first = list({wall(1000, 100, 1100, 200)});
    CollisionEntity inNew{1050, 150};
    ASSERT_TRUE(resolver.resolve(inNew, 10, 10, first)) << round;
    CollisionEntity inOld{150, 150};
    ASSERT_FALSE(resolver.resolve(inOld, 10, 10, first)) << round;
  }
}

// ---------------------------------------------------------------- views and the collision step

struct FakeHost : MapViewHost {
  // A plain field, so a test changes the game's progress by assigning to it between two calls. The
  // views ask for it again through mapViewState().
  MapViewState state;
  MapObjectStore store;
  MapObjectListPtr carpentry = std::make_shared<const MapObjectList>();
  MapObjectList lumberyard;
  MapViewState mapViewState() const override { return state; }
  MapObjectListPtr carpentryCollisionObjects() const override { return carpentry; }
  MapObjectList lumberyardCollisionBoxes() const override { return lumberyard; }
};

TEST(MapObjectViews, VisibilityRules) {
  FakeHost host;
  MapObjectViews views(host, host.store, nullptr);
  // Applies one change to an otherwise identical sprite, so a difference in visibility comes from
  // the fields set in the lambda.
  auto withField = [](auto set) {
    MapObject o = makeSprite("o", "assets/tileset/tileset.png", 0, 0, 32, 32, 2, 0, 0);
    set(o);
    return o;
  };
  MapObject aquarium = makePortal("a", "enter_aquarium", 0, 0, 100, 50);
  aquarium.evolutionRequired = 99;  // ignored: the aquarium alone decides
  const MapObject evolution = withField([](MapObject& o) { o.evolutionRequired = 3; });
  const MapObject tier = withField([](MapObject& o) { o.nestTierRequired = 2; });
  const MapObject hiddenAt = withField([](MapObject& o) { o.nestTierHiddenAt = 3; });
  const MapObject market = withField([](MapObject& o) { o.fishMarketUnlockedRequired = true; });
  const MapObject well = withField([](MapObject& o) { o.nestWateringWellRequired = true; });
  // Carries no unlock flag: the piece of the tileset it shows, together with map 4, is what ties
  // it to the watering well. The next object shows the same piece on map 0 and is visible from the
  // start.
  const MapObject wellSprite =
      withField([](MapObject& o) { o.sx = 704, o.sy = 288, o.sw = 64, o.sh = 32, o.mapId = 4; });
  const MapObject wellSpriteElsewhere =
      withField([](MapObject& o) { o.sx = 704, o.sy = 288, o.sw = 64, o.sh = 32, o.mapId = 0; });
  const MapObject pond = withField(
      [](MapObject& o) { o.spriteSrc = "assets/tileset/town-tileset-v1-4.png", o.sx = 1184, o.sy = 576, o.y = 1100; });
  struct Case {
    const char* what;
    const MapObject* object;
    // Sets the one piece of state that should make the object visible. Each object is tested first
    // against a default state and then against this one.
    std::function<void(MapViewState&)> unlock;
    bool lockedVisible;
  };
  const Case cases[] = {
      {"aquarium portal", &aquarium, [](MapViewState& s) { s.aquariumUnlocked = true; }, false},
      {"evolution", &evolution, [](MapViewState& s) { s.evolutionCount = 3; }, false},
      {"nest tier", &tier, [](MapViewState& s) { s.nestTier = 2; }, false},
      {"hidden at tier", &hiddenAt, [](MapViewState& s) { s.nestTier = 2; }, true},
      {"fish market", &market, [](MapViewState& s) { s.fishMarketUnlocked = true; }, false},
      {"watering well flag", &well, [](MapViewState& s) { s.wateringWell = true; }, false},
      {"watering well sprite on the nest", &wellSprite, [](MapViewState& s) { s.wateringWell = true; }, false},
      {"the same sprite elsewhere", &wellSpriteElsewhere, [](MapViewState&) {}, true},
      {"fish breeding pond", &pond, [](MapViewState& s) { s.fishBreeding = true; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapViewState locked;
    EXPECT_EQ(views.isMapObjectEvolutionVisible(*c.object, locked), c.lockedVisible);
    MapViewState open;
    c.unlock(open);
    EXPECT_TRUE(views.isMapObjectEvolutionVisible(*c.object, open));
  }
  MapViewState tier3;
  // The table always expects its second state to show the object, so the upper limit is checked
  // here: nestTierHiddenAt 3 still shows the object at tier 2 and hides it from tier 3.
  tier3.nestTier = 3;
  EXPECT_FALSE(views.isMapObjectEvolutionVisible(hiddenAt, tier3));
  EXPECT_FALSE(views.isMapObjectEvolutionVisible(nullptr));
}

TEST(MapObjectViews, VisibleViewIsCachedByBaseListAndStateKey) {
  FakeHost host;
  MapObject gated = makeSprite("gated", "x.png", 0, 0, 32, 32, 1, 0, 0);
  gated.evolutionRequired = 2;
  host.store.setMapObjects(0, {makeSprite("free", "x.png", 0, 0, 32, 32, 1, 0, 0), gated});
  MapObjectViews views(host, host.store, nullptr);
  const MapObjectListPtr first = views.getVisibleObjectsForMapView(0);
  ASSERT_EQ(first->size(), 1u);
  EXPECT_EQ(views.getVisibleObjectsForMapView(0), first) << "same base, same key";
  // No call tells the views about the change. The count is part of the cache key, so the next
  // request builds a new list, now with the gated sprite.
  host.state.evolutionCount = 2;
  const MapObjectListPtr evolved = views.getVisibleObjectsForMapView(0);
  EXPECT_NE(evolved, first);
  EXPECT_EQ(evolved->size(), 2u);
  // The state key is the same as before, so it is the replaced base list that makes the cached
  // view stale.
  host.store.setMapObjects(0, {gated});
  EXPECT_NE(views.getVisibleObjectsForMapView(0), evolved) << "a new base list";
}

TEST(MapObjectViews, CollisionViewsPerMap) {
  FakeHost host;
  MapObject desertWall = wall(0, 0, 10, 10);
  desertWall.sunflowerTreeView = "desert";
  MapObject untagged = wall(20, 0, 30, 10);
  MapObject archivistWall = wall(40, 0, 50, 10);
  archivistWall.sunflowerTreeView = "archivist";
  // One wall for each kind of tag, so the sizes below tell which of them got through.
  host.store.setMapObjects(1, {desertWall, untagged, archivistWall});
  MapObjectViews views(host, host.store, nullptr);

  EXPECT_TRUE(views.getCollisionObjectsForMapView(1)->empty()) << "no view: the base field has no walls";
  host.state.sunflowerTreeView = "base";
  EXPECT_TRUE(views.getCollisionObjectsForMapView(1)->empty());
  host.state.sunflowerTreeView = "desert";
  EXPECT_EQ(views.getCollisionObjectsForMapView(1)->size(), 2u) << "untagged walls belong to the desert";
  host.state.sunflowerTreeView = "archivist";
  EXPECT_EQ(views.getCollisionObjectsForMapView(1)->size(), 1u);

  // The nest adds the grain silo, and the lumberyard's boxes once it is bought.
  host.store.setMapObjects(4, {wall(0, 0, 10, 10)});
  // The host offers this box from the start, yet the nest has two walls until the level is raised.
  // The level decides whether the box counts, not whether the host returns one.
  host.lumberyard = {wall(500, 500, 600, 600)};
  const MapObjectListPtr nest = views.getCollisionObjectsForMapView(4);
  ASSERT_EQ(nest->size(), 2u);
  EXPECT_EQ(nest->back().id, "nest_grain_silo_collision");
  // The combined list is cached too: asking again with the same state gives the same pointer,
  // which also lets the resolver keep its index.
  EXPECT_EQ(views.getCollisionObjectsForMapView(4), nest);
  host.state.lumberyardLevel = 1;
  EXPECT_EQ(views.getCollisionObjectsForMapView(4)->size(), 3u);

  // The workshop's scene comes from the carpentry.
  host.carpentry = list({wall(0, 0, 5, 5)});
  // The carpentry's own pointer is passed on, not a copy, and nothing was stored for map 31.
  EXPECT_EQ(views.getCollisionObjectsForMapView(31), host.carpentry);
}

TEST(MapObjectViews, TheOpenedMineEntranceCanBeWalkedInto) {
  FakeHost host;
  host.state.currentMapId = 17;
  // The first wall is the barrier, and (511, 650) lies well inside it. The second is far from the
  // entity and has to survive the opening, which is why one object is left below.
  host.store.setMapObjects(17, {wall(447, 600, 575, 704), wall(0, 0, 100, 100)});
  MapObjectViews views(host, host.store, nullptr);
  CollisionEntity before{511, 650};
  EXPECT_TRUE(views.resolveEntityCollision(before, 16, 10)) << "the barrier blocks";
  host.state.floorOneMineEntranceOpened = true;
  EXPECT_EQ(views.getCollisionObjectsForCurrentMapView()->size(), 1u);
  CollisionEntity after{511, 650};
  EXPECT_FALSE(views.resolveEntityCollision(after, 16, 10));
  EXPECT_EQ(after.x, 511);
}

TEST(MapObjectViews, PortalsAndTheirRadius) {
  FakeHost host;
  MapObject gated = makePortal("gated", "next_floor", 0, 0, 140, 70);
  gated.evolutionRequired = 5;
  host.store.setMapObjects(5, {makePortal("hub", "enter_expedition", 528, 300, 140, 70), gated,
                               makeSprite("s", "x.png", 0, 0, 1, 1, 1, 0, 0)});
  MapObjectViews views(host, host.store, nullptr);
  // Three objects are stored but one is returned: the gated portal needs five evolutions and the
  // sprite is no portal. Asking for next_floor therefore finds nothing, although such a portal
  // exists.
  EXPECT_EQ(views.getExpeditionPortalObjectsForMap(5).size(), 1u);
  EXPECT_EQ(views.getExpeditionPortalObjectsForMap(5, "enter_expedition").size(), 1u);
  EXPECT_TRUE(views.getExpeditionPortalObjectsForMap(5, "next_floor").empty());
  EXPECT_TRUE(views.getExpeditionPortalObjectsForMap(9).empty()) << "not loaded and no map data";

  struct Case {
    std::optional<double> radius, sw, scale;
    double expected;
  };
  // A positive stored radius is used, but never below 12, so 5 becomes 12. A radius of 0 or a
  // missing one falls back on the drawn width: 100 at scale 2 is 200, and half of that is 100.
  // With no size either, the width counts as 140, which gives 70.
  const Case cases[] = {
      {70, 140, 1, 70},
      {5, 140, 1, 12},
      {std::nullopt, 140, 1, 70},
      {0, 100, 2, 100},
      {std::nullopt, 0, 1, 70},  // a stored size of 0 counts as absent
      {std::nullopt, std::nullopt, std::nullopt, 70},
      {std::nullopt, 100, 0.01, 12},
      {-3, 300, 0.05, 15},
  };
  for (const Case& c : cases) {
    MapObject p;
    p.portalRadius = c.radius, p.sw = c.sw, p.scale = c.scale;
    EXPECT_EQ(getExpeditionPortalRadius(p), c.expected);
  }
  EXPECT_EQ(normalizeExpeditionPortalType("secret_room_return"), "secret_room_return");
  EXPECT_EQ(normalizeExpeditionPortalType("teleport"), std::nullopt);
}

struct FakeActors : MapCollisionActors {
  CollisionEntity playerBody;
  bool active = true;
  std::optional<Vec2> parrot;
  std::vector<CollisionEnemy> enemies;
  // Holds the roam timer of each enemy that was made idle. A test must size it to the number of
  // enemies first, because setEnemyIdle() writes by index without growing it.
  std::vector<std::optional<double>> idle;
  bool oreRan = false;
  CollisionEntity player() const override { return playerBody; }
  void setPlayer(const CollisionEntity& p) override { playerBody = p; }
  void resolveMineOreCollision(CollisionEntity& p) override {
    oreRan = true;
    // A visible shift of one pixel shows both that this step ran and that its result is written
    // back to the player.
    p.x += 1;
  }
  bool expeditionCollisionActive() const override { return active; }
  std::optional<Vec2> livingParrot() const override { return parrot; }
  size_t enemyCount() const override { return enemies.size(); }
  CollisionEnemy enemy(size_t i) const override { return enemies[i]; }
  void setEnemyPosition(size_t i, const CollisionEntity& moved) override {
    enemies[i].x = moved.x;
    enemies[i].y = moved.y;
  }
  void setEnemyIdle(size_t i, double roamTimer) override { idle[i] = roamTimer; }
  // A fixed value makes the roam timer predictable: 0.5 gives the 0.75 expected below.
  double random() override { return 0.5; }
};

TEST(MapObjectViews, PlayerAndNearbyEnemiesCollideAfterMovement) {
  FakeHost host;
  host.state.currentMapId = 6;
  // A tall wall at x 100..200; each enemy stands 2 pixels inside its left edge.
  host.store.setMapObjects(6, {wall(100, -5000, 200, 5000)});
  MapObjectViews views(host, host.store, nullptr);
  FakeActors actors;
  actors.playerBody = CollisionEntity{95, 0, 5.0, 1.0};  // 3 pixels into the wall
  auto enemyAt = [](double y) {
    CollisionEnemy e;
    e.x = 92;
    e.y = y;
    e.moving = true;
    return e;
  };
  // The player is pushed to x 92, the enemies' own x, so the first enemy is exactly 900 away and
  // still counts as near, while the second at 901 does not. The last two stand right beside the
  // player, so distance cannot be why they stay put.
  actors.enemies = {enemyAt(900), enemyAt(901), enemyAt(2000), enemyAt(3000), enemyAt(0), enemyAt(0)};
  actors.enemies[2].boss = true;  // far, but a boss
  actors.enemies[3].moving = false;
  actors.parrot = Vec2{92, 3500};  // brings the enemy at 3000 within range
  actors.enemies[4].type = "mini-fly";
  actors.enemies[4].projectileKind = "imp-fireball";
  actors.enemies[5].alive = false;
  actors.idle.resize(actors.enemies.size());

  views.handleMapCollisions(actors);
  EXPECT_EQ(actors.playerBody.x, 92);
  EXPECT_EQ(*actors.playerBody.vx, 0);
  EXPECT_FALSE(actors.oreRan);
  // The first four follow from range, boss and parrot. The fifth stays because of its type and
  // projectile, the sixth because it is not alive.
  const double moved[] = {90, 92, 90, 90, 92, 92};
  for (size_t i = 0; i < actors.enemies.size(); ++i) EXPECT_EQ(actors.enemies[i].x, moved[i]) << "enemy " << i;
  EXPECT_EQ(actors.idle[0], 0.75) << "a pushed moving enemy stops to roam";
  EXPECT_FALSE(actors.idle[3]) << "an idle enemy stays as it is";
  EXPECT_FALSE(actors.idle[1]);

  // Secret rooms and runs fighting in the background leave the enemies alone.
  for (int variant = 0; variant < 2; ++variant) {
    FakeActors quiet = actors;
    quiet.playerBody = CollisionEntity{95, 0};
    // An enemy this close would be pushed to 90 on a normal floor, so staying at 92 shows that the
    // enemies were skipped. The player is still expected to be pushed.
    quiet.enemies = {enemyAt(0)};
    quiet.idle.assign(1, std::nullopt);
    if (variant == 0) {
      host.state.currentMapId = 17;
      // Map 17 gets the very same wall as map 6, so the map number is the one thing that differs
      // in this variant.
      host.store.setMapObjects(17, *host.store.mapObjects(6));
    } else {
      host.state.currentMapId = 6;
      quiet.active = false;
    }
    views.handleMapCollisions(quiet);
    EXPECT_EQ(quiet.playerBody.x, 92) << variant;
    EXPECT_EQ(quiet.enemies[0].x, 92) << variant;
  }
}

TEST(MapObjectViews, TheMineRoomRunsItsOreCollisionEvenWithoutWalls) {
  FakeHost host;
  host.state.currentMapId = 25;
  MapObjectViews views(host, host.store, nullptr);
  FakeActors actors;
  actors.playerBody = CollisionEntity{10, 10};
  views.handleMapCollisions(actors);
  EXPECT_TRUE(actors.oreRan);
  // The player began at 10. The shift made by the ore step reaches the player even though this map
  // has no wall list in the store.
  EXPECT_EQ(actors.playerBody.x, 11);

  host.state.currentMapId = 0;
  FakeActors elsewhere;
  views.handleMapCollisions(elsewhere);
  EXPECT_FALSE(elsewhere.oreRan);
}

}  // namespace
}  // namespace qwib
