// The fishing icons: every species (fishing_species), the junk row, the rods, the tackle and the
// undiscovered fish's question mark, each one PNG of its own. planFishingIcons lists them from
// the game's own id lists, so a new species or rod gets its file (and a drawing, or the build
// stops) without touching the source.
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/fish_ids.h"
#include "game/data/rod_looks.h"
#include "tools/spritebuild/generators/fishing_kit.h"
#include "tools/spritebuild/generators/fishing_species.h"
#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

namespace {

// Pi for the tyre's tread, the banana rod's bend, the hook's curve and the question mark. Standard
// C++ does not promise an M_PI in <cmath>.
constexpr double kGearPi = 3.14159265358979323846;

// ---- junk --------------------------------------------------------------------------------------

constexpr std::string_view kJunk[] = {"boot", "can", "tire", "bottle", "branch"};

// The last case has no test of its own: "branch" and any other id end up there. A new entry in
// kJunk therefore needs a case above it, or its file will show a branch.
void drawJunk(Image& img, const FishInk& k, std::string_view id) {
  FishPen pen(img);
  if (id == "boot") {
    pen.shadedPoly({{8, 4}, {17, 4}, {17, 18}, {25, 20}, {28, 24}, {27, 27}, {7, 27}},
                   k.r({"wood0", "wood1", "wood2", "wood3"}), 0.1);
    pen.rect(6, 26, 23, 2, k.c("ink_soft"));
    pen.rect(7, 4, 11, 2, k.c("wood3"));
    for (int i = 0; i < 3; ++i) pen.dot(17, 9 + i * 3, k.c("stone4"));
    pen.line(11, 12, 13, 20, k.c("wood0"));
    pen.dot(22, 16, k.c("water5"));
  } else if (id == "can") {
    // cylinder works on the image directly, so its numbers go through pen.px first, while the
    // pen's own methods take the drawing's coordinates as they are.
    cylinder(img, pen.px(9), pen.px(7), pen.px(14), pen.px(20),
             k.r({"stone1", "stone2", "stone3", "stone4", "stone5"}));
    pen.rect(9, 12, 14, 8, k.c("red2"));
    pen.rect(9, 14, 14, 2, k.c("pop_white"));
    pen.rect(9, 6, 14, 2, k.c("stone4"));
    pen.line(14, 6, 18, 3, k.c("stone3"));
    pen.line(21, 21, 23, 26, k.c("stone0"));
  } else if (id == "tire") {
    // The tyre is built on an image of its own so that clear cuts the hole out of the tyre alone,
    // and the result is then laid over img.
    Image t(img.width(), img.height());
    FishPen tp(t);
    tp.ball(16, 16, 13, 13, k.r({"ink", "ink_soft", "stone0", "stone1"}), 0.1);
    tp.clear(16, 16, 6, 6);
    img.draw(t, 0, 0);
    for (int i = 0; i < 12; ++i) {
      // Twelve tread marks, 30 degrees apart, run from radius 9 to 12, between the hole at 6 and
      // the edge at 13. For i = 3 the line goes from (16, 25) to (16, 28).
      const double a = i * kGearPi / 6;
      pen.line(16 + std::cos(a) * 9, 16 + std::sin(a) * 9, 16 + std::cos(a) * 12, 16 + std::sin(a) * 12, k.c("stone0"));
    }
    pen.dot(9, 20, k.c("leaf3"));
    pen.dot(10, 21, k.c("leaf2"));
  } else if (id == "bottle") {
    pen.capsule(9, 19, 22, 12, 5, 5, k.r({"leaf0", "leaf1", "leaf2", "leaf4", "leaf6"}), 0.1);
    pen.capsule(22, 12, 28, 8, 2, 1.6, k.r({"leaf0", "leaf1", "leaf2", "leaf4"}), 0.1);
    pen.rect(27, 5, 3, 3, k.c("wood3"));
    pen.line(8, 16, 16, 12, k.c("leaf6"));
    pen.shadedPoly({{11, 16}, {18, 13}, {19, 17}, {12, 20}}, k.r({"dirt3", "cream", "pop_white"}), 0.1);
  } else {
    pen.capsule(3, 24, 29, 10, 2.5, 1.6, k.r({"wood0", "wood1", "wood2", "wood3"}), 0.1);
    pen.capsule(14, 18, 18, 5, 1.6, 1, k.r({"wood0", "wood1", "wood2", "wood3"}), 0.1);
    pen.ellipse(19, 4.5, 2.5, 1.5, k.c("leaf3"));
    pen.ellipse(26, 13, 2, 1.5, k.c("field2"));
  }
  outline(img, k.c("ink"));
}

// ---- rods --------------------------------------------------------------------------------------

// What a rod's icon adds to the shared drawing: the handle's ramp and the ornament.
// clang-format off
enum class RodTrim {
  // drawRod reads the trim in two places. Banana, Prism and Bone change the blank while it is
  // drawn and have empty cases in the later switch; Plain adds nothing; the others are ornaments
  // laid on top.
  Plain, Bands, Gears, Coconut, Roots, Banana, Spines, Pirate, Bone, Gems, Teeth, Flames, Void, Runes, Vines, Deep,
  Prism, Divine,
};
// clang-format on
struct RodArt {
  // Must match the id in ROD_LOOKS, since planFishingIcons takes its rods from there and rodArt
  // looks them up here.
  std::string_view id;
  RodTrim trim;
  // Palette names, one for each of the ramp's four steps. A shorter list would leave null pointers
  // that namesRamp still reads, so a rod with fewer colours repeats one, as rod_skeleton does with
  // horn0.
  const char* handle[4];
  // Besides the reel, these colour the butt cap, the line guides (entry 3), the bands (entry 2)
  // and the gear.
  const char* reel[4];
};
// clang-format off
constexpr RodArt kRodArt[] = {
    {"rod_simple", RodTrim::Plain, {"wood0", "wood1", "wood2", "wood3"}, {"stone1", "stone2", "stone3", "stone4"}},
    {"rod_normal", RodTrim::Bands, {"wood0", "wood1", "wood2", "wood3"}, {"stone1", "stone2", "stone3", "stone4"}},
    {"rod_reinforced", RodTrim::Bands, {"stone0", "stone1", "stone2", "stone3"},
     {"stone1", "stone2", "stone4", "stone5"}},
    {"rod_pro", RodTrim::Bands, {"ink_soft", "stone0", "stone1", "stone2"}, {"blue0", "blue1", "blue2", "blue3"}},
    {"rod_fiberglass", RodTrim::Plain, {"red0", "red1", "red2", "red3"}, {"stone1", "stone2", "stone3", "stone5"}},
    {"rod_carbon", RodTrim::Bands, {"red0", "red1", "red2", "red3"}, {"ink", "ink_soft", "stone1", "stone3"}},
    {"rod_mechanic", RodTrim::Gears, {"wood0", "wood1", "wood2", "wood3"}, {"sand0", "sand1", "sand3", "sand5"}},
    {"rod_coco", RodTrim::Coconut, {"wood0", "wood1", "wood2", "wood3"}, {"wood1", "wood2", "wood4", "cream"}},
    {"rod_roots", RodTrim::Roots, {"wood0", "wood1", "wood2", "wood3"}, {"leaf1", "leaf2", "leaf3", "leaf5"}},
    {"rod_banana", RodTrim::Banana, {"sand0", "sand1", "sand2", "sand3"}, {"wood1", "wood2", "wood3", "wood4"}},
    {"rod_lizard", RodTrim::Spines, {"leaf0", "leaf1", "leaf2", "leaf3"}, {"sand1", "sand3", "yellow1", "yellow3"}},
    {"rod_pirate", RodTrim::Pirate, {"wood0", "wood1", "wood2", "wood3"}, {"sand0", "sand2", "yellow1", "yellow3"}},
    {"rod_skeleton", RodTrim::Bone, {"horn0", "horn0", "horn1", "horn2"}, {"stone0", "stone1", "stone2", "stone3"}},
    {"rod_green", RodTrim::Gems, {"leaf0", "mint0", "mint1", "cream"}, {"sand1", "sand3", "yellow1", "yellow3"}},
    {"rod_blue", RodTrim::Gems, {"blue0", "blue1", "blue2", "blue3"}, {"stone2", "stone3", "stone4", "stone5"}},
    {"rod_shark", RodTrim::Teeth, {"stone0", "stone1", "stone2", "stone3"}, {"red0", "red1", "red2", "red3"}},
    {"rod_infernal", RodTrim::Flames, {"ink", "red0", "red1", "red2"}, {"flame0", "flame1", "flame2", "flame4"}},
    {"rod_void_v2", RodTrim::Void, {"castle1", "purple0", "purple1", "purple2"},
     {"ink", "castle2", "purple2", "purple3"}},
    {"rod_rune", RodTrim::Runes, {"castle1", "castle2", "castle3", "castle4"}, {"cyan0", "cyan1", "cyan2", "cyan3"}},
    {"rod_ancient", RodTrim::Vines, {"wood0", "leaf0", "leaf1", "leaf2"}, {"sand1", "sand3", "yellow1", "yellow3"}},
    {"rod_abyssal_v2", RodTrim::Deep, {"ink", "water0", "water1", "water2"}, {"mon0", "mon2", "mon3", "mon5"}},
    {"rod_prism", RodTrim::Prism, {"purple1", "purple2", "purple3", "purple4"},
     {"stone3", "stone4", "stone5", "white"}},
    {"rod_divine", RodTrim::Divine, {"sand1", "sand3", "yellow2", "yellow3"}, {"flame2", "flame3", "flame5", "white"}},
};
// clang-format on

const RodArt* rodArt(std::string_view id) {
  // A linear search in which the first match wins. The pointer leads into the constant table, so
  // the caller owns nothing; null means the rod has no entry.
  for (const RodArt& a : kRodArt)
    if (a.id == id) return &a;
  return nullptr;
}

// Taking a reference to an array of exactly four makes the compiler reject tables of another
// length.
Ramp namesRamp(const FishInk& k, const char* const (&names)[4]) {
  return {k.c(names[0]), k.c(names[1]), k.c(names[2]), k.c(names[3])};
}

// The rod lies from its butt at the lower left to its tip at the upper right, so it can also be
// stretched along the rod the bird holds.
void drawRod(Image& img, const FishInk& k, std::string_view id) {
  const RodArt* art = rodArt(id);
  // This is where a rod added to the game's list without an entry in kRodArt stops the build.
  if (!art) throw std::runtime_error("no drawing for the rod \"" + std::string(id) + "\"");
  const RodLook& look = rodLook(id);
  Rgba shaftBase{};
  // The shaft's colour comes from the game's rod look, while handle and reel come from kRodArt.
  // Changing the rod's colour in the game data therefore changes the icon too, including the
  // stones of the Gems and Divine trims.
  parseHexColour(look.rod, shaftBase);
  const Ramp shaft = k.rampOf(shaftBase);
  const Ramp handle = namesRamp(k, art->handle), reel = namesRamp(k, art->reel);
  FishPen pen(img);
  const double bx = 4, by = 28, tx = 29, ty = 3;
  // Maps a fraction of the rod's length to a point: 0 is the butt at (4, 28), 1 the tip at (29,
  // 3), and 0.5 gives (16.5, 15.5). Handle, reel, guides and ornaments are placed through it.
  auto at = [&](double t) { return std::pair{bx + (tx - bx) * t, by + (ty - by) * t}; };
  // The blank, thick at the butt and thin at the tip; the banana rod bends.
  for (int i = 0; i < 24; ++i) {
    // Segments advance by 0.03 but are 0.035 long, so neighbours overlap and leave no gaps. The
    // first starts at 0.28, below the handle's end at 0.3, and the handle drawn later hides that
    // joint.
    const double t0 = 0.28 + i * 0.03, t1 = t0 + 0.035;
    auto [x0, y0] = at(t0);
    auto [x1, y1] = at(t1);
    if (art->trim == RodTrim::Banana) {
      // The bend peaks halfway along, 3 down and 2 to the left: the point (16.5, 15.5) moves to
      // (14.5, 18.5). Both ends are shifted by their own t, so the segments still meet.
      y0 += std::sin(t0 * kGearPi) * 3;
      y1 += std::sin(t1 * kGearPi) * 3;
      x0 -= std::sin(t0 * kGearPi) * 2;
      x1 -= std::sin(t1 * kGearPi) * 2;
    }
    // The radius shrinks from about 1.59 at the first segment to about 0.83 at the last.
    const double r = 1.9 - t0 * 1.1;
    Ramp seg = shaft;
    if (art->trim == RodTrim::Prism) {
      static constexpr const char* kHues[] = {"red3", "orange3", "yellow2", "leaf5", "cyan1", "blue2", "purple3"};
      seg = k.rampOf(k.c(kHues[i % 7]));
    }
    // Every fourth segment takes another ramp, which marks the joints between the bones.
    if (art->trim == RodTrim::Bone && i % 4 == 3) seg = k.r({"horn0", "horn1", "horn1", "horn2"});
    pen.capsule(x0, y0, x1, y1, r, r, seg, 0.1);
  }
  // The handle, its grip wraps and the butt cap.
  const auto [h0x, h0y] = at(0.0);
  const auto [h1x, h1y] = at(0.3);
  // Drawn after the blank to cover its thick end, and before the wraps and the reel, which lie on
  // top of it.
  pen.capsule(h0x, h0y, h1x, h1y, 2.7, 2.2, handle, 0.1);
  for (int i = 1; i < 5; ++i) {
    const auto [x, y] = at(i * 0.055);
    // The rod rises to the right at 45 degrees, so a line falling to the right crosses it at a
    // right angle. The bands further down use the same slant.
    pen.line(x - 1.5, y - 1.5, x + 1.5, y + 1.5, handle[0]);
  }
  pen.ball(h0x - 0.5, h0y + 0.5, 2.4, 2.4, reel, 0.1);
  // The reel below the rod, at the top of the handle.
  const auto [rx, ry] = at(0.26);
  pen.capsule(rx, ry, rx + 2, ry + 3, 0.8, 0.8, reel, 0);
  pen.ball(rx + 2.5, ry + 4.5, 3, 3, reel, 0.15);
  pen.dot(rx + 2.5, ry + 4.5, reel[0]);
  // Line guides along the blank.
  for (double t : {0.45, 0.62, 0.78, 0.92}) {
    const auto [x, y] = at(t);
    pen.dot(x + 1.2, y + 1.2, reel[3]);
  }
  // The ornament.
  switch (art->trim) {
    case RodTrim::Plain:
    case RodTrim::Prism:
    case RodTrim::Banana:
    case RodTrim::Bone:
      break;
    case RodTrim::Bands:
      for (double t : {0.34, 0.55, 0.75}) {
        const auto [x, y] = at(t);
        pen.line(x - 1, y - 1, x + 1, y + 1, reel[2]);
      }
      break;
    case RodTrim::Gears: {
      const auto [x, y] = at(0.5);
      // Six teeth, about 60 degrees apart in radians, at radius 2.5. The ball of radius 2 comes
      // afterwards and covers their inner parts, leaving the tips.
      for (int i = 0; i < 6; ++i) pen.dot(x + 3 + std::cos(i * 1.05) * 2.5, y + 3 + std::sin(i * 1.05) * 2.5, reel[1]);
      pen.ball(x + 3, y + 3, 2, 2, reel, 0.1);
      pen.dot(x + 3, y + 3, reel[0]);
      break;
    }
    case RodTrim::Coconut:
      pen.ball(h0x + 1, h0y - 3, 3, 3, k.r({"wood0", "wood1", "wood2", "wood3"}), 0.1);
      pen.dot(h0x + 0.5, h0y - 3.5, k.c("ink"));
      pen.dot(h0x + 2, h0y - 3.5, k.c("ink"));
      break;
    case RodTrim::Roots:
    case RodTrim::Vines:
      for (int i = 0; i < 9; ++i) {
        const auto [x, y] = at(0.3 + i * 0.075);
        // Dots alternate between the two sides of the blank, which makes the strand seem to wind
        // around it. Roots and Vines share the path and the leaf and differ in the dots' colour.
        pen.dot(x + (i % 2 ? 1.3 : -1.3), y + (i % 2 ? 1.3 : -1.3),
                art->trim == RodTrim::Vines ? k.c("leaf4") : k.c("wood2"));
      }
      {
        const auto [x, y] = at(0.6);
        pen.ellipse(x + 2.5, y - 1, 1.8, 1, k.c("leaf3"));
      }
      break;
    case RodTrim::Spines:
      for (int i = 0; i < 6; ++i) {
        const auto [x, y] = at(0.35 + i * 0.1);
        pen.line(x, y, x - 1.5, y - 2, k.c("yellow1"));
      }
      break;
    case RodTrim::Pirate: {
      const auto [x, y] = at(1.0);
      // The line drops five units from the tip and turns back up to the left, so the rod ends in a
      // small hook.
      pen.line(x, y, x, y + 5, k.c("stone4"));
      pen.line(x, y + 5, x - 2, y + 4, k.c("stone4"));
      pen.line(h1x, h1y, h1x + 1, h1y + 1, k.c("yellow1"));
      break;
    }
    case RodTrim::Gems:
    case RodTrim::Divine: {
      const Ramp gem = k.rampOf(shaftBase);
      for (double t : {0.3, 0.65}) {
        const auto [x, y] = at(t);
        pen.ball(x, y, 1.8, 1.8, gem, 0.3);
      }
      // Divine shares the stones with Gems and then adds a wing at the tip.
      if (art->trim == RodTrim::Divine) {
        const auto [x, y] = at(1.0);
        pen.shadedPoly({{x - 1, y + 2}, {x - 6, y - 1}, {x - 4, y + 3}}, k.r({"stone5", "pop_white", "white"}), 0.2);
      }
      break;
    }
    case RodTrim::Teeth:
      for (int i = 0; i < 4; ++i) {
        const auto [x, y] = at(0.4 + i * 0.12);
        pen.poly({{x - 0.5, y - 0.5}, {x - 1.5, y - 2.5}, {x + 0.5, y - 1}}, k.c("pop_white"));
      }
      break;
    case RodTrim::Flames:
      for (int i = 0; i < 4; ++i) {
        const auto [x, y] = at(0.38 + i * 0.15);
        pen.poly({{x - 1, y}, {x - 1.5, y - 3.5}, {x + 1, y - 1}}, k.c(i % 2 ? "flame1" : "flame2"));
      }
      break;
    case RodTrim::Void:
    case RodTrim::Deep: {
      const auto [x, y] = at(0.98);
      // The orb sits almost at the end of the blank and covers its tip. Void and Deep differ in
      // its colours alone.
      pen.ball(x - 1, y + 1, 2.2, 2.2,
               art->trim == RodTrim::Void ? k.r({"purple0", "purple2", "purple3", "purple4"})
                                          : k.r({"mon1", "mon3", "mon4", "mon5"}),
               0.3);
      break;
    }
    case RodTrim::Runes:
      for (double t : {0.4, 0.6, 0.8}) {
        const auto [x, y] = at(t);
        pen.dot(x - 1.6, y - 1.6, k.c("cyan2"));
        pen.dot(x + 1.6, y + 1.6, k.c("cyan2"));
      }
      break;
  }
  // The ink goes on before the glints, so that they stay free of a dark edge.
  outline(img, k.c("ink"));
  if (!look.glow.empty()) {
    // "rainbow" is a word and not a hex colour, so it is caught before parsing and shown as white.
    // Other glows are parsed and replaced by the nearest colour the palette offers.
    const Rgba g = look.glow == "rainbow" ? k.c("white") : k.nearest([&] {
      Rgba c{};
      parseHexColour(look.glow, c);
      return c;
    }());
    fishTwinkle(img, pen.px(24), pen.px(4), k.c("white"), g);
    // The aura adds a second glint near the handle. It is tested inside the glow's branch, so an
    // aura without a glow draws nothing.
    if (!look.aura.empty()) fishTwinkle(img, pen.px(8), pen.px(14), k.c("white"), g);
  }
}

// ---- tackle ------------------------------------------------------------------------------------

constexpr std::string_view kTackle[] = {"bait_coastal_chum",
                                        "bait_freshwater_pellet",
                                        "bait_river_grub",
                                        "bait_reef_coral",
                                        "bait_crab",
                                        "bait_exotic_reef_prism",
                                        "bait_spirit",
                                        "bait_mech",
                                        "bait_ocean_minnow",
                                        "bait_creature_morsel",
                                        "bait_cosmic",
                                        "bait_abyssal",
                                        "shiny_bait_coastal",
                                        "shiny_bait_freshwater",
                                        "shiny_bait_river",
                                        "shiny_bait_reef",
                                        "shiny_bait_crab",
                                        "shiny_bait_exotic_reef",
                                        "shiny_bait_ocean",
                                        "shiny_bait_creature",
                                        "shiny_bait_expedition",
                                        "shiny_bait_spirit",
                                        "shiny_bait_mechanical",
                                        "shiny_bait_cosmic",
                                        "shiny_bait_abyssal",
                                        "hook_wood",
                                        "hook_bronze",
                                        "hook_iron",
                                        "hook_gold",
                                        "hook_diamond",
                                        "hook_ancient",
                                        "hook_cursed",
                                        "lure_basic",
                                        "lure_advanced",
                                        "lure_pro",
                                        "lure_master",
                                        "lure_legend"};

// The bait of a water type; `type` is the word after "bait_" or "shiny_bait_".
void drawBait(FishPen& pen, const FishInk& k, std::string_view type) {
  // The pen's image is needed for cylinder and shadedBox, which take an image instead of a pen.
  Image& img = pen.img();
  // rfind with position 0 tests whether the word starts with the prefix. One case thus serves both
  // names of a water type: "river_grub" and "river" give the same picture, and "mech" also catches
  // "mechanical". "exotic_reef" does not match "reef", because that word is not at the start.
  if (type.rfind("coastal", 0) == 0) {
    // A bucket of chum.
    pen.shadedPoly({{7, 12}, {25, 12}, {23, 28}, {9, 28}}, k.r({"stone1", "stone2", "stone3", "stone4"}), 0.1);
    pen.ellipse(16, 12, 9, 2.5, k.c("red1"));
    for (int i = 0; i < 5; ++i) pen.dot(10 + i * 3, 11.5 + (i % 2), k.c(i % 2 ? "red3" : "pink2"));
    pen.line(7, 12, 16, 4, k.c("stone2"));
    pen.line(16, 4, 25, 12, k.c("stone2"));
  } else if (type.rfind("freshwater", 0) == 0) {
    // Seven pellets in two rows: i = 0 to 3 lie at y = 24 from x = 8, and i = 4 to 6 at y = 20
    // from x = 10.5, half a step over, so they rest in the gaps.
    for (int i = 0; i < 7; ++i)
      pen.ball(8 + (i % 4) * 5 + (i / 4) * 2.5, 24 - (i / 4) * 4, 2.6, 2.2,
               k.r({"field0", "field2", "field4", "field5"}), 0.2);
    pen.ellipse(22, 10, 5, 2.5, k.c("leaf3"));
    pen.line(22, 10, 18, 10, k.c("leaf1"));
  } else if (type.rfind("river", 0) == 0) {
    // The balls are 3.5 apart and 5.6 wide, so they merge into one body, and the sine gives it its
    // wriggle.
    for (int i = 0; i < 6; ++i)
      pen.ball(7 + i * 3.5, 18 + std::sin(i * 1.1) * 4, 2.8, 2.8, k.r({"dirt1", "dirt2", "dirt3", "dirt4"}), 0.15);
    pen.dot(25, 20, k.c("ink"));
  } else if (type.rfind("reef", 0) == 0) {
    pen.capsule(16, 27, 16, 12, 2, 1.5, k.r({"orange0", "orange1", "orange2", "orange3"}), 0.1);
    pen.capsule(16, 20, 9, 10, 1.5, 1.2, k.r({"orange0", "orange1", "orange2", "orange3"}), 0.1);
    pen.capsule(16, 18, 23, 8, 1.5, 1.2, k.r({"orange0", "orange1", "orange2", "orange3"}), 0.1);
    for (int i = 0; i < 4; ++i) pen.ball(8 + i * 5, 28, 1.5, 1.2, k.r({"pink0", "pink1", "pink2"}), 0.2);
  } else if (type.rfind("crab", 0) == 0) {
    pen.ball(15, 19, 9, 7, k.r({"orange0", "orange1", "orange2", "orange3"}), 0.1);
    pen.ball(23, 11, 3.5, 3, k.r({"orange0", "orange1", "orange2", "orange3"}), 0.1);
    pen.ellipse(15, 19, 4, 3, k.c("cream"));
  } else if (type.rfind("exotic", 0) == 0) {
    static constexpr const char* kHues[] = {"red3", "yellow2", "leaf5", "cyan1", "purple3"};
    // The bound has to match the five hues. Shards are 7 wide but 4 apart, so they overlap, and
    // odd ones stand 6 higher.
    for (int i = 0; i < 5; ++i)
      pen.shadedPoly(
          {{6.0 + i * 4, 22.0 - (i % 2) * 6}, {10.0 + i * 4, 14.0 - (i % 2) * 6}, {13.0 + i * 4, 22.0 - (i % 2) * 6}},
          k.rampOf(k.c(kHues[i])), 0.2);
  } else if (type.rfind("spirit", 0) == 0) {
    pen.ellipse(16, 27, 7, 2, k.c("wood2"));
    pen.line(16, 27, 16, 12, k.c("wood1"));
    pen.dot(16, 11, k.c("flame2"));
    // Eight dots climb from y = 9 to y = 2 and sway with the sine, as a wisp above the flame.
    for (int i = 0; i < 8; ++i) pen.dot(16 + std::sin(i * 0.9) * 3, 9 - i, k.c(i % 2 ? "purple3" : "purple4"));
  } else if (type.rfind("mech", 0) == 0) {
    cylinder(img, pen.px(10), pen.px(9), pen.px(12), pen.px(19), k.r({"stone1", "stone2", "stone3", "stone4"}));
    pen.rect(10, 9, 12, 5, k.c("leaf4"));
    pen.rect(14, 6, 4, 3, k.c("stone4"));
    pen.poly({{17, 16}, {14, 21}, {16, 21}, {15, 25}, {19, 19}, {17, 19}, {18, 16}}, k.c("yellow2"));
  } else if (type.rfind("ocean", 0) == 0) {
    pen.capsule(7, 16, 22, 16, 3, 3.5, k.r({"water0", "water2", "water3", "water5"}), 0.1);
    pen.shadedPoly({{8, 16}, {3, 11}, {4, 21}}, k.r({"water0", "water1", "water2"}), 0.1);
    pen.dot(21, 15, k.c("ink"));
    pen.line(12, 17, 20, 17, k.c("water6"));
  } else if (type.rfind("creature", 0) == 0) {
    pen.ball(16, 18, 9, 7, k.r({"red0", "red1", "red2", "pink2"}), 0.1);
    pen.ball(13, 16, 3, 2, k.r({"pink1", "pink2", "cream"}), 0.2);
    pen.capsule(23, 12, 27, 7, 1.5, 1.5, k.r({"horn0", "horn1", "horn2"}), 0.1);
  } else if (type.rfind("cosmic", 0) == 0) {
    pen.ball(16, 19, 9, 8, k.r({"castle1", "castle3", "purple1", "purple2"}), 0.1);
    pen.rect(12, 9, 8, 3, k.c("yellow1"));
    for (int i = 0; i < 4; ++i) pen.dot(11 + i * 3, 17 + (i % 2) * 4, k.c("yellow3"));
  } else if (type.rfind("abyssal", 0) == 0) {
    cylinder(img, pen.px(10), pen.px(9), pen.px(12), pen.px(19), k.r({"water0", "water1", "water2", "water3"}));
    pen.ball(16, 18, 4, 4, k.r({"mon2", "mon4", "mon5", "white"}), 0.3);
    pen.rect(10, 7, 12, 3, k.c("wood2"));
  } else {
    // The expedition ration: a wrapped parcel.
    shadedBox(img, pen.px(7), pen.px(11), pen.px(18), pen.px(14), k.r({"dirt1", "dirt2", "dirt3", "dirt4"}));
    pen.rect(15, 11, 2, 14, k.c("red2"));
    pen.rect(7, 17, 18, 2, k.c("red2"));
    pen.ball(16, 9, 3, 2, k.r({"red1", "red2", "red3"}), 0.1);
  }
}

void drawHook(FishPen& pen, const FishInk& k, std::string_view metal) {
  static constexpr std::pair<std::string_view, const char*> kMetals[] = {
      {"wood", "wood3"},    {"bronze", "sand1"},  {"iron", "stone3"},   {"gold", "sand4"},
      {"diamond", "cyan2"}, {"ancient", "mint0"}, {"cursed", "purple1"}};
  // A metal that is not in the table keeps this colour, the same one iron uses.
  const char* colour = "stone3";
  for (const auto& [m, c] : kMetals)
    if (m == metal) colour = c;
  const Ramp r = k.rampOf(k.c(colour));
  const double w = metal == "wood" ? 2.0 : 1.4;
  pen.ball(19, 5, 2.6, 2.6, r, 0.1);
  // The hole must be cut before the shank is drawn, or clear could take pixels from the shank too.
  pen.clear(19, 5, 1.1, 1.1);
  pen.capsule(19, 8, 19, 20, w, w, r, 0.1);
  for (int i = 0; i <= 10; ++i) {
    // The angle runs from 0 to pi, so the bend leaves the shank's end at (19, 20), passes its
    // lowest point (14, 25) at i = 5 and stops at (9, 20), where the barb is attached. The balls
    // overlap, so the curve is closed.
    const double a = kGearPi * (i / 10.0);
    pen.ball(14 + std::cos(a) * 5, 20 + std::sin(a) * 5, w, w, r, 0.1);
  }
  pen.shadedPoly({{9, 20}, {7.5, 14}, {11.5, 17.5}}, r, 0.2);
  if (metal == "diamond") {
    pen.ball(19, 13, 2.5, 2.5, k.r({"cyan0", "cyan1", "cyan2", "cyan3", "white"}), 0.3);
  } else if (metal == "ancient") {
    for (int i = 0; i < 3; ++i) pen.dot(19, 11 + i * 3, k.c("yellow2"));
  } else if (metal == "cursed") {
    pen.dot(14, 24, k.c("red3"));
  } else if (metal == "gold") {
    pen.dot(18, 12, k.c("yellow3"));
  }
}

void drawLure(FishPen& pen, const FishInk& k, std::string_view grade) {
  // The line and eye come first for each grade, so the bodies are designed to begin around y = 8
  // or below. The last grade has no test: "legend" and any unknown word share it.
  pen.line(16, 2, 16, 7, k.c("stone4"));
  pen.ellipse(16, 7.5, 1.2, 1.2, k.c("stone3"));
  if (grade == "basic") {
    pen.shadedPoly({{16, 8}, {22, 14}, {20, 24}, {14, 25}, {11, 16}}, k.r({"red1", "red2", "red3", "red4"}), 0.1);
    pen.shadedPoly({{12, 17}, {20, 15}, {19, 20}, {14, 21}}, k.r({"stone4", "stone5", "pop_white"}), 0.1);
  } else if (grade == "advanced") {
    pen.capsule(9, 18, 22, 14, 3.5, 4.5, k.r({"leaf1", "leaf3", "leaf5", "leaf6"}), 0.1);
    pen.shadedPoly({{24, 14}, {29, 17}, {25, 18}}, k.r({"stone3", "stone5", "white"}), 0.1);
    pen.dot(20, 13, k.c("ink"));
    for (int i = 0; i < 3; ++i) pen.line(11 + i * 3, 15, 11 + i * 3, 20, k.c("leaf1"));
  } else if (grade == "pro") {
    pen.capsule(16, 10, 16, 25, 1.4, 1.4, k.r({"stone2", "stone3", "stone4", "stone5"}), 0.1);
    pen.shadedPoly({{16, 11}, {24, 8}, {22, 15}}, k.r({"sand1", "sand3", "yellow2", "yellow3"}), 0.2);
    pen.shadedPoly({{16, 16}, {8, 14}, {10, 20}}, k.r({"blue0", "blue1", "blue2", "blue3"}), 0.2);
    pen.ellipse(16, 25, 2.5, 2.5, k.c("red2"));
  } else if (grade == "master") {
    pen.ball(16, 11, 4, 4, k.r({"stone0", "stone2", "stone4", "stone5"}), 0.2);
    for (int i = 0; i < 5; ++i)
      pen.capsule(16, 14, 10 + i * 3, 27, 1.2, 0.6, k.rampOf(k.c(i % 2 ? "orange2" : "yellow1")), 0.1);
    pen.dot(17.5, 10, k.c("red3"));
  } else {
    pen.capsule(8, 17, 22, 15, 4, 5, k.r({"sand0", "sand2", "sand4", "yellow2", "yellow3"}), 0.1);
    pen.shadedPoly({{8, 16}, {3, 10}, {4, 23}}, k.r({"sand0", "sand2", "sand4"}), 0.1);
    pen.ball(18, 16, 2, 2, k.r({"red1", "red2", "red3", "red4", "white"}), 0.3);
    pen.dot(22, 13, k.c("ink"));
  }
  // The treble hook below.
  pen.line(16, 26, 16, 29, k.c("stone3"));
  // The crossbar at the bottom is common to the five grades and is drawn last, over whatever the
  // body left there.
  pen.line(14, 29, 18, 29, k.c("stone3"));
}

void drawTackle(Image& img, const FishInk& k, std::string_view id) {
  FishPen pen(img);
  // A shiny id does not begin with "bait_", so the two bait tests cannot be confused. The numbers
  // given to substr are the prefix lengths: 5 for "hook_", "lure_" and "bait_", 11 for
  // "shiny_bait_".
  const bool shiny = id.rfind("shiny_bait_", 0) == 0;
  if (id.rfind("hook_", 0) == 0)
    drawHook(pen, k, id.substr(5));
  else if (id.rfind("lure_", 0) == 0)
    drawLure(pen, k, id.substr(5));
  else if (shiny)
    drawBait(pen, k, id.substr(11));
  else if (id.rfind("bait_", 0) == 0)
    drawBait(pen, k, id.substr(5));
  else
    throw std::runtime_error("no drawing for the tackle \"" + std::string(id) + "\"");
  // Outlined before the glints for the same reason as in drawRod.
  outline(img, k.c("ink"));
  // A gleaming bait carries its gleam in the picture too: two glints over its tint.
  if (shiny) {
    fishTwinkle(img, pen.px(26), pen.px(6), k.c("white"), k.c("yellow3"));
    fishTwinkle(img, pen.px(5), pen.px(26), k.c("white"), k.c("yellow2"));
  }
}

// ---- the question mark -------------------------------------------------------------------------

void drawUnknown(Image& img, const FishInk& k) {
  FishPen pen(img);
  const Ramp shade = k.r({"ink_soft", "stone0", "stone1", "stone2"});
  // Two tail shapes are laid down first and the body covers their points. The dark ramp keeps the
  // fish a mere silhouette.
  pen.shadedPoly({{3, 16}, {0, 9}, {0, 23}}, shade, 0);
  pen.shadedPoly({{5, 16}, {1, 10}, {1, 22}}, shade, 0);
  pen.ball(17, 16, 12, 9, shade, 0);
  // The outline belongs to the fish. The mark is drawn afterwards, so it gets no ink of its own.
  outline(img, k.c("ink"));
  // The mark: a hook, a stem and a dot.
  const Rgba q = k.c("cream"), qs = k.c("dirt3");
  for (int i = 0; i <= 16; ++i) {
    // The angle falls from 1.1 pi to -0.26 pi, and the sine is subtracted because y grows
    // downward: the curve starts at the left, goes over the top and ends at the lower right. The
    // last four steps take the shaded colour.
    const double a = kGearPi * (1.1 - i * 0.085);
    pen.rect(17 + std::cos(a) * 4 - 1, 12 - std::sin(a) * 3.6 - 1, 2, 2, i > 12 ? qs : q);
  }
  pen.rect(16, 14.5, 2, 4, q);
  pen.rect(16, 20.5, 2, 2, q);
}

// The species' group doubles as the folder's name, so moving a species to another group moves its
// file.
std::string fishIconPath(std::string_view id) {
  const std::string_view group = speciesGroup(id);
  return "fishing/" + std::string(group) + "/" + std::string(id) + ".png";
}

// The size chosen here goes into the plan and comes back as the sheet's size in
// generateFishingIcon, so drawSpecies has to cope with cells of 16, 32 and 48 pixels.
int fishIconSize(std::string_view id) {
  const std::string_view group = speciesGroup(id);
  if (group == "expedition") return 16;
  if (group == "bridge-expansion" || group == "expedition-floor-10") return 48;
  return 32;
}

}  // namespace

// Each entry holds a path, a width and height, the generator's name and the arguments that
// generateFishingIcon later reads as kind and id. The two functions must agree on those words.
std::vector<PlannedSheet> planFishingIcons(const std::vector<std::string>& args) {
  if (!args.empty()) throw std::runtime_error("takes no arguments");
  std::vector<PlannedSheet> out;
  for (const char* id : FISH_IDS) {
    const int s = fishIconSize(id);
    // Fish have sizes of their own; the other kinds below are fixed at 32 by 32.
    out.push_back({fishIconPath(id), s, s, "fishing_icon", {"fish", id}});
  }
  for (std::string_view j : kJunk)
    out.push_back({"fishing/row_9_junk/" + std::string(j) + ".png", 32, 32, "fishing_icon", {"junk", std::string(j)}});
  for (const RodLook& r : ROD_LOOKS)
    out.push_back({"fishing/rods/" + std::string(r.id) + ".png", 32, 32, "fishing_icon", {"rod", std::string(r.id)}});
  for (std::string_view t : kTackle)
    out.push_back({"fishing/tackle/" + std::string(t) + ".png", 32, 32, "fishing_icon", {"tackle", std::string(t)}});
  // The one entry without an id; generateFishingIcon fills in "unknown" for it.
  out.push_back({"fishing/unknown.png", 32, 32, "fishing_icon", {"unknown"}});
  return out;
}

void generateFishingIcon(GenContext& ctx) {
  const std::vector<std::string>& a = ctx.args();
  if (a.empty()) throw std::runtime_error("expected fish, junk, rod, tackle or unknown");
  const FishInk ink{ctx.palette()};
  // The drawing gets a cell as large as the planned sheet, and the sheet holds just this one tile.
  Image cell(ctx.sheet().width(), ctx.sheet().height());
  const std::string what = a[0];
  // The id also names the tile at the end, so a missing one needs a value even where the drawing
  // ignores it.
  const std::string id = a.size() > 1 ? a[1] : std::string("unknown");
  if (what == "fish") {
    // An empty group means the id is not in the catalogue. Checking here gives an error that names
    // the id before anything is drawn.
    if (speciesGroup(id).empty()) throw std::runtime_error("\"" + id + "\" is no species of the catalogue");
    drawSpecies(cell, ink, id);
  } else if (what == "junk") {
    drawJunk(cell, ink, id);
  } else if (what == "rod") {
    drawRod(cell, ink, id);
  } else if (what == "tackle") {
    drawTackle(cell, ink, id);
  } else if (what == "unknown") {
    drawUnknown(cell, ink);
  } else {
    throw std::runtime_error("unknown kind of fishing icon \"" + what + "\"");
  }
  ctx.addTile(id, 0, 0, cell);
}

}  // namespace qwib::spritebuild
