/*
 * Gathers four host interfaces in one final class, so the upgrade, popcorn, prestige and offline
 * code each see their own interface while a single object answers them. A method that several
 * interfaces declare is overridden once and serves them all. Saved values are reached through a
 * pointer that UsingState can redirect for the length of a scope, while the reference to the game
 * stays fixed. The definitions are spread over several source files, named beside the declarations
 * that live elsewhere.
 */
#pragma once
// What the economy's managers read and call in the game: the saved state's
// levels and currencies, the bird, the clock and the feedback. The features not
// built yet keep the interfaces' neutral answers.
#include "game/economy/popcorn/popcorn_host.h"
#include "game/economy/prestige/offline_host.h"
#include "game/economy/prestige/prestige_host.h"
#include "game/economy/upgrades/upgrade_host.h"

namespace qwib {

// Forward declarations are enough here, since the class keeps only a reference to the one and a
// pointer to the other.
class Game;
struct GameState;

// Keeps no game values of its own, just the way to them, so the game must outlive this object.
class GameEconomyHost final : public UpgradeHost, public PopcornHost, public PrestigeHost, public OfflineHost {
 public:
  explicit GameEconomyHost(Game& game);

  // The load sequence normalises a state before it becomes the game's: its
  // time-away steps read and write that one.
  class UsingState {
   public:
    // The old pointer is remembered in the initialiser list, before the body redirects the host;
    // the other way round the original would be lost. Only answers read through state_ change:
    // calls that go through game_ still reach the running game.
    UsingState(GameEconomyHost& host, GameState& state) : host_(host), previous_(host.state_) { host.state_ = &state; }
    // Runs on every way out of the scope, an early return or an exception included. Nested scopes
    // unwind in reverse: after going from A to B to C, the inner end restores B and the outer end
    // restores A. The state passed in has to live at least as long as the scope.
    ~UsingState() { host_.state_ = previous_; }

   private:
    GameEconomyHost& host_;
    // What the host used just before this scope, which in a nested scope is the outer scope's
    // state and not the game's own.
    GameState* previous_;
  };

  // Shared by the interfaces.
  UpgradeManager& upgrades() override;
  Decimal currency(std::string_view key) const override;
  void setCurrency(std::string_view key, const Decimal& amount) override;
  double evolutionCount() const override;
  bool sparrowUnlocked() const override;
  double nestTier() const override;
  double parrotReqwibCount() const override;
  void requestSave() override;
  void saveNow() override;
  double fishMultiplier(std::string_view key) const override;  // game_fish_inventory.cpp
  double questBonus(std::string_view key) const override;  // game_quests.cpp
  // One is the neutral factor: a product that includes it stays unchanged.
  double roomMultiplier() const override { return 1; }
  void reportGain(std::string_view key, const Decimal& amount) override;
  // Converts and hands over to the Decimal overload, so both kinds of amount are reported by the
  // same path.
  void reportGain(std::string_view key, double amount) override { reportGain(key, Decimal(amount)); }
  void refreshCurrencyHud() override;

  // UpgradeHost
  std::optional<double> storedShopLevel(std::string_view id) const override;
  void setShopLevel(std::string_view id, double level) override;
  std::optional<double> storedSunflowerLevel(std::string_view id) const override;
  void setSunflowerLevel(std::string_view id, double level) override;
  // The interface allows for no answer, but this host always gives one. The number belongs to the
  // level store of the state in use, so inside a UsingState scope it is the other state's
  // revision.
  std::optional<uint64_t> sunflowerLevelsRevision() const override;
  double echoUpgradeLevelVersion() const override;
  double echoValueMultiplier() const override;
  void setEchoUpgradeLevelVersion(double version) override;
  double totalFishCaught() const override;
  double fishCount(std::string_view fishId) const override;         // game_fish_inventory.cpp
  bool consumeFish(std::string_view fishId, double count) override;  // game_fish_inventory.cpp
  void onSunflowerPurchased(std::string_view id, bool silent) override;
  // The mine (game_mine.cpp): its area, node chains, row prices and gold ore.
  double mineHighestArea() const override;
  bool mineNodeOwned(std::string_view node) const override;
  std::optional<Decimal> mineRowCost(std::string_view id, double level) const override;
  double itemCount(std::string_view currency) const override;
  bool consumeItem(std::string_view currency, double count) override;
  void refreshShop() override;

  // PopcornHost
  Random& random() override;
  double heaviestFishKg() const override;  // game_fish_inventory.cpp
  void addCurrency(std::string_view key, const Decimal& amount) override;
  void addTotalPopcornCollected(const Decimal& amount) override;
  double gameTime() const override;
  int currentMap() const override;
  double playerX() const override;
  double playerY() const override;
  double flyHeight() const override;
  bool hasSeenDesertMapIntro() const override;
  bool isAutoCollecting() const override;
  void startPeck() override;
  double speedBuff() const override;
  void setSpeedBuff(double buff, double timer) override;
  double sparrowLevel() const override;
  double sparrowDrainMultiplier() const override;
  double sparrowReqwibCount() const override;
  void sparrowGainXpForKernel(const char* kind) override;
  void toggleSparrowDrain() override;
  double doveReqwibCount() const override;
  double doveGoldenMultiplier() const override;
  void doveCollected(bool golden, const Decimal& goldenAmount, double xp) override;
  bool echoFieldActive() const override;
  bool sandstormActive() const override;  // game_ambience.cpp
  void echoKernelEaten(double x, double y) override;
  void echoKernelPaid(double x, double y) override;
  double echoGoldenMemoryMultiplier() const override;
  double redPandaNapMultiplier() const override;  // game_red_panda.cpp
  double expeditionSacrificePopcornMultiplier() const override;  // game_sacrifice.cpp
  void recordPopcornPeak() override;
  void recordGoldenTotal(const Decimal& amount) override;

  // PrestigeHost
  double playTime() const override;
  double rebirthCount() const override;
  void setRebirthCount(double count) override;
  double goldenCascadeBestReqwib() const override;
  void setGoldenCascadeBestReqwib(double best) override;
  void deleteShopLevel(std::string_view id) override;
  void clearPopcornMaps() override;
  void resetCurrencyRates() override;
  void refreshAfterReqwib() override;
  void validateEquipment() override;
  void floatTextAbovePlayer(std::string_view text) override;
  std::string translate(std::string_view key, std::string_view fallback) const override;
  void recordAnalytics(std::string_view event, const Json& data) override;

  // The nest's multipliers and time away (game_nest.cpp).
  double nestGrainSiloMultiplier() const override;
  double nestWateringWellMultiplier() const override;
  double nestPopcornRespawnMultiplier() const override;
  void advanceNestCultivation(double seconds) override;
  bool nestLocked() const override;
  bool onNestMap() const override;
  double nestOwnTwigRate() const override;
  void addTwigs(double twigs) override;
  void advanceBackgroundTreeWork(double seconds) override;

  // OfflineHost
  double lastActiveAt() const override;
  void setLastActiveAt(double ms) override;
  void refreshOfflineRewardsNotification() override;
  double fieldNotesSkillPointsPerSecond() const override;
  void grantExpeditionSkillPoints(double points) override;
  // The red panda's time-away twigs (game_red_panda.cpp).
  bool redPandaAssisting() const override;
  double companionTwigRatePerSecond() const override;

 private:
  Game& game_;
  // A pointer and not a reference because UsingState has to re-aim it. The constructor and
  // UsingState both fill it from a reference, so it is not null.
  GameState* state_;
};

}  // namespace qwib
