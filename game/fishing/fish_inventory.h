#pragma once
// The fish inventory: adding catches (one by one, or in a deferred batch for bulk
// grants), species counts (normal and shiny copies together), paying in fish, and the
// per-variant locks.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "game/base/json.h"
#include "game/fishing/fish_inventory_host.h"

namespace qwib {

class FishInventory {
 public:
  explicit FishInventory(FishInventoryHost& host) : host_(host) {}

  // One specimen of a species (`shiny`: its shiny variant). `time`: when it was caught
  // (default now); `source` "player" also marks the player's last shiny; `deferred`
  // skips the refresh (the caller refreshes). Unknown species are refused (false).
  bool addFishToInventory(std::string_view fishId, bool shiny, std::optional<double> time = std::nullopt,
                          std::string_view source = "player", bool deferred = false);
  // A bulk grant: adds between the two refresh nothing; the flush refreshes once, with
  // one aquarium refresh per species touched.
  void beginDeferredFishInventoryUpdates();
  void flushDeferredFishInventoryUpdates();
  bool isDeferringFishInventoryUpdates() const { return deferred_.has_value(); }

  // Normal and shiny copies of a species (a shiny id counts as its species).
  double getFishSpeciesCount(std::string_view species);
  // The copies of one inventory id.
  double getFishEntryCount(std::string_view inventoryId);
  // Takes floor(count) of a species, normal copies before shiny ones; fewer than that
  // held: takes nothing and answers false. A count of 0 or less succeeds at once.
  bool consumeFishSpecies(std::string_view species, double count);
  // Takes copies of one inventory id (false and nothing taken when fewer are held).
  bool takeFishEntry(std::string_view inventoryId, double count);

  // Locks or unlocks one variant; saves.
  void toggleFishLock(std::string_view inventoryId);
  bool isFishLocked(std::string_view inventoryId);

  // The load repairs (fish_inventory_state.h), for a state the game takes over.
  void cleanupFishInventory(RecoverySnapshotList& snapshots, double shinyBuffDurationMs);

  // The whole copies an inventory entry holds (0 for anything unreadable).
  static double entryCount(const Json& entry);

 private:
  struct Deferred {
    std::unordered_map<std::string, size_t> entryIndex;
    std::unordered_map<std::string, double> speciesCounts;
    std::unordered_set<std::string> discovered, discoveredShiny;
    std::vector<std::string> touched;
  };
  void buildDeferredMaps();
  Json& inventory(FishInventoryRecords& r);

  FishInventoryHost& host_;
  std::optional<Deferred> deferred_;
};

// The list a discovery or lock key holds, made a list when it is anything else.
Json& fishIdList(std::optional<Json>& key);
bool fishIdListContains(const std::optional<Json>& key, std::string_view id);

}  // namespace qwib
