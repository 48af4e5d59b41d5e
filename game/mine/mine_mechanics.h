#pragma once
// What the mine's upgrades do: node ownership along the tree, the mechanics of a
// mining step, damage, ore value and gold chance.
#include <string_view>

namespace qwib {

struct MineCampaign;

// The stored levels the mine reads: tree nodes (`state.sunflowerUpgrades`) and shop
// rows (`state.upgrades`). An absent id reads 0.
class MineLevels {
 public:
  virtual ~MineLevels() = default;
  virtual double nodeLevel(std::string_view id) const = 0;
  virtual double shopLevel(std::string_view id) const = 0;
};

// A node counts for an effect only when it and every ancestor have a level above 0.
// `id` may leave out the "d_mine_" prefix.
bool mineNodeOwned(const MineLevels& levels, std::string_view id);

struct MineMechanics {
  MineCampaign* progress = nullptr;
  double breakBonus = 0.25;
  double chargeInterval = 0;
  double chargeMultiplier = 3;
  bool retainedImpact = false;
  bool coreBreaker = false;
  double richInterval = 0;
  double richMultiplier = 1;
  double epicInterval = 0;
  double legendaryInterval = 0;
  double breakSeconds = 0.5;
  double rarityDiscoveryMultiplier = 1;
  double goldDiscoveryMultiplier = 1;
  double cofferBonus = 0;
  double echoMultiplier = 0;
};

// `crowReqwibs`: the crow's reqwib count.
MineMechanics buildMineMechanics(const MineLevels& levels, double crowReqwibs, MineCampaign* progress);

// The "d_mine_abyssal_forge" damage and "d_mine_abyssal_treasure" value factor at a level:
// 1.2^L × 2^floor(L / 10) and 1.15^L × 2^floor(L / 10).
double mineAbyssalForgeFactor(double level);
double mineAbyssalTreasureFactor(double level);

struct MineDamageInputs {
  double damageTrackLevel = 0;
  bool damageTrackUnlocked = false;
  double areaMilestones = 0;  // of the current area
  double reqwibDamage = 1;    // the crow's reqwib factor
  double crowTimingDamage = 1;
};
// `getMineOreDamageBonus`: a crow peck deals 1 + this.
double mineOreDamageBonus(const MineLevels& levels, const MineDamageInputs& in);
// The pigeon's strike at a damage bonus and crow hit interval.
double minePlayerMiningDamage(double damageBonus, double crowInterval);

struct MineValueInputs {
  double legacyReqwibs = 0;
  double evolution = 0;
};
// `getMineOreValue`.
double mineOreValue(const MineLevels& levels, const MineValueInputs& in);
// `getMineGoldenOreChance`.
double mineGoldenOreChance(double area, double legacyReqwibs);

// `getMineShopStats`: what the shop's effect column of the mine rows reads.
struct MineShopStats {
  double area = 0;
  double powerLevel = 1, valueLevel = 1;
  double oreValue = 1;
  double crowDamage = 1;  // 1 + the damage bonus
  double chargeInterval = 0;
  double seismicBonus = 0;
};
// The effect column at level L: the crow's peck damage, the brute ore of one ordinary
// crow peck on a common ore of the area ("BASE PER PECK"), the charged multiplier.
double mineShopPowerEffect(const MineShopStats& s, double level);
double mineShopValueEffect(const MineShopStats& s, double level);
double mineShopChargedEffect(const MineShopStats& s, double level);

// The multiplier a "m_" row's level gives (power and value: 1.1^(L − 1)).
double mineLevelFactor(double level);

}  // namespace qwib
