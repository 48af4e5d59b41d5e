/*
 * Turns the saved aquarium record into points, biome tiers, milestones and bonuses, and carries
 * out donations. derived() computes the figures in one pass and keeps them until
 * invalidateModifierCache; the totals and multipliers read from there. A donation runs from
 * preview to taking the fish, writing the record and completeDonation, which refreshes the
 * figures, grants rerolls and saves. Other code that changes the donation maps or a best weight
 * must invalidate the cache itself, or the old figures stay.
 */
#include "game/fishing/aquarium_manager.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/data/fish_ids.h"
#include "game/fishing/aquarium_state.h"
#include "game/i18n/localization.h"

namespace qwib {
namespace {

constexpr const char* kAquariumRefusalColor = "#fca5a5";
constexpr const char* kAquariumShinyColor = "#facc15";
constexpr const char* kAquariumNormalColor = "#a7f3d0";
constexpr const char* kAquariumRerollColor = "#38bdf8";

// The order of the total tab's lines.
constexpr const char* kAquariumEffectOrder[] = {
    "xp_mult",          "seed_mult",          "reel_speed_mult",        "popcorn_mult",
    "golden_popcorn_mult", "feather_mult",    "speed_mult",             "pickup_mult",
    "sell_mult",        "parrot_damage_mult", "parrot_life_regen_mult", "parrot_hp_mult",
    "parrot_skill_point_mult", "parrot_attack_speed_mult", "parrot_move_speed_mult",
};

// The position in the order above serves as sort key; -1 marks a type that has no place in it,
// which getStoredBonusTotals also uses to leave out milestones.
int aquariumEffectRank(std::string_view type) {
  for (size_t i = 0; i < std::size(kAquariumEffectOrder); ++i)
    if (type == kAquariumEffectOrder[i]) return static_cast<int>(i);
  return -1;
}

// A species map entry read as a flag: only a JSON true counts.
bool aquariumFlag(const Json& map, std::string_view id) {
  if (!map.is_object()) return false;
  auto it = map.find(id);
  return it != map.end() && it->is_boolean() && it->get<bool>();
}

// A missing entry, a wrong type, a negative or a non-finite number all read as 0, so a damaged
// record cannot lower a total or spread NaN.
double aquariumCount(const Json& map, std::string_view id) {
  if (!map.is_object()) return 0;
  auto it = map.find(id);
  if (it == map.end() || !it->is_number()) return 0;
  const double n = it->get<double>();
  return std::isfinite(n) && n > 0 ? n : 0;
}

// What the host answers, as a count it is safe to compare.
double aquariumSafeCount(double n) { return std::isfinite(n) && n > 0 ? std::floor(n) : 0; }

std::string aquariumNumberText(double n) { return js::numberToString(n); }

}  // namespace

std::string AquariumDonatePreview::reason() const { return reasonKey.empty() ? std::string() : translateText(reasonKey); }

AquariumState& AquariumManager::getState() {
  AquariumState& s = host_.aquarium();
  // Writers go through here because setting an entry by key needs an object. The const readers use
  // the record as it is and rely on aquariumFlag and aquariumCount to reject a map of another
  // type.
  for (Json* map : {&s.housedFish, &s.researchedFishCounts, &s.releasedShinyFishes, &s.releasedShinyWeightsKg})
    if (!map->is_object()) *map = Json::object();
  return s;
}

bool AquariumManager::isAquariumUnlocked() const {
  // Either source is enough, so a record already marked as unlocked stays open whatever the
  // evolution count says.
  return host_.aquarium().unlocked || host_.evolutionCount() >= kUnlockEvolution;
}

std::string AquariumManager::getFishName(std::string_view speciesId) const {
  const FishSpecies* species = findFishSpecies(speciesId);
  return species ? fishName(*species) : std::string(speciesId);
}

bool AquariumManager::isHoused(std::string_view speciesId) const {
  if (!isKnownFishId(speciesId)) return false;
  const AquariumState& s = host_.aquarium();
  // Any one of the three traces is enough: a normal donation, a shiny one or a research count
  // above 0. A record that holds only the shiny flag therefore still counts as housed.
  return aquariumFlag(s.housedFish, speciesId) || aquariumFlag(s.releasedShinyFishes, speciesId) ||
         aquariumCount(s.researchedFishCounts, speciesId) > 0;
}

bool AquariumManager::isStored(std::string_view speciesId) const {
  return isKnownFishId(speciesId) && aquariumFlag(host_.aquarium().releasedShinyFishes, speciesId);
}

double AquariumManager::getResearchCount(std::string_view speciesId) const {
  if (!isKnownFishId(speciesId)) return 0;
  return std::floor(aquariumCount(host_.aquarium().researchedFishCounts, speciesId));
}

double AquariumManager::speciesPoints(const FishSpecies& species) const {
  if (!isHoused(species.id)) return 0;
  // A shiny donation doubles the species' worth instead of adding a second entry: a rarity worth
  // 10 gives 10 when housed and 20 once the shiny is stored.
  return AQUARIUM_RARITY_POINTS[static_cast<size_t>(species.rarity)] * (isStored(species.id) ? 2 : 1);
}

double AquariumManager::speciesShinyBonus(const FishSpecies& species) const {
  if (!isHoused(species.id)) return 0;
  return AQUARIUM_RARITY_SHINY_BONUS[static_cast<size_t>(species.rarity)] * (isStored(species.id) ? 2 : 1);
}

// Walks the catalogue, never the record: entries of unknown species or of the wrong type, however
// many, are never counted.
const AquariumManager::Derived& AquariumManager::derived() {
  // The reference returned is to the member itself, so its contents change at the first call after
  // an invalidation. Copy a value that must survive a donation, as donateFish does with the
  // points.
  if (derived_.valid) return derived_;
  // Built in a local and moved in at the end, which also drops the multipliers cached in the old
  // modifiers map.
  Derived d;
  for (size_t b = 0; b < AQUARIUM_BIOME_COUNT; ++b) {
    d.biomes[b].biomeId = AQUARIUM_BIOMES[b].id;
    d.biomes[b].total = aquariumBiomeSpeciesTotal(b);
  }
  for (const FishSpecies& species : FISH_CATALOGUE) {
    if (!isHoused(species.id)) continue;
    const bool shiny = isStored(species.id);
    const size_t rarity = static_cast<size_t>(species.rarity);
    const double factor = shiny ? 2 : 1;
    ++d.housedCount;
    d.points += AQUARIUM_RARITY_POINTS[rarity] * factor;
    d.housedShinyBonus += AQUARIUM_RARITY_SHINY_BONUS[rarity] * factor;
    AquariumBiomeProgress& biome = d.biomes[aquariumBiomeIndexOfType(species.type)];
    ++biome.housed;
    if (shiny) {
      ++d.shinyCount;
      ++biome.shinyUpgraded;
      // The weight comes from the host's records, not from the aquarium's, so a new best weight
      // shows here only after the cache is invalidated.
      d.weightShinyBonus += kWeightShinyBonusPerKg * getReferenceWeightKg(species.id);
    }
  }
  for (AquariumBiomeProgress& biome : d.biomes) {
    biome.ratio = biome.total > 0 ? std::min(1.0, static_cast<double>(biome.housed) / biome.total) : 0;
    biome.tiers = aquariumBiomeTiers(biome.housed, biome.shinyUpgraded, biome.total);
  }
  // Needs the final points, so it follows the catalogue walk; the legacy count from the record is
  // passed along with them.
  d.reached = reachedAquariumMilestones(d.points, aquariumLegacyMilestoneCount(host_.aquarium().legacyResonanceMilestoneCount));

  double shinyProduct = 1;
  for (size_t i = 0; i < AQUARIUM_MILESTONE_COUNT; ++i) {
    if (!d.reached[i]) continue;
    const AquariumMilestone& m = AQUARIUM_MILESTONES[i];
    switch (m.rewardType) {
      case AquariumRewardType::fish_buff_slot: d.slotBonus += m.value; break;
      case AquariumRewardType::shiny_chance_mult: shinyProduct *= m.value; break;
      case AquariumRewardType::shiny_buff_duration_hours: d.shinyBuffHours += m.value; break;
      // Grows with the collection and so needs the finished housedCount: a value of 0.01 with 20
      // species housed multiplies by 1.2.
      case AquariumRewardType::shiny_chance_per_fish: shinyProduct *= 1 + m.value * d.housedCount; break;
      case AquariumRewardType::normal_fish_buff_mult: d.normalBuffMult *= m.value; break;
      case AquariumRewardType::aquarium_buff_mult: d.buffFactor *= m.value; break;
      // The other reward types are plain multipliers, summed by type in getModifierMultiplier.
      default: break;
    }
  }
  // The milestone product counts only by its excess over 1, and buffFactor is applied after the
  // loop so the order of milestones does not matter. With a product of 1.2, housed bonus 0.05,
  // weight bonus 0.01 and factor 1.5 the result is 1 + 0.25 * 1.5 + 0.01 * 1.5 = 1.39.
  d.shinyChanceMult = 1 + (std::max(0.0, shinyProduct - 1) + d.housedShinyBonus) * d.buffFactor +
                      d.weightShinyBonus * d.buffFactor;
  d.valid = true;
  derived_ = std::move(d);
  return derived_;
}

// Only marks the figures stale; the work waits for the next reader, so several changes in a row
// cost one pass.
void AquariumManager::invalidateModifierCache() { derived_.valid = false; }

int AquariumManager::getHousedSpeciesCount() { return derived().housedCount; }
int AquariumManager::getReleasedShinySpeciesCount() { return derived().shinyCount; }
double AquariumManager::getResonancePoints() { return derived().points; }
const AquariumReachedMilestones& AquariumManager::getReachedAquariumMilestones() { return derived().reached; }

bool AquariumManager::isMilestoneReached(std::string_view milestoneId) {
  for (size_t i = 0; i < AQUARIUM_MILESTONE_COUNT; ++i)
    if (milestoneId == AQUARIUM_MILESTONES[i].id) return derived().reached[i];
  return false;
}

int AquariumManager::getNextMilestoneIndex() {
  return nextAquariumMilestoneIndex(derived().points,
                                    aquariumLegacyMilestoneCount(host_.aquarium().legacyResonanceMilestoneCount));
}

AquariumBiomeProgress AquariumManager::getBiomeProgress(std::string_view biomeId) {
  for (const AquariumBiomeProgress& biome : derived().biomes)
    if (biome.biomeId == biomeId) return biome;
  // An unknown biome gets an entry with only its id filled in, so callers need no null check.
  AquariumBiomeProgress none;
  none.biomeId = std::string(biomeId);
  return none;
}

double AquariumManager::getBiomeBuffPercent(std::string_view biomeId) {
  return getBiomeProgress(biomeId).tiers * AQUARIUM_TIER_BONUS;
}

std::string AquariumManager::getActiveBiomeId() const {
  const std::string& id = host_.aquarium().activeBiomeId;
  // A saved id that is no longer in the biome table falls back to the default without changing the
  // record.
  return findAquariumBiome(id) ? id : std::string(AQUARIUM_DEFAULT_BIOME_ID);
}

bool AquariumManager::setActiveBiomeId(std::string_view biomeId) {
  if (!findAquariumBiome(biomeId)) return false;
  AquariumState& s = getState();
  // Choosing the current biome again succeeds without a save. The cache needs no invalidation
  // here, since derived() does not read the active biome.
  if (s.activeBiomeId == biomeId) return true;
  s.activeBiomeId = std::string(biomeId);
  host_.requestSave();
  return true;
}

double AquariumManager::getReferenceWeightKg(std::string_view speciesId) const {
  const FishSpecies* species = findFishSpecies(speciesId);
  // An unknown species gets a small positive weight rather than 0.
  if (!species) return 0.05;
  return aquariumReferenceWeightKg(*species, host_.bestWeightKg(speciesId));
}

double AquariumManager::getNodeBonusPercent(std::string_view speciesId) {
  const FishSpecies* species = findFishSpecies(speciesId);
  if (!species) return 0;
  double bonus = speciesShinyBonus(*species);
  // Only a stored shiny earns the weight part. The sum is a fraction, which the last line scales
  // by the milestone factor and turns into percent: 0.02 with a factor of 1.5 gives 3.
  if (isStored(speciesId)) bonus += kWeightShinyBonusPerKg * getReferenceWeightKg(speciesId);
  return bonus * derived().buffFactor * 100;
}

double AquariumManager::getStoredShinyChanceBonusPercent() {
  return derived().weightShinyBonus * derived().buffFactor * 100;
}

double AquariumManager::getHousedShinyChanceBonusPercent() {
  return derived().housedShinyBonus * derived().buffFactor * 100;
}

AquariumDonatePreview AquariumManager::getDonatePreview(std::string_view speciesId, bool shiny) {
  AquariumDonatePreview p;
  p.speciesId = std::string(speciesId);
  p.shiny = shiny;
  const FishSpecies* species = findFishSpecies(speciesId);
  if (!species) {
    // The early return leaves the counts and points at their defaults, since there is no rarity to
    // index the tables with.
    p.inventoryId = p.speciesId;
    p.reasonKey = "aquarium.unknownFish";
    return p;
  }
  p.inventoryId = shiny ? toShinyFishId(speciesId) : p.speciesId;
  p.available = aquariumSafeCount(host_.fishCount(p.inventoryId));
  // Reservations concern normal copies only, so every shiny copy held is usable.
  p.reserved = shiny ? 0 : aquariumSafeCount(host_.reservedFishCount(p.inventoryId));
  p.usable = p.available - p.reserved;

  const size_t rarity = static_cast<size_t>(species->rarity);
  const double points = AQUARIUM_RARITY_POINTS[rarity];
  const double bonus = AQUARIUM_RARITY_SHINY_BONUS[rarity];
  p.pointsBefore = speciesPoints(*species);
  // The maximum keeps a preview from showing a loss. For a rarity worth 10, a shiny over a housed
  // normal goes from 10 to 20, while a normal over a stored shiny stays at 20 with a gain of 0.
  p.pointsAfter = std::max(p.pointsBefore, (shiny ? 2 : 1) * points);
  p.pointsGain = p.pointsAfter - p.pointsBefore;
  p.shinyBonusBefore = speciesShinyBonus(*species);
  p.shinyBonusAfter = std::max(p.shinyBonusBefore, (shiny ? 2 : 1) * bonus);

  // The first matching test gives the reason shown, so a locked fish reports its lock even away
  // from the aquarium map. A shiny is still accepted when only the normal fish is housed, as it
  // upgrades the species.
  if (host_.isFishLocked(p.inventoryId)) {
    p.reasonKey = "aquarium.fishLocked";
  } else if (!host_.onAquariumMap()) {
    p.reasonKey = "aquarium.travelToDonate";
  } else if (shiny && isStored(speciesId)) {
    p.reasonKey = "aquarium.shinyAlreadyUpgraded";
  } else if (!shiny && isHoused(speciesId)) {
    p.reasonKey = "aquarium.alreadyHoused";
  } else if (p.usable <= 0) {
    // Tells copies that are all reserved from having none: 2 held and 2 reserved gives
    // noSafeCopies, 0 held gives noNormalCopies.
    p.reasonKey = shiny ? "aquarium.noShinyCopies" : p.available > 0 ? "aquarium.noSafeCopies" : "aquarium.noNormalCopies";
  }
  p.canDonate = p.reasonKey.empty();
  return p;
}

std::vector<AquariumDonatePreview> AquariumManager::getDonatePreviews(const std::vector<std::string>& speciesIds,
                                                                      bool shiny) {
  std::vector<AquariumDonatePreview> out;
  out.reserve(speciesIds.size());
  for (const std::string& id : speciesIds) out.push_back(getDonatePreview(id, shiny));
  return out;
}

void AquariumManager::completeDonation(double pointsBefore, double& rerollsGranted) {
  // The record must already hold the donation, and pointsBefore must have been read before it.
  // Without this step the next line would return the old points and no milestone would seem
  // crossed.
  invalidateModifierCache();
  const double pointsAfter = derived().points;
  rerollsGranted = aquariumSafeCount(host_.grantRerollsForPointsMilestone(pointsBefore, pointsAfter));
  ++visualRevision_;
  host_.playPurchaseSound();
  host_.refreshAfterDonation();
  host_.requestSave();
}

bool AquariumManager::donateFish(std::string_view speciesId, bool shiny) {
  const AquariumDonatePreview p = getDonatePreview(speciesId, shiny);
  if (!p.canDonate) {
    host_.floatAbovePlayer(p.reason(), 60, kAquariumRefusalColor);
    return false;
  }
  const double pointsBefore = derived().points;
  // The fish is taken before the record is touched, so a refusal here leaves the aquarium
  // unchanged.
  if (!host_.consumeFish(p.inventoryId)) {
    host_.floatAbovePlayer(translateText("aquarium.donationFailed"), 60, kAquariumRefusalColor);
    return false;
  }
  AquariumState& s = getState();
  s.housedFish[p.speciesId] = true;
  // Both flags are set for a shiny, and the keys are the plain species id, not the shiny inventory
  // id.
  if (shiny) s.releasedShinyFishes[p.speciesId] = true;
  double rerolls = 0;
  completeDonation(pointsBefore, rerolls);

  const std::string name = getFishName(speciesId);
  host_.floatAbovePlayer(formatText("aquarium.donated", {{"name", name}}).text, 76,
                         shiny ? kAquariumShinyColor : kAquariumNormalColor);
  // The gain comes from the preview taken before the donation; the record now holds the fish, so
  // asking again would show no gain.
  if (p.shinyBonusAfter > p.shinyBonusBefore) {
    const std::string value = formatAquariumChancePercent(p.shinyBonusAfter - p.shinyBonusBefore);
    host_.floatAbovePlayer(formatText("aquarium.shinyChanceGain", {{"value", value}}).text, 98, kAquariumShinyColor);
  }
  if (shiny) {
    const double kg = getReferenceWeightKg(speciesId);
    const std::string value = formatAquariumChancePercent(kWeightShinyBonusPerKg * kg);
    const std::string weight = js::toFixed(kg, 2);
    host_.floatAbovePlayer(formatText("aquarium.shinyWeightGain", {{"value", value}, {"weight", weight}}).text, 120,
                           kAquariumNormalColor);
  }
  if (rerolls > 0) {
    const std::string amount = aquariumNumberText(rerolls);
    // Each text has its own height so they do not cover each other: 76 for the name, 98 for the
    // chance, 120 for a shiny's weight, which moves the rerolls up to 142.
    host_.floatAbovePlayer(formatText("aquarium.marketRerolls", {{"amount", amount}}).text, shiny ? 142 : 120,
                           kAquariumRerollColor);
  }
  return true;
}

AquariumDonateAllPreview AquariumManager::getDonateAllPreview() {
  AquariumDonateAllPreview out;
  // Normal copies only, with the same tests as a single donation, so locked, reserved and already
  // housed fish stay out. Each species appears at most once.
  for (const FishSpecies& species : FISH_CATALOGUE)
    if (getDonatePreview(species.id, false).canDonate) out.speciesIds.emplace_back(species.id);
  return out;
}

int AquariumManager::donateAllFish() {
  const AquariumDonateAllPreview preview = getDonateAllPreview();
  // Read once for the whole batch, so the milestone check in completeDonation sees the full jump
  // in points and the sound, refresh and save happen once.
  const double pointsBefore = derived().points;
  int donated = 0;
  for (const std::string& id : preview.speciesIds) {
    // A copy that cannot be taken is skipped, and the rest of the batch goes on.
    if (!host_.consumeFish(id)) continue;
    getState().housedFish[id] = true;
    ++donated;
  }
  if (donated == 0) {
    host_.floatAbovePlayer(translateText("aquarium.nothingDonated"), 60, kAquariumRefusalColor);
    return 0;
  }
  double rerolls = 0;
  completeDonation(pointsBefore, rerolls);
  const std::string amount = std::to_string(donated);
  // One copy is given per species, so the same number serves for both the fish and the species.
  host_.floatAbovePlayer(formatText("aquarium.donatedAll", {{"amount", amount}, {"species", amount}}).text, 76,
                         kAquariumNormalColor);
  if (rerolls > 0) {
    const std::string granted = aquariumNumberText(rerolls);
    host_.floatAbovePlayer(formatText("aquarium.marketRerolls", {{"amount", granted}}).text, 98,
                           kAquariumRerollColor);
  }
  return donated;
}

std::vector<AquariumBonusTotal> AquariumManager::getStoredBonusTotals() {
  const Derived& d = derived();
  std::vector<AquariumBonusTotal> lines;
  // Finds the line of a type or appends it, so biomes and milestones with the same effect share
  // one. The reference is good only until the next call, which may grow the vector.
  const auto lineFor = [&lines](std::string_view type) -> AquariumBonusTotal& {
    for (AquariumBonusTotal& line : lines)
      if (line.type == type) return line;
    lines.push_back({std::string(type), 0, 0});
    return lines.back();
  };
  for (size_t b = 0; b < AQUARIUM_BIOME_COUNT; ++b) {
    const AquariumBiomeProgress& biome = d.biomes[b];
    if (biome.tiers <= 0) continue;
    AquariumBonusTotal& line = lineFor(AQUARIUM_BIOMES[b].modifierType);
    line.bonus += biome.tiers * AQUARIUM_TIER_BONUS * d.buffFactor;
    line.housed += biome.housed;
  }
  for (size_t i = 0; i < AQUARIUM_MILESTONE_COUNT; ++i) {
    const std::string_view type = aquariumRewardTypeId(AQUARIUM_MILESTONES[i].rewardType);
    if (!d.reached[i] || aquariumEffectRank(type) < 0) continue;
    // A milestone's value is a multiplier, so its excess over 1 is what adds up: 1.05 contributes
    // 0.05 before the factor. Rewards outside the effect order, such as buff slots, were skipped
    // above.
    lineFor(type).bonus += (AQUARIUM_MILESTONES[i].value - 1) * d.buffFactor;
  }
  std::stable_sort(lines.begin(), lines.end(), [](const AquariumBonusTotal& a, const AquariumBonusTotal& b) {
    const int ra = aquariumEffectRank(a.type), rb = aquariumEffectRank(b.type);
    if (ra != rb) return ra < rb;
    // Ranks are unique within the order, so the larger bonus decides only between types that have
    // none.
    return a.bonus > b.bonus;
  });
  return lines;
}

double AquariumManager::getModifierMultiplier(std::string_view type) {
  if (type == "sell_mult") return 1;
  const Derived& d = derived();
  auto cached = d.modifiers.find(type);
  if (cached != d.modifiers.end()) return cached->second;
  // Bonuses of one type add up before the factor applies. If a tier gave 0.02, three tiers and a
  // reached milestone of 1.05 would sum to 0.11, and a factor of 1.5 would make the multiplier
  // 1.165. A type that nothing feeds gives 1.
  double sum = 0;
  for (size_t b = 0; b < AQUARIUM_BIOME_COUNT; ++b)
    if (type == AQUARIUM_BIOMES[b].modifierType) sum += d.biomes[b].tiers * AQUARIUM_TIER_BONUS;
  for (size_t i = 0; i < AQUARIUM_MILESTONE_COUNT; ++i)
    if (d.reached[i] && type == aquariumRewardTypeId(AQUARIUM_MILESTONES[i].rewardType))
      sum += AQUARIUM_MILESTONES[i].value - 1;
  const double value = 1 + sum * d.buffFactor;
  // Kept inside the derived figures, so it is dropped with them and cannot outlast a donation.
  derived_.modifiers.emplace(std::string(type), value);
  return value;
}

double AquariumManager::getShinyChanceMultiplier() { return derived().shinyChanceMult; }
// Milestones grant whole or part hours; 2 hours become 7,200,000 ms.
double AquariumManager::getShinyBuffDurationMs() { return derived().shinyBuffHours * 60 * 60 * 1000; }
double AquariumManager::getNormalFishBuffMultiplier() { return derived().normalBuffMult; }
double AquariumManager::getFishBuffSlotBonus() { return derived().slotBonus; }
bool AquariumManager::hasThirdFishBuffSlotUnlocked() { return derived().slotBonus >= 1; }

}  // namespace qwib
