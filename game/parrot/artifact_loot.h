#pragma once
// Which item a drop or a chest gives and what an item is worth in aura: the rarity roll
// over the drop weights, the drop pools (by rarity, and a chest's pool with its
// exclusions, cached), and the aura value that selling and the chest filter pay out.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qwib {

class Random;
struct ArtifactDefinition;

// `ARTIFACT_DROP_WEIGHTS`: the chance weights of the five rarities that ever drop.
inline constexpr std::string_view kArtifactDropRarities[] = {"common", "uncommon", "rare", "epic", "legendary"};
inline constexpr double kArtifactDropWeights[] = {55, 25, 12, 6, 2};
// The weight of a rarity; 0 for one that never drops (mythic, anything else).
double artifactDropWeight(std::string_view rarity);

// A weighted pick over `rarities` taken in drop order (common first): a uniform number in
// [0, max(1, total)) is reduced by each weight, and the first to bring it to <= 0 wins;
// the first listed when none does, "" for an empty list.
std::string_view rollArtifactRarity(std::span<const std::string_view> rarities, Random& random);

// Every catalogue record of the rarity that is not a mythic-sacrifice reward, in catalogue order.
std::vector<const ArtifactDefinition*> artifactDropPool(std::string_view rarity);

// What a chest's pool leaves out and keeps.
struct ArtifactPoolQuery {
  bool excludeSpecials = false;     // the Strange Key and the Archivist's Book
  bool excludeConsumables = false;
  bool excludeAuraTiers = false;
  std::vector<std::string> allowedRarities;
  std::optional<std::vector<std::string>> poolIds;  // only these ids when set
  std::string cacheKey() const;
};
// The records the query keeps, in catalogue order. Mythic-sacrifice records only when
// named in `poolIds`.
std::vector<const ArtifactDefinition*> artifactPool(const ArtifactPoolQuery& query);

// Pools by query; emptied when a new entry would make it hold more than 32.
class ArtifactPoolCache {
 public:
  static constexpr size_t kMaxEntries = 32;
  const std::vector<const ArtifactDefinition*>& pool(const ArtifactPoolQuery& query);
  void clear() { pools_.clear(); }
  size_t size() const { return pools_.size(); }

 private:
  std::map<std::string, std::vector<const ArtifactDefinition*>, std::less<>> pools_;
};

// One item of a pool: its rarity by the weighted roll over the pool's rarities (those
// of the allow-list present in it), then uniformly among that rarity's records. Null
// for an empty pool.
const ArtifactDefinition* pickArtifactFromPool(std::span<const ArtifactDefinition* const> pool, Random& random);

// What an item sells for: `amount` of the aura tier `auraId`.
struct ArtifactAuraValue {
  std::string_view auraId;
  double amount = 0;
};
// A relic: 4 mythic aura. A non-mythic, non-consumable, non-stacking item with an effect
// or a non-zero stat: 1 aura of its rarity's tier. Nothing for anything else.
std::optional<ArtifactAuraValue> artifactAuraValue(const ArtifactDefinition& item);
// The tier of a rarity ("spirit_trash" for common .. "mythic_spirit_trash"); "" for another word.
std::string_view auraTierOfRarity(std::string_view rarity);

// "{amount} {rarity} SPIRIT {auraWord}" in the current language (AURA for 1, AURAS
// otherwise); with a display name, the amount and the name. Nothing is "0 AURAS".
std::string spiritAuraRewardLabel(std::optional<ArtifactAuraValue> value, std::string_view displayName = {});

}  // namespace qwib
