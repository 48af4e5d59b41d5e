#pragma once
// What the nest manager reads of the game and asks of it. The members of pieces that
// are still to come (the sawmill, fish breeding, the quest merchant, community goals)
// answer neutrally by default.
#include <string>
#include <string_view>

#include "game/base/json.h"

namespace qwib {

struct NestState;

class NestHost {
 public:
  virtual ~NestHost() = default;

  // --- the game ---
  virtual double evolutionCount() const = 0;          // State.evolutionCount
  virtual int currentMap() const = 0;                 // the map shown
  virtual double screenWidth() const { return 800; }  // the game area, css px
  // Whether the save says the player reached the nest already (a nest arrow clicked or a
  // nest map visited, the twig tab seen); the load's unlock rule reads it.
  virtual bool hasVisitedNest() const { return false; }
  // Takes the twigs an old save kept in `state.resources.twigs` (they move into the nest).
  virtual Json takeLegacyResourceTwigs() { return 0; }

  // --- multipliers of other features ---
  virtual double getQuestMerchantBonus(std::string_view /*key*/) const { return 0; }        // e.g. "twig_gain_mult"
  virtual double getCommunityGoalRewardValue(std::string_view /*key*/) const { return 1; }  // "twigGain"
  virtual bool hasSunflowerUpgrade(std::string_view /*id*/) const { return false; }
  virtual double getUpgradeLevel(std::string_view /*id*/) const { return 0; }
  virtual double getAquariumResonancePoints() const { return 0; }
  virtual bool isExpeditionUnlocked() const { return true; }
  virtual void unlockExpedition() {}
  virtual bool isMonsterEvolving() const { return false; }

  // --- currencies outside the nest ---
  virtual bool hasGoldenFeathers(double /*amount*/) const { return false; }
  virtual void spendGoldenFeathers(double /*amount*/) {}
  virtual void reportCurrencyGain(std::string_view /*key*/, double /*amount*/) {}
  virtual void recordCommunityGoalProgress(std::string_view /*key*/, double /*amount*/) {}

  // --- the sawmill (carpentry): neutral until it exists ---
  // The twig factor of the sawmill's forestry, tool and expansion levels.
  virtual double getSawmillTwigFactor(const Json& /*carpentry*/) const { return 1; }
  // Wood for one felled tree of `baseHp` (its harvest base HP), with the lumberyard owned.
  virtual double harvestTreeWood(Json& /*carpentry*/, double /*baseHp*/) { return 0; }
  virtual void normalizeCarpentry(Json& /*carpentry*/) {}
  virtual void refundLegacyCarpentry(NestState& /*nest*/) {}

  // --- fish breeding: neutral until it exists ---
  virtual void normalizeFishBreeding(Json& /*fishBreeding*/) {}
  // The nursery was bought: an incubation in progress shortens.
  virtual void onNurseryPurchased(Json& /*fishBreeding*/) {}

  // --- upgrade automation ---
  // Buys one level with the automation's flags; whether the level rose.
  virtual bool purchaseUpgradeForAutomation(std::string_view /*id*/) { return false; }
  virtual bool purchaseSunflowerUpgradeForAutomation(std::string_view /*id*/) { return false; }

  // --- the scene and the interface ---
  virtual void queueNestTreeSmokeEffect(double /*x*/, double /*y*/, double /*scale*/, bool /*opaque*/,
                                        double /*opacity*/, std::string_view /*kind*/) {}
  virtual void queueNestTwigFlights(double /*count*/, double /*x*/, double /*y*/) {}
  virtual void queueNestWoodFlights(double /*count*/, double /*x*/, double /*y*/) {}
  // A text rising at a world point.
  virtual void showFloatText(std::string_view /*text*/, double /*x*/, double /*y*/, std::string_view /*color*/) {}
  // A text at a point of the screen.
  virtual void showScreenFloatText(std::string_view /*text*/, double /*x*/, double /*y*/, std::string_view /*color*/) {}
  virtual std::string translate(std::string_view key) const { return std::string(key); }
  virtual void triggerPlayerPeckAnimation() {}
  virtual void playTwigClick(double /*delayMs*/) {}
  virtual void playNestTreeChop() {}
  virtual void checkAchievements(std::string_view /*kind*/) {}  // "nest-tier"
  virtual void updateAutoCollectBtn() {}
  virtual void updateTabBadges() {}
  virtual void updateCurrencyHUD() {}
  virtual void updateUpgradeTree() {}
  virtual void updateUI() {}
  virtual void refreshFishingUI() {}

  // Every change of the record: the game copies getState into the state and asks for a save.
  virtual void onNestChange() {}
};

}  // namespace qwib
