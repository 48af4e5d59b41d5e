#pragma once
// The echo field's figures, from the owned archivist and echo nodes: the echo
// chance and value, the mushroom collectors, Flock Memory and the mythic aura copy.
#include <functional>
#include <span>
#include <string_view>

#include "game/base/decimal.h"
#include "game/economy/popcorn/popcorn_system.h"

namespace qwib {

namespace echo_node {
inline constexpr std::string_view kPopcornEcho = "d_archivist_popcorn_echo";                // E0
inline constexpr std::string_view kGoldenAscension = "d_archivist_golden_ascension";        // E2
inline constexpr std::string_view kEchoChance = "d_archivist_echo_chance";                  // E3
inline constexpr std::string_view kValueMilestones = "d_archivist_echo_value_milestones";   // E4
inline constexpr std::string_view kNearResponse = "d_archivist_echo_near_response";         // R1
inline constexpr std::string_view kDuet = "d_archivist_echo_duet";                          // R2
inline constexpr std::string_view kTuning = "d_archivist_echo_tuning";                      // R3
inline constexpr std::string_view kTrail = "d_archivist_echo_trail";                        // R4
inline constexpr std::string_view kChord = "d_archivist_echo_chord";                        // R5
inline constexpr std::string_view kHarvest = "d_archivist_echo_harvest";                    // R6
inline constexpr std::string_view kMycelium = "d_archivist_echo_mycelium";                  // A1
inline constexpr std::string_view kMeeting = "d_archivist_echo_meeting";                    // A2
inline constexpr std::string_view kNetwork = "d_archivist_echo_network";                    // A3
inline constexpr std::string_view kRoots = "d_archivist_echo_roots";                        // A4
inline constexpr std::string_view kCoordination = "d_archivist_echo_coordination";          // A5
inline constexpr std::string_view kRoute = "d_archivist_echo_route";                        // A6
inline constexpr std::string_view kFlockMemory = "d_archivist_echo_flock_memory";           // V1
inline constexpr std::string_view kGoldenMemory = "d_archivist_echo_golden_memory";         // V2
inline constexpr std::string_view kVeil = "d_archivist_echo_veil";                          // V3
inline constexpr std::string_view kKnowledge = "d_archivist_echo_knowledge";                // V4
inline constexpr std::string_view kDeepMemory = "d_archivist_echo_deep_memory";             // V6
inline constexpr std::string_view kResonantGrove = "d_archivist_echo_resonant_grove";       // F1
inline constexpr std::string_view kForever = "d_archivist_echo_forever";                    // F2
}  // namespace echo_node

// Whether a sunflower node is owned.
using EchoNodeOwned = std::function<bool(std::string_view id)>;

// Per plain kernel eaten on the field: 0.25, + 0.05 with E3, + 0.05 with R3.
double echoChance(const EchoNodeOwned& owns);
// The factor on the Echo Value level; `echoValueLevel` is that row's level.
double echoValueMultiplier(const EchoNodeOwned& owns, double echoValueLevel, const Decimal& goldenFeathers);

// Pickups per second of all mushrooms together (0 without A1).
double mushroomPickupRate(const EchoNodeOwned& owns);
// None without A1, one without A3, else three.
std::span<const PopcornPoint> mushroomPositions(const EchoNodeOwned& owns);
double mushroomReach(const EchoNodeOwned& owns);
// Where a normal spawn may land near (A2): the mushrooms; none without it.
std::span<const PopcornPoint> echoResonators(const EchoNodeOwned& owns);

// The companions' XP factor from every echo popcorn ever earned; `kind` "parrot"
// needs V4 besides V1. 1 without the node.
double getFlockMemoryXpMultiplier(const EchoNodeOwned& owns, const Decimal& lifetimeEarned, std::string_view kind);
// The chance of an extra copy of a mythic aura drop.
double mythicAuraCopyChance(const EchoNodeOwned& owns);
// The golden popcorn factor of V2 (the desert meadow's golden kernels, Dave's too).
double echoGoldenMemoryMultiplier(const EchoNodeOwned& owns);

}  // namespace qwib
