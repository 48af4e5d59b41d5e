#pragma once
// The page's map data: fetched once, decoded, corrected and kept for the life of
// the page. The bootstrap awaits preloadInitialMapData before it builds the Game.
// The generated maps are built on their first access, not at start-up.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/world/map_data_corrections.h"
#include "game/world/map_data_decoder.h"

namespace qwib {

inline constexpr const char* kInitialMapDataUrl = "assets/initial-map-data.json";
inline constexpr int kInitialMapDataTimeoutMs = 20000;
inline constexpr const char* kInitialMapDataNotPreloaded =
    "Initial map data has not been preloaded. Call preloadInitialMapData() before accessing INITIAL_MAP_DATA.";

// What a fetch gives back: either a network error (failure, abort after the
// timeout) or a reply with its status and body.
struct MapDataFetchReply {
  std::optional<std::string> networkError;
  bool ok = false;
  int status = 0;
  std::string statusText;
  std::string body;
};
// fetch(url, timeoutMs, done): calls done exactly once, now or later.
using MapDataFetch =
    std::function<void(const std::string& url, int timeoutMs, std::function<void(MapDataFetchReply)> done)>;

// table is set on success; error holds the message on failure.
struct MapDataLoadResult {
  const MapObjectTable* table = nullptr;
  std::string error;
};
using MapDataLoadDone = std::function<void(const MapDataLoadResult&)>;

class InitialMapData {
 public:
  explicit InitialMapData(MapDataFetch fetch, std::string url = kInitialMapDataUrl);
  InitialMapData(const InitialMapData&) = delete;
  InitialMapData& operator=(const InitialMapData&) = delete;

  // The fetch used by the next load (the one in flight keeps its own).
  void setFetch(MapDataFetch fetch) { fetch_ = std::move(fetch); }

  // Calls while a load is in flight share it; after success every call answers
  // at once from the cache. A failed load caches nothing: the next call fetches again.
  void preloadInitialMapData(MapDataLoadDone done);
  bool isPreloaded() const { return loaded_; }
  bool isLoading() const { return loading_; }

  // The table seen by map id. Every access before the preload finished throws
  // std::logic_error(kInitialMapDataNotPreloaded). A member name that is not an
  // integer reads as nothing and writes nothing.
  const MapObjectList* get(int mapId) const;
  const MapObjectList* get(std::string_view member) const;
  MapObjectList* getMutable(int mapId);
  bool has(int mapId) const;
  bool has(std::string_view member) const;
  void set(int mapId, MapObjectList objects);
  bool set(std::string_view member, MapObjectList objects);
  bool erase(int mapId);
  bool erase(std::string_view member);
  std::vector<int> keys() const;
  const MapObjectTable& table() const;
  // A generated map that nothing has read yet.
  bool isBuildPending(int mapId) const { return deferred_.count(mapId) > 0; }

  static std::optional<int> memberToMapId(std::string_view member);

 private:
  void requireLoaded() const;
  void finish(MapDataLoadResult result);
  // Builds the map if it is still pending (reading is what builds it).
  void build(int mapId) const;
  // Before a map changes: every pending map that reads it is built from it as it was.
  void buildReadersOf(int mapId) const;

  MapDataFetch fetch_;
  std::string url_;
  mutable MapObjectTable table_;
  mutable DeferredMapBuilds deferred_;
  bool loaded_ = false;
  bool loading_ = false;
  std::vector<MapDataLoadDone> waiting_;
};

// The page's one store; the entry point gives it the browser's fetch first.
void setInitialMapDataFetch(MapDataFetch fetch);
InitialMapData& INITIAL_MAP_DATA();
void preloadInitialMapData(MapDataLoadDone done);

// Decodes and corrects the text of a map data file. Throws std::runtime_error.
MapObjectTable parseInitialMapData(std::string_view text);
// The same, with the generated maps left to build.
MapObjectTable parseInitialMapData(std::string_view text, DeferredMapBuilds& deferred);

}  // namespace qwib
