/*
 * Holds the fixed table of kernel kinds and picks the kind of a new kernel by weight. A roll tries
 * the desert chance first, then the crit chance, and only then walks the table with weights
 * adjusted by the context. It keeps no state: the caller supplies the draws, so equal inputs give
 * the same kind.
 */
#include "game/economy/popcorn/popcorn_kind.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace qwib {
namespace {

constexpr PopcornKind kKinds[] = {
    {"plain", "misc.popcornTypePlain", "#f2e8cf", 1, 100},       {"butter", "misc.popcornTypeButter", "#dda15e", 2, 20},
    {"caramel", "misc.popcornTypeCaramel", "#bc6c25", 10, 5},    {"cheese", "misc.popcornTypeCheese", "#e9a319", 25, 1},
    {"rainbow", "misc.popcornTypeRainbow", "#c77b7b", 100, 0.1}, {"red", "misc.popcornTypeRed", "#ff0000", 100, 0.01},
    {"golden", "misc.popcornTypeGolden", "#f0b428", 1, 0},       {"echo", "Popcorn Echo", "#853cbd", 1, 0},
};

constexpr double kCritPopChance = 0.01;

}  // namespace

std::span<const PopcornKind> popcornKinds() { return kKinds; }

const PopcornKind* findPopcornKind(std::string_view id) {
  for (const PopcornKind& kind : kKinds)
    if (id == kind.id) return &kind;
  return nullptr;
}

double popcornKindWeight(const PopcornKind& kind, const PopcornRollContext& context) {
  const std::string_view id = kind.id;
  if (id == "echo") return 0;
  double weight = kind.weight;
  if (id == "cheese" && context.cheesePowder) weight *= 1.5;
  if (id == "rainbow") {
    // A level of 3 lifts rainbow from 0.1 to 3.1, then to 6.2 with the aura; a negative or
    // non-finite level adds nothing.
    weight += std::isfinite(context.rainbowChanceLevel) ? std::max(0.0, context.rainbowChanceLevel) : 0;
    if (context.rainbowAura) weight *= 2;
  }
  if (id == "butter" && context.butterBonanza) weight *= 1.5;
  return weight;
}

const char* rollPopcornType(const PopcornRollContext& context, double draw, double critDraw) {
  if (context.desertGoldenTypeChance && std::isfinite(*context.desertGoldenTypeChance) &&
      *context.desertGoldenTypeChance >= 0)
    return draw < std::clamp(*context.desertGoldenTypeChance, 0.0, 1.0) ? "golden" : "plain";
  if (context.critPop && critDraw < kCritPopChance) return "red";
  double total = 0;
  for (const PopcornKind& kind : kKinds) total += popcornKindWeight(kind, context);
  // With the bare weights the total is 126.11: a draw of 0.9 gives 113.499, plain leaves 13.499
  // and butter takes it below zero, so butter is rolled.
  double s = draw * total;
  for (const PopcornKind& kind : kKinds) {
    if (std::string_view(kind.id) == "echo") continue;
    s -= popcornKindWeight(kind, context);
    if (s <= 0) return kind.id;
  }
  return "plain";
}

}  // namespace qwib
