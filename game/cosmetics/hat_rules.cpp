/*
 * Decides whether a hat is unlocked, words its requirement and progress, and keeps the two JSON
 * records behind that. Saved progress and the facts snapshot meet in countersOf, which both the
 * normaliser and the evaluator use, so a record gives the same answer before and after it is
 * normalised. The evaluator feeds the lock test, the texts, the equipped hat and the picker
 * toggle. The record functions at the end write into the progress record alone and report whether
 * it improved. Nothing is kept between calls: the state lives in the Json objects passed in.
 */
#include "game/cosmetics/hat_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/base/amounts.h"
#include "game/i18n/localization.h"
#include "game/world/player_state.h"

namespace qwib {

namespace {

// The whole-number keys that normalizeHatUnlockProgress turns back into integers after writing
// them as doubles. A new count needs its key here as well as a line in countersOf and in the
// normaliser.
constexpr std::string_view kCountKeys[] = {"bestBridgeCrossingMs", "maxSimultaneousShinyBuffs", "arcadeWins",
                                           "legendaryPopcornFishEaten", "mineHighestArea", "legendaryOresBroken"};
constexpr std::string_view kAmountKeys[] = {"totalGoldenPopcornCollected", "totalSunflowerSeedsGained",
                                            "maxPopcornOwned"};
constexpr std::string_view kFlagKeys[] = {"sunflowerVendingUnlocked", "playedOnSteamReleaseDay", "sentChatMessage"};

double clampCount(double v) {
  // NaN needs its own test because it fails both comparisons and would pass through floor
  // unchanged. Infinity ends at the cap, and 0.7 becomes 0.
  if (std::isnan(v) || v <= 0) return 0;
  if (v >= kMaxHatCount) return kMaxHatCount;
  return std::floor(v);
}

// A count from a stored value: numbers and numeric texts, anything else 0.
double readCount(const Json& v) {
  if (v.is_number()) return clampCount(v.get<double>());
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if (s.empty()) return 0;
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    // The whole text must be a number: "12.9" gives 12, while "12abc" leaves end on the "a" and
    // gives 0.
    return end && *end == '\0' ? clampCount(d) : 0;
  }
  return 0;
}

// Accepts a record of any shape. A missing key, a wrong type and a stored 0 all read as 0, so
// callers can't tell them apart.
double countAt(const Json& progress, std::string_view key) {
  if (!progress.is_object()) return 0;
  auto it = progress.find(key);
  return it == progress.end() ? 0 : readCount(*it);
}

// The amount counterpart of countAt: unreadable, NaN and negative values become 0, so the results
// can be compared and added without further checks.
Decimal amountAt(const Json& progress, std::string_view key) {
  if (!progress.is_object()) return Decimal(0);
  auto it = progress.find(key);
  if (it == progress.end() || !isReadableAmount(*it)) return Decimal(0);
  const Decimal d = readAmount(*it);
  return d.isNaN() || d.sign() < 0 ? Decimal(0) : d;
}

// Only a JSON true counts. A stored 1 or "true" reads as false.
bool flagAt(const Json& progress, std::string_view key) {
  if (!progress.is_object()) return false;
  auto it = progress.find(key);
  return it != progress.end() && it->is_boolean() && it->get<bool>();
}

// Both sides must already be free of NaN, which amountAt and heldAmount see to. On a tie the first
// one is returned.
Decimal maxDecimal(const Decimal& a, const Decimal& b) { return compareAmounts(a, b) >= 0 ? a : b; }
Decimal heldAmount(const Decimal& d) { return d.isNaN() || d.sign() < 0 ? Decimal(0) : d; }

// The highest of the saved area, the current one and, with the achievement, 100. A saved 40 with
// the achievement set gives 100; a saved 120 stays 120.
double mineArea(const Json& progress, const HatFacts& f) {
  double area = std::max(countAt(progress, "mineHighestArea"), clampCount(f.mineHighestArea));
  return f.mineGiant100 ? std::max(area, 100.0) : area;
}

// The record's values as normalisation would leave them.
struct HatCounters {
  // Counts are whole and within 0..kMaxHatCount, and amounts are neither NaN nor negative. In
  // bestBridge a lower value is better and 0 means no crossing yet.
  double bestBridge, maxShiny, arcadeWins, legendaryFish, mineArea, legendaryOres;
  Decimal golden, seeds, popcornPeak;
  bool vending, steamDay, chat;
};

// Merges saved values with live facts without writing anything. Code that needs a merged value
// should take it from here; reading the record directly would miss what the facts add.
HatCounters countersOf(const Json& p, const HatFacts& f) {
  HatCounters c;
  c.bestBridge = countAt(p, "bestBridgeCrossingMs");
  c.maxShiny = countAt(p, "maxSimultaneousShinyBuffs");
  c.arcadeWins = countAt(p, "arcadeWins");
  c.legendaryFish = countAt(p, "legendaryPopcornFishEaten");
  c.mineArea = mineArea(p, f);
  c.legendaryOres = countAt(p, "legendaryOresBroken");
  // The balance held now also counts, so the total can't read lower than what the player owns.
  // With 50 recorded and 80 held the result is 80, not 130.
  c.golden = maxDecimal(amountAt(p, "totalGoldenPopcornCollected"), heldAmount(f.goldenPopcorn));
  c.seeds = maxDecimal(amountAt(p, "totalSunflowerSeedsGained"),
                       maxDecimal(heldAmount(f.seeds), heldAmount(f.expeditionSeeds)));
  c.popcornPeak = maxDecimal(amountAt(p, "maxPopcornOwned"), heldAmount(f.popcorn));
  c.vending = flagAt(p, "sunflowerVendingUnlocked") || f.ownsSunflowerMachine;
  // During launch week the flag is on even if nothing is recorded yet. It outlasts the week only
  // once normalizeHatUnlockProgress has written it into the record.
  c.steamDay = flagAt(p, "playedOnSteamReleaseDay") || isSteamLaunchWeek(f.nowMs, f.steamAvailable);
  c.chat = flagAt(p, "sentChatMessage");
  return c;
}

// Turns NaN and both infinities into 0, so a bad fact neither meets a target nor reaches the
// texts.
double safeFact(double v) { return std::isfinite(v) ? v : 0; }

std::string roman(double n) {
  static const std::pair<int, const char*> kNumerals[] = {{10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}};
  // The table stops at X, so 39 (XXXIX) is the highest value that reads properly. Zero gives an
  // empty text.
  int v = static_cast<int>(std::clamp(n, 0.0, 39.0));
  std::string out;
  // Takes the largest numeral that still fits, which is why IX and IV have entries of their own
  // and the order must stay descending. For 14: X leaves 4, then IV leaves 0, giving "XIV".
  for (const auto& [value, text] : kNumerals)
    while (v >= value) out += text, v -= value;
  return out;
}

std::string seconds2(double ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2fs", ms / 1000);
  return buf;
}

std::string wholeNumber(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

// 4h 20m from one hour, 20m from one minute, else 45s.
std::string playDuration(double seconds) {
  // Negative and non-finite times become 0, shown as "0s". From one minute up the leftover seconds
  // are dropped: 3725 gives "1h 2m". Hours are not split into days.
  const long long s = static_cast<long long>(std::max(0.0, std::floor(safeFact(seconds))));
  if (s >= 3600) return std::to_string(s / 3600) + "h " + std::to_string((s % 3600) / 60) + "m";
  if (s >= 60) return std::to_string(s / 60) + "m";
  return std::to_string(s) + "s";
}

std::string fill(std::string_view key, TextValues values) { return formatText(key, values).text; }

// The current value is capped at the target, so 12 out of 10 is shown as 10 out of 10.
std::string countText(std::string_view key, double current, double target) {
  const std::string c = formatNumber(std::min(current, target)), t = formatNumber(target);
  return fill(key, {{"current", c}, {"target", t}});
}

}  // namespace

// The start moment is inside the week and the end moment is outside it.
bool isSteamLaunchWeek(double nowMs, bool steamAvailable) {
  return steamAvailable && nowMs >= STEAM_RELEASE_WEEK_START_MS && nowMs < STEAM_RELEASE_WEEK_END_MS;
}

bool normalizeHatUnlockProgress(Json& progress, const HatFacts& f) {
  // The copy is what the return value is measured against, so repaired types and added keys count
  // as changes too, not just raised values.
  const Json before = progress;
  // Must come before the writes below: indexing a JSON array, text or number by key throws.
  if (!progress.is_object()) progress = createDefaultHatUnlockProgress(0, false);
  // All values are read before the first one is written, so no result depends on a field that was
  // already rewritten.
  const HatCounters c = countersOf(progress, f);
  progress["bestBridgeCrossingMs"] = c.bestBridge;
  progress["maxSimultaneousShinyBuffs"] = c.maxShiny;
  progress["arcadeWins"] = c.arcadeWins;
  progress["legendaryPopcornFishEaten"] = c.legendaryFish;
  progress["mineHighestArea"] = c.mineArea;
  progress["legendaryOresBroken"] = c.legendaryOres;
  progress["totalGoldenPopcornCollected"] = toStoredAmount(c.golden);
  progress["totalSunflowerSeedsGained"] = toStoredAmount(c.seeds);
  progress["maxPopcornOwned"] = toStoredAmount(c.popcornPeak);
  progress["sunflowerVendingUnlocked"] = c.vending;
  progress["playedOnSteamReleaseDay"] = c.steamDay;
  progress["sentChatMessage"] = c.chat;
  // Whole counts are stored as integers so an unchanged record compares equal.
  for (std::string_view key : kCountKeys) {
    const double v = progress[std::string(key)].get<double>();
    // The bound keeps the cast within long long, whose maximum is about 9.22e18. clampCount has
    // already held these values to 2^53 - 1.
    if (v <= 9.2e18) progress[std::string(key)] = static_cast<long long>(v);
  }
  (void)kAmountKeys;
  (void)kFlagKeys;
  return progress != before;
}

bool normalizeCustomization(Json& customization) {
  const Json before = customization;
  const Json defaults = createDefaultCustomization();
  if (!customization.is_object()) customization = defaults;
  // A missing, non-numeric or non-finite value takes the fallback; a finite one is moved to the
  // nearest limit. For brightness, 20 becomes 50 and a missing value becomes 100.
  auto number = [&](const char* key, double lo, double hi, double fallback) {
    auto it = customization.find(key);
    double v = it != customization.end() && it->is_number() ? it->get<double>() : fallback;
    if (!std::isfinite(v)) v = fallback;
    customization[key] = std::clamp(v, lo, hi);
  };
  number("hue", 0, 360, 0);
  number("saturation", 0, 200, 0);
  number("brightness", 50, 150, 100);
  number("collarHue", 0, 360, 0);
  auto hat = customization.find("equippedHatId");
  // A stored null means bareheaded by choice and is kept. A missing key, a wrong type or an id not
  // in the catalogue becomes the default hat. Whether the hat is unlocked is not checked here;
  // getEquippedHat does that.
  if (hat == customization.end() || !hat->is_null()) {
    const bool known = hat != customization.end() && hat->is_string() && findHat(hat->get_ref<const std::string&>());
    if (!known) customization["equippedHatId"] = kDefaultHatId;
  }
  // Indexing creates the key as null when it is missing, and the next line turns that, or any
  // other non-object, into an empty object.
  Json& tints = customization["hatCustomizations"];
  if (!tints.is_object()) tints = Json::object();
  for (const HatDefinition& h : hatCatalogue()) {
    auto it = tints.find(h.id);
    // The default hat gets an entry even when none is saved; other hats are only repaired where an
    // entry exists. Looping over the catalogue rather than the saved keys leaves unknown ids
    // untouched.
    if (it == tints.end() && h.id != kDefaultHatId) continue;
    double hue = 0;
    if (it != tints.end() && it->is_object()) {
      auto v = it->find("hue");
      if (v != it->end() && v->is_number() && std::isfinite(v->get<double>())) hue = std::clamp(v->get<double>(), 0.0, 360.0);
    }
    Json tint = Json::object();
    // Hue is the one adjustable part and is held at 0 for hats that can't be tinted. The entry is
    // rebuilt from scratch, so extra fields inside it are dropped.
    tint["hue"] = h.tintable ? hue : 0;
    tint["saturation"] = 100;
    tint["brightness"] = 100;
    tints[h.id] = std::move(tint);
  }
  // Whole numbers stay integers, so an untouched record compares equal.
  auto tidy = [](Json& v) {
    // 120.0 becomes 120, while 120.5 stays a float. The values were clamped to 360 or less above,
    // so the cast can't overflow.
    if (v.is_number_float() && std::floor(v.get<double>()) == v.get<double>()) v = static_cast<long long>(v.get<double>());
  };
  for (const char* key : {"hue", "saturation", "brightness", "collarHue"}) tidy(customization[key]);
  for (const HatDefinition& h : hatCatalogue())
    if (auto it = tints.find(h.id); it != tints.end()) tidy((*it)["hue"]);
  return customization != before;
}

// Chooses by requirement kind where the value comes from: lifetime records come from the merged
// counters, current state straight from the facts. Both the lock test and the texts are built on
// this result, so a new kind needs a case here and in describeHatRequirement.
HatEvaluation evaluateHatRequirement(std::string_view hatId, const Json& progress, const HatFacts& f) {
  HatEvaluation e;
  e.hat = findHat(hatId);
  // The empty result has a null hat and unlocked false; describeHatRequirement tests that null
  // before reading the requirement.
  if (!e.hat) return e;
  const HatRequirement& r = e.hat->requirement;
  const HatCounters c = countersOf(progress, f);
  e.activeShinyBuffCount = safeFact(f.activeShinyBuffs);
  e.target = r.target;
  // The usual test, where reaching the target exactly is enough. The target stays the catalogue's,
  // set just above.
  auto atLeast = [&](double current) {
    e.current = safeFact(current);
    e.unlocked = e.current >= r.target;
  };
  // The decision compares the Decimals. The plain number in current is for the texts only, since a
  // very large amount may not survive the conversion exactly.
  auto amountAtLeast = [&](const Decimal& held) {
    e.current = toClampedNumber(held);
    e.unlocked = compareAmounts(held, Decimal(r.target)) >= 0;
  };
  // Yes-or-no kinds ignore the catalogue's target and report 0 or 1 out of 1.
  auto flag = [&](bool on) {
    e.current = on ? 1 : 0;
    e.target = 1;
    e.unlocked = on;
  };
  switch (r.kind) {
    case HatKind::None: e.unlocked = true; break;
    // The target is the total from the facts, not the catalogue, so the goal moves when the number
    // of fish does. The shiny case below works the same way.
    case HatKind::FishdexComplete:
      e.target = safeFact(f.fishTotal);
      e.current = safeFact(f.fishDiscovered);
      e.unlocked = e.current >= e.target;
      break;
    case HatKind::AllShinyFish:
      e.target = safeFact(f.shinyFishTotal);
      e.current = safeFact(f.shinyFishDiscovered);
      e.unlocked = e.current >= e.target;
      break;
    case HatKind::EvolutionCount: atLeast(f.evolutionCount); break;
    // Tiers are counted from 0 in the facts but from 1 in the requirement: a nestTier of 4 counts
    // as 5.
    case HatKind::NestTier: atLeast(safeFact(f.nestTier) + 1); break;
    case HatKind::HighestFloor: atLeast(f.highestFloor); break;
    case HatKind::RebirthCount: atLeast(f.rebirthCount); break;
    case HatKind::DaveReqwibCount: atLeast(f.doveReqwibs); break;
    case HatKind::SeagullReqwibCount: atLeast(f.seagullMigrations); break;
    case HatKind::BridgeSpeedMs:
      e.target = r.target > 0 ? r.target : 3000;
      e.current = c.bestBridge;
      // Here lower is better, so atLeast doesn't fit. The test above 0 keeps a player with no
      // crossing from passing as the fastest. With a target of 3000, a best of 3000 unlocks and
      // 3001 does not.
      e.unlocked = c.bestBridge > 0 && c.bestBridge <= e.target;
      break;
    case HatKind::BossClearFloor: {
      e.target = r.target > 0 ? r.target : 1;
      // Keeps the index inside the array of ten: a floor of 12 would read the entry for 9.
      const int floor = std::clamp(r.floor, 0, static_cast<int>(f.bossClearsByFloor.size()) - 1);
      e.current = safeFact(f.bossClearsByFloor[floor]);
      e.unlocked = e.current >= e.target;
      break;
    }
    // Buffs running right now count too, so the hat unlocks even before the new maximum has been
    // recorded.
    case HatKind::ShinyBuffsSimultaneous: atLeast(std::max(c.maxShiny, e.activeShinyBuffCount)); break;
    case HatKind::GoldenPopcornTotal: amountAtLeast(c.golden); break;
    case HatKind::PopcornOwnedPeak: amountAtLeast(c.popcornPeak); break;
    case HatKind::SunflowerSeedsGained: amountAtLeast(c.seeds); break;
    case HatKind::LegendaryPopcornFishEaten: atLeast(c.legendaryFish); break;
    case HatKind::ArcadeWins: atLeast(c.arcadeWins); break;
    case HatKind::ExpeditionKills: atLeast(f.expeditionKills); break;
    case HatKind::PlayTimeSeconds: atLeast(f.playTimeSeconds); break;
    case HatKind::ExpeditionUnlocked: flag(f.expeditionUnlocked); break;
    case HatKind::SunflowerPlatformUnlocked: flag(c.vending); break;
    case HatKind::ChatMessage: flag(c.chat); break;
    case HatKind::SteamReleaseDay: flag(c.steamDay); break;
    case HatKind::GeodeHelmet:
      e.current = c.legendaryOres;
      // Both the area and the ore count must be reached, but current and target carry only the
      // ores. A full count there does not by itself mean unlocked.
      e.unlocked = c.mineArea >= r.area && c.legendaryOres >= r.target;
      break;
  }
  return e;
}

bool isHatUnlocked(std::string_view hatId, const Json& progress, const HatFacts& facts) {
  return evaluateHatRequirement(hatId, progress, facts).unlocked;
}

// Lock state and numbers come from one evaluation, so the text can't disagree with the lock. For
// an unknown hat both texts stay empty.
HatDescription describeHatRequirement(std::string_view hatId, const Json& progress, const HatFacts& f) {
  HatDescription d;
  const HatEvaluation e = evaluateHatRequirement(hatId, progress, f);
  d.unlocked = e.unlocked;
  if (!e.hat) return d;
  const HatRequirement& r = e.hat->requirement;
  const std::string target = formatNumber(r.target);
  const std::string floor = std::to_string(r.floor);
  switch (r.kind) {
    case HatKind::None: d.requirementText = translateText("misc.hatRequirementNone"); break;
    case HatKind::FishdexComplete:
      d.requirementText = translateText("misc.hatRequirementFishdexComplete");
      d.progressText = countText("misc.hatProgressFishDiscovered", e.current, e.target);
      break;
    case HatKind::AllShinyFish:
      d.requirementText = translateText("misc.hatRequirementAllShinyFish");
      d.progressText = countText("misc.hatProgressShinyFishDiscovered", e.current, e.target);
      break;
    case HatKind::EvolutionCount:
      // The requirement shows the target as a Roman numeral, while the progress line uses ordinary
      // numbers.
      d.requirementText = fill("misc.hatRequirementEvolutionCount", {{"value", roman(r.target)}});
      d.progressText = countText("misc.hatProgressEvolutions", e.current, e.target);
      break;
    case HatKind::NestTier:
      d.requirementText = fill("misc.hatRequirementNestTier", {{"target", target}});
      d.progressText = countText("misc.hatProgressNestTiers", e.current, e.target);
      break;
    case HatKind::HighestFloor:
      d.requirementText = fill("misc.hatRequirementHighestFloor", {{"floor", target}});
      d.progressText = countText("misc.hatProgressFloorsReached", e.current, e.target);
      break;
    case HatKind::RebirthCount:
      d.requirementText = fill("misc.hatRequirementRebirthCount", {{"target", target}});
      d.progressText = countText("misc.hatProgressReqwibs", e.current, e.target);
      break;
    case HatKind::DaveReqwibCount:
      d.requirementText = fill("misc.hatRequirementDaveReqwibs", {{"target", target}});
      d.progressText = countText("misc.hatProgressDaveReqwibs", e.current, e.target);
      break;
    case HatKind::SeagullReqwibCount:
      d.requirementText = fill("misc.hatRequirementSeagullReqwibs", {{"target", target}});
      d.progressText = countText("misc.hatProgressSeagullReqwibs", e.current, e.target);
      break;
    case HatKind::BridgeSpeedMs: {
      // Uses e.target, which holds the fallback of 3000 when the catalogue gives none, so the text
      // names the limit really tested: 3000 ms reads as "3".
      d.requirementText = fill("misc.hatRequirementBridgeSpeed", {{"seconds", wholeNumber(e.target / 1000)}});
      const std::string best = e.current > 0 ? seconds2(e.current) : "--";
      d.progressText = fill("misc.hatProgressBestBridge", {{"best", best}, {"target", seconds2(e.target)}});
      break;
    }
    case HatKind::BossClearFloor:
      // A single clear has its own sentence without a count; the longer one is used from two
      // clears on.
      d.requirementText = e.target > 1 ? fill("misc.hatRequirementBossClearFloor",
                                              {{"floor", floor}, {"target", formatNumber(e.target)}})
                                       : fill("misc.hatRequirementBossClearFloorOnce", {{"floor", floor}});
      d.progressText = countText("misc.hatProgressBossClears", e.current, e.target);
      break;
    case HatKind::ShinyBuffsSimultaneous:
      d.requirementText = fill("misc.hatRequirementShinyBuffs", {{"target", target}});
      d.progressText = countText("misc.hatProgressShinyBuffs", e.current, e.target);
      break;
    case HatKind::GoldenPopcornTotal:
      d.requirementText = fill("misc.hatRequirementGoldenPopcornTotal", {{"target", target}});
      d.progressText = countText("misc.hatProgressCollected", e.current, e.target);
      break;
    case HatKind::PopcornOwnedPeak:
      d.requirementText = fill("misc.hatRequirementPopcornOwned", {{"target", target}});
      d.progressText = countText("misc.hatProgressBestOwned", e.current, e.target);
      break;
    case HatKind::SunflowerSeedsGained:
      d.requirementText = fill("misc.hatRequirementSeedsGained", {{"target", target}});
      d.progressText = countText("misc.hatProgressSeedsGained", e.current, e.target);
      break;
    case HatKind::LegendaryPopcornFishEaten:
      d.requirementText = translateText("misc.hatRequirementLegendaryPopcornFish");
      d.progressText = countText("misc.hatProgressLegendaryPopcornFish", e.current, e.target);
      break;
    case HatKind::ArcadeWins:
      d.requirementText = fill("misc.hatRequirementArcadeWins", {{"target", target}});
      d.progressText = countText("misc.hatProgressWins", e.current, e.target);
      break;
    case HatKind::ExpeditionKills:
      d.requirementText = fill("misc.hatRequirementExpeditionKills", {{"target", target}});
      d.progressText = countText("misc.hatProgressKills", e.current, e.target);
      break;
    case HatKind::PlayTimeSeconds:
      d.requirementText = fill("misc.hatRequirementPlayTime", {{"duration", playDuration(r.target)}});
      // Built without a translation key. Time is capped at the target, so 5 hours towards 4 reads
      // "4h 0m / 4h 0m".
      d.progressText = playDuration(std::min(e.current, e.target)) + " / " + playDuration(e.target);
      break;
    case HatKind::ExpeditionUnlocked:
    case HatKind::SunflowerPlatformUnlocked:
      d.requirementText = translateText(r.kind == HatKind::ExpeditionUnlocked ? "misc.hatRequirementExpeditionUnlocked"
                                                                               : "misc.hatRequirementSunflowerPlatform");
      d.progressText = translateText(e.unlocked ? "misc.hatProgressUnlocked" : "misc.hatProgressNotUnlocked");
      break;
    case HatKind::ChatMessage:
      d.requirementText = translateText("misc.hatRequirementChatMessage");
      d.progressText = fill("misc.hatProgressChatMessage", {{"current", e.unlocked ? "1" : "0"}});
      break;
    case HatKind::GeodeHelmet: {
      // The evaluation has no field for the mine area, so the counters are merged again from the
      // same inputs and agree with what was tested.
      const HatCounters c = countersOf(progress, f);
      d.requirementText = fill("misc.hatRequirementMineArea", {{"area", formatNumber(r.area)}}) + "\n" +
                          fill("misc.hatRequirementLegendaryOres", {{"target", target}});
      // Area and ores are capped separately, so one can show as full while the other still holds
      // the hat back.
      d.progressText = fill("misc.hatProgressGeodeHelmet",
                            {{"area", formatNumber(std::min(c.mineArea, r.area))},
                             {"areaTarget", formatNumber(r.area)},
                             {"ores", formatNumber(std::min(c.legendaryOres, r.target))},
                             {"oreTarget", target}});
      break;
    }
    case HatKind::SteamReleaseDay: {
      d.requirementText = translateText("misc.hatRequirementSteamReleaseDay");
      const std::string dates =
          translateText("misc.hatReleaseWeekStartDate") + " – " + translateText("misc.hatReleaseWeekEndDate");
      // While locked, the progress line shows the dates of the week in place of a count.
      d.progressText = e.unlocked ? translateText("misc.hatProgressUnlocked")
                                  : fill("misc.hatProgressReleaseDay", {{"date", dates}});
      break;
    }
  }
  return d;
}

// Reads without changing the record. A saved hat that is locked at the moment gives an empty id
// but stays saved, and shows again once its requirement is met.
std::string getEquippedHat(const Json& customization, const Json& progress, const HatFacts& facts) {
  if (!customization.is_object()) return {};
  auto it = customization.find("equippedHatId");
  if (it == customization.end() || !it->is_string()) return {};
  const std::string& id = it->get_ref<const std::string&>();
  if (!findHat(id) || !isHatUnlocked(id, progress, facts)) return {};
  return id;
}

// Checks each level of the record itself, so it also works on one that was not normalised; any
// missing or malformed level gives 0.
double hatHue(const Json& customization, std::string_view hatId) {
  const HatDefinition* hat = findHat(hatId);
  if (!hat || !hat->tintable || !customization.is_object()) return 0;
  auto tints = customization.find("hatCustomizations");
  if (tints == customization.end() || !tints->is_object()) return 0;
  auto tint = tints->find(hatId);
  if (tint == tints->end() || !tint->is_object()) return 0;
  auto hue = tint->find("hue");
  if (hue == tint->end() || !hue->is_number() || !std::isfinite(hue->get<double>())) return 0;
  return std::clamp(hue->get<double>(), 0.0, 360.0);
}

bool toggleEquippedHat(Json& customization, std::string_view hatId, const Json& progress, const HatFacts& facts) {
  // Tested before normalising, so an unknown id leaves the record exactly as it was.
  if (!findHat(hatId)) return false;
  // Makes sure the record is an object with a usable equippedHatId. With none saved, the default
  // hat counts as worn, so picking it then takes it off.
  normalizeCustomization(customization);
  Json& equipped = customization["equippedHatId"];
  if (equipped.is_string() && equipped.get_ref<const std::string&>() == hatId) {
    // Null is the form normalizeCustomization keeps as bareheaded; removing the key would bring
    // the default hat back. Taking a hat off needs no unlock test.
    equipped = nullptr;
    return true;
  }
  if (!isHatUnlocked(hatId, progress, facts)) return false;
  equipped = std::string(hatId);
  return true;
}

// Keeps the lowest time, unlike the other feeders. The first valid crossing is stored whatever its
// length, because a best of 0 means none yet.
bool recordBridgeCrossingTime(Json& progress, double ms) {
  if (!progress.is_object() || !std::isfinite(ms) || ms <= 0) return false;
  const double best = countAt(progress, "bestBridgeCrossingMs");
  const double rounded = clampCount(std::round(ms));
  // Times under half a millisecond round to 0 and are refused, since 0 stands for no crossing.
  // Equalling the best is not an improvement: with 2900 stored, 2900.3 rounds to 2900 and returns
  // false.
  if (rounded <= 0 || (best > 0 && rounded >= best)) return false;
  progress["bestBridgeCrossingMs"] = static_cast<long long>(rounded);
  return true;
}

// Compares after rounding down, so 3.9 against a stored 3 changes nothing. A malformed old value
// reads as 0 and is replaced by the first count above that.
bool recordMaxCount(Json& progress, std::string_view key, double value) {
  if (!progress.is_object()) return false;
  const double v = clampCount(value);
  if (v <= countAt(progress, key)) return false;
  progress[std::string(key)] = static_cast<long long>(v);
  return true;
}

bool recordSimultaneousShinyBuffs(Json& progress, double count) {
  return recordMaxCount(progress, "maxSimultaneousShinyBuffs", count);
}

bool recordCountUp(Json& progress, std::string_view key, double by) {
  if (!progress.is_object() || !std::isfinite(by) || by <= 0) return false;
  const double before = countAt(progress, key);
  // The sum is rounded down and capped. Adding 0.5 to 5 gives 5 again and returns false, so
  // fractions don't build up over calls; at the cap nothing more is added.
  const double after = clampCount(before + by);
  if (after <= before) return false;
  progress[std::string(key)] = static_cast<long long>(after);
  return true;
}

// Flags only go from off to on. A stored value other than true counts as off and is overwritten,
// and later calls return false, so no needless save is asked for.
bool recordFlag(Json& progress, std::string_view key) {
  if (!progress.is_object() || flagAt(progress, key)) return false;
  progress[std::string(key)] = true;
  return true;
}

// Adds to a running total, so it must be called once per gain and with the gain, not the balance.
// Zero, negative and NaN amounts are refused.
bool recordGoldenPopcornCollected(Json& progress, const Decimal& amount) {
  if (!progress.is_object() || amount.isNaN() || !(amount > Decimal(0))) return false;
  progress["totalGoldenPopcornCollected"] = addAmounts(amountAt(progress, "totalGoldenPopcornCollected"), amount);
  return true;
}

// Takes the full balance, not a gain, and keeps the highest one seen. Spending doesn't lower it,
// and a negative balance can't pass because an empty record reads as 0.
bool recordPopcornOwnedPeak(Json& progress, const Decimal& held) {
  if (!progress.is_object() || held.isNaN()) return false;
  const Decimal peak = amountAt(progress, "maxPopcornOwned");
  if (compareAmounts(held, peak) <= 0) return false;
  progress["maxPopcornOwned"] = toStoredAmount(held);
  return true;
}

}  // namespace qwib
