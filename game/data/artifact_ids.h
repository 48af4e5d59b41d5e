#pragma once
// Ids and names of the parrot's item catalogue, with the few facts the load
// normaliser tests: inventory category, stacking, rarity and type. The full records
// (stats, effects, icons) come with the item catalogue.
#include <cstddef>
#include <string_view>

namespace qwib {

struct ArtifactId {
  const char* id;
  const char* name;    // English catalogue name: items are identified by it
  const char* rarity;  // common .. mythic
  const char* type;    // damage, survivability, utility, scaling, consumable
  bool material;       // inventory category "material" (else "artifact")
  bool stackable;
};

inline constexpr size_t ARTIFACT_COUNT = 47;
extern const ArtifactId ARTIFACT_IDS[ARTIFACT_COUNT];

// The aura tiers, lowest first.
inline constexpr size_t AURA_TIER_COUNT = 6;
extern const char* const AURA_TIERS[AURA_TIER_COUNT];

// The two relics (by name).
inline constexpr std::string_view RELIC_NAMES[] = {"Heart of the Veil", "Watcher's Oath"};

inline constexpr std::string_view ARCHIVIST_BOOK_NAME = "Archivist's Book";

// Catalogue record by name or id; null when unknown.
const ArtifactId* findArtifactByName(std::string_view name);
const ArtifactId* findArtifactById(std::string_view id);
bool isRelicName(std::string_view name);
// Stackable or consumable: records of one such name share one count.
bool isStackingArtifact(const ArtifactId& record);
// The current name of an item read from an old save: relic renames and the two
// legacy aura names ("spirit trash", "rare spirit trash", trimmed, any case).
// Other names come back unchanged.
std::string_view canonicalArtifactName(std::string_view name);

}  // namespace qwib
