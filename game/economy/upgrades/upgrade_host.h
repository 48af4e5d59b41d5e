#pragma once
// What the UpgradeManager reads and calls in the game: the stored levels, the
// currencies, the gates, and the feedback of a purchase. The features that are
// not built yet answer neutrally here (nothing owned, nothing counted), so a game
// host overrides only what exists.
#include <cstdint>
#include <optional>
#include <string_view>

#include "game/base/decimal.h"

namespace qwib {

class UpgradeHost {
 public:
  virtual ~UpgradeHost() = default;

  // Stored levels: nullopt when the id has no entry.
  virtual std::optional<double> storedShopLevel(std::string_view id) const = 0;
  virtual void setShopLevel(std::string_view id, double level) = 0;
  virtual std::optional<double> storedSunflowerLevel(std::string_view id) const = 0;
  virtual void setSunflowerLevel(std::string_view id, double level) = 0;
  // A value that changes whenever any stored sunflower level changes: what the
  // manager derives from the levels alone is kept while it holds. nullopt: keep nothing.
  virtual std::optional<uint64_t> sunflowerLevelsRevision() const { return std::nullopt; }
  virtual double echoUpgradeLevelVersion() const = 0;
  virtual void setEchoUpgradeLevelVersion(double version) = 0;

  // A resource of `state.resources`.
  virtual Decimal currency(std::string_view key) const = 0;
  virtual void setCurrency(std::string_view key, const Decimal& amount) = 0;

  virtual double evolutionCount() const = 0;
  virtual bool sparrowUnlocked() const { return evolutionCount() >= 1; }
  virtual double parrotReqwibCount() const { return 0; }
  virtual double nestTier() const { return 0; }
  virtual double mineHighestArea() const { return 0; }
  virtual bool mineNodeOwned(std::string_view /*node*/) const { return false; }
  // The mine's price of a mine row; nullopt: the shop's own rule.
  virtual std::optional<Decimal> mineRowCost(std::string_view /*id*/, double /*level*/) const { return std::nullopt; }
  virtual double echoValueMultiplier() const { return 1; }
  virtual double totalFishCaught() const { return 0; }
  // Fish of one species, shiny and normal together; consuming takes normal ones first.
  virtual double fishCount(std::string_view /*fishId*/) const { return 0; }
  virtual bool consumeFish(std::string_view /*fishId*/, double /*count*/) { return false; }
  // "archivist_book", "strange_key", "gold_ore", "spirit_trash".
  virtual double itemCount(std::string_view /*currency*/) const { return 0; }
  virtual bool consumeItem(std::string_view /*currency*/, double /*count*/) { return false; }

  // Feedback. `param` fills {name} of the text when not empty; `color` empty: the default.
  virtual void playClick() {}
  virtual void floatText(std::string_view /*key*/, std::string_view /*param*/, std::string_view /*color*/) {}
  virtual void refreshCurrencyHud() {}
  virtual void refreshShop() {}
  virtual void requestSave() {}
  virtual void saveNow() {}
  virtual void toggleSparrowDrain() {}
  // A node's level rose: its side effects in the features (badges, flags, arrows).
  virtual void onSunflowerPurchased(std::string_view /*id*/, bool /*silent*/) {}
};

}  // namespace qwib
