/*
 * Keeps the mine's ores from spawn to break. Each update adopts the caller's options, counts
 * timers down, lands delayed echoes, spawns an ore when the room is empty, picks a target, handles
 * marks and finally moves the crow and its peck. Pecks, echoes and pigeon strikes share
 * applyOreDamage, which does not remove the ore; when it returns true, its callers here pass the
 * id to removeBrokenOre. That call commits the campaign counters, erases the ore, notifies the
 * caller and starts the respawn wait. Rarity and golden rolls stay pending in the campaign record
 * from spawn until a break clears them.
 */
#include "game/mine/mine_ore_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/base/random.h"
#include "game/mine/mine_formulas.h"
#include "game/mine/mine_state.h"
#include "game/mine/mine_tables.h"

namespace qwib {
namespace {

// Sums and products are capped here so that they stay finite instead of becoming infinity.
constexpr double kLargestOre = std::numeric_limits<double>::max();
// Absorbs rounding in fractional counters: 0.1 added ten times gives slightly less than 1, yet
// must count as 1.
constexpr double kEpsilon = 1e-9;
constexpr double kGoldWorkForced = 30;

// NaN and negative areas become 0, and the cap of 1e9 keeps the cast in areaKey within int range.
double oreArea(double area) { return area > 0 ? std::floor(std::min(area, 1e9)) : 0; }
int areaKey(double area) { return static_cast<int>(oreArea(area)); }

// True when the step from work to next passes a multiple of k. With k = 10, 9.5 to 10.5 goes from
// floor 0 to floor 1 and counts; 8.5 to 9.5 does not. A step over several multiples still counts
// once.
bool crosses(double work, double next, double k) {
  if (!(k > 0)) return false;
  return std::floor(next / k + kEpsilon) > std::floor(work / k + kEpsilon);
}

// A uniform integer in [lo, hi]; past 2^53 the doubles are all whole anyway.
double uniformWhole(Random& random, double lo, double hi) {
  // Also covers a range that rounding has turned inside out, where lo is above hi.
  if (hi <= lo) return lo;
  if (hi < 9e15) return static_cast<double>(random.nextInt(static_cast<int64_t>(lo), static_cast<int64_t>(hi)));
  // Adding in large doubles can round past the top, so the result is held to hi.
  return std::min(hi, std::floor(lo + random.next() * (hi - lo + 1)));
}

double distance(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

// The shared test for an ore that can be hit, targeted or bumped into.
bool standing(const MineOre& ore) { return ore.breakTimer <= 0 && ore.hitsRemaining > 0; }

}  // namespace

MineOreSystem::Box MineOreSystem::oreBox(const MineOre& ore) {
  // The clamp keeps a restored ore with an odd tier index from reading outside the table.
  const MineOreTier& tier = MINE_ORE_TIERS[std::clamp(ore.tierIndex, 0, kMineTierCount - 1)];
  // Rank is added before scaling: rank 2 at scale 6 widens the box by 3 * 2 * 6 = 36 px.
  const double w = (tier.bodyWidth + 3.0 * ore.rank) * ore.visualScale;
  const double h = (tier.bodyHeight + 3.0 * ore.rank) * ore.visualScale;
  return {ore.x - w / 2, ore.y - h, ore.x + w / 2, ore.y};
}

// Returns the stored roll if there is one, otherwise draws by weight, raises the result where a
// guarantee or interval is due, and stores it. Without a campaign the record is a local scratch,
// so nothing is remembered between calls.
std::string MineOreSystem::rollRarity(double area) {
  const MineMechanics& m = mechanics_ ? *mechanics_ : fallback_;
  MineOreDiscovery scratch;
  MineOreDiscovery& d = m.progress ? m.progress->oreDiscoveries[areaKey(area)] : scratch;
  // A stored rarity counts only while it is unlocked at this area; otherwise a new one is drawn
  // over it.
  if (d.pending && mineRarityUnlocked(*d.pending, area)) return *d.pending;
  const double* weights = MINE_RARITY_WEIGHTS[mineTierIndex(area)];
  // The roll is walked down through the weights. With weights 70, 20 and 10, a roll of 75 leaves 5
  // after the first and goes negative on the second, giving rank 1. The cap keeps the roll below
  // 100.
  double s = std::min(99.9999, 100 * random_->next());
  int chosen = kMineRarityCount - 1;
  for (int r = 0; r < kMineRarityCount; ++r) {
    s -= weights[r];
    if (s < 0) {
      chosen = r;
      break;
    }
  }
  const double mult = m.rarityDiscoveryMultiplier;
  const double work = d.surveyWork;
  const double next = work + mult;
  if (d.breaks <= 0) {
    chosen = 0;  // the very first ore of an area
  } else {
    // The drought is compared with the guarantee less this ore's own step: with guarantee 10 and
    // step 1, a drought of 9 already forces the rarity. Taking the maximum means a luckier roll is
    // not lowered.
    for (const MineOreRarity& rarity : MINE_ORE_RARITIES)
      if (rarity.guarantee > 0 && rarity.unlockArea <= area &&
          d.drought[rarity.rank] + kEpsilon >= rarity.guarantee - mult)
        chosen = std::max(chosen, rarity.rank);
    // The intervals are measured in survey work, so a larger discovery multiplier reaches them in
    // fewer ores.
    if (m.richInterval > 0 && crosses(work, next, m.richInterval)) chosen = std::max(chosen, area < 1 ? 1 : 2);
    if (area >= 3 && crosses(work, next, m.epicInterval)) chosen = std::max(chosen, 3);
    if (area >= 5 && crosses(work, next, m.legendaryInterval)) chosen = 4;
  }
  d.pending = MINE_ORE_RARITIES[chosen].id;
  // The advanced work is only parked here; removeBrokenOre commits it, so an ore that is cleared
  // away unbroken does not move the survey on.
  d.pendingSurveyWork = next;
  return *d.pending;
}

// Like rollRarity, repeats the stored answer until a break clears it, so respawning cannot draw
// again.
bool MineOreSystem::rollGolden(double area, double chance) {
  const MineMechanics& m = mechanics_ ? *mechanics_ : fallback_;
  MineOreDiscovery scratch;
  MineOreDiscovery& d = m.progress ? m.progress->oreDiscoveries[areaKey(area)] : scratch;
  if (d.pendingGolden) return *d.pendingGolden;
  const double p = std::isfinite(chance) ? std::clamp(chance, 0.0, 1.0) : 0;
  bool golden = false;
  // In area 0 with no chance there is neither a draw nor a forced golden ore. Elsewhere the draw
  // comes first in the condition, so a random number is used even when the gold work would force
  // the result.
  if (area > 0 || p > 0) golden = random_->next() < p || d.goldWork + kEpsilon >= kGoldWorkForced;
  d.pendingGolden = golden;
  return golden;
}

// Fills in the whole ore before adding it. A giant skips the rarity and golden rolls, which leaves
// the pending rolls for the next ordinary ore.
bool MineOreSystem::spawnOre(double rawArea, double goldenChance, bool boss) {
  // An occupied room refuses the spawn, so startBoss has to clear it first.
  if (!ores.empty()) return false;
  const double area = oreArea(rawArea);
  const int tierIndex = mineTierIndex(area);
  const MineOreTier& tier = MINE_ORE_TIERS[tierIndex];
  const bool crystal = std::string_view(tier.id) == "crystal";
  MineOre ore;
  ore.id = nextOreId++;
  ore.boss = boss;
  ore.tierId = tier.id;
  ore.tierIndex = tierIndex;
  ore.collapseLevel = area;
  ore.reserve = oreReserve;
  if (boss) {
    ore.y = 506;
    ore.visualScale = crystal ? 8 : 12;
    ore.maxHits = ore.hitsRemaining = mineGiantHp(area);
    ore.rewardMult = mineAreaRewardMult(area);
    ore.xpBase = tier.xpBase * ore.reserve;
  } else {
    const MineMechanics& m = mechanics_ ? *mechanics_ : fallback_;
    ore.rarity = rollRarity(area);
    ore.rank = mineRarityRank(ore.rarity).value_or(0);
    const MineOreRarity& rarity = MINE_ORE_RARITIES[ore.rank];
    ore.visualScale = crystal ? 4 : 6;
    const double t = mineOreBaseHp(area);
    // The base HP varies by a tenth either way: a base of 10 gives 9 to 11, while a base of 4
    // gives 4 each time, because both bounds round to 4.
    const double c = uniformWhole(*random_, std::ceil(0.9 * t), std::floor(1.1 * t));
    const double hits = std::max(1.0, std::round(c * rarity.hpFactor));
    ore.maxHits = ore.hitsRemaining = std::min(hits, kLargestOre);
    ore.rarityReward = rarity.rewardFactor * (ore.rank > 0 ? m.richMultiplier : 1);
    ore.rich = ore.rank > 0;
    // Dividing by the final HP spreads the reward over it. With c = 100, HP factor 2, reward
    // factor 3 and the other multipliers at 1, the ore has 200 HP at 1.5 each, 300 in all: three
    // times c, whatever the HP factor.
    ore.rewardMult = std::min(kLargestOre, mineAreaRewardMult(area) * ore.rarityReward * c / ore.maxHits);
    ore.xpBase = tier.xpBase * ore.reserve * (1 + 0.5 * ore.rank) * mineAreaXpMult(area);
    ore.golden = rollGolden(area, goldenChance);
    if (ore.golden) {
      // With reserve 2 a golden ore has at least 8 HP. rewardMult is already set, so the added HP
      // pays at the same rate. Both HP values rise by the same amount and the ore starts full.
      const double raised = std::max(ore.maxHits, 4 * ore.reserve);
      ore.hitsRemaining += raised - ore.maxHits;
      ore.maxHits = raised;
    }
  }
  ores.push_back(std::move(ore));
  bossActive = boss;
  initialized = true;
  lastCollapseLevel = area;
  return true;
}

// Clearing also drops the carried damage, the respawn wait and the crow's target. The ore in the
// room goes without being settled as a break.
void MineOreSystem::startBoss(double area) {
  clear();
  spawnOre(area, 0, true);
}

bool MineOreSystem::needsNormalOre() const { return !bossActive && ores.empty() && respawnRemaining <= 0; }

// The mechanics are adopted before the spawn because the rolls read them; a null pointer keeps the
// earlier ones.
bool MineOreSystem::prepareNormalOre(const MineOreOptions& options) {
  if (!needsNormalOre()) return false;
  if (options.mechanics) mechanics_ = options.mechanics;
  return spawnOre(options.collapseLevel, options.goldenOreChance, false);
}

// Replaces the ores but leaves the respawn wait, the carried damage and the active target alone;
// clear is the call that resets those.
void MineOreSystem::restore(const std::vector<MineOre>& saved) {
  ores.clear();
  bossActive = false;
  for (const MineOre& ore : saved) {
    // Written as a negated test so that NaN hits are dropped along with zero and negative ones.
    if (!(ore.hitsRemaining > 0)) continue;
    ores.push_back(ore);
    bossActive = bossActive || ore.boss;
    // New ids must stay above the restored ones, since targeting and removal look ores up by id.
    nextOreId = std::max(nextOreId, ore.id + 1);
  }
}

void MineOreSystem::clear() {
  ores.clear();
  bossActive = false;
  retainedDamage = 0;
  respawnRemaining = 0;
  resetActiveTarget();
}

void MineOreSystem::resetActiveTarget() {
  // nextOreId starts at 1, so 0 does not name a spawned ore.
  activeTargetId = 0;
  crowPeckProgress = 0;
  crowPeckRecovering = false;
}

// The pointer leads into the ores vector and is invalid after a spawn, erase or restore; keep the
// id instead.
MineOre* MineOreSystem::getOreById(int id) {
  for (MineOre& ore : ores)
    if (ore.id == id) return &ore;
  return nullptr;
}

MineOre* MineOreSystem::getOreAt(double x, double y) {
  for (MineOre& ore : ores) {
    const Box b = oreBox(ore);
    // The edges belong to the box, and where boxes overlap the first ore in the list wins.
    if (standing(ore) && x >= b.left && x <= b.right && y >= b.top && y <= b.bottom) return &ore;
  }
  return nullptr;
}

MineOre* MineOreSystem::findNearestOre(double x, double y) {
  MineOre* best = nullptr;
  for (MineOre& ore : ores)
    if (standing(ore) && (!best || distance(x, y, ore.x, ore.y) < distance(x, y, best->x, best->y))) best = &ore;
  return best;
}

// Tries golden ores, then marked ones, then the highest tier within reach, and widens to the whole
// room only when nothing is in reach. Returns null if nothing is left after the exclusions.
MineOre* MineOreSystem::getPreferredAutoOre(double x, double y, const std::vector<int>& excluded) {
  std::vector<MineOre*> open;
  for (MineOre& ore : ores)
    if (standing(ore) && std::find(excluded.begin(), excluded.end(), ore.id) == excluded.end()) open.push_back(&ore);
  auto nearest = [&](auto&& accept) {
    MineOre* best = nullptr;
    for (MineOre* ore : open)
      if (accept(*ore) && (!best || distance(x, y, ore->x, ore->y) < distance(x, y, best->x, best->y))) best = ore;
    return best;
  };
  if (MineOre* golden = nearest([](const MineOre& o) { return o.golden; })) return golden;
  if (MineOre* marked = nearest([](const MineOre& o) { return o.marked; })) return marked;
  MineOre* richest = nullptr;
  // Within 480 px tier beats distance: tier 3 at 400 px wins over tier 1 at 100 px, while tier 5
  // at 600 px is passed over. Equal tiers go to the nearer ore.
  for (MineOre* ore : open) {
    const double d = distance(x, y, ore->x, ore->y);
    if (d > 480) continue;
    if (!richest || ore->tierIndex > richest->tierIndex ||
        (ore->tierIndex == richest->tierIndex && d < distance(x, y, richest->x, richest->y)))
      richest = ore;
  }
  if (richest) return richest;
  if (MineOre* tiered = nearest([](const MineOre& o) { return o.tierIndex > 0; })) return tiered;
  return nearest([](const MineOre&) { return true; });
}

// The ores are handled in turn, each testing the point as the earlier ones left it.
MineOreSystem::Point MineOreSystem::resolvePlayerCollision(Point player, Point previous) const {
  for (const MineOre& ore : ores) {
    if (!standing(ore)) continue;
    // The foot box: the lower 14 px of the ore's box, its middle 70 %.
    const Box b = oreBox(ore);
    const double half = (b.right - b.left) * 0.35;
    // The comparisons are strict, so a point exactly on the edge is outside and can slide along
    // it.
    auto inside = [&](Point p) { return p.x > ore.x - half && p.x < ore.x + half && p.y > b.bottom - 14 && p.y < b.bottom; };
    if (!inside(player)) continue;
    // Undoing x alone is tried first, which keeps the movement along y; then y alone. The last
    // branch is reached only when the previous point was inside too, and holds the player there.
    if (!inside({previous.x, player.y})) {
      player.x = previous.x;
    } else if (!inside({player.x, previous.y})) {
      player.y = previous.y;
    } else {
      player = previous;
    }
  }
  return player;
}

bool MineOreSystem::commandMineOreAt(double x, double y, const std::string& mode) {
  MineOre* ore = getOreAt(x, y);
  if (!ore) return false;
  // One ore at a time carries a target mode, so the old ones are wiped first.
  for (MineOre& other : ores) other.targetMode.clear();
  ore->targetMode = mode;
  // Choosing the same ore again keeps the peck that is under way.
  if (activeTargetId != ore->id) crowPeckProgress = 0;
  activeTargetId = ore->id;
  return true;
}

// Works in a fixed order: bonuses to the blow, carried damage and mark, the cap at the HP left,
// then income. Returns true only for the hit that breaks the ore. The ore stays in the list, so
// the reference holds during the callback and the caller does the removal.
bool MineOreSystem::applyOreDamage(MineOre& ore, double damage, double value, const MineOreCallbacks& callbacks,
                                   bool crowPeck, bool echo) {
  if (!standing(ore) || !std::isfinite(damage) || !(damage > 0)) return false;
  const MineMechanics& m = mechanics_ ? *mechanics_ : fallback_;
  MineCampaign* campaign = m.progress;
  ore.chargedHit = false;
  ore.echoHit = echo;
  // 1. Charged strike.
  if (crowPeck && !echo && m.chargeInterval > 0 && campaign) {
    // With an interval of 4, three pecks only count; the fourth is multiplied and sets the count
    // back to 0.
    campaign->chargeHits += 1;
    if (campaign->chargeHits >= m.chargeInterval) {
      damage *= m.chargeMultiplier;
      campaign->chargeHits = 0;
      ore.chargedHit = true;
    }
  }
  // 2. Giant slayer.
  if (m.coreBreaker && ore.boss && !echo && ore.hitsRemaining <= ore.maxHits / 2) damage *= 2;
  // Taken before carried damage and marks are added, so the echo and the next carry-over grow from
  // the blow itself and do not feed on an earlier carry-over.
  const double struck = std::min(damage, kLargestOre);
  // 3. Impact: carried damage and marks.
  if (!ore.boss && !echo) {
    // Both bonuses are used up by one hit. The carry-over is limited to this ore's full HP, and a
    // mark adds 35 % rounded up, at least 2: 10 HP gives ceil(3.5) = 4.
    damage += std::min(ore.maxHits, retainedDamage);
    if (ore.marked) damage += std::max(2.0, std::ceil(0.35 * ore.maxHits));
    retainedDamage = 0;
    ore.marked = false;
  }
  damage = std::min(damage, kLargestOre);
  // 4. What the ore had left bounds the hit.
  const double before = ore.hitsRemaining;
  // The small tolerance finishes an ore that rounding would leave with a sliver of HP. Overkill is
  // not counted as dealt: 8 damage on 5 HP deals 5.
  const bool all = damage >= before - 1e-12;
  const double dealt = all ? before : damage;
  ore.hitsRemaining = all ? 0 : before - dealt;
  ore.hitFlashTimer = 0.18;
  // 5.
  if (!ore.golden && !ore.boss && campaign) {
    // Only damage dealt to ordinary, non-golden ores counts; settleMineOreBreak compares this sum
    // with the area's milestones.
    double& area = campaign->areaDamage[areaKey(ore.collapseLevel)];
    area = std::min(kLargestOre, area + dealt);
  }
  const double safeValue = std::isfinite(value) ? value : 0;
  // Value and multiplier each count as at least 1, so a low or unusable value still pays.
  double perHp = std::min(kLargestOre, std::max(1.0, safeValue) * std::max(1.0, ore.rewardMult));
  // A golden ore without a rarity bonus (a golden common) pays a quarter per HP.
  if (ore.golden && ore.rank == 0) perHp *= 0.25;
  if (ore.boss) perHp = 0;
  // 6.
  const bool broke = ore.hitsRemaining <= 0;
  if (broke) {
    // Based on the full HP rather than the last blow: 1.5 per HP, 200 HP and a bonus of 0.1 give
    // 30.
    ore.breakReward = std::min(kLargestOre, perHp * ore.maxHits * m.breakBonus);
    // Three quarters of the blow's excess carries over: 10 struck on 2 HP leaves 0.75 * 8 = 6. If
    // only a mark or an earlier carry-over made the kill, the difference is negative and becomes
    // 0.
    if (m.retainedImpact && !ore.boss && !echo) retainedDamage = std::max(0.0, 0.75 * (struck - before));
  }
  // 7., 8.
  const double brute = std::min(kLargestOre, perHp * dealt);
  if (m.cofferBonus > 0 && campaign && !ore.boss)
    campaign->cofferIncome = std::min(kLargestOre, campaign->cofferIncome + brute);
  // 9.
  if (callbacks.onOreHit) callbacks.onOreHit(ore, brute, dealt);
  // update lands the echo once 0.08 s have run out. An echo does not count as a charged hit, so it
  // cannot start another.
  if (ore.chargedHit && m.echoMultiplier > 0 && !broke) ore.pendingEcho = MineOre::PendingEcho{struck * m.echoMultiplier, 0.08};
  return broke;
}

// Settles the break in the campaign, then erases the ore and reports it. An unknown id does
// nothing, so a second call for the same ore is harmless.
void MineOreSystem::removeBrokenOre(int id, const MineOreCallbacks& callbacks) {
  auto it = std::find_if(ores.begin(), ores.end(), [id](const MineOre& o) { return o.id == id; });
  if (it == ores.end()) return;
  // A copy, because the callback and the lines after the erase still need the ore.
  MineOre ore = *it;
  const MineMechanics& m = mechanics_ ? *mechanics_ : fallback_;
  MineCampaign* campaign = m.progress;
  if (!ore.boss && campaign) {
    if (!ore.golden) campaign->normalBreaks = std::min(kLargestOre, campaign->normalBreaks + 1);
    MineOreDiscovery& d = campaign->oreDiscoveries[areaKey(ore.collapseLevel)];
    const double mult = m.rarityDiscoveryMultiplier;
    // Commits the work parked by rollRarity; if none is stored, the step is added now.
    d.surveyWork = d.pendingSurveyWork.value_or(d.surveyWork + mult);
    d.pendingSurveyWork.reset();
    d.breaks = std::min(kLargestOre, d.breaks + 1);
    for (const MineOreRarity& rarity : MINE_ORE_RARITIES) {
      double& dry = d.drought[rarity.rank];
      // Breaking rank 2 clears the droughts of ranks 0 to 2, while higher ranks grow by one step
      // up to their guarantee.
      dry = rarity.rank <= ore.rank ? 0 : std::min(rarity.guarantee, dry + mult);
    }
    d.pending.reset();
    // Richer ores bring the forced golden one closer: rank 2 adds 1 + 2 * 2 = 5 times the
    // multiplier. A golden break starts the count again.
    d.goldWork = ore.golden ? 0 : std::min(kGoldWorkForced, d.goldWork + (1 + 2 * ore.rank) * m.goldDiscoveryMultiplier);
    d.pendingGolden.reset();
    if (m.cofferBonus > 0) {
      // applyOreDamage has already added the income per hit, so only the break reward is added
      // here.
      campaign->cofferIncome = std::min(kLargestOre, campaign->cofferIncome + ore.breakReward);
      campaign->cofferBreaks += 1;
      // The sixth break pays the collected income times the bonus and starts a new round. It is
      // set on the copy, which is what onOreBroken receives.
      if (campaign->cofferBreaks >= 6) {
        ore.cofferReward = campaign->cofferIncome * m.cofferBonus;
        campaign->cofferBreaks = 0;
        campaign->cofferIncome = 0;
      }
    }
  }
  ores.erase(it);
  if (ore.boss) bossActive = false;
  if (activeTargetId == id) {
    activeTargetId = 0;
    // Lets the crow finish the peck it was in, although its target is gone.
    crowPeckRecovering = crowPeckProgress > 0;
  }
  if (callbacks.onOreBroken) callbacks.onOreBroken(ore);
  // A giant leaves no wait, so the next prepareNormalOre may spawn at once.
  respawnRemaining = ore.boss ? 0 : m.breakSeconds;
}

// A pigeon strike neither charges nor echoes, but it does use up marks and carried damage. Returns
// true for a standing ore whether or not it broke.
bool MineOreSystem::playerHitOreById(int id, double value, const MineOreCallbacks& callbacks, double damage) {
  MineOre* ore = getOreById(id);
  if (!ore || !standing(*ore)) return false;
  ore->showHealthBar = true;
  if (applyOreDamage(*ore, damage, value, callbacks, false, false)) removeBrokenOre(id, callbacks);
  return true;
}

void MineOreSystem::update(double dt, MineCrow& crow, const MineOreOptions& options, const MineOreCallbacks& callbacks) {
  // A negative or non-finite step would corrupt every timer, so it counts as no time passing.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  // 1.
  if (options.mechanics) mechanics_ = options.mechanics;
  oreReserve = options.oreReserve > 0 ? options.oreReserve : 2;
  // Kept in a member because echoes and crow pecks pay by it.
  oreValue_ = options.oreValue;
  respawnRemaining = std::max(0.0, respawnRemaining - dt);
  // 2.
  std::vector<int> echoed;
  // Ids of ores broken by echoes are collected and removed after the loop; erasing inside it would
  // invalidate the iteration.
  for (MineOre& ore : ores) {
    ore.showHealthBar = true;
    ore.hitFlashTimer = std::max(0.0, ore.hitFlashTimer - dt);
    if (ore.pendingEcho) {
      ore.pendingEcho->remaining -= dt;
      if (ore.pendingEcho->remaining <= 0) {
        const double damage = ore.pendingEcho->damage;
        // Cleared before the hit so that the echo lands once.
        ore.pendingEcho.reset();
        if (applyOreDamage(ore, damage, oreValue_, callbacks, false, true)) echoed.push_back(ore.id);
      }
    }
  }
  // Comes before the spawn step, which therefore sees the emptied room and the new respawn wait.
  for (int id : echoed) removeBrokenOre(id, callbacks);
  // 3.
  prepareNormalOre(options);
  // 4.
  if (options.autoCollectEnabled && !getOreById(activeTargetId)) {
    // Reached only when the current target no longer exists, so an ore chosen by hand is kept
    // until it is gone.
    if (MineOre* target = getPreferredAutoOre(crow.x, crow.y)) {
      activeTargetId = target->id;
      target->targetMode = "auto";
    }
  }
  // 5.
  if (options.crowMarkEnabled && !bossActive) {
    markTimer -= dt;
    if (markTimer <= 0) {
      // The wait restarts even when no ore was there to mark.
      markTimer = 12;
      MineOre* best = nullptr;
      for (MineOre& ore : ores)
        if (standing(ore) && (!best || ore.tierIndex > best->tierIndex ||
                              (ore.tierIndex == best->tierIndex && ore.hitsRemaining > best->hitsRemaining)))
          best = &ore;
      if (best) best->marked = true;
    }
  } else {
    // A giant in the room or a disabled option removes the marks and restores the full 12 s wait.
    for (MineOre& ore : ores) ore.marked = false;
    markTimer = 12;
  }
  // 6.
  updateActiveMining(dt, crow, options, callbacks);
}

void MineOreSystem::updateActiveMining(double dt, MineCrow& crow, const MineOreOptions& options,
                                       const MineOreCallbacks& callbacks) {
  crow.walking = false;
  // The crow's own interval comes first, then the option, then 0.55 s; none can go below 0.18 s.
  const double interval = std::max(0.18, std::isfinite(crow.hitInterval) && crow.hitInterval > 0
                                             ? crow.hitInterval
                                             : options.autoHitInterval > 0 ? options.autoHitInterval : 0.55);
  crowPeckInterval = interval;
  MineOre* target = getOreById(activeTargetId);
  if (!target || !standing(*target)) {
    if (crowPeckRecovering) {
      // With no target left, the broken-off peck runs to its end and then rests on frame 0.
      crowPeckProgress += dt / interval;
      if (crowPeckProgress >= 1) {
        crowPeckProgress = 0;
        crowPeckRecovering = false;
      }
      crow.peckFrame = std::min(4, static_cast<int>(std::floor(5 * crowPeckProgress)));
    } else {
      crow.peckFrame = 0;
    }
    return;
  }
  const Box box = oreBox(*target);
  // The crow works from the side it is already on, 14 px outside the box.
  const bool fromLeft = crow.x <= target->x;
  const double standX = fromLeft ? box.left - 14 : box.right + 14;
  const double standY = box.bottom - 12;
  const double away = distance(crow.x, crow.y, standX, standY);
  crow.facingLeft = !fromLeft;
  if (away > 4) {
    // At 210 px per second a step of 0.1 s covers 21 px; the minimum stops the crow from
    // overshooting its place.
    const double step = std::min(away, 210 * dt);
    crow.x += (standX - crow.x) / away * step;
    crow.y += (standY - crow.y) / away * step;
    crow.walking = true;
    // Walking cancels a peck in progress, so the cycle starts afresh on arrival.
    crowPeckProgress = 0;
    crow.peckFrame = 0;
    return;
  }
  // The blow falls when the cycle passes 0.4, which is 0.22 s into an interval of 0.55 s.
  double next = crowPeckProgress + dt / interval;
  bool strike = crowPeckProgress < 0.4 && next >= 0.4;
  // A long step may span several cycles but strikes at most once: 0.9 plus 0.6 wraps to 0.5, past
  // the strike point, and counts as one blow.
  if (next >= 1) {
    next -= std::floor(next);
    strike = strike || next >= 0.4;
  }
  // After a strike the cycle may not stand before 0.4: 0.3 plus 0.8 wraps to 0.1, and without this
  // the next step would strike again for the same peck.
  if (strike) next = std::max(next, 0.4);
  crowPeckProgress = next;
  crow.peckFrame = strike ? 2 : std::min(4, static_cast<int>(std::floor(5 * crowPeckProgress)));
  if (!strike) return;
  const int id = target->id;
  target->showHealthBar = true;
  const double bonus = std::isfinite(options.oreDamageBonus) ? std::max(0.0, options.oreDamageBonus) : 0;
  if (applyOreDamage(*target, 1 + bonus, oreValue_, callbacks, true, false)) removeBrokenOre(id, callbacks);
}

}  // namespace qwib
