/*
 * Builds the list of hats from a fixed table and works out where each hat is drawn on every frame
 * of the bird. Both results are made on first use and then kept; the placement table walks the
 * catalogue, so asking for a placement builds the catalogue first. Hats are found by an id derived
 * from their file name. resolveHatPlacement ties it together: it takes the hat's placement set,
 * picks the entry for the animation row and frame, falls back where there is none, and makes the
 * numbers finite.
 */
#include "game/cosmetics/hat_catalogue.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace qwib {

namespace {

struct HatRow {
  // Gives the image path and, through hatIdFromFileName, the id. Renaming a file therefore also
  // changes the id that lookups and the placement rows must use.
  const char* fileName;
  const char* label;  // nullptr: the file name with its words capitalised
  HatRequirement requirement;
  bool tintable;
  // nullptr for a hat that stands alone. In a group, the entry with order 0 is the default and
  // lends its label to the others for sorting.
  const char* variantGroup;
  int variantOrder;
};

using K = HatKind;

// In sheet order (the hat sheet's cells follow this list).
const HatRow kHatRows[kHatCount] = {
    {"regular cap", "Cap", {K::None}, true, nullptr, 0},
    {"ash cap", nullptr, {K::FishdexComplete}, false, nullptr, 0},
    {"beany", nullptr, {K::EvolutionCount, 1}, true, nullptr, 0},
    {"boss 1", "Cobra", {K::BossClearFloor, 10, 1}, false, nullptr, 0},
    {"boss 2", "Witchy", {K::BossClearFloor, 10, 2}, false, nullptr, 0},
    {"boss 3", "Anubis", {K::BossClearFloor, 10, 3}, false, nullptr, 0},
    {"boss 4", "Tutu", {K::BossClearFloor, 10, 4}, false, nullptr, 0},
    {"boss 5", "Cthulhu", {K::BossClearFloor, 10, 5}, false, nullptr, 0},
    {"jell-o", "Jell-O", {K::BossClearFloor, 10, 6}, false, nullptr, 0},
    {"captain", nullptr, {K::BossClearFloor, 1, 4}, false, nullptr, 0},
    {"link", nullptr, {K::BossClearFloor, 1, 1}, false, nullptr, 0},
    {"holy", nullptr, {K::BossClearFloor, 1, 9}, false, nullptr, 0},
    {"builder", nullptr, {K::NestTier, 3}, false, nullptr, 0},
    {"bunny", nullptr, {K::BridgeSpeedMs, 3000}, false, nullptr, 0},
    {"chef", nullptr, {K::ShinyBuffsSimultaneous, 3}, false, nullptr, 0},
    {"cowboy", nullptr, {K::GoldenPopcornTotal, 1000000}, false, "cowboy", 0},
    {"cowboy black", nullptr, {K::GoldenPopcornTotal, 1000000}, false, "cowboy", 1},
    {"dave", nullptr, {K::DaveReqwibCount, 100}, false, nullptr, 0},
    {"gull", nullptr, {K::SeagullReqwibCount, 100}, false, nullptr, 0},
    {"devil", nullptr, {K::HighestFloor, 9}, true, nullptr, 0},
    {"geode helmet", nullptr, {K::GeodeHelmet, 100, 0, 100}, false, nullptr, 0},
    {"deal with it", nullptr, {K::ChatMessage}, false, nullptr, 0},
    {"egg", nullptr, {K::RebirthCount, 1}, false, nullptr, 0},
    {"porkpie", "Porkpie", {K::LegendaryPopcornFishEaten, 1}, false, nullptr, 0},
    {"lucky", nullptr, {K::AllShinyFish}, false, nullptr, 0},
    {"magic", nullptr, {K::EvolutionCount, 5}, false, "magic", 0},
    {"magic blue", nullptr, {K::EvolutionCount, 5}, false, "magic", 1},
    {"pirate", nullptr, {K::ExpeditionUnlocked}, false, nullptr, 0},
    {"rasta", nullptr, {K::PlayTimeSeconds, 15600}, false, nullptr, 0},
    {"santa", nullptr, {K::ArcadeWins, 25}, false, nullptr, 0},
    {"skull", nullptr, {K::ExpeditionKills, 100000}, false, nullptr, 0},
    {"spring", nullptr, {K::SunflowerPlatformUnlocked}, false, nullptr, 0},
    {"top", nullptr, {K::PopcornOwnedPeak, 1e9}, false, "top", 0},
    {"top black", nullptr, {K::PopcornOwnedPeak, 1e9}, false, "top", 1},
    {"pilgrim", nullptr, {K::SunflowerSeedsGained, 1e9}, false, nullptr, 0},
    {"waldo", nullptr, {K::SteamReleaseDay}, true, nullptr, 0},
};

// Raises a lower-case ASCII letter only at the start or after a space, so "cowboy black" becomes
// "Cowboy Black". A hyphen starts no new word: "jell-o" would come out as "Jell-o", so that row
// carries its own label.
std::string capitalisedWords(std::string_view name) {
  std::string out(name);
  bool start = true;
  for (char& c : out) {
    if (start && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    start = c == ' ';
  }
  return out;
}

// Order 0 is the group's default. Any other variant is blue if its file name contains "blue" and
// black otherwise, so a variant in a third colour needs a case of its own here.
const char* variantKey(const HatRow& row) {
  if (!row.variantGroup) return "";
  if (row.variantOrder == 0) return "misc.hatVariantDefault";
  return std::string_view(row.fileName).find("blue") != std::string_view::npos ? "misc.hatVariantBlue"
                                                                                : "misc.hatVariantBlack";
}

std::vector<HatDefinition> buildCatalogue() {
  std::vector<HatDefinition> out;
  for (int i = 0; i < kHatCount; ++i) {
    const HatRow& row = kHatRows[i];
    HatDefinition h;
    h.id = hatIdFromFileName(row.fileName);
    h.label = row.label ? row.label : capitalisedWords(row.fileName);
    h.src = std::string("sprites/hats/") + row.fileName;
    h.requirement = row.requirement;
    h.tintable = row.tintable;
    h.variantGroupId = row.variantGroup ? row.variantGroup : "";
    h.variantLabelKey = variantKey(row);
    h.variantOrder = row.variantOrder;
    // Taken before the sort below, so each hat keeps its cell in the sheet wherever it ends up in
    // the list.
    h.sheetCell = i;
    out.push_back(std::move(h));
  }
  // A variant sorts by its group's default label, then by its order in the group.
  std::map<std::string, std::string> groupLabel;
  for (const HatDefinition& h : out)
    if (!h.variantGroupId.empty() && h.variantOrder == 0) groupLabel[h.variantGroupId] = h.label;
  // Pins the regular cap first and the ash cap second, ahead of the alphabetical rest.
  auto rank = [](const HatDefinition& h) { return h.id == "regular-cap" ? 0 : h.id == "ash-cap" ? 1 : 2; };
  // Keeps a group together: "Cowboy Black" sorts as "Cowboy" and then follows it by its order of
  // 1. A group with no entry of order 0 would sort by each hat's own label.
  auto sortLabel = [&](const HatDefinition& h) {
    auto it = h.variantGroupId.empty() ? groupLabel.end() : groupLabel.find(h.variantGroupId);
    return it == groupLabel.end() ? h.label : it->second;
  };
  std::stable_sort(out.begin(), out.end(), [&](const HatDefinition& a, const HatDefinition& b) {
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    const std::string la = sortLabel(a), lb = sortLabel(b);
    if (la != lb) return la < lb;
    return a.variantOrder < b.variantOrder;
  });
  return out;
}

// Where a hat's brim sits on each frame of the pigeon (rows idle, walk, peck, flight), in sheet
// pixels, and how far the head is turned (degrees, clockwise): the brim covers the top 3 rows of the
// head; on the peck's lowest frames the head points down and its crown faces forward.
struct HeadAnchor {
  double x, y, tilt;
};
// Read as row * kHatPlacementFrames + frame, one source line per animation row, so entry 9 is the
// second peck frame, with a tilt of 70.
constexpr HeadAnchor kHeadAnchors[kHatPlacementRows * kHatPlacementFrames] = {
    {22.5, 4, 0},   {22.5, 5, 0},   {22.5, 4, 0},    {22.5, 4, 0},  //
    {23.5, 4, 0},   {23.5, 3, 0},   {22.5, 4, 0},    {23.5, 3, 0},  //
    {23.5, 6, 10},  {26.5, 10, 70}, {26.5, 11, 75},  {23.5, 5, 5},  //
    {23.5, 3, 0},   {23.5, 3, 0},   {23.5, 4, 0},    {23.5, 3, 0},
};

// The table's frame origin lies 7 sheet pixels above the cell's top (the drawing shifts it so):
// our bird stands in the upper half of its cell.
constexpr double kTableOriginY = 7;
// Hat art: a box of 14 × 14 bird pixels (3 image pixels each), centred on column 7, the brim's
// outline ending 13 rows down, 6 below the box's centre.
constexpr double kArtScale = 1.0 / 3;
constexpr double kBrimBelowCentre = 6;
constexpr double kPlacementPi = 3.141592653589793;

// Computes a placement for every frame from the head anchors, with dx and dy moving the hat
// relative to the head before the tilt is applied. The result gives the top left corner of the
// hat's box, not its centre.
HatPlacementSet fittedPlacements(double dx, double dy, double scale) {
  HatPlacementSet set;
  const double half = kHatCell * scale / 2;
  auto at = [&](const HeadAnchor& a) {
    // The box turns about its centre: the centre sits so the turned brim lands on the anchor.
    const double t = a.tilt * kPlacementPi / 180;
    // Without tilt the centre lies straight above the anchor: (22.5, 4) gives (22.5, -2). At a
    // tilt of 70 the offset turns with the head to about 5.6 right and 2.1 up, so (26.5, 10) gives
    // roughly (32.1, 7.9).
    const double cx = a.x + dx + kBrimBelowCentre * std::sin(t), cy = a.y + dy - kBrimBelowCentre * std::cos(t);
    // Half the drawn box leads from the centre to the corner; kTableOriginY then moves y to the
    // table's origin.
    return HatPlacement{cx - half, cy - half + kTableOriginY, scale, a.tilt};
  };
  // The first idle frame also serves for rows and frames outside the table.
  set.fallback = at(kHeadAnchors[0]);
  for (int i = 0; i < kHatPlacementRows * kHatPlacementFrames; ++i) set.frames[i] = at(kHeadAnchors[i]);
  return set;
}

HatPlacementSet ashCapPlacements() {
  // The cap's own values on the idle and peck frames; the other frames follow the head.
  HatPlacementSet set;
  set.fallback = {16, 5, 1, 0};
  const double scale = 0.35;
  for (int i = 0; i < kHatPlacementRows * kHatPlacementFrames; ++i) {
    const HeadAnchor& a = kHeadAnchors[i];
    // These offsets reproduce the cap's first idle placement, 22.5 - 6.75 = 15.75 and 4 + 1.75 =
    // 5.75, so the other frames hold the same position relative to the head.
    set.frames[i] = HatPlacement{a.x - 6.75, a.y + 1.75, scale, a.tilt};
  }
  set.frames[0] = HatPlacement{15.75, 5.75, 0.35, 0};
  set.frames[1] = HatPlacement{15.75, 4.75, 0.35, 0};
  // Row 2 is the peck, and these are its two lowest frames. They replace the values from the loop,
  // so they must be set after it; their tilts of 20 and 90 differ from the head's 70 and 75.
  set.frames[2 * 4 + 1] = HatPlacement{19.75, 9, 0.35, 20};
  set.frames[2 * 4 + 2] = HatPlacement{22.75, 15, 0.35, 90};
  return set;
}

// Per hat: the hat whose placements it takes, or its own fit (offsets in bird pixels).
struct PlacementRow {
  const char* id;
  // When set, dx and dy are not read, because the whole placement set is copied from the named
  // hat.
  const char* sharesWith;
  double dx, dy;
};
constexpr PlacementRow kPlacementRows[] = {
    {"cowboy-black", "cowboy", 0, 0}, {"pirate", "cowboy", 0, 0}, {"magic-blue", "magic", 0, 0},
    {"top-black", "top", 0, 0},       {"pilgrim", "top", 0, 0},   {"geode-helmet", "ash-cap", 0, 0},
    {"beany", nullptr, 0, 1},         {"egg", nullptr, 0, 1},     {"deal-with-it", nullptr, 0, 1},
    {"link", nullptr, -1, 0},         {"bunny", nullptr, 0, 0},   {"holy", nullptr, 0, 0},
};

// Filled in three passes whose order matters: the ash cap's own set, then a fit for every other
// hat in the catalogue, then the shared sets. The last pass overwrites the fits that sharing hats
// received in the second.
const std::map<std::string, HatPlacementSet, std::less<>>& placementTable() {
  static const std::map<std::string, HatPlacementSet, std::less<>> table = [] {
    std::map<std::string, HatPlacementSet, std::less<>> t;
    t["ash-cap"] = ashCapPlacements();
    for (const HatDefinition& h : hatCatalogue()) {
      // Leaves the ash cap's set alone, which the general fit would otherwise replace.
      if (t.count(h.id)) continue;
      double dx = 0, dy = 0;
      for (const PlacementRow& r : kPlacementRows)
        if (h.id == r.id && !r.sharesWith) dx = r.dx, dy = r.dy;
      t[h.id] = fittedPlacements(dx, dy, kArtScale);
    }
    // Copies come last so that the source sets are complete. A sharesWith name must be a catalogue
    // id, as operator[] would quietly create an empty set for an unknown one. Naming a hat that
    // itself shares would make the result depend on the order of the rows.
    for (const PlacementRow& r : kPlacementRows)
      if (r.sharesWith) t[r.id] = t[r.sharesWith];
    return t;
  }();
  return table;
}

double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

std::string_view hatKindName(HatKind kind) {
  switch (kind) {
    case K::None: return "none";
    case K::FishdexComplete: return "fishdex_complete";
    case K::EvolutionCount: return "evolution_count";
    case K::BossClearFloor: return "boss_clear_floor";
    case K::NestTier: return "nest_tier";
    case K::BridgeSpeedMs: return "bridge_speed_ms";
    case K::ShinyBuffsSimultaneous: return "shiny_buffs_simultaneous";
    case K::GoldenPopcornTotal: return "golden_popcorn_total";
    case K::DaveReqwibCount: return "dave_reqwib_count";
    case K::SeagullReqwibCount: return "seagull_reqwib_count";
    case K::HighestFloor: return "highest_floor";
    case K::GeodeHelmet: return "geode_helmet";
    case K::ChatMessage: return "chat_message";
    case K::RebirthCount: return "rebirth_count";
    case K::LegendaryPopcornFishEaten: return "legendary_popcorn_fish_eaten";
    case K::AllShinyFish: return "all_shiny_fish";
    case K::ExpeditionUnlocked: return "expedition_unlocked";
    case K::PlayTimeSeconds: return "play_time_seconds";
    case K::ArcadeWins: return "arcade_wins";
    case K::ExpeditionKills: return "expedition_kills";
    case K::SunflowerPlatformUnlocked: return "sunflower_platform_unlocked";
    case K::PopcornOwnedPeak: return "popcorn_owned_peak";
    case K::SunflowerSeedsGained: return "sunflower_seeds_gained";
    case K::SteamReleaseDay: return "steam_release_day";
  }
  // Reached only by a value outside the listed kinds, which then reads as "none".
  return "none";
}

// Maps character by character, so the length never changes and neighbouring separators are not
// merged: "boss 1" gives "boss-1". Each byte that is not an ASCII letter or digit becomes a
// hyphen.
std::string hatIdFromFileName(std::string_view fileName) {
  std::string out;
  out.reserve(fileName.size());
  for (char c : fileName) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    out.push_back(keep ? c : '-');
  }
  return out;
}

// The list is const once built, so references to it and the pointers from findHat stay valid until
// the program shuts down.
const std::vector<HatDefinition>& hatCatalogue() {
  static const std::vector<HatDefinition> catalogue = buildCatalogue();
  return catalogue;
}

// A linear search over the list; an unknown id gives nullptr, which callers must check for.
const HatDefinition* findHat(std::string_view id) {
  for (const HatDefinition& h : hatCatalogue())
    if (h.id == id) return &h;
  return nullptr;
}

const HatPlacementSet& hatPlacements(std::string_view hatId) {
  const auto& table = placementTable();
  auto it = table.find(hatId);
  // An unknown id takes the default hat's placements. kDefaultHatId must itself be in the
  // catalogue, since its entry is read without a check.
  return it != table.end() ? it->second : table.find(kDefaultHatId)->second;
}

HatPlacement resolveHatPlacement(std::string_view hatId, double row, double frame) {
  const HatPlacementSet& set = hatPlacements(hatId);
  HatPlacement p = set.fallback;
  // NaN, infinities and negative values become 0 and fractions round, so a frame of 1.6 reads as
  // 2. The range test is done on doubles, before the casts, so a huge value cannot overflow an
  // int.
  const double r = std::max(0.0, std::round(finiteOr(row, 0))), f = std::max(0.0, std::round(finiteOr(frame, 0)));
  if (r < kHatPlacementRows && f < kHatPlacementFrames) {
    const auto& hit = set.frames[static_cast<int>(r) * kHatPlacementFrames + static_cast<int>(f)];
    // A frame without an entry of its own keeps the set's fallback, as does a row or frame beyond
    // the table.
    if (hit) p = *hit;
  }
  p.frameX = finiteOr(p.frameX, 0);
  p.frameY = finiteOr(p.frameY, 0);
  // The lower limit keeps a zero or negative scale from hiding or mirroring the hat; a scale that
  // is not finite becomes 1.
  p.scale = std::max(0.05, finiteOr(p.scale, 1));
  p.angle = finiteOr(p.angle, 0);
  return p;
}

}  // namespace qwib
