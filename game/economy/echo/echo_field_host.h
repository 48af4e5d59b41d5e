#pragma once
// What the echo field reads and calls in the game.
#include <string_view>
#include <vector>

#include "game/base/decimal.h"
#include "game/economy/popcorn/popcorn_system.h"

namespace qwib {

class EchoFieldHost {
 public:
  virtual ~EchoFieldHost() = default;

  virtual bool owns(std::string_view node) const = 0;
  virtual bool playerOnField() const = 0;
  virtual double playerX() const = 0;
  virtual double playerY() const = 0;
  // A map transition, an evolution cinematic or the start screen.
  virtual bool fieldHeld() const = 0;
  // What pauses the field: the field-arrival sequence, a tutorial, a modal overlay.
  virtual bool fieldArrivalActive() const = 0;
  virtual bool tutorialActive() const { return false; }
  virtual bool modalOverlayOpen() = 0;
  // The logic frame count: the pause is looked up once per frame.
  virtual long logicFrame() const = 0;

  // The grove's migration when it is due (true: it ran).
  virtual bool migrateGrove() = 0;
  // The effect of the Echo Value row: what one echo kernel pays.
  virtual Decimal echoValue() = 0;
  // Adds to the echo popcorn held and to the grove's lifetime total.
  virtual void earnEchoPopcorn(const Decimal& amount) = 0;
  virtual void reportGain(std::string_view key, const Decimal& amount) = 0;

  virtual const std::vector<Popcorn>& fieldKernels() = 0;
  virtual bool collectForEcho(int id) = 0;
  // The echo rule's pair for a plain kernel eaten at (x, y).
  virtual void spawnEchoPair(const Popcorn& source, double chance, bool nearResponse) = 0;

  virtual void floatText(std::string_view text, double x, double y, std::string_view color) = 0;
  virtual void refreshCurrencyHud() = 0;
  virtual void refreshTabBadges() {}
  virtual void requestSave() = 0;
};

}  // namespace qwib
