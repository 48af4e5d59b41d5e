/*
 * Trades popcorn for golden feathers and runs two passive incomes. The payout is worked out
 * without changing anything, and performRebirth works it out again before it resets popcorn, so a
 * payout below 1 leaves the game untouched. The best payout so far is kept through the host and
 * sets the speed of the golden cascade. The cascade and the seed bank each carry their unpaid
 * remainder between steps in a member of the manager.
 */
#include "game/economy/prestige/prestige_manager.h"

#include <algorithm>
#include <cmath>

#include "game/base/amounts.h"
#include "game/base/js_text.h"
#include "game/economy/amount_math.h"
#include "game/economy/prestige/prestige_host.h"
#include "game/economy/upgrades/shop_upgrade_catalogue.h"
#include "game/economy/upgrades/upgrade_manager.h"

namespace qwib {

std::string PrestigeHost::formatNumber(const Decimal& amount) const { return qwib::formatNumber(amount); }

// A value of 99 gives t = 2 / 16 = 0.125 and a bonus of 0.75. Both branches give 6 at t = 1, so
// there is no jump; beyond it growth is slow, with t = 2 giving about 6.42.
double auricReqwibBonus(const Decimal& value) {
  if (!(value > Decimal(0))) return 0;
  const double t = (value + Decimal(1)).log10() / 16;
  return t <= 1 ? 6 * t : 6 * (1 + std::log(t) / 10);
}

PrestigeManager::PrestigeManager(PrestigeHost& host) : host_(host) {}

void PrestigeManager::registerSteps(UpdateStepRegistry& steps) {
  steps.add(UpdateStepId::GoldenRain, cascade_);
  steps.add(UpdateStepId::SeedBank, seedBank_);
}

double PrestigeManager::getPlaytimeMultiplier() const {
  if (!host_.upgrades().hasSunflowerUpgrade("d_rebirth_playtime")) return 1;
  const double playTime = std::isfinite(host_.playTime()) ? std::max(0.0, host_.playTime()) : 0;
  // Each 60 of play time adds 0.01: 6000 gives 2, and the limit of 10 is reached at 54000.
  return std::min(10.0, 1 + 0.01 * playTime / 60);
}

double PrestigeManager::getPrestigePayoutMultiplier() const {
  double m = host_.roomMultiplier() * host_.fishMultiplier("feather_mult");
  const double evolution = host_.evolutionCount();
  // The evolution count is itself the factor, so 3 triples the payout. Counts below 2 are skipped,
  // which keeps a count of 0 from wiping it out.
  if (evolution >= 2) m *= evolution;
  if (host_.upgrades().hasSunflowerUpgrade("d_archivist_auric_reqwib"))
    m *= 1 + auricReqwibBonus(host_.currency("goldenPopcorn"));
  return m;
}

PrestigePayout PrestigeManager::getPotentialPrestigePoints() const {
  UpgradeManager& upgrades = host_.upgrades();
  PrestigePayout p;
  p.base = flooredProduct(host_.currency("popcorn"), 1 / popcornPerPoint);
  p.playtimeMult = getPlaytimeMultiplier();
  p.featherEffect = upgrades.getUpgradeEffect("s_more_feathers");
  p.featherMult = p.featherEffect - 1;
  // The two bonuses add up instead of multiplying: a play time factor of 1.5 and a feather effect
  // of 2 give 1.5 + 1 = 2.5. The upgrades below then multiply that sum, so a tripling makes it
  // 7.5.
  double r = p.playtimeMult + p.featherMult;
  if (upgrades.hasSunflowerUpgrade("d_golden_harvest")) r *= 3;
  if (upgrades.hasSunflowerUpgrade("d_desert_reqwib_golden_feathers")) r *= 2;
  r *= 1 + host_.questBonus("feather_gain_mult");
  p.payoutMult = getPrestigePayoutMultiplier();
  p.final = flooredProduct(p.base, r * p.payoutMult);
  return p;
}

bool PrestigeManager::performRebirth() {
  const PrestigePayout payout = getPotentialPrestigePoints();
  if (!(payout.final >= Decimal(1))) return false;
  // From here on only the stored payout may be used, because working it out again would start from
  // zero popcorn.
  host_.setCurrency("popcorn", 0);
  host_.clearPopcornMaps();
  host_.resetCurrencyRates();
  // Only rows of tree \"P\" not marked permanent lose their level here.
  for (const ShopUpgradeRow& row : shopUpgradeRows())
    if (std::string_view(row.tree) == "P" && !row.permanent) host_.deleteShopLevel(row.id);
  // The best value never drops, so a small Reqwib does not slow the cascade.
  host_.setGoldenCascadeBestReqwib(std::max(host_.goldenCascadeBestReqwib(), toClampedNumber(payout.final)));
  host_.setCurrency("goldenFeathers", host_.currency("goldenFeathers") + payout.final);
  host_.reportGain("feathers", payout.final);
  // Raised before the achievement check and the analytics event, so the event's count includes
  // this Reqwib.
  host_.setRebirthCount(host_.rebirthCount() + 1);
  host_.checkAchievements("rebirth");
  host_.recordAnalytics("reqwib_performed", Json{{"count", host_.rebirthCount()},
                                                 {"feathers", host_.formatNumber(payout.final)},
                                                 {"playtimeMult", js::toFixed(payout.playtimeMult, 2)}});
  const std::string amount = host_.formatNumber(payout.final);
  std::string text;
  if (payout.playtimeMult > 1) {
    text = host_.translate("misc.goldenFeathersGainWithMult", "+ {amount} GOLDEN FEATHERS({mult})");
    const std::string mult = js::toFixed(payout.playtimeMult, 2) + "x";
    // A translation that lacks the placeholder is left as it is.
    if (auto at = text.find("{mult}"); at != std::string::npos) text.replace(at, 6, mult);
  } else {
    text = host_.translate("misc.goldenFeathersGain", "+ {amount} GOLDEN FEATHERS");
  }
  if (auto at = text.find("{amount}"); at != std::string::npos) text.replace(at, 8, amount);
  host_.floatTextAbovePlayer(text);
  host_.validateEquipment();
  // Saved once the currencies, levels and count are final, and before the interface is rebuilt.
  host_.saveNow();
  host_.refreshAfterReqwib();
  return true;
}

void PrestigeManager::updateGoldenCascade(double dt) {
  if (!host_.upgrades().hasSunflowerUpgrade("d_golden_rain")) return;
  // With a best of 500, a dt of 1 adds 0.5, so every second such step pays one feather.
  goldenRainAccumulator += Decimal(0.001) * Decimal(host_.goldenCascadeBestReqwib()) * Decimal(dt);
  if (goldenRainAccumulator >= Decimal(1)) {
    const Decimal whole = goldenRainAccumulator.floor();
    host_.setCurrency("goldenFeathers", host_.currency("goldenFeathers") + whole);
    host_.reportGain("feathers", whole);
    goldenRainAccumulator -= whole;
  }
}

Decimal PrestigeManager::seedBankRatePerSecond(const Decimal& seeds) {
  // The yield is 1% of the seeds per minute, floored before the division: 6000 seeds give 60 / 60
  // = 1 per second, while 99 give 0. Above 5e10 only the square root of the excess ratio counts,
  // so 2e11 becomes 1e11.
  Decimal t = Decimal(0.01) * seeds;
  const Decimal c = Decimal(5e10);
  if (t > c) t = c * (t / c).sqrt();
  return t.floor() / Decimal(60);
}

void PrestigeManager::updateSeedBank(double dt) {
  if (!host_.upgrades().hasSunflowerUpgrade("d_seed_bank")) return;
  seedBankTimer += std::isfinite(dt) ? std::max(0.0, dt) : 0;
  const double whole = std::floor(seedBankTimer);
  if (whole < 1) return;
  // A timer of 2.4 pays 2 seconds and keeps 0.4. Both seconds use the balance from before the
  // gain, so they do not compound.
  seedBankTimer -= whole;
  const Decimal gain = Decimal(whole) * seedBankRatePerSecond(host_.currency("sunflowerSeeds"));
  host_.setCurrency("sunflowerSeeds", host_.currency("sunflowerSeeds") + gain);
  host_.reportGain("seeds", gain);
}

}  // namespace qwib
