/*
 * Compiles the rows of drops.def into three constant arrays, checks them at compile time and
 * answers drops from them by floor key. A lookup turns the key into a row, and the weighted pick
 * walks that row's weights with a single draw. The aura roll adds to this in a fixed order: adjust
 * weights and cap, pick, cap, then perhaps promote with a second draw. No state is kept here; the
 * caller's Random is the one thing that advances, so the number of draws matters to whatever rolls
 * next.
 */
#include "game/expedition/drop_tables.h"

#include <algorithm>
#include <cmath>

#include "game/base/random.h"

namespace qwib {
namespace drop_tables_impl {

struct ChestRow {
  int key;
  double w[5];
};
struct AuraRow {
  int key;
  double w[5];
  DropRarity cap;
};
struct PotionRow {
  int key;
  double minor, medium, major;
};

// These let the included rows name a rarity by its bare word. They have to be undefined after the
// last include, or they would rewrite later identifiers such as the local `epic` in
// rollAuraDropRarity.
#define common DropRarity::Common
#define uncommon DropRarity::Uncommon
#define rare DropRarity::Rare
#define epic DropRarity::Epic
#define legendary DropRarity::Legendary

// The same file is included once per table, with one row macro active and the others expanding to
// nothing. A new kind of row therefore needs a definition in each of these passes and in the
// checking pass below.
constexpr ChestRow kChestRows[] = {
#define CHEST(key, c, u, r, e, l) {key, {c, u, r, e, l}},
#define AURA(...)
#define POTION(...)
#include "assets/expedition/drops.def"
#undef CHEST
#undef AURA
#undef POTION
};
constexpr AuraRow kAuraRows[] = {
#define CHEST(...)
#define AURA(key, c, u, r, e, l, cap) {key, {c, u, r, e, l}, cap},
#define POTION(...)
#include "assets/expedition/drops.def"
#undef CHEST
#undef AURA
#undef POTION
};
constexpr PotionRow kPotionRows[] = {
#define CHEST(...)
#define AURA(...)
#define POTION(key, minor, medium, major) {key, minor, medium, major},
#include "assets/expedition/drops.def"
#undef CHEST
#undef AURA
#undef POTION
};

// NaN fails both comparisons, and the upper bound shuts out infinity while keeping a sum of five
// weights finite.
constexpr bool weightOk(double w) { return w >= 0 && w < 1e300; }
constexpr bool weightsOk(double a, double b, double c, double d, double e) {
  return weightOk(a) && weightOk(b) && weightOk(c) && weightOk(d) && weightOk(e) && a + b + c + d + e > 0;
}
template <typename Row, size_t N>
constexpr bool keyInPlace(const Row (&rows)[N], int key) {
  // rowForKey indexes by key without searching, so the row for key k has to sit at index k - 1.
  return key >= 1 && static_cast<size_t>(key) <= N && rows[key - 1].key == key;
}
constexpr bool chestRowSound(int key, double c, double u, double r, double e, double l) {
  return keyInPlace(kChestRows, key) && weightsOk(c, u, r, e, l);
}
// The cap allows every rarity the row can draw.
constexpr bool auraRowSound(int key, double c, double u, double r, double e, double l, DropRarity cap) {
  const double w[5] = {c, u, r, e, l};
  // The index doubles as the rarity's enum value, so the weights must stay in enum order. A cap of
  // Rare (2) with any weight on epic (3) fails.
  for (int i = 0; i < 5; ++i) {
    if (w[i] > 0 && i > static_cast<int>(cap)) return false;
  }
  // A row has no mythic weight, so Mythic is refused as its cap; rollAuraDropRarity raises the cap
  // itself when mythic is allowed.
  return keyInPlace(kAuraRows, key) && weightsOk(c, u, r, e, l) && cap != DropRarity::Mythic;
}
constexpr bool potionRowSound(int key, double minor, double medium, double major) {
  return keyInPlace(kPotionRows, key) && weightsOk(minor, medium, major, 0, 0);
}

#define CHEST(key, c, u, r, e, l)                    \
  static_assert(chestRowSound(key, c, u, r, e, l), \
                "assets/expedition/drops.def: a bad CHEST row (keys in order from 1, weights at least 0, one above 0)");
#define AURA(key, c, u, r, e, l, cap)                                                                          \
  static_assert(auraRowSound(key, c, u, r, e, l, cap),                                                         \
                "assets/expedition/drops.def: a bad AURA row (keys in order from 1, weights at least 0, one above " \
                "0, a highest rarity that allows every weighted one)");
#define POTION(key, minor, medium, major)                                                                       \
  static_assert(potionRowSound(key, minor, medium, major),                                                      \
                "assets/expedition/drops.def: a bad POTION row (keys in order from 1, weights at least 0, one above " \
                "0)");
#include "assets/expedition/drops.def"
#undef CHEST
#undef AURA
#undef POTION
#undef common
#undef uncommon
#undef rare
#undef epic
#undef legendary

template <typename Row, size_t N>
const Row& rowForKey(const Row (&rows)[N], double floorKey) {
  // Fractions round down, so 3.7 reads the row of key 3. Infinity takes the first row, not the
  // last. Clamping comes before the cast because converting a negative or oversized double to
  // size_t is undefined.
  const double k = std::isfinite(floorKey) ? std::floor(floorKey) : 1;
  const size_t i = static_cast<size_t>(std::clamp(k, 1.0, static_cast<double>(N))) - 1;
  return rows[i];
}

double usableWeight(double w) { return std::isfinite(w) && w > 0 ? w : 0; }

DropRarity capRarity(DropRarity r, DropRarity cap) {
  return static_cast<int>(r) > static_cast<int>(cap) ? cap : r;
}

}  // namespace drop_tables_impl

std::string_view dropRarityName(DropRarity rarity) {
  switch (rarity) {
    case DropRarity::Common: return "common";
    case DropRarity::Uncommon: return "uncommon";
    case DropRarity::Rare: return "rare";
    case DropRarity::Epic: return "epic";
    case DropRarity::Legendary: return "legendary";
    case DropRarity::Mythic: return "mythic";
  }
  return "common";
}

RarityWeights getEquipmentChestRarityWeights(double floorKey) {
  const auto& r = drop_tables_impl::rowForKey(drop_tables_impl::kChestRows, floorKey);
  // The sixth place is mythic, which the rows do not carry; its weight of 0 makes the pick skip
  // it.
  return {r.w[0], r.w[1], r.w[2], r.w[3], r.w[4], 0};
}

RarityWeights getAuraDropRarityWeights(double floorKey) {
  const auto& r = drop_tables_impl::rowForKey(drop_tables_impl::kAuraRows, floorKey);
  return {r.w[0], r.w[1], r.w[2], r.w[3], r.w[4], 0};
}

DropRarity getAuraDropMaxRarity(double floorKey) {
  return drop_tables_impl::rowForKey(drop_tables_impl::kAuraRows, floorKey).cap;
}

PotionDropWeights getPotionDropWeights(double floorKey) {
  const auto& r = drop_tables_impl::rowForKey(drop_tables_impl::kPotionRows, floorKey);
  return {r.minor, r.medium, r.major};
}

DropRarity pickWeightedRarity(const RarityWeights& weights, Random& random) {
  using drop_tables_impl::usableWeight;
  double sum = 0;
  for (double w : weights) sum += usableWeight(w);
  // Returns without drawing, so an empty or overflowing set of weights leaves the random sequence
  // where it was.
  if (!(sum > 0) || !std::isfinite(sum)) return DropRarity::Common;
  double roll = random.next() * sum;
  int last = 0;
  for (int i = 0; i < kDropRarityCount; ++i) {
    const double w = usableWeight(weights[static_cast<size_t>(i)]);
    if (w <= 0) continue;
    last = i;
    // With weights 60, 30 and 10 and a draw of 0.7, the roll starts at 70, passes common with 10
    // left, and stops at uncommon because 10 is below 30.
    if (roll < w) return static_cast<DropRarity>(i);
    roll -= w;
  }
  return static_cast<DropRarity>(last);  // rounding left the roll past the end
}

DropRarity rollEquipmentChestRarity(double floorKey, Random& random) {
  return pickWeightedRarity(getEquipmentChestRarityWeights(floorKey), random);
}

DropRarity rollAuraDropRarity(double floorKey, double parrotReqwibCount, double promotionChance, Random& random) {
  RarityWeights weights = getAuraDropRarityWeights(floorKey);
  DropRarity cap = getAuraDropMaxRarity(floorKey);
  const bool nightFloor = std::isfinite(floorKey) && floorKey >= 10;
  if (nightFloor && std::isfinite(parrotReqwibCount) && parrotReqwibCount >= 3) {
    auto& epic = weights[static_cast<size_t>(DropRarity::Epic)];
    // An epic weight of 12 becomes 7 beside mythic's 5, keeping the total. A weight of 3 stops at
    // 0 while mythic still gets 5, so the total grows by 2.
    epic = std::max(0.0, epic - 5);
    weights[static_cast<size_t>(DropRarity::Mythic)] = 5;
    // Without the raised cap, capRarity would turn a mythic pick back into the row's highest
    // rarity.
    cap = DropRarity::Mythic;
  }
  DropRarity picked = drop_tables_impl::capRarity(pickWeightedRarity(weights, random), cap);
  const double chance = std::isfinite(promotionChance) ? std::clamp(promotionChance, 0.0, 1.0) : 0;
  // A chance of 0 makes no second draw, whereas a positive chance draws even when the pick is
  // already mythic. Excluding mythic keeps the step up inside the enum.
  if (chance > 0 && random.next() < chance && picked != DropRarity::Mythic) {
    picked = drop_tables_impl::capRarity(static_cast<DropRarity>(static_cast<int>(picked) + 1), cap);
  }
  return picked;
}

std::string_view auraItemIdForRarity(DropRarity rarity) {
  switch (rarity) {
    case DropRarity::Common: return "spirit_trash";
    case DropRarity::Uncommon: return "uncommon_spirit_trash";
    case DropRarity::Rare: return "rare_spirit_trash";
    case DropRarity::Epic: return "epic_spirit_trash";
    case DropRarity::Legendary: return "legendary_spirit_trash";
    case DropRarity::Mythic: return "mythic_spirit_trash";
  }
  return "spirit_trash";
}

std::string_view rollPotionDrop(double floorKey, Random& random) {
  const PotionDropWeights w = getPotionDropWeights(floorKey);
  // The potion table rides on the rarity walk: its three weights in the first three places.
  const DropRarity i = pickWeightedRarity({w.minor, w.medium, w.major, 0, 0, 0}, random);
  // The rarity here is only a position: second place is the medium potion, third the major. First
  // place falls through to the minor one.
  if (i == DropRarity::Uncommon) return "full_potion";
  if (i == DropRarity::Rare) return "full_recovery_pot";
  return "minor_heal_pot";
}

}  // namespace qwib
