/*
 * Reads and writes the aquarium record as JSON and brings a record into a shape the rest of the
 * game can rely on. One field table drives both directions. The repair first copies what it is
 * about to drop into a recovery snapshot, then rebuilds the four species maps, restores the
 * neighbouring resource amounts and completes the market with defaults. That order matters: the
 * snapshot has to be taken before the maps are replaced, and the housed map is built from the
 * cleaned research and release maps.
 */
#include "game/fishing/aquarium_state.h"

#include <cmath>

#include "game/data/fish_ids.h"
#include "game/economy/resources_state.h"

namespace qwib {
namespace {

// The texts are the keys in the save, so changing one would cut existing records off from their
// values.
constexpr FieldSpec<AquariumState> kAquariumFields[] = {
    field<&AquariumState::unlocked>("unlocked"),
    field<&AquariumState::housedFish>("housedFish"),
    field<&AquariumState::activeBiomeId>("activeBiomeId"),
    field<&AquariumState::researchedFishCounts>("researchedFishCounts"),
    field<&AquariumState::releasedShinyFishes>("releasedShinyFishes"),
    field<&AquariumState::releasedShinyWeightsKg>("releasedShinyWeightsKg"),
    field<&AquariumState::market>("market"),
    field<&AquariumState::legacyResonanceMilestoneCount>("legacyResonanceMilestoneCount"),
};

// Keys the record no longer carries; ensureAquariumState copies their values to the snapshot
// before erasing them.
const char* const kRemovedKeys[] = {"releasedFishes", "upgrades"};

Json objectOr(const Json& value) { return value.is_object() ? value : Json::object(); }
Json arrayOr(const Json* value) { return value && value->is_array() ? *value : Json::array(); }

// Only a real boolean true passes; a stored 1 or "true" does not. The type is tested first so that
// the read sees nothing but a boolean.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// The entries of a species map whose keys name no known species.
Json unknownEntries(const Json& map) {
  // Values are kept just as they were stored. A map that is not an object gives an empty result
  // and so adds nothing to the snapshot.
  Json out = Json::object();
  if (!map.is_object()) return out;
  for (auto it = map.begin(); it != map.end(); ++it)
    if (!isKnownFishId(it.key())) out[it.key()] = it.value();
  return out;
}

}  // namespace

bool readValue(const Json& in, AquariumState& out) { return readRecord<AquariumState>(in, out, kAquariumFields); }
Json toJson(const AquariumState& value) { return writeRecord<AquariumState>(value, kAquariumFields); }

// Also serves as the list of keys that ensureAquariumState fills in, so a key added here reaches
// existing records with its default.
Json createDefaultMarketState() {
  Json market = Json::object();
  market["unlockedAt"] = 0;
  market["dailySeed"] = 0;
  market["dailyCycle"] = 0;
  market["rerollIndex"] = 0;
  market["lastRefreshAt"] = 0;
  market["nextRefreshAt"] = 0;
  market["rerollsRemaining"] = 0;
  market["parrotOffers"] = Json::array();
  market["activeParrotBuffs"] = Json::object();
  market["contractOffers"] = Json::array();
  market["acceptedContracts"] = Json::array();
  market["pinnedContractIds"] = Json::array();
  market["contractReputationXp"] = 0;
  market["contractAcceptCooldownUntil"] = 0;
  market["activeContractBuffs"] = Json::object();
  market["oddKeyPurchased"] = false;
  market["nextCollectionStageUnlocked"] = false;
  return market;
}

AquariumState createDefaultAquariumState() {
  AquariumState aquarium;
  aquarium.market = createDefaultMarketState();
  return aquarium;
}

// Works in place on the record and on the resources handed in with it. Running it again on its own
// result finds nothing left to drop, so no second snapshot is appended.
void ensureAquariumState(AquariumState& aq, const AquariumNeighbours& with, double nowMs) {
  if (with.recordMissing) aq = createDefaultAquariumState();

  // What the catalogue no longer knows is dropped below; keep a copy first.
  Json lost = Json::object();
  const std::pair<const char*, const Json*> maps[] = {
      {"housedFish", &aq.housedFish},
      {"researchedFishCounts", &aq.researchedFishCounts},
      {"releasedShinyFishes", &aq.releasedShinyFishes},
      {"releasedShinyWeightsKg", &aq.releasedShinyWeightsKg},
  };
  for (const auto& [key, map] : maps) {
    Json unknown = unknownEntries(*map);
    if (!unknown.empty()) lost[key] = std::move(unknown);
  }
  for (const char* key : kRemovedKeys)
    if (const Json* value = aq.keys.extra(key)) lost[key] = *value;
  // Skipped when nothing is lost, which keeps ordinary records from adding empty snapshots.
  if (!lost.empty())
    appendRecoverySnapshot(with.legacyRecoverySnapshots, "legacy-aquarium-content", std::move(lost), nowMs);

  // Counts are floored before the test: 3.7 is kept as 3, while 0.4 becomes 0 and is dropped like
  // negative or non-numeric ones.
  Json researched = Json::object();
  if (aq.researchedFishCounts.is_object()) {
    for (auto it = aq.researchedFishCounts.begin(); it != aq.researchedFishCounts.end(); ++it) {
      if (!isKnownFishId(it.key()) || !it->is_number()) continue;
      const double count = std::floor(it->get<double>());
      if (std::isfinite(count) && count > 0) researched[it.key()] = count;
    }
  }
  Json released = Json::object();
  if (aq.releasedShinyFishes.is_object()) {
    for (auto it = aq.releasedShinyFishes.begin(); it != aq.releasedShinyFishes.end(); ++it)
      if (isKnownFishId(it.key()) && isTrue(*it)) released[it.key()] = true;
  }
  Json housed = Json::object();
  if (aq.housedFish.is_object()) {
    for (auto it = aq.housedFish.begin(); it != aq.housedFish.end(); ++it)
      if (isKnownFishId(it.key()) && isTrue(*it)) housed[it.key()] = true;
  }
  // A research count or a shiny release implies that the species is housed, even when the housed
  // map lacks it. A species with a count of 2 and no housed entry is housed from here on.
  for (auto it = researched.begin(); it != researched.end(); ++it) housed[it.key()] = true;
  for (auto it = released.begin(); it != released.end(); ++it) housed[it.key()] = true;
  // Weights are checked on their own: a positive weight stays even when its species is not among
  // the released ones.
  Json weights = Json::object();
  if (aq.releasedShinyWeightsKg.is_object()) {
    for (auto it = aq.releasedShinyWeightsKg.begin(); it != aq.releasedShinyWeightsKg.end(); ++it) {
      if (!isKnownFishId(it.key()) || !it->is_number()) continue;
      const double kg = it->get<double>();
      if (std::isfinite(kg) && kg > 0) weights[it.key()] = kg;
    }
  }
  // The moves come last because the loops above still read the cleaned maps to fill the housed
  // one.
  aq.housedFish = std::move(housed);
  aq.researchedFishCounts = std::move(researched);
  aq.releasedShinyFishes = std::move(released);
  aq.releasedShinyWeightsKg = std::move(weights);
  for (const char* key : kRemovedKeys) aq.keys.eraseExtra(key);

  ResourcesState& res = with.resources;
  res.popcorn = restoreAmount(res.popcorn);
  res.goldenPopcorn = restoreAmount(res.goldenPopcorn);
  res.echoPopcorn = restoreAmount(res.echoPopcorn);
  // The hook is optional, and it runs once the echo amount has been restored.
  if (with.normalizeEchoField) with.normalizeEchoField();
  res.goldenFeathers = restoreAmount(res.goldenFeathers);
  res.sunflowerSeeds = restoreAmount(res.sunflowerSeeds);
  res.monetariaMoneta = restoreAmount(res.monetariaMoneta);
  res.twigs = restoreAmount(res.twigs);
  res.bruteOre = restoreAmount(res.bruteOre);

  // The stored market wins over the defaults; its own key order is kept.
  Json market = createDefaultMarketState();
  if (aq.market.is_object()) {
    // Starts from the stored object and adds only absent keys, so a stored rerollsRemaining of 2
    // stays 2 and keys unknown to the defaults survive.
    Json merged = aq.market;
    for (auto it = market.begin(); it != market.end(); ++it)
      if (!merged.contains(it.key())) merged[it.key()] = it.value();
    market = std::move(merged);
  }
  // The merge looks at whether a key exists, not at its type, so a stored null or text could still
  // stand where an object or list belongs. These steps replace such a value with an empty
  // container.
  market["activeParrotBuffs"] = objectOr(market["activeParrotBuffs"]);
  market["activeContractBuffs"] = objectOr(market["activeContractBuffs"]);
  for (const char* key : {"parrotOffers", "contractOffers", "acceptedContracts", "pinnedContractIds"})
    market[key] = arrayOr(&market[key]);
  aq.market = std::move(market);
  aq.keys.clearMissing();
}

}  // namespace qwib
