/*
 * Turns eaten fish into multipliers, working on the records and services of the host. Eating and
 * replacing share one course: clean the list, check everything that can refuse, spend the fish,
 * write its slot, then `finishActivation` stamps the time, saves and refreshes. Reads run from
 * `getFishMultiplier` down to a cached snapshot, rebuilt once a record, the shiny duration or the
 * normal factor differs, or the earliest shiny ends. Start times live apart from the id list, so
 * code that changes one must keep the other in step.
 */
#include "game/fishing/fish_buffs.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/base/js_text.h"
#include "game/data/fish_ids.h"
#include "game/economy/prestige/offline_earnings.h"
#include "game/fishing/fish_inventory.h"
#include "game/fishing/fish_species_facts.h"
#include "game/fishing/fishing_state.h"

namespace qwib {
namespace {

// Infinity keeps `now < nextExpiryAt` true for a finite clock, so without a running shiny the
// snapshot never ages out by time.
constexpr double kNoExpiry = std::numeric_limits<double>::infinity();

// Entries that aren't strings are skipped, so sizes and slot indices taken from this list count
// string entries, not raw array positions.
std::vector<std::string> activeIdsOf(const FishInventoryRecords& r) {
  std::vector<std::string> ids;
  if (!r.active.activeFishIds.is_array()) return ids;
  for (const Json& v : r.active.activeFishIds)
    if (v.is_string()) ids.push_back(v.get<std::string>());
  return ids;
}

// Whether a tackle effect acts on a multiplier the game reads.
bool tackleEffectMatches(std::string_view effect, std::string_view type) {
  // Tackle uses short words for two effects, so "speed" answers a question for "speed_mult"; other
  // effects must match by their full name.
  if (effect == "speed") return type == "speed_mult";
  if (effect == "radius") return type == "pickup_mult";
  return effect == type;
}

// Only the first "{name}" is filled, 6 being the placeholder's length; a translation without it
// comes back unchanged.
std::string fillFishName(std::string text, std::string_view name) {
  const auto at = text.find("{name}");
  if (at != std::string::npos) text.replace(at, 6, name);
  return text;
}

// Pads the minutes after an hour count, so 5 becomes "05" and 12 stays "12".
std::string twoDigits(long value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

// A zero, negative or non-finite duration falls back to the default, so the expiry sums built on
// it stay usable.
double FishBuffs::getActiveFishBuffDurationMs() const {
  const double d = host_.shinyBuffDurationMs();
  return std::isfinite(d) && d > 0 ? d : FishBuffsHost::kDefaultShinyBuffDurationMs;
}

// The fallback of 1 leaves a fish's normal bonus as its species defines it.
double FishBuffs::getNormalFishBuffMultiplier() const {
  const double m = host_.normalFishBuffMultiplier();
  return std::isfinite(m) && m > 0 ? m : 1;
}

// The flag only counts while the node is owned. Example: node plus a bonus of 1 gives 1 + 1 + 1 =
// 3 slots; once three fish are active, the next call sets the flag, and if the bonus later drops
// to 0 the answer remains 3 instead of 2.
int FishBuffs::getMaxActiveFishBuffs() {
  const bool doubled = host_.ownsSunflower("d_double_fish_buff");
  double bonus = host_.fishBuffSlotBonus();
  if (!std::isfinite(bonus)) bonus = 0;
  // The bonus is floored before clamping, so 0.9 adds no slot, and a negative bonus can't take
  // away the first one.
  const int slots = static_cast<int>(std::clamp(1 + (doubled ? 1 : 0) + std::floor(bonus), 1.0, 3.0));
  FishInventoryRecords r = host_.records();
  if (doubled && (r.fishBuffThirdSlotUnlocked || activeIdsOf(r).size() >= 3)) {
    if (!r.fishBuffThirdSlotUnlocked) {
      r.fishBuffThirdSlotUnlocked = true;
      host_.requestSave();
    }
    return kMaxBuffSlots;
  }
  return slots;
}

// The activation paths and the snapshot rebuild call this first, so they count slots and sum
// effects on a cleaned list.
bool FishBuffs::normalizeExpiredActiveFishBuffs(double nowMs, bool requestSave) {
  FishInventoryRecords r = host_.records();
  // The `qwib::` prefix is needed: the member of the same name would otherwise hide the free
  // function that does the work.
  const bool changed = qwib::normalizeExpiredActiveFishBuffs(r.active, nowMs, getActiveFishBuffDurationMs());
  if (changed) {
    snapshot_.reset();
    if (requestSave) host_.requestSave();
  }
  return changed;
}

// Gives 0 for "no start time", whether the record is missing, malformed or not positive; callers
// test for a value above 0.
double FishBuffs::activatedAt(std::string_view inventoryId) {
  FishInventoryRecords r = host_.records();
  const Json& buffs = r.active.activeFishBuffs;
  if (!buffs.is_object()) return 0;
  auto it = buffs.find(std::string(inventoryId));
  if (it == buffs.end() || !it->is_object()) return 0;
  auto at = it->find("activatedAt");
  if (at == it->end() || !at->is_number()) return 0;
  const double value = at->get<double>();
  return std::isfinite(value) && value > 0 ? value : 0;
}

// The end is exclusive: started at 1000 with a duration of 500, a shiny runs at 1499 and no longer
// at 1500.
bool FishBuffs::isRunningShiny(std::string_view inventoryId, double nowMs) {
  if (!isShinyFishId(inventoryId)) return false;
  const double at = activatedAt(inventoryId);
  return at > 0 && nowMs < at + getActiveFishBuffDurationMs();
}

// The name is looked up by the base id, falling back to the species' own name and then to the id;
// a shiny id wraps that result in the shiny text.
std::string FishBuffs::fishDisplayName(std::string_view inventoryId) const {
  const std::string base(getBaseFishId(inventoryId));
  const auto facts = findFishSpeciesFacts(base);
  const std::string name = host_.translate("fish." + base + ".name", facts ? facts->name : std::string_view(base));
  if (!isShinyFishId(inventoryId)) return name;
  return fillFishName(host_.translate("fishBuffs.shinyName", "{name} SHINY"), name);
}

// The order of the checks decides which window opens: an active fish is reported before the slots
// are counted, and a shiny needs confirming only when a slot is free. A confirmed repeat passes
// through every check again, since the state may have changed meanwhile.
FishBuffResult FishBuffs::activateFishBuff(std::string_view inventoryId, bool confirmed) {
  normalizeExpiredActiveFishBuffs(host_.nowMs());
  const auto facts = findFishSpeciesFacts(inventoryId);
  if (!facts || facts->effectType.empty() || !isKnownInventoryFishId(inventoryId) ||
      inventory_.getFishEntryCount(inventoryId) < 1)
    return FishBuffResult::Refused;
  const std::string id(inventoryId);
  const std::vector<std::string> active = activeIdsOf(host_.records());
  if (std::find(active.begin(), active.end(), id) != active.end()) {
    host_.floatTextAtPlayer(host_.translate("fishBuffs.alreadyActive", "Already Active!"), "#ef4444");
    return FishBuffResult::AlreadyActive;
  }
  if (static_cast<int>(active.size()) >= getMaxActiveFishBuffs()) return FishBuffResult::NeedsReplacement;
  if (isShinyFishId(id) && !confirmed) return FishBuffResult::NeedsConfirmation;
  // Taking the fish is the last step that can fail, so each earlier answer leaves the inventory as
  // it was.
  if (!inventory_.takeFishEntry(id, 1)) return FishBuffResult::Refused;
  FishInventoryRecords r = host_.records();
  if (!r.active.activeFishIds.is_array()) r.active.activeFishIds = Json::array();
  r.active.activeFishIds.push_back(id);
  finishActivation(id);
  return FishBuffResult::Activated;
}

// Works like `activateFishBuff`, but needs an occupied slot instead of a free one; the index is
// checked after the cleanup, which may have shortened the list.
FishBuffResult FishBuffs::executeBuffReplacement(int slotIndex, std::string_view inventoryId, bool confirmed) {
  normalizeExpiredActiveFishBuffs(host_.nowMs());
  const auto facts = findFishSpeciesFacts(inventoryId);
  if (!facts || facts->effectType.empty() || !isKnownInventoryFishId(inventoryId) ||
      inventory_.getFishEntryCount(inventoryId) < 1)
    return FishBuffResult::Refused;
  const std::string id(inventoryId);
  const std::vector<std::string> active = activeIdsOf(host_.records());
  if (slotIndex < 0 || slotIndex >= static_cast<int>(active.size())) return FishBuffResult::Refused;
  // The newcomer may not stand in two slots.
  if (std::find(active.begin(), active.end(), id) != active.end()) {
    host_.floatTextAtPlayer(host_.translate("fishBuffs.alreadyActive", "Already Active!"), "#ef4444");
    return FishBuffResult::AlreadyActive;
  }
  if (isShinyFishId(id) && !confirmed) return FishBuffResult::NeedsConfirmation;
  if (!inventory_.takeFishEntry(id, 1)) return FishBuffResult::Refused;
  const std::string old = active[static_cast<size_t>(slotIndex)];
  FishInventoryRecords r = host_.records();
  // The old fish's start time goes with it, or its entry would stay behind without a slot.
  if (r.active.activeFishBuffs.is_object()) r.active.activeFishBuffs.erase(old);
  host_.floatTextAtPlayer(fillFishName(host_.translate("fishBuffs.replaced", "Replaced: {name}"), fishDisplayName(old)),
                          "#f59e0b");
  // The list as the normaliser left it: the slot index names the same entry.
  size_t slot = 0;
  // Overwriting in place keeps the other fish in their slots. Entries that aren't strings are
  // passed over exactly as in `activeIdsOf`, so `slotIndex` means the same here as in the check
  // above.
  for (Json& v : r.active.activeFishIds) {
    if (!v.is_string()) continue;
    if (slot++ == static_cast<size_t>(slotIndex)) {
      v = id;
      break;
    }
  }
  finishActivation(id);
  return FishBuffResult::Activated;
}

// Expects the id to be in the list already: the shiny count below reads that list and has to
// include the newcomer.
void FishBuffs::finishActivation(const std::string& id) {
  const double now = host_.nowMs();
  FishInventoryRecords r = host_.records();
  if (!r.active.activeFishBuffs.is_object()) r.active.activeFishBuffs = Json::object();
  // Only a shiny gets a start time; for a normal fish a leftover entry is removed.
  if (isShinyFishId(id))
    r.active.activeFishBuffs[id] = Json{{"activatedAt", now}};
  else
    r.active.activeFishBuffs.erase(id);
  r.active.activeFishId = IdRef(id);
  // Dropped before the refresh calls below, so a multiplier read during them is built from the new
  // buffs.
  snapshot_.reset();

  int running = 0;
  for (const std::string& active : activeIdsOf(r))
    if (isRunningShiny(active, now)) ++running;
  // The count covers shinies still within their time, not all that hold a slot.
  host_.recordSimultaneousShinyBuffs(running);
  const auto facts = findFishSpeciesFacts(id);
  if (facts && facts->rarity == "legendary" && facts->effectType == "popcorn_mult") host_.recordLegendaryPopcornFishEaten();

  host_.floatTextAtPlayer(fillFishName(host_.translate("fishBuffs.activated", "Buff Activated: {name}!"), fishDisplayName(id)),
                          "#2ecc71");
  host_.playSound("click");
  host_.refreshParrotBonuses();
  host_.saveNow();
  host_.refreshFishBuffViews();
}

// With v = 1.05 a running shiny gives 1 + 3 x 0.05 = 1.15, and a normal fish at factor 1.2 gives
// 1.06. With v = 0.5 a running shiny comes to -0.5; this value isn't clamped, only the summed
// multiplier in the snapshot is.
double FishBuffs::getDisplayedActiveFishBuffValue(std::string_view inventoryId) {
  const auto facts = findFishSpeciesFacts(inventoryId);
  if (!facts || !isKnownInventoryFishId(inventoryId)) return 1;
  const double v = std::isfinite(facts->effectValue) ? facts->effectValue : 1;
  if (isRunningShiny(inventoryId, host_.nowMs())) return 1 + 3 * (v - 1);
  return 1 + (v - 1) * getNormalFishBuffMultiplier();
}

// Joins each id with its start time, then the duration and the factor; a fish without a start time
// shows 0.
std::string FishBuffs::signature() {
  FishInventoryRecords r = host_.records();
  std::string key;
  for (const std::string& id : activeIdsOf(r)) {
    key += id;
    key += '@';
    key += js::numberToString(activatedAt(id));
    key += '|';
  }
  key += js::numberToString(getActiveFishBuffDurationMs());
  key += '|';
  key += js::numberToString(getNormalFishBuffMultiplier());
  return key;
}

// Holds copies of both records, so later changes to the live ones show up as a difference.
FishBuffs::SnapshotSource FishBuffs::snapshotSource() {
  FishInventoryRecords r = host_.records();
  return {r.active.activeFishIds, r.active.activeFishBuffs, getActiveFishBuffDurationMs(), getNormalFishBuffMultiplier()};
}

// The returned reference is good only until the snapshot is next dropped or rebuilt, so copy what
// must outlive another call.
const ActiveFishEffectSnapshot& FishBuffs::getActiveFishEffectSnapshot() {
  const double now = host_.nowMs();
  // The time test comes first because a shiny can run out while the records remain untouched.
  if (snapshot_ && now < snapshot_->nextExpiryAt) {
    FishInventoryRecords r = host_.records();
    if (r.active.activeFishIds == snapshotSource_.ids && r.active.activeFishBuffs == snapshotSource_.buffs &&
        getActiveFishBuffDurationMs() == snapshotSource_.durationMs &&
        getNormalFishBuffMultiplier() == snapshotSource_.normalFactor)
      return *snapshot_;
  }
  normalizeExpiredActiveFishBuffs(now);
  ActiveFishEffectSnapshot next;
  next.sourceSignature = signature();
  next.nextExpiryAt = kNoExpiry;
  const double duration = getActiveFishBuffDurationMs();
  std::map<std::string, double, std::less<>> sums;
  for (const std::string& id : activeIdsOf(host_.records())) {
    const auto facts = findFishSpeciesFacts(id);
    if (!facts || facts->effectType.empty()) continue;
    const double value = getDisplayedActiveFishBuffValue(id);
    next.effects.push_back({std::string(facts->effectType), value});
    // Bonuses of one type add up instead of compounding: 1.05 and 1.10 give 1 + 0.05 + 0.10 =
    // 1.15, not 1.155.
    sums[std::string(facts->effectType)] += value - 1;
    if (isRunningShiny(id, now)) next.nextExpiryAt = std::min(next.nextExpiryAt, activatedAt(id) + duration);
  }
  // Strong penalties stop at 0, so a multiplier never turns negative; a non-finite sum counts as
  // neutral.
  for (const auto& [type, sum] : sums) next.multipliers[type] = std::isfinite(sum) ? std::max(0.0, 1 + sum) : 1;
  snapshot_ = std::move(next);
  // Taken after the cleanup, so the next read compares against the lists as the normaliser left
  // them.
  snapshotSource_ = snapshotSource();
  return *snapshot_;
}

std::optional<FishBuffEffect> FishBuffs::getActiveFishEffect() {
  const auto& effects = getActiveFishEffectSnapshot().effects;
  if (effects.empty()) return std::nullopt;
  return effects.back();
}

// A type no active fish has gives 1, which leaves the product in `getFishMultiplier` unchanged.
double FishBuffs::getActiveFishEffectMultiplier(std::string_view type) {
  const auto& multipliers = getActiveFishEffectSnapshot().multipliers;
  auto it = multipliers.find(type);
  return it == multipliers.end() ? 1 : it->second;
}

// The sources multiply each other, and a non-finite one counts as neutral. For "xp_mult" the order
// matters: a product of 1.2 at fishing level 11 becomes 1.2 + 0.5 = 1.7, and the evolution
// doubling then makes it 3.4.
double FishBuffs::getFishMultiplier(std::string_view type) {
  auto factor = [](double value, double fallback) { return std::isfinite(value) ? value : fallback; };
  double m = getActiveFishEffectMultiplier(type) * factor(host_.hybridMultiplier(type), 1);
  if (type != "expedition_mult") m *= factor(host_.aquariumModifierMultiplier(type), 1);
  // The contract value is a fraction, not a factor: 0.25 means x 1.25, hence the fallback of 0.
  if (type == "reel_speed_mult" || type == "xp_mult") m *= 1 + factor(host_.contractFishingBonus(type), 0);
  if (const FishingState* fishing = host_.fishingState()) {
    const std::optional<std::string> equipped[] = {fishing->equippedBaitId, fishing->equippedLureId,
                                                   fishing->equippedHookId};
    for (const auto& id : equipped) {
      if (!id) continue;
      const auto effect = findTackleEffect(*id);
      if (effect && tackleEffectMatches(effect->type, type)) m *= factor(effect->value, 1);
    }
    // Added after the tackle factors, so they don't scale the level bonus.
    if (type == "xp_mult") m += getFishingLevelMonetaBonus();
  }
  if (type == "xp_mult" && host_.evolutionCount() >= 6) m *= 2;
  return m;
}

double FishBuffs::getFishingLevelMonetaBonus() {
  const FishingState* fishing = host_.fishingState();
  if (!fishing || !std::isfinite(fishing->level)) return 0;
  return 0.05 * (fishing->level - 1);
}

// Also asks for a slot, since a start time alone doesn't prove the fish is active.
bool FishBuffs::isActiveFishShinyMultiplierActive(std::string_view inventoryId) {
  const std::vector<std::string> active = activeIdsOf(host_.records());
  return std::find(active.begin(), active.end(), inventoryId) != active.end() &&
         isRunningShiny(inventoryId, host_.nowMs());
}

// Doesn't look at the clock, so the end may already be past; the remaining time below is cut at 0
// for that case.
double FishBuffs::getActiveFishShinyBuffExpiresAt(std::string_view inventoryId) {
  if (!isShinyFishId(inventoryId)) return 0;
  const double at = activatedAt(inventoryId);
  return at > 0 ? at + getActiveFishBuffDurationMs() : 0;
}

double FishBuffs::getActiveFishShinyBuffTimeRemaining(std::string_view inventoryId) {
  const double end = getActiveFishShinyBuffExpiresAt(inventoryId);
  return end > 0 ? std::max(0.0, end - host_.nowMs()) : 0;
}

// The pair of state and time guards against a second shift, which would add the same absence to
// the buffs twice.
void FishBuffs::applyTimedBuffOfflinePause(double lastActiveAt, uint64_t stateToken) {
  if (pause_ && pause_->state == stateToken && pause_->lastActiveAt == lastActiveAt) return;
  TimedBuffOfflinePause done{stateToken, lastActiveAt, false};
  const double now = host_.nowMs();
  // A missing or future last-active time shifts nothing, but the pair is still recorded as
  // handled.
  if (std::isfinite(lastActiveAt) && lastActiveAt > 0 && lastActiveAt < now) {
    FishInventoryRecords r = host_.records();
    // The market's buffs are the market's: they move through the host.
    Json noMarket = Json::object();
    done.shinyBuffsPaused =
        shiftTimedBuffsForAbsence(r.active.activeFishBuffs, noMarket, lastActiveAt, now, getActiveFishBuffDurationMs());
    host_.shiftMarketTimedBuffs(lastActiveAt, now - lastActiveAt);
    snapshot_.reset();
  }
  pause_ = done;
}

std::string FishBuffs::formatShinyBuffTimeRemaining(double remainingMs) const {
  if (!std::isfinite(remainingMs) || remainingMs <= 0) return host_.translate("fishBuffs.shinyExpired", "Shiny expired");
  // Rounding up keeps a running buff from showing "0m": 1 ms left reads "1m", and 7440001 ms, just
  // over 124 minutes, reads "2h 05m".
  const long minutes = static_cast<long>(std::ceil(std::min(remainingMs, 1e15) / 60000));
  const long hours = minutes / 60;
  if (hours > 0) return std::to_string(hours) + "h " + twoDigits(minutes % 60) + "m";
  return std::to_string(minutes) + "m";
}

// Rounds to the nearest minute, unlike the countdown: 90000 ms gives "2m", while 20000 ms rounds
// to 0 and is raised to "1m". Whole hours drop the minutes, so 129600000 ms gives "36h".
std::string FishBuffs::formatShinyBuffDuration(double durationMs) const {
  const double ms = std::isfinite(durationMs) ? std::min(durationMs, 1e15) : 0;
  const long minutes = std::max(1L, static_cast<long>(std::round(ms / 60000)));
  const long hours = minutes / 60;
  if (hours > 0) return minutes % 60 ? std::to_string(hours) + "h " + twoDigits(minutes % 60) + "m" : std::to_string(hours) + "h";
  return std::to_string(minutes) + "m";
}

}  // namespace qwib
