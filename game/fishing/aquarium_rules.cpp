/*
 * Holds the aquarium's fixed tables and answers questions about them from plain arguments, without
 * touching the saved record. A fish type leads to a biome index, that index to a species total,
 * and housed and shiny counts against the total give the biome's tiers. Points and an older
 * milestone count give the reached milestones, from which the next goal is chosen. The rest turns
 * these values into text and looks: names with English fallbacks, chance percentages, filters per
 * biome and a stable tint per species. Table order matters, because biomes are addressed by index
 * and milestones are covered by list position.
 */
#include "game/fishing/aquarium_rules.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/i18n/localization.h"

namespace qwib {
namespace {

using FT = FishType;

// Decoration ids per look, matched as exact text by aquariumBiomeKeepsDecoration. The visual table
// takes each length with std::size from the same array, so adding an id here needs no second edit.
const char* const kAquariumDecoAll[] = {"05", "07", "13", "20", "25", "26", "28", "30"};
const char* const kAquariumDecoReef[] = {"05", "07", "13", "20", "25", "26"};
const char* const kAquariumDecoFresh[] = {"07", "13", "20", "28", "30"};
const char* const kAquariumDecoOcean[] = {"05", "20", "25", "28"};
const char* const kAquariumDecoAbyss[] = {"13", "26", "30"};
const char* const kAquariumDecoCreatures[] = {"05", "07", "25", "26", "28"};
const char* const kAquariumDecoMystic[] = {"13", "20", "26", "30"};
const char* const kAquariumDecoMech[] = {"07", "20", "28"};
const char* const kAquariumDecoExpedition[] = {"05", "13", "25", "26", "30"};

// A species picks its entry by hash modulo the length of this list, so adding, removing or
// reordering hues changes the tint of species already on show.
constexpr int kAquariumTintHues[7] = {-135, -92, -48, 34, 72, 118, 166};

// A lookup that gives back the key itself counts as having no translation, and the fallback is
// used instead.
std::string aquariumTextOr(const std::string& key, const char* fallback) {
  std::string text = translateText(key);
  return text == key ? std::string(fallback) : text;
}

}  // namespace

// typeCount says how many entries of types are read; a biome with one type repeats it to fill the
// second place. Row positions are the biome indexes used for the species totals.
const AquariumBiome AQUARIUM_BIOMES[AQUARIUM_BIOME_COUNT] = {
    {"coast", 0, {FT::coastal, FT::coastal}, 1, "seed_mult", "#38bdf8", "Coast"},
    {"reef", 1, {FT::reef, FT::exotic_reef}, 2, "popcorn_mult", "#fb7185", "Reef"},
    {"freshwater", 2, {FT::freshwater, FT::river}, 2, "xp_mult", "#34d399", "Freshwater"},
    {"ocean", 3, {FT::ocean, FT::ocean}, 1, "reel_speed_mult", "#2563eb", "Ocean"},
    {"abyssal", 4, {FT::abyssal, FT::abyssal}, 1, "golden_popcorn_mult", "#8b5cf6", "Abyssal"},
    {"creatures", 5, {FT::creature, FT::crab}, 2, "pickup_mult", "#f97316", "Creatures"},
    {"mystic", 6, {FT::spirit, FT::cosmic}, 2, "feather_mult", "#c084fc", "Mystical"},
    {"mechanical", 7, {FT::mechanical, FT::mechanical}, 1, "speed_mult", "#94a3b8", "Mechanical"},
    {"expedition", 8, {FT::expedition, FT::expedition}, 1, "parrot_damage_mult", "#f59e0b", "Expedition"},
};

// Both arrays are indexed by the numeric value of the rarity, so their order must follow that
// enum.
const double AQUARIUM_RARITY_POINTS[FISH_RARITY_COUNT] = {1, 2, 3, 4, 5, 6};
const double AQUARIUM_RARITY_SHINY_BONUS[FISH_RARITY_COUNT] = {0.001, 0.002, 0.004, 0.01, 0.02, 0.03};

// A legacy count covers the first entries of this list whatever their points, so inserting or
// reordering rows would change which milestones such a record holds. That is why the 600 point row
// can stand after the 900 point one: the search for the next goal compares points, not positions.
const AquariumMilestone AQUARIUM_MILESTONES[AQUARIUM_MILESTONE_COUNT] = {
    {"third_buff_slot", 10, AquariumRewardType::fish_buff_slot, 1, "Extra Course",
     "Unlock one more active fish buff slot."},
    {"shiny_current_surge", 50, AquariumRewardType::shiny_chance_mult, 1.2, "Current Surge",
     "+20% global shiny fish chance."},
    {"glass_tide", 120, AquariumRewardType::shiny_buff_duration_hours, 12, "Glass Tide",
     "Increase shiny fish buff duration by 12 hours."},
    {"deep_resonance", 250, AquariumRewardType::shiny_chance_per_fish, 0.01, "Deep Resonance",
     "+1% shiny fish chance for every fish in the Aquarium."},
    {"aquarium_harmony", 450, AquariumRewardType::normal_fish_buff_mult, 1.25, "Aquarium Harmony",
     "All normal fish buffs are increased by 25%."},
    {"fish_market", 700, AquariumRewardType::fish_market, 1, "Fish Market", "Unlock the Fish Market."},
    {"market_rerolls", 900, AquariumRewardType::fish_market_rerolls, 3, "Market Rerolls",
     "Gain 3 rerolls for the market list."},
    {"nest_fish_breeding", 600, AquariumRewardType::nest_fish_breeding, 1, "Lineage Lake",
     "Unlock the fish breeding upgrade in the Nest."},
};

// The first row doubles as the look for an unknown id, so coast has to stay on top.
const AquariumBiomeVisual AQUARIUM_BIOME_VISUALS[AQUARIUM_BIOME_COUNT] = {
    {"coast", "", "", "", kAquariumDecoAll, std::size(kAquariumDecoAll), true},
    {"reef", "hue-rotate(-28deg) saturate(1.35)", "hue-rotate(-18deg) saturate(1.2) brightness(1.04)",
     "hue-rotate(-32deg) saturate(1.4)", kAquariumDecoReef, std::size(kAquariumDecoReef), true},
    {"freshwater", "hue-rotate(-62deg) saturate(1.1) brightness(1.05)", "hue-rotate(-40deg) saturate(0.95)",
     "hue-rotate(-70deg) saturate(1.15)", kAquariumDecoFresh, std::size(kAquariumDecoFresh), true},
    {"ocean", "hue-rotate(18deg) saturate(1.2) brightness(0.82)", "saturate(0.8) brightness(0.78)",
     "hue-rotate(16deg) brightness(0.85)", kAquariumDecoOcean, std::size(kAquariumDecoOcean), false},
    {"abyssal", "hue-rotate(42deg) saturate(1.1) brightness(0.5)", "saturate(0.6) brightness(0.45)",
     "hue-rotate(52deg) saturate(1.3) brightness(0.6)", kAquariumDecoAbyss, std::size(kAquariumDecoAbyss), false},
    {"creatures", "hue-rotate(-160deg) saturate(1.15) brightness(0.95)", "sepia(0.35) saturate(1.2)",
     "hue-rotate(-150deg) saturate(1.25)", kAquariumDecoCreatures, std::size(kAquariumDecoCreatures), true},
    {"mystic", "hue-rotate(65deg) saturate(1.3) brightness(0.8)", "hue-rotate(70deg) saturate(0.9) brightness(0.75)",
     "hue-rotate(80deg) saturate(1.5) brightness(0.9)", kAquariumDecoMystic, std::size(kAquariumDecoMystic), false},
    {"mechanical", "grayscale(0.6) brightness(0.85) contrast(1.1)", "grayscale(0.75) brightness(0.8)",
     "grayscale(0.5) contrast(1.15)", kAquariumDecoMech, std::size(kAquariumDecoMech), false},
    {"expedition", "hue-rotate(-170deg) saturate(1.25) brightness(0.9)", "sepia(0.45) saturate(1.3) brightness(0.9)",
     "sepia(0.3) hue-rotate(-10deg) saturate(1.4)", kAquariumDecoExpedition, std::size(kAquariumDecoExpedition),
     true},
};

const AquariumBiome* findAquariumBiome(std::string_view id) {
  for (const AquariumBiome& biome : AQUARIUM_BIOMES)
    if (id == biome.id) return &biome;
  return nullptr;
}

// Walks the biomes in table order and returns the first that lists the type, so a type listed
// twice would count for the earlier biome.
size_t aquariumBiomeIndexOfType(FishType type) {
  for (size_t i = 0; i < AQUARIUM_BIOME_COUNT; ++i) {
    const AquariumBiome& biome = AQUARIUM_BIOMES[i];
    for (int t = 0; t < biome.typeCount; ++t)
      if (biome.types[t] == type) return i;
  }
  return 0;  // every water type has its biome; the table test holds it
}

// Counts the whole catalogue once, on the first call, and answers from that array afterwards. An
// index past the table gives 0, which aquariumBiomeTiers in turn treats as a biome without tiers.
int aquariumBiomeSpeciesTotal(size_t biomeIndex) {
  static const std::array<int, AQUARIUM_BIOME_COUNT> totals = [] {
    std::array<int, AQUARIUM_BIOME_COUNT> out{};
    for (const FishSpecies& species : FISH_CATALOGUE) ++out[aquariumBiomeIndexOfType(species.type)];
    return out;
  }();
  return biomeIndex < AQUARIUM_BIOME_COUNT ? totals[biomeIndex] : 0;
}

// Each threshold met adds one tier. With 6 of 8 species housed the ratio is 0.75, which meets
// 0.25, 0.5 and 0.75 and gives 3 tiers; 8 of 8 gives 4, and a fifth follows once all 8 are
// shiny-upgraded too.
int aquariumBiomeTiers(int housed, int shinyUpgraded, int total) {
  // Leaves early so that the division below never sees a zero total.
  if (total <= 0) return 0;
  const double ratio = std::min(1.0, static_cast<double>(housed) / total);
  int tiers = 0;
  for (double threshold : AQUARIUM_BIOME_TIER_THRESHOLDS)
    if (ratio >= threshold) ++tiers;
  if (housed >= total && shinyUpgraded >= total) ++tiers;
  return std::min(tiers, AQUARIUM_MAX_BIOME_TIERS);
}

// The switch has no default, which lets a compiler warn when a new reward type lacks its case. The
// empty text after it covers values outside the enum.
std::string_view aquariumRewardTypeId(AquariumRewardType type) {
  switch (type) {
    case AquariumRewardType::fish_buff_slot: return "fish_buff_slot";
    case AquariumRewardType::shiny_chance_mult: return "shiny_chance_mult";
    case AquariumRewardType::shiny_buff_duration_hours: return "shiny_buff_duration_hours";
    case AquariumRewardType::shiny_chance_per_fish: return "shiny_chance_per_fish";
    case AquariumRewardType::normal_fish_buff_mult: return "normal_fish_buff_mult";
    case AquariumRewardType::fish_market: return "fish_market";
    case AquariumRewardType::fish_market_rerolls: return "fish_market_rerolls";
    case AquariumRewardType::nest_fish_breeding: return "nest_fish_breeding";
    case AquariumRewardType::aquarium_buff_mult: return "aquarium_buff_mult";
  }
  return "";
}

// Turns the stored value into a usable list count: 3.7 becomes 3, 20 becomes 8, and a missing,
// negative or non-numeric value becomes 0.
int aquariumLegacyMilestoneCount(const std::optional<Json>& stored) {
  if (!stored || !stored->is_number()) return 0;
  const double n = std::floor(stored->get<double>());
  if (!std::isfinite(n) || n <= 0) return 0;
  // The cap is applied while the value is still a double, since casting a huge number to int first
  // would be undefined.
  return static_cast<int>(std::min<double>(n, AQUARIUM_MILESTONE_COUNT));
}

// Either condition is enough. A legacy count of 3 with 0 points marks the first three entries, and
// 60 points with no legacy count marks the 10 and 50 point ones.
AquariumReachedMilestones reachedAquariumMilestones(double points, int legacyCount) {
  AquariumReachedMilestones out{};
  for (size_t i = 0; i < AQUARIUM_MILESTONE_COUNT; ++i)
    out[i] = static_cast<int>(i) < legacyCount || AQUARIUM_MILESTONES[i].pointsRequired <= points;
  return out;
}

// With 500 points and no legacy count, the entries at 700, 900 and 600 are open, and the result is
// index 7, the one at 600. The strict comparison keeps the earlier entry on equal points.
int nextAquariumMilestoneIndex(double points, int legacyCount) {
  const AquariumReachedMilestones reached = reachedAquariumMilestones(points, legacyCount);
  int best = -1;
  for (size_t i = 0; i < AQUARIUM_MILESTONE_COUNT; ++i) {
    if (reached[i]) continue;
    if (best < 0 || AQUARIUM_MILESTONES[i].pointsRequired < AQUARIUM_MILESTONES[best].pointsRequired)
      best = static_cast<int>(i);
  }
  return best;
}

// NaN, infinite, zero and negative records all fall through to an estimate, so callers can pass a
// missing weight as 0.
double aquariumReferenceWeightKg(const FishSpecies& species, double recordKg) {
  if (std::isfinite(recordKg) && recordKg > 0) return recordKg;
  double kg;
  // Both bounds must be positive for the species' own range to count; with 2 and 6 kg the estimate
  // is 4 kg.
  if (species.minWeightKg > 0 && species.maxWeightKg > 0) {
    kg = (species.minWeightKg + species.maxWeightKg) / 2;
  } else {
    const FishKgRange range = fishTypeDefaultKgRange(species.type);
    kg = (range.min + range.max) / 2 * FISH_RARITY_KG_FACTORS[static_cast<size_t>(species.rarity)];
  }
  return std::max(0.05, kg);
}

// The number of decimals depends on the size of the percentage: 0.001 gives "0.10%", 0.125 gives
// "12.5%" and 1.5 gives "150%". A fraction that is not finite is shown as "0.00%".
std::string formatAquariumChancePercent(double fraction) {
  const double pct = std::isfinite(fraction) ? fraction * 100 : 0;
  const int digits = pct >= 100 ? 0 : pct >= 10 ? 1 : 2;
  return js::toFixed(pct, digits) + "%";
}

std::string aquariumBiomeNameKey(std::string_view biomeId) { return "aquarium.biomes." + std::string(biomeId); }
std::string aquariumMilestoneTitleKey(std::string_view milestoneId) {
  return "aquarium.milestones." + std::string(milestoneId) + ".title";
}
std::string aquariumMilestoneDescriptionKey(std::string_view milestoneId) {
  return "aquarium.milestones." + std::string(milestoneId) + ".description";
}

std::string aquariumBiomeName(const AquariumBiome& biome) {
  return aquariumTextOr(aquariumBiomeNameKey(biome.id), biome.name);
}

// Counts at or above the maximum share the prestige label, and negative ones are shown as tier 0.
std::string aquariumTierLabel(int tiers) {
  if (tiers >= AQUARIUM_MAX_BIOME_TIERS) return aquariumTextOr("aquarium.tierPrestige", "Prestige");
  const std::string tier = std::to_string(std::max(0, tiers));
  const std::string max = std::to_string(AQUARIUM_MAX_BIOME_TIERS);
  return formatText("aquarium.tier", {{"tier", tier}, {"max", max}}).text;
}

const AquariumBiomeVisual& aquariumBiomeVisual(std::string_view biomeId) {
  for (const AquariumBiomeVisual& visual : AQUARIUM_BIOME_VISUALS)
    if (biomeId == visual.biomeId) return visual;
  return AQUARIUM_BIOME_VISUALS[0];
}

bool aquariumBiomeKeepsDecoration(const AquariumBiomeVisual& visual, std::string_view decorationId) {
  for (size_t i = 0; i < visual.keptDecorationCount; ++i)
    if (decorationId == visual.keptDecorations[i]) return true;
  return false;
}

// Each byte is mixed in before the multiplication, and the unsigned 32-bit product wraps by
// definition. Reading bytes as unsigned char keeps those above 127 from being sign-extended, so
// the hash is the same on every platform.
uint32_t aquariumFnv1a(std::string_view text) {
  uint32_t h = 2166136261u;
  for (unsigned char ch : text) {
    h ^= ch;
    h *= 16777619u;
  }
  return h;
}

// The hue depends on the id text alone, so a species keeps its tint between sessions without
// anything being saved.
int aquariumShinyTintHue(std::string_view speciesId) {
  return kAquariumTintHues[aquariumFnv1a(speciesId) % std::size(kAquariumTintHues)];
}

std::string aquariumShinyTintFilter(std::string_view speciesId) {
  return "hue-rotate(" + std::to_string(aquariumShinyTintHue(speciesId)) +
         "deg) saturate(1.28) brightness(1.03) contrast(1.02)";
}

}  // namespace qwib
