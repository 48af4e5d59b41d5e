#pragma once
// What a kill pays during a run: skill points (the fraction below one point carried to the next
// kill), an equipment chest for bosses and elites, spirit auras and potions for the others, the
// floor-2 witch's key. Also the pickups lying on the floor, the potions' heals and the desert
// mineral tracker's guaranteed shiny. The game answers through ParrotRewardHost; the bonuses of
// pieces still to come answer neutrally there.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/base/vec2.h"
#include "game/expedition/combat_number.h"
#include "game/expedition/drop_tables.h"
#include "game/expedition/dungeon_enemy.h"

namespace qwib {

class Random;
struct ExpeditionRun;
struct ExpeditionResourceTotals;
struct ExpeditionLootCarry;
struct RunParrot;

inline constexpr double POTION_KILL_DROP_CHANCE = 0.02;
inline constexpr std::string_view LEGENDARY_KEY_ARTIFACT_ID = "strange_key";
inline constexpr std::string_view DESERT_GOLDEN_EMBLEM_UPGRADE = "d_desert_golden_emblem";
inline constexpr std::string_view DESERT_TEMPERED_GLASS_UPGRADE = "d_desert_tempered_glass";
inline constexpr std::string_view DESERT_MINERAL_TRACKER_UPGRADE = "d_desert_mineral_tracker";
// Regular kills without a shiny after which the tracker makes one.
inline constexpr int MINERAL_TRACKER_KILLS = 19;
inline constexpr double MINERAL_TRACKER_HEALTH_MULTIPLIER = 1.25;

struct PotionHealFraction {
  std::string_view effectId;
  double fraction;
};
// What share of the parrot's maximum health a potion's effect heals.
inline constexpr PotionHealFraction POTION_HEAL_FRACTIONS[] = {
    {"heal_20_pct", 0.2},      {"heal_35_pct", 0.35},    {"heal_60_pct", 0.5},
    {"instant_heal_25", 0.35}, {"instant_heal_50", 0.5}, {"instant_heal_full", 1},
};
// nullopt for an effect that does not heal.
std::optional<double> potionHealFraction(std::string_view effectId);

// The artifact roll of a kill's skill points.
struct ParrotSkillPointRoll {
  double multiplier = 1;     // the whole factor, a jackpot's triple included
  bool jackpot = false;      // the point hoard paid out
  int pointHoardCopies = 0;  // copies equipped (1 or 2): the jackpot's haste and reach
};

// The reward bonuses of the sacrifice milestones, the quest merchant, the flock and the artifacts.
// The defaults are the neutral values.
struct ParrotRewardModifiers {
  // the milestone profile
  double sacrificeSkillPointMultiplier = 1;
  double sacrificeChestChanceBonus = 0;
  double sacrificeChestChanceMultiplier = 1;
  double sacrificeAuraQuantityMultiplier = 1;
  double sacrificeAuraRarityPromotionChance = 0;
  // the quest merchant
  double externalSkillPointMult = 0;
  double chestChanceFlat = 0;
  double lootAuraChanceFlat = 0;
  double chestRewardMult = 0;
  double contractChestRewardBonus = 0;
  double mythicAuraCopyChance = 0;
  // 1 + the flock's community bonus while its window runs
  double flockCommunityBonus = 1;
  // the equipped artifacts' aura drop chance
  double artifactAuraChance = 0;
};

// What an active totem is told was won.
enum class TotemLootKind : uint8_t { EquipmentChest, Aura, Pickup };

class ParrotRewardHost {
 public:
  virtual ~ParrotRewardHost() = default;

  // The game's Random: every drop, pick and roll.
  virtual Random& random() = 0;
  // Adds a number to the run's floating numbers (merged and laned there).
  virtual void pushCombatNumber(const CombatNumber& number) = 0;
  // A float text in the run's world: text, position, colour, seconds shown.
  virtual void showFloatText(std::string_view text, double x, double y, std::string_view color, double seconds) = 0;
  // The run parrot's position: reward numbers rise above it.
  virtual Vec2 parrotPosition() const = 0;
  // Offers `amount` of an aura tier (by id) to the parrot's inventory, without the inventory's own
  // float text or popup; false when it refuses.
  virtual bool offerAura(std::string_view auraId, double amount) = 0;
  // Offers `amount` of a catalogue item (by id: a potion, "strange_key") the same way.
  virtual bool offerArtifact(std::string_view artifactId, double amount) = 0;
  // One equipment chest of a rarity ("common" .. "legendary") for the run's counts
  // (the manager's addRunEquipmentChest).
  virtual void addRunEquipmentChest(std::string_view rarity) = 0;
  // After a chest was added: the chest tutorial.
  virtual void onChestAwarded() = 0;
  // Points paid for a kill at (x, y): their flights and the spend prompt.
  virtual void onParrotSkillPointsAwarded(double points, double x, double y) = 0;
  // Whether a sunflower-tree upgrade is owned ("d_desert_golden_emblem", "d_desert_tempered_glass",
  // "d_desert_mineral_tracker").
  virtual bool ownsDesertUpgrade(std::string_view id) const = 0;
  // The parrot skills' skillPointMult (its Reqwib factor included); 0 for none.
  virtual double skillPointMult() const = 0;
  // The player holds the strange key or has unlocked the desert.
  virtual bool hasLegendaryKeyOrDesertUnlock() const = 0;
  // The parrot's Reqwib count: the night floor's mythic auras.
  virtual double parrotReqwibCount() const = 0;
  // The run's `collectedResources`; null without a run (resource pickups then wait).
  virtual ExpeditionResourceTotals* collectedResources() = 0;
  // `state.expedition.lootQuantityCarry`.
  virtual ExpeditionLootCarry& lootQuantityCarry() = 0;
  // The desert mine progress counter `commonKillsWithoutShiny`, and its setter.
  virtual double commonKillsWithoutShiny() const = 0;
  virtual void setCommonKillsWithoutShiny(double count) = 0;

  // --- neutral until their pieces answer ---
  virtual ParrotRewardModifiers rewardModifiers() const { return {}; }
  // Rolled once per kill that pays points.
  virtual ParrotSkillPointRoll rollSkillPointArtifacts() { return {}; }
  // The point hoard jackpot's timed bonus to attack speed and reach.
  virtual void startPointHoardJackpotBuff(double attackSpeedBonus, double rangeBonus, double seconds) {
    (void)attackSpeedBonus, (void)rangeBonus, (void)seconds;
  }
  // An active totem's record of the run's winnings.
  virtual void recordTotemSkillPoints(double points) { (void)points; }
  virtual void recordTotemItem(TotemLootKind kind, std::string_view id, double amount) {
    (void)kind, (void)id, (void)amount;
  }
};

enum class LootDropKind : uint8_t { Artifact, Resource };

// A pickup lying on the floor (`lootDrops`).
struct ExpeditionLootDrop {
  LootDropKind kind = LootDropKind::Artifact;
  std::string itemId;  // the artifact's id, or the resource: "twigs", "seeds", "shinies", "chests" ...
  double amount = 1;
  double x = 0, y = 0;
  double lifetime = 0;  // s left; an artifact stays once it runs out
};

class ParrotRewards {
 public:
  static constexpr double PICKUP_ATTRACT_RADIUS = 60;
  static constexpr double PICKUP_COLLECT_RADIUS = 15;
  static constexpr double PICKUP_FLY_SPEED = 300;  // px/s
  static constexpr double LEGENDARY_KEY_PICKUP_SECONDS = 60;
  static constexpr double LEGENDARY_KEY_PICKUP_RISE = 44;
  static constexpr double POTION_COOLDOWN_SECONDS = 3;
  static constexpr double POTION_EFFECT_SECONDS = 0.9;

  explicit ParrotRewards(ParrotRewardHost& host) : host_(host) {}

  // --- skill points ---
  // floor(reward), x10 for a shiny (x20 with the golden emblem), times the artifact roll and the
  // multipliers, plus the run's carry; the whole points are paid (a number at x, y), the rest
  // carried. Answers the points paid.
  double grantParrotSkillPoints(const DungeonEnemy& enemy, ExpeditionRun& run, double x, double y);

  // --- loot ---
  // A boss or elite: one equipment chest; any other kill: its aura drops. `floorKey` picks the
  // drop tables' rows.
  void handleEnemyLootDrops(const DungeonEnemy& enemy, int floorKey);
  DropRarity rollEquipmentChestRarity(int floorKey);
  // Adds one chest of the rarity to the run, with its number, then onChestAwarded.
  void grantEquipmentChest(DropRarity rarity);
  // Aura drops a regular kill rolls on average: (0.2 + chance bonuses) x the milestone multiplier,
  // softened above 0.3; 0.2 when that is not a number.
  double getLootAuraExpectedRollCount() const;
  // The whole aura count of one drop: the quantity multipliers plus the stored carry, at least 1;
  // the fraction is carried to the next drop.
  double getLootAuraQuantity();
  // One aura drop of a rarity rolled for the floor key; false when the inventory refused it (the
  // drop is lost).
  bool grantLootAura(int floorKey);

  // --- potions ---
  // With chance 0.02, a potion for the floor key goes straight to the inventory; true when one was
  // taken (its number rises from the kill point).
  bool tryDropPotionFromEnemyKill(const DungeonEnemy& enemy, int floorKey);
  // Heals the parrot a share of its maximum (x1.5 with the tempered glass), up to the maximum.
  // False, changing nothing, for a dead parrot, a running cooldown or an effect that does not heal.
  bool useExpeditionPotion(RunParrot& parrot, std::string_view effectId);

  // --- the floor-2 key ---
  // A floor-2 witch boss kill while the player holds neither the key nor the desert unlock: the key
  // goes to the inventory, or, refused, is left as one pickup 44 px above the boss. True when it
  // was given either way.
  bool tryAwardLegendaryKeyFromFloor2WitchBoss(const DungeonEnemy& enemy, int floor);

  // --- pickups ---
  // Ages the pickups (expired ones vanish, artifacts stay), draws those within 60 px toward the
  // player at 300 px/s and collects them within 15 px; an artifact the inventory refuses stays.
  void updateLootDrops(double dt, Vec2 player);
  const std::vector<ExpeditionLootDrop>& lootDrops() const { return lootDrops_; }
  std::vector<ExpeditionLootDrop>& lootDrops() { return lootDrops_; }
  // The floor is emptied: its pickups go, the tracker forgets the names it changed.
  void clearFloor();

  // --- the mineral tracker (its upgrade owned) ---
  // A rewarded regular kill counts up to 19; a shiny kill resets the count.
  void countMineralTrackerKill(const DungeonEnemy& killed);
  // Each step: at 19 with no tracker shiny alive, the parrot's target (else the regular enemy
  // nearest the parrot) turns shiny with 1.25 x health. True when one did.
  bool markMineralTrackerShiny(std::span<DungeonEnemy> enemies, const RunParrot& parrot);
  // A shiny died: every other tracker shiny becomes plain again.
  void revertMineralTrackerShinies(const DungeonEnemy& killed, std::span<DungeonEnemy> enemies);

 private:
  void pushRewardNumber(CombatNumber& number, double x, double y);
  bool collectLootDrop(const ExpeditionLootDrop& drop);
  bool hasPendingLegendaryKeyPickup() const;

  ParrotRewardHost& host_;
  std::vector<ExpeditionLootDrop> lootDrops_;
  std::vector<std::pair<EnemyId, std::string>> trackerNames_;  // names before the shiny prefix
};

}  // namespace qwib
