/*
 * Works out how likely a species is to be caught and which equipment catches it fastest, and
 * brings chances and search text into the form that is displayed or compared. The chances come
 * from a pool callback that answers the weighted species of a setup; a species' percent is its
 * weight over the sum of the usable weights. The setup searches walk through combinations of their
 * lists, turn percent and seconds into catches per minute and replace the best only when strictly
 * beaten, so list order decides ties. Nothing is kept between calls.
 */
#include "game/fishing/fishdex_rules.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/base/utf8.h"
#include "game/browser/text_forms.h"
#include "game/fishing/tackle_catalogue.h"

namespace qwib {
namespace {


// Marks that NFKD splits off their letter: "é" becomes "e" and U+0301. The last range holds the
// voicing marks of Japanese kana.
bool fishdexCombiningMark(uint32_t c) {
  return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0x3099 && c <= 0x309A);
}

// Lower case of the scripts the game's languages write (JS toLowerCase on them).
uint32_t fishdexLower(uint32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  // 0xD7 is the multiplication sign, which sits among the capitals and has no lower case.
  if ((c >= 0xC0 && c <= 0xDE) && c != 0xD7) return c + 0x20;
  // The excluded code points do not fit the upper and lower pairs. They come back unchanged,
  // except 0x178, whose lower case lies outside this block.
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138 && c != 0x149 && c != 0x178 && c != 0x17F) {
    // Latin Extended-A pairs: even upper before 0x138 and from 0x14A, odd upper between.
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // 0x141 is odd in an odd-upper range and gives 0x142; 0x100 is even outside those ranges and
    // gives 0x101.
    if (oddUpper ? (c % 2 == 1) : (c % 2 == 0)) return c + 1;
    return c;
  }
  if (c == 0x178) return 0xFF;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;  // Cyrillic А-Я
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;  // Ѐ-Џ
  // 0x3A2 is an unassigned gap in the Greek capitals.
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;  // Greek
  return c;
}

// Expects a code point that is already lower case: an ASCII capital is not in the kept set and
// would turn into a blank.
bool fishdexKeeps(uint32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '%' || c == '+' || c == '.' || c == '/';
  }
  // Outside ASCII: letters and digits of every script stay; the punctuation and symbol
  // blocks become blanks.
  if (c <= 0xBF || c == 0xD7 || c == 0xF7) return false;
  if (c >= 0x2000 && c <= 0x2BFF) return false;
  if (c >= 0x3000 && c <= 0x303F) return false;
  if (c >= 0xFE10 && c <= 0xFE6F) return false;
  if (c >= 0xFF00 && c <= 0xFF0F) return false;
  return true;
}

}  // namespace

// "A_b--C!" gives "a b c": each run of dropped characters leaves one blank, and the last one is
// cut off at the end.
std::string normalizeFishdexSearch(std::string_view text, TextForms* forms) {
  const std::string decomposed = forms ? forms->normalize(text, "NFKD") : std::string(text);
  std::string out;
  out.reserve(decomposed.size());
  bool blank = true;  // drops leading blanks and collapses runs
  for (size_t i = 0; i < decomposed.size();) {
    uint32_t c = 0;
    i += decodeUtf8Scalar(decomposed, i, c);
    // Must come before the keep test, which lets U+0301 through; the accent would then stay in the
    // word and "é" would no longer match "e".
    if (fishdexCombiningMark(c)) continue;
    c = fishdexLower(c);
    if (!fishdexKeeps(c)) {
      if (!blank) out.push_back(' ');
      blank = true;
      continue;
    }
    appendUtf8(out, c);
    blank = false;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Words match as substrings in any order, so "sal atl" finds "atlantic salmon". An empty query
// matches everything.
bool fishdexSearchMatches(std::string_view query, std::string_view haystack) {
  size_t i = 0;
  while (i < query.size()) {
    // The last word has no blank after it; min turns npos into the end of the query.
    const size_t end = std::min(query.find(' ', i), query.size());
    if (end > i && haystack.find(query.substr(i, end - i)) == std::string_view::npos) return false;
    i = end + 1;
  }
  return true;
}

std::string formatFishdexPercent(double percent) {
  // Written as a negation so that NaN also ends here.
  if (!(percent > 0) || !std::isfinite(percent)) return "0%";
  int digits = -1;
  if (percent >= 1)
    digits = 1;
  else if (percent >= 0.1)
    digits = 2;
  else if (percent >= 0.01)
    digits = 3;
  else if (percent >= 0.0001)
    digits = 4;
  else if (percent >= 0.000001)
    digits = 6;
  // 12.34 gives "12.3%", 0.05 gives "0.050%"; only a chance below the last step still has -1 here.
  if (digits < 0) return "<0.000001%";
  return js::toFixed(percent, digits) + "%";
}

std::string formatFishdexChanceText(const FishSpecies& species, double percent, bool catchable,
                                    const std::function<std::string(double)>& shortNumber) {
  if (!catchable || !(percent > 0)) return "-";
  if (species.isExpedition()) {
    // 0.4 % gives 100 / 0.4 = 250, so "1/250". The lower limit keeps the odds from rounding to 0
    // for a percent far above 100.
    const double odds = std::max(1.0, js::mathRound(100 / percent));
    return "1/" + (shortNumber ? shortNumber(odds) : js::numberToString(odds));
  }
  return formatFishdexPercent(percent);
}

// The pointer leads into `rows` and holds only while that vector lives and is not changed.
const FishdexProbability* FishdexProbabilities::find(std::string_view speciesId) const {
  for (const FishdexProbability& row : rows)
    if (speciesId == row.species->id) return &row;
  return nullptr;
}

FishdexProbabilities getFishdexProbabilities(const FishPoolSource& source, const FishingSetup& setup) {
  FishdexProbabilities out;
  out.rows.reserve(FISH_SPECIES_COUNT);
  // One row per species in catalogue order, so that a species' position in the catalogue is also
  // its row index until the sort.
  for (const FishSpecies& species : FISH_CATALOGUE) out.rows.push_back({&species, 0, false});
  const std::optional<std::vector<FishPoolWeight>> pool = source ? source(setup) : std::nullopt;
  // `known` stays false here, which tells an unknown pool from one that catches nothing.
  if (!pool) return out;
  out.known = true;
  double total = 0;
  for (const FishPoolWeight& w : *pool)
    if (w.species && w.weight > 0 && std::isfinite(w.weight)) total += w.weight;
  if (total > 0) {
    for (const FishPoolWeight& w : *pool) {
      if (!w.species || !(w.weight > 0) || !std::isfinite(w.weight)) continue;
      // The row index is a pointer difference, so a species object from outside the catalogue
      // array must not get that far.
      if (w.species < FISH_CATALOGUE || w.species >= FISH_CATALOGUE + FISH_SPECIES_COUNT) continue;
      FishdexProbability& row = out.rows[static_cast<size_t>(w.species - FISH_CATALOGUE)];
      // Adds up, because a pool may list a species more than once. Weights 30 and 10 give 75 % and
      // 25 %.
      row.percent += w.weight / total * 100;
      row.catchable = true;
    }
  }
  // Has to be stable to keep equal chances, such as all the zeros, in catalogue order.
  std::stable_sort(out.rows.begin(), out.rows.end(),
                   [](const FishdexProbability& a, const FishdexProbability& b) { return a.percent > b.percent; });
  return out;
}

// 25 % at 10 seconds a catch gives 0.25 x 60 / 10 = 1.5 a minute.
double fishdexCatchesPerMinute(double percent, double captureSeconds) {
  if (!(percent > 0) || !std::isfinite(percent)) return 0;
  const double seconds = std::isfinite(captureSeconds) ? std::max(0.05, captureSeconds) : 0.05;
  return percent / 100 * 60 / seconds;
}

namespace {

// The species' share of a setup's pool in percent; 0 when absent or the pool is unknown.
double fishdexSpeciesShare(const FishPoolSource& pool, const FishingSetup& setup, const FishSpecies& species) {
  // The caller must have checked that `pool` is set, since calling an empty std::function throws.
  const std::optional<std::vector<FishPoolWeight>> weights = pool(setup);
  if (!weights) return 0;
  double total = 0, mine = 0;
  for (const FishPoolWeight& w : *weights) {
    if (!w.species || !(w.weight > 0) || !std::isfinite(w.weight)) continue;
    total += w.weight;
    if (std::string_view(w.species->id) == species.id) mine += w.weight;
  }
  // A positive `mine` is part of `total`, so the division never meets a zero.
  return mine > 0 ? mine / total * 100 : 0;
}

}  // namespace

FishdexBestSetup getFishdexBestSetup(const FishSpecies& species, const FishdexSetupChoices& choices,
                                     const FishPoolSource& pool, const FishCaptureSeconds& seconds) {
  FishdexBestSetup best;
  // A bridge species with minTier 3 asks for rod tier 2, and the result never drops below 0.
  const int neededTier = species.isExpedition()
                             ? expeditionRodTierForRarity(fishRarityId(species.rarity))
                             : std::max(0, species.minTier - 1);
  // Takes the first rod in catalogue order that reaches the tier; requiredRod stays null when none
  // does.
  const auto requirement = [&] {
    for (const RodDefinition& rod : ROD_CATALOGUE)
      if (rod.tier >= neededTier) {
        best.requiredRod = &rod;
        break;
      }
    best.orHigher = species.isExpedition();
  };
  if (species.isExpedition() || !pool) {
    requirement();
    return best;
  }
  // Without `seconds` only the rod's own cooldown counts, so bait, lure and hook do not change the
  // time.
  const auto time = [&](const FishingSetup& setup) {
    return seconds ? seconds(setup) : getRodCooldownSeconds(findRod(setup.rodId));
  };
  // Per tier the rod of the shortest catch.
  std::vector<const RodDefinition*> rods;
  for (const RodDefinition* rod : choices.rods) {
    if (!rod) continue;
    // Rods of one tier are compared bare, without bait, lure or hook and at floor 0; on a tie the
    // earlier rod stays.
    FishingSetup probe{rod->id, "", "", "", 0};
    auto same = std::find_if(rods.begin(), rods.end(), [&](const RodDefinition* r) { return r->tier == rod->tier; });
    if (same == rods.end())
      rods.push_back(rod);
    else if (time(probe) < time(FishingSetup{(*same)->id, "", "", "", 0}))
      *same = rod;
  }
  // An empty list would stop the nested loops altogether, so it is replaced by the single choice
  // "none".
  const std::vector<std::string> none{""};
  const std::vector<std::string>& baits = choices.baits.empty() ? none : choices.baits;
  const std::vector<std::string>& lures = choices.lures.empty() ? none : choices.lures;
  const std::vector<std::string>& hooks = choices.hooks.empty() ? none : choices.hooks;
  for (const RodDefinition* rod : rods)
    for (const std::string& bait : baits)
      for (const std::string& lure : lures)
        for (const std::string& hook : hooks) {
          // The fields are filled by position, and the lure comes before the hook.
          const FishingSetup setup{rod->id, bait, lure, hook, species.expeditionFloor};
          const double percent = fishdexSpeciesShare(pool, setup, species);
          if (!(percent > 0)) continue;
          const double perMinute = fishdexCatchesPerMinute(percent, time(setup));
          if (perMinute > best.perMinute) {
            best.setup = setup;
            best.percent = percent;
            best.perMinute = perMinute;
          }
        }
  if (!best.setup) requirement();
  return best;
}

// An empty or unknown id is refused, so callers that allow "no bait" test for the empty id first.
bool isFishingBaitRouteCompatible(std::string_view baitId, int floor) {
  const TackleDefinition* bait = findTackle(baitId);
  if (!bait || !bait->isBait()) return false;
  const bool expeditionBait = std::string_view(bait->targetType) == "expedition";
  return expeditionBait == (floor > 0);
}

double fishdexGullPercent(const FishPoolSource& pool, const FishdexGull& gull, const FishSpecies& species) {
  if (!pool || gull.setup.floor != species.expeditionFloor) return 0;
  if (gull.rareOnly && fishRarityOrder(species.rarity) < fishRarityOrder(FishRarity::rare)) return 0;
  const std::optional<std::vector<FishPoolWeight>> weights = pool(gull.setup);
  if (!weights) return 0;
  double total = 0, mine = 0;
  for (const FishPoolWeight& w : *weights) {
    if (!w.species || !(w.weight > 0) || !std::isfinite(w.weight)) continue;
    // A rare-only gull leaves lesser fish out of the total too: with weights 90 common and 10
    // rare, the rare one has 100 % instead of 10 %.
    if (gull.rareOnly && fishRarityOrder(w.species->rarity) < fishRarityOrder(FishRarity::rare)) continue;
    total += w.weight;
    if (std::string_view(w.species->id) == species.id) mine += w.weight;
  }
  return mine > 0 ? mine / total * 100 : 0;
}

std::optional<FishdexGullSetup> recommendFishdexGullSetup(const FishSpecies& species, const FishdexGull& gull,
                                                           const std::vector<std::string>& rods,
                                                           const std::vector<std::string>& baits,
                                                           const FishPoolSource& pool) {
  std::optional<FishdexGullSetup> best;
  // The copy keeps the gull's floor, hook, lure and rareOnly; only rod and bait vary.
  FishdexGull trial = gull;
  for (const std::string& rod : rods)
    for (const std::string& bait : baits) {
      if (!bait.empty() && !isFishingBaitRouteCompatible(bait, gull.setup.floor)) continue;
      trial.setup.rodId = rod;
      trial.setup.baitId = bait;
      const double percent = fishdexGullPercent(pool, trial, species);
      if (percent > 0 && (!best || percent > best->percent)) best = FishdexGullSetup{rod, bait, percent};
    }
  return best;
}

FishdexBestStrategy getFishdexBestStrategy(const FishSpecies& species, const FishingSetup& player,
                                           const std::vector<std::string>& hooks,
                                           const std::vector<std::string>& lures, const FishPoolSource& pool,
                                           const FishCaptureSeconds& seconds, const std::vector<FishdexGull>& fleet) {
  FishdexBestStrategy best;
  if (!pool) return best;
  FishingSetup setup = player;
  setup.floor = species.expeditionFloor;
  // A bait that does not fit the species' floor is taken off, and the search goes on without bait.
  if (!setup.baitId.empty() && !isFishingBaitRouteCompatible(setup.baitId, setup.floor)) setup.baitId.clear();
  const std::vector<std::string> none{""};
  for (const std::string& hook : hooks.empty() ? none : hooks)
    for (const std::string& lure : lures.empty() ? none : lures) {
      setup.hookId = hook;
      setup.lureId = lure;
      const double percent = fishdexSpeciesShare(pool, setup, species);
      const double time = seconds ? seconds(setup) : getRodCooldownSeconds(findRod(setup.rodId));
      double perMinute = fishdexCatchesPerMinute(percent, time);
      // Each gull is a copy, so the fleet stays as it was while the hook and lure on trial are put
      // on it. A player at 1.5 a minute and a gull with 50 % every 60 seconds make 2.
      for (FishdexGull gull : fleet) {
        gull.setup.hookId = hook;
        gull.setup.lureId = lure;
        perMinute += fishdexCatchesPerMinute(fishdexGullPercent(pool, gull, species), gull.intervalSeconds);
      }
      // Starts from 0, so `found` stays false when neither player nor gulls can catch the species.
      if (perMinute > best.perMinute) best = {true, hook, lure, perMinute};
    }
  return best;
}

}  // namespace qwib
