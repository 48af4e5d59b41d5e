/*
 * Turns a kill into payouts: it rolls amounts and rarities, offers the result to the host, and
 * shows a floating number for what was accepted. Fractions that cannot be paid are kept outside
 * this class, skill points in the run and aura quantity in the host's loot carry, so they outlast
 * a single call. Floor pickups and the original names of tracker shinies are held here until they
 * are used up or the floor is cleared. The tracker works in a cycle: kills raise a count, a full
 * count marks one enemy, and a shiny's death resets the count and reverts the other marked
 * enemies.
 */
#include "game/expedition/parrot_rewards.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/base/ascii.h"
#include "game/base/js_text.h"
#include "game/base/random.h"
#include "game/base/utf8.h"
#include "game/data/artifact_catalogue.h"
#include "game/expedition/enemy_catalog.h"
#include "game/expedition/expedition_run.h"
#include "game/expedition/expedition_state.h"
#include "game/expedition/run_parrot.h"
#include "game/i18n/localization.h"

namespace qwib {
namespace {

constexpr double kRewardsBaseAuraChance = 0.2;
constexpr double kRewardsAuraCountSoftCap = 0.3;
constexpr double kRewardsChestRewardSoftCap = 0.25;
// Against a total like 2.9999999999 paying 2.
constexpr double kRewardsSkillPointEpsilon = 1e-6;
constexpr double kRewardsItemRise = 60;  // chest and aura numbers start above the parrot
constexpr double kRewardsItemSeconds = 1.8;
constexpr double kRewardsItemVelY = -18;
constexpr double kRewardsItemMergeWindow = 0.4;
constexpr const char* kRewardsKeyColor = "#ffd700";
constexpr double kRewardsKeyTextSeconds = 2.4;
constexpr double kRewardsTemperedGlassFactor = 1.5;

constexpr std::string_view kRewardsPotionKey = "misc.plusOneRarityPotion";            // "+1 {rarity} potion"
constexpr std::string_view kRewardsChestLabelKey = "misc.expeditionEquipChestLabel";  // "{rarity} EQUIP CHEST"
constexpr std::string_view kRewardsAuraLabelKey = "misc.expeditionAuraLabel";         // "{rarity} AURA"
constexpr std::string_view kRewardsKeyAcquiredKey = "misc.legendaryKeyAcquired";
constexpr std::string_view kRewardsKeyDroppedKey = "misc.legendaryKeyDropped";

constexpr const char* kRewardsChestColors[kDropRarityCount] = {"#cbd5e1", "#4ade80", "#60a5fa",
                                                               "#c084fc", "#facc15", "#facc15"};
constexpr const char* kRewardsAuraColors[kDropRarityCount] = {"#b0b0b0", "#86efac", "#60a5fa",
                                                              "#c084fc", "#facc15", "#ff597d"};
constexpr const char* kRewardsPotionColors[kDropRarityCount] = {"#b0b0b0", "#2ecc71", "#3498db",
                                                                "#9b59b6", "#f1c40f", "#f1c40f"};

// Above the cap a value v counts as 2·sqrt(cap·v) − cap: continuous, and growing ever slower.
double rewardsSoftCap(double value, double cap) {
  // Both branches meet at the cap, where 2·cap − cap = cap. With a cap of 0.3, a value of 1.2
  // counts as 2·sqrt(0.36) − 0.3 = 0.9.
  return value > cap ? 2 * std::sqrt(cap) * std::sqrt(value) - cap : value;
}

DropRarity rewardsRarityFromName(std::string_view name) {
  for (int i = 0; i < kDropRarityCount; ++i) {
    const auto rarity = static_cast<DropRarity>(i);
    if (dropRarityName(rarity) == name) return rarity;
  }
  // An unknown name still yields a valid rarity, which callers use as an index into the colour
  // tables.
  return DropRarity::Common;
}

// Case changes of the letters our languages use in rarity names: ASCII, Latin-1, Cyrillic.
uint32_t rewardsRecaseLetter(uint32_t c, bool upper) {
  if (upper) {
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x430 && c <= 0x44F)) return c - 0x20;
    // This Cyrillic block sits 0x50 from its capitals, unlike the 0x20 of the basic letters:
    // U+0451 becomes U+0401.
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  } else {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x410 && c <= 0x42F)) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  }
  return c;
}

std::string rewardsRecase(std::string_view text, bool upper) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint32_t c = 0;
    // The decoder answers how many bytes it read, so the loop moves by whole characters and never
    // recases a byte inside one.
    i += decodeUtf8Scalar(text, i, c);
    appendUtf8(out, rewardsRecaseLetter(c, upper));
  }
  return out;
}

// The translated rarity label ("RARE"); the English name in capitals where the language has none.
std::string rewardsRarityLabel(DropRarity rarity) {
  const std::string key = "rarities." + std::string(dropRarityName(rarity));
  std::string text = translateText(key);
  return text == key ? asciiUpper(dropRarityName(rarity)) : text;
}

// "+n" and what follows it: merged numbers count up.
void rewardsSetCounted(CombatNumber& n, double amount, std::string suffix) {
  n.format = CombatNumberFormat::Counted;
  n.amount = amount;
  n.value = "+" + js::numberToString(amount) + suffix;
  n.suffix = std::move(suffix);
}

void rewardsSetItemLook(CombatNumber& n, const char* color, std::string mergeKey) {
  n.kind = CombatNumberKind::Reward;
  n.color = color;
  n.timer = n.duration = kRewardsItemSeconds;
  n.velY = kRewardsItemVelY;
  n.mergeKey = std::move(mergeKey);
  n.mergeTimer = kRewardsItemMergeWindow;
}

double rewardsTrackerCount(double stored) {
  // The stored count is brought to a whole number within 0..19 before use: 3.7 reads as 3, 25 as
  // 19, and a non-finite value as 0.
  return std::isfinite(stored) ? std::clamp(std::floor(stored), 0.0, double(MINERAL_TRACKER_KILLS)) : 0;
}

bool rewardsIsRegularKill(const DungeonEnemy& e) {
  return !e.isBoss && !e.isElite && e.type != kMiniFlyType && e.skillPointReward > 0;
}

}  // namespace

std::optional<double> potionHealFraction(std::string_view effectId) {
  for (const PotionHealFraction& row : POTION_HEAL_FRACTIONS)
    if (row.effectId == effectId) return row.fraction;
  return std::nullopt;
}

void ParrotRewards::pushRewardNumber(CombatNumber& n, double x, double y) {
  n.x = n.anchorX = x;
  n.y = n.anchorY = y;
  n.sortY = y;
  host_.pushCombatNumber(n);
}

// --- skill points ---

double ParrotRewards::grantParrotSkillPoints(const DungeonEnemy& enemy, ExpeditionRun& run, double x, double y) {
  // A negative or non-finite reward counts as 0. The floor below comes before the shiny factor, so
  // a shiny worth 2.9 has a base of 2 × 10 = 20, not 29.
  const double reward = std::isfinite(enemy.skillPointReward) ? std::max(0.0, enemy.skillPointReward) : 0;
  const double shiny = enemy.isShiny ? (host_.ownsDesertUpgrade(DESERT_GOLDEN_EMBLEM_UPGRADE) ? 20 : 10) : 1;
  const double base = std::floor(reward) * shiny;
  // Leaving before the artifact roll means a kill worth nothing uses no roll and leaves the run's
  // carry untouched.
  if (base <= 0) return 0;

  const ParrotSkillPointRoll roll = host_.rollSkillPointArtifacts();
  if (roll.jackpot && roll.pointHoardCopies > 0) {
    // One copy gives bonuses of 0.1 and 0.05 for 3 s; two or more give 0.2 and 0.1 for 5 s.
    const int copies = std::min(2, roll.pointHoardCopies);
    host_.startPointHoardJackpotBuff(0.1 * copies, 0.05 * copies, copies >= 2 ? 5 : 3);
  }
  const ParrotRewardModifiers m = host_.rewardModifiers();
  double carry = run.skillPointFractionCarry;
  if (!std::isfinite(carry) || carry < 0) carry = 0;
  // The carry is added after the multipliers, so a leftover fraction is not multiplied a second
  // time. With a base of 3, a skillPointMult of 0.25, the other factors neutral and a carry of
  // 0.5, the total is 3 × 1.25 + 0.5 = 4.25: 4 points are paid and 0.25 carried.
  const double total = base * roll.multiplier * m.sacrificeSkillPointMultiplier * (1 + host_.skillPointMult()) *
                           (1 + m.externalSkillPointMult) * m.flockCommunityBonus +
                       carry;
  if (!std::isfinite(total)) {
    // An overflowing or NaN product pays nothing, but the cleaned carry is kept so that the bad
    // value does not spread to later kills.
    run.skillPointFractionCarry = carry;
    return 0;
  }
  const double paid = std::max(0.0, std::floor(total + kRewardsSkillPointEpsilon));
  // The epsilon can round a total just under 3 up to a payment of 3, which would leave a tiny
  // negative remainder; the clamp stores 0 instead.
  run.skillPointFractionCarry = std::max(0.0, total - paid);
  if (paid <= 0) return 0;

  host_.onParrotSkillPointsAwarded(paid, x, y);
  host_.recordTotemSkillPoints(paid);
  CombatNumber n;
  n.kind = CombatNumberKind::Reward;
  n.format = CombatNumberFormat::SkillPoints;
  n.amount = paid;
  n.suffix = " SP";
  n.value = "+" + js::numberToString(paid) + n.suffix;
  n.color = roll.jackpot ? "#fff3a3" : "#f1c40f";
  n.timer = n.duration = roll.jackpot ? 1.65 : 1.25;
  n.velY = roll.jackpot ? -20 : -16;
  // Jackpots have their own merge key, so their brighter number is not grouped with ordinary skill
  // point numbers.
  n.mergeKey = roll.jackpot ? "reward:skill-points:critical" : "reward:skill-points";
  n.mergeTimer = 0.45;
  if (roll.jackpot) {
    n.priority = 5;
    n.emphasis = true;
  }
  pushRewardNumber(n, x, y);
  return paid;
}

// --- loot ---

void ParrotRewards::handleEnemyLootDrops(const DungeonEnemy& enemy, int floorKey) {
  if (enemy.isBoss || enemy.isElite) {
    grantEquipmentChest(rollEquipmentChestRarity(floorKey));
    return;
  }
  const double expected = getLootAuraExpectedRollCount();
  // The whole part is guaranteed and the fraction is the chance of one more: 0.2 means one aura in
  // 20% of kills, 1.3 means one aura and a 30% chance of a second. A whole expectation draws no
  // random number here.
  int count = static_cast<int>(std::floor(expected));
  const double fraction = expected - count;
  if (fraction > 0 && host_.random().next() < fraction) ++count;
  for (int i = 0; i < count; ++i) grantLootAura(floorKey);
}

DropRarity ParrotRewards::rollEquipmentChestRarity(int floorKey) {
  // The qualifier reaches the function in the namespace. Without it, name lookup would stop at
  // this one-parameter member and the call would not compile.
  return qwib::rollEquipmentChestRarity(floorKey, host_.random());
}

void ParrotRewards::grantEquipmentChest(DropRarity rarity) {
  const std::string_view name = dropRarityName(rarity);
  host_.addRunEquipmentChest(name);
  host_.recordTotemItem(TotemLootKind::EquipmentChest, name, 1);
  CombatNumber n;
  rewardsSetItemLook(n, kRewardsChestColors[static_cast<int>(rarity)], "reward:equipment-chest:" + std::string(name));
  n.showHitCount = false;
  const std::string label = rewardsRecase(rewardsRarityLabel(rarity), true);
  rewardsSetCounted(n, 1, " " + formatText(kRewardsChestLabelKey, {{"rarity", label}}).text);
  const Vec2 parrot = host_.parrotPosition();
  pushRewardNumber(n, parrot.x, parrot.y - kRewardsItemRise);
  host_.onChestAwarded();
}

double ParrotRewards::getLootAuraExpectedRollCount() const {
  const ParrotRewardModifiers m = host_.rewardModifiers();
  const double bonuses = m.sacrificeChestChanceBonus + m.chestChanceFlat + m.lootAuraChanceFlat + m.artifactAuraChance;
  // The flat bonuses are added before the multiplier and the softening comes last. Bonuses of 0.1
  // with a multiplier of 2 give (0.2 + 0.1) × 2 = 0.6, which softens to about 0.55.
  const double raw = (kRewardsBaseAuraChance + bonuses) * m.sacrificeChestChanceMultiplier;
  if (!std::isfinite(raw)) return kRewardsBaseAuraChance;
  return rewardsSoftCap(std::max(0.0, raw), kRewardsAuraCountSoftCap);
}

double ParrotRewards::getLootAuraQuantity() {
  const ParrotRewardModifiers m = host_.rewardModifiers();
  // The contract's part of the reward bonus is set aside so that only the rest is softened; taking
  // the minimum keeps that rest from going below 0. With a bonus of 1.25, of which 0.25 is the
  // contract's, the remaining 1.0 softens to 0.75 and the factor is 1 + 0.75 + 0.25 = 2.
  const double shared = std::min(m.chestRewardMult, m.contractChestRewardBonus);
  const double rewardMult = 1 + rewardsSoftCap(m.chestRewardMult - shared, kRewardsChestRewardSoftCap) + shared;
  double quantity = m.sacrificeAuraQuantityMultiplier * rewardMult;
  if (!std::isfinite(quantity)) quantity = 1;
  quantity = std::max(0.0, quantity);

  // This is a reference into the host's carry, so the assignment at the end is what saves the
  // fraction for the next drop. Only the part below 1 of a stored value is used.
  double& stored = host_.lootQuantityCarry().aura;
  const double carry = std::isfinite(stored) && stored > 0 ? stored - std::floor(stored) : 0;
  const double total = quantity + carry;
  // A quantity of 1.5 pays 1 and carries 0.5, then pays 2 and carries 0. A quantity of 0.6 with no
  // carry is raised to 1, and the clamp below keeps that advance from becoming a debt on later
  // drops.
  const double amount = std::max(1.0, std::floor(total));
  stored = std::max(0.0, total - amount);
  return amount;
}

bool ParrotRewards::grantLootAura(int floorKey) {
  const ParrotRewardModifiers m = host_.rewardModifiers();
  Random& random = host_.random();
  const DropRarity rarity =
      rollAuraDropRarity(floorKey, host_.parrotReqwibCount(), m.sacrificeAuraRarityPromotionChance, random);
  // This call already updates the stored carry, so the carry moves on even when the inventory
  // refuses the aura below.
  double amount = getLootAuraQuantity();
  // The extra draw happens only for a mythic aura with a positive copy chance; other drops leave
  // the random sequence as it was. The added copy stays outside the quantity carry.
  if (rarity == DropRarity::Mythic && m.mythicAuraCopyChance > 0 && random.next() < m.mythicAuraCopyChance) amount += 1;
  const std::string_view auraId = auraItemIdForRarity(rarity);
  // The offer comes before the totem record and the number, so a refused aura leaves no trace in
  // either.
  if (!host_.offerAura(auraId, amount)) return false;

  host_.recordTotemItem(TotemLootKind::Aura, auraId, amount);
  const std::string_view name = dropRarityName(rarity);
  CombatNumber n;
  rewardsSetItemLook(n, kRewardsAuraColors[static_cast<int>(rarity)], "reward:loot:aura:" + std::string(name));
  n.showHitCount = false;
  const std::string label = rewardsRecase(rewardsRarityLabel(rarity), true);
  rewardsSetCounted(n, amount, " " + formatText(kRewardsAuraLabelKey, {{"rarity", label}}).text);
  const Vec2 parrot = host_.parrotPosition();
  pushRewardNumber(n, parrot.x, parrot.y - kRewardsItemRise);
  return true;
}

// --- potions ---

bool ParrotRewards::tryDropPotionFromEnemyKill(const DungeonEnemy& enemy, int floorKey) {
  Random& random = host_.random();
  if (!(random.next() < POTION_KILL_DROP_CHANCE)) return false;
  const std::string_view potionId = rollPotionDrop(floorKey, random);
  // The potion is rolled before the inventory is asked, so a refusal has already used up its
  // random draws.
  if (!host_.offerArtifact(potionId, 1)) return false;

  const ArtifactDefinition* record = findArtifactById(potionId);
  const DropRarity rarity = rewardsRarityFromName(record ? record->rarity : "common");
  const std::string label = rewardsRecase(rewardsRarityLabel(rarity), false);
  std::string text = formatText(kRewardsPotionKey, {{"rarity", label}}).text;
  CombatNumber n;
  rewardsSetItemLook(n, kRewardsPotionColors[static_cast<int>(rarity)],
                     "reward:potion:" + std::string(dropRarityName(rarity)));
  // A translation that begins with "+1" is split so the count can rise when numbers merge. A
  // language with another word order keeps its whole sentence as fixed text.
  if (text.starts_with("+1")) {
    rewardsSetCounted(n, 1, text.substr(2));
  } else {
    n.amount = 1;
    n.value = std::move(text);
  }
  pushRewardNumber(n, enemy.x, enemy.y);
  return true;
}

bool ParrotRewards::useExpeditionPotion(RunParrot& parrot, std::string_view effectId) {
  const std::optional<double> fraction = potionHealFraction(effectId);
  if (!fraction || !parrot.isAlive() || parrot.potionCooldown > 0) return false;
  if (!std::isfinite(parrot.maxHealth) || parrot.maxHealth <= 0) return false;
  const double factor = host_.ownsDesertUpgrade(DESERT_TEMPERED_GLASS_UPGRADE) ? kRewardsTemperedGlassFactor : 1;
  // The clamp discards healing above the maximum. At 120 of 200 health, a 0.35 potion with the
  // tempered glass adds 200 × 0.35 × 1.5 = 105, and health stops at 200.
  parrot.health = std::clamp(parrot.health + parrot.maxHealth * *fraction * factor, 0.0, parrot.maxHealth);
  parrot.potionCooldown = POTION_COOLDOWN_SECONDS;
  parrot.potionEffectTimer = POTION_EFFECT_SECONDS;
  return true;
}

// --- the floor-2 key ---

bool ParrotRewards::hasPendingLegendaryKeyPickup() const {
  return std::any_of(lootDrops_.begin(), lootDrops_.end(), [](const ExpeditionLootDrop& d) {
    return d.kind == LootDropKind::Artifact && d.itemId == LEGENDARY_KEY_ARTIFACT_ID;
  });
}

bool ParrotRewards::tryAwardLegendaryKeyFromFloor2WitchBoss(const DungeonEnemy& enemy, int floor) {
  if (floor != 2 || !enemy.isBoss || enemy.type != "witch") return false;
  // Checked before the offer, so a later kill of the same boss cannot hand out a second key once
  // one is held or the desert is open.
  if (host_.hasLegendaryKeyOrDesertUnlock()) return false;
  const double x = enemy.x, y = enemy.y - LEGENDARY_KEY_PICKUP_RISE;
  if (host_.offerArtifact(LEGENDARY_KEY_ARTIFACT_ID, 1)) {
    host_.showFloatText(translateText(kRewardsKeyAcquiredKey), x, y, kRewardsKeyColor, kRewardsKeyTextSeconds);
    return true;
  }
  // A key refused earlier may still be lying on the floor. The inventory gets its chance first,
  // and only then does the waiting pickup block a duplicate.
  if (hasPendingLegendaryKeyPickup()) return false;
  ExpeditionLootDrop drop;
  drop.kind = LootDropKind::Artifact;
  drop.itemId = LEGENDARY_KEY_ARTIFACT_ID;
  drop.amount = 1;
  drop.x = x;
  drop.y = y;
  drop.lifetime = LEGENDARY_KEY_PICKUP_SECONDS;
  lootDrops_.push_back(std::move(drop));
  host_.showFloatText(translateText(kRewardsKeyDroppedKey), x, y, kRewardsKeyColor, kRewardsKeyTextSeconds);
  return true;
}

// --- pickups ---

bool ParrotRewards::collectLootDrop(const ExpeditionLootDrop& drop) {
  if (drop.kind == LootDropKind::Artifact) {
    // Answering false makes updateLootDrops keep the pickup, so the offer is repeated on later
    // steps while the player stays in reach.
    if (!host_.offerArtifact(drop.itemId, drop.amount)) return false;
  } else {
    ExpeditionResourceTotals* totals = host_.collectedResources();
    if (!totals) return false;
    // A resource the totals do not keep is picked up for nothing.
    if (double* slot = expeditionResourceSlot(*totals, drop.itemId); slot && std::isfinite(drop.amount) && drop.amount > 0)
      *slot += drop.amount;
  }
  host_.recordTotemItem(TotemLootKind::Pickup, drop.itemId, drop.amount);
  return true;
}

void ParrotRewards::updateLootDrops(double dt, Vec2 player) {
  const double step = std::isfinite(dt) && dt > 0 ? dt : 0;
  // Survivors are moved down over removed entries in one pass, which keeps their order, and the
  // leftover tail is erased at the end. If the second of three drops goes, the third moves into
  // slot 1 and kept ends at 2.
  size_t kept = 0;
  for (size_t i = 0; i < lootDrops_.size(); ++i) {
    ExpeditionLootDrop& drop = lootDrops_[i];
    drop.lifetime = std::isfinite(drop.lifetime) ? std::max(0.0, drop.lifetime - step) : 0;
    bool stays = drop.kind == LootDropKind::Artifact || drop.lifetime > 0;
    if (stays) {
      const double dx = player.x - drop.x, dy = player.y - drop.y;
      double distance = std::hypot(dx, dy);
      if (distance <= PICKUP_ATTRACT_RADIUS) {
        // The step is capped at the remaining distance so a pickup cannot overshoot the player.
        // With a step of 0.05 s the reach is 15 px: a drop 10 px away moves 10 and lands on the
        // player.
        const double move = std::min(PICKUP_FLY_SPEED * step, distance);
        // A pickup exactly on the player has no direction, and dividing by its zero distance would
        // turn its position into NaN.
        if (distance > 0) {
          drop.x += dx / distance * move;
          drop.y += dy / distance * move;
        }
        distance -= move;
        if (distance <= PICKUP_COLLECT_RADIUS && collectLootDrop(drop)) stays = false;
      }
    }
    if (!stays) continue;
    // Until something is removed both indices are equal, and the test avoids moving a drop onto
    // itself, which could empty its item id.
    if (kept != i) lootDrops_[kept] = std::move(drop);
    ++kept;
  }
  lootDrops_.erase(lootDrops_.begin() + static_cast<std::ptrdiff_t>(kept), lootDrops_.end());
}

void ParrotRewards::clearFloor() {
  lootDrops_.clear();
  trackerNames_.clear();
}

// --- the mineral tracker ---

void ParrotRewards::countMineralTrackerKill(const DungeonEnemy& killed) {
  if (!host_.ownsDesertUpgrade(DESERT_MINERAL_TRACKER_UPGRADE)) return;
  if (killed.isShiny) {
    host_.setCommonKillsWithoutShiny(0);
    return;
  }
  if (!rewardsIsRegularKill(killed)) return;
  const double count = rewardsTrackerCount(host_.commonKillsWithoutShiny());
  // The count holds at 19 rather than running on, so the tracker stays due until a shiny is
  // killed.
  host_.setCommonKillsWithoutShiny(std::min(double(MINERAL_TRACKER_KILLS), count + 1));
}

bool ParrotRewards::markMineralTrackerShiny(std::span<DungeonEnemy> enemies, const RunParrot& parrot) {
  if (!host_.ownsDesertUpgrade(DESERT_MINERAL_TRACKER_UPGRADE)) return false;
  // Marking an enemy does not reset the count; countMineralTrackerKill does so when a shiny dies.
  // If the marked enemy vanishes without being killed, the full count lets another be chosen.
  if (rewardsTrackerCount(host_.commonKillsWithoutShiny()) < MINERAL_TRACKER_KILLS) return false;
  DungeonEnemy* target = nullptr;
  DungeonEnemy* nearest = nullptr;
  double nearestDistance = std::numeric_limits<double>::infinity();
  for (DungeonEnemy& e : enemies) {
    // The search changes nothing until the loop is over, so finding a living tracker shiny late in
    // the list can still cancel the whole call.
    if (e.mineralTrackerShiny && e.isAlive()) return false;  // one is waiting
    if (!e.isAlive() || e.isShiny || !rewardsIsRegularKill(e)) continue;
    if (parrot.targetEnemyId != 0 && e.id == parrot.targetEnemyId) target = &e;
    // Squared distances order the enemies just as real ones would, so no square root is needed.
    const double d = (e.x - parrot.x) * (e.x - parrot.x) + (e.y - parrot.y) * (e.y - parrot.y);
    if (d < nearestDistance) {
      nearestDistance = d;
      nearest = &e;
    }
  }
  DungeonEnemy* chosen = target ? target : nearest;
  if (!chosen) return false;
  // The plain name must be saved before the next line overwrites it, because the revert restores
  // it from this list.
  trackerNames_.emplace_back(chosen->id, chosen->name);
  chosen->name = formatText(kEnemyShinyNameKey, {{"name", chosen->name}}).text;
  chosen->isShiny = true;
  chosen->mineralTrackerShiny = true;
  chosen->shinyHealthMultiplier = MINERAL_TRACKER_HEALTH_MULTIPLIER;
  // Current and maximum health are scaled together so the enemy keeps its share of health: 40 of
  // 100 becomes 50 of 125, and the revert's division brings back 40 of 100.
  chosen->health *= MINERAL_TRACKER_HEALTH_MULTIPLIER;
  chosen->maxHealth *= MINERAL_TRACKER_HEALTH_MULTIPLIER;
  return true;
}

void ParrotRewards::revertMineralTrackerShinies(const DungeonEnemy& killed, std::span<DungeonEnemy> enemies) {
  if (!killed.isShiny) return;
  for (DungeonEnemy& e : enemies) {
    // The killed enemy keeps its shiny state, so code that handles the same kill afterwards still
    // sees a shiny. Naturally shiny enemies lack the tracker flag and are passed over too.
    if (!e.mineralTrackerShiny || e.id == killed.id) continue;
    e.isShiny = false;
    e.mineralTrackerShiny = false;
    e.shinyHealthMultiplier = 1;
    e.health /= MINERAL_TRACKER_HEALTH_MULTIPLIER;
    e.maxHealth /= MINERAL_TRACKER_HEALTH_MULTIPLIER;
    for (auto it = trackerNames_.begin(); it != trackerNames_.end(); ++it) {
      if (it->first != e.id) continue;
      e.name = std::move(it->second);
      trackerNames_.erase(it);
      // The erase has invalidated the iterator, so the loop must end here.
      break;
    }
  }
  // The killed enemy was skipped above, so its saved name is dropped here rather than staying
  // until the floor is cleared.
  std::erase_if(trackerNames_, [&](const auto& entry) { return entry.first == killed.id; });
}

}  // namespace qwib
