/*
 * Sorts stations into colour families and tells which are permanent. Fixed id lists, id patterns
 * and the catalogue's parent chain decide the family, and stationFamily remembers each answer. A
 * catalogue change after the first query for an id therefore does not alter its family.
 */
#include "game/field/station_families.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <span>
#include <string>

#include "game/data/fish_ids.h"
#include "game/economy/upgrades/sunflower_upgrade_catalogue.h"

namespace qwib {
namespace {

constexpr std::string_view kDarkSparrowIds[] = {"d_unlock_archivist_tree", "d_sunflower_machine", "d_unlock_evolve",
                                                "d_unlock_desert_tree", "d_free_seeds"};
// The sparrow's nodes whose ids do not say so.
constexpr std::string_view kSparrowExtraIds[] = {"d_seed_feeder", "d_hive_mind"};
// Desert expedition nodes outside the sandstorm branch.
constexpr std::string_view kExpeditionIds[] = {"d_desert_expedition_points", "d_desert_combat_regen_penalty"};
constexpr std::string_view kPermanentExtraIds[] = {"d_unlock_evolve", "d_unlock_desert_tree", "d_desert_core_mockup"};

bool listed(std::span<const std::string_view> list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Whether `id` is `root` or lies below it in the catalogue's parent chain.
bool descendsFrom(std::string_view id, std::string_view root) {
  // The limit of 64 steps ends the walk even if parents form a loop; an id without a row or parent
  // ends it earlier.
  for (int depth = 0; depth < 64 && !id.empty(); ++depth) {
    if (id == root) return true;
    const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
    if (!row || !row->parent) return false;
    id = row->parent;
  }
  return false;
}

// The first matching rule wins, so the order matters: a fish-priced node with "sparrow" in its id
// is Fishing, and d_sunflower_machine is DarkSparrow whatever its parents are.
StationFamily familyByRule(std::string_view id) {
  if (listed(kDarkSparrowIds, id)) return StationFamily::DarkSparrow;
  if (id.substr(0, 8) == "d_spirit" || listed(kExpeditionIds, id) || descendsFrom(id, "d_desert_sandstorm"))
    return StationFamily::SpiritAura;
  const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
  if (descendsFrom(id, "d_fish_frenzy") || (row && isKnownFishId(row->costCurrency))) return StationFamily::Fishing;
  if (id.find("sparrow") != std::string_view::npos || listed(kSparrowExtraIds, id)) return StationFamily::Sparrow;
  return StationFamily::Plain;
}

}  // namespace

StationFamily stationFamily(std::string_view id) {
  // The rules walk parent chains: one answer per id for the page's lifetime.
  static std::map<std::string, StationFamily, std::less<>> stationFamilyCache;
  // The std::less<> comparator lets a string_view be looked up without building a string; only a
  // new id is copied.
  auto it = stationFamilyCache.find(id);
  if (it == stationFamilyCache.end()) it = stationFamilyCache.emplace(std::string(id), familyByRule(id)).first;
  return it->second;
}

// The extra list answers first; other ids follow their row's flag, and an id without a row is not
// permanent.
bool isPermanentStation(std::string_view id) {
  if (listed(kPermanentExtraIds, id)) return true;
  const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
  return row && row->permanent;
}

}  // namespace qwib
