#pragma once
// What the seed generator reads and calls in the game: the saved levels and
// resources, the bird on the platform, the float texts. The factors of features not
// built yet keep the interface's neutral answers.
#include "game/field/seed_host.h"

namespace qwib {

class Game;

class GameFieldHost final : public SeedHost {
 public:
  explicit GameFieldHost(Game& game) : game_(game) {}

  bool ownsSunflower(std::string_view id) const override;
  double shopLevel(std::string_view id) const override;
  double goldenFeathers() const override;
  double totalFishCaught() const override;
  double evolutionCount() const override;
  bool onPlatform() const override;
  bool inFieldBaseView() const override;
  PlatformRect platform() const override;
  void addSeeds(const Decimal& amount) override;
  void reportGain(std::string_view key, const Decimal& amount) override;
  void refreshCurrencyHud() override;
  void floatText(std::string_view text, double x, double y, std::string_view color) override;
  double roomMultiplier() const override;
  double sparrowDrainMultiplier() const override;
  double fishMultiplier(std::string_view key) const override;  // game_fish_inventory.cpp
  double redPandaNapMultiplier() const override;                // game_red_panda.cpp
  double questBonus(std::string_view key) const override;         // game_quests.cpp
  double expeditionSacrificeSeedMultiplier() const override;    // game_sacrifice.cpp
  double nestSeedProductionMultiplier() const override;        // game_nest.cpp
  double nestGrainSiloMultiplier() const override;             // game_nest.cpp
  // The seed machine's sparkles (game_ambience.cpp).
  double roll() override;
  void platformParticle(double x, double y, std::string_view color, double life) override;

 private:
  Game& game_;
};

}  // namespace qwib
