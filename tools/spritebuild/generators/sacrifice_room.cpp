// The sacrifice room's sheets: the hooded mage behind the altar (idle sway, a casting loop with
// raised hands and a glowing staff), the cauldron's brewing strip on row 4 of its 12 x 8 grid,
// and the gold-and-violet burst (four frames) that plays over a milestone as it unlocks.
#include <cmath>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/paint.h"

namespace qwib::spritebuild {

namespace {

constexpr double kAltarPi = 3.141592653589793;
constexpr int kMageW = 32, kMageH = 40, kMageFeet = 38;
constexpr int kCauldronCell = 32;
constexpr int kBurstCell = 64;

struct MageInks {
  Rgba ink, robeDark, robe, robeLit, trim, skin, glow, glowSoft, staff, staffLit;
};

MageInks mageInks(const GenContext& ctx) {
  return {ctx.colour("ink"),     ctx.colour("purple0"), ctx.colour("purple1"), ctx.colour("purple2"),
          ctx.colour("yellow1"), ctx.colour("sand2"),   ctx.colour("purple4"), ctx.colour("purple3"),
          ctx.colour("wood1"),   ctx.colour("wood3")};
}

// One mage frame: `sway` rocks the robe's hem, `lift` (0..1) raises the hands, `glow` lights the
// staff's orb and the sparks between the hands.
Image mageFrame(const MageInks& k, double sway, double lift, double glow, int frame) {
  Image f(kMageW, kMageH);
  const double cx = 16;
  const double bob = std::round(std::sin(sway) * 0.6);
  // The robe: a widening bell from the shoulders to the hem.
  std::vector<std::pair<double, double>> robe = {{cx - 5, 15 + bob}, {cx + 5, 15 + bob},
                                                  {cx + 8 + std::sin(sway), kMageFeet},
                                                  {cx - 8 + std::sin(sway), kMageFeet}};
  fillPolygon(f, robe, k.robe);
  for (int y = static_cast<int>(16 + bob); y <= kMageFeet; ++y) {
    f.set(static_cast<int>(cx - 4 - (y - 16) * 0.18 + std::sin(sway) * (y - 16) / 22.0), y, k.robeDark);
    f.set(static_cast<int>(cx + 2 + (y - 16) * 0.15), y, k.robeLit);
  }
  // A gold trim down the front and at the hem.
  for (int y = static_cast<int>(18 + bob); y < kMageFeet; ++y) f.set(static_cast<int>(cx), y, k.trim);
  fillRect(f, static_cast<int>(cx - 7 + std::sin(sway)), kMageFeet - 1, 15, 1, k.trim);
  // The hood with a shadowed face and two lit eyes.
  fillEllipse(f, cx, 11 + bob, 5.5, 6, k.robe);
  fillEllipse(f, cx + 0.5, 12 + bob, 3.2, 3.6, k.ink);
  f.set(static_cast<int>(cx - 1), static_cast<int>(12 + bob), glow > 0.4 ? k.glow : k.glowSoft);
  f.set(static_cast<int>(cx + 2), static_cast<int>(12 + bob), glow > 0.4 ? k.glow : k.glowSoft);
  fillRect(f, static_cast<int>(cx - 1), static_cast<int>(4 + bob), 3, 2, k.robeDark);  // the hood's point
  // Sleeves and hands: at the sides when idle, raised in front when casting.
  const double handY = 24 - 9 * lift + bob;
  for (int side : {-1, 1}) {
    const double hx = cx + side * (7 - 2 * lift);
    drawLine(f, static_cast<int>(cx + side * 4), static_cast<int>(17 + bob), static_cast<int>(hx),
             static_cast<int>(handY), k.robeDark);
    fillEllipse(f, hx, handY, 1.3, 1.3, k.skin);
  }
  // The staff in the left hand, its orb lighting with the cast.
  const int staffX = static_cast<int>(cx - 9);
  drawLine(f, staffX, 8, staffX, kMageFeet, k.staff);
  f.set(staffX + 1, 9, k.staffLit);
  fillEllipse(f, staffX, 6, 2, 2, glow > 0.2 ? k.glow : k.glowSoft);
  if (glow > 0.5) {
    f.set(staffX, 3, k.glowSoft);
    f.set(staffX - 3, 6, k.glowSoft);
    f.set(staffX + 3, 6, k.glowSoft);
  }
  // Sparks between the raised hands.
  if (lift > 0.5) {
    for (int i = 0; i < 4; ++i) {
      const double a = frame * 0.9 + i * kAltarPi / 2;
      f.set(static_cast<int>(std::round(cx + std::cos(a) * 3)), static_cast<int>(std::round(handY - 3 + std::sin(a) * 2)),
            i % 2 ? k.trim : k.glow);
    }
  }
  outline(f, k.ink);
  return f;
}

// The cauldron: an iron pot on short legs with a glowing brew. `brew` (0..1) is how hard it boils.
Image cauldronFrame(const GenContext& ctx, int frame, double brew) {
  Image f(kCauldronCell, kCauldronCell);
  const Rgba ink = ctx.colour("ink"), iron0 = ctx.colour("stone0"), iron1 = ctx.colour("stone1"),
             iron2 = ctx.colour("stone2"), liquid = ctx.colour(brew > 0.5 ? "purple2" : "purple1"),
             foam = ctx.colour(brew > 0.5 ? "purple4" : "purple3"), ember = ctx.colour("flame2"),
             emberLit = ctx.colour("flame4");
  // The fire under it.
  for (int i = 0; i < 5; ++i) {
    const double h = 2 + std::fmod(frame * 1.7 + i * 2.3, 3.0) + brew * 2;
    fillRect(f, 9 + i * 3, static_cast<int>(29 - h), 2, static_cast<int>(h), i % 2 ? ember : emberLit);
  }
  // The legs and the pot.
  fillRect(f, 9, 26, 2, 4, iron0);
  fillRect(f, 21, 26, 2, 4, iron0);
  fillEllipse(f, 16, 19, 11, 8, iron1);
  fillEllipse(f, 14, 18, 7, 5, iron2);
  fillRect(f, 5, 11, 22, 3, iron0);  // the rim
  fillRect(f, 6, 11, 20, 1, iron2);
  // The brew, with bubbles that rise faster as it boils.
  fillRect(f, 7, 12, 18, 2, liquid);
  for (int b = 0; b < 3; ++b) {
    const int bx = 9 + b * 6 + (frame + b) % 2;
    const int by = 12 - ((frame + b * 2) % 3) * (brew > 0.5 ? 2 : 1);
    fillEllipse(f, bx, by, 1.2, 1.2, foam);
  }
  if (brew > 0.5) {
    for (int s = 0; s < 3; ++s) f.set(10 + s * 5 + frame % 2, 6 - (frame + s) % 4, foam);
  }
  outline(f, ink);
  return f;
}

// The unlock burst: a ring of gold and violet sparks that grows and thins over four frames.
Image burstFrame(const GenContext& ctx, int frame) {
  Image f(kBurstCell, kBurstCell);
  const Rgba gold = ctx.colour("yellow1"), goldLit = ctx.colour("yellow3"), violet = ctx.colour("purple3"),
             white = ctx.colour("white");
  const double t = (frame + 1) / 4.0;
  const double radius = 6 + 24 * t;
  const int sparks = 16;
  for (int i = 0; i < sparks; ++i) {
    const double a = i * 2 * kAltarPi / sparks + frame * 0.08;
    const double len = (1 - t) * 6 + 1;
    for (double r = radius - len; r <= radius; r += 0.5) {
      const int x = static_cast<int>(std::round(32 + std::cos(a) * r)), y = static_cast<int>(std::round(32 + std::sin(a) * r));
      if (f.contains(x, y)) f.set(x, y, i % 2 ? violet : gold);
    }
  }
  if (frame < 2) fillEllipse(f, 32, 32, 6 - frame * 3, 6 - frame * 3, frame == 0 ? white : goldLit);
  if (frame < 3)
    for (int i = 0; i < 8; ++i) {
      const double a = i * kAltarPi / 4 + 0.4;
      const double r = radius * 0.6;
      f.set(static_cast<int>(32 + std::cos(a) * r), static_cast<int>(32 + std::sin(a) * r), goldLit);
    }
  return f;
}

}  // namespace

void generateSacrificeMage(GenContext& ctx) {
  const MageInks k = mageInks(ctx);
  constexpr int kIdle = 6, kCast = 8;
  Image idle(kMageW * kIdle, kMageH);
  for (int i = 0; i < kIdle; ++i) idle.draw(mageFrame(k, i * 2 * kAltarPi / kIdle, 0, 0.1, i), i * kMageW, 0);
  Image cast(kMageW * kCast, kMageH);
  for (int i = 0; i < kCast; ++i) {
    const double lift = std::min(1.0, i / 2.0);
    cast.draw(mageFrame(k, i * 2 * kAltarPi / kCast, lift, 0.3 + 0.7 * std::abs(std::sin(i * kAltarPi / 4)), i),
              i * kMageW, 0);
  }
  ctx.addTile("mage_idle", 0, 0, idle, kIdle, 140, "Idle");
  ctx.addTile("mage_cast", kIdle * kMageW, 0, cast, kCast, 90, "Cast");
}

void generateSacrificeCauldron(GenContext& ctx) {
  Image strip(kCauldronCell * 6, kCauldronCell);
  for (int i = 0; i < 3; ++i) strip.draw(cauldronFrame(ctx, i, 0), i * kCauldronCell, 0);
  for (int i = 0; i < 3; ++i) strip.draw(cauldronFrame(ctx, i, 1), (3 + i) * kCauldronCell, 0);
  ctx.addTile("cauldron", 6 * kCauldronCell, 4 * kCauldronCell, strip, 6, 180,
              "12 x 8 cells of 32; row 4: idle 6-8, brewing 9-11");
}

void generateSacrificeUnlockBurst(GenContext& ctx) {
  Image strip(kBurstCell * 4, kBurstCell);
  for (int i = 0; i < 4; ++i) strip.draw(burstFrame(ctx, i), i * kBurstCell, 0);
  ctx.addTile("unlock_burst", 0, 0, strip, 4, 180);
}

}  // namespace qwib::spritebuild
