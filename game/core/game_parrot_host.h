#pragma once
// What the parrot's items and skills read and call in the game: the saved parrot, the mine's
// gold ore, the sunflower nodes and the expedition's fight.
#include "game/parrot/parrot_host.h"

namespace qwib {

class Game;

class GameParrotHost final : public ParrotHost {
 public:
  explicit GameParrotHost(Game& game) : game_(game) {}

  ParrotState* parrot() override;
  double goldOre() const override;
  void setGoldOre(double amount) override;
  bool ownsSunflower(std::string_view id) const override;
  Random& random() override;
  double nowMs() const override;
  void refreshParrotBonuses(const std::vector<std::optional<std::string>>& equippedNames,
                            const Json& infusionLevels) override;
  bool useExpeditionPotion(std::string_view effectId) override;
  std::optional<ParrotRunView> runParrot() const override;
  // The forge's automatic conversion pass (game_parrot_forge.cpp).
  bool runAutoAuraConversion() override;
  void requestSave() override;
  // The parrot's HUD, menu and catch popup (game_parrot_menu.cpp).
  void updateParrotHUD() override;
  void refreshParrotMenu() override;
  void showArtifactCatchPopup(const ArtifactDefinition& item, double amount) override;
  void showParrotNotice(std::string_view text) override;
  void showFloatText(std::string_view text, double x, double y, std::string_view color) override;
  bool confirm(std::string_view question) override;

 private:
  Game& game_;
};

}  // namespace qwib
