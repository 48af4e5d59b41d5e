/*
 * Holds the fixed table of quest definitions and the small lookups around it: quest by id, target
 * by reward floor, family text, tracked enemy types and aura ids. The quest manager keeps only ids
 * in its state, so findQuest is the way back from a stored id to its definition. Everything here
 * is constant data, so the functions can be called in any order and share nothing that changes.
 * Ordinary rows name a stat bonus through rewardStat and rewardValue; the flock-order rows leave
 * rewardValue at zero, since what they pay comes with the order.
 */
#include "game/quests/quest_catalogue.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qwib {

namespace {

using QT = QuestType;
using QF = QuestFamily;

// Each of these names is also in kBonusStats, which getBonusEntries walks; a new reward stat has
// to be added in both places to be listed.
constexpr std::string_view kSeedGain = "seed_gain_mult", kPopcornGain = "popcorn_gain_mult",
                           kTwigGain = "twig_gain_mult", kFeatherGain = "feather_gain_mult",
                           kDamage = "expedition_damage_mult", kHp = "expedition_hp_mult",
                           kPoints = "expedition_skill_point_mult", kChestValue = "expedition_chest_reward_mult";

// Columns follow the field order of QuestDefinition. The array size must match the rows: too many
// fail to compile, too few leave entries with an empty id at the end. Picked dailies are put in
// slots by sortOrder. The flock rows hold their floor 1 targets (120, 4, 1, 48); issued orders
// take theirs from flockOrderTarget.
constexpr std::array<QuestDefinition, 36> kQuestDefinitions{{
    {"daily_floor1_clearance", QT::Daily, QF::FloorKill, 1, "", 35, kPopcornGain, 0.01, 10, 0},
    {"daily_floor2_predator_control", QT::Daily, QF::FloorKill, 2, "", 30, kSeedGain, 0.02, 12, 2},
    {"daily_floor3_recon", QT::Daily, QF::FloorKill, 3, "", 30, kTwigGain, 0.03, 14, 3},
    {"daily_floor4_tidebreak_patrol", QT::Daily, QF::FloorKill, 4, "", 30, kFeatherGain, 0.02, 16, 4},
    {"daily_floor1_boss", QT::Daily, QF::BossClear, 1, "", 1, kPoints, 0.01, 18, 0},
    {"daily_floor2_boss", QT::Daily, QF::BossClear, 2, "", 1, kPoints, 0.02, 20, 2},
    {"daily_floor3_boss", QT::Daily, QF::BossClear, 3, "", 1, kDamage, 0.02, 22, 3},
    {"daily_floor4_boss", QT::Daily, QF::BossClear, 4, "", 1, kChestValue, 0.05, 24, 4},
    {"daily_hunt_harpy", QT::Daily, QF::EnemyHunt, 0, "harpy", 8, kSeedGain, 0.01, 26, 4},
    {"daily_hunt_witch", QT::Daily, QF::EnemyHunt, 0, "witch", 3, kTwigGain, 0.02, 28, 2},
    {"daily_hunt_cobra", QT::Daily, QF::EnemyHunt, 0, "cobra", 12, kPopcornGain, 0.02, 30, 2},
    {"daily_hunt_whipe", QT::Daily, QF::EnemyHunt, 0, "fishfolk-whipe", 10, kPopcornGain, 0.03, 32, 4},
    {"daily_hunt_inkbender", QT::Daily, QF::EnemyHunt, 0, "fishfolk-inkbender", 8, kTwigGain, 0.04, 34, 4},
    {"main_floor1_first_incursion", QT::Main, QF::FloorKill, 1, "", 150, kDamage, 0.1, 900, 1},
    {"main_floor1_break_the_fangs", QT::Main, QF::BossClear, 1, "", 1, kPoints, 0.25, 915, 1},
    {"main_floor2_swamp_trail", QT::Main, QF::FloorKill, 2, "", 350, kHp, 0.15, 930, 2},
    {"main_floor2_break_the_coven", QT::Main, QF::BossClear, 2, "", 2, kPoints, 0.5, 945, 2},
    {"main_defeat_anubis", QT::Main, QF::EnemyHunt, 0, "anubis", 1, kPoints, 1, 960, 3},
    {"main_floor3_war_of_attrition", QT::Main, QF::FloorKill, 3, "", 600, kDamage, 0.25, 975, 3},
    {"main_floor4_boss_gauntlet", QT::Main, QF::BossClear, 4, "", 3, kPoints, 1.25, 990, 4},
    {"main_floor4_whipline_collapse", QT::Main, QF::EnemyHunt, 0, "fishfolk-whipe", 100, kChestValue, 0.25, 1005, 4},
    {"main_floor4_inkbender_blackout", QT::Main, QF::EnemyHunt, 0, "fishfolk-inkbender", 80, kPoints, 0.4, 1020, 4},
    {"main_floor4_tidebreak_pressure", QT::Main, QF::FloorKill, 4, "", 1000, kPoints, 0.65, 1035, 4},
    {"main_floor5_horror_encore", QT::Main, QF::BossClear, 5, "", 3, kPoints, 1.25, 1050, 5},
    {"main_floor6_frozen_apex", QT::Main, QF::BossClear, 6, "", 5, kPoints, 1.5, 1065, 6},
    {"main_floor6_winter_breaker", QT::Main, QF::FloorKill, 6, "", 2000, kHp, 0.5, 1080, 6},
    {"main_floor7_marsh_siege", QT::Main, QF::FloorKill, 7, "", 3000, kDamage, 0.35, 1095, 7},
    {"main_floor7_chieftains_fall", QT::Main, QF::BossClear, 7, "", 5, kPoints, 1.75, 1110, 7},
    {"main_floor8_beyond_the_reflection", QT::Main, QF::FloorKill, 8, "", 4000, kHp, 0.75, 1125, 8},
    {"main_floor8_end_the_feast", QT::Main, QF::BossClear, 8, "", 5, kPoints, 2, 1140, 8},
    {"main_floor9_ash_march", QT::Main, QF::FloorKill, 9, "", 5000, kDamage, 0.5, 1155, 9},
    {"main_floor9_silence_the_archivist", QT::Main, QF::BossClear, 9, "", 1, kPoints, 2.5, 1170, 9},
    {kFlockPatrolQuest, QT::Daily, QF::FloorKill, 0, "", 120, kPoints, 0, 100, 0, true},
    {kFlockEliteQuest, QT::Daily, QF::EnemyHunt, 0, "", 4, kPoints, 0, 101, 0, true},
    {kFlockBossQuest, QT::Daily, QF::BossClear, 0, "", 1, kPoints, 0, 102, 0, true},
    {kFlockDeepQuest, QT::Daily, QF::FloorKill, 0, "", 48, kPoints, 0, 103, 0, true},
}};

// Indexed by reward floor minus one, so floor 3 reads entry 2: 250 kills here, 6 elites below.
constexpr double kPatrolTargets[9] = {120, 180, 250, 400, 500, 650, 800, 900, 1000};
constexpr double kEliteTargets[9] = {4, 5, 6, 8, 10, 12, 15, 18, 20};

// No row of the quest table pays expedition_chest_chance_flat or pickup_radius_mult;
// getBonusEntries leaves out a stat whose total is zero.
constexpr std::array<std::string_view, 10> kBonusStats{
    "seed_gain_mult",         "popcorn_gain_mult",           "twig_gain_mult",
    "feather_gain_mult",      "expedition_damage_mult",      "expedition_hp_mult",
    "expedition_skill_point_mult", "expedition_chest_chance_flat", "expedition_chest_reward_mult",
    "pickup_radius_mult"};

// The masked forest spirit must stay first, because normalizeTrackedEnemyType returns entry 0 for
// it. Every enemyType in the quest table is spelled as it is here.
constexpr std::array<std::string_view, 10> kTrackedTypes{
    "masked-forest-spirit", "twig-blight", "giant-fly", "harpy", "cobra", "witch", "anubis",
    "fishfolk-whipe", "fishfolk-inkbender", "fishfolk-brute"};

}  // namespace

std::span<const QuestDefinition> questCatalogue() { return kQuestDefinitions; }

// The pointer leads into the constant table and stays valid for the whole run. An id that is not
// in the table gives null, so ids read from a save need a check.
const QuestDefinition* findQuest(std::string_view id) {
  for (const QuestDefinition& q : kQuestDefinitions)
    if (q.id == id) return &q;
  return nullptr;
}

double flockOrderTarget(std::string_view questId, int rewardFloor) {
  const int f = std::clamp(rewardFloor, 1, 9);
  if (questId == kFlockPatrolQuest) return kPatrolTargets[f - 1];
  if (questId == kFlockEliteQuest) return kEliteTargets[f - 1];
  // Floors 1 to 3 ask for one boss, 4 to 6 for two, 7 to 9 for three.
  if (questId == kFlockBossQuest) return f <= 3 ? 1 : f <= 6 ? 2 : 3;
  // Deep kills ask for 40% of the patrol target, rounded up: floor 3 gives 0.4 * 250 = 100.
  if (questId == kFlockDeepQuest) return std::ceil(0.4 * kPatrolTargets[f - 1]);
  // Ordinary quests end up here; their target is the one in the table.
  return 0;
}

// Used while dailies run without orders; the table's 30 drops to 25, 20 and 18.
double legacyDailyTarget(const QuestDefinition& quest) {
  if (quest.id == "daily_floor2_predator_control") return 25;
  if (quest.id == "daily_floor3_recon") return 20;
  if (quest.id == "daily_floor4_tidebreak_patrol") return 18;
  return quest.target;
}

std::string_view questFamilyName(QuestFamily family) {
  switch (family) {
    case QuestFamily::FloorKill: return "floor_kill";
    case QuestFamily::BossClear: return "boss_clear";
    case QuestFamily::EnemyHunt: return "enemy_hunt";
  }
  // Reached only by a value outside the enum. Having no default case lets compilers warn when a
  // new family is left without a name.
  return "floor_kill";
}

std::span<const std::string_view> questBonusStats() { return kBonusStats; }

// The result views a constant string, not the argument, so it may outlive the text passed in. The
// spirit test looks for a substring; the other types must match exactly.
std::string_view normalizeTrackedEnemyType(std::string_view type) {
  if (type.find("masked-forest-spirit") != std::string_view::npos) return kTrackedTypes[0];
  if (type == "ice-harpy") return "harpy";
  for (std::string_view t : kTrackedTypes)
    if (t == type) return t;
  return "";
}

bool isSpiritAuraId(std::string_view id) {
  static constexpr std::string_view kAuras[] = {"spirit_trash",      "uncommon_spirit_trash", "rare_spirit_trash",
                                                "epic_spirit_trash", "legendary_spirit_trash", "mythic_spirit_trash"};
  return std::find(std::begin(kAuras), std::end(kAuras), id) != std::end(kAuras);
}

}  // namespace qwib
