#pragma once
// What the parrot's items and skills read and call in the game: the saved record, the
// mine's gold ore, the sunflower nodes, the expedition manager (bonuses, potions, the
// run's parrot) and the parrot's interface.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json.h"

namespace qwib {

struct ArtifactDefinition;
struct ParrotState;
class Random;

// The active run's parrot, as the potions read it.
struct ParrotRunView {
  bool alive = false;
  double health = 0;
  double maxHealth = 0;
  double potionCooldown = 0;  // seconds; a potion waits for 0
  double x = 0, y = 0;        // in the run's world
};

class ParrotHost {
 public:
  virtual ~ParrotHost() = default;

  // The saved record, normalised; null when the state has none (everything then reads
  // as empty and every change is refused).
  virtual ParrotState* parrot() = 0;
  // The mine's gold ore count (`state.mine.goldOre`) and its setter.
  virtual double goldOre() const = 0;
  virtual void setGoldOre(double amount) = 0;
  // Whether a sunflower node is owned ("d_desert_golden_reserve", "d_desert_auto_potion").
  virtual bool ownsSunflower(std::string_view id) const = 0;
  virtual Random& random() = 0;
  // Wall-clock epoch milliseconds, for new instance ids.
  virtual double nowMs() const = 0;

  // The expedition manager's `refreshParrotBonuses`: the loadout (slotted names, then
  // the relic's) and its infusion levels.
  virtual void refreshParrotBonuses(const std::vector<std::optional<std::string>>& equippedNames,
                                    const Json& infusionLevels) = 0;
  // The expedition manager's `useExpeditionPotion`: heals the run's parrot; false when
  // it refuses (no run, a dead parrot, the cooldown running, an effect it does not know).
  virtual bool useExpeditionPotion(std::string_view effectId) = 0;
  // The active run's parrot; nullopt outside a run.
  virtual std::optional<ParrotRunView> runParrot() const = 0;
  // The forge's automatic aura conversion, run after aura arrives; answers whether it
  // converted anything (nothing until the forge brings it).
  virtual bool runAutoAuraConversion() { return false; }

  virtual void requestSave() = 0;
  virtual void updateParrotHUD() = 0;
  virtual void refreshParrotMenu() = 0;
  // The catch popup of an item that just arrived.
  virtual void showArtifactCatchPopup(const ArtifactDefinition& item, double amount) = 0;
  // A refusal the player caused in the parrot's menu ("SLOTS FULL").
  virtual void showParrotNotice(std::string_view text) = 0;
  // A float text in the run's world.
  virtual void showFloatText(std::string_view text, double x, double y, std::string_view color) = 0;
  // The page's yes/no question; true when the player agrees.
  virtual bool confirm(std::string_view question) = 0;
};

}  // namespace qwib
