// The nest's forest: wild trees spawning and growing, placement safety, stand points,
// and the chopping of wild and planted trees by the pigeon and its companions.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/base/amounts.h"
#include "game/base/numbers.h"
#include "game/base/random.h"
#include "game/nest/nest_manager.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

// Ground above y 1048 is the upper bank and below y 1384 the lower one, with the river between.
// Wild trees stop at 992, so placeBlocked() keeps them on the upper bank.
constexpr double kForestUpperBankEnd = 1048;
constexpr double kForestLowerBankStart = 1384;
constexpr double kForestWildMaxY = 992;
constexpr double kForestBoxClearance = 74;
constexpr double kForestStandSide = 28;
constexpr double kForestStandRise = 6;
constexpr double kForestChainDelay = 0.42;
constexpr int kForestMaxChainLinks = 3;
constexpr double kForestChopSoundGap = 0.08;
constexpr const char* kForestTwigColor = "#d8a24a";

// Crop fields beside the boxes: their centres, and the extent this forest keeps clear of.
constexpr double kForestFieldCentres[] = {280, 1320};
constexpr double kForestFieldHalfWidth = 110;
constexpr double kForestFieldTop = 470;
constexpr double kForestFieldBottom = 860;
// The grain silo's footprint (its collision box).
constexpr double kForestSiloX = 320, kForestSiloY = 1000, kForestSiloHalfW = 96, kForestSiloHalfH = 64;

// Banks are 0, 1 and 2 from top to bottom, so routeOverBridge() can compare them to get the
// direction. Both border values, 1048 and 1384, count as river.
int forestBankOf(double y) { return y < kForestUpperBankEnd ? 0 : y > kForestLowerBankStart ? 2 : 1; }

bool forestRectHits(const std::vector<MapCollider>& colliders, double left, double top, double right, double bottom) {
  for (const MapCollider& c : colliders) {
    if (right <= c.x - c.halfWidth || left >= c.x + c.halfWidth) continue;
    if (bottom <= c.y - c.halfHeight || top >= c.y + c.halfHeight) continue;
    return true;
  }
  return false;
}

template <class T>
void forestSetHarvested(T& tree) {
  tree.carpentryHarvested = true;
}
bool forestHarvested(const NestForestTree& t) { return t.carpentryHarvested.value_or(false); }
bool forestHarvested(const NestBoxTree& t) { return t.carpentryHarvested; }

const char* forestStage(double age, double growth) {
  // A growth time of zero or less gives ratio 1, so the tree is mature at once and nothing is
  // divided by zero. At 30 of 60 s the ratio is 0.5, which is already growing.
  const double r = growth > 0 ? age / growth : 1;
  return r < 0.5 ? "fresh" : r < 1 ? "growing" : "mature";
}

}  // namespace

// ---- tree access ----

std::vector<NestTreeRef> NestManager::allTrees() const {
  // Wild trees come first, then box trees by box. The refs hold indices, so they go stale when a
  // tree or box is removed; targets kept between frames are stored as ids and looked up again with
  // findTree().
  std::vector<TreeRef> out;
  out.reserve(nest_.forest.trees.size() + nest_.cultivation.treeBoxes.size() * 4);
  for (size_t i = 0; i < nest_.forest.trees.size(); ++i) out.push_back({false, i, 0});
  for (size_t b = 0; b < nest_.cultivation.treeBoxes.size(); ++b) {
    const int n = nest_.cultivation.treeBoxes[b].treeCount();
    for (int t = 0; t < n; ++t) out.push_back({true, b, t});
  }
  return out;
}

std::string NestManager::treeIdOf(const TreeRef& ref) const {
  if (!ref.box) return nest_.forest.trees[ref.index].id;
  const NestTreeBox& box = nest_.cultivation.treeBoxes[ref.index];
  // A box tree's id follows from its place: slot 3, tree 1 is nest_cultivated_tree_3_1, and any
  // later tree in that place has the same id.
  return "nest_cultivated_tree_" + std::to_string(static_cast<int>(box.slotIndex)) + "_" +
         std::to_string(ref.treeIndex);
}

std::optional<NestTreeRef> NestManager::findTree(std::string_view id) const {
  if (id.empty()) return std::nullopt;
  for (const TreeRef& ref : allTrees())
    if (treeIdOf(ref) == id) return ref;
  return std::nullopt;
}

// Copies either kind of tree into one shape, so targeting and chopping need not tell them apart.
// It is a snapshot: changes must go to the stored tree, and a view taken before a hit keeps the
// old hp.
NestRenderTree NestManager::viewOf(const TreeRef& ref) const {
  NestRenderTree v;
  v.id = treeIdOf(ref);
  if (!ref.box) {
    const NestForestTree& t = nest_.forest.trees[ref.index];
    v.x = t.x;
    v.y = t.y;
    v.age = t.age;
    v.hp = t.hp;
    v.maxHp = t.maxHp;
    v.growthSeconds = FOREST_BALANCE.baseGrowthTimeSeconds;
    v.chopPulse = t.chopPulse;
    v.slashSeed = t.slashSeed;
    v.slashAngle = t.slashAngle;
    v.collapseTimer = t.collapseTimer;
  } else {
    const NestTreeBox& box = nest_.cultivation.treeBoxes[ref.index];
    const NestBoxTree& t = *box.tree(ref.treeIndex);
    const NestPoint at = nestBoxSlotPosition(static_cast<int>(box.slotIndex));
    const NestPoint off = nestBoxTreeOffset(box.treeCount(), ref.treeIndex);
    v.x = at.x + off.x;
    v.y = at.y + off.y - kNestBoxTreeRise;
    v.age = t.age;
    v.hp = t.hp;
    v.maxHp = boxTreeHp();
    v.growthSeconds = boxGrowthSeconds();
    v.chopPulse = t.chopPulse;
    v.slashSeed = t.slashSeed;
    v.slashAngle = t.slashAngle;
    v.collapseTimer = t.collapseTimer;
    v.cultivated = true;
    v.boxSlot = static_cast<int>(box.slotIndex);
    v.treeIndex = ref.treeIndex;
  }
  v.felled = v.hp <= 0;
  v.stage = forestStage(v.age, v.growthSeconds);
  v.mature = !v.felled && v.age >= v.growthSeconds;
  return v;
}

bool NestManager::isMatureRef(const TreeRef& ref) const { return viewOf(ref).mature; }

double NestManager::refHp(const TreeRef& ref) const {
  return ref.box ? nest_.cultivation.treeBoxes[ref.index].tree(ref.treeIndex)->hp : nest_.forest.trees[ref.index].hp;
}

const std::vector<NestRenderTree>& NestManager::getRenderableForestTrees() {
  if (viewsRevision_ != revision_) {
    views_.clear();
    for (const TreeRef& ref : allTrees()) views_.push_back(viewOf(ref));
    viewsRevision_ = revision_;
  }
  return views_;
}

void NestManager::syncCultivatedTreeView(const NestRenderTree& view) {
  if (!view.cultivated) return;
  for (NestTreeBox& box : nest_.cultivation.treeBoxes) {
    if (static_cast<int>(box.slotIndex) != view.boxSlot) continue;
    NestBoxTree* t = box.tree(view.treeIndex);
    if (!t) return;
    const bool wasStanding = t->hp > 0;
    t->hp = clampNumber(nestNonNegative(view.hp), 0, boxTreeHp());
    t->chopPulse = nestNonNegative(view.chopPulse);
    t->slashSeed = nestNonNegative(view.slashSeed);
    t->slashAngle = view.slashAngle;
    // Only the step from standing to felled starts the timers; a repeated sync of a dead tree
    // would otherwise restart its collapse and respawn each time.
    if (wasStanding && t->hp <= 0) {
      t->respawnRemaining = kNestBoxRespawnSeconds;
      t->collapseTimer = kNestCollapseSeconds;
    }
    markTreesChanged();
    return;
  }
}

// ---- geometry ----

void NestManager::refreshColliders(const NestForestContext& context) {
  const MapObjectList* list = context.collisionObjects.get();
  // The list is compared by address, not by content, so a changed set of colliders has to arrive
  // as a new list object. The world size counts too, because spotClear() tests against its edges.
  if (list == collidersOf_ && worldW_ == context.worldWidth && worldH_ == context.worldHeight) return;
  worldW_ = context.worldWidth;
  worldH_ = context.worldHeight;
  standCache_.clear();
  collidersOf_ = list;
  colliders_.clear();
  if (!list) return;
  for (size_t i = 0; i < list->size(); ++i)
    if (auto c = colliderOf((*list)[i], i)) colliders_.push_back(*c);
}

// Tests the ground a collector stands on: a box 16 px wide and 10 px tall whose bottom edge is y.
// It relies on refreshColliders() having set the world size and colliders.
bool NestManager::spotClear(double x, double y) const {
  const double left = x - 8, right = x + 8, top = y - 10, bottom = y;
  if (left < 8 || right > worldW_ - 8 || top < 10 || bottom > worldH_ - 4) return false;
  return !forestRectHits(colliders_, left, top, right, bottom);
}

std::optional<NestPoint> NestManager::standPoint(const NestRenderTree& tree, double fromX) const {
  const double y = tree.y - kForestStandRise;
  // Which of the three spots are clear is cached per tree until the colliders or the world change.
  auto it = standCache_.find(tree.id);
  // The position is checked as well as the id because spawnForestTree() reuses the id probe for
  // each spot it tries; without that, one try's answer would serve the next.
  if (it == standCache_.end() || it->second.x != tree.x || it->second.y != tree.y) {
    NestStandSpots spots;
    spots.x = tree.x;
    spots.y = tree.y;
    spots.right = spotClear(tree.x + kForestStandSide, y);
    spots.left = spotClear(tree.x - kForestStandSide, y);
    spots.centre = spotClear(tree.x, y);
    it = standCache_.insert_or_assign(tree.id, spots).first;
  }
  const NestStandSpots& spots = it->second;
  // The side facing the collector first, then the other side, then the tree's own x.
  const bool facingRight = fromX >= tree.x;
  const bool first = facingRight ? spots.right : spots.left;
  const bool second = facingRight ? spots.left : spots.right;
  const double side = facingRight ? 1 : -1;
  // For a tree at x 500 and a collector at 450, the first choice is 472, then 528, then 500.
  if (first) return NestPoint{tree.x + side * kForestStandSide, y};
  if (second) return NestPoint{tree.x - side * kForestStandSide, y};
  if (spots.centre) return NestPoint{tree.x, y};
  return std::nullopt;
}

bool NestManager::placeBlocked(double x, double y) const {
  const NestSpecialUpgrades& special = nest_.cultivation.specialUpgrades;
  if (y > kForestWildMaxY) return true;
  if (special.grainSilo && std::abs(x - kForestSiloX) <= kForestSiloHalfW &&
      std::abs(y - kForestSiloY) <= kForestSiloHalfH)
    return true;
  // Either field upgrade blocks both field areas. Around centre 280 that is x 170 to 390 and y 470
  // to 860, edges included.
  if (special.cornfield || special.sunflowerField) {
    for (double cx : kForestFieldCentres)
      if (std::abs(x - cx) <= kForestFieldHalfWidth && y >= kForestFieldTop && y <= kForestFieldBottom) return true;
  }
  for (const NestTreeBox& box : nest_.cultivation.treeBoxes) {
    const NestPoint at = nestBoxSlotPosition(static_cast<int>(box.slotIndex));
    if (std::hypot(x - at.x, y - at.y) < kForestBoxClearance) return true;
  }
  return false;
}

double NestManager::getEffectiveForestChopRadius(const NestForestContext& context) const {
  const double pickup = std::max(40.0, finiteOr(context.popcornPickupRadius, 40));
  // Pickup radius above 40 counts at half weight: 80 is one full step over the base, so the chop
  // radius becomes 1.5 times its base value. At 40 or below it stays at the base.
  return FOREST_BALANCE.chopRadius * (1 + 0.5 * std::max(0.0, pickup / 40 - 1));
}

// Tries random spots until one passes every test, and gives up after 80 tries, or 180 for a grown
// tree. False means that nothing was added, and updateForest() stops its spawn loops on it.
bool NestManager::spawnForestTree(const NestForestContext& context, bool preGrown) {
  refreshColliders(context);
  const double w = context.worldWidth;
  const double h = context.worldHeight;
  if (!(w > 0 && h > 0)) return false;
  const double margin = std::min(84.0, w / 2 - 1);
  const double minX = margin, maxX = w - margin;
  const double minY = std::min(230.0, h - 44), maxY = std::min(h - 44, kForestWildMaxY);
  if (!(maxX > minX && maxY > minY)) return false;
  const int tries = preGrown ? 180 : 80;
  for (int attempt = 0; attempt < tries; ++attempt) {
    const double x = minX + random_.next() * (maxX - minX);
    const double y = minY + random_.next() * (maxY - minY);
    if (std::abs(x - w / 2) <= 390 && y <= 430) continue;  // the nest itself
    if (placeBlocked(x, y)) continue;
    const double d = 42 + (preGrown ? 24 : 44) * random_.next();
    // The gap to other trees is drawn anew for each try. Its first factor is 42 to 66 px for grown
    // trees and 42 to 86 for saplings; 42 times 0.78 is 32.76, so the floor of 34 applies there.
    const double spacing = std::max(34.0, d * (0.78 + 0.44 * random_.next()));
    bool crowded = false;
    for (const NestRenderTree& other : getRenderableForestTrees())
      if (std::hypot(other.x - x, other.y - y) < spacing) crowded = true;
    if (crowded) continue;
    // The space above the foot must be free as well: 168 px wide and 166 px up from y.
    if (forestRectHits(colliders_, x - 84, y - 166, x + 84, y)) continue;
    NestRenderTree probe;
    probe.id = "probe";
    probe.x = x;
    probe.y = y;
    // Companions and auto-collect pick only trees with a stand point, so a spot without one is
    // refused.
    if (!standPoint(probe, x)) continue;
    NestForestTree tree;
    tree.id = "nest_tree_" + std::to_string(static_cast<long long>(nest_.forest.nextTreeId));
    nest_.forest.nextTreeId += 1;
    tree.x = x;
    tree.y = y;
    tree.age = preGrown ? FOREST_BALANCE.baseGrowthTimeSeconds : 0;
    tree.hp = tree.maxHp = FOREST_BALANCE.baseTreeHp;
    nest_.forest.trees.push_back(std::move(tree));
    markTreesChanged();
    changed_ = true;
    return true;
  }
  return false;
}

void NestManager::validatePlacement(const NestForestContext& context) {
  const double boxes = static_cast<double>(nest_.cultivation.treeBoxes.size());
  if (placementObjects_ == context.collisionObjects.get() && placementWorldW_ == context.worldWidth &&
      placementWorldH_ == context.worldHeight && placementBoxCount_ == boxes)
    return;
  placementObjects_ = context.collisionObjects.get();
  placementWorldW_ = context.worldWidth;
  placementWorldH_ = context.worldHeight;
  placementBoxCount_ = boxes;
  std::vector<NestForestTree>& trees = nest_.forest.trees;
  size_t moved = 0;
  const size_t before = trees.size();
  // Two kinds of tree go: those on blocked ground are counted and replaced, while those with no
  // stand point are dropped without a replacement here.
  std::erase_if(trees, [&](const NestForestTree& t) {
    if (placeBlocked(t.x, t.y)) {
      ++moved;
      return true;
    }
    NestRenderTree probe;
    probe.id = t.id;
    probe.x = t.x;
    probe.y = t.y;
    return !standPoint(probe, t.x);
  });
  if (trees.size() != before) {
    markTreesChanged();
    changed_ = true;
    if (!findTree(activeTreeId())) nest_.forest.activeTreeId = nullptr;
  }
  // Replacements wait until the erase has finished, because spawnForestTree() appends to the same
  // vector.
  for (size_t i = 0; i < moved; ++i) spawnForestTree(context, true);
}

// Gives the next waypoint, not the whole path, so it has to be asked again on the way. In a world
// 1600 wide the bridge is at x 640, and a walk from y 900 to y 1500 goes to (640, 1000), then
// (640, 1432), then to the target.
NestPoint NestManager::routeOverBridge(double fromX, double fromY, NestPoint to) const {
  const int from = forestBankOf(fromY);
  const int target = forestBankOf(to.y);
  if (from == target) return to;
  const double bridgeX = worldW_ / 2 - 160;
  const bool down = target > from;
  const NestPoint nearSide{bridgeX, down ? 1000.0 : 1432.0};
  const NestPoint farSide{bridgeX, down ? 1432.0 : 1000.0};
  // On the bridge (or in the river): straight on to the far side.
  if (from == 1 || std::abs(fromX - bridgeX) <= 12) return farSide;
  return nearSide;
}

// Scans all trees for the closest mature one. A within of 0 means no distance limit, taken ids are
// skipped, and the result is empty if nothing qualifies.
std::optional<NestTreeRef> NestManager::nearestMature(double x, double y, double within,
                                                      const std::vector<std::string>& taken, bool reachableOnly,
                                                      bool preferBank) const {
  std::optional<TreeRef> best;
  double bestDistance = 0;
  int bestBank = 0;
  const int bank = forestBankOf(y);
  for (const TreeRef& ref : allTrees()) {
    const NestRenderTree v = viewOf(ref);
    if (!v.mature) continue;
    if (std::find(taken.begin(), taken.end(), v.id) != taken.end()) continue;
    const double distance = std::hypot(v.x - x, v.y - y);
    if (within > 0 && distance > within) continue;
    if (reachableOnly && !standPoint(v, x)) continue;
    // This is 0 on the caller's bank and 1 elsewhere, so the lower value wins before distance
    // does: a tree 300 px away on this bank beats one 100 px away across the river.
    const int sameBank = preferBank && forestBankOf(v.y) != bank ? 1 : 0;
    if (!best || sameBank < bestBank || (sameBank == bestBank && distance < bestDistance)) {
      best = ref;
      bestDistance = distance;
      bestBank = sameBank;
    }
  }
  return best;
}

std::optional<NestPoint> NestManager::getForestAutoMoveTarget(double x, double y, const NestForestContext& context) {
  if (!isForestAutoCollectEnabled()) return std::nullopt;
  refreshColliders(context);
  std::optional<TreeRef> ref = findTree(autoTargetId_);
  // The old target is kept while it is mature and reachable, even if another tree is nearer by
  // now, so the pigeon does not waver between two trees.
  if (!ref || !isMatureRef(*ref) || !standPoint(viewOf(*ref), x)) ref = nearestMature(x, y, 0, {}, true, true);
  if (!ref) return std::nullopt;
  autoTargetId_ = treeIdOf(*ref);
  const NestRenderTree v = viewOf(*ref);
  const std::optional<NestPoint> stand = standPoint(v, x);
  if (!stand) return std::nullopt;
  return routeOverBridge(x, y, *stand);
}

std::optional<NestPoint> NestManager::getForestCompanionMoveTarget(double x, double y, double playerX, double playerY,
                                                                   const NestForestContext& context,
                                                                   std::string_view preferredId) {
  refreshColliders(context);
  std::vector<std::string> taken;
  // The pigeon's auto-collect target is left to it, so a companion is sent to some other tree.
  if (!autoTargetId_.empty()) taken.push_back(autoTargetId_);
  (void)playerX;
  (void)playerY;
  std::optional<TreeRef> ref = findTree(preferredId);
  if (ref && (!isMatureRef(*ref) || treeIdOf(*ref) == autoTargetId_)) ref.reset();
  if (!ref) ref = nearestMature(x, y, 0, taken, true, true);
  if (!ref) return std::nullopt;
  const std::optional<NestPoint> stand = standPoint(viewOf(*ref), x);
  if (!stand) return std::nullopt;
  return routeOverBridge(x, y, *stand);
}

bool NestManager::toggleForestAutoCollect() {
  if (!nest_.forest.autoCollectUnlocked) return false;
  nest_.forest.autoCollectEnabled = !nest_.forest.autoCollectEnabled;
  if (!nest_.forest.autoCollectEnabled) autoTargetId_.clear();
  notifyChange();
  return nest_.forest.autoCollectEnabled;
}

void NestManager::markForestIntroSeen() {
  if (nest_.forest.hasSeenIntro) return;
  nest_.forest.hasSeenIntro = true;
  notifyChange();
}

// ---- hits ----

void NestManager::payTwigHits(double twigHits, bool countGoal, double goalAmount, double x, double y) {
  if (!(twigHits > 0)) return;
  const double twigs = roundToSignificant12(twigHits * getTwigRewardPerHit());
  if (!(twigs > 0)) return;
  addNestTwigs(twigs);
  addNestBuildProgress(twigs);
  host_.reportCurrencyGain("twigs", twigs);
  if (countGoal) host_.recordCommunityGoalProgress("twigsCollected", goalAmount);
  // The icons only hint at the amount: 2.5 twigs ask for 2 icons and 10 twigs for 3.
  host_.queueNestTwigFlights(std::min(3.0, std::floor(twigs)), x, y - 28);
  host_.showFloatText("+" + formatNumber(twigs), x, y - 28, kForestTwigColor);
  changed_ = true;
}

double NestManager::hitTree(const TreeRef& ref, double hits, double damagePerHit, bool byPigeon, bool countGoal,
                            double fromX, double fromY, bool* felled) {
  if (felled) *felled = false;
  const NestRenderTree v = viewOf(ref);
  const double hpBefore = v.hp;
  if (!(hpBefore > 0) || !(hits > 0)) return 0;
  // Damage stops at the hp left, so 3 hits of 2 on a tree with 5 hp do 5, and only those 5 are
  // paid as twigs.
  const double damage = clampNumber(hits * damagePerHit, 1, hpBefore);
  const double angle = std::atan2(v.y - fromY, v.x - fromX);
  const double maxHp = v.maxHp;
  auto strike = [&](auto& t) {
    // The maximum at the first hit is kept for onTreeFelled(), so the base for this tree's wood
    // does not shift if its maximum changes while it is being chopped.
    if (!t.harvestBaseHp) t.harvestBaseHp = maxHp;
    t.hp = std::max(0.0, t.hp - damage);
    t.slashAngle = angle;
    t.chopPulse = 0.5;
    t.slashSeed += hits;
  };
  if (ref.box)
    strike(*nest_.cultivation.treeBoxes[ref.index].tree(ref.treeIndex));
  else
    strike(nest_.forest.trees[ref.index]);
  payTwigHits(damage, countGoal, damage, v.x, v.y);
  const bool fell = hpBefore - damage <= 0;
  if (fell && byPigeon && nest_.riverside.upgrades.lumberyard >= 1 && damagePerHit > 0) {
    // With the lumberyard half the overkill is paid: 5 hp at 2 per peck needs 3 pecks, or 6
    // damage, so 1 is left over and 0.5 counts. It is capped by maximum hp and left out of the
    // community goal.
    const double waste = std::ceil(hpBefore / damagePerHit) * damagePerHit - hpBefore;
    payTwigHits(std::min(maxHp, waste) * 0.5, false, 0, v.x, v.y);
  }
  if (chopSoundCooldown_ <= 0) {
    host_.playNestTreeChop();
    chopSoundCooldown_ = kForestChopSoundGap;
  }
  if (fell) {
    if (ref.box) {
      NestBoxTree& t = *nest_.cultivation.treeBoxes[ref.index].tree(ref.treeIndex);
      t.collapseTimer = kNestCollapseSeconds;
      t.respawnRemaining = kNestBoxRespawnSeconds;
    } else {
      nest_.forest.trees[ref.index].collapseTimer = kNestCollapseSeconds;
    }
    // Comes after the strike because onTreeFelled() reads the stored slash angle to aim the chain
    // fall.
    onTreeFelled(ref);
    if (felled) *felled = true;
  }
  markTreesChanged();
  changed_ = true;
  return damage;
}

void NestManager::onTreeFelled(const TreeRef& ref) {
  const NestRenderTree v = viewOf(ref);
  compostCheck(ref);
  if (nest_.riverside.upgrades.lumberyard >= 1) {
    double baseHp = v.maxHp;
    bool harvested = false;
    auto harvest = [&](auto& t) {
      // The flag is read before it is set, so one tree yields wood only once even if it is
      // reported as felled again.
      harvested = forestHarvested(t);
      if (t.harvestBaseHp) baseHp = *t.harvestBaseHp;
      if (!harvested) forestSetHarvested(t);
    };
    if (ref.box)
      harvest(*nest_.cultivation.treeBoxes[ref.index].tree(ref.treeIndex));
    else
      harvest(nest_.forest.trees[ref.index]);
    if (!harvested) {
      const double wood = finiteOr(host_.harvestTreeWood(nest_.carpentry, std::max(0.0, baseHp)), 0);
      if (wood > 0) {
        addNestResource(nest_.resources, "wood", wood);
        host_.queueNestWoodFlights(std::min(3.0, std::floor(wood)), v.x, v.y - 28);
      }
    }
  }
  if (!nest_.forest.firstTreeChopped) {
    nest_.forest.firstTreeChopped = true;
    nest_.forest.autoCollectUnlocked = true;
    host_.showScreenFloatText(host_.translate("misc.nestAutoCollectUnlocked"), host_.screenWidth() / 2, 126,
                              kForestTwigColor);
    host_.updateAutoCollectBtn();
  }
  // The fall knocks into the next tree along the slash.
  ChainFall fall;
  // The fall is queued instead of run here, so hitTree() and this method do not call each other
  // all the way down a chain, and the next tree is knocked only after the delay.
  fall.delay = kForestChainDelay;
  fall.x = v.x;
  fall.y = v.y;
  fall.angle = v.slashAngle.value_or(0);
  fall.links = 1;
  fall.strong = v.cultivated && nest_.cultivation.specialUpgrades.specializedFertilizer;
  fall.fromId = v.id;
  chainFalls_.push_back(fall);
  changed_ = true;
}

void NestManager::runChainFalls(double dt) {
  // Due falls are moved out first because hitTree() can append to chainFalls_ through
  // onTreeFelled(), which would break an iteration over that list.
  std::vector<ChainFall> due;
  for (ChainFall& fall : chainFalls_) fall.delay -= dt;
  for (auto it = chainFalls_.begin(); it != chainFalls_.end();) {
    if (it->delay <= 0) {
      due.push_back(*it);
      it = chainFalls_.erase(it);
    } else {
      ++it;
    }
  }
  for (const ChainFall& fall : due) {
    const double reach = fall.strong ? 168 : 112;
    const double width = fall.strong ? 30 : 23;
    const double dx = std::cos(fall.angle), dy = std::sin(fall.angle);
    std::optional<TreeRef> best;
    double bestAlong = 0;
    for (const TreeRef& ref : allTrees()) {
      const NestRenderTree v = viewOf(ref);
      if (!v.mature || v.id == fall.fromId) continue;
      // The offset is split into a part along the fall line and a part across it. With angle 0, a
      // tree 50 px right and 10 px down gives 50 and 10, inside the normal limits of 112 and 23.
      const double along = (v.x - fall.x) * dx + (v.y - fall.y) * dy;
      const double across = std::abs(-(v.x - fall.x) * dy + (v.y - fall.y) * dx);
      if (along < 16 || along > reach || across > width) continue;
      if (!best || along < bestAlong) {
        best = ref;
        bestAlong = along;
      }
    }
    if (!best) continue;
    const size_t before = chainFalls_.size();
    bool felled = false;
    hitTree(*best, 1, fall.strong ? 5 : 2, false, true, fall.x, fall.y, &felled);
    // The knocked tree falls along the same line; a chain has at most three links.
    for (size_t i = before; i < chainFalls_.size(); ++i) {
      chainFalls_[i].angle = fall.angle;
      chainFalls_[i].links = fall.links + 1;
    }
    // links counts falls, starting at 1. The fall with links 3 can still fell a tree, but that
    // tree's own fall would be number 4 and is removed, so the chain ends there.
    if (felled && fall.links + 1 > kForestMaxChainLinks) chainFalls_.resize(before);
  }
}

void NestManager::chopOnNestMap(double dt, const NestForestContext& context) {
  const double radius = getEffectiveForestChopRadius(context);
  const double px = context.playerX, py = context.playerY;
  std::vector<std::string> taken;
  std::optional<TreeRef> pigeonTree;
  if (isForestAutoCollectEnabled()) {
    std::optional<TreeRef> ref = findTree(autoTargetId_);
    if (!ref || !isMatureRef(*ref) || !standPoint(viewOf(*ref), px)) ref = nearestMature(px, py, 0, {}, true, true);
    autoTargetId_ = ref ? treeIdOf(*ref) : std::string();
    pigeonTree = ref;
  } else {
    autoTargetId_.clear();
    // Without auto-collect the pigeon takes what is inside its radius, whether or not a stand
    // point is clear.
    pigeonTree = nearestMature(px, py, radius, {}, false, false);
  }
  std::string active = autoTargetId_;
  // A tree can be worked from inside the chop radius or from within 6 px of its stand point; the
  // second counts even where the radius falls short of the tree.
  auto works = [&](const TreeRef& ref, double x, double y) {
    const NestRenderTree v = viewOf(ref);
    if (std::hypot(v.x - x, v.y - y) <= radius) return true;
    const std::optional<NestPoint> stand = standPoint(v, x);
    return stand && std::hypot(stand->x - x, stand->y - y) <= 6;
  };
  if (pigeonTree && works(*pigeonTree, px, py)) {
    if (active.empty()) active = treeIdOf(*pigeonTree);
    taken.push_back(treeIdOf(*pigeonTree));
    // Fractions of a hit carry over between frames: at 2.5 hits per second and 0.1 s frames, 0.25
    // builds up each time and the fourth frame strikes.
    pigeonHitAccumulator_ += getQwibForestChopHitRatePerSecond() * dt;
    const double hits = std::floor(pigeonHitAccumulator_);
    if (hits >= 1) {
      pigeonHitAccumulator_ -= hits;
      const NestRenderTree v = viewOf(*pigeonTree);
      hitTree(*pigeonTree, hits, getQwibForestPeckDamage(), true, true, px, py, nullptr);
      if (std::hypot(v.x - px, v.y - py) <= radius) host_.triggerPlayerPeckAnimation();
    }
  } else {
    // The tree is reserved while the pigeon is still on its way, so companions choose others. The
    // accumulator restarts so that walking time does not turn into hits.
    if (pigeonTree) taken.push_back(treeIdOf(*pigeonTree));
    pigeonHitAccumulator_ = 0;
  }
  const size_t companions = context.companionCollectors.size();
  // Both lists are matched to companions by index, so the collectors must keep their order between
  // frames for each to keep its own target and partial hits.
  companionHitAccumulators_.resize(companions, 0);
  companionTargets_.resize(companions);
  for (size_t i = 0; i < companions; ++i) {
    const NestCompanionCollector& c = context.companionCollectors[i];
    // The remembered tree comes first, then the one the collector names, then the nearest free
    // one. The named tree is looked up only if the remembered one no longer exists, not when that
    // one is merely taken or immature.
    std::optional<TreeRef> ref = findTree(companionTargets_[i]);
    if (!ref) ref = findTree(c.targetId);
    if (ref && (!isMatureRef(*ref) || std::find(taken.begin(), taken.end(), treeIdOf(*ref)) != taken.end()))
      ref.reset();
    if (!ref) ref = nearestMature(c.x, c.y, 0, taken, true, false);
    companionTargets_[i] = ref ? treeIdOf(*ref) : std::string();
    if (!ref) {
      companionHitAccumulators_[i] = 0;
      continue;
    }
    // Reserved before the reach test, so two companions still on the way do not head for the same
    // tree.
    taken.push_back(companionTargets_[i]);
    if (!works(*ref, c.x, c.y)) continue;
    if (active.empty()) active = companionTargets_[i];
    companionHitAccumulators_[i] += getForestChopDamagePerSecond() * dt;
    const double hits = std::floor(companionHitAccumulators_[i]);
    if (hits < 1) continue;
    companionHitAccumulators_[i] -= hits;
    hitTree(*ref, hits, 1, false, true, c.x, c.y, nullptr);
  }
  // active is the auto-collect target if there is one, else the tree the pigeon works on, else the
  // first one a companion works on. Comparing first avoids a change notice on frames where it
  // stays the same.
  if (activeTreeId() != active) {
    nest_.forest.activeTreeId = active.empty() ? IdRef() : IdRef(active);
    changed_ = true;
  }
}

// Runs one step of the forest in a fixed order: colliders and placement, then tree timers and
// removal, then spawning into the freed places, then chain falls and at last chopping. Falls
// queued by this step's chopping therefore wait for a later step.
void NestManager::updateForest(double dt, const NestForestContext& context) {
  dt = std::max(0.0, finiteOr(dt, 0));
  chopSoundCooldown_ = std::max(0.0, chopSoundCooldown_ - dt);
  advanceCultivationTime(dt, false);
  const bool onNest = host_.currentMap() == map_id::kNest;
  const bool shown = context.isNestExteriorActive || context.isBackgroundForestActive;
  if (shown) {
    refreshColliders(context);
    validatePlacement(context);
  }
  NestForestState& f = nest_.forest;
  const double growth = FOREST_BALANCE.baseGrowthTimeSeconds;
  for (NestForestTree& t : f.trees) {
    t.chopPulse = std::max(0.0, t.chopPulse - dt);
    if (t.hp <= 0) {
      t.collapseTimer = std::max(0.0, t.collapseTimer.value_or(0) - dt);
      continue;
    }
    t.age = std::min(t.age + dt, growth * 1000);
    const double stageHp = FOREST_BALANCE.baseTreeHp;
    if (t.maxHp != stageHp) {
      // When the base hp changes, damage already done is kept: a tree at 3 of 4 with a new base of
      // 6 goes to 5. The lower clamp keeps a standing tree from being felled by the change alone.
      const double lost = std::max(0.0, t.maxHp - t.hp);
      t.maxHp = stageHp;
      t.hp = clampNumber(stageHp - lost, std::min(1.0, stageHp), stageHp);
    }
  }
  const size_t before = f.trees.size();
  std::erase_if(f.trees, [&](const NestForestTree& t) {
    // A felled tree stays in the list until its collapse timer ends and counts towards the
    // capacity below, so no new tree takes its place before that.
    if (t.hp > 0 || t.collapseTimer.value_or(0) > 0) return false;
    if (onNest) {
      const double scale = t.maxHp <= 1 ? 0 : t.maxHp <= 2 ? 1.25 : 2.25;
      host_.queueNestTreeSmokeEffect(t.x, t.y - 10, scale, false, 1, "smoke");
    }
    return true;
  });
  if (f.trees.size() != before) {
    changed_ = true;
    if (!findTree(activeTreeId())) f.activeTreeId = nullptr;
  }
  if (nest_.unlocked && shown) {
    const size_t capacity = static_cast<size_t>(getForestCapacity());
    if (f.trees.size() > capacity) {
      cutNestTreesToCapacity(f.trees, capacity);
      changed_ = true;
    }
    if (f.populationSeedVersion < 1) {
      // The condition does the work: the first filling runs until the forest is full or a spawn
      // fails. The version is set either way, so this happens once.
      while (f.trees.size() < capacity && spawnForestTree(context, true)) {
      }
      f.populationSeedVersion = 1;
      changed_ = true;
    }
    if (f.trees.size() < capacity) {
      f.spawnAccumulator += getForestSpawnRatePerSecond() * dt;
      while (f.spawnAccumulator >= 1 && f.trees.size() < capacity) {
        f.spawnAccumulator -= 1;
        if (!spawnForestTree(context, false)) {
          // No free spot was found, so the credit is dropped; keeping it would repeat up to 80
          // tries on each following frame.
          f.spawnAccumulator = 0;
          break;
        }
      }
    } else {
      // A full forest saves no credit, so a removed tree is not replaced the moment a place opens.
      f.spawnAccumulator = 0;
    }
  }
  f.chopAccumulator = 0;
  // Runs on any map, so falls already queued are still carried out after the player leaves the
  // nest.
  runChainFalls(dt);
  if (!onNest) {
    if (!f.activeTreeId.isEmpty() || !autoTargetId_.empty()) {
      f.activeTreeId = nullptr;
      autoTargetId_.clear();
      changed_ = true;
    }
  } else {
    refreshColliders(context);
    chopOnNestMap(dt, context);
  }
  // The changes of the whole step are gathered into one notification.
  if (changed_) {
    changed_ = false;
    notifyChange();
  }
}

// ---- background work ----

double NestManager::applyBackgroundCompanionDamageHits(double hits) {
  hits = std::floor(nestNonNegative(hits));
  if (hits <= 0) return 0;
  std::vector<TreeRef> order;
  if (auto active = findTree(activeTreeId())) order.push_back(*active);
  std::vector<TreeRef> rest = allTrees();
  // Sorting by id makes the order of work independent of storage. The active tree is listed twice,
  // but after its first turn it is either felled and skipped, or the hits are used up.
  std::sort(rest.begin(), rest.end(), [this](const TreeRef& a, const TreeRef& b) { return treeIdOf(a) < treeIdOf(b); });
  order.insert(order.end(), rest.begin(), rest.end());
  double applied = 0;
  for (const TreeRef& ref : order) {
    if (applied >= hits) break;
    if (!isMatureRef(ref)) continue;
    // One hit takes one hp here, and what a tree cannot absorb goes on to the next: 5 hits on
    // trees with 3 and 4 hp fell the first and leave the second at 2.
    const double take = std::min(refHp(ref), hits - applied);
    auto strike = [&](auto& t) {
      if (!t.harvestBaseHp) t.harvestBaseHp = viewOf(ref).maxHp;
      t.hp = std::max(0.0, t.hp - take);
    };
    if (ref.box)
      strike(*nest_.cultivation.treeBoxes[ref.index].tree(ref.treeIndex));
    else
      strike(nest_.forest.trees[ref.index]);
    applied += take;
    if (refHp(ref) <= 0) {
      if (ref.box) {
        NestBoxTree& t = *nest_.cultivation.treeBoxes[ref.index].tree(ref.treeIndex);
        t.collapseTimer = kNestCollapseSeconds;
        t.respawnRemaining = kNestBoxRespawnSeconds;
      } else {
        nest_.forest.trees[ref.index].collapseTimer = kNestCollapseSeconds;
      }
      // Wood and the first-tree unlock still come through this call, but this method pays no twigs
      // for the hits; applyBackgroundCompanionWork() does that from the returned count.
      onTreeFelled(ref);
      chainFalls_.clear();  // no one sees the background forest fall
    }
  }
  if (applied > 0) markTreesChanged();
  return applied;
}

double NestManager::applyBackgroundCompanionWork(double dt, double share) {
  const double perHit = getTwigRewardPerHit();
  if (!(perHit > 0) || !nest_.unlocked) return 0;
  // Twigs per second divided by twigs per hit gives hits per second, hence the check that perHit
  // is positive. At 4 twigs a second, 2 per hit and a share of 0.55, 1.1 hits build up each
  // second.
  backgroundHitAccumulator_ +=
      getEstimatedTwigGenPerSecond("companion") / perHit * finiteOr(share, 0.55) * std::max(0.0, finiteOr(dt, 0));
  const double whole = std::floor(backgroundHitAccumulator_);
  if (whole < 1) return 0;
  // The whole hits are spent even if no mature tree can take them, so idle time is not stored up.
  backgroundHitAccumulator_ -= whole;
  const double applied = applyBackgroundCompanionDamageHits(whole);
  if (applied <= 0) return 0;
  const double twigs = roundToSignificant12(perHit * applied);
  addNestTwigs(twigs);
  addNestBuildProgress(twigs);
  host_.recordCommunityGoalProgress("twigsCollected", applied);
  notifyChange();
  return twigs;
}

// Wears the trees down for a span of time in one go without adding twigs. The answer is the number
// of hits applied, not twigs as in applyBackgroundCompanionWork().
double NestManager::syncBackgroundCompanionTreeWork(double seconds) {
  const double perHit = getTwigRewardPerHit();
  if (!(perHit > 0) || !nest_.unlocked) return 0;
  const double rate = getEstimatedTwigGenPerSecond("companion") / perHit;
  // The span is cut to the offline limit first. At 2 hits per second, 100 s give 110 hits; a
  // fraction is dropped, not carried over.
  const double hits = std::floor(rate * std::min(nestNonNegative(seconds), getMaxOfflineSeconds()) * 0.55);
  const double applied = applyBackgroundCompanionDamageHits(hits);
  if (applied > 0) notifyChange();
  return applied;
}

}  // namespace qwib
