/*
 * A hand-operated fetch drives the map data loader, so a test decides when each reply arrives and
 * what it holds. The usual path is to start a preload, look at the loader while the request is
 * open, answer it with a small JSON text, then check the callbacks, the table and the maps built
 * later. Requests are answered by their position in the recorded list, so a request has to be made
 * before it can be answered. After a failure the same loader is asked again, to show that nothing
 * of the failed load is left behind.
 */
#include "game/world/initial_map_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "game/base/json.h"
#include "game/world/eden_night_map.h"

namespace qwib {
namespace {

// Holds a single object, on map 5 at (-96, 352), using palette row 0. The id expected later,
// 5_0_-96_352, joins the map, the place in the list and the two coordinates, so moving the object
// here changes that id.
std::string smallFile() {
  const Json palette = Json::array({Json::array(
      {0, 1, 1, 0, 0, 32, 32, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})});
  const Json file = {{"strings", Json::array({"collision_box", ""})},
                     {"palette", palette},
                     {"objects", {{"5", Json::array({Json::array({-96, 352, 0, 0.5})})}}}};
  return file.dump();
}

// A fetch whose replies the test hands out one by one.
struct ScriptedFetch {
  struct Call {
    std::string url;
    int timeoutMs;
    std::function<void(MapDataFetchReply)> done;
  };
  std::vector<Call> calls;
  // The returned function captures this, so the struct must stay in place and outlive every loader
  // that uses it. A call is just recorded: no reply comes from inside preloadInitialMapData().
  MapDataFetch fn() {
    return [this](const std::string& url, int timeoutMs, std::function<void(MapDataFetchReply)> done) {
      calls.push_back({url, timeoutMs, std::move(done)});
    };
  }
  // Runs the recorded callback at once, so its effects can be checked on the next line. An index
  // with no recorded call throws from at().
  void answer(size_t i, MapDataFetchReply reply) { calls.at(i).done(std::move(reply)); }
};

MapDataFetchReply okReply(std::string body) {
  MapDataFetchReply r;
  r.ok = true;
  r.status = 200;
  r.statusText = "OK";
  r.body = std::move(body);
  return r;
}

TEST(InitialMapData, AccessBeforePreloadThrows) {
  ScriptedFetch fetch;
  InitialMapData data(fetch.fn());
  // Even has("abc"), which is false once data is loaded, must throw here: the check for loaded
  // data comes before the key is looked at.
  const std::function<void()> accesses[] = {
      [&] { data.get(5); },  [&] { data.get("5"); },      [&] { data.has(5); },
      [&] { data.keys(); },  [&] { data.erase(5); },      [&] { data.set(5, {}); },
      [&] { data.table(); }, [&] { data.getMutable(5); }, [&] { data.has("abc"); },
  };
  for (const auto& access : accesses) {
    try {
      access();
      ADD_FAILURE() << "no throw";
    } catch (const std::logic_error& e) {
      EXPECT_STREQ(e.what(),
                   "Initial map data has not been preloaded. Call preloadInitialMapData() before accessing "
                   "INITIAL_MAP_DATA.");
    }
  }
  data.preloadInitialMapData(nullptr);  // still loading: access keeps throwing
  EXPECT_THROW(data.get(5), std::logic_error);
}

TEST(InitialMapData, ConcurrentCallsShareOneFetchAndLaterCallsUseTheCache) {
  ScriptedFetch fetch;
  InitialMapData data(fetch.fn());
  std::vector<std::string> results;
  // Reduces each result to "table" or its error text, so one vector shows how many callbacks ran
  // and how each ended.
  auto record = [&](const MapDataLoadResult& r) { results.push_back(r.table ? "table" : r.error); };
  data.preloadInitialMapData(record);
  data.preloadInitialMapData(record);
  ASSERT_EQ(fetch.calls.size(), 1u);
  EXPECT_EQ(fetch.calls[0].url, "assets/initial-map-data.json");
  EXPECT_EQ(fetch.calls[0].timeoutMs, 20000);
  EXPECT_TRUE(results.empty());

  fetch.answer(0, okReply(smallFile()));
  EXPECT_EQ(results, (std::vector<std::string>{"table", "table"}));
  // With the table cached, the callback runs before this call returns, which is why the count can
  // be read straight away.
  data.preloadInitialMapData(record);
  EXPECT_EQ(results.size(), 3u);
  EXPECT_EQ(fetch.calls.size(), 1u) << "answered from the cache";

  ASSERT_TRUE(data.get(5));
  EXPECT_EQ(data.get("5"), data.get(5));
  EXPECT_EQ(data.get(5)->at(0).id, "5_0_-96_352");
  // Text keys are read as map numbers. One that is no number finds nothing and cannot be set, but
  // it does not throw after loading.
  EXPECT_EQ(data.get("abc"), nullptr);
  EXPECT_FALSE(data.set("abc", {}));
  EXPECT_FALSE(data.has("abc"));
  EXPECT_TRUE(data.has(32)) << "the corrections ran";
  EXPECT_FALSE(data.has(29));
  EXPECT_TRUE(data.set("40", {MapObject{}}));
  EXPECT_EQ(data.get(40)->size(), 1u);
  EXPECT_TRUE(data.erase("40"));
  EXPECT_FALSE(data.has(40));
  const auto keys = data.keys();
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

// The generated maps wait for their first read, and are built from the data as it
// was decoded even when a map they read changes before that.
TEST(InitialMapData, GeneratedMapsAreBuiltOnTheirFirstRead) {
  ScriptedFetch fetch;
  InitialMapData data(fetch.fn());
  data.preloadInitialMapData(nullptr);
  fetch.answer(0, okReply(smallFile()));
  // Decodes the same text in one go and serves as the reference for the sizes of the maps built
  // later.
  const MapObjectTable eager = parseInitialMapData(smallFile());
  for (int mapId : {17, 25, 28, 32}) {
    EXPECT_TRUE(data.isBuildPending(mapId)) << mapId;
    EXPECT_TRUE(data.has(mapId)) << mapId;
  }
  ASSERT_TRUE(data.get(5));
  EXPECT_TRUE(data.isBuildPending(32)) << "reading another map builds nothing";

  // The mine room is made from the secret room: reading it builds both.
  ASSERT_TRUE(data.get(25));
  EXPECT_FALSE(data.isBuildPending(17));
  EXPECT_FALSE(data.isBuildPending(25));
  EXPECT_EQ(data.get(25)->size(), eager.at(25).size());
  EXPECT_EQ(data.get(17)->size(), eager.at(17).size());

  // Floor 1 (map 6) changes before the night forest is read: the forest still
  // comes from floor 1 as it was (a portal dressing would add two copies).
  MapObjectList floor1 = {makePortal("p", "return_hub", 500, 500, 120, 64),
                          makeSprite("deco", "assets/other.png", 0, 0, 16, 16, 2, 520, 510)};
  // Guards the check below: if the changed floor gave a forest of the same size, the sizes could
  // not tell which floor was used.
  ASSERT_NE(generateEdenNight(floor1).size(), eager.at(32).size());
  // Setting a map that a pending one reads runs that build first, so map 32 stops being pending
  // without having been read.
  data.set(6, floor1);
  EXPECT_FALSE(data.isBuildPending(32));
  EXPECT_EQ(data.get(32)->size(), eager.at(32).size());

  // A list set before its build replaces it; table() builds whatever is left.
  data.set(28, {MapObject{}});
  EXPECT_EQ(data.get(28)->size(), 1u);
  EXPECT_EQ(data.table().size(), eager.size() + 1);  // with floor 1
}

TEST(InitialMapData, FailuresGiveTheirTextsAndTheNextCallFetchesAgain) {
  struct Case {
    const char* what;
    MapDataFetchReply reply;
    std::string error;  // empty: any message
  };
  MapDataFetchReply notFound;
  notFound.status = 404;
  notFound.statusText = "Not Found";
  MapDataFetchReply serverError;
  serverError.status = 503;
  serverError.statusText = "Service Unavailable";
  // The body is a valid map file, which shows that the status alone makes this load fail.
  serverError.body = smallFile();
  MapDataFetchReply network;
  network.networkError = "Failed to fetch";
  MapDataFetchReply timeout;
  timeout.networkError = "signal timed out";
  const Case cases[] = {
      {"not found", notFound, "Failed to load map data: 404 Not Found"},
      {"server error", serverError, "Failed to load map data: 503 Service Unavailable"},
      {"network", network, "Failed to fetch"},
      {"timeout", timeout, "signal timed out"},
      {"not JSON", okReply("{\"strings\": ["), ""},
      {"bad palette index", okReply("{\"strings\":[\"\"],\"palette\":[],\"objects\":{\"1\":[[0,0,4]]}}"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedFetch fetch;
    InitialMapData data(fetch.fn());
    MapDataLoadResult first;
    data.preloadInitialMapData([&](const MapDataLoadResult& r) { first = r; });
    fetch.answer(0, c.reply);
    EXPECT_EQ(first.table, nullptr);
    EXPECT_FALSE(first.error.empty());
    if (!c.error.empty()) {
      EXPECT_EQ(first.error, c.error);
    }
    // Neither loaded nor loading is the state that lets the next call start a request of its own.
    EXPECT_FALSE(data.isPreloaded());
    EXPECT_FALSE(data.isLoading());
    EXPECT_THROW(data.get(5), std::logic_error);

    // Nothing was cached: the next call fetches again and can succeed.
    bool loaded = false;
    data.preloadInitialMapData([&](const MapDataLoadResult& r) { loaded = r.table != nullptr; });
    ASSERT_EQ(fetch.calls.size(), 2u);
    fetch.answer(1, okReply(smallFile()));
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(data.isPreloaded());
  }
}

TEST(InitialMapData, ARetryFromTheFailureCallbackStartsANewFetch) {
  ScriptedFetch fetch;
  InitialMapData data(fetch.fn());
  bool loaded = false;
  // The retry is made while the failed reply is still being delivered. The loader must have left
  // its loading state by then, or the inner call would join the finished request and no second
  // fetch would appear.
  data.preloadInitialMapData([&](const MapDataLoadResult& r) {
    ASSERT_FALSE(r.table);
    data.preloadInitialMapData([&](const MapDataLoadResult& again) { loaded = again.table != nullptr; });
  });
  MapDataFetchReply failure;
  failure.networkError = "Failed to fetch";
  fetch.answer(0, failure);
  ASSERT_EQ(fetch.calls.size(), 2u);
  fetch.answer(1, okReply(smallFile()));
  EXPECT_TRUE(loaded);
}

TEST(InitialMapData, WithoutAFetchTheLoadFails) {
  // With no fetch function the callback gets its error before preload returns, and the loader does
  // not stay in the loading state.
  InitialMapData data(nullptr);
  std::string error;
  data.preloadInitialMapData([&](const MapDataLoadResult& r) { error = r.error; });
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(data.isLoading());
}

}  // namespace
}  // namespace qwib
