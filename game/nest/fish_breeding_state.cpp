/*
 * Maps the breeding record to and from JSON through one field table per struct, then repairs
 * whatever was loaded. fishBreedingStateFromJson is the path in: the tables fill the record, a
 * failed read falls back to a default one, and ensureFishBreedingState cleans the result. The
 * repair runs in a fixed order, because hybrids must be filtered before ids are numbered, and ids
 * settled before the active one is looked up. The rarity, fish id and lineage helpers serve both
 * this repair and other callers, so a change to them also changes which saved data survives a
 * load.
 */
#include "game/nest/fish_breeding_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "game/base/numbers.h"
#include "game/base/utf8.h"
#include "game/fishing/fish_catalogue.h"

namespace qwib {
namespace {

constexpr std::string_view kBreedingShinySuffix = "__shiny";
// The position in this table is the rank, used in both directions by the two rarity functions
// below, so entries cannot be reordered or inserted without shifting every rank comparison.
constexpr std::string_view kBreedingRarityIds[] = {"common", "uncommon", "rare", "epic", "legendary", "mythic"};

// The incubator is written as null when empty (the key is always there).
template <auto M>
constexpr FieldSpec<typename MemberOf<decltype(M)>::Record> breedingNullableField(const char* name) {
  using R = typename MemberOf<decltype(M)>::Record;
  // The third callback returns true whatever the record holds, which keeps the key in the output
  // even when the optional is empty.
  return {name,
          [](R& r, const Json& v) {
            // A null is a successful read that empties the optional; returning false here would
            // make a record without an egg look unreadable.
            if (v.is_null()) {
              (r.*M).reset();
              return true;
            }
            return readValue(v, r.*M);
          },
          [](const R&) { return true; }, [](const R& r) { return toJson(r.*M); },
          [](const R& r, JsonTextWriter& w) { writeJsonText(w, r.*M); }};
}

constexpr FieldSpec<FishBreedingIncubation> kBreedingIncubationFields[] = {
    field<&FishBreedingIncubation::parentAId>("parentAId"),
    field<&FishBreedingIncubation::parentBId>("parentBId"),
    field<&FishBreedingIncubation::dominantParentId>("dominantParentId"),
    field<&FishBreedingIncubation::resultRarity>("resultRarity"),
    field<&FishBreedingIncubation::resultShiny>("resultShiny"),
    field<&FishBreedingIncubation::startedAt>("startedAt"),
    field<&FishBreedingIncubation::hatchAt>("hatchAt"),
    field<&FishBreedingIncubation::baseDurationMs>("baseDurationMs"),
    field<&FishBreedingIncubation::monetaCost>("monetaCost"),
};

constexpr FieldSpec<NestHybrid> kNestHybridFields[] = {
    field<&NestHybrid::id>("id"),
    field<&NestHybrid::parentAId>("parentAId"),
    field<&NestHybrid::parentBId>("parentBId"),
    field<&NestHybrid::dominantParentId>("dominantParentId"),
    field<&NestHybrid::rarity>("rarity"),
    field<&NestHybrid::shiny>("shiny"),
    field<&NestHybrid::lineagePoints>("lineagePoints"),
    field<&NestHybrid::hatchedAt>("hatchedAt"),
};

// Both the JSON tree writer and the text writer run over this table, so a field added here reaches
// reading and both forms of writing at once.
constexpr FieldSpec<FishBreedingState> kFishBreedingFields[] = {
    field<&FishBreedingState::schemaVersion>("schemaVersion"),
    field<&FishBreedingState::unlocked>("unlocked"),
    field<&FishBreedingState::hasSeenTutorial>("hasSeenTutorial"),
    field<&FishBreedingState::reserveSlotUnlocked>("reserveSlotUnlocked"),
    breedingNullableField<&FishBreedingState::incubation>("incubation"),
    field<&FishBreedingState::lastParentIds>("lastParentIds"),
    field<&FishBreedingState::hybrids>("hybrids"),
    field<&FishBreedingState::activeHybridId>("activeHybridId"),
    field<&FishBreedingState::nextHybridId>("nextHybridId"),
    objectField<&FishBreedingState::shinyProgressByLineage>("shinyProgressByLineage"),
};

// The parents of a saved egg or hybrid: all three known, the dominant one of the two.
bool repairBreedingParents(std::string& a, std::string& b, std::string& dominant) {
  // An unknown dominant id rejects the record, while a known one that is neither parent is
  // replaced by parent A. The comparison uses whole ids, so a shiny suffix counts as a difference.
  if (!isKnownBreedingFishId(a) || !isKnownBreedingFishId(b) || !isKnownBreedingFishId(dominant)) return false;
  if (dominant != a && dominant != b) dominant = a;
  return true;
}

// Appends the text's UTF-16 code units, because comparing code points or UTF-8 bytes gives another
// order: a character above 0xFFFF starts with a unit in 0xD800..0xDBFF and so sorts before one
// such as 0xFF5E.
void breedingUtf16Units(std::string_view text, std::vector<uint16_t>& out) {
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    // The decoder's return value is what moves the index on, so the loop relies on it being at
    // least one.
    i += decodeUtf8Scalar(text, i, cp);
    if (cp >= 0x10000) {
      // Splits the value into a surrogate pair: 0x1F41F less 0x10000 is 0xF41F, whose upper bits
      // 0x3D give 0xD83D and whose lower ten bits 0x1F give 0xDC1F.
      cp -= 0x10000;
      out.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<uint16_t>(cp));
    }
  }
}

// A saved lineage key in its one order: its parts sorted and joined again (a key of one or
// three parts keeps every part).
std::string canonicalLineageKey(std::string_view key) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Empty parts are kept too: "b||a" splits into "b", "" and "a" and comes back as "|a|b". Text
  // without a bar is a single part and returns unchanged.
  while (true) {
    const size_t bar = key.find('|', start);
    parts.emplace_back(key.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  // This has to be the comparison fishBreedingLineageKey uses, or repaired keys would not match
  // the ones built for a new cross.
  std::sort(parts.begin(), parts.end(), [](const std::string& x, const std::string& y) { return lessByUtf16(x, y); });
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '|';
    out += parts[i];
  }
  return out;
}

}  // namespace

bool readValue(const Json& in, FishBreedingIncubation& out) {
  return readRecord<FishBreedingIncubation>(in, out, kBreedingIncubationFields);
}
Json toJson(const FishBreedingIncubation& value) {
  return writeRecord<FishBreedingIncubation>(value, kBreedingIncubationFields);
}
bool readValue(const Json& in, NestHybrid& out) { return readRecord<NestHybrid>(in, out, kNestHybridFields); }
Json toJson(const NestHybrid& value) { return writeRecord<NestHybrid>(value, kNestHybridFields); }
bool readValue(const Json& in, FishBreedingState& out) {
  return readRecord<FishBreedingState>(in, out, kFishBreedingFields);
}
Json toJson(const FishBreedingState& value) { return writeRecord<FishBreedingState>(value, kFishBreedingFields); }
void writeJsonText(JsonTextWriter& w, const FishBreedingState& value) {
  writeRecordText<FishBreedingState>(w, value, kFishBreedingFields);
}

int fishBreedingRarityRank(std::string_view rarity) {
  for (size_t i = 0; i < std::size(kBreedingRarityIds); ++i)
    if (kBreedingRarityIds[i] == rarity) return static_cast<int>(i);
  return -1;
}

// Out-of-range ranks are pulled in, so the -1 of an unknown rarity comes back as "common".
std::string_view fishBreedingRarityId(int rank) { return kBreedingRarityIds[std::clamp(rank, 0, 5)]; }

std::string_view fishBreedingBaseId(std::string_view fishId) {
  // The strict size test leaves an id that is nothing but the suffix whole, so stripping never
  // yields an empty id. One suffix is removed at most, and the result is a view into the caller's
  // text.
  if (fishId.size() > kBreedingShinySuffix.size() && fishId.ends_with(kBreedingShinySuffix))
    fishId.remove_suffix(kBreedingShinySuffix.size());
  return fishId;
}

bool isFishBreedingShinyId(std::string_view fishId) { return fishBreedingBaseId(fishId).size() != fishId.size(); }

bool isKnownBreedingFishId(std::string_view fishId) {
  return !fishId.empty() && findFishSpecies(fishBreedingBaseId(fishId)) != nullptr;
}

bool lessByUtf16(std::string_view a, std::string_view b) {
  std::vector<uint16_t> ua, ub;
  breedingUtf16Units(a, ua);
  breedingUtf16Units(b, ub);
  return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

std::string fishBreedingLineageKey(std::string_view fishA, std::string_view fishB) {
  std::string_view a = fishBreedingBaseId(fishA), b = fishBreedingBaseId(fishB);
  // Both ids have lost their shiny suffix by now, so shiny and plain parents share one lineage.
  // Two fish of one species give a key with that species twice.
  if (lessByUtf16(b, a)) std::swap(a, b);
  std::string key(a);
  key += '|';
  key += b;
  return key;
}

std::optional<double> nestHybridIdNumber(std::string_view id) {
  if (!id.starts_with(NEST_HYBRID_ID_PREFIX)) return std::nullopt;
  const std::string_view digits = id.substr(NEST_HYBRID_ID_PREFIX.size());
  // Fifteen digits keep the number below 2^53, where a double holds each integer exactly and
  // adding one still changes it.
  if (digits.empty() || digits.size() > 15) return std::nullopt;
  double number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

void ensureFishBreedingState(FishBreedingState& b) {
  b.keys.eraseExtra("geneticLuck");
  b.schemaVersion = FISH_BREEDING_SCHEMA_VERSION;
  const std::span<const FieldSpec<NestHybrid>> hybridFields(kNestHybridFields);

  // Hybrids: text ids, known parents, one of the five rarities.
  std::vector<NestHybrid> kept;
  for (NestHybrid& h : b.hybrids) {
    if (isMissing(h, hybridFields, "id")) continue;
    if (!repairBreedingParents(h.parentAId, h.parentBId, h.dominantParentId)) continue;
    const int rank = fishBreedingRarityRank(h.rarity);
    if (rank < 0 || rank > FISH_BREEDING_MAX_HYBRID_RANK) continue;
    // Legendary is the top hybrid rank and keeps no points; below it, a saved 250 becomes 99.
    h.lineagePoints = rank == FISH_BREEDING_MAX_HYBRID_RANK ? 0 : clampNumber(finiteOr(h.lineagePoints, 0), 0, 99);
    h.hatchedAt = atLeastZero(h.hatchedAt);
    h.keys.clearMissing();
    kept.push_back(std::move(h));
  }
  b.hybrids = std::move(kept);

  // Ids: the next number passes every well-formed one; a malformed or repeated id gets a
  // fresh number, and the active id follows the first hybrid that held it.
  double highest = 0;
  for (const NestHybrid& h : b.hybrids)
    if (std::optional<double> n = nestHybridIdNumber(h.id)) highest = std::max(highest, *n);
  double next = std::floor(finiteOr(b.nextHybridId, 1));
  // With ids 3 and 7 and a saved counter of 5, the next number is 8, so a fresh id cannot collide
  // with a well-formed one.
  b.nextHybridId = std::max({next, highest + 1, 1.0});
  std::set<std::string> seen;
  bool activeMoved = false;
  for (NestHybrid& h : b.hybrids) {
    if (nestHybridIdNumber(h.id) && seen.insert(h.id).second) continue;
    const bool wasActive = !activeMoved && b.activeHybridId.is(h.id);
    // The cast to an integer matters: std::to_string on a double would print "8.000000", which
    // nestHybridIdNumber rejects because of the point.
    h.id = std::string(NEST_HYBRID_ID_PREFIX) + std::to_string(static_cast<long long>(b.nextHybridId));
    b.nextHybridId += 1;
    seen.insert(h.id);
    if (wasActive) {
      b.activeHybridId = h.id;
      activeMoved = true;
    }
  }
  // Looked up after filtering and renumbering, so an active id whose hybrid was dropped is cleared
  // instead of pointing at nothing.
  const bool activePresent =
      !b.activeHybridId.isEmpty() &&
      std::any_of(b.hybrids.begin(), b.hybrids.end(), [&](const NestHybrid& h) { return b.activeHybridId.is(h.id); });
  if (!activePresent) b.activeHybridId = nullptr;

  // The egg, under the hybrids' checks.
  if (b.incubation) {
    FishBreedingIncubation& egg = *b.incubation;
    const int rank = fishBreedingRarityRank(egg.resultRarity);
    // The parents are repaired inside this condition, so it must run even for an egg whose rarity
    // is fine. A failed check drops the egg alone and leaves the rest of the record.
    if (!repairBreedingParents(egg.parentAId, egg.parentBId, egg.dominantParentId) || rank < 0 ||
        rank > FISH_BREEDING_MAX_HYBRID_RANK) {
      b.incubation.reset();
    } else {
      egg.startedAt = atLeastZero(egg.startedAt);
      egg.hatchAt = atLeastZero(egg.hatchAt);
      egg.baseDurationMs = std::max(1000.0, finiteOr(egg.baseDurationMs, 1000));
      egg.monetaCost = atLeastZero(egg.monetaCost);
      egg.keys.clearMissing();
    }
  }

  const Json& last = b.lastParentIds;
  // The order of the tests matters: the array, size and string checks guard get_ref, which throws
  // on a value that is not a string.
  const bool lastValid = last.is_array() && last.size() == 2 && last[0].is_string() && last[1].is_string() &&
                         isKnownBreedingFishId(last[0].get_ref<const std::string&>()) &&
                         isKnownBreedingFishId(last[1].get_ref<const std::string&>());
  if (!lastValid) b.lastParentIds = nullptr;

  // Lineage progress: one key order, keys that meet keep the larger value.
  Json progress = Json::object();
  if (b.shinyProgressByLineage.is_object()) {
    for (auto it = b.shinyProgressByLineage.begin(); it != b.shinyProgressByLineage.end(); ++it) {
      if (it.key().empty() || !it.value().is_number()) continue;
      const double value = clampNumber(finiteOr(it.value().get<double>(), 0), 0, 100);
      // Zero progress is not stored, so a missing key and zero mean the same. Writing the test as
      // a negation rejects NaN as well.
      if (!(value > 0)) continue;
      // Two spellings can meet here: "b|a" at 40 and "a|b" at 25 become one "a|b" at 40, whichever
      // is visited first.
      const std::string key = canonicalLineageKey(it.key());
      auto found = progress.find(key);
      if (found == progress.end()) {
        progress[key] = value;
      } else if (value > found->get<double>()) {
        *found = value;
      }
    }
  }
  b.shinyProgressByLineage = std::move(progress);
  b.keys.clearMissing();
}

FishBreedingState fishBreedingStateFromJson(const Json& in) {
  FishBreedingState b;
  // A failed read may have filled some fields already, so the whole record is replaced before the
  // repair.
  if (!readValue(in, b)) b = FishBreedingState{};
  ensureFishBreedingState(b);
  return b;
}

}  // namespace qwib
