#pragma once
// What the echo field reads and calls in the game: the owned nodes, the bird, what
// holds or pauses the field, the grove record and the echo field's kernels.
#include "game/economy/echo/echo_field_host.h"

namespace qwib {

class Game;

class GameEchoHost final : public EchoFieldHost {
 public:
  explicit GameEchoHost(Game& game) : game_(game) {}

  bool owns(std::string_view node) const override;
  bool playerOnField() const override;
  double playerX() const override;
  double playerY() const override;
  bool fieldHeld() const override;
  bool fieldArrivalActive() const override;
  bool tutorialActive() const override;
  bool modalOverlayOpen() override;
  long logicFrame() const override;
  bool migrateGrove() override;
  Decimal echoValue() override;
  void earnEchoPopcorn(const Decimal& amount) override;
  void reportGain(std::string_view key, const Decimal& amount) override;
  const std::vector<Popcorn>& fieldKernels() override;
  bool collectForEcho(int id) override;
  void spawnEchoPair(const Popcorn& source, double chance, bool nearResponse) override;
  void floatText(std::string_view text, double x, double y, std::string_view color) override;
  void refreshCurrencyHud() override;
  void refreshTabBadges() override;
  void requestSave() override;

 private:
  Game& game_;
};

}  // namespace qwib
