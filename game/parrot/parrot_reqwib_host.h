#pragma once
// What the parrot's Reqwib room needs of the game.
#include <string>
#include <string_view>

#include "game/base/vec2.h"
#include "game/parrot/parrot_reqwib.h"

namespace qwib {

struct ParrotState;

class ParrotReqwibHost {
 public:
  virtual ~ParrotReqwibHost() = default;
  // The counts the conditions read, live (the parrot's Reqwibs, the evolution, the
  // expedition's deepest floor and archivist flags).
  virtual ParrotReqwibFacts facts() const = 0;
  // A run is active and the current map is the Reqwib room.
  virtual bool inRoom() const = 0;
  // The parrot's spendable skill points (the orbs' count follows them).
  virtual double spendableSkillPoints() const = 0;
  virtual bool reducedMotion() const = 0;
  virtual Vec2 playerPosition() const = 0;
  // Places the player and clears its input, click target and velocity; `peck` holds
  // the peck animation.
  virtual void holdPlayer(Vec2 at, bool peck) = 0;
  // A float text `raise` pixels above the player; `text` is finished.
  virtual void floatText(const std::string& text, double raise, std::string_view color) = 0;
  // A translated key, {floor} filled with `floor` when it is above 0.
  virtual std::string text(std::string_view key, int floor = 0) const = 0;
  virtual void playClick() = 0;
  virtual void playEvolution() = 0;
  // The live parrot record and the mine's gold ore the reset folds into; null: no record.
  virtual ParrotState* parrot() = 0;
  virtual double goldOre() const = 0;
  virtual void setGoldOre(double amount) = 0;
  virtual std::string strangeKeyName() const = 0;
  // The rest of the reset after the parrot record: the forge's and the altar's selections,
  // the expedition manager's `resetForParrotReqwib`, the expedition progress back to level
  // 1, bonuses, HUD and menu refreshed, a save requested.
  virtual void afterParrotReset(int target) = 0;
  // The white page overlay and the way to the hub; it calls `ParrotReqwib::finish` once
  // the player is there.
  virtual void beginHubTransition() = 0;
};

}  // namespace qwib
