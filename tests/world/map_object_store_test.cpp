#include "game/world/map_object_store.h"

#include <gtest/gtest.h>

#include "game/world/map_object_views.h"
#include "game/world/map_registry.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

using test::findCall;

struct StateHost : MapViewHost {
  MapViewState state;
  MapViewState mapViewState() const override { return state; }
  MapObjectListPtr carpentryCollisionObjects() const override { return nullptr; }
  MapObjectList lumberyardCollisionBoxes() const override { return {}; }
};

MapObject solidSprite(std::string id, double x, double y) {
  MapObject o = test::sprite(std::move(id), "assets/rock.png", x, y);
  o.collision = true;
  return o;
}

// The renderer and the collision views over one store, as the game composes them.
struct SharedLists {
  test::RenderRig rig;
  StateHost host;
  MapObjectViews views{host, rig.mapObjects, rig.mapData.get()};

  SharedLists() : rig(makeData()) {
    host.state.currentMapId = map_id::kMeadow;
    rig.serve("assets/rock.png", 32, 32);
    rig.show(map_id::kMeadow);
    rig.frame();  // starts the image load
    rig.finishLoads();
  }
  static std::unique_ptr<InitialMapData> makeData() {
    auto data = test::preloadedMapData();
    data->set(map_id::kMeadow, {solidSprite("rock", 300, 300)});
    return data;
  }
};

TEST(MapObjectStore, DrawingAndCollisionReadTheSameLists) {
  SharedLists s;
  MapObjectStore& store = s.rig.mapObjects;
  ASSERT_TRUE(store.hasMap(map_id::kMeadow)) << "showing a map loads it into the store";
  EXPECT_EQ(s.rig.renderer->getObjectsForMap(map_id::kMeadow), store.objects(map_id::kMeadow));
  EXPECT_EQ(s.rig.renderer->getCollisionObjectsForMap(map_id::kMeadow), store.collisionObjects(map_id::kMeadow));

  // The rock is drawn where it blocks: 300 − 32 = 268 .. 332, 300 − 64 = 236 .. 300.
  EXPECT_GE(findCall(s.rig.frame(), ", 0, 0, 32, 32, 268, 236, 64, 64)"), 0);
  CollisionEntity bird{290, 280};
  EXPECT_TRUE(s.views.resolveEntityCollision(bird, 16, 10));
  EXPECT_EQ(bird.x, 260) << "pushed out of the left side";

  // Replaced in the store: both the drawing and the collision follow.
  store.setMapObjects(map_id::kMeadow, {solidSprite("rock", 600, 300)});
  const auto calls = s.rig.frame();
  EXPECT_LT(findCall(calls, ", 0, 0, 32, 32, 268, 236, 64, 64)"), 0);
  EXPECT_GE(findCall(calls, ", 0, 0, 32, 32, 568, 236, 64, 64)"), 0);
  CollisionEntity walker{290, 280};
  EXPECT_FALSE(s.views.resolveEntityCollision(walker, 16, 10));
  CollisionEntity blocked{590, 280};
  EXPECT_TRUE(s.views.resolveEntityCollision(blocked, 16, 10));
}

TEST(MapObjectStore, ViewsAreReusedWhileTheBaseListStaysAndRebuiltWhenItIsReplaced) {
  SharedLists s;
  MapObjectStore& store = s.rig.mapObjects;
  const MapObjectListPtr collision = s.views.getCollisionObjectsForCurrentMapView();
  const MapObjectListPtr visible = s.views.getVisibleObjectsForMapView(map_id::kMeadow);
  ASSERT_EQ(collision->size(), 1u);

  // Showing the map again, drawing it, or loading another map keeps its lists.
  s.rig.show(map_id::kMeadow);
  s.rig.frame();
  store.setMapObjects(map_id::kDesertMeadow, {solidSprite("elsewhere", 10, 10)});
  EXPECT_EQ(s.views.getCollisionObjectsForCurrentMapView(), collision);
  EXPECT_EQ(s.views.getVisibleObjectsForMapView(map_id::kMeadow), visible);

  // The same content in a new list is a new base: the views are built again.
  store.setMapObjects(map_id::kMeadow, *store.mapObjects(map_id::kMeadow));
  const MapObjectListPtr rebuilt = s.views.getCollisionObjectsForCurrentMapView();
  EXPECT_NE(rebuilt, collision);
  EXPECT_EQ(rebuilt->size(), 1u);
  EXPECT_NE(s.views.getVisibleObjectsForMapView(map_id::kMeadow), visible);
  EXPECT_EQ(s.views.getCollisionObjectsForCurrentMapView(), rebuilt);

  // The nest is loaded again each time it is shown (its river follows the view).
  s.rig.show(map_id::kNest);
  const MapObjectListPtr nest = store.objects(map_id::kNest);
  s.rig.show(map_id::kNest);
  EXPECT_NE(store.objects(map_id::kNest), nest);
}

TEST(MapObjectStore, PortalsFallBackToTheMapDataUntilTheMapIsLoaded) {
  auto data = test::preloadedMapData();
  data->set(map_id::kMeadow, {makePortal("hub", "enter_expedition", 528, 300, 140, 70)});
  MapObjectStore store;
  StateHost host;
  MapObjectViews views(host, store, data.get());
  EXPECT_EQ(views.getExpeditionPortalObjectsForMap(map_id::kMeadow).size(), 1u) << "from the map data";
  store.setMapObjects(map_id::kMeadow, {makePortal("loaded", "enter_expedition", 100, 100, 140, 70)});
  const MapObjectList loaded = views.getExpeditionPortalObjectsForMap(map_id::kMeadow);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].id, "loaded");
}

}  // namespace
}  // namespace qwib
