/*
 * Loads the map table once and hands out its lists by id. Concurrent load requests wait on a
 * single fetch, whose answer is parsed, stored and then passed to all of them. Generated maps stay
 * pending until something reads them. Before a map is changed or removed, the pending maps that
 * read it are built, so they still see its old content.
 */
#include "game/world/initial_map_data.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <utility>

#include "game/base/json.h"
#include "game/world/map_data_corrections.h"

namespace qwib {

namespace {

MapObjectTable decodeText(std::string_view text) {
  // The raw JSON lives only until it is decoded.
  Json raw = readJsonText(text);
  if (raw.is_discarded()) throw std::runtime_error("Failed to parse map data: the file is not valid JSON");
  return decodeMapDataFile(raw);
}

}  // namespace

// Applies the corrections in full, leaving no build pending.
MapObjectTable parseInitialMapData(std::string_view text) {
  MapObjectTable table = decodeText(text);
  applyMapDataCorrections(table);
  return table;
}

MapObjectTable parseInitialMapData(std::string_view text, DeferredMapBuilds& deferred) {
  MapObjectTable table = decodeText(text);
  deferred = applyMapDataCorrectionsDeferred(table);
  return table;
}

InitialMapData::InitialMapData(MapDataFetch fetch, std::string url) : fetch_(std::move(fetch)), url_(std::move(url)) {}

void InitialMapData::preloadInitialMapData(MapDataLoadDone done) {
  if (loaded_) {
    if (done) done(MapDataLoadResult{&table_, {}});
    return;
  }
  // Queued before the loading check, so a request made during a load is answered with it. An empty
  // callback just starts the load.
  if (done) waiting_.push_back(std::move(done));
  if (loading_) return;
  // Set before the fetch, which may answer at once from within the call.
  loading_ = true;
  if (!fetch_) {
    finish(MapDataLoadResult{nullptr, "Failed to load map data: no fetch available"});
    return;
  }
  // The reply handler holds this, so the store must outlive a fetch in flight.
  fetch_(url_, kInitialMapDataTimeoutMs, [this](MapDataFetchReply reply) {
    if (!loading_) return;  // a second answer to the same fetch
    if (reply.networkError) {
      finish(MapDataLoadResult{nullptr, *reply.networkError});
      return;
    }
    if (!reply.ok) {
      finish(MapDataLoadResult{nullptr,
                               "Failed to load map data: " + std::to_string(reply.status) + " " + reply.statusText});
      return;
    }
    try {
      DeferredMapBuilds deferred;
      // Parsed into locals first, so text that fails to parse leaves the stored table untouched.
      MapObjectTable decoded = parseInitialMapData(reply.body, deferred);
      table_ = std::move(decoded);
      deferred_ = std::move(deferred);
      loaded_ = true;
      finish(MapDataLoadResult{&table_, {}});
    } catch (const std::exception& e) {
      finish(MapDataLoadResult{nullptr, e.what()});
    }
  });
}

void InitialMapData::finish(MapDataLoadResult result) {
  // Cleared before the callbacks run, so that one of them can retry after a failure with a new
  // fetch.
  loading_ = false;
  // Callers may start a new load from their callback: hand over the list first.
  std::vector<MapDataLoadDone> waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& done : waiting) done(result);
}

void InitialMapData::requireLoaded() const {
  if (!loaded_) throw std::logic_error(kInitialMapDataNotPreloaded);
}

// Const because reading triggers it; the table and the pending list are mutable for this reason.
void InitialMapData::build(int mapId) const { buildDeferredMap(table_, deferred_, mapId); }

void InitialMapData::buildReadersOf(int mapId) const {
  // Starts over after each build, as the iterator may no longer be valid. The loop ends because a
  // built map leaves the pending list.
  for (bool again = true; again;) {
    again = false;
    for (const auto& [id, pending] : deferred_) {
      if (std::find(pending.reads.begin(), pending.reads.end(), mapId) == pending.reads.end()) continue;
      build(id);
      again = true;  // the list changed under the loop
      break;
    }
  }
}

// The whole text must be one integer that fits an int: "12" and "-3" pass, while "", "12a", "+12"
// and " 12" do not. "007" names map 7.
std::optional<int> InitialMapData::memberToMapId(std::string_view member) {
  int id = 0;
  const char* end = member.data() + member.size();
  auto [ptr, ec] = std::from_chars(member.data(), end, id);
  if (member.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return id;
}

const MapObjectList* InitialMapData::get(int mapId) const {
  requireLoaded();
  build(mapId);
  auto it = table_.find(mapId);
  return it == table_.end() ? nullptr : &it->second;
}

const MapObjectList* InitialMapData::get(std::string_view member) const {
  requireLoaded();
  const auto mapId = memberToMapId(member);
  return mapId ? get(*mapId) : nullptr;
}

MapObjectList* InitialMapData::getMutable(int mapId) {
  requireLoaded();
  // Readers come first, since the caller may change the list as soon as it has the pointer.
  buildReadersOf(mapId);
  build(mapId);
  auto it = table_.find(mapId);
  return it == table_.end() ? nullptr : &it->second;
}

bool InitialMapData::has(int mapId) const {
  requireLoaded();
  // Asks the table alone and builds nothing.
  return table_.count(mapId) > 0;
}

bool InitialMapData::has(std::string_view member) const {
  requireLoaded();
  const auto mapId = memberToMapId(member);
  return mapId && has(*mapId);
}

void InitialMapData::set(int mapId, MapObjectList objects) {
  requireLoaded();
  buildReadersOf(mapId);
  deferred_.erase(mapId);  // the new list replaces what would have been built
  table_[mapId] = std::move(objects);
}

bool InitialMapData::set(std::string_view member, MapObjectList objects) {
  requireLoaded();
  const auto mapId = memberToMapId(member);
  if (!mapId) return false;
  set(*mapId, std::move(objects));
  return true;
}

bool InitialMapData::erase(int mapId) {
  requireLoaded();
  buildReadersOf(mapId);
  // Without this, a later get could build the erased map again.
  deferred_.erase(mapId);
  return table_.erase(mapId) > 0;
}

bool InitialMapData::erase(std::string_view member) {
  requireLoaded();
  const auto mapId = memberToMapId(member);
  return mapId && erase(*mapId);
}

std::vector<int> InitialMapData::keys() const {
  requireLoaded();
  std::vector<int> out;
  out.reserve(table_.size());
  for (const auto& [mapId, objects] : table_) out.push_back(mapId);
  return out;
}

// Whoever walks the whole table needs finished lists, so every pending map is built here, taking
// the first one until none is left.
const MapObjectTable& InitialMapData::table() const {
  requireLoaded();
  while (!deferred_.empty()) build(deferred_.begin()->first);
  return table_;
}

void setInitialMapDataFetch(MapDataFetch fetch) { INITIAL_MAP_DATA().setFetch(std::move(fetch)); }

InitialMapData& INITIAL_MAP_DATA() {
  // Created on first use without a fetch; a preload before setInitialMapDataFetch therefore
  // reports an error and can be tried again later.
  static InitialMapData store(nullptr);
  return store;
}

void preloadInitialMapData(MapDataLoadDone done) { INITIAL_MAP_DATA().preloadInitialMapData(std::move(done)); }

}  // namespace qwib
