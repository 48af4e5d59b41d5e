// The species pictures. A picture is read off the id: its nouns choose a row of the family table
// (the body and its default parts), its other words add parts and modifiers (ghostly, skeletal,
// mechanical, cosmic, abyssal, long, round, small, royal …), and its colour words the base
// colour. Small per-id variations (proportions, pattern phase) keep look-alike ids apart.
#include "tools/spritebuild/generators/fishing_species.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "game/data/fish_ids.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

namespace {

constexpr double kFishPi = 3.14159265358979323846;

// ---- words -------------------------------------------------------------------------------------

std::vector<std::string_view> speciesWords(std::string_view id) {
  // The views point into id's own characters, so the result must not outlive the text behind id.
  // Empty pieces are dropped by the end > start test: "a__b" gives "a" and "b", and a trailing '_'
  // adds nothing. An empty id gives an empty list.
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start <= id.size()) {
    const size_t cut = id.find('_', start);
    const size_t end = cut == std::string_view::npos ? id.size() : cut;
    if (end > start) out.push_back(id.substr(start, end - start));
    if (cut == std::string_view::npos) break;
    start = cut + 1;
  }
  return out;
}

bool endsWith(std::string_view s, std::string_view tail) {
  // The size test has to come first: with a shorter s the subtraction would wrap around and substr
  // would throw.
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Whether the id carries the key: a key with '_' anywhere in the id, a short key as a whole
// word, a longer one also as the start or end of a word ("glenperch", "pikelet").
bool carries(std::string_view id, const std::vector<std::string_view>& words, std::string_view key) {
  // A key with an underscore is a plain substring test, so it may also begin or end in the middle
  // of a word.
  if (key.find('_') != std::string_view::npos) return id.find(key) != std::string_view::npos;
  for (std::string_view w : words) {
    if (w == key) return true;
    // The four-letter floor keeps short keys from firing inside other nouns: "ray" does not match
    // "moray", though the word ends in it. Just the two ends of a word are tried, so a key buried
    // in the middle is not found.
    if (key.size() >= 4 && w.size() > key.size() && (w.substr(0, key.size()) == key || endsWith(w, key))) return true;
  }
  return false;
}

// ---- colours -----------------------------------------------------------------------------------

Rgba hexColour(std::string_view hex) {
  Rgba c{};
  parseHexColour(hex, c);
  return c;
}

// Colour words, the longer ones first; a value is a palette name or "#rrggbb".
struct ColourWord {
  // An entry may hold two words joined by '_', such as "grey_blue". colourWord keeps the first
  // listed entry when several start at the same place, so moving an entry within the table can
  // change a species' colour.
  std::string_view word;
  std::string_view colour;
};
// clang-format off
constexpr ColourWord kColourWords[] = {
    {"grey_blue", "pigeon3"}, {"blue_grey", "stone3"}, {"purple_grey", "castle5"}, {"pale_pink", "pink2"},
    {"flesh_tan", "sparrow3"}, {"red_brown", "wood2"}, {"pale_green", "mint1"}, {"pale_yellow", "yellow3"},
    {"yellow_tan", "sand3"}, {"bright_green", "grass5"}, {"brown_tan", "dirt1"}, {"green_olive", "field1"},
    {"moss_green", "field2"}, {"dark_green", "leaf1"}, {"neon_green", "leaf6"}, {"yellow_green", "leaf5"},
    {"olive_tan", "field4"}, {"tan_gold", "sand2"}, {"silver_blue", "water5"}, {"dark_grey", "stone1"},
    {"dark_teal", "mon1"}, {"blue_green", "mon2"}, {"black_moor", "ink_soft"}, {"green_spotted", "leaf3"},
    {"grey_standard", "stone3"}, {"blue_yellow", "blue1"}, {"yellow_purple", "yellow2"},
    {"silver", "stone4"}, {"lavender", "purple3"}, {"tan", "dirt3"}, {"peach", "orange3"}, {"lime", "leaf6"},
    {"gold", "sand4"}, {"golden", "sand4"}, {"bronze", "sand1"}, {"khaki", "sand2"}, {"olive", "field3"},
    {"pink", "pink1"}, {"teal", "mon3"}, {"black", "stone0"}, {"magenta", "pink0"}, {"purple", "purple2"},
    {"white", "stone5"}, {"green", "leaf3"}, {"orange", "orange1"}, {"red", "red2"}, {"crimson", "red1"},
    {"yellow", "yellow1"}, {"blue", "blue1"}, {"cyan", "cyan1"}, {"brown", "wood3"}, {"grey", "stone3"},
    {"gray", "stone2"}, {"maroon", "red0"}, {"navy", "blue0"}, {"dark", "stone1"}, {"albino", "pop_plain"},
    {"calico", "pop_plain"}, {"copper", "orange0"}, {"iron", "stone2"}, {"bicolor", "blue0"},
    {"royal", "purple1"}, {"neon", "cyan1"},
    // the expedition's words
    {"emerald", "leaf3"}, {"moss", "field2"}, {"fern", "leaf4"}, {"petal", "pink2"}, {"dew", "cyan2"},
    {"bark", "wood3"}, {"clover", "leaf5"}, {"thistle", "purple3"}, {"bramble", "wood2"}, {"mooncap", "yellow1"},
    {"root", "wood2"}, {"hollow", "wood1"}, {"mycelion", "dirt3"}, {"ivy", "leaf2"}, {"sylvan", "grass4"},
    {"twig", "wood4"}, {"spiritbud", "mint1"}, {"whisperleaf", "field5"}, {"faebloom", "pink1"},
    {"dreamfern", "mint0"}, {"elderwood", "wood1"}, {"gladewarden", "leaf1"}, {"ancientsap", "sand2"},
    {"worldroot", "wood0"}, {"thistlejaw", "purple2"},
    {"dusk", "castle4"}, {"violet", "purple2"}, {"lilac", "purple4"}, {"gloam", "castle5"}, {"spell", "echo3"},
    {"amethyst", "purple1"}, {"night", "castle2"}, {"moonveil", "castle6"}, {"sigil", "echo2"},
    {"hexpetal", "pink1"}, {"void", "castle1"}, {"starchant", "yellow2"}, {"witch", "leaf2"}, {"ebon", "castle2"},
    {"rune", "echo4"}, {"velvet", "pink0"}, {"nocturne", "blue0"}, {"astral", "blue2"}, {"umbral", "castle3"},
    {"dreamhex", "echo5"}, {"crownshadow", "castle1"}, {"twilight", "echo1"}, {"liliths", "red1"},
    {"nebula", "purple3"},
    {"tide", "water3"}, {"brine", "mint0"}, {"coral", "orange2"}, {"kelp", "field1"}, {"moonfoam", "water6"},
    {"wave", "water2"}, {"reefspark", "orange3"}, {"seafable", "mon4"}, {"abysslace", "water0"},
    {"riptide", "water1"}, {"storm", "stone2"}, {"siren", "pink2"}, {"duskcurrent", "blue0"},
    {"shellbloom", "pink1"}, {"trident", "sand3"}, {"fathom", "water0"}, {"ripjaw", "red1"},
    {"tideshadow", "mon0"}, {"crownwake", "yellow1"}, {"nautilorn", "dirt2"}, {"thalassarch", "mon2"},
    {"deepsong", "blue0"}, {"sovereign", "sand4"}, {"mariana", "ink_soft"},
    {"frost", "cyan3"}, {"glacier", "water5"}, {"snow", "stone5"}, {"hail", "stone4"}, {"aurora", "mint1"},
    {"rime", "water6"}, {"icefang", "cyan2"}, {"polar", "pop_white"}, {"sleet", "stone3"}, {"shiver", "blue3"},
    {"cryo", "cyan1"}, {"winter", "blue2"}, {"coldsnap", "water4"}, {"whiteout", "cream"}, {"hoar", "stone5"},
    {"starfrost", "blue3"}, {"avalanche", "stone4"}, {"northwind", "sky0"}, {"crownfrost", "cyan2"},
    {"everfrost", "water3"}, {"glaciarch", "water2"}, {"borealis", "mint0"}, {"throne", "sky1"},
    {"absolute", "cyan3"},
};
// clang-format on

// The floor-10 species carry their own colours.
// clang-format off
constexpr std::pair<std::string_view, std::string_view> kFloorTenColours[] = {
    {"exp_f10_vigil_minnow", "#79afc9"}, {"exp_f10_moss_guppy", "#7fbac4"},
    {"exp_f10_firefly_tetra", "#efaa56"}, {"exp_f10_bark_carp", "#8698b0"},
    {"exp_f10_leaf_angelfish", "#8bddf7"}, {"exp_f10_spore_puffer", "#c9e8ed"},
    {"exp_f10_root_catfish", "#bed0d8"}, {"exp_f10_gloom_eel", "#42628b"},
    {"exp_f10_veil_ray", "#8bddf7"}, {"exp_f10_lantern_jelly", "#ffe5a0"},
    {"exp_f10_mushroom_fish", "#8bddf7"}, {"exp_f10_watcher_fish", "#efaa56"},
    {"exp_f10_branch_dragonfish", "#8698b0"}, {"exp_f10_moon_serpent", "#dcf9f5"},
    {"exp_f10_lake_guardian", "#8bddf7"},
};
// clang-format on

// Where a colour word sits in the id (npos: none).
size_t colourWordAt(std::string_view id, std::string_view word) {
  // A hit that fails the boundary tests does not end the search; it resumes one character further
  // on. The start must follow '_' or open the id. The end is looser for ids beginning "exp_":
  // there "moss" is found in "mossfin", whereas in a plain "goldfish" the word "gold" is rejected
  // because an 'f' follows.
  size_t at = id.find(word);
  while (at != std::string_view::npos) {
    const bool startOk = at == 0 || id[at - 1] == '_';
    const size_t end = at + word.size();
    // Whole words, except that the expedition's compound words may start with one.
    const bool endOk = end == id.size() || id[end] == '_' || (id.rfind("exp_", 0) == 0 && word.size() >= 3);
    if (startOk && endOk) return at;
    at = id.find(word, at + 1);
  }
  return std::string_view::npos;
}

// The colour of the first colour word in the id, searching past `from`.
bool colourWord(const FishInk& ink, std::string_view id, size_t from, Rgba& out, size_t* where = nullptr) {
  size_t bestAt = std::string_view::npos;
  std::string_view best;
  for (const ColourWord& cw : kColourWords) {
    // Positions here are relative to the suffix, which is why *where adds from back. Once from is
    // past the "exp_" prefix, the suffix no longer begins with it, so a colour found there has to
    // stand as a whole word. from must not exceed the id's length, or substr throws.
    const size_t at = colourWordAt(id.substr(from), cw.word);
    if (at == std::string_view::npos) continue;
    // The earliest word wins; at the same place the longer (listed first) does.
    if (bestAt == std::string_view::npos || at < bestAt) {
      bestAt = at;
      best = cw.colour;
    }
  }
  // Without a match, out and *where keep the values the caller gave them.
  if (bestAt == std::string_view::npos) return false;
  out = best[0] == '#' ? hexColour(best) : ink.c(best);
  if (where) *where = from + bestAt;
  return true;
}

int speciesIndex(std::string_view id) {
  // The position in FISH_IDS carries meaning: speciesGroup and floorRank derive the row, the
  // expedition block and the rank from it. Reordering or inserting ids therefore changes pictures,
  // and the ranges in both functions have to move with it. An unknown id gives -1, which both
  // check before doing arithmetic with it.
  for (size_t i = 0; i < FISH_SPECIES_COUNT; ++i)
    if (id == FISH_IDS[i]) return static_cast<int>(i);
  return -1;
}

// The rows stand in the order the ids are listed, not in the order of the numbers in their names.
// speciesGroup takes index / 25, so 12 rows of 25 cover the indices 0 to 299.
constexpr std::string_view kSpriteRows[] = {"row_0_common",      "row_1_reef",    "row_6_river",   "row_2_freshwater",
                                            "row_8_reef_exotic", "row_10_spirit", "row_5_ocean",   "row_4_creatures",
                                            "row_13_crabs",      "row_12_relics", "row_11_cosmic", "row_14_abyssal"};

// The expedition floor of an id (0 for a bridge species) and its rank on the floor (0 the
// commonest).
int expeditionFloor(std::string_view id) {
  if (id.rfind("exp_f", 0) != 0) return 0;
  // The digits run from position 5 to the next '_': in "exp_f10_gloom_eel" that '_' is at 7, so
  // "10" is cut out and 10 returned. Position 5 has to hold a digit, since std::stoi throws when
  // it finds no number.
  const size_t cut = id.find('_', 5);
  return std::stoi(std::string(id.substr(5, cut - 5)));
}

int floorRank(std::string_view id) {
  const int idx = speciesIndex(id);
  const int floor = expeditionFloor(id);
  // Zero is also the answer for ids that are unknown or not on an expedition floor, so a caller
  // has to look at the floor as well before reading it as the commonest rank.
  if (idx < 0 || floor == 0) return 0;
  // Blocks of 24 ids begin at 315 for floor 1, 339 for floor 2, 363 for floor 4 and 387 for the
  // remaining floor; floor 10 begins at 411. Index 361 on floor 2 is therefore rank 22.
  // floorThemeColour uses the same order of floors and has to stay in step with it.
  const int start = floor == 10 ? 315 + 96 : 315 + 24 * (floor == 1 ? 0 : floor == 2 ? 1 : floor == 4 ? 2 : 3);
  return idx - start;
}

// A floor's colour when the id names none: its theme's colours, one picked by the id.
Rgba floorThemeColour(const FishInk& ink, std::string_view id, int floor) {
  static constexpr const char* kThemes[][4] = {{"leaf3", "grass4", "field3", "wood3"},
                                               {"purple2", "echo3", "castle5", "pink1"},
                                               {"water3", "mon3", "mint0", "orange2"},
                                               {"cyan2", "water5", "stone4", "blue2"}};
  // A floor other than 1, 2 or 4 falls to the last theme. The hash picks among that theme's four
  // colours, so an id gets the same one on every run.
  const int theme = floor == 1 ? 0 : floor == 2 ? 1 : floor == 4 ? 2 : 3;
  return ink.c(kThemes[theme][textHash(id) % 4]);
}

std::string_view rowDefaultColour(std::string_view group) {
  // Matched against the exact names that speciesGroup returns. Groups not listed here, and the
  // empty group of an unknown id, end at stone3.
  if (group == "row_10_spirit") return "purple3";
  if (group == "row_11_cosmic") return "blue1";
  if (group == "row_12_relics") return "stone3";
  if (group == "row_14_abyssal") return "castle3";
  if (group == "row_13_crabs") return "orange1";
  if (group == "row_5_ocean") return "water2";
  return "stone3";
}

// ---- the family table --------------------------------------------------------------------------

// clang-format off
enum class Kind {
  // Fish and Eel share one path: a FishShape drawn by drawFishBody, with parts laid on it. The
  // other kinds are fixed drawings that take their colours from the Look and read few of its
  // flags. A new kind needs its own case in drawSpecies, or nothing but the shared finishing steps
  // would run for it.
  Fish, Eel, GardenEel, Jelly, Octopus, Crab, Lobster, Ray, Star, Oyster, Snail, Ammonite, Slug, Turtle, Axolotl,
  Blob, Orb, Eye, Shard, Cluster, Debris, Wisp, Comet, Crescent, Butterfly, Leaf, Pixie, Gear, Anchor, Compass,
  Charge, Torpedo, Sub, Drone, Pipe, Piston, Cross, Nautilus, TubeWorm, Worm, Trilobite, Plankton, SeaAngel,
  Wraith, StarSpirit,
};
// clang-format on

enum class Tail { Fork, Round, Veil, Swallow, Lunate, Point, Fluke, Square, Fan };
enum class Dorsal { None, Low, Spiny, Tall, Long, Sail, Shark };
enum class Belly { None, Small, Long, Trailing };
// Applied pixel by pixel in bodyPixel for fish and eels. Some of the fixed drawings test it too,
// for Spots or VStripes, and ignore the other values.
enum class Pattern { None, VStripes, HStripe, Spots, Patches, Bands, Scales, Wavy, TwoTone, Speckle, Saddle };

// clang-format off
enum Part : uint32_t {
  // One bit a part, so the family's parts, the word parts and the extras for rank, depth and frost
  // can be joined with |=. Most are drawn by drawFishParts or drawFishTopParts. A bit can mean
  // something else on a fixed body: kScutes is fur on a crab, kFangs gives a Worm its jaws and
  // kSnout gives a Blob its nose.
  kWhiskers = 1u << 0, kLure = 1u << 1, kSpikes = 1u << 2, kFangs = 1u << 3, kHorns = 1u << 4,
  kCrown = 1u << 5, kHalo = 1u << 6, kWings = 1u << 7, kGills = 1u << 8, kSparks = 1u << 9,
  kLights = 1u << 10, kHammer = 1u << 11, kBigEye = 1u << 12, kSnout = 1u << 13, kBigJaw = 1u << 14,
  kScutes = 1u << 15, kLongFins = 1u << 16, kTrail = 1u << 17, kMitre = 1u << 18, kRunes = 1u << 19,
  kLeafFins = 1u << 20, kCap = 1u << 21, kBranch = 1u << 22, kCrescentMark = 1u << 23, kBulge = 1u << 24,
  kSpout = 1u << 25,
};
// clang-format on

struct FishShape {
  // Design units, before shapeFor varies and rescales them. height is the full depth of the body;
  // drawFishBody halves it into halfH.
  double len = 20, height = 10.5;
  // peak places the deepest point: half() is greatest where t^peak is 0.5, so 1.0 gives mid-body,
  // 1.35 about 0.60 and 2.0 about 0.71, nearer the nose. blunt is the power put on the sine; a
  // smaller value fills out the ends. Where the sine is 0.5, blunt 0.8 leaves 57% of the full
  // depth and 0.45 leaves 73%.
  double peak = 1.35, blunt = 0.8;
  // Factors on the half depth above and below the centre line, so that back and belly can differ.
  double topK = 1, botK = 1;
  Tail tail = Tail::Fork;
  double tailLen = 7, tailW = 5.5;
  Dorsal dorsal = Dorsal::Low;
  double dorsalH = 3;
  Belly belly = Belly::Small;
  // How far the centre line swings up and down, in units; 0 keeps the body straight.
  double wave = 0;
};

struct Family {
  // key is tested by carries, and the first entry of kFamilies that matches wins. shape is read
  // for the Fish and Eel kinds; the table gives the others kNone, whose values are not used.
  std::string_view key;
  Kind kind;
  FishShape shape;
  uint32_t parts;
  Pattern pattern;
};

constexpr FishShape shapeOf(double len, double height, double peak, double blunt, Tail tail, double tailLen,
                            double tailW, Dorsal dorsal, double dorsalH, Belly belly, double topK = 1, double botK = 1,
                            double wave = 0) {
  // The arguments do not follow the field order: topK, botK and wave come last so that plain
  // shapes can leave them at their defaults. Neighbouring arguments are often doubles, so two
  // swapped by mistake still compile.
  FishShape s;
  s.len = len;
  s.height = height;
  s.peak = peak;
  s.blunt = blunt;
  s.tail = tail;
  s.tailLen = tailLen;
  s.tailW = tailW;
  s.dorsal = dorsal;
  s.dorsalH = dorsalH;
  s.belly = belly;
  s.topK = topK;
  s.botK = botK;
  s.wave = wave;
  return s;
}

// clang-format off
constexpr FishShape kPlain = shapeOf(20, 10.5, 1.35, 0.8, Tail::Fork, 7, 5.5, Dorsal::Low, 3, Belly::Small);
constexpr FishShape kSlim = shapeOf(21, 7.5, 1.3, 0.9, Tail::Fork, 6.5, 4.5, Dorsal::Low, 2.5, Belly::Small);
// topK 1.15 with botK 0.9 raises the back and flattens the belly: of a half depth of 7, about 8
// units go above the centre line and 6.3 below.
constexpr FishShape kDeep = shapeOf(18, 14, 1.3, 0.65, Tail::Fork, 6, 6, Dorsal::Spiny, 3.5, Belly::Small, 1.15, 0.9);
constexpr FishShape kPerch =
    shapeOf(19, 12.5, 1.25, 0.7, Tail::Square, 6, 5.5, Dorsal::Spiny, 4, Belly::Small, 1.2, 0.85);
constexpr FishShape kRoundF = shapeOf(15, 14, 1.0, 0.55, Tail::Fan, 6.5, 6, Dorsal::Low, 3, Belly::Small);
constexpr FishShape kDisc = shapeOf(16, 17, 1.0, 0.45, Tail::Fan, 5, 5, Dorsal::Long, 2.5, Belly::Long);
constexpr FishShape kTall = shapeOf(14, 15, 1.1, 0.55, Tail::Fan, 6, 5, Dorsal::Sail, 7, Belly::Trailing);
constexpr FishShape kLong = shapeOf(25, 7, 1.4, 0.9, Tail::Fork, 5, 4, Dorsal::Long, 2, Belly::Long);
constexpr FishShape kCat = shapeOf(23, 8.5, 1.6, 0.55, Tail::Round, 5.5, 4, Dorsal::Low, 3, Belly::Long, 0.9, 0.7);
constexpr FishShape kSwallow = shapeOf(17, 10, 1.3, 0.75, Tail::Swallow, 9, 7, Dorsal::Low, 3, Belly::Small);
constexpr FishShape kVeil = shapeOf(15, 10, 1.25, 0.75, Tail::Veil, 11, 7, Dorsal::Tall, 5, Belly::Trailing);
constexpr FishShape kTetra = shapeOf(18, 8, 1.3, 0.85, Tail::Fork, 6, 4.5, Dorsal::Low, 3, Belly::Long);
constexpr FishShape kTrout = shapeOf(22, 8.5, 1.35, 0.85, Tail::Square, 6, 5, Dorsal::Low, 3, Belly::Small);
// The wave of the centre line gives the eel its curve. With Tail::Point no tail is drawn and
// tailLen is left out of the length sums, as the body already narrows to a point.
constexpr FishShape kEelS = shapeOf(28, 4.4, 1.1, 0.4, Tail::Point, 2, 2, Dorsal::Long, 0.9, Belly::None, 1, 1, 3.2);
constexpr FishShape kShark = shapeOf(23, 8.5, 1.5, 0.9, Tail::Lunate, 7, 7, Dorsal::Shark, 6, Belly::Small);
constexpr FishShape kWhale = shapeOf(23, 12, 1.7, 0.55, Tail::Fluke, 7, 5, Dorsal::None, 0, Belly::None, 1, 0.9);
constexpr FishShape kPuffer = shapeOf(15, 15, 1.0, 0.5, Tail::Fan, 5, 4, Dorsal::Low, 2, Belly::Small);
constexpr FishShape kBox = shapeOf(16, 13, 1.0, 0.25, Tail::Fan, 5, 4, Dorsal::Low, 2, Belly::Small);
constexpr FishShape kTrigger = shapeOf(17, 14, 1.15, 0.8, Tail::Lunate, 6, 5, Dorsal::Tall, 5, Belly::Trailing);
// peak 2.0 puts the deepest point at about 0.71 of the length, which moves the bulk toward the
// head.
constexpr FishShape kAngler = shapeOf(17, 13, 2.0, 0.5, Tail::Round, 5, 4.5, Dorsal::Low, 2, Belly::Small, 1.1, 1);
constexpr FishShape kDragon = shapeOf(26, 6.5, 1.6, 0.8, Tail::Fan, 4, 3.5, Dorsal::Long, 2, Belly::Long);
constexpr FishShape kHatchet = shapeOf(14, 14, 1.6, 0.6, Tail::Fork, 5, 3.5, Dorsal::Low, 2, Belly::None, 0.4, 1.6);
constexpr FishShape kSturgeon = shapeOf(26, 7, 1.3, 1.1, Tail::Fork, 6, 5, Dorsal::Low, 2.5, Belly::Small);
constexpr FishShape kGuppy = shapeOf(13, 7, 1.3, 0.85, Tail::Fan, 10, 7, Dorsal::Tall, 4, Belly::Small);
constexpr FishShape kSmall = shapeOf(15, 7, 1.3, 0.85, Tail::Fork, 5, 4, Dorsal::Low, 2.5, Belly::Small);
constexpr FishShape kMoon = shapeOf(16, 16, 1.05, 0.55, Tail::Lunate, 5, 5, Dorsal::Tall, 4, Belly::Small);
// A filler for table entries whose kind does not draw a FishShape.
constexpr FishShape kNone = kPlain;
// clang-format on

// clang-format off
constexpr Family kFamilies[] = {
    // whole-id keys first
    {"sea_angel", Kind::SeaAngel, kNone, 0, Pattern::None},
    {"eel_garden", Kind::GardenEel, kNone, 0, Pattern::Spots},
    {"flying_fish", Kind::Fish, kSlim, kWings, Pattern::None},
    {"star_spirit", Kind::StarSpirit, kNone, kSparks, Pattern::None},
    {"black_moor", Kind::Fish, kRoundF, kBulge, Pattern::None},
    {"sovereign_of_tides", Kind::Fish, kTall, kCrown | kLongFins, Pattern::Wavy},
    {"throne_of_winter", Kind::Fish, kDeep, kCrown | kSpikes, Pattern::Scales},
    {"absolute_zero", Kind::Wraith, kNone, kSparks, Pattern::None},
    {"lake_guardian", Kind::Fish, kSturgeon, kCrown | kScutes | kWhiskers, Pattern::Scales},
    {"golden_creature", Kind::Fish, kRoundF, kCrown | kSparks, Pattern::Scales},
    {"dead_fish", Kind::Fish, kPlain, 0, Pattern::None},
    {"lance_tetra", Kind::Fish, kTetra, kSnout, Pattern::HStripe},
    // creatures and things
    {"jellyfish", Kind::Jelly, kNone, 0, Pattern::None},
    {"jelly", Kind::Jelly, kNone, kLights, Pattern::None},
    {"octobot", Kind::Octopus, kNone, 0, Pattern::None},
    {"octopus", Kind::Octopus, kNone, 0, Pattern::Spots},
    {"squid", Kind::Octopus, kNone, kLongFins, Pattern::None},
    {"crayfish", Kind::Lobster, kNone, 0, Pattern::None},
    {"lobster", Kind::Lobster, kNone, kHorns, Pattern::None},
    {"shrimp", Kind::Lobster, kNone, kLongFins, Pattern::VStripes},
    {"prawn", Kind::Lobster, kNone, kLongFins, Pattern::None},
    {"krill", Kind::Lobster, kNone, kLongFins, Pattern::None},
    {"crab_vampire", Kind::Crab, kNone, kFangs, Pattern::None},
    {"crab_lava", Kind::Crab, kNone, kLights, Pattern::None},
    {"crab_yeti", Kind::Crab, kNone, kScutes, Pattern::None},
    {"crab", Kind::Crab, kNone, 0, Pattern::None},
    {"trilobite", Kind::Trilobite, kNone, 0, Pattern::None},
    {"ammonite", Kind::Ammonite, kNone, 0, Pattern::None},
    {"oyster", Kind::Oyster, kNone, 0, Pattern::None},
    {"snail", Kind::Snail, kNone, 0, Pattern::None},
    {"slug", Kind::Slug, kNone, 0, Pattern::Spots},
    {"turtle", Kind::Turtle, kNone, 0, Pattern::None},
    {"axolotl", Kind::Axolotl, kNone, kGills, Pattern::None},
    {"plankton", Kind::Plankton, kNone, 0, Pattern::None},
    {"tube", Kind::TubeWorm, kNone, 0, Pattern::None},
    {"bobbit", Kind::Worm, kNone, kFangs, Pattern::VStripes},
    {"worm", Kind::Worm, kNone, 0, Pattern::VStripes},
    {"spine", Kind::Eel, kEelS, kSpikes, Pattern::None},
    {"blobfish", Kind::Blob, kNone, kSnout, Pattern::None},
    {"blob", Kind::Blob, kNone, 0, Pattern::None},
    {"orb", Kind::Orb, kNone, 0, Pattern::None},
    {"eye", Kind::Eye, kNone, 0, Pattern::None},
    {"fragment", Kind::Shard, kNone, kSparks, Pattern::None},
    {"shard", Kind::Shard, kNone, 0, Pattern::None},
    {"cluster", Kind::Cluster, kNone, 0, Pattern::None},
    {"debris", Kind::Debris, kNone, 0, Pattern::None},
    {"wisp", Kind::Wisp, kNone, 0, Pattern::None},
    {"crescent", Kind::Crescent, kNone, 0, Pattern::None},
    {"butterfly", Kind::Butterfly, kNone, 0, Pattern::None},
    {"pixie", Kind::Pixie, kNone, kSparks, Pattern::None},
    {"wraith", Kind::Wraith, kNone, 0, Pattern::None},
    {"phantom", Kind::Wraith, kNone, kSparks, Pattern::None},
    {"seraph", Kind::Fish, kTall, kWings | kHalo, Pattern::None},
    {"gear", Kind::Gear, kNone, 0, Pattern::None},
    {"anchor", Kind::Anchor, kNone, 0, Pattern::None},
    {"compass", Kind::Compass, kNone, 0, Pattern::None},
    {"sea_watch", Kind::Compass, kNone, kCrown, Pattern::None},
    {"charge", Kind::Charge, kNone, 0, Pattern::None},
    {"drill", Kind::Torpedo, kNone, kSnout, Pattern::None},
    {"torpedo", Kind::Torpedo, kNone, 0, Pattern::None},
    {"sub", Kind::Sub, kNone, 0, Pattern::None},
    {"drone", Kind::Drone, kNone, 0, Pattern::None},
    {"pipe", Kind::Pipe, kNone, 0, Pattern::None},
    {"piston", Kind::Piston, kNone, 0, Pattern::None},
    {"cross", Kind::Cross, kNone, 0, Pattern::None},
    {"shell", Kind::Nautilus, kNone, 0, Pattern::None},
    // fish
    {"ray", Kind::Ray, kNone, 0, Pattern::Spots},
    {"hammerhead", Kind::Fish, kShark, kHammer, Pattern::None},
    {"shark", Kind::Fish, kShark, 0, Pattern::None},
    {"whale", Kind::Fish, kWhale, kSpout, Pattern::None},
    {"moray", Kind::Eel, kEelS, kBigJaw, Pattern::Spots},
    {"gulper", Kind::Eel, kEelS, kBigJaw, Pattern::None},
    {"eel", Kind::Eel, kEelS, 0, Pattern::None},
    {"serpent", Kind::Eel, kEelS, kHorns | kLongFins, Pattern::Scales},
    {"leviathan", Kind::Eel, kEelS, kHorns | kFangs, Pattern::Scales},
    {"loach", Kind::Fish, kLong, kWhiskers, Pattern::Spots},
    {"angler", Kind::Fish, kAngler, kLure | kFangs | kBigJaw, Pattern::Speckle},
    {"lantern", Kind::Fish, kAngler, kLure | kFangs | kBigJaw, Pattern::Speckle},
    {"lanternfish", Kind::Fish, kSlim, kLights | kBigEye, Pattern::None},
    {"dragonfish", Kind::Fish, kDragon, kLure | kFangs | kLights, Pattern::None},
    {"viperfish", Kind::Fish, kDragon, kFangs | kLights | kBigJaw, Pattern::None},
    {"viper", Kind::Fish, kDragon, kFangs | kBigJaw, Pattern::None},
    {"hatchetfish", Kind::Fish, kHatchet, kBigEye | kLights, Pattern::None},
    {"catfish", Kind::Fish, kCat, kWhiskers, Pattern::None},
    {"bullhead", Kind::Fish, kCat, kWhiskers, Pattern::Speckle},
    {"sturgeon", Kind::Fish, kSturgeon, kScutes | kWhiskers | kSnout, Pattern::None},
    {"puffer", Kind::Fish, kPuffer, kSpikes, Pattern::Spots},
    {"boxfish", Kind::Fish, kBox, 0, Pattern::Spots},
    {"cowfish", Kind::Fish, kBox, kHorns, Pattern::Spots},
    {"triggerfish", Kind::Fish, kTrigger, 0, Pattern::Saddle},
    {"lionfish", Kind::Fish, kDeep, kSpikes | kLongFins, Pattern::VStripes},
    {"clownfish", Kind::Fish, kPerch, 0, Pattern::Bands},
    {"mandarin", Kind::Fish, kPerch, kLongFins, Pattern::Wavy},
    {"betta", Kind::Fish, kVeil, kLongFins, Pattern::Scales},
    {"veiltail", Kind::Fish, kVeil, kLongFins, Pattern::None},
    {"veilfin", Kind::Fish, kVeil, kLongFins, Pattern::None},
    {"swallowtail", Kind::Fish, kSwallow, 0, Pattern::HStripe},
    {"discus", Kind::Fish, kDisc, 0, Pattern::Wavy},
    {"angelfish", Kind::Fish, kTall, kLongFins, Pattern::VStripes},
    {"angel", Kind::Fish, kTall, kLongFins, Pattern::None},
    {"moonfish", Kind::Fish, kMoon, 0, Pattern::Spots},
    {"sunfish", Kind::Fish, kRoundF, 0, Pattern::Spots},
    {"tang", Kind::Fish, kDisc, kSpikes, Pattern::TwoTone},
    {"goldfish", Kind::Fish, kRoundF, kLongFins, Pattern::None},
    {"koi", Kind::Fish, kTrout, kWhiskers, Pattern::Patches},
    {"carp", Kind::Fish, kPlain, kWhiskers, Pattern::Scales},
    {"guppy", Kind::Fish, kGuppy, 0, Pattern::Speckle},
    {"tetra", Kind::Fish, kTetra, 0, Pattern::HStripe},
    {"rasbora", Kind::Fish, kTetra, 0, Pattern::TwoTone},
    {"wrasse", Kind::Fish, kSlim, 0, Pattern::HStripe},
    {"gramma", Kind::Fish, kPlain, 0, Pattern::TwoTone},
    {"damselfish", Kind::Fish, kDeep, 0, Pattern::TwoTone},
    {"dottyback", Kind::Fish, kSlim, 0, Pattern::Speckle},
    {"cichlid", Kind::Fish, kPerch, 0, Pattern::VStripes},
    {"perch", Kind::Fish, kPerch, 0, Pattern::VStripes},
    {"bass", Kind::Fish, kPerch, kBigJaw, Pattern::HStripe},
    {"snapper", Kind::Fish, kDeep, kBigJaw, Pattern::None},
    {"rockfish", Kind::Fish, kDeep, kSpikes | kBigEye, Pattern::Speckle},
    {"stickleback", Kind::Fish, kSmall, kSpikes, Pattern::None},
    {"grayling", Kind::Fish, kTrout, 0, Pattern::Speckle},
    {"trout", Kind::Fish, kTrout, 0, Pattern::Spots},
    {"char", Kind::Fish, kTrout, 0, Pattern::Spots},
    {"huchen", Kind::Fish, kLong, kBigJaw, Pattern::Speckle},
    {"whitefish", Kind::Fish, kTrout, 0, Pattern::Scales},
    {"gudgeon", Kind::Fish, kSlim, kWhiskers, Pattern::Spots},
    {"pike", Kind::Fish, kLong, kSnout | kBigJaw, Pattern::Spots},
    {"piran", Kind::Fish, kDeep, kFangs | kBigJaw, Pattern::Speckle},
    {"hunter", Kind::Fish, kLong, kFangs, Pattern::HStripe},
    {"oracle", Kind::Fish, kTall, kBigEye | kRunes, Pattern::None},
    {"hexfin", Kind::Fish, kDeep, kRunes, Pattern::None},
    {"runelet", Kind::Fish, kSmall, kRunes, Pattern::None},
    {"pupfish", Kind::Fish, kSmall, 0, Pattern::Bands},
    {"longfin", Kind::Fish, kShark, kLongFins, Pattern::None},
    {"lance", Kind::Fish, kTetra, kSnout, Pattern::HStripe},
    {"bishop", Kind::Fish, kDeep, kMitre, Pattern::None},
    {"watcher", Kind::Fish, kRoundF, kBigEye | kBulge, Pattern::Speckle},
    {"mushroom", Kind::Fish, kRoundF, kCap, Pattern::Spots},
    {"minnow", Kind::Fish, kSmall, 0, Pattern::HStripe},
    {"sprat", Kind::Fish, kSmall, 0, Pattern::Scales},
    {"fry", Kind::Fish, kSmall, kBigEye, Pattern::None},
    {"niblet", Kind::Fish, kSmall, kBigEye, Pattern::Spots},
    {"shiner", Kind::Fish, kSlim, 0, Pattern::Scales},
    {"darter", Kind::Fish, kSlim, 0, Pattern::Saddle},
    {"runner", Kind::Fish, kSlim, 0, Pattern::HStripe},
    {"skimmer", Kind::Fish, kSlim, kLongFins, Pattern::None},
    {"drifter", Kind::Fish, kVeil, 0, Pattern::None},
    {"driftling", Kind::Fish, kGuppy, 0, Pattern::None},
    {"flicker", Kind::Fish, kTetra, kSparks, Pattern::HStripe},
    {"swimmer", Kind::Fish, kPlain, kCap, Pattern::Spots},
    {"sproutfish", Kind::Fish, kSmall, kLeafFins, Pattern::None},
    {"star", Kind::Star, kNone, 0, Pattern::Spots},
    {"comet", Kind::Comet, kNone, 0, Pattern::None},
    {"moon", Kind::Fish, kMoon, kCrescentMark, Pattern::None},
    {"leaf", Kind::Leaf, kNone, 0, Pattern::None},
};
// clang-format on

// The row or group's family when no noun of the id is in the table.
Family defaultFamily(std::string_view group, uint32_t h) {
  static constexpr FishShape kCommonShapes[] = {kPlain, kSlim, kDeep, kTrout, kRoundF, kSmall};
  static constexpr Pattern kCommonPatterns[] = {Pattern::None,  Pattern::Scales,  Pattern::HStripe,
                                                Pattern::Spots, Pattern::Speckle, Pattern::VStripes};
  // The shape uses the hash modulo 6 and the pattern the hash shifted by four bits, so two ids
  // with the same shape can still differ in pattern. A hash of 37 gives 37 % 6 = 1, kSlim, and (37
  // >> 4) % 6 = 2, HStripe.
  Family f{"", Kind::Fish, kCommonShapes[h % 6], 0, kCommonPatterns[(h >> 4) % 6]};
  if (group == "row_5_ocean") {
    static constexpr FishShape kOcean[] = {kShark, kSlim, kTrout, kDeep, kRoundF};
    f.shape = kOcean[h % 5];
    // kShark lends its body here but not its tall fin. f.shape is a copy, so the constexpr table
    // is not touched. The pattern chosen above stays: a hash of 37 in the ocean row gives index 2,
    // kTrout, with a Lunate tail and still HStripe.
    f.shape.dorsal = f.shape.dorsal == Dorsal::Shark ? Dorsal::Low : f.shape.dorsal;
    f.shape.tail = Tail::Lunate;
  }
  return f;
}

// ---- the look: colours and modifiers -----------------------------------------------------------

// The parts table: words of an id that add parts to whatever body its noun chose.
struct PartWord {
  // Tested by carries, so an entry of four letters or more also fires at the start or end of a
  // longer word: "moon" marks a "moonfish" too. Every matching entry counts and adds its bits.
  std::string_view word;
  uint32_t parts;
};
// clang-format off
constexpr PartWord kPartWords[] = {
    {"spiky", kSpikes}, {"longfin", kLongFins}, {"energized", kSparks}, {"fairy", kSparks}, {"golden", kSparks},
    {"spark", kSparks}, {"firefly", kSparks | kLights}, {"royal", kCrown}, {"crown", kCrown},
    {"crowned", kCrown}, {"crownwake", kCrown}, {"crownfrost", kCrown}, {"crownshadow", kCrown}, {"runic", kRunes},
    {"rune", kRunes}, {"sigil", kRunes}, {"runeshade", kRunes}, {"hex", kRunes}, {"spellwake", kRunes},
    {"lantern", kLights}, {"deep", kLights}, {"comet", kTrail}, {"moon", kCrescentMark}, {"mooncap", kCrescentMark},
    {"moonfoam", kCrescentMark}, {"branch", kBranch}, {"bark", kBranch}, {"root", kBranch}, {"twigtail", kBranch},
    {"leaf", kLeafFins}, {"fernfin", kLeafFins}, {"sprout", kLeafFins}, {"ivycrest", kLeafFins},
    {"whisperleaf", kLeafFins}, {"spore", kCap}, {"mycelion", kCap}, {"mushroom", kCap}, {"fang", kFangs},
    {"icefang", kFangs}, {"ripjaw", kFangs}, {"thistlejaw", kFangs}, {"watcher", kBigEye}, {"vigil", kBigEye},
};
// clang-format on

struct PatternWord {
  std::string_view word;
  Pattern pattern;
};
// A match replaces the family's pattern instead of adding to it. If an id held several of these
// words, the last one listed here would win.
constexpr PatternWord kPatternWords[] = {
    {"spotted", Pattern::Spots}, {"striped", Pattern::VStripes}, {"calico", Pattern::Patches}};

struct Look {
  // Five shades each, made by rampOf, with index 0 the darkest and 4 the palest. Drawing code
  // indexes up to [4], so a shorter ramp must not be put here.
  Ramp body, fin, belly, accent;
  // base is the species colour as found, before the ghost, dead or abyssal changes; the skeleton
  // mixes its bone colour from it. accentBase is the colour the accent ramp was built from.
  Rgba base{}, accentBase{};
  // ink draws the outline, pupils and dark marks. For a ghost it is the darkest body shade instead
  // of the palette's ink.
  Rgba ink{}, eyeWhite{}, glow{};
  // True when the id names a second colour. finRampOf then paints a fish's fins in the accent
  // itself and not in the blended fin ramp.
  bool hasAccent = false;
  bool ghost = false, skeleton = false, mech = false, cosmic = false, abyssal = false, dead = false, albino = false,
       icy = false;
  uint32_t parts = 0;
  Pattern pattern = Pattern::None;
  // The hash of the id, from which the per-id variations are drawn. It makes a picture repeatable,
  // so changing textHash would reshuffle them all.
  uint32_t seed = 0;
  int rank = 0;  // 0 ordinary, 1 rare, 2 epic, 3 legendary: how much the picture shines
};

const Family& familyOf(std::string_view id, const std::vector<std::string_view>& words, bool& found) {
  // The first matching entry wins, so the order of kFamilies is part of its meaning: "crab_lava"
  // has to stand before "crab", "angelfish" before "angel", and "star" near the end so that a word
  // like "starfrost" does not win over the noun "eel" beside it. Put a new key ahead of any entry
  // that would also match its ids.
  for (const Family& f : kFamilies)
    if (carries(id, words, f.key)) {
      found = true;
      return f;
    }
  found = false;
  // Static because a reference to it is returned. drawSpecies sees found == false and takes
  // defaultFamily instead.
  static const Family kFallback{"", Kind::Fish, kPlain, 0, Pattern::None};
  return kFallback;
}

// ---- the fish body -----------------------------------------------------------------------------

struct BodyFrame {
  // A body in its own coordinate: t runs from 0 at the tail to 1 at the nose and x grows with it,
  // so fish face right. Fins, eyes and marks are placed through these functions, which keeps them
  // on the body however its proportions vary.
  double x0, len, cy, halfH, peak, blunt, topK, botK, wave;
  // The swing follows a sine of 1.7 cycles along the body and shrinks to 65% of its size at the
  // nose, so the head lies calmer than the tail. With wave 0 this is cy everywhere.
  double centre(double t) const { return cy + wave * std::sin(t * 2 * kFishPi * 1.7 + 0.4) * (1 - 0.35 * t); }
  double half(double t) const {
    // Zero at and beyond both ends; the pixel loop in drawFishBody skips such places before it
    // divides by the depth.
    if (t <= 0 || t >= 1) return 0;
    const double s = std::sin(kFishPi * std::pow(t, peak));
    // max removes a tiny negative sine near the nose: a negative base raised to a fractional power
    // would give NaN.
    return halfH * std::pow(std::max(0.0, s), blunt);
  }
  // y grows downward, so the back is the smaller value.
  double top(double t) const { return centre(t) - half(t) * topK; }
  double bottom(double t) const { return centre(t) + half(t) * botK; }
  double x(double t) const { return x0 + t * len; }
};

// A second colour named in the id goes onto the fins at full strength; otherwise they get the ramp
// lookOf blended for them.
Ramp finRampOf(const Look& look) { return look.hasAccent ? look.accent : look.fin; }

void drawTail(FishPen& pen, const BodyFrame& b, const FishShape& s, const Ramp& fin, const Look& look) {
  // The root starts 1.2 units inside the body, which is painted later and hides the join.
  // centre(0.04) keeps the tail on the line of a wavy body. The outlines below run from the upper
  // root around the tips to the lower root. L and W scale them, so a tip at x - L * 1.1 reaches
  // past the nominal length.
  const double x = b.x0 + 1.2, cy = b.centre(0.04), L = s.tailLen, W = s.tailW;
  FishPoints pts;
  switch (s.tail) {
    case Tail::Fork:
      pts = {{x, cy - 1.5}, {x - L, cy - W}, {x - L * 0.6, cy}, {x - L, cy + W}, {x, cy + 1.5}};
      break;
    case Tail::Square:
      pts = {{x, cy - 1.5}, {x - L, cy - W}, {x - L * 0.9, cy}, {x - L, cy + W}, {x, cy + 1.5}};
      break;
    case Tail::Lunate:
      pts = {{x, cy - 1},        {x - L * 0.6, cy - W * 0.7}, {x - L, cy - W * 1.15},
             {x - L * 0.55, cy}, {x - L, cy + W * 1.15},      {x - L * 0.6, cy + W * 0.7},
             {x, cy + 1}};
      break;
    case Tail::Swallow:
      pts = {{x, cy - 1.5},      {x - L * 1.1, cy - W * 1.2},   {x - L * 0.45, cy - W * 0.15},
             {x - L * 0.35, cy}, {x - L * 0.45, cy + W * 0.15}, {x - L * 1.1, cy + W * 1.2},
             {x, cy + 1.5}};
      break;
    case Tail::Round:
      // Drawn at once as an ellipse; pts stays empty, so the polygon step after the switch is
      // skipped.
      pen.ellipse(x - L * 0.45, cy, L * 0.6, W * 0.8, fin[2]);
      break;
    case Tail::Fan:
      pts = {{x, cy - 1},        {x - L * 0.8, cy - W}, {x - L, cy - W * 0.5},
             {x - L * 1.05, cy}, {x - L, cy + W * 0.5}, {x - L * 0.8, cy + W},
             {x, cy + 1}};
      break;
    case Tail::Veil:
      pts = {{x, cy - 1.5},
             {x - L * 0.55, cy - W},
             {x - L, cy - W * 0.6},
             {x - L * 1.05, cy + W * 0.3},
             {x - L * 0.85, cy + W * 1.1},
             {x - L * 0.45, cy + W * 1.35},
             {x - L * 0.15, cy + W * 0.7},
             {x, cy + 1.5}};
      break;
    case Tail::Fluke:
      pts = {{x, cy - 1},
             {x - L * 0.55, cy - W * 0.45},
             {x - L * 0.95, cy - W * 1.25},
             {x - L * 1.05, cy - W * 0.7},
             {x - L * 0.8, cy - W * 0.1},
             {x - L * 1.05, cy + W * 0.4},
             {x - L * 0.55, cy + W * 0.2},
             {x, cy + 1.5}};
      break;
    case Tail::Point:
      break;
  }
  if (!pts.empty()) pen.shadedPoly(pts, fin, 0.05);
  // Fin rays, from the root outward.
  if (pen.size() >= 32 && s.tail != Tail::Point && s.tail != Tail::Fluke && !look.mech) {
    // Three rays spread from 0.8 units apart at the root to 0.55 W apart near the tip: with W 5.5
    // the outer ones end about 3 units above and below the middle.
    for (int i = -1; i <= 1; ++i) pen.line(x - 1, cy + i * 0.8, x - L * 0.75, cy + i * W * 0.55, fin[1]);
  }
}

void drawFins(FishPen& pen, const BodyFrame& b, const FishShape& s, const Ramp& fin, const Look& look) {
  const bool longFins = (look.parts & kLongFins) != 0;
  // Long fins stretch the dorsal fin by 35%: a dorsalH of 4 becomes 5.4.
  const double D = s.dorsalH * (longFins ? 1.35 : 1.0);
  // Fin bases sit 0.8 units inside the back. drawFishBody paints the body afterwards, so the base
  // is covered and no gap shows between fin and back.
  auto topAt = [&](double t) { return std::pair{b.x(t), b.top(t) + 0.8}; };
  FishPoints d;
  switch (s.dorsal) {
    case Dorsal::None:
      break;
    case Dorsal::Low: {
      const auto [ax, ay] = topAt(0.35);
      const auto [bx, by] = topAt(0.62);
      // A triangle whose tip stands D above the higher of its two base points and 35% of the way
      // from the rear one, so it leans toward the tail.
      d = {{ax, ay}, {ax + (bx - ax) * 0.35, std::min(ay, by) - D}, {bx, by}};
      break;
    }
    case Dorsal::Spiny: {
      // A saw edge: seven base points on the back with a spine tip midway between neighbours. The
      // first four tips have full height and the last two, nearer the head, 70% of it; 0.4 is
      // added to both.
      for (int i = 0; i <= 6; ++i) {
        const double t = 0.3 + i * 0.07;
        const auto [x, y] = topAt(t);
        d.push_back({x, y});
        if (i < 6) d.push_back({x + b.len * 0.035, y - D * (i < 4 ? 1.0 : 0.7) - 0.4});
      }
      break;
    }
    case Dorsal::Tall:
    case Dorsal::Sail: {
      const auto [ax, ay] = topAt(0.3);
      const auto [bx, by] = topAt(0.72);
      // The tip is at t = 0.1, behind the rear base point at 0.3, which sweeps the fin back toward
      // the tail.
      d = {{ax, ay}, {b.x(0.1), std::min(ay, by) - D}, {bx, by}};
      break;
    }
    case Dorsal::Long: {
      // A closed band from t = 0.08 to 0.80: forward along the raised edge, then back along a line
      // just inside the body. The first and last points of the upper edge are not raised, so the
      // fin rises and falls at its ends.
      for (int i = 0; i <= 8; ++i)
        d.push_back({b.x(0.08 + i * 0.09), b.top(0.08 + i * 0.09) + 0.6 - (i > 0 && i < 8 ? D : 0)});
      for (int i = 8; i >= 0; --i) d.push_back({b.x(0.08 + i * 0.09), b.top(0.08 + i * 0.09) + 1});
      break;
    }
    case Dorsal::Shark: {
      const auto [ax, ay] = topAt(0.42);
      const auto [bx, by] = topAt(0.66);
      // The tip lies a tenth of the base from its rear end, giving a steep trailing edge and a
      // long slope toward the head.
      d = {{ax, ay}, {ax + (bx - ax) * 0.1, ay - D}, {bx, by}};
      break;
    }
  }
  if (!d.empty()) pen.shadedPoly(d, fin, 0.1);
  // The belly's fins.
  auto botAt = [&](double t) { return std::pair{b.x(t), b.bottom(t) - 0.8}; };
  FishPoints a;
  switch (s.belly) {
    case Belly::None:
      break;
    case Belly::Small: {
      const auto [px, py] = botAt(0.6);
      a = {{px, py}, {px - 3, py + 3}, {px - 3.5, py}};
      // Two fins come from one point list: the front one is painted here, then a is refilled with
      // the rear one, which the shared call after the switch paints.
      pen.shadedPoly(a, fin, -0.05);
      const auto [qx, qy] = botAt(0.28);
      a = {{qx + 1, qy}, {qx - 2.5, qy + 2.5 * (longFins ? 1.6 : 1)}, {qx - 3, qy}};
      break;
    }
    case Belly::Long:
      // The same kind of closed band as the long dorsal fin. It reaches 1.6 units below the belly
      // line: 2.2 less the 0.6 by which it is tucked in.
      for (int i = 0; i <= 6; ++i)
        a.push_back({b.x(0.1 + i * 0.09), b.bottom(0.1 + i * 0.09) - 0.6 + (i > 0 && i < 6 ? 2.2 : 0)});
      for (int i = 6; i >= 0; --i) a.push_back({b.x(0.1 + i * 0.09), b.bottom(0.1 + i * 0.09) - 1});
      break;
    case Belly::Trailing: {
      const auto [ax, ay] = botAt(0.3);
      const auto [bx, by] = botAt(0.66);
      // The streamer takes its length from the dorsal fin, so the two match: a dorsalH of 7 gives
      // 6.65 units, or 8.75 with long fins.
      const double T = s.dorsalH * (longFins ? 1.25 : 0.95);
      a = {{bx, by}, {b.x(0.12), std::max(ay, by) + T}, {ax, ay}};
      break;
    }
  }
  if (!a.empty()) pen.shadedPoly(a, fin, -0.05);
}

// Colour of a body pixel by its place: t along the body (0 tail, 1 nose), v across (-1 back,
// 1 belly).
Rgba bodyPixel(const Look& look, double t, double v, int x, int y, double unit) {
  // Treats the body as a cylinder: nz is how far the surface faces the viewer, 1 on the middle
  // line and 0 at the edges.
  const double nz = std::sqrt(std::max(0.0, 1 - v * v));
  // Light falls from above and slightly from the tail. At t = 0.5 the back edge (v = -1) gets
  // 0.80, the middle 0.70 and the belly edge 0.10, before the belly's extra 0.1.
  double lit = 0.5 + 0.5 * (-0.7 * v + 0.5 * nz - 0.2 * (t - 0.5)) - 0.05;
  const Ramp* ramp = &look.body;
  // The lower part switches to the belly ramp. A pattern below may still replace that ramp with
  // the accent, but the extra light stays in effect.
  if (v > 0.4 && !look.mech) {
    ramp = &look.belly;
    lit += 0.1;
  }
  // Dividing by the pixels per unit keeps the cells of spots and scales at one size in design
  // units, so they take up the same share of a small and a large icon.
  const double ux = x / unit, uy = y / unit;
  switch (look.pattern) {
    case Pattern::None:
      break;
    case Pattern::VStripes: {
      // 5.2 periods along the body, the first 32% of each in the accent. The seed shifts the phase
      // by 0 to 0.6. With no shift t = 0.2 gives 1.04, fraction 0.04, a stripe; t = 0.3 gives
      // 1.56, fraction 0.56, plain body. The limits on t and v leave the tail root, the face and
      // the lowest belly clear.
      const double f = t * 5.2 + (look.seed % 7) * 0.1;
      if (f - std::floor(f) < 0.32 && t > 0.12 && t < 0.82 && v < 0.7) ramp = &look.accent;
      break;
    }
    case Pattern::HStripe:
      // A band from v = -0.25 to 0.15, so it lies a little above the middle line. It stops short
      // of the tail root and the face.
      if (std::abs(v + 0.05) < 0.2 && t > 0.1 && t < 0.85) {
        ramp = &look.accent;
        lit += 0.15;
      }
      break;
    case Pattern::Spots:
      // The body is cut into cells of 2.6 units; a cell whose hash is below 0.3 holds a spot, a
      // square of 1.6 units in its corner. The hash sees the cell's number and not the pixel, so a
      // whole spot is on or off together.
      if (hash01(static_cast<int>(ux / 2.6), static_cast<int>(uy / 2.6), look.seed) < 0.3 && std::fmod(ux, 2.6) < 1.6 &&
          std::fmod(uy, 2.6) < 1.6 && t < 0.8)
        ramp = &look.accent, lit -= 0.1;
      break;
    case Pattern::Patches:
      if (valueNoise(ux, uy, 5, look.seed) > 0.58) ramp = &look.accent;
      break;
    case Pattern::Bands: {
      // Three bands, white within 0.06 of their centre and edged with ink out to 0.09. These
      // return at once, so neither the light nor the cosmic and mechanical touches below reach
      // them.
      for (double c : {0.3, 0.58, 0.82})
        if (std::abs(t - c) < 0.06)
          return look.eyeWhite;
        else if (std::abs(t - c) < 0.09)
          return look.ink;
      break;
    }
    case Pattern::Scales: {
      // Rows are 2 units high and every other one is shifted by 1.5, half the 3-unit spacing, so
      // the dark marks sit like bricks in a wall.
      const double sx = std::fmod(ux + (static_cast<int>(uy / 2) % 2) * 1.5, 3.0), sy = std::fmod(uy, 2.0);
      if (sx < 1.0 && sy < 1.0 && t < 0.78) lit -= 0.22;
      break;
    }
    case Pattern::Wavy:
      // v * 5 tilts the waves across the body; the threshold of 0.55 keeps the accent lines
      // narrower than the gaps between them.
      if (std::sin(t * 22 + v * 5 + (look.seed % 5)) > 0.55 && t < 0.85) ramp = &look.accent;
      break;
    case Pattern::TwoTone:
      // The boundary slants from t = 0.38 on the back to 0.62 on the belly, and the accent takes
      // the tail side.
      if (t < 0.5 + 0.12 * v) ramp = &look.accent;
      break;
    case Pattern::Speckle:
      // Hashes the raw pixel, so specks are single pixels at any icon size and their layout
      // differs from one size to another.
      if (hash01(x, y, look.seed) < 0.16) lit -= 0.3;
      break;
    case Pattern::Saddle: {
      const double f = t * 3.5 + 0.3;
      // Blocks that fill 38% of a period, cut off just below the middle line so that they lie
      // across the back.
      if (f - std::floor(f) < 0.38 && v < 0.1 && t < 0.85) ramp = &look.accent;
      break;
    }
  }
  // Comes after the pattern, so the stars can replace its colours. With the plain seed they would
  // fall on the same pixels as the Speckle marks; seed + 9 moves them elsewhere.
  if (look.cosmic && hash01(x, y, look.seed + 9) < 0.05) return look.glow;
  if (look.mech) {
    // Plates: seams across the body and rivets along them.
    const double f = t * 4;
    // Seams at t near 0, 0.25, 0.5 and 0.75: the first 8% of each quarter, which is 2% of the
    // body's length.
    if (f - std::floor(f) < 0.08) return look.body[0];
    // Rivets form a row a little over halfway up the back, at most one unit wide in every three. A
    // few are left out by the hash.
    if (std::abs(v + 0.55) < 0.12 && hash01(static_cast<int>(t * 12), 0, look.seed) < 0.9 &&
        static_cast<int>(ux * 1.0) % 3 == 0)
      return look.body[4];
  }
  return rampAt(*ramp, lit, x, y, 0.18);
}

struct FishResult {
  // The frame that was actually drawn, so that parts, eye and mouth can be placed without working
  // it out again.
  BodyFrame frame;
  double eyeX, eyeY;
};

FishResult drawFishBody(FishPen& pen, const FishShape& shapeIn, const Look& look, double scale = 1) {
  FishShape s = shapeIn;
  s.len *= scale;
  s.height *= scale;
  s.tailLen *= scale;
  s.tailW *= scale;
  s.dorsalH *= scale;
  // A tail counts for 85% of its length because its root is tucked into the body. shapeFor and the
  // wing step of drawSpecies repeat this rule and have to change with it.
  const double tail = s.tail == Tail::Point ? 0 : s.tailLen * 0.85;
  const double total = s.len + tail;
  // Centres body and tail together on x = 16. For kPlain the tail counts 5.95 and the total is
  // 25.95, so x0 = 16 - 12.975 + 5.95 = 8.975, the nose is at 28.975 and the tail's tip near 3.2.
  // cy moves down a quarter unit for each unit of dorsalH above 2, which makes room for a high
  // fin.
  BodyFrame b{
      16 - total / 2 + tail, s.len, 16 + (s.dorsalH - 2) * 0.25, s.height / 2, s.peak, s.blunt, s.topK, s.botK, s.wave};
  const Ramp fin = finRampOf(look);
  // Tail and fins go first so that the body covers their roots.
  drawTail(pen, b, s, fin, look);
  drawFins(pen, b, s, fin, look);
  // The body, pixel by pixel.
  Image& img = pen.img();
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      // The centres of pixels are tested and not their corners. ux serves for the row as well,
      // which works because the icon is square.
      const double u = pen.ux(x), w = pen.ux(y);
      const double t = (u - b.x0) / b.len;
      if (t <= 0 || t >= 1) continue;
      const double c = b.centre(t), h = b.half(t);
      if (h <= 0) continue;
      // v is scaled separately above and below the centre line, so -1 is the edge of the back and
      // 1 that of the belly even when topK and botK differ. Light and patterns stretch with the
      // body as a result.
      double v;
      if (w < c) {
        if (c - w > h * b.topK) continue;
        v = -(c - w) / (h * b.topK);
      } else {
        if (w - c > h * b.botK) continue;
        v = (w - c) / (h * b.botK);
      }
      img.set(x, y, bodyPixel(look, t, v, x, y, pen.k()));
    }
  FishResult r{b, b.x(0.84), 0};
  // The eye sits at 84% of the length and 32% of the way from the centre line up to the back.
  r.eyeY = b.centre(0.84) - b.half(0.84) * b.topK * 0.32;
  // The gill line and the pectoral fin.
  if (pen.size() >= 32 && !look.mech) {
    const double gt = 0.74;
    // A column of dots over 0.55 of the half depth either way; 1 - v * v bows it toward the head
    // by up to 1.2 units in the middle.
    for (double v = -0.55; v <= 0.55; v += 0.12)
      pen.dot(b.x(gt) + (1 - v * v) * 1.2, b.centre(gt) + v * b.half(gt), look.body[1]);
  }
  // The pectoral fin comes after the body and so lies on top of the flank. Its points trail toward
  // the tail from a root at 66% of the length.
  const double pt = 0.66;
  const double px0 = b.x(pt), py0 = b.centre(pt) + b.half(pt) * 0.2;
  pen.shadedPoly({{px0, py0 - 0.8}, {px0 - 4 * scale, py0 + 0.5}, {px0 - 3 * scale, py0 + 2.2 * scale}, {px0, py0 + 1}},
                 fin, 0.1);
  return r;
}

void drawEye(FishPen& pen, const Look& look, double x, double y, double grow = 1) {
  const int size = pen.size();
  Image& img = pen.img();
  // From here on the eye is laid out in whole pixels and not in units, so it stays square at every
  // icon size. For a living eye this is the top left pixel, for a dead one the middle.
  const int ix = pen.px(x), iy = pen.px(y);
  const Rgba pupil = look.albino ? look.accent[2] : look.ink;
  if (look.dead) {
    const Rgba c = look.ink;
    // The dead eye is an X of 3 by 3 pixels, or a single pixel in icons below 32.
    const int r = size >= 32 ? 1 : 0;
    for (int d = -r; d <= r; ++d) {
      img.set(ix + d, iy + d, c);
      img.set(ix + d, iy - d, c);
    }
    if (r == 0) img.set(ix, iy, c);
    return;
  }
  const bool big = (look.parts & (kBigEye | kBulge)) != 0 || grow > 1;
  if (size <= 16) {
    // There is room for one pixel, so the pupil stands alone, or the glow for a ghost. A big eye
    // adds a white pixel on the tail side.
    img.set(ix, iy, look.ghost ? look.glow : pupil);
    if (big) img.set(ix - 1, iy, look.eyeWhite);
    return;
  }
  // 2 pixels square at 32 and 3 at 48, with one more for a big eye.
  const int e = (size >= 48 ? 3 : 2) + (big ? 1 : 0);
  // The socket is painted first and is wider than the eye, so a rim of body shade shows around it:
  // at 32 pixels e is 3 and the socket 4.8 across.
  if (look.parts & kBulge) fillEllipse(img, ix + e / 2.0, iy + e / 2.0 - 0.5, e * 0.8, e * 0.8, look.body[1]);
  if (look.ghost || look.skeleton) {
    // A hollow socket: a square of ink with one glowing pixel, in place of white and pupil.
    fillRect(img, ix, iy, e, e, look.ink);
    img.set(ix + e / 2, iy + e / 2, look.glow);
    return;
  }
  fillRect(img, ix, iy, e, e, look.eyeWhite);
  // The pupil sits on the right, so the eye looks forward. For e = 2 it is the top right pixel,
  // for e = 3 a square of 2 pixels at offset (1, 1) and for e = 4 one at (2, 1).
  fillRect(img, ix + e / 2, iy + (e - 1) / 2, (e + 1) / 2, (e + 1) / 2, pupil);
}

void drawMouth(FishPen& pen, const Look& look, const BodyFrame& b) {
  const double nx = b.x(0.985), ny = b.centre(0.95) + b.half(0.93) * 0.25;
  if (look.parts & kBigJaw) {
    // A big jaw is a longer ink line that rises toward the nose; the ordinary mouth is 1.3 units
    // long, in the darkest body shade.
    pen.line(nx - 3.5, ny + 0.8, nx + 0.3, ny - 0.4, look.ink);
  } else {
    pen.line(nx - 1.3, ny, nx, ny, look.body[0]);
  }
}

// Parts laid over the finished body.
void drawFishParts(FishPen& pen, const FishInk& ink, const Look& look, const FishResult& fr) {
  // These parts are painted before drawSpecies calls outline, so one outline goes round body and
  // parts together. Later blocks paint over earlier ones, and the eye and mouth follow after all
  // of them.
  const BodyFrame& b = fr.frame;
  const uint32_t parts = look.parts;
  const Rgba light = look.body[4];
  if (parts & kWhiskers) {
    const double nx = b.x(0.97), ny = b.centre(0.95) + b.half(0.9) * 0.3;
    pen.line(nx, ny, nx + 1.5, ny + 4, look.body[1]);
    pen.line(nx - 1, ny + 0.5, nx - 2.5, ny + 4.5, look.body[1]);
  }
  if (parts & kLure) {
    // The rod starts on the back at t = 0.8, climbs forward and bends down to the lamp, whose
    // middle hangs in front of the head 6.5 units from the root.
    const double hx = b.x(0.8), hy = b.top(0.8);
    pen.line(hx, hy, hx + 3, hy - 5, look.body[1]);
    pen.line(hx + 3, hy - 5, hx + 6, hy - 3.5, look.body[1]);
    pen.ellipse(hx + 6.5, hy - 2.8, 1.3, 1.3, ink.c("flame4"));
    pen.dot(hx + 6.3, hy - 3.2, ink.c("white"));
  }
  if (parts & kFangs) {
    const double nx = b.x(0.95), ny = b.centre(0.93) + b.half(0.9) * 0.2;
    pen.line(nx - 2.5, ny, nx - 2.5, ny + 1.4, ink.c("white"));
    pen.line(nx - 0.8, ny, nx - 0.8, ny + 1.8, ink.c("white"));
  }
  if (parts & kSpikes) {
    // Seven spines from t = 0.2 to 0.8 on the back; the belly gets those with an even i, four in
    // all. Their tips lean 0.6 units toward the tail.
    for (int i = 0; i < 7; ++i) {
      const double t = 0.2 + i * 0.1, x = b.x(t);
      pen.line(x, b.top(t), x - 0.6, b.top(t) - 1.8, look.fin[1]);
      if (i % 2 == 0) pen.line(x, b.bottom(t), x - 0.6, b.bottom(t) + 1.6, look.fin[1]);
    }
  }
  if (parts & kHorns) {
    const double hx = b.x(0.88), hy = b.top(0.88);
    pen.line(hx, hy + 0.5, hx + 2, hy - 2.5, look.fin[3]);
    pen.line(hx - 1, hy + 0.5, hx - 0.8, hy - 2.8, look.fin[2]);
  }
  if (parts & kHammer) {
    const double hx = b.x(0.93), cy = b.centre(0.93);
    pen.capsule(hx, cy - 4.5, hx, cy + 3.5, 1.5, 1.5, look.body, 0.1);
  }
  if (parts & kScutes) {
    for (int i = 0; i < 6; ++i) pen.dot(b.x(0.2 + i * 0.11), b.top(0.2 + i * 0.11) + 0.6, light);
  }
  if (parts & kSnout) {
    const double nx = b.x(0.99), ny = b.centre(0.96);
    pen.shadedPoly({{nx - 1, ny - 1}, {nx + 3.5, ny}, {nx - 1, ny + 1.2}}, look.body, 0.1);
  }
  if (parts & kLights) {
    for (int i = 0; i < 5; ++i) {
      const double t = 0.2 + i * 0.13;
      pen.dot(b.x(t), b.bottom(t) - 1.2, look.glow);
    }
  }
  if (parts & kRunes) {
    const double t = 0.45, x = b.x(t), y = b.centre(t);
    pen.line(x - 1.5, y - 1.5, x + 1.5, y + 1.5, look.glow);
    pen.line(x - 1.5, y + 1.5, x + 1.5, y - 1.5, look.glow);
  }
  if (parts & kCrescentMark) {
    const double x = b.x(0.45), y = b.centre(0.45);
    // The crescent is cut on a scratch image, because clearing on the icon itself would bore
    // through the body. It is copied where both the moon and the fish are opaque, so a mark wider
    // than a thin body does not stick out.
    Image moon(pen.size(), pen.size());
    FishPen mp(moon);
    mp.ellipse(x, y, 3, 3, look.eyeWhite);
    mp.clear(x + 1.5, y - 1, 2.6, 2.6);
    for (int yy = 0; yy < moon.height(); ++yy)
      for (int xx = 0; xx < moon.width(); ++xx)
        if (!moon.at(xx, yy).transparent() && !pen.img().at(xx, yy).transparent())
          pen.img().set(xx, yy, moon.at(xx, yy));
  }
  if (parts & kCap) {
    const double x = b.x(0.55), y = b.top(0.55);
    pen.ball(x, y - 1, 5, 3, ink.r({"red0", "red1", "red2", "red3"}), 0.1);
    pen.dot(x - 2, y - 2.5, ink.c("cream"));
    pen.dot(x + 1.5, y - 2, ink.c("cream"));
  }
  if (parts & kLeafFins) {
    const double x = b.x(0.5), y = b.top(0.5);
    pen.shadedPoly({{x - 2, y}, {x - 1, y - 4}, {x + 2.5, y - 5}, {x + 1.5, y - 1}}, ink.r({"leaf1", "leaf3", "leaf5"}),
                   0.1);
  }
  if (parts & kMitre) {
    const double x = b.x(0.82), y = b.top(0.82);
    pen.shadedPoly({{x - 3, y + 0.5}, {x - 2, y - 5}, {x, y - 7}, {x + 2, y - 5}, {x + 3, y + 0.5}},
                   ink.r({"stone3", "stone5", "white"}), 0.1);
    pen.line(x, y - 6, x, y, ink.c("sand4"));
  }
  if (parts & kSpout) {
    // The throat's grooves and the breath over the blowhole.
    for (int i = 0; i < 3; ++i) {
      // Three grooves, 0.9 units apart at the rear and 0.7 near the mouth. The same flag makes
      // drawFishTopParts add the spray, so the two belong together.
      const double t0 = 0.6 + i * 0.02;
      pen.line(b.x(t0), b.bottom(t0) - 1 - i * 0.9, b.x(0.9), b.bottom(0.9) - 0.8 - i * 0.7, look.belly[1]);
    }
  }
  if (parts & kBranch) {
    const double x = b.x(0.7), y = b.top(0.7);
    pen.line(x, y, x - 2, y - 5, ink.c("wood2"));
    pen.line(x - 1, y - 3, x + 1.5, y - 5.5, ink.c("wood2"));
  }
}

// Above the outline: crowns, halos, wings, sparks.
void drawFishTopParts(FishPen& pen, const FishInk& ink, const Look& look, double headX, double headY) {
  const uint32_t parts = look.parts;
  // headX and headY mark the top of the head in design units; drawSpecies sets them. These parts
  // come after the outline and so get none themselves.
  const Ramp gold = ink.r({"sand1", "sand3", "yellow2", "yellow3"});
  if (parts & kCrown) {
    // The crown's base line is 1.2 units above the head point (3.2 - 2) and its middle peak 5.7
    // above it (3.2 + 2.5).
    const double x = headX - 1, y = headY - 3.2;
    pen.poly(
        {{x - 3, y + 2}, {x - 3, y - 1.5}, {x - 1.5, y}, {x, y - 2.5}, {x + 1.5, y}, {x + 3, y - 1.5}, {x + 3, y + 2}},
        gold[2]);
    pen.line(x - 3, y + 2, x + 3, y + 2, gold[0]);
    pen.dot(x, y + 0.6, ink.c("red3"));
  }
  if (parts & kSpout) {
    const double x = headX - 0.5, y = headY - 1;
    for (int i = 0; i < 3; ++i) pen.dot(x, y - i, ink.c(i ? "water5" : "water6"));
    pen.dot(x - 1.5, y - 3, ink.c("water5"));
    pen.dot(x + 1.5, y - 3, ink.c("water5"));
    pen.dot(x - 2.5, y - 2, ink.c("water3"));
    pen.dot(x + 2.5, y - 2, ink.c("water3"));
  }
  if (parts & kHalo) {
    const double x = headX - 2, y = headY - 6;
    // Dots on an ellipse of 3.5 by 1.2 units, a ring seen nearly from the side. It floats 6 units
    // above the head point.
    for (int i = 0; i < 24; ++i) {
      const double a = i * 2 * kFishPi / 24;
      pen.dot(x + std::cos(a) * 3.5, y + std::sin(a) * 1.2, gold[3]);
    }
  }
  if (parts & kSparks) {
    const uint32_t h = look.seed;
    Image& img = pen.img();
    for (int i = 0; i < 3; ++i) {
      // Positions come from the id and begin two pixels in from the edge, so the arms of the
      // twinkle have room. A spark that would fall on the drawing is dropped and not moved, so an
      // id may show fewer than three.
      const int x = static_cast<int>(hash01(i, 1, h) * (img.width() - 4)) + 2;
      const int y = static_cast<int>(hash01(i, 2, h) * (img.height() - 4)) + 2;
      if (img.at(x, y).transparent()) {
        if (pen.size() >= 32 && i == 0)
          fishTwinkle(img, x, y, ink.c("white"), look.glow);
        else
          img.set(x, y, look.glow);
      }
    }
  }
}

void drawWings(FishPen& pen, const Look& look, const BodyFrame& b) {
  // Drawn before the body, which then hides the wing's root. The wing rises backward from the
  // flank, up to 9 units high and 12 toward the tail.
  const double x = b.x(0.62), y = b.centre(0.62);
  pen.shadedPoly({{x, y - 1}, {x - 9, y - 9}, {x - 12, y - 6}, {x - 4, y + 1}}, look.fin, 0.15);
  for (int i = 0; i < 3; ++i) pen.line(x - 1, y - 1, x - 8 - i * 1.3, y - 8 + i * 1.2, look.fin[1]);
}

// Bones over the body's silhouette: a skull, a spine, ribs and the rays of the tail.
void drawSkeletonFish(FishPen& pen, const FishInk& ink, const Look& look, const FishShape& s) {
  // The fish is first drawn on a scratch image. That yields its silhouette as a mask and, through
  // the returned frame, the lines along which the bones are laid. Pattern, parts and special looks
  // are dropped from the copy because just its opacity is read.
  Image shape(pen.size(), pen.size());
  FishPen sp(shape);
  Look silhouette = look;
  silhouette.pattern = Pattern::None;
  silhouette.parts = 0;
  silhouette.cosmic = silhouette.mech = false;
  const FishResult fr = drawFishBody(sp, s, silhouette);
  const BodyFrame& b = fr.frame;
  // Seven tenths horn2 and three tenths species colour, so skeletons of different species can
  // still differ in tint.
  const Ramp bone = ink.rampOf(mixRgba(look.base, ink.c("horn2"), 0.7));
  Image& img = pen.img();
  // The faint ghost of the flesh, then the bones.
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (!shape.at(x, y).transparent() && hash01(x, y, 5) < 0.18) img.set(x, y, look.body[1]);
  // Steps of a hundredth of the body stay under a pixel even at 48, so the spine has no gaps: a
  // body of 30 units gives 30 x 1.5 x 0.01 = 0.45. It stops at 0.72, where the skull begins.
  for (double t = 0.02; t < 0.72; t += 0.01) pen.dot(b.x(t), b.centre(t), bone[3]);
  for (int i = 0; i < 6; ++i) {
    const double t = 0.14 + i * 0.095;
    // Ribs are skipped where the half depth is 1.2 units or less: with both ends drawn in by 0.8
    // hardly anything would be left.
    if (b.half(t) > 1.2) pen.line(b.x(t), b.top(t) + 0.8, b.x(t) + 0.8, b.bottom(t) - 0.8, bone[2]);
  }
  // The skull fills the head.
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const double t = (pen.ux(x) - b.x0) / b.len;
      // Fills the silhouette ahead of t = 0.72, lighter toward the top: 3 units above cy gives a
      // light of 1.0, 3 units below gives 0.5.
      if (t > 0.72 && !shape.at(x, y).transparent()) img.set(x, y, rampAt(bone, 0.75 - (pen.ux(y) - b.cy) / 12, x, y));
    }
  const double tx = b.x0 - 0.5, cy = b.centre(0.04);
  pen.line(tx, cy, tx - s.tailLen * 0.8, cy - s.tailW * 0.8, bone[2]);
  pen.line(tx, cy, tx - s.tailLen * 0.8, cy + s.tailW * 0.8, bone[2]);
  Look eyeLook = look;
  // Makes drawEye take its hollow-socket branch.
  eyeLook.skeleton = true;
  drawEye(pen, eyeLook, fr.eyeX, fr.eyeY);
  pen.line(b.x(0.9), b.centre(0.9) + 1.5, b.x(0.99), b.centre(0.98) + 1, bone[0]);
}

// ---- the other bodies --------------------------------------------------------------------------

void drawJelly(FishPen& pen, const FishInk& ink, const Look& look) {
  const int n = 5;
  for (int i = 0; i < n; ++i) {
    const double x = 10 + i * 3;
    for (int j = 0; j < 12; ++j) {
      const double y = 17 + j;
      // Adding i to the phase makes neighbouring tentacles sway out of step. Every third dot is
      // one shade lighter.
      pen.dot(x + std::sin(j * 0.8 + i) * 1.1, y, j % 3 == 2 ? look.fin[3] : look.fin[2]);
    }
  }
  // Oral arms in the middle.
  pen.capsule(15, 18, 14, 26, 1.5, 0.8, look.fin, 0.1);
  pen.capsule(18, 18, 19, 25, 1.5, 0.8, look.fin, 0.1);
  // The bell is a ball cut flat below y = 18.5. It is cut on its own image so that the tentacles
  // already on the icon are not erased with it, then laid over their upper ends.
  Image bell(pen.size(), pen.size());
  FishPen bp(bell);
  bp.ball(16, 16, 10, 9, look.body, 0.1);
  for (int y = 0; y < bell.height(); ++y)
    for (int x = 0; x < bell.width(); ++x)
      if (pen.ux(y) > 18.5) bell.set(x, y, Rgba{});
  pen.img().draw(bell, 0, 0);
  pen.line(7, 18, 25, 18, look.body[1]);
  for (int i = 0; i < 4; ++i) pen.dot(11 + i * 3.3, 13 + (i % 2), look.body[4]);
  if (look.parts & kLights) pen.ellipse(16, 13, 2, 2, look.glow);
}

void drawOctopus(FishPen& pen, const FishInk& ink, const Look& look, bool squid) {
  // The squid lies on its side: fins at the left, arms at the right, one eye in view. It returns
  // before the upright octopus is begun, so spots and the mechanical band do not apply to it.
  if (squid) {
    pen.capsule(8, 16, 22, 16, 3.5, 5, look.body, 0.1);
    pen.shadedPoly({{5, 16}, {9, 11}, {10, 21}}, look.fin, 0.1);
    for (int i = 0; i < 4; ++i) pen.capsule(24, 14.5 + i, 29, 10 + i * 3.5, 0.9, 0.6, look.body, 0);
    pen.capsule(24, 16, 30, 24, 0.9, 0.6, look.body, 0);
    drawEye(pen, look, 21, 14.2);
    return;
  }
  for (int i = 0; i < 6; ++i) {
    // The arms leave the head 2.8 units apart and end 4.8 apart, so they fan out: the first goes
    // from x = 9 to 4, the last from 23 to 28. The head is painted over their roots.
    const double bx = 9 + i * 2.8, ex = 4 + i * 4.8;
    pen.capsule(bx, 19, ex, 27 + (i % 2) * 1.5, 1.8, 0.9, look.body, -0.1);
    pen.dot(ex, 27 + (i % 2) * 1.5 - 1.5, look.body[4]);
  }
  pen.ball(16, 13, 9, 8, look.body, 0.1);
  if (look.pattern == Pattern::Spots)
    for (int i = 0; i < 4; ++i) pen.ellipse(12 + i * 2.5, 9 + (i % 2) * 2, 0.8, 0.8, look.body[1]);
  if (look.mech) {
    pen.line(8, 14, 24, 14, look.body[0]);
    pen.ellipse(16, 8, 1, 1, look.glow);
  }
  drawEye(pen, look, 12, 15);
  drawEye(pen, look, 18, 15);
}

void drawCrab(FishPen& pen, const FishInk& ink, const Look& look, bool hermit, bool fiddler, bool spider) {
  const Ramp& r = look.body;
  // Each crab its own build: shell width and height, claw size, a round or a cut shell.
  const double wide = 8 + 2.5 * hash01(7, 0, look.seed), high = 5 + 2 * hash01(8, 0, look.seed);
  // The first argument of hash01 differs from trait to trait, which lets width, height, claw size
  // and cut vary independently under one seed. claw runs from 0.85 to 1.2.
  const double claw = 0.85 + 0.35 * hash01(9, 0, look.seed);
  const bool cut = hash01(11, 0, look.seed) < 0.5;
  // A spider crab's lower legs are 60% longer; its knees, below, are also raised by 3 units and
  // set wider.
  const double legLen = spider ? 1.6 : 1;
  // Three legs a side, bent at the knee.
  for (int s : {-1, 1})
    for (int i = 0; i < 3; ++i) {
      // s is -1 for the left side and 1 for the right, so the same sums mirror the legs around x =
      // 16.
      const double x0 = 16 + s * (wide * 0.55 + i * 1.2), y0 = 18.5 + i * 1.2;
      const double kx = 16 + s * (wide + 2.5 + i * 1.5) * (spider ? 1.15 : 1), ky = 17 + i * 1.6 - (spider ? 3 : 0);
      pen.capsule(x0, y0, kx, ky, 1.1, 0.9, r, -0.1);
      pen.capsule(kx, ky, kx + s * (1 + i * 0.5) * legLen, ky + 5 * legLen, 0.9, 0.5, r, -0.15);
    }
  // Arms up to the claws, each claw a palm and two fingers.
  for (int s : {-1, 1}) {
    // A fiddler's right claw grows to 1.6 times its size and the left shrinks to 0.7. A larger
    // claw is also held higher: c = 1.6 puts cy at 9.3 instead of 10.5.
    const double c = claw * (fiddler && s == 1 ? 1.6 : fiddler ? 0.7 : 1);
    const double cx = 16 + s * (wide + 1), cy = 10.5 - (c - 1) * 2;
    pen.capsule(16 + s * wide * 0.6, 16, cx, cy + 2.5, 1.3, 1.1, r, 0);
    pen.ball(cx, cy, 2.8 * c, 2.4 * c, r, 0.15);
    pen.capsule(cx + s * 1.2 * c, cy - 1.2 * c, cx + s * 1.5 * c, cy - 4.5 * c, 1.1 * c, 0.7 * c, r, 0.2);
    pen.capsule(cx - s * 1.2 * c, cy - 1.2 * c, cx - s * 0.2 * c, cy - 4 * c, 1 * c, 0.6 * c, r, 0.1);
  }
  if (hermit) {
    // A spiral shell on its back.
    const Ramp shell = ink.r({"dirt0", "dirt1", "dirt2", "dirt3", "dirt4"});
    // The shell takes the place of the carapace and covers the roots of legs and arms. The small
    // ball after the spiral is the crab's own body, showing at the shell's lower edge.
    pen.ball(15, 14, 8, 7.5, shell, 0.1);
    for (int i = 0; i < 26; ++i) {
      // The radius shrinks from 6.5 to 1.0 over the 26 dots while the angle keeps turning, which
      // draws the spiral.
      const double a = i * 0.45, rr = 6.5 - i * 0.22;
      pen.dot(15 + std::cos(a) * rr, 14 + std::sin(a) * rr * 0.95, shell[0]);
    }
    pen.ball(18, 20, 5, 3, r, 0.1);
  } else if (cut) {
    pen.shadedPoly({{16 - wide, 17},
                    {16 - wide * 0.6, 12},
                    {16 + wide * 0.6, 12},
                    {16 + wide, 17},
                    {16 + wide * 0.7, 17 + high},
                    {16 - wide * 0.7, 17 + high}},
                   r, 0.15);
  } else {
    pen.ball(16, 17, wide, high, r, 0.15);
  }
  if (!hermit) {
    pen.line(16 - wide + 1.5, 18.5 + high * 0.3, 16 + wide - 1.5, 18.5 + high * 0.3, r[1]);
    // Besides crabs with the Spots pattern, ids whose hash is below 0.4 get the three marks, one
    // more way for plain crabs to differ.
    if (look.pattern == Pattern::Spots || hash01(10, 0, look.seed) < 0.4)
      for (int i = 0; i < 3; ++i) pen.dot(12 + i * 4, 15 + (i % 2), look.accent[1]);
  }
  // Eyes on stalks.
  for (double ex : {13.5, 18.5}) {
    // Stalks and eyes follow the shell so that they stand in front of it.
    pen.line(ex, 13.5, ex, 10.5, r[1]);
    pen.ellipse(ex, 10, 1.1, 1.1, look.eyeWhite);
    pen.dot(ex + 0.4, 10, look.ink);
  }
  if (look.mech) {
    pen.line(10, 16, 22, 16, r[0]);
    for (int i = 0; i < 4; ++i) pen.dot(11 + i * 3, 17.5, r[4]);
  }
  if (look.parts & kFangs) {
    pen.line(14, 20, 14, 22, ink.c("white"));
    pen.line(18, 20, 18, 22, ink.c("white"));
  }
  if (look.parts & kLights)  // the lava crab's glowing cracks
    for (int i = 0; i < 3; ++i) pen.line(11 + i * 4, 14 + i, 13 + i * 4, 18, ink.c("flame1"));
  if (look.parts & kScutes)  // the yeti crab's fur
    for (int i = 0; i < 9; ++i) pen.dot(16 - wide + i * wide / 4, 17 + high - 0.5 + (i % 2), ink.c("pop_white"));
}

void drawLobster(FishPen& pen, const FishInk& ink, const Look& look, bool shrimp, double scale) {
  // The shell's own colours, without the palest shade, so a red lobster stays red.
  const Ramp r(look.body.begin(), look.body.begin() + 4);
  const double k = scale;
  // Scales a point about (16, 17), so a smaller animal stays centred: with k = 0.7, (7, 20.5)
  // becomes (9.7, 19.45). Offsets added to the result are not scaled by it; those that shrink with
  // the animal carry their own k.
  auto P = [&](double x, double y) { return std::pair{16 + (x - 16) * k, 17 + (y - 17) * k}; };
  const Rgba feeler = r[0];
  if (shrimp) {
    // A slender body arched like a comma: the tail curled under at the left, the head at the right.
    static constexpr std::pair<double, double> kSpine[] = {{7, 20.5}, {8.5, 16},    {11.5, 13},
                                                           {15, 12},  {18.5, 12.5}, {21.5, 14.5}};
    for (int i = 0; i < 6; ++i) {
      // The segments swell from a radius of 2 units at the tail to 3.5 by the head, and overlap
      // into one arched body.
      const auto [x, y] = P(kSpine[i].first, kSpine[i].second);
      pen.ball(x, y, (2 + i * 0.3) * k, (2.1 + i * 0.35) * k, r, 0.15);
      if (look.pattern == Pattern::VStripes && i % 2) pen.line(x - 0.5, y - 2 * k, x + 0.5, y + 2 * k, look.accent[1]);
      if (i >= 2) pen.line(x, y + 2 * k, x - 0.8, y + 5 * k, feeler);  // the little swimming legs
    }
    const auto [tx, ty] = P(7.5, 22);
    pen.shadedPoly({{tx + 1, ty - 1}, {tx - 2.5 * k, ty + 4 * k}, {tx + 3 * k, ty + 3 * k}}, r, 0.1);
    const auto [hx, hy] = P(24.5, 16);
    pen.ball(hx, hy, 3.6 * k, 3 * k, r, 0.2);
    pen.shadedPoly({{hx + 2.5 * k, hy - 1.5}, {hx + 6.5 * k, hy - 2.5 * k}, {hx + 2.5 * k, hy}}, r, 0.2);
    pen.line(hx + 1, hy - 1, hx + 7 * k, hy - 10 * k, feeler);
    pen.line(hx - 0.5, hy - 1.5, hx - 9 * k, hy - 10 * k, feeler);
    pen.line(hx + 1, hy + 1, hx + 7 * k, hy + 6 * k, feeler);
    drawEye(pen, look, hx + 0.3, hy - 2);
    return;
  }
  // A lobster: tail fan, six tail segments, the carapace, a spike, feelers swept back and the
  // big claws held forward.
  const auto [tx, ty] = P(6, 19);
  pen.shadedPoly({{tx + 1, ty - 1.5},
                  {tx - 3 * k, ty - 4 * k},
                  {tx - 4 * k, ty + 1 * k},
                  {tx - 2 * k, ty + 4 * k},
                  {tx + 1, ty + 2}},
                 r, 0.1);
  for (int i = 0; i < 6; ++i) {
    const auto [x, y] = P(7.5 + i * 2.2, 18.8 - std::sin(i * 0.5) * 1.2);
    pen.ball(x, y, 1.9 * k, (2.4 + i * 0.25) * k, r, 0.15);
    pen.line(x + 1.2 * k, y - 2 * k, x + 1.2 * k, y + 2 * k, r[0]);
  }
  const auto [cx, cy] = P(21, 17);
  pen.ball(cx, cy, 5 * k, 4 * k, r, 0.2);
  pen.shadedPoly({{cx + 4 * k, cy - 1.5}, {cx + 8 * k, cy - 1 * k}, {cx + 4 * k, cy + 0.5}}, r, 0.2);
  for (int i = 0; i < 4; ++i) pen.line(cx - 3 + i * 2, cy + 3 * k, cx - 4 + i * 2.2, cy + 7 * k, feeler);
  // Feelers over the back.
  const bool longF = (look.parts & kLongFins) != 0;
  // On this body kLongFins means longer feelers: 12 units back instead of 9. kHorns adds a third
  // one that points forward.
  pen.line(cx + 3, cy - 2.5 * k, cx - (longF ? 12 : 9) * k, cy - 11 * k, feeler);
  pen.line(cx + 2, cy - 3 * k, cx - 4 * k, cy - 12 * k, feeler);
  if (look.parts & kHorns) pen.line(cx + 4, cy - 2 * k, cx + 9 * k, cy - 9 * k, feeler);
  // Claws: a near one and a far one a little higher.
  for (int side = 1; side >= 0; --side) {
    // side 1 is drawn first and is the far claw: 80% of the size, 4 units higher and in the fin
    // colours. The near claw is then painted over it at full size.
    const double c = k * (side ? 0.8 : 1), dy = side ? -4 : 1.5;
    const Ramp& cr = side ? look.fin : r;
    const double px = cx + 6.5 * c, py = cy + dy + 4 * c;
    pen.capsule(cx + 1, cy + 2 + dy * 0.3, px - 1.5 * c, py, 1.1 * c, 1 * c, cr, 0);
    pen.ball(px, py, 2.9 * c, 2.2 * c, cr, 0.15);
    pen.capsule(px + 1.5 * c, py - 0.9 * c, px + 5.5 * c, py - 2 * c, 1.1 * c, 0.6 * c, cr, 0.2);
    pen.capsule(px + 1.5 * c, py + 0.9 * c, px + 5 * c, py + 1.2 * c, 0.9 * c, 0.5 * c, cr, 0.1);
  }
  drawEye(pen, look, cx + 2.2 * k, cy - 2.6 * k);
}

void drawRay(FishPen& pen, const FishInk& ink, const Look& look) {
  // The tail lines go first; the body then covers their inner ends.
  pen.line(8, 16, 1, 19, look.body[1]);
  pen.line(8, 17, 2, 20, look.body[0]);
  pen.shadedPoly({{6, 16}, {15, 6}, {27, 14}, {28, 16}, {27, 18}, {15, 26}}, look.body, 0.1);
  if (look.pattern == Pattern::Spots)
    for (int i = 0; i < 5; ++i) pen.dot(12 + i * 2.5, 13 + (i % 3) * 2.5, look.accent[3]);
  pen.line(15, 7, 14, 25, look.body[1]);
  drawEye(pen, look, 23, 13.5);
}

void drawStar(FishPen& pen, const FishInk& ink, const Look& look, bool face) {
  FishPoints pts;
  for (int i = 0; i < 10; ++i) {
    // Ten corners 36 degrees apart, alternating between radius 12 and 5 and starting straight up:
    // the first is (16, 5), the second about (18.9, 13).
    const double a = -kFishPi / 2 + i * kFishPi / 5, rr = i % 2 ? 5 : 12;
    pts.push_back({16 + std::cos(a) * rr, 17 + std::sin(a) * rr});
  }
  pen.shadedPoly(pts, look.body, 0.15);
  for (int i = 0; i < 5; ++i) {
    // The same five angles as the outer corners, so the pale dots run down the middle of the arms.
    const double a = -kFishPi / 2 + i * 2 * kFishPi / 5;
    for (double d = 3; d < 10; d += 2.2) pen.dot(16 + std::cos(a) * d, 17 + std::sin(a) * d, look.body[4]);
  }
  if (face) {
    pen.dot(14, 16, look.ink);
    pen.dot(18, 16, look.ink);
    pen.line(15, 19, 17, 19, look.ink);
  }
}

void drawShellThing(FishPen& pen, const FishInk& ink, const Look& look, Kind kind) {
  const Ramp& r = look.body;
  // kind is expected to be one of the four cases below; another value draws nothing.
  switch (kind) {
    case Kind::Oyster: {
      // The lower shell, the pearl on its flesh, and the upper shell lifted open behind them.
      pen.shadedPoly({{5, 13}, {9, 5}, {17, 3}, {25, 5}, {28, 11}, {26, 14}, {8, 15}}, r, 0.15);
      for (int i = 0; i < 4; ++i) pen.line(9 + i * 5, 6, 8 + i * 5, 13, r[1]);
      pen.shadedPoly({{4, 20}, {8, 26}, {16, 28}, {25, 27}, {29, 20}, {24, 17}, {8, 17}}, r, 0.05);
      for (int i = 0; i < 4; ++i) pen.line(8 + i * 5, 21, 7 + i * 6, 26, r[1]);
      // The flesh overlaps both shells and hides the seam between them; the pearl is then set on
      // top of it.
      pen.ellipse(16.5, 17.5, 9, 2.5, look.accent[3]);
      pen.ball(17, 16, 3, 3, ink.r({"stone3", "stone5", "pop_white", "white"}), 0.25);
      break;
    }
    case Kind::Snail: {
      pen.capsule(5, 25, 27, 24, 2, 2.5, look.accent, 0.1);
      pen.line(26, 22, 29, 17, look.accent[1]);
      pen.line(24, 22, 25, 17, look.accent[1]);
      pen.ball(15, 15, 9, 9, r, 0.15);
      for (int i = 0; i < 30; ++i) {
        // The same shrinking spiral as on the hermit crab's shell, here from a radius of 7.5 down
        // to about 0.5 over 30 dots.
        const double a = i * 0.42, rr = 7.5 - i * 0.24;
        pen.dot(15 + std::cos(a) * rr, 15 + std::sin(a) * rr, r[1]);
      }
      break;
    }
    case Kind::Ammonite: {
      // The tentacles start at x = 22, under the shell, whose edge is at 25, so the shell painted
      // next covers their roots.
      for (int i = 0; i < 4; ++i) pen.capsule(22, 18 + i, 29, 20 + i * 2.5, 1, 0.6, look.accent, 0);
      pen.ball(15, 15, 10, 10, r, 0.15);
      for (int i = 0; i < 12; ++i) {
        const double a = i * kFishPi / 6;
        // Twelve ribs from radius 4 to 9. The small ball that follows covers their inner ends and
        // forms the hub.
        pen.line(15 + std::cos(a) * 4, 15 + std::sin(a) * 4, 15 + std::cos(a) * 9, 15 + std::sin(a) * 9, r[1]);
      }
      pen.ball(15, 15, 4, 4, r, 0.2);
      drawEye(pen, look, 23, 16);
      break;
    }
    case Kind::Nautilus: {
      pen.ball(14, 16, 10, 9.5, r, 0.15);
      // Turns the chamber walls by up to 0.6 radians, which is the gap between two walls, so
      // shells of different ids can show different lines.
      const double turn = hash01(12, 0, look.seed) * 0.6;
      for (int i = 0; i < 5; ++i) {
        const double a = -1.2 + i * 0.6 + turn;
        pen.line(14, 16, 14 + std::cos(a) * 10, 16 + std::sin(a) * 9.5, r[0]);
      }
      pen.ellipse(14, 16, 3.5, 3.5, r[1]);
      pen.ellipse(14, 16, 1.5, 1.5, look.glow);
      for (int i = 0; i < 6; ++i) pen.dot(6 + i * 3, 9 + (i % 2), r[4]);
      break;
    }
    default:
      break;
  }
}

void drawSlug(FishPen& pen, const FishInk& ink, const Look& look) {
  pen.capsule(5, 21, 26, 19, 3, 4.5, look.body, 0.1);
  for (int i = 0; i < 6; ++i) pen.ball(9 + i * 2.8, 15.5 - (i % 2), 1.6, 2.4, look.accent, 0.2);
  pen.line(26, 16, 28, 11, look.accent[2]);
  pen.line(24, 16, 25, 11, look.accent[2]);
  if (look.pattern == Pattern::Spots)
    for (int i = 0; i < 5; ++i) pen.dot(8 + i * 4, 21, look.body[1]);
}

void drawTurtle(FishPen& pen, const FishInk& ink, const Look& look) {
  // The skin has its own palette ramp, leaf shades or stone ones for a mechanical turtle; the
  // species colour goes to the shell.
  const Ramp skin =
      look.mech ? ink.r({"stone1", "stone2", "stone3", "stone4"}) : ink.r({"leaf1", "leaf3", "leaf4", "leaf6"});
  pen.capsule(6, 22, 2, 25, 2, 1.5, skin, 0);
  pen.capsule(22, 22, 28, 26, 2.2, 1.5, skin, 0);
  pen.capsule(9, 23, 7, 27, 2, 1.5, skin, 0);
  pen.ball(25, 16, 3.5, 3, skin, 0.1);
  // Painted after limbs and head, so the shell covers their inner ends.
  pen.ball(15, 17, 10, 7, look.body, 0.15);
  for (int i = 0; i < 3; ++i) pen.ellipse(10 + i * 5, 16, 1.8, 2.5, look.body[1]);
  pen.line(6, 21, 24, 21, look.body[0]);
  if (look.mech)
    for (int i = 0; i < 5; ++i) pen.dot(8 + i * 3.5, 12 + (i % 2), look.body[4]);
  drawEye(pen, look, 26, 14.5);
}

void drawAxolotl(FishPen& pen, const FishInk& ink, const Look& look) {
  pen.shadedPoly({{4, 15}, {10, 12}, {10, 20}}, look.fin, 0.1);
  pen.capsule(8, 17, 20, 17, 2.8, 4, look.body, 0.1);
  pen.capsule(11, 20, 9, 24, 1.2, 1, look.body, 0);
  pen.capsule(18, 20, 19, 24, 1.2, 1, look.body, 0);
  pen.ball(23, 15, 5.5, 4.5, look.body, 0.15);
  // The frilly gills, three a side of the head, fanning up and back.
  for (int i = 0; i < 3; ++i) {
    // The stems start on the head, which is already painted, so the gills lie in front of it. The
    // pale dot marks each tip.
    pen.capsule(20.5, 12.5 + i * 2, 16.5 - i * 0.5, 7.5 + i * 3.5, 1, 0.8, look.accent, 0.15);
    pen.dot(16.5 - i * 0.5, 7.5 + i * 3.5, look.accent[4]);
  }
  pen.line(24, 17.5, 27, 17, look.body[1]);
  drawEye(pen, look, 24, 13);
}

void drawBlob(FishPen& pen, const FishInk& ink, const Look& look, bool nose) {
  Image b(pen.size(), pen.size());
  FishPen bp(b);
  bp.ball(16, 18, 11, 9, look.body, 0.1);
  // A droopy bottom or a ghost's ragged hem.
  for (int i = 0; i < 5; ++i) bp.ball(8 + i * 4, 25, 2.2, 2.6, look.body, -0.1);
  pen.img().draw(b, 0, 0);
  // A blob gets either a nose or, below, a mouth line, not both.
  if (nose) pen.ball(18, 20, 3.5, 2.5, look.accent, 0.1);
  drawEye(pen, look, 12, 15);
  drawEye(pen, look, 20, 15);
  if (!nose) pen.line(14, 21, 18, 21, look.body[0]);
}

void drawOrb(FishPen& pen, const FishInk& ink, const Look& look, bool eyeball) {
  if (eyeball) {
    pen.ball(16, 16, 10, 10, look.body, 0.15);
    // Iris and pupil are set right of the ball's centre, the direction fish face, with the white
    // glint on the other side.
    pen.ball(17, 16, 5.5, 5.5, look.accent, 0.1);
    pen.ellipse(17.5, 16, 2, 3, look.ink);
    pen.dot(15.5, 14, ink.c("white"));
    for (int i = 0; i < 3; ++i) pen.line(7 + i, 10 + i * 5, 11, 13 + i * 3, look.body[1]);
  } else {
    // A spirit orb: a trailing wisp under it, a glowing heart, two hollow eyes.
    pen.shadedPoly({{10, 20}, {14, 29}, {16, 24}, {19, 30}, {22, 20}}, look.body, 0.1);
    pen.ball(16, 14, 9, 9, look.body, 0.15);
    pen.ball(13, 11, 3.5, 3.5, look.belly, 0.3);
    drawEye(pen, look, 12, 14);
    drawEye(pen, look, 18, 14);
  }
}

void drawShard(FishPen& pen, const FishInk& ink, const Look& look, uint32_t h) {
  // 2.0 makes the subtraction a double; with an integer 2 the unsigned remainder would wrap when
  // it is below 2. The tip moves by -2 to 2 units with the id.
  const double tilt = (h % 5) - 2.0;
  pen.shadedPoly({{16 + tilt, 3}, {22, 13}, {19, 29}, {12, 27}, {9, 12}}, look.body, 0.15);
  pen.line(16 + tilt, 4, 16, 27, look.body[4]);
  pen.shadedPoly({{22, 14}, {27, 19}, {23, 26}, {20, 22}}, look.accent, 0.1);
}

void drawCluster(FishPen& pen, const FishInk& ink, const Look& look) {
  pen.shadedPoly({{6, 27}, {9, 13}, {12, 27}}, look.body, 0.2);
  pen.shadedPoly({{11, 28}, {16, 5}, {21, 28}}, look.body, 0.15);
  pen.shadedPoly({{19, 27}, {24, 12}, {27, 27}}, look.accent, 0.1);
  pen.line(16, 7, 16, 26, look.body[4]);
  pen.ellipse(16, 28, 11, 2, look.body[0]);
}

void drawDebris(FishPen& pen, const FishInk& ink, const Look& look, uint32_t h) {
  pen.ball(15, 16, 10, 8 + (h % 3), look.body, 0.1);
  for (int i = 0; i < 4; ++i) pen.ellipse(10 + i * 3.5, 13 + (i % 2) * 5, 1.4, 1.2, look.body[1]);
  pen.ball(26, 8, 2.2, 2, look.body, 0.1);
  pen.ball(5, 25, 1.6, 1.5, look.body, 0.1);
}

void drawWisp(FishPen& pen, const FishInk& ink, const Look& look) {
  pen.shadedPoly({{10, 22}, {8, 14}, {12, 7}, {14, 12}, {17, 3}, {21, 11}, {24, 16}, {22, 23}}, look.body, 0.2);
  pen.ball(16, 21, 7, 6, look.body, 0.2);
  pen.ball(16, 21, 3.5, 3, look.belly, 0.3);
  drawEye(pen, look, 13, 19);
  drawEye(pen, look, 18, 19);
}

void drawComet(FishPen& pen, const FishInk& ink, const Look& look) {
  // The tail's outline zigzags between long and short points, and the head is painted over its
  // open end.
  pen.shadedPoly({{22, 10}, {3, 4}, {8, 13}, {2, 17}, {10, 19}, {6, 27}, {22, 20}}, look.accent, 0.1);
  pen.ball(23, 15, 6, 6, look.body, 0.2);
  pen.ball(21.5, 13.5, 2.5, 2.5, look.belly, 0.3);
}

void drawCrescent(FishPen& pen, const FishInk& ink, const Look& look) {
  Image m(pen.size(), pen.size());
  FishPen mp(m);
  mp.ball(15, 16, 11, 11, look.body, 0.2);
  // The bite is a circle of radius 9 set up and to the right of the 11-unit ball, so the crescent
  // opens that way. The eye below goes on the thick left side.
  mp.clear(20, 12, 9, 9);
  pen.img().draw(m, 0, 0);
  drawEye(pen, look, 9, 15);
}

void drawButterfly(FishPen& pen, const FishInk& ink, const Look& look) {
  pen.shadedPoly({{16, 15}, {5, 4}, {3, 12}, {14, 17}}, look.body, 0.15);
  pen.shadedPoly({{16, 15}, {27, 4}, {29, 12}, {18, 17}}, look.body, 0.15);
  pen.shadedPoly({{15, 17}, {6, 26}, {12, 27}, {16, 19}}, look.accent, 0.1);
  pen.shadedPoly({{17, 17}, {26, 26}, {20, 27}, {16, 19}}, look.accent, 0.1);
  // The body comes after the four wings and covers the point where they meet.
  pen.capsule(16, 10, 16, 24, 1.2, 1, ink.r({"ink", "ink_soft", "stone1"}), 0);
  pen.ellipse(8, 9, 1.5, 1.5, look.glow);
  pen.ellipse(24, 9, 1.5, 1.5, look.glow);
  pen.line(16, 10, 13, 5, look.ink);
  pen.line(16, 10, 19, 5, look.ink);
}

void drawLeaf(FishPen& pen, const FishInk& ink, const Look& look) {
  pen.shadedPoly({{4, 24}, {8, 12}, {16, 6}, {27, 5}, {25, 15}, {19, 23}, {9, 26}}, look.body, 0.15);
  pen.line(5, 25, 24, 7, look.body[1]);
  for (int i = 0; i < 4; ++i) pen.line(9 + i * 4, 21 - i * 4, 9 + i * 4, 14 - i * 3, look.body[1]);
  drawEye(pen, look, 22, 9);
}

void drawPixie(FishPen& pen, const FishInk& ink, const Look& look) {
  pen.shadedPoly({{15, 15}, {5, 6}, {6, 15}}, look.fin, 0.2);
  pen.shadedPoly({{17, 15}, {27, 6}, {26, 15}}, look.fin, 0.2);
  pen.shadedPoly({{15, 17}, {7, 23}, {13, 22}}, look.fin, 0.2);
  pen.shadedPoly({{17, 17}, {25, 23}, {19, 22}}, look.fin, 0.2);
  pen.capsule(16, 15, 16, 24, 2, 1.2, look.body, 0.1);
  pen.ball(16, 11, 3.5, 3.5, look.body, 0.2);
  pen.dot(15, 11, look.ink);
  pen.dot(17, 11, look.ink);
}

void drawWraith(FishPen& pen, const FishInk& ink, const Look& look) {
  pen.shadedPoly(
      {{16, 3}, {23, 9}, {25, 20}, {28, 28}, {22, 25}, {18, 29}, {14, 25}, {9, 29}, {6, 26}, {8, 17}, {9, 9}},
      look.body, 0.1);
  // A dark hollow for the face with two glowing eyes. For a ghost look.ink is the darkest body
  // shade, so the hollow stays in the species' own colours.
  pen.ellipse(16, 12, 4.5, 4, look.ink);
  pen.dot(14.5, 12, look.glow);
  pen.dot(17.5, 12, look.glow);
  pen.shadedPoly({{8, 17}, {2, 22}, {9, 21}}, look.body, 0);
  pen.shadedPoly({{24, 17}, {30, 22}, {23, 21}}, look.body, 0);
}

void drawSeaAngel(FishPen& pen, const FishInk& ink, const Look& look) {
  // A clear body tapering to a point, two round wing lobes, a head with two small horns and
  // the red-orange heart seen through.
  pen.ball(9.5, 12, 5.5, 3.5, look.fin, 0.2);
  pen.ball(22.5, 12, 5.5, 3.5, look.fin, 0.2);
  pen.capsule(16, 12, 16, 27, 4, 1, look.body, 0.2);
  pen.ball(16, 8, 3.6, 3.4, look.body, 0.25);
  pen.line(14.5, 5.5, 13.5, 3.5, look.body[2]);
  pen.line(17.5, 5.5, 18.5, 3.5, look.body[2]);
  pen.ellipse(16, 16.5, 1.6, 3, ink.c("red3"));
  pen.ellipse(16, 15.5, 0.8, 1.2, ink.c("orange3"));
}

void drawWorm(FishPen& pen, const FishInk& ink, const Look& look, bool jaws, bool tubes) {
  if (tubes) {
    for (int i = 0; i < 3; ++i) {
      // Tube tops alternate between y = 8 and 12, so the middle tube stands lower than the outer
      // two. The tentacles at each top spread from x - 3 to x + 3.
      const double x = 9 + i * 7, top = 8 + (i % 2) * 4;
      pen.capsule(x, top + 2, x, 29, 2, 2.2, ink.r({"stone1", "stone2", "stone4", "stone5"}), 0.1);
      for (int j = 0; j < 5; ++j) pen.capsule(x, top + 1, x - 3 + j * 1.5, top - 5, 0.8, 0.6, look.body, 0.1);
    }
    return;
  }
  for (int i = 0; i < 9; ++i) {
    // Nine overlapping balls follow a sine from x = 4 to 26; odd ones take the accent when the
    // pattern is striped.
    const double t = i / 8.0, x = 4 + t * 22, y = 18 + std::sin(t * 5) * 5;
    pen.ball(x, y, 2.8, 2.8, (look.pattern == Pattern::VStripes && i % 2) ? look.accent : look.body, 0.1);
  }
  // The same sine at t = 1, so the head's height matches the last ball: 18 - 4.8 = 13.2. hx lies 2
  // units beyond that ball's centre; a change to the curve above has to be made here too.
  const double hx = 28, hy = 18 + std::sin(5.0) * 5;
  if (jaws) {
    pen.line(hx, hy - 1, hx + 3, hy - 4, ink.c("sand4"));
    pen.line(hx, hy + 1, hx + 3, hy + 4, ink.c("sand4"));
  }
  drawEye(pen, look, hx - 2, hy - 2);
}

void drawTrilobite(FishPen& pen, const FishInk& ink, const Look& look) {
  pen.ball(16, 16, 9, 12, look.body, 0.1);
  for (int i = 0; i < 8; ++i) pen.line(8, 9 + i * 2.3, 24, 9 + i * 2.3, look.body[1]);
  pen.line(16, 5, 16, 27, look.body[3]);
  pen.ball(16, 7, 7, 4, look.body, 0.2);
  drawEye(pen, look, 12, 6);
  drawEye(pen, look, 19, 6);
}

void drawPlankton(FishPen& pen, const FishInk& ink, const Look& look, uint32_t h) {
  for (int i = 0; i < 7; ++i) {
    // The second hash argument gives a ball separate values for x, y and radius. Centres stay
    // between 6 and 26 and the largest radius is 4, so the balls keep clear of the edge.
    const double x = 6 + hash01(i, 0, h) * 20, y = 6 + hash01(i, 1, h) * 20, r = 1.5 + hash01(i, 2, h) * 2.5;
    pen.ball(x, y, r, r, i % 2 ? look.accent : look.body, 0.2);
  }
}

void drawGardenEel(FishPen& pen, const FishInk& ink, const Look& look) {
  pen.ellipse(16, 28, 12, 3, ink.c("sand2"));
  for (int i = 0; i < 14; ++i) {
    // Grows from the sand upward: t = 0 is at y = 27, in the mound, and t = 1 at y = 5, where the
    // eye is put.
    const double t = i / 13.0, x = 16 + std::sin(t * 3) * 4, y = 27 - t * 22;
    pen.ball(x, y, 2.4, 2.4, look.body, 0.1);
    if (look.pattern == Pattern::Spots && i % 3 == 1) pen.dot(x, y, look.accent[1]);
  }
  drawEye(pen, look, 18, 5);
}

void drawGear(FishPen& pen, const FishInk& ink, const Look& look) {
  for (int i = 0; i < 8; ++i) {
    const double a = i * kFishPi / 4;
    // The teeth reach from radius 8 to 12; the disc of radius 10 then covers their inner halves.
    pen.capsule(16 + std::cos(a) * 8, 16 + std::sin(a) * 8, 16 + std::cos(a) * 12, 16 + std::sin(a) * 12, 2.2, 2,
                look.body, 0);
  }
  pen.ball(16, 16, 10, 10, look.body, 0.1);
  // Cuts a hole through the icon itself. The axle is put back in the middle at half the hole's
  // radius, which leaves an open ring around it.
  pen.clear(16, 16, 4, 4);
  pen.ellipse(16, 16, 2, 2, look.body[1]);
  for (int i = 0; i < 4; ++i)
    pen.dot(16 + std::cos(i * 1.57 + 0.8) * 7, 16 + std::sin(i * 1.57 + 0.8) * 7, look.body[4]);
}

void drawAnchor(FishPen& pen, const FishInk& ink, const Look& look) {
  pen.capsule(16, 7, 16, 26, 1.6, 1.6, look.body, 0.1);
  pen.capsule(10, 10, 22, 10, 1.3, 1.3, look.body, 0.1);
  // The ring is cut on its own image. Cleared on the icon, its hole would also take away the top
  // of the shank, which reaches up to about y = 5.4.
  Image ring(pen.size(), pen.size());
  FishPen rp(ring);
  rp.ball(16, 5, 3, 3, look.body, 0.1);
  rp.clear(16, 5, 1.4, 1.4);
  pen.img().draw(ring, 0, 0);
  for (int i = 0; i <= 12; ++i) {
    // Angles from 0.1 to 0.88 of a half turn. With y growing downward these lie on the lower side
    // of the circle, so the middle hangs lowest and the arms curve up at both ends.
    const double a = kFishPi * (0.1 + i * 0.065);
    pen.ball(16 + std::cos(a) * 10, 19 + std::sin(a) * 8, 1.6, 1.6, look.body, 0.1);
  }
  pen.shadedPoly({{4, 19}, {7, 16}, {8, 21}}, look.body, 0.1);
  pen.shadedPoly({{28, 19}, {25, 16}, {24, 21}}, look.body, 0.1);
  // The hook tied to it.
  pen.line(20, 10, 24, 14, look.accent[2]);
}

void drawCompass(FishPen& pen, const FishInk& ink, const Look& look, bool watch) {
  if (watch) {
    pen.ball(16, 4.5, 2.5, 2, look.body, 0.1);
    pen.capsule(7, 4, 25, 4, 0.6, 0.6, look.body, 0);
  }
  pen.ball(16, 17, 11, 11, look.body, 0.15);
  pen.ball(16, 17, 8.5, 8.5, ink.r({"pop_plain_shade", "pop_plain", "pop_white"}), 0.1);
  for (int i = 0; i < 12; ++i) {
    const double a = i * kFishPi / 6;
    pen.dot(16 + std::cos(a) * 7.3, 17 + std::sin(a) * 7.3, look.ink);
  }
  if (watch) {
    pen.line(16, 17, 16, 11, look.ink);
    pen.line(16, 17, 20, 18, look.ink);
  } else {
    // The two halves of the needle share their base at y = 17: the red one points up, the stone
    // one down.
    pen.poly({{16, 10}, {18, 17}, {14, 17}}, ink.c("red2"));
    pen.poly({{16, 24}, {18, 17}, {14, 17}}, ink.c("stone2"));
  }
}

void drawCharge(FishPen& pen, const FishInk& ink, const Look& look) {
  pen.line(20, 8, 24, 3, ink.c("wood3"));
  pen.dot(24.5, 2.5, ink.c("flame2"));
  // cylinder takes pixels, unlike the pen's own methods, so the unit figures go through px first.
  // In a 16-pixel icon 8, 8, 16 and 20 become 4, 4, 8 and 10.
  cylinder(pen.img(), pen.px(8), pen.px(8), pen.px(16), pen.px(20), look.body);
  pen.rect(8, 11, 16, 1.5, look.body[0]);
  pen.rect(8, 23, 16, 1.5, look.body[0]);
  pen.ellipse(16, 17, 3, 3, ink.c("yellow2"));
  pen.dot(16, 17, ink.c("ink"));
}

void drawTorpedo(FishPen& pen, const FishInk& ink, const Look& look, bool drill) {
  pen.capsule(7, 16, 24, 16, 4, 4, look.body, 0.1);
  pen.shadedPoly({{8, 15}, {3, 9}, {5, 16}, {3, 23}, {8, 17}}, look.accent, 0.1);
  if (drill) {
    pen.shadedPoly({{24, 11.5}, {31, 16}, {24, 20.5}}, ink.r({"stone1", "stone3", "stone4", "stone5"}), 0.1);
    // The grooves shorten toward the tip, from 7 units to 5 and then 3, following the cone.
    for (int i = 0; i < 3; ++i) pen.line(25 + i * 2, 12.5 + i, 25 + i * 2, 19.5 - i, ink.c("stone1"));
  } else {
    pen.ball(25, 16, 3.5, 3.8, look.accent, 0.15);
  }
  pen.rect(13, 12, 1, 8, look.body[0]);
  pen.rect(19, 12, 1, 8, look.body[0]);
}

void drawSub(FishPen& pen, const FishInk& ink, const Look& look, std::string_view variant) {
  // A variant that is none of these, or empty, gives the plain hull of radius 5. The whale's is 7;
  // the scout's is 4 and also shorter.
  const bool shark = variant == "shark", whale = variant == "whale", scout = variant == "scout";
  if (shark) pen.shadedPoly({{11, 13}, {15, 3}, {18, 13}}, look.body, 0.1);
  pen.shadedPoly({{5, 16}, {1, 10}, {2, 22}}, look.accent, 0.1);
  pen.capsule(scout ? 9 : 7, 17, scout ? 22 : 24, 17,
              whale   ? 7
              : scout ? 4
                      : 5,
              whale   ? 7
              : scout ? 4
                      : 5,
              look.body, 0.1);
  pen.rect(14, 7, 6, 5, look.body[2]);
  pen.line(17, 7, 17, 3, look.body[1]);
  pen.line(17, 3, 20, 3, look.body[1]);
  for (int i = 0; i < 3; ++i) {
    pen.ellipse(11 + i * 5, 17, 1.5, 1.5, look.body[0]);
    pen.dot(11 + i * 5, 17, ink.c("cyan2"));
  }
  if (shark) {
    pen.line(21, 20, 28, 18, look.ink);
    for (int i = 0; i < 4; ++i) pen.dot(22 + i * 1.7, 19.5 - i * 0.45, ink.c("white"));
    pen.dot(25, 14.5, ink.c("red3"));
  }
  if (whale) pen.line(27, 10, 28, 6, ink.c("water5"));
  pen.ellipse(28, 17, 1.2, 2.5, look.body[1]);
}

void drawDrone(FishPen& pen, const FishInk& ink, const Look& look) {
  for (int s : {-1, 1})
    for (int i = 0; i < 3; ++i) {
      const double x0 = 16 + s * 4, y0 = 17 + i;
      // Upper and lower leg meet at (x0 + s * (7 + i), y0 - 5 + i * 2), the knee, which both lines
      // spell out; change them together.
      pen.line(x0, y0, x0 + s * (7 + i), y0 - 5 + i * 2, look.body[1]);
      pen.line(x0 + s * (7 + i), y0 - 5 + i * 2, x0 + s * (10 + i), y0 + 7, look.body[1]);
    }
  pen.ball(16, 16, 7, 6, look.body, 0.15);
  pen.ellipse(16, 16, 2.5, 2.5, look.ink);
  pen.ellipse(16, 16, 1.3, 1.3, ink.c("red3"));
  pen.line(16, 10, 16, 5, look.body[1]);
  pen.dot(16, 4.5, ink.c("red4"));
}

void drawPipe(FishPen& pen, const FishInk& ink, const Look& look) {
  // The lying pipe goes first and the standing one over its right end; the ball drawn last covers
  // the corner as an elbow.
  cylinderLying(pen.img(), pen.px(2), pen.px(11), pen.px(20), pen.px(9), look.body);
  cylinder(pen.img(), pen.px(17), pen.px(11), pen.px(9), pen.px(19), look.body);
  pen.rect(15, 9, 3, 13, look.accent[2]);
  pen.rect(16, 26, 12, 3, look.accent[2]);
  pen.ball(21.5, 15.5, 3, 3, look.accent, 0.1);
}

void drawPiston(FishPen& pen, const FishInk& ink, const Look& look) {
  cylinder(pen.img(), pen.px(9), pen.px(14), pen.px(14), pen.px(15), look.body);
  pen.rect(14.5, 3, 3, 11, look.accent[3]);
  // A darker strip one unit wide along the left edge gives the flat rod a shaded side.
  pen.rect(14, 3, 1, 11, look.accent[1]);
  pen.rect(8, 13, 16, 2, look.body[0]);
  pen.rect(8, 19, 16, 1, look.body[1]);
  pen.rect(8, 24, 16, 1, look.body[1]);
  pen.ball(16, 3, 2.5, 2, look.accent, 0.1);
}

void drawCross(FishPen& pen, const FishInk& ink, const Look& look) {
  pen.shadedPoly({{13, 3},
                  {19, 3},
                  {19, 11},
                  {27, 11},
                  {27, 17},
                  {19, 17},
                  {19, 29},
                  {13, 29},
                  {13, 17},
                  {5, 17},
                  {5, 11},
                  {13, 11}},
                 look.body, 0.1);
  pen.ball(16, 14, 3, 3, look.accent, 0.2);
  for (const auto& [x, y] : {std::pair{16.0, 5.5}, std::pair{7.5, 14.0}, std::pair{24.5, 14.0}, std::pair{16.0, 26.5}})
    pen.dot(x, y, look.body[4]);
}

// ---- putting a species together ----------------------------------------------------------------

Look lookOf(const FishInk& ink, std::string_view id, const std::vector<std::string_view>& words, const Family& family) {
  // The order of the steps matters: the base colour is settled first, the accent is derived from
  // it, then fin, ink and glow follow, and the abyssal darkening and the parts come last because
  // they build on what is there.
  Look l;
  const std::string_view group = speciesGroup(id);
  l.seed = textHash(id);
  l.base = speciesColour(ink, id);
  // The group counts as well as the words, so a species in row_10_spirit is a ghost even if its id
  // does not say so.
  l.ghost = carries(id, words, "ghost") || group == "row_10_spirit" || carries(id, words, "phantom");
  l.skeleton = carries(id, words, "skeleton");
  l.mech = group == "row_12_relics" || carries(id, words, "mech") || carries(id, words, "robot");
  l.cosmic = group == "row_11_cosmic" || carries(id, words, "cosmic") || carries(id, words, "astral") ||
             carries(id, words, "nebula");
  l.abyssal = group == "row_14_abyssal" || carries(id, words, "abyssal") || carries(id, words, "abysslace");
  l.dead = id == "dead_fish";
  l.albino = carries(id, words, "albino");
  const int floor = expeditionFloor(id);
  l.icy = floor == 6;
  const int rank = floorRank(id);
  // Ranks 14 to 18 of a floor are rare, 19 to 21 epic and 22 or more legendary; lower ones stay
  // ordinary.
  if (floor > 0 && floor < 10) l.rank = rank >= 22 ? 3 : rank >= 19 ? 2 : rank >= 14 ? 1 : 0;
  // Floor 10 has its own, lower limits: rare from 8, epic from 11 and legendary from 13.
  if (floor == 10) l.rank = rank >= 13 ? 3 : rank >= 11 ? 2 : rank >= 8 ? 1 : 0;
  // Bridge species are on no floor, so their rank is set by name: the two listed are legendary,
  // the others rare.
  if (id.rfind("bridge_", 0) == 0) l.rank = (id == "bridge_crowned_dragonfish" || id == "bridge_royal_axolotl") ? 3 : 1;

  // A working copy; l.base keeps the colour as it was found.
  Rgba base = l.base;
  if (l.ghost) base = mixRgba(base, ink.c("white"), 0.3);
  // Follows the ghost step and replaces its result, so a dead fish is stone3 whatever colour its
  // id would give.
  if (l.dead) base = ink.c("stone3");
  l.body = ink.rampOf(base);
  l.belly = ink.rampOf(mixRgba(base, ink.c("cream"), 0.45));
  // The accent: a second colour word, or a shifted shade of the base.
  size_t where = 0;
  Rgba first{};
  if (colourWord(ink, id, 0, first, &where)) {
    // The second search starts after the next '_' beyond the start of the first colour. In a
    // two-word colour that '_' lies inside it, so "red_brown" gives a wood2 body from the pair and
    // a wood3 accent from "brown". A second word that yields the same colour is passed over, since
    // the accent would not show against the body.
    const size_t after = id.find('_', where);
    Rgba second{};
    if (after != std::string_view::npos && colourWord(ink, id, after + 1, second) && !(second == first)) {
      l.accentBase = second;
      l.hasAccent = true;
    }
  }
  if (!l.hasAccent) {
    // Picks the side with more contrast: a light base is darkened toward ink, a dark one lightened
    // toward white.
    const bool lightBase = lightness(base) > 0.55;
    l.accentBase = mixRgba(base, lightBase ? ink.c("ink") : ink.c("pop_white"), lightBase ? 0.45 : 0.5);
    // These patterns get a stronger accent: 55% ink on a light base, plain pop_white on a dark
    // one. family.pattern is read here, so a pattern set by a word such as "spotted", applied
    // further down, does not change the accent.
    if (family.pattern == Pattern::Bands || family.pattern == Pattern::Spots || family.pattern == Pattern::Patches)
      l.accentBase = lightBase ? mixRgba(base, ink.c("ink"), 0.55) : ink.c("pop_white");
  }
  l.accent = ink.rampOf(l.accentBase);
  // The fins take 35% of the accent. Fish with a named second colour do not use this ramp for
  // their fins, as finRampOf hands them the accent, but wings and spikes still do.
  l.fin = ink.rampOf(mixRgba(base, l.accentBase, 0.35));
  if (l.mech) l.fin = ink.rampOf(mixRgba(base, ink.c("stone1"), 0.3));
  // A ghost is outlined in its own darkest shade, so l.body has to be ready by this point.
  l.ink = l.ghost ? l.body[0] : ink.c("ink");
  l.eyeWhite = ink.c("pop_white");
  // The order of the tests decides when several looks apply: a cosmic ghost glows in yellow3, an
  // abyssal one in cyan2.
  l.glow = l.cosmic    ? ink.c("yellow3")
           : l.abyssal ? ink.c("cyan2")
           : l.ghost   ? ink.c("cyan3")
           : l.mech    ? ink.c("cyan2")
                       : ink.c("flame4");
  if (l.abyssal && !l.ghost) {
    // Just body and belly are darkened. Accent and fins keep the ramps made from the lighter base
    // and stand out against them. The belly shares the body's ramp, so the underside is no longer
    // creamy. A ghost is left light.
    l.body = ink.rampOf(mixRgba(base, ink.c("ink"), 0.25));
    l.belly = l.body;
  }
  // Starts from the family's set. Nothing below clears a bit, so the extras for words, depth, rank
  // and frost can simply add theirs.
  l.parts = family.parts;
  l.pattern = family.pattern;
  // The words that add a part or change the pattern.
  for (const PartWord& pw : kPartWords)
    if (carries(id, words, pw.word)) l.parts |= pw.parts;
  for (const PatternWord& pw : kPatternWords)
    if (carries(id, words, pw.word)) l.pattern = pw.pattern;
  if (l.abyssal) l.parts |= kLights | kBigEye;
  if (l.rank >= 3)
    l.parts |= kCrown | kSparks;
  else if (l.rank == 2)
    l.parts |= kSparks;
  // Floor-6 species whose hash divides by 3 grow spikes, on top of what their family has.
  if (l.icy && (l.seed % 3 == 0)) l.parts |= kSpikes;
  return l;
}

// The fish shape of the id, with the words' proportions and the id's own small variations.
FishShape shapeFor(std::string_view id, const std::vector<std::string_view>& words, const Family& family,
                   const Look& look) {
  // A copy, so the shared constexpr shape is not changed.
  FishShape s = family.shape;
  // The factors of several words multiply. "long" has four letters, so carries also finds it at
  // the start of a word such as "longfin", which is stretched as well.
  if (carries(id, words, "long")) {
    s.len *= 1.2;
    s.height *= 0.8;
  }
  if (carries(id, words, "round")) {
    s.height *= 1.35;
    s.len *= 0.85;
    s.blunt *= 0.7;
  }
  if (carries(id, words, "small") || carries(id, words, "tiny")) {
    s.len *= 0.78;
    s.height *= 0.8;
    s.tailLen *= 0.8;
  }
  if (carries(id, words, "spiky")) s.dorsal = Dorsal::Spiny;
  if (carries(id, words, "swallowtail") || carries(id, words, "twigtail")) s.tail = Tail::Swallow;
  const uint32_t h = look.seed;
  // Different hash arguments vary the measures separately: length by 6% either way, height by 8%,
  // tail by 10% and dorsal fin by 15%. This comes before the fit below, so the fit sees the varied
  // size.
  s.len *= 0.94 + 0.12 * hash01(1, 0, h);
  s.height *= 0.92 + 0.16 * hash01(2, 0, h);
  s.tailLen *= 0.9 + 0.2 * hash01(3, 0, h);
  s.dorsalH *= 0.85 + 0.3 * hash01(4, 0, h);
  // Fill the icon: the fish's length to about 27 units (less for the small ones), its height and
  // fins within the square.
  const bool small = carries(id, words, "small") || carries(id, words, "tiny");
  // The same 85% share of the tail that drawFishBody uses to centre the fish. If the two differed,
  // the fit would aim at a length that is not drawn.
  const double length = s.len + (s.tail == Tail::Point ? 0 : s.tailLen * 0.85);
  const double height = s.height + s.dorsalH + 3;
  // The tighter of the two limits wins. kPlain before variation gives 27.5 / 25.95 = 1.06 by
  // length and 25 / 16.5 = 1.52 by height, so it grows by 1.06. kDisc is held by its height: 25 /
  // 22.5 = 1.11. The clamp stops a tiny fish from growing past 1.35 and a long one from shrinking
  // below 0.85, even if it then misses the target.
  const double fill = std::clamp(std::min((small ? 23.0 : 27.5) / length, 25.0 / height), 0.85, 1.35);
  s.len *= fill;
  s.height *= fill;
  s.tailLen *= fill;
  s.tailW *= fill;
  s.dorsalH *= fill;
  // The lengths are scaled together so the proportions hold; peak, blunt, topK and botK are powers
  // and ratios and need no change.
  s.wave *= fill;
  return s;
}

}  // namespace

std::string_view speciesGroup(std::string_view id) {
  // The limits follow the order of FISH_IDS: 0 to 299 are the sprite rows, 300 to 314 the bridge
  // species, 315 to 410 the expedition and the rest floor 10. Index 260 gives 260 / 25 = 10,
  // row_11_cosmic. An unknown id gives an empty view, which matches none of the group tests.
  const int idx = speciesIndex(id);
  if (idx < 0) return {};
  if (idx < 300) return kSpriteRows[idx / 25];
  if (idx < 315) return "bridge-expansion";
  if (idx < 315 + 96) return "expedition";
  return "expedition-floor-10";
}

Rgba speciesColour(const FishInk& ink, std::string_view id) {
  // The sources in falling order: the exact floor-10 id, a colour word in the id, the floor's
  // theme, a natural colour by name, and the row's default. The floor-10 table has to come first,
  // or the word "moss" in exp_f10_moss_guppy would decide instead of its listed colour.
  for (const auto& [fid, hex] : kFloorTenColours)
    if (fid == id) return hexColour(hex);
  Rgba c{};
  if (colourWord(ink, id, 0, c)) return c;
  // The floor is also the condition: 0 means the id is not from the expedition and falls through
  // to the table below.
  if (const int floor = expeditionFloor(id)) return floorThemeColour(ink, id, floor);
  // Ids without a colour word: the family's natural colour, else the row's.
  // clang-format off
  static constexpr std::pair<std::string_view, std::string_view> kNatural[] = {
      {"squid", "pink2"}, {"alien_octopus", "leaf5"}, {"ammonite", "dirt2"}, {"pupfish", "blue2"},
      {"eel_garden", "cream"}, {"energized", "cyan1"}, {"fairy", "pink1"}, {"oyster", "stone3"},
      {"sea_slug", "purple2"}, {"dead_fish", "stone3"}, {"puffer_fish", "sand3"}, {"runic", "echo3"},
      {"moonfish", "stone4"}, {"prawn", "orange3"}, {"crab", "orange1"}, {"trilobite", "dirt1"},
      {"krill", "pink1"}, {"plankton", "mint1"}, {"bullhead", "wood2"}, {"arctic_char", "red3"},
      {"grayling", "stone3"}, {"gudgeon", "dirt2"}, {"huchen", "red1"}, {"loach", "sand2"},
      {"minnow", "field4"}, {"stickleback", "field2"}, {"whitefish", "stone5"}, {"mandarin", "orange1"},
      {"gramma", "purple2"}, {"anchor", "stone2"}, {"clock", "sand3"}, {"depth_charge", "stone1"},
      {"drill", "orange0"}, {"piston", "stone3"}, {"sea_watch", "sand4"}, {"spider_drone", "stone1"},
      {"sub_", "sand2"}, {"torpedo", "stone2"}, {"pipe", "orange0"}, {"mechanical_cross", "sand3"},
      {"octobot", "stone3"}, {"turtle", "leaf2"}, {"fish_robot", "stone4"}, {"crab_mech", "stone3"},
      {"cosmic_axolotl", "pink1"}, {"cosmic_butterfly", "blue2"}, {"cosmic_crescent", "yellow2"},
      {"cosmic_jellyfish", "purple3"}, {"cosmic_wraith", "castle4"}, {"flying_fish", "blue1"},
      {"viperfish", "stone0"}, {"blobfish", "pink2"}, {"gulper", "castle2"}, {"sea_angel", "water6"},
      {"bobbit", "orange1"}, {"trilobite", "dirt1"}, {"gear", "sand1"}, {"squid", "pink2"},
      {"bridge_lance_tetra", "cyan1"}, {"bridge_crown_carp", "orange1"}, {"bridge_hatchetfish", "stone4"},
      {"bridge_moon_discus", "stone5"}, {"bridge_crystal_puffer", "cyan2"}, {"bridge_banner_triggerfish", "red2"},
      {"bridge_veil_betta", "blue1"}, {"bridge_comet_angelfish", "yellow1"}, {"bridge_bishop_fish", "purple2"},
      {"bridge_lily_dragonfish", "pink1"}, {"bridge_sickle_moray", "field2"}, {"bridge_crowned_dragonfish", "ink_soft"},
      {"bridge_lantern_angler", "leaf2"}, {"bridge_ghost_hammerhead", "blue2"}, {"bridge_royal_axolotl", "pink2"},
  };  // clang-format on

  // A plain substring search, looser than carries. The first hit ends it, so of two keys that fit
  // one id the earlier one counts.
  for (const auto& [key, name] : kNatural)
    if (id.find(key) != std::string_view::npos) return ink.c(name);
  return ink.c(rowDefaultColour(speciesGroup(id)));
}

void drawSpecies(Image& img, const FishInk& ink, std::string_view id) {
  // The whole path of one picture: split the id, choose the family, build the Look, draw the body
  // on the branch for its kind, then add glints, outline, ghost aura and top parts. img is
  // expected to start transparent, since glints, aura and sparks are all steered by which pixels
  // are empty.
  const std::vector<std::string_view> words = speciesWords(id);
  bool found = false;
  // Held by value because defaultFamily may replace it.
  Family family = familyOf(id, words, found);
  if (!found) family = defaultFamily(speciesGroup(id), textHash(id));
  const Look look = lookOf(ink, id, words, family);
  FishPen pen(img);
  // The point from which drawFishTopParts places crown, halo and spout, in design units. The
  // branches adjust it to their drawing; what a branch leaves alone stays at (16, 10).
  double headX = 16, headY = 10;
  const uint32_t h = look.seed;
  switch (family.kind) {
    case Kind::Fish:
    case Kind::Eel: {
      const FishShape s = shapeFor(id, words, family, look);
      // A skeleton skips wings, trail, parts and mouth, and keeps the default head point.
      if (look.skeleton) {
        drawSkeletonFish(pen, ink, look, s);
        break;
      }
      if (look.parts & kWings) {
        FishShape probe = s;
        const double tail = probe.tail == Tail::Point ? 0 : probe.tailLen * 0.85;
        // The wings lie behind the body but need its frame, which drawFishBody returns after it
        // has painted. So the frame is worked out here beforehand with the same formulas. The two
        // have to be kept equal, or the wings would sit off the flank.
        BodyFrame b{16 - (probe.len + tail) / 2 + tail,
                    probe.len,
                    16 + (probe.dorsalH - 2) * 0.25,
                    probe.height / 2,
                    probe.peak,
                    probe.blunt,
                    probe.topK,
                    probe.botK,
                    probe.wave};
        drawWings(pen, look, b);
      }
      if (look.parts & kTrail) {
        // Also behind the body, hence before it. The flames run from x = 8 to the left edge, where
        // the tail partly covers them.
        pen.shadedPoly({{8, 13}, {0, 9}, {3, 16}, {0, 23}, {8, 19}}, ink.r({"flame0", "flame1", "flame2", "flame4"}),
                       0.1);
      }
      // Parts go over the body, and the eye and mouth over the parts, so a part that reaches the
      // face does not hide them.
      const FishResult fr = drawFishBody(pen, s, look);
      drawFishParts(pen, ink, look, fr);
      drawEye(pen, look, fr.eyeX, fr.eyeY);
      drawMouth(pen, look, fr.frame);
      // Taken from the frame in use, so a crown follows the proportions this id ended up with.
      headX = fr.frame.x(0.8);
      headY = fr.frame.top(0.8);
      if (look.dead) {
        // Belly up.
        const Image upright = img;
        // Rows are read from a copy. Mirrored in place, the lower half would be read back from
        // rows that had already been overwritten.
        for (int y = 0; y < img.height(); ++y)
          for (int x = 0; x < img.width(); ++x) img.set(x, y, upright.at(x, img.height() - 1 - y));
      }
      break;
    }
    case Kind::GardenEel:
      drawGardenEel(pen, ink, look);
      headX = 18;
      headY = 3;
      break;
    case Kind::Jelly:
      drawJelly(pen, ink, look);
      headY = 6;
      break;
    case Kind::Octopus:
      // Some kinds serve several nouns, and the id's text picks the variant here and in the crab,
      // lobster, compass and torpedo branches.
      drawOctopus(pen, ink, look, id.find("squid") != std::string_view::npos);
      headY = 5;
      break;
    case Kind::Crab:
      drawCrab(pen, ink, look, id.find("hermit") != std::string_view::npos,
               id.find("fiddler") != std::string_view::npos, id.find("spider") != std::string_view::npos);
      headY = 9;
      break;
    case Kind::Lobster: {
      const bool shrimp = id.find("shrimp") != std::string_view::npos || id.find("prawn") != std::string_view::npos ||
                          id.find("krill") != std::string_view::npos;
      const double scale = id.find("krill") != std::string_view::npos      ? 0.7
                           : id.find("crayfish") != std::string_view::npos ? 0.9
                                                                           : 1;
      drawLobster(pen, ink, look, shrimp, scale);
      headX = 23;
      headY = 11;
      break;
    }
    case Kind::Ray:
      drawRay(pen, ink, look);
      headX = 22;
      headY = 9;
      break;
    case Kind::Star:
      drawStar(pen, ink, look, false);
      headY = 5;
      break;
    case Kind::StarSpirit:
      drawStar(pen, ink, look, true);
      headY = 5;
      break;
    case Kind::Oyster:
    case Kind::Snail:
    case Kind::Ammonite:
    case Kind::Nautilus:
      drawShellThing(pen, ink, look, family.kind);
      headY = 6;
      break;
    case Kind::Slug:
      drawSlug(pen, ink, look);
      headX = 25;
      headY = 11;
      break;
    case Kind::Turtle:
      drawTurtle(pen, ink, look);
      headX = 25;
      headY = 12;
      break;
    case Kind::Axolotl:
      drawAxolotl(pen, ink, look);
      headX = 23;
      headY = 11;
      break;
    case Kind::Blob:
      // Reads the family's parts and not look.parts, so the nose depends on the table entry alone
      // and not on other words of the id. The worm's jaws are chosen in the same way.
      drawBlob(pen, ink, look, (family.parts & kSnout) != 0);
      headY = 9;
      break;
    case Kind::Orb:
      drawOrb(pen, ink, look, false);
      headY = 6;
      break;
    case Kind::Eye:
      drawOrb(pen, ink, look, true);
      headY = 6;
      break;
    case Kind::Shard:
      drawShard(pen, ink, look, h);
      headY = 4;
      break;
    case Kind::Cluster:
      drawCluster(pen, ink, look);
      headY = 5;
      break;
    case Kind::Debris:
      drawDebris(pen, ink, look, h);
      headY = 7;
      break;
    case Kind::Wisp:
      drawWisp(pen, ink, look);
      headY = 5;
      break;
    case Kind::Comet:
      drawComet(pen, ink, look);
      headX = 23;
      headY = 9;
      break;
    case Kind::Crescent:
      drawCrescent(pen, ink, look);
      headX = 10;
      headY = 7;
      break;
    case Kind::Butterfly:
      drawButterfly(pen, ink, look);
      headY = 6;
      break;
    case Kind::Leaf:
      drawLeaf(pen, ink, look);
      headX = 22;
      headY = 5;
      break;
    case Kind::Pixie:
      drawPixie(pen, ink, look);
      headY = 7;
      break;
    case Kind::Wraith:
      drawWraith(pen, ink, look);
      headY = 4;
      break;
    case Kind::SeaAngel:
      drawSeaAngel(pen, ink, look);
      headY = 4;
      break;
    case Kind::Gear:
      drawGear(pen, ink, look);
      headY = 4;
      break;
    case Kind::Anchor:
      drawAnchor(pen, ink, look);
      headY = 2;
      break;
    case Kind::Compass:
      drawCompass(pen, ink, look, id.find("watch") != std::string_view::npos);
      headY = 4;
      break;
    case Kind::Charge:
      drawCharge(pen, ink, look);
      headY = 6;
      break;
    case Kind::Torpedo:
      drawTorpedo(pen, ink, look, id.find("drill") != std::string_view::npos);
      headY = 10;
      break;
    case Kind::Sub:
      // The second word names the variant: in an id such as "sub_shark" it is "shark". An id of
      // one word passes an empty view, which gives the plain hull.
      drawSub(pen, ink, look, words.size() > 1 ? words[1] : std::string_view{});
      headX = 12;
      headY = 7;
      break;
    case Kind::Drone:
      drawDrone(pen, ink, look);
      headY = 9;
      break;
    case Kind::Pipe:
      drawPipe(pen, ink, look);
      headY = 9;
      break;
    case Kind::Piston:
      drawPiston(pen, ink, look);
      headY = 2;
      break;
    case Kind::Cross:
      drawCross(pen, ink, look);
      headY = 2;
      break;
    case Kind::TubeWorm:
      drawWorm(pen, ink, look, false, true);
      headY = 3;
      break;
    case Kind::Worm:
      drawWorm(pen, ink, look, (family.parts & kFangs) != 0, false);
      headX = 26;
      headY = 12;
      break;
    case Kind::Trilobite:
      drawTrilobite(pen, ink, look);
      headY = 3;
      break;
    case Kind::Plankton:
      drawPlankton(pen, ink, look, h);
      headY = 6;
      break;
  }
  if (family.kind != Kind::Fish && family.kind != Kind::Eel) {
    // Two glints placed by the id, so two look-alike things of one family never share a picture.
    for (int i = 0, placed = 0; i < 64 && placed < 2; ++i) {
      // Up to 64 tries to place two. A place counts if the pixel and its four neighbours are
      // painted, so a glint stays inside the drawing and off its edge. A very thin drawing may end
      // with fewer. Fish and eels are left out, as shapeFor already varies them.
      const int x = static_cast<int>(hash01(i, 3, h) * img.width()),
                y = static_cast<int>(hash01(i, 4, h) * img.height());
      if (img.at(x, y).transparent() || img.at(x - 1, y).transparent() || img.at(x + 1, y).transparent() ||
          img.at(x, y - 1).transparent() || img.at(x, y + 1).transparent())
        continue;
      img.set(x, y, placed == 0 ? look.body[4] : look.body[3]);
      ++placed;
    }
  }
  // Follows the body steps and comes before aura and top parts: the aura is measured from the
  // outlined shape, and crowns and sparks stay without an edge line.
  outline(img, look.ink);
  if (look.ghost) {
    // A spirit's faint aura: every other pixel around the outline in its glow.
    const Image solid = img;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        // solid is read while img is written, so new aura pixels do not count as neighbours and
        // the aura stays one pixel deep. (x + y) % 2 thins it to a checkerboard.
        if (!solid.at(x, y).transparent() || (x + y) % 2) continue;
        if (!solid.at(x - 1, y).transparent() || !solid.at(x + 1, y).transparent() ||
            !solid.at(x, y - 1).transparent() || !solid.at(x, y + 1).transparent())
          img.set(x, y, look.glow);
      }
  }
  // Last of all, so these parts sit over the outline. Sparks look for empty pixels and so keep off
  // the aura's pixels as well.
  drawFishTopParts(pen, ink, look, headX, headY);
}

}  // namespace qwib::spritebuild
