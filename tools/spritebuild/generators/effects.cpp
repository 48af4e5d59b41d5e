// Small sprites drawn in code: the popcorn kernels of every kind, the weather overlay sheets
// (frames that tile seamlessly) and the echo popcorn spawn frames.
#include <cmath>
#include <string>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

namespace {

// Paints small sprites into Image objects and hands them to ctx.addTile with a name, position and
// frame layout. The generators read their arguments to choose what to draw. Popcorn kinds share
// one kernel routine and get their extra marks afterwards. Weather frames sit side by side in one
// strip, and since the hash01 calls take a particle's index and fixed numbers but not the frame, a
// particle keeps its starting point while the frame number moves it.
constexpr double kPi = 3.14159265358979323846;

// A popped kernel: puffs in the given ramps (one ramp per puff, cycling), a husk, outlined.
Image kernel(const Palette& p, const std::vector<Ramp>& puffs, uint32_t seed) {
  Image img(16, 16);
  groundShadow(img, 8, 13.5, 5, 1.5, p["shadow"]);
  // The kernel gets its own canvas so that outline() traces the puffs and husk but not the ground
  // shadow already on img.
  Image k(16, 16);
  const double spots[][3] = {{5.5, 8.5, 3.4}, {10.5, 8.5, 3.4}, {8, 5.5, 3.6}, {8, 10, 3.2}};
  for (int i = 0; i < 4; ++i) {
    // The ramp list must not be empty, or the modulo divides by zero. With two ramps, puffs 0 and
    // 2 take the first and puffs 1 and 3 the second.
    shadeBall(k, spots[i][0], spots[i][1], spots[i][2], spots[i][2] * 0.92, puffs[i % puffs.size()], 0.05, seed + i,
              0.25);
  }
  // The husk peeking out below.
  k.set(7, 13, p["husk"]);
  k.set(8, 13, p["wood1"]);
  k.set(9, 12, p["husk"]);
  outline(k, p["ink"]);
  img.draw(k, 0, 0);
  return img;
}

void sparkle(Image& img, int x, int y, Rgba c) {
  img.set(x, y, c);
  img.set(x - 1, y, c);
  img.set(x + 1, y, c);
  img.set(x, y - 1, c);
  img.set(x, y + 1, c);
}

// Each pixel as a factor x factor block.
Image scaled(const Image& src, int factor) {
  // Integer division picks the source pixel: at factor 2 a 16x16 image becomes 32x32, and output
  // columns 4 and 5 both read source column 2.
  Image out(src.width() * factor, src.height() * factor);
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) out.set(x, y, src.at(x / factor, y / factor));
  }
  return out;
}

}  // namespace

void generatePopcorn(GenContext& ctx) {
  const Palette& p = ctx.palette();
  const Ramp plain = ramp(p, {"pop_plain_shade", "pop_plain", "pop_white"});
  // Argument "icon": the plain kernel alone at twice its size, the portal page's icon.
  if (!ctx.args().empty() && ctx.args()[0] == "icon") {
    // Seed 1 is also what the plain kind gets in the row below, so the icon shows the same kernel.
    ctx.addTile("icon", 0, 0, scaled(kernel(p, {plain}, 1), 2), 1, 0, "page icon");
    return;
  }
  struct Kind {
    const char* name;
    std::vector<Ramp> puffs;
  };
  // The order fixes both the column and the seed, so inserting a kind anywhere but at the end
  // moves and reshapes those after it.
  const Kind kinds[] = {
      {"plain", {plain}},
      {"butter", {ramp(p, {"pop_butter", "pop_butter_light", "pop_white"}), plain}},
      {"caramel", {ramp(p, {"pop_caramel_dark", "pop_caramel", "pop_butter_light"})}},
      {"cheese", {ramp(p, {"orange1", "pop_cheese", "pop_cheese_light"})}},
      {"rainbow",
       {ramp(p, {"red2", "red3", "red4"}), ramp(p, {"yellow0", "yellow2", "yellow3"}),
        ramp(p, {"blue0", "blue1", "blue2"}), ramp(p, {"pink0", "pink1", "pink2"})}},
      {"red", {ramp(p, {"red1", "red2", "red4"})}},
      {"golden", {ramp(p, {"pop_golden_dark", "pop_golden", "pop_golden_light"})}},
      {"golden_caramelized",
       {ramp(p, {"pop_golden_dark", "pop_caramel_golden", "pop_golden_light"}),
        ramp(p, {"pop_caramel_dark", "pop_caramel", "pop_caramel_golden"})}},
      {"echo", {ramp(p, {"echo1", "pop_echo", "echo4"}), ramp(p, {"echo1", "echo5", "echo4"})}},
  };
  int x = 0;
  for (const Kind& k : kinds) {
    // Seeds run 1, 17, 33 and so on; kernel() adds 0 to 3 for its puffs, so no two kinds share
    // one. The marks below go on after the outline and get no ink edge.
    Image img = kernel(p, k.puffs, static_cast<uint32_t>(x + 1));
    if (std::string(k.name) == "golden") sparkle(img, 12, 3, p["white"]);
    if (std::string(k.name) == "golden_caramelized") {
      for (int i = 4; i < 12; ++i) img.set(i, 7 + (i % 3 == 0 ? 1 : 0), p["pop_caramel"]);
    }
    if (std::string(k.name) == "echo") sparkle(img, 13, 4, p["echo4"]);
    if (std::string(k.name) == "cheese") {
      img.set(6, 6, p["orange0"]);
      img.set(10, 9, p["orange0"]);
      img.set(8, 11, p["orange0"]);
    }
    ctx.addTile(k.name, x, 0, img, 1, 0, "popcorn kind");
    x += 16;
  }
}

void generateWeather(GenContext& ctx) {
  const Palette& p = ctx.palette();
  const std::string kind = ctx.args().empty() ? "" : ctx.args()[0];
  constexpr int S = 64;
  // C++ keeps the sign in %, so S is added before the second modulo: x = -1 gives 63. The frame
  // offset ox stays outside, which makes a streak re-enter its own frame instead of spilling into
  // the next.
  auto wrapSet = [](Image& img, int ox, int x, int y, Rgba c) {
    img.set(ox + ((x % S) + S) % S, ((y % S) + S) % S, c);
  };
  if (kind == "sandstorm") {
    // Windblown streaks of sand moving right by a quarter tile a frame.
    Image strip(S * 4, S);
    for (int f = 0; f < 4; ++f) {
      for (int i = 0; i < 46; ++i) {
        const int x0 = static_cast<int>(hash01(i, 1, 3) * S), y0 = static_cast<int>(hash01(i, 2, 3) * S);
        const int len = 3 + static_cast<int>(hash01(i, 3, 3) * 9);
        const Rgba c = i % 5 == 0 ? p["sand6"] : i % 2 ? p["sand5"] : p["sand3"];
        // Even streaks move 16 pixels a frame and odd ones 32. After four frames that is 64 or
        // 128, whole tiles, so the loop closes; other speeds must keep that property.
        const int shift = f * 16 * (1 + i % 2);
        for (int k = 0; k < len; ++k) wrapSet(strip, f * S, x0 + shift + k, y0 + (k * (i % 3)) / 8, c);
      }
      for (int i = 0; i < 30; ++i) {
        const int x0 = static_cast<int>(hash01(i, 4, 3) * S), y0 = static_cast<int>(hash01(i, 5, 3) * S);
        wrapSet(strip, f * S, x0 + f * 16, y0 + ((f + i) % 2), p["sand6"]);
      }
    }
    ctx.addTile("sandstorm", 0, 0, strip, 4, 120, "four tiling frames");
  } else if (kind == "snow") {
    // Flakes falling a quarter tile per four frames while swaying.
    Image strip(S * 16, S);
    for (int f = 0; f < 16; ++f) {
      for (int i = 0; i < 34; ++i) {
        const int x0 = static_cast<int>(hash01(i, 1, 5) * S), y0 = static_cast<int>(hash01(i, 2, 5) * S);
        // One sine period spans the 16 frames and i offsets each flake's phase. The fall of 4
        // pixels a frame adds up to 64, so both motions return to their start together.
        const double sway = std::sin(2 * kPi * f / 16 + i) * 1.6;
        const int x = x0 + static_cast<int>(std::lround(sway)), y = y0 + f * 4;
        // The test for 7 comes first, so flake 21 is large although it also divides by 3. Large
        // flakes get the medium pixels as well, eight in all.
        const int size = i % 7 == 0 ? 2 : i % 3 == 0 ? 1 : 0;
        const Rgba c = i % 2 ? p["white"] : p["water6"];
        wrapSet(strip, f * S, x, y, c);
        if (size >= 1) {
          wrapSet(strip, f * S, x + 1, y, p["water6"]);
          wrapSet(strip, f * S, x, y + 1, p["water6"]);
          wrapSet(strip, f * S, x + 1, y + 1, p["sky1"]);
        }
        if (size == 2) {
          wrapSet(strip, f * S, x - 1, y, p["white"]);
          wrapSet(strip, f * S, x + 2, y + 1, p["white"]);
          wrapSet(strip, f * S, x, y - 1, p["white"]);
          wrapSet(strip, f * S, x + 1, y + 2, p["white"]);
        }
      }
    }
    ctx.addTile("snow", 0, 0, strip, 16, 160, "sixteen tiling frames");
  } else if (kind == "rain") {
    // Slanted streaks falling an eighth of the tile per frame; three rows: light, steady, heavy.
    const int counts[3] = {16, 28, 44};
    const char* names[3] = {"rain_light", "rain", "rain_heavy"};
    for (int row = 0; row < 3; ++row) {
      Image strip(S * 8, S);
      for (int f = 0; f < 8; ++f) {
        for (int i = 0; i < counts[row]; ++i) {
          const int x0 = static_cast<int>(hash01(i, 1, 7 + row) * S), y0 = static_cast<int>(hash01(i, 2, 7 + row) * S);
          const int len = 4 + static_cast<int>(hash01(i, 3, 7) * 5) + row;
          for (int k = 0; k < len; ++k) {
            const Rgba c = k == len - 1 ? p["white"] : k > len / 2 ? p["water5"] : p["sky1"];
            // Taking x from the fallen height makes the streak lean along its own path, one pixel
            // left per four rows. With x0 = 20, y0 = 10 and f = 0, k = 0 lands at (18, 10) and k =
            // 2 at (17, 12).
            wrapSet(strip, f * S, x0 - (y0 + f * 8 + k) / 4, y0 + f * 8 + k, c);
          }
        }
      }
      ctx.addTile(names[row], 0, row * S, strip, 8, 160, row == 0 ? "the row the overlay uses" : "");
    }
  }
}

void generateEchoSpawnFrame(GenContext& ctx) {
  const Palette& p = ctx.palette();
  const int f = ctx.args().empty() ? 0 : std::stoi(ctx.args()[0]);
  Image img(32, 32);
  // Frame 0 has radius 3 and frame 5 radius 15, which reaches column 31 at most; a later frame
  // would leave the 32-pixel canvas.
  const double r = 3 + f * 2.4;
  // A ring of sparks that widens and thins out, around a core that fades.
  for (int i = 0; i < 16; ++i) {
    if (f >= 3 && (i + f) % 3 == 0) continue;
    const double a = 2 * kPi * i / 16 + f * 0.2;
    const int x = static_cast<int>(std::lround(16 + std::cos(a) * r)),
              y = static_cast<int>(std::lround(16 + std::sin(a) * r));
    img.set(x, y, i % 2 ? p["echo5"] : p["echo4"]);
    if (f < 4) img.set(x + (std::cos(a) > 0 ? -1 : 1), y, p["echo3"]);
  }
  // The limit also keeps the radii positive: at f = 3 they are 1.5 and 0.7.
  if (f < 4) {
    fillEllipse(img, 16, 16, 4.5 - f, 4.5 - f, p["echo5"]);
    fillEllipse(img, 16, 16, 2.5 - f * 0.6, 2.5 - f * 0.6, p["echo4"]);
    img.set(16, 16, p["white"]);
  }
  // These points sit 3 pixels beyond the ring. At f = 4 they land on rows 0 and 31; at f = 5 the
  // upper one would be at -2.
  if (f < 5) {
    img.set(16, static_cast<int>(16 - r - 3), p["purple4"]);
    img.set(16, static_cast<int>(16 + r + 3), p["purple4"]);
  }
  ctx.addTile("echo_spawn_" + std::to_string(f), 0, 0, img, 1, 0, "");
}

}  // namespace qwib::spritebuild
