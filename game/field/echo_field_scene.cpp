/*
 * Builds the fixed data the echo field is drawn from: ground decorations, mushroom spots and the
 * sway of the grove trees. Nothing here keeps state between calls, so the same arguments give the
 * same decorations and sway.
 */
#include "game/field/echo_field_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "game/economy/echo/echo_rules.h"

namespace qwib {
namespace {

// Distance between two coordinates on the wrapping tile.
int wrappedGap(int a, int b) {
  // Near opposite edges the shorter way round counts: 1000 and 20 differ by 980, but the gap is
  // 44.
  const int d = std::abs(a - b) % kEchoGroundTile;
  return std::min(d, kEchoGroundTile - d);
}

constexpr double kGroveTreePhases[4] = {0, 1.7, 3.3, 4.9};

}  // namespace

std::vector<EchoGroundSprite> echoGroundSprites() {
  std::vector<EchoGroundSprite> out;
  uint32_t state = 7219;
  const auto next = [&] {
    state = 1664525u * state + 1013904223u;
    return state;
  };
  constexpr uint32_t kEvenSteps = kEchoGroundTile / 2;
  // Each try draws x, y and kind before the crowding test, so a rejected try also advances the
  // sequence; changing the draws or their order moves every later sprite.
  for (int attempt = 0; attempt < 320 && out.size() < 110; ++attempt) {
    const int x = static_cast<int>(next() % kEvenSteps) * 2;
    const int y = static_cast<int>(next() % kEvenSteps) * 2;
    const int kind = static_cast<int>(next() % 4);
    bool crowded = false;
    for (const EchoGroundSprite& s : out) {
      if (wrappedGap(s.x, x) < kEchoGroundSpriteSize && wrappedGap(s.y, y) < kEchoGroundSpriteSize) {
        crowded = true;
        break;
      }
    }
    if (!crowded) out.push_back({x, y, kind});
  }
  return out;
}

std::vector<Vec2> echoMushroomSpots(bool mycelium, bool network) {
  std::vector<Vec2> spots;
  const auto owns = [&](std::string_view id) {
    return (id == echo_node::kMycelium && mycelium) || (id == echo_node::kNetwork && network);
  };
  for (const PopcornPoint& p : mushroomPositions(owns)) spots.push_back({p.x, p.y});
  return spots;
}

int groveTreeSway(double t, int index, bool reducedMotion) {
  if (reducedMotion || !std::isfinite(t)) return 0;
  // The mask keeps any index within the four phases.
  return static_cast<int>(std::lround(2 * std::sin(1.2 * t + kGroveTreePhases[index & 3])));
}

}  // namespace qwib
