/*
 * Picks artifacts at random by rarity and works out what an artifact is worth in spirit aura. A
 * query filters the catalogue into a pool, which the cache keeps under a text key, and a pick from
 * a pool first rolls a rarity and then an item of that rarity. Pools hold pointers to catalogue
 * records, not copies. The aura functions are separate from the rolls: one values an item, another
 * turns that value into a label.
 */
#include "game/parrot/artifact_loot.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/base/random.h"
#include "game/data/artifact_catalogue.h"
#include "game/i18n/localization.h"

namespace qwib {
namespace {

constexpr std::string_view kLootRarityTiers[][2] = {
    {"common", "spirit_trash"},       {"uncommon", "uncommon_spirit_trash"},
    {"rare", "rare_spirit_trash"},    {"epic", "epic_spirit_trash"},
    {"legendary", "legendary_spirit_trash"}, {"mythic", "mythic_spirit_trash"},
};

bool lootListHas(const std::vector<std::string>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool lootIsSpecial(const ArtifactDefinition& item) {
  return item.id == STRANGE_KEY_ID || std::string_view(item.name) == ARCHIVIST_BOOK_NAME;
}

}  // namespace

double artifactDropWeight(std::string_view rarity) {
  for (size_t i = 0; i < std::size(kArtifactDropRarities); ++i)
    if (kArtifactDropRarities[i] == rarity) return kArtifactDropWeights[i];
  return 0;
}

// Sorts the rarities into the drop table's order first, so the caller's order and duplicates do
// not affect a roll. If none is in the table, the first one given is returned without a draw.
std::string_view rollArtifactRarity(std::span<const std::string_view> rarities, Random& random) {
  std::vector<std::string_view> ordered;
  for (std::string_view rarity : kArtifactDropRarities)
    if (std::find(rarities.begin(), rarities.end(), rarity) != rarities.end()) ordered.push_back(rarity);
  if (ordered.empty()) return rarities.empty() ? std::string_view() : rarities.front();
  double total = 0;
  for (std::string_view rarity : ordered) total += artifactDropWeight(rarity);
  // The floor of 1 matters when the weights sum to less than 1: the roll can then outlast them all
  // and end at the fallback below.
  double roll = random.next() * std::max(1.0, total);
  for (std::string_view rarity : ordered) {
    roll -= artifactDropWeight(rarity);
    if (roll <= 0) return rarity;
  }
  return ordered.front();
}

std::vector<const ArtifactDefinition*> artifactDropPool(std::string_view rarity) {
  std::vector<const ArtifactDefinition*> pool;
  for (const ArtifactDefinition& record : ARTIFACT_CATALOGUE)
    if (rarity == record.rarity && std::string_view(record.dropSource) != "mythic-sacrifice") pool.push_back(&record);
  return pool;
}

std::string ArtifactPoolQuery::cacheKey() const {
  std::string key;
  key += excludeSpecials ? 's' : '-';
  key += excludeConsumables ? 'c' : '-';
  key += excludeAuraTiers ? 'a' : '-';
  key += '|';
  for (const std::string& rarity : allowedRarities) key += rarity + ",";
  key += '|';
  // A missing id list (written as *) and an empty one need different keys, since the first means
  // no restriction and the second matches nothing. List order is part of the key, so the same
  // rarities in another order make a separate entry.
  if (poolIds)
    for (const std::string& id : *poolIds) key += id + ",";
  else
    key += '*';
  return key;
}

std::vector<const ArtifactDefinition*> artifactPool(const ArtifactPoolQuery& query) {
  std::vector<const ArtifactDefinition*> pool;
  for (const ArtifactDefinition& record : ARTIFACT_CATALOGUE) {
    if (query.excludeSpecials && lootIsSpecial(record)) continue;
    if (query.excludeConsumables && record.isConsumable()) continue;
    if (query.excludeAuraTiers && auraTierIndex(record.id) && std::string_view(record.id) != "mythic_spirit_trash")
      continue;
    const bool named = query.poolIds && lootListHas(*query.poolIds, record.id);
    // An id list narrows the pool but does not override the other filters: a named item still
    // needs an allowed rarity, and an empty rarity list gives an empty pool.
    if (query.poolIds && !named) continue;
    if (!lootListHas(query.allowedRarities, record.rarity)) continue;
    // Sacrifice artifacts enter a pool only when the query names them.
    if (std::string_view(record.dropSource) == "mythic-sacrifice" && !named) continue;
    pool.push_back(&record);
  }
  return pool;
}

const std::vector<const ArtifactDefinition*>& ArtifactPoolCache::pool(const ArtifactPoolQuery& query) {
  const std::string key = query.cacheKey();
  if (auto it = pools_.find(key); it != pools_.end()) return it->second;
  // A full cache is emptied as a whole before the new pool goes in. That invalidates references
  // returned earlier, so callers should not hold one across another call.
  if (pools_.size() + 1 > kMaxEntries) pools_.clear();
  return pools_.emplace(key, artifactPool(query)).first->second;
}

const ArtifactDefinition* pickArtifactFromPool(std::span<const ArtifactDefinition* const> pool, Random& random) {
  if (pool.empty()) return nullptr;
  std::vector<std::string_view> present;
  for (const ArtifactDefinition* record : pool)
    if (std::find(present.begin(), present.end(), record->rarity) == present.end()) present.push_back(record->rarity);
  // Rolling over the rarities present makes the odds independent of how many items share one: nine
  // commons beside one rare do not make the rare any less likely.
  const std::string_view rarity = rollArtifactRarity(present, random);
  std::vector<const ArtifactDefinition*> ofRarity;
  for (const ArtifactDefinition* record : pool)
    if (rarity == record->rarity) ofRarity.push_back(record);
  if (ofRarity.empty()) return nullptr;
  return ofRarity[random.below(ofRarity.size())];
}

std::string_view auraTierOfRarity(std::string_view rarity) {
  for (const auto& pair : kLootRarityTiers)
    if (pair[0] == rarity) return pair[1];
  return {};
}

std::optional<ArtifactAuraValue> artifactAuraValue(const ArtifactDefinition& item) {
  // Comes before the mythic test, so a relic is worth 4 whatever its rarity, while other mythic
  // artifacts have no aura value.
  if (isRelicName(item.name)) return ArtifactAuraValue{"mythic_spirit_trash", 4};
  const std::string_view rarity = item.rarity;
  if (rarity == "mythic" || item.isConsumable() || item.stackable || !artifactHasEquipEffect(item)) return std::nullopt;
  const std::string_view tier = auraTierOfRarity(rarity);
  if (tier.empty()) return std::nullopt;
  return ArtifactAuraValue{tier, 1};
}

std::string spiritAuraRewardLabel(std::optional<ArtifactAuraValue> value, std::string_view displayName) {
  // Written as a negated comparison so that NaN, like zero and negative amounts, also gives the
  // "0" label.
  if (!value || !(value->amount > 0)) return "0 " + translateText("misc.spiritAuraWordPlural");
  const std::string amount = js::numberToString(value->amount);
  if (!displayName.empty()) return amount + " " + std::string(displayName);
  const ArtifactDefinition* tier = findArtifactById(value->auraId);
  // An aura id the catalogue does not know is labelled as common.
  const std::string rarity = translateText("misc.rarityWord_" + std::string(tier ? tier->rarity : "common"));
  const std::string word = translateText(value->amount == 1 ? "misc.spiritAuraWord" : "misc.spiritAuraWordPlural");
  return formatText("misc.spiritAuraRewardLabel", {{"amount", amount}, {"rarity", rarity}, {"auraWord", word}}).text;
}

}  // namespace qwib
