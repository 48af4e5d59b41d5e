/*
 * Moves popcorn from spawn to payout: on each step the player's pickup runs on the current map,
 * new kernels spawn there, and then the maps that work in the background get theirs. Player
 * pickups, companions and mushrooms all end in awardCollectedPopcorn, which picks the currency,
 * applies bonuses and reports the gain. Pickups made during the step are awarded silently and set
 * a shared flag, so the HUD is refreshed once at the end.
 */
#include "game/economy/popcorn/popcorn_collector.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/base/amounts.h"
#include "game/economy/amount_math.h"
#include "game/economy/echo/echo_rules.h"
#include "game/economy/popcorn/popcorn_host.h"
#include "game/economy/upgrades/upgrade_manager.h"

namespace qwib {

PopcornCollector::PopcornCollector(PopcornHost& host) : host_(host), system_(host.random()), rules_(host) {}

WorldBounds PopcornCollector::getPopcornWorldBounds(int map, bool background) const {
  if (map == kEchoFieldMap) return {1600, 1200};
  // The larger desert applies in the background even before the player has seen its intro.
  if (map == kDesertMeadowMap && (background || host_.hasSeenDesertMapIntro())) return {1267, 855};
  return {1056, 792};
}

// Built afresh for a spawn call, so a newly bought upgrade counts at the next one. Without the
// player, the position, radius and collect callback keep their defaults.
PopcornSpawnContext PopcornCollector::spawnContext(int map, bool withPlayer) {
  UpgradeManager& upgrades = host_.upgrades();
  PopcornSpawnContext c;
  c.roll.cheesePowder = upgrades.hasSunflowerUpgrade("d_cheese_powder");
  c.roll.rainbowAura = upgrades.hasSunflowerUpgrade("d_rainbow_aura");
  c.roll.butterBonanza = upgrades.hasSunflowerUpgrade("d_butter_bonanza");
  c.roll.critPop = upgrades.hasSunflowerUpgrade("d_crit_pop");
  c.roll.rainbowChanceLevel = upgrades.getUpgradeLevel("f_rainbow_chance");
  c.echoFieldOwned = upgrades.hasSunflowerUpgrade("d_archivist_popcorn_echo");
  c.gravityField = upgrades.hasSunflowerUpgrade("d_gravity_field");
  c.pickupRadius = rules_.getPickupRadius();
  if (map == kEchoFieldMap) {
    const std::span<const PopcornPoint> resonators =
        echoResonators([&upgrades](std::string_view id) { return upgrades.hasSunflowerUpgrade(id); });
    c.echoResonators.assign(resonators.begin(), resonators.end());
  }
  if (map == kDesertMeadowMap) {
    c.roll.desertGoldenTypeChance = rules_.getDesertGoldenPopcornChance();
    c.gourmetGoldenPopcornUnlocked = upgrades.hasSunflowerUpgrade("d_desert_gourmet_golden_popcorn");
  }
  // A kernel that lands close enough to the player is awarded through this callback at once,
  // without waiting for the next pickup pass. The pickup target is raised by the fly height, as it
  // is in run().
  if (withPlayer) {
    c.playerX = host_.playerX();
    c.playerY = host_.playerY();
    c.immediateCollectRadius = rules_.getPickupProfile().collectRadius;
    c.pickupTargetX = host_.playerX();
    c.pickupTargetY = host_.playerY() - host_.flyHeight();
    c.onImmediateCollect = [this](const Popcorn& kernel, int kernelMap) {
      awardCollectedPopcorn(kernel, "player", kernelMap, true);
      collectedThisStep_ = true;
    };
  }
  return c;
}

void PopcornCollector::spawnOn(int map, double dt, bool current) {
  const WorldBounds bounds = getPopcornWorldBounds(map, !current);
  double interval = rules_.getSpawnInterval(map);
  // The multiplier is a rate, so it divides the interval: 2 s at a multiplier of 4 becomes 0.5 s.
  if (map == kDesertMeadowMap) interval /= rules_.getDesertSpawnRateMultiplier();
  system_.update(dt, bounds.width, bounds.height, spawnContext(map, current), rules_.getMaxPopcorn(map), interval, map);
}

bool PopcornCollector::run(double dt) {
  // Must be cleared before the pickup and the spawn, as the callbacks of both set it.
  collectedThisStep_ = false;
  const int current = host_.currentMap();
  const bool echoActive = host_.echoFieldActive();
  const bool onPopcornMap = isPopcornMap(current) && (current != kEchoFieldMap || echoActive);
  if (onPopcornMap) {
    PlayerPickupRequest pickup;
    pickup.profile = rules_.getPickupProfile();
    pickup.mapId = current;
    pickup.echoMagnet = host_.upgrades().hasSunflowerUpgrade(echo_node::kTrail);
    pickup.playerX = host_.playerX();
    pickup.playerY = host_.playerY() - host_.flyHeight();
    pickup.dt = dt;
    pickup.onCollect = [this, current](const Popcorn& kernel) {
      awardCollectedPopcorn(kernel, "player", current, true);
      collectedThisStep_ = true;
    };
    // Pickup comes before spawning, so a kernel spawned now waits for the next step unless it is
    // collected on landing.
    system_.updatePlayerPickup(pickup);
    spawnOn(current, dt, true);
  }
  // The test against the current map keeps a map from spawning twice in one step; these calls pass
  // no player, so nothing is picked up on landing.
  if (current != kMeadowMap && host_.sparrowUnlocked()) spawnOn(kMeadowMap, dt, false);
  if (current != kDesertMeadowMap && host_.upgrades().hasSunflowerUpgrade("d_desert_collared_dove"))
    spawnOn(kDesertMeadowMap, dt, false);
  if (current != kEchoFieldMap && echoActive) spawnOn(kEchoFieldMap, dt, false);
  if (collectedThisStep_) host_.refreshCurrencyHud();
  return true;
}

void PopcornCollector::awardCollectedPopcorn(const Popcorn& kernel, std::string_view source, int map, bool silent,
                                             bool fromEcho) {
  UpgradeManager& upgrades = host_.upgrades();
  const bool player = source == "player";
  // Comes before the echo field's early returns, so the bird also pecks for an echo kernel.
  if (player && !fromEcho) host_.startPeck();
  if (map == kEchoFieldMap) {
    if (!host_.echoFieldActive()) return;
    // An echo kernel is paid by the host alone and skips the popcorn total, the speed buff and the
    // popcorn float text below.
    if (kernel.type == "echo") {
      host_.echoKernelPaid(kernel.x, kernel.y);
      return;
    }
    // Other kernels trigger the echo hook and then go on to their normal popcorn pay.
    if (upgrades.hasSunflowerUpgrade("d_archivist_popcorn_echo")) host_.echoKernelEaten(kernel.x, kernel.y);
  }
  const PopcornKind* kind = findPopcornKind(kernel.type);
  // An unlisted type still pays, with a base value of 1.
  const double baseValue = kind ? kind->baseValue : 1;
  double multiplier = rules_.getPopcornCollectionMultiplier(map);
  if (source == "sparrow") {
    host_.sparrowGainXpForKernel(kind ? kind->id : "plain");
    // The two sparrow bonuses stack to a factor of 10.
    if (upgrades.hasSunflowerUpgrade("d_mecha_qwib")) multiplier *= 2;
    if (upgrades.hasSunflowerUpgrade("d_sparrow_hoard")) multiplier *= 5;
  }
  // Golden kernels pay golden popcorn on the desert meadow only; on another map the same type is
  // paid as ordinary popcorn from its base value.
  const bool golden = kernel.type == "golden" && map == kDesertMeadowMap;
  Decimal popcorn = golden ? Decimal(0) : flooredProduct(Decimal(baseValue), multiplier);
  Decimal goldenAmount = 0;
  if (golden)
    goldenAmount = flooredProduct(rules_.getGoldenPopcornGainPerDrop(),
                                  rules_.getGoldenPopcornCollectionMultiplier(kernel.isCaramelizedGolden));
  if (source == "collared_dove") {
    // A golden kernel is worth 5 XP, or 10 with its node; another kernel 1, or 2 with its own
    // node.
    const double xp = golden ? 5 * (upgrades.hasSunflowerUpgrade("d_desert_dave_golden_xp") ? 2 : 1)
                             : (upgrades.hasSunflowerUpgrade("d_desert_dave_popcorn_xp") ? 2 : 1);
    host_.doveCollected(golden, goldenAmount, xp);
    host_.requestSave();
  }
  if (!golden) {
    host_.addCurrency("popcorn", popcorn);
    host_.reportGain("popcorn", popcorn);
    host_.addTotalPopcornCollected(popcorn);
    host_.recordPopcornPeak();
    host_.checkAchievements("popcorn-collected");
  } else {
    host_.addCurrency("goldenPopcorn", goldenAmount);
    host_.recordGoldenTotal(goldenAmount);
    host_.countCommunityGoal("goldenPopcornCollected", 1);
    host_.reportGain("goldenpopcorn", goldenAmount);
    if (map == host_.currentMap())
      host_.floatText("+" + formatNumber(goldenAmount), kernel.x, kernel.y - 18,
                      kernel.isCaramelizedGolden ? "#ffd54a" : "#f59e0b");
  }
  // Mushroom pickups don't speed the bird up. The buff climbs by 5 and stops at 60, so 58 becomes
  // 60.
  if (player && !fromEcho && upgrades.hasSunflowerUpgrade("d_hyper_metabolism"))
    host_.setSpeedBuff(std::min(HYPER_METABOLISM_BUFF_CAP, host_.speedBuff() + HYPER_METABOLISM_BUFF_PER_PICKUP), 5);
  // Hides the text when a companion or mushroom collects on a map the player isn't viewing, such
  // as the sparrow's meadow while the player is in the desert. The player's own pickups show it
  // regardless.
  const bool companionElsewhere = (!player || fromEcho) && map != host_.currentMap();
  if (!golden && isPopcornMap(map) && !companionElsewhere)
    host_.floatText("+" + formatNumber(popcorn), kernel.x, kernel.y, kind ? kind->color : "#f2e8cf");
  // A silent caller has to refresh the HUD itself, as run() does after its pickups.
  if (!silent) host_.refreshCurrencyHud();
}

bool PopcornCollector::collectPopcorn(int id, std::string_view source, int map, bool silent) {
  std::optional<Popcorn> kernel = system_.collectPopcorn(id, map);
  // An id that yields no kernel pays nothing and returns false, so the award always works on a
  // kernel taken out of the system.
  if (!kernel) return false;
  awardCollectedPopcorn(*kernel, source, map, silent);
  return true;
}

bool PopcornCollector::collectPopcornForEcho(int id) {
  std::optional<Popcorn> kernel = system_.collectPopcorn(id, kEchoFieldMap);
  if (!kernel) return false;
  // Awarded as the player's, so no companion bonus or XP applies, while the last flag leaves out
  // the peck and the speed buff.
  awardCollectedPopcorn(*kernel, "player", kEchoFieldMap, true, true);
  return true;
}

}  // namespace qwib
