/*
 * Breeds two owned fish into an egg and manages the hybrids that come out of it. startFishBreeding
 * takes its checks, cost and odds from the preview, then rolls the whole result at once, so the
 * stored egg already holds its outcome. After hatchAt the egg leaves by one of three ways: claimed
 * as a new hybrid, fused into one of the same lineage, or discarded. Everything works on the
 * host's one shared record, and the slot reconciling that keeps the active id and hybrid count
 * valid runs before a start, a claim and a shop snapshot.
 */
#include "game/nest/fish_breeding_manager.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "game/base/numbers.h"
#include "game/base/stable_order.h"
#include "game/fishing/fish_catalogue.h"

namespace qwib {
namespace {

// A species whose effect is not listed here is refused as a parent and never appears among the
// candidates.
constexpr std::string_view kBreedableEffectTypes[] = {
    "popcorn_mult",          "feather_mult",           "seed_mult",          "speed_mult",
    "reel_speed_mult",       "pickup_mult",            "xp_mult",            "sell_mult",
    "expedition_mult",       "golden_popcorn_mult",    "parrot_damage_mult", "parrot_life_regen_mult",
    "parrot_hp_mult",        "parrot_skill_point_mult", "parrot_attack_speed_mult", "parrot_move_speed_mult",
};

// By rarity rank, common .. mythic.
constexpr double kBreedingParentPrices[] = {25000, 50000, 100000, 250000, 500000, 1000000};
constexpr double kBreedingIncubationMs[] = {5 * 60e3, 20 * 60e3, 3600e3, 3 * 3600e3, 6 * 3600e3, 12 * 3600e3};
// Points an egg gives when fused, by its own rank. 100 points raise a hybrid one rank, so an egg
// of rank 4 is worth a full step.
constexpr double kBreedingLineagePoints[] = {10, 20, 35, 60, 100, 150};
// Share of the second parent's bonus, by the hybrid's rank: a fifth at rank 0, all of it at rank 4
// and more than all at rank 5.
constexpr double kBreedingSecondaryFactors[] = {0.2, 0.35, 0.55, 0.75, 1, 1.25};
constexpr double kBreedingNurseryFactor = 0.75;
constexpr double kBreedingShinyHybridFactor = 1.25;
constexpr double kBreedingMaxDraw = 99.9999999;

// Strips the shiny marker first, so a shiny id finds its plain species. Null for an unknown id,
// which isBreedableSpecies accepts and answers with false.
const FishSpecies* breedingSpecies(std::string_view fishId) { return findFishSpecies(fishBreedingBaseId(fishId)); }

bool isBreedableSpecies(const FishSpecies* species) {
  return species && isBreedableEffectType(fishEffectTypeId(species->effect.type));
}

int breedingSpeciesRank(const FishSpecies& species) { return fishRarityOrder(species.rarity); }

}  // namespace

bool isBreedableEffectType(std::string_view effectType) {
  return std::find(std::begin(kBreedableEffectTypes), std::end(kBreedableEffectTypes), effectType) !=
         std::end(kBreedableEffectTypes);
}

// The index is both parents' ranks plus 1 when their types match. Each row adds up to 100, and its
// last entry is 0, so the highest rank has no chance of its own. The clamp puts pairs above 8,
// such as two parents of rank 5, in the last row.
FishBreedingOdds fishBreedingOddsForIndex(int index) {
  index = std::clamp(index, 0, 8);
  if (index <= 1) return {68, 25, 6, 0.9, 0.1, 0};
  if (index <= 3) return {38, 38, 18, 5, 1, 0};
  if (index <= 5) return {15, 30, 35, 16, 4, 0};
  if (index <= 7) return {5, 15, 35, 35, 10, 0};
  return {0, 10, 30, 45, 15, 0};
}

double fishBreedingParentPrice(std::string_view rarity) {
  const int rank = fishBreedingRarityRank(rarity);
  // A rarity without a rank costs nothing here, while the incubation time below falls back to the
  // entry of rank 0.
  return rank < 0 ? 0 : kBreedingParentPrices[rank];
}

double fishBreedingIncubationMs(std::string_view rarity) {
  return kBreedingIncubationMs[std::max(0, fishBreedingRarityRank(rarity))];
}

// Subtracts each chance from the draw until it is used up. With chances 68, 25, 6 and a draw of
// 70, rank 0 leaves 2 and rank 1 takes it below 0, so rank 1 wins. Whatever remains after the loop
// goes to the highest hybrid rank.
std::string_view rollFishBreedingRarity(const FishBreedingOdds& odds, double x) {
  for (int rank = 0; rank < FISH_BREEDING_MAX_HYBRID_RANK; ++rank) {
    x -= odds[rank];
    if (x <= 0) return fishBreedingRarityId(rank);
  }
  return fishBreedingRarityId(FISH_BREEDING_MAX_HYBRID_RANK);
}

double nestHybridEffectMultiplier(const NestHybrid& h, std::string_view effectType) {
  // The second parent is the one that isn't dominant. If both ids are equal this is the same fish
  // again, and its effect counts twice, once in full and once by the secondary factor.
  const std::string& secondId = h.dominantParentId == h.parentAId ? h.parentBId : h.parentAId;
  const FishSpecies* dominant = breedingSpecies(h.dominantParentId);
  const FishSpecies* second = breedingSpecies(secondId);
  const int rank = std::clamp(fishBreedingRarityRank(h.rarity), 0, 5);
  double bonus = 0;
  if (dominant && fishEffectTypeId(dominant->effect.type) == effectType) bonus += dominant->effect.value - 1;
  if (second && fishEffectTypeId(second->effect.type) == effectType)
    bonus += (second->effect.value - 1) * kBreedingSecondaryFactors[rank];
  // With matching effects of 1.2 (dominant) and 1.1 at rank 2, the bonus is 0.2 + 0.1 × 0.55 =
  // 0.255; a shiny hybrid raises it to 0.31875, giving 1.31875.
  const double m = 1 + bonus * (h.shiny ? kBreedingShinyHybridFactor : 1);
  // A hybrid never lowers a reward: results below 1 and non-finite ones become 1.
  return std::isfinite(m) ? std::max(1.0, m) : 1;
}

const std::vector<FishBreedingCandidate>& FishBreedingManager::getFishBreedingCandidates() {
  const std::vector<FishBreedingInventoryEntry> entries = host_.fishInventoryEntries();
  // The list is rebuilt only when this text of ids and counts changes. The returned reference
  // points at the cached member, so a later rebuild replaces its contents; copy it to keep it.
  std::string signature = std::to_string(entries.size());
  for (const FishBreedingInventoryEntry& e : entries) {
    signature += '\n';
    signature += e.fishId;
    signature += '=';
    signature += std::to_string(e.count);
  }
  if (candidatesBuilt_ && signature == candidatesSignature_) return candidates_;

  // Summed per inventory id, first appearance kept.
  std::vector<std::pair<std::string, double>> sums;
  // Maps an id to its position in `sums`, because the map's own order is alphabetical and would
  // lose the order of first appearance.
  std::map<std::string, size_t> index;
  for (const FishBreedingInventoryEntry& e : entries) {
    const double count = std::isfinite(e.count) ? e.count : 0;
    auto [it, fresh] = index.emplace(e.fishId, sums.size());
    if (fresh) {
      sums.emplace_back(e.fishId, count);
    } else {
      sums[it->second].second += count;
    }
  }
  std::vector<FishBreedingCandidate> list;
  for (const auto& [fishId, count] : sums) {
    const FishSpecies* species = breedingSpecies(fishId);
    if (!isBreedableSpecies(species) || !(count > 0)) continue;
    FishBreedingCandidate c;
    c.fishId = fishId;
    c.baseFishId = species->id;
    c.name = fishName(*species);
    c.count = count;
    c.shiny = isFishBreedingShinyId(fishId);
    c.rarity = std::string(fishRarityId(species->rarity));
    c.type = std::string(fishTypeId(species->type));
    c.effectType = std::string(fishEffectTypeId(species->effect.type));
    c.effectValue = species->effect.value;
    c.icon = species->icon;
    list.push_back(std::move(c));
  }
  // Sorts by rarity, then name, with the plain fish before its shiny variant. Remaining ties keep
  // inventory order.
  stableSortBy(list, [](const FishBreedingCandidate& a, const FishBreedingCandidate& b) {
    const int ra = fishBreedingRarityRank(a.rarity), rb = fishBreedingRarityRank(b.rarity);
    if (ra != rb) return ra < rb;
    if (a.name != b.name) return lessByUtf16(a.name, b.name);
    return !a.shiny && b.shiny;
  });
  candidates_ = std::move(list);
  candidatesSignature_ = std::move(signature);
  candidatesBuilt_ = true;
  return candidates_;
}

FishBreedingPreview FishBreedingManager::getFishBreedingPreview(std::string_view fishA, std::string_view fishB) {
  FishBreedingPreview p;
  // The shiny figures are set before any early return, so an invalid preview still carries them.
  p.shinyParentCount = int(isFishBreedingShinyId(fishA)) + int(isFishBreedingShinyId(fishB));
  const std::string key = fishBreedingLineageKey(fishA, fishB);
  const Json& progress = state().shinyProgressByLineage;
  auto found = progress.find(key);
  p.shinyProgress = found != progress.end() && found->is_number() ? found->get<double>() : 0;
  p.shinyGuaranteed = p.shinyProgress >= 100;
  // In percent. Full progress overrides the parents; otherwise two shiny parents give 10, one
  // gives 5 and none 0.5.
  p.shinyChance = p.shinyGuaranteed ? 100 : p.shinyParentCount == 2 ? 10 : p.shinyParentCount == 1 ? 5 : 0.5;

  const FishSpecies* a = breedingSpecies(fishA);
  const FishSpecies* b = breedingSpecies(fishB);
  if (!isBreedableSpecies(a) || !isBreedableSpecies(b)) {
    p.reason = "invalid-parent";
    return p;
  }
  double countA = 0, countB = 0;
  for (const FishBreedingInventoryEntry& e : host_.fishInventoryEntries()) {
    const double count = std::isfinite(e.count) ? e.count : 0;
    // Full ids are compared, so plain and shiny copies of one species are counted apart.
    if (e.fishId == fishA) countA += count;
    if (e.fishId == fishB) countB += count;
  }
  // Breeding a fish with itself uses two copies, so one is not enough even though both counts read
  // 1.
  if (!(countA >= 1) || !(countB >= 1) || (fishA == fishB && !(countA >= 2))) {
    p.reason = "not-owned";
    return p;
  }
  p.monetaCost = kBreedingParentPrices[breedingSpeciesRank(*a)] + kBreedingParentPrices[breedingSpeciesRank(*b)];
  // Parents of rank 1 and 2 with the same type give 1 + 2 + 1 = 4, the row 15, 30, 35, 16, 4.
  p.odds = fishBreedingOddsForIndex(breedingSpeciesRank(*a) + breedingSpeciesRank(*b) + (a->type == b->type ? 1 : 0));
  // Checked last so that cost and odds are already filled in when the answer is "busy" or
  // "insufficient-moneta".
  if (state().incubation) {
    p.reason = "busy";
  } else if (!(host_.monetaBalance() >= p.monetaCost)) {
    p.reason = "insufficient-moneta";
  } else {
    p.valid = true;
  }
  return p;
}

bool FishBreedingManager::isVisible() {
  // Once unlocked it stays visible, even if evolution or resonance later drops below the
  // requirement.
  return state().unlocked || (host_.evolutionCount() >= FISH_BREEDING_REQUIRED_EVOLUTION &&
                              host_.aquariumResonance() >= FISH_BREEDING_REQUIRED_RESONANCE);
}

bool FishBreedingManager::purchaseFishBreedingUpgrade() {
  FishBreedingState& b = state();
  if (b.unlocked || host_.evolutionCount() < FISH_BREEDING_REQUIRED_EVOLUTION ||
      host_.aquariumResonance() < FISH_BREEDING_REQUIRED_RESONANCE ||
      !(host_.nestTwigs() >= FISH_BREEDING_UPGRADE_COST))
    return false;
  // The unlock comes only after the twigs are really spent; a refused payment leaves the record
  // untouched.
  if (!host_.spendNestTwigs(FISH_BREEDING_UPGRADE_COST)) return false;
  b.unlocked = true;
  host_.queueConstructionEffect("fishBreeding");
  host_.playTwigClick();
  host_.notifyChanged();
  return true;
}

bool FishBreedingManager::startFishBreeding(std::string_view fishA, std::string_view fishB) {
  if (!state().unlocked || state().incubation) return false;
  reconcileFishBreedingHybridSlots(host_.aquariumResonance());
  const FishBreedingPreview preview = getFishBreedingPreview(fishA, fishB);
  if (!preview.valid) return false;
  // The preview counted every copy taken here.
  if (fishA == fishB) {
    if (!host_.takeFish(fishA, 2)) return false;
  } else {
    if (!host_.takeFish(fishA, 1)) return false;
    if (!host_.takeFish(fishB, 1)) return false;
  }
  host_.spendMoneta(preview.monetaCost);

  FishBreedingState& b = state();
  // The host's draws are seeded and are taken in a fixed order: rarity, shine, dominant parent.
  // Moving or adding one changes every later result.
  const double x = std::min(kBreedingMaxDraw, 100 * host_.random());
  const std::string rarity(rollFishBreedingRarity(preview.odds, x));
  // A guaranteed shiny short-circuits and uses no draw.
  const bool shiny = preview.shinyGuaranteed || 100 * host_.random() < preview.shinyChance;
  const std::string key = fishBreedingLineageKey(fishA, fishB);
  // Progress belongs to the lineage. A shiny result erases it; any other adds 5 per shiny parent,
  // so with two shiny parents ten misses lead from 0 to 100 and the next egg is guaranteed. Two
  // plain parents add nothing.
  if (shiny) {
    b.shinyProgressByLineage.erase(key);
  } else if (preview.shinyParentCount > 0) {
    b.shinyProgressByLineage[key] = std::min(100.0, preview.shinyProgress + 5.0 * preview.shinyParentCount);
  }
  const bool dominantA = host_.random() < 0.5;

  FishBreedingIncubation egg;
  egg.parentAId = std::string(fishA);
  egg.parentBId = std::string(fishB);
  egg.dominantParentId = dominantA ? egg.parentAId : egg.parentBId;
  egg.resultRarity = rarity;
  egg.resultShiny = shiny;
  // Lasts at least one second. A rank 1 egg takes 20 minutes, or 15 with the nursery.
  egg.baseDurationMs = std::max(
      1000.0, fishBreedingIncubationMs(rarity) * (host_.hasHatcheryNursery() ? kBreedingNurseryFactor : 1.0));
  egg.startedAt = host_.nowMs();
  // Catches later move only hatchAt; startedAt and baseDurationMs keep the original timing.
  egg.hatchAt = egg.startedAt + egg.baseDurationMs;
  egg.monetaCost = preview.monetaCost;
  b.incubation = std::move(egg);
  b.lastParentIds = Json::array({std::string(fishA), std::string(fishB)});
  host_.playTwigClick();
  host_.notifyChanged();
  return true;
}

bool FishBreedingManager::isIncubationReady() {
  const auto& egg = state().incubation;
  // True only when an egg exists, so claiming, fusing and discarding can use the egg without
  // testing for it again.
  return egg && host_.nowMs() >= egg->hatchAt;
}

std::optional<NestHybrid> FishBreedingManager::claimFishBreeding() {
  if (!isIncubationReady()) return std::nullopt;
  const FishBreedingSlotResult slots = reconcileFishBreedingHybridSlots(host_.aquariumResonance());
  FishBreedingState& b = state();
  // With a single slot the new hybrid replaces the one held. With more slots a full nest refuses
  // the claim, and the egg stays ready until room is made or it is fused or discarded.
  if (static_cast<int>(b.hybrids.size()) >= slots.capacity) {
    if (slots.capacity != 1) return std::nullopt;
    b.hybrids.clear();
    b.activeHybridId = nullptr;
  }
  // Refers into the stored egg, so the reset below must stay after the last read.
  const FishBreedingIncubation& egg = *b.incubation;
  NestHybrid h;
  h.id = std::string(NEST_HYBRID_ID_PREFIX) + std::to_string(static_cast<long long>(b.nextHybridId));
  // The counter only moves forward here, so the id of a discarded hybrid is not given out again.
  b.nextHybridId += 1;
  h.parentAId = egg.parentAId;
  h.parentBId = egg.parentBId;
  h.dominantParentId = egg.dominantParentId;
  h.rarity = std::string(fishBreedingRarityId(std::min(FISH_BREEDING_MAX_HYBRID_RANK,
                                                       std::max(0, fishBreedingRarityRank(egg.resultRarity)))));
  h.shiny = egg.resultShiny;
  h.lineagePoints = 0;
  h.hatchedAt = host_.nowMs();
  b.hybrids.push_back(h);
  // A hatched hybrid becomes active only when none is; otherwise it waits in reserve.
  if (b.activeHybridId.isEmpty()) b.activeHybridId = h.id;
  b.incubation.reset();
  host_.notifyChanged();
  return h;
}

// Works out what the hybrid would become without changing anything. It answers nothing for a
// different lineage or when the egg would bring no gain, which is how fuseTargetId finds a
// worthwhile target.
std::optional<NestHybrid> FishBreedingManager::fusedHybrid(const NestHybrid& hybrid) {
  const auto& egg = state().incubation;
  if (!egg) return std::nullopt;
  if (fishBreedingLineageKey(hybrid.parentAId, hybrid.parentBId) !=
      fishBreedingLineageKey(egg->parentAId, egg->parentBId))
    return std::nullopt;
  NestHybrid fused = hybrid;
  int rank = std::max(0, fishBreedingRarityRank(fused.rarity));
  // At the highest rank points no longer matter, so such a hybrid can gain only shine from an egg.
  if (rank < FISH_BREEDING_MAX_HYBRID_RANK) {
    fused.lineagePoints += kBreedingLineagePoints[std::max(0, fishBreedingRarityRank(egg->resultRarity))];
    // A rank 1 hybrid with 80 points and a rank 4 egg reaches 180: it rises to rank 2 and keeps
    // 80. The loop allows several ranks from one egg.
    while (fused.lineagePoints >= 100 && rank < FISH_BREEDING_MAX_HYBRID_RANK) {
      fused.lineagePoints -= 100;
      ++rank;
    }
    if (rank >= FISH_BREEDING_MAX_HYBRID_RANK) fused.lineagePoints = 0;
    fused.rarity = std::string(fishBreedingRarityId(rank));
  }
  fused.shiny = hybrid.shiny || egg->resultShiny;
  if (fused.rarity == hybrid.rarity && fused.lineagePoints == hybrid.lineagePoints && fused.shiny == hybrid.shiny)
    return std::nullopt;
  return fused;
}

std::string FishBreedingManager::fuseTargetId() {
  if (!isIncubationReady()) return {};
  const FishBreedingState& b = state();
  // The active hybrid is preferred; the second pass takes the first other one that would gain.
  for (const NestHybrid& h : b.hybrids)
    if (b.activeHybridId.is(h.id) && fusedHybrid(h)) return h.id;
  for (const NestHybrid& h : b.hybrids)
    if (fusedHybrid(h)) return h.id;
  return {};
}

bool FishBreedingManager::fuseFishBreedingIntoHybrid(std::string_view hybridId) {
  if (!isIncubationReady()) return false;
  FishBreedingState& b = state();
  for (NestHybrid& h : b.hybrids) {
    if (h.id != hybridId) continue;
    std::optional<NestHybrid> fused = fusedHybrid(h);
    if (!fused) return false;
    // The result started as a copy of this hybrid, so id, parents and hatch time stay the same.
    // The egg is used up only on this path.
    h = std::move(*fused);
    b.incubation.reset();
    host_.notifyChanged();
    return true;
  }
  return false;
}

bool FishBreedingManager::discardFishBreeding() {
  if (!isIncubationReady()) return false;
  state().incubation.reset();
  host_.notifyChanged();
  return true;
}

bool FishBreedingManager::activateNestHybrid(std::string_view hybridId) {
  FishBreedingState& b = state();
  // Switching needs the reserve slot, and choosing the hybrid that is already active changes
  // nothing and answers false.
  if (!b.reserveSlotUnlocked || b.activeHybridId.is(hybridId)) return false;
  for (const NestHybrid& h : b.hybrids) {
    if (h.id != hybridId) continue;
    b.activeHybridId = h.id;
    host_.notifyChanged();
    return true;
  }
  return false;
}

bool FishBreedingManager::discardNestHybrid(std::string_view hybridId) {
  FishBreedingState& b = state();
  // The active hybrid can't be discarded; another has to be activated first.
  if (!b.reserveSlotUnlocked || b.activeHybridId.is(hybridId)) return false;
  auto it = std::find_if(b.hybrids.begin(), b.hybrids.end(), [&](const NestHybrid& h) { return h.id == hybridId; });
  if (it == b.hybrids.end()) return false;
  b.hybrids.erase(it);
  host_.notifyChanged();
  return true;
}

FishBreedingCatchResult FishBreedingManager::recordFishingCatch(std::string_view fishId, bool shiny) {
  FishBreedingCatchResult r;
  auto& egg = state().incubation;
  const double now = host_.nowMs();
  // Catches help only while the egg is still incubating; a ready one is left as it is.
  if (!egg || !(now < egg->hatchAt)) return r;
  const std::string_view caught = fishBreedingBaseId(fishId);
  const std::string_view parentA = fishBreedingBaseId(egg->parentAId);
  const std::string_view parentB = fishBreedingBaseId(egg->parentBId);
  const FishSpecies* caughtSpecies = findFishSpecies(caught);
  const FishSpecies* a = findFishSpecies(parentA);
  const FishSpecies* b = findFishSpecies(parentB);
  // Base ids are compared, so a plain catch also matches a shiny parent. A parent's species cuts 5
  // seconds, a species of either parent's type 2, and anything else 1.
  if (caught == parentA || caught == parentB) {
    r.flatSeconds = 5;
  } else if (caughtSpecies && ((a && a->type == caughtSpecies->type) || (b && b->type == caughtSpecies->type))) {
    r.flatSeconds = 2;
  } else {
    r.flatSeconds = 1;
  }
  // The flat cut comes before the shiny one. With 60 seconds left, a shiny catch of a parent's
  // species gives (60 − 5) × 0.6 = 33 seconds; the other order would give 31.
  double remaining = std::max(0.0, egg->hatchAt - now - 1000 * r.flatSeconds);
  if (shiny) {
    remaining *= 0.6;
    r.shinyReductionApplied = true;
  }
  r.remainingMs = std::round(remaining);
  egg->hatchAt = now + r.remainingMs;
  r.applied = true;
  host_.notifyChanged();
  return r;
}

double FishBreedingManager::getActiveHybridMultiplier(std::string_view effectType) {
  const FishBreedingState& b = state();
  if (b.activeHybridId.isEmpty()) return 1;
  for (const NestHybrid& h : b.hybrids)
    if (b.activeHybridId.is(h.id)) return nestHybridEffectMultiplier(h, effectType);
  return 1;
}

FishBreedingSlotResult FishBreedingManager::reconcileFishBreedingHybridSlots(double resonance) {
  FishBreedingState& b = state();
  FishBreedingSlotResult r;
  // Nothing here takes the slot away again, so it survives a later drop in resonance.
  if (!b.reserveSlotUnlocked && resonance >= FISH_BREEDING_RESERVE_SLOT_RESONANCE) {
    b.reserveSlotUnlocked = true;
    r.changed = true;
  }
  r.capacity = hybridCapacity();
  auto newestFirst = [&] {
    // Gives indexes into b.hybrids, latest hatch first and list order on ties. They are valid only
    // until the list changes.
    std::vector<uint32_t> order = stableOrder(
        b.hybrids.size(), [&](uint32_t x, uint32_t y) { return b.hybrids[x].hatchedAt > b.hybrids[y].hatchedAt; });
    return order;
  };
  const bool activeValid = !b.activeHybridId.isEmpty() && std::any_of(b.hybrids.begin(), b.hybrids.end(), [&](const NestHybrid& h) {
    return b.activeHybridId.is(h.id);
  });
  // An active id that names no held hybrid moves to the newest one. This comes before the trimming
  // below, which protects the active hybrid.
  if (!activeValid && !b.hybrids.empty()) {
    b.activeHybridId = b.hybrids[newestFirst().front()].id;
    r.changed = true;
  }
  if (static_cast<int>(b.hybrids.size()) > r.capacity) {
    std::vector<bool> keep(b.hybrids.size(), false);
    int kept = 0;
    // Marks the active hybrid first and fills the remaining places with the newest. With one place
    // and an old active hybrid, only that one stays.
    for (size_t i = 0; i < b.hybrids.size(); ++i)
      if (b.activeHybridId.is(b.hybrids[i].id)) keep[i] = true, ++kept;
    for (uint32_t i : newestFirst()) {
      if (kept >= r.capacity) break;
      if (!keep[i]) keep[i] = true, ++kept;
    }
    std::vector<NestHybrid> left;
    // Rebuilds in list order, so the survivors keep their relative positions.
    for (size_t i = 0; i < b.hybrids.size(); ++i)
      if (keep[i]) left.push_back(std::move(b.hybrids[i]));
    b.hybrids = std::move(left);
    r.changed = true;
  }
  // Together with the repair above this leaves the active id either null or naming a hybrid in the
  // list.
  if (b.hybrids.empty() && !b.activeHybridId.isNull()) {
    b.activeHybridId = nullptr;
    r.changed = true;
  }
  return r;
}

FishBreedingShopSnapshot FishBreedingManager::getFishBreedingShopSnapshot() {
  // Taking a snapshot can change the record. Reconciling only reports a change, so the host has to
  // be told here for it to be saved.
  const FishBreedingSlotResult slots = reconcileFishBreedingHybridSlots(host_.aquariumResonance());
  if (slots.changed) host_.notifyChanged();
  const FishBreedingState& b = state();
  FishBreedingShopSnapshot s;
  s.evolution = host_.evolutionCount();
  s.resonance = host_.aquariumResonance();
  s.unlocked = b.unlocked;
  s.visible = isVisible();
  s.canAffordUpgrade = !b.unlocked && host_.nestTwigs() >= FISH_BREEDING_UPGRADE_COST;
  s.candidates = getFishBreedingCandidates();
  s.incubation = b.incubation;
  // The last pair is offered only when exactly two entries are stored, and an entry that isn't a
  // string is skipped.
  if (b.lastParentIds.is_array() && b.lastParentIds.size() == 2)
    for (const Json& id : b.lastParentIds)
      if (id.is_string()) s.lastParentIds.push_back(id.get<std::string>());
  s.hybrids = b.hybrids;
  if (!b.activeHybridId.isEmpty()) s.activeHybridId = *b.activeHybridId.id;
  s.hybridCapacity = slots.capacity;
  s.reserveSlotUnlocked = b.reserveSlotUnlocked;
  s.nowMs = host_.nowMs();
  s.incubationReady = isIncubationReady();
  s.fuseTargetId = fuseTargetId();
  return s;
}

}  // namespace qwib
