/*
 * Maps owned nodes to the echo field's numbers without keeping any state; each function asks the
 * ownership callback anew. Bonuses either multiply or, in tiers, the strongest owned node replaces
 * the weaker ones.
 */
#include "game/economy/echo/echo_rules.h"

#include <algorithm>
#include <cmath>

#include "game/economy/prestige/prestige_manager.h"

namespace qwib {
namespace {

constexpr PopcornPoint kOneMushroom[] = {{800, 600}};
constexpr PopcornPoint kThreeMushrooms[] = {{480, 460}, {1120, 460}, {800, 820}};

}  // namespace

double echoChance(const EchoNodeOwned& owns) {
  double chance = 0.25;
  if (owns(echo_node::kEchoChance)) chance += 0.05;
  if (owns(echo_node::kTuning)) chance += 0.05;
  // Both nodes together give 0.35, which is already the cap.
  return std::min(0.35, chance);
}

double echoValueMultiplier(const EchoNodeOwned& owns, double echoValueLevel, const Decimal& goldenFeathers) {
  double m = 1;
  // The feather formula takes over from the 2.25 minimum once the bonus passes 5; a bonus of 9
  // gives 3.25.
  if (owns(echo_node::kGoldenAscension)) m *= std::max(2.25, 1 + auricReqwibBonus(goldenFeathers) / 4);
  if (owns(echo_node::kValueMilestones)) {
    const double level = std::isfinite(echoValueLevel) ? std::max(0.0, echoValueLevel) : 0;
    // Triples per full 25 levels: level 60 gives floor(2.4) = 2, so a factor of 9.
    m *= std::pow(3.0, std::floor(level / 25));
  }
  // The chord replaces the duet's factor; they don't stack.
  if (owns(echo_node::kChord)) {
    m *= 1.4;
  } else if (owns(echo_node::kDuet)) {
    m *= 1.2;
  }
  if (owns(echo_node::kHarvest)) m *= 1.25;
  if (owns(echo_node::kResonantGrove)) m *= 1.35;
  if (owns(echo_node::kForever)) m *= 1.2;
  return m;
}

double mushroomPickupRate(const EchoNodeOwned& owns) {
  // Tested from the highest tier down, so the rates don't add up.
  if (owns(echo_node::kRoute)) return 4;
  if (owns(echo_node::kCoordination)) return 3;
  if (owns(echo_node::kNetwork)) return 2;
  if (owns(echo_node::kMycelium)) return 1;
  return 0;
}

std::span<const PopcornPoint> mushroomPositions(const EchoNodeOwned& owns) {
  if (owns(echo_node::kNetwork)) return kThreeMushrooms;
  if (owns(echo_node::kMycelium)) return kOneMushroom;
  return {};
}

double mushroomReach(const EchoNodeOwned& owns) { return owns(echo_node::kRoots) ? 400 : 320; }

std::span<const PopcornPoint> echoResonators(const EchoNodeOwned& owns) {
  return owns(echo_node::kMeeting) ? mushroomPositions(owns) : std::span<const PopcornPoint>();
}

double getFlockMemoryXpMultiplier(const EchoNodeOwned& owns, const Decimal& lifetimeEarned, std::string_view kind) {
  if (!owns(echo_node::kFlockMemory)) return 1;
  if (kind == "parrot" && !owns(echo_node::kKnowledge)) return 1;
  if (!(lifetimeEarned > Decimal(0))) return 1;
  // Grows by logarithm and stays below 2: a lifetime total of 90000 gives t = 1 and 1 + 1/5 = 1.2.
  const double t = (lifetimeEarned / Decimal(10000) + Decimal(1)).log10();
  return std::isfinite(t) && t > 0 ? 1 + t / (t + 4) : 1;
}

double mythicAuraCopyChance(const EchoNodeOwned& owns) {
  if (owns(echo_node::kDeepMemory)) return 0.2;
  if (owns(echo_node::kVeil)) return 0.1;
  return 0;
}

double echoGoldenMemoryMultiplier(const EchoNodeOwned& owns) { return owns(echo_node::kGoldenMemory) ? 1.15 : 1; }

}  // namespace qwib
