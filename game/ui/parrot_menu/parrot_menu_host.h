#pragma once
// What the parrot's menu and HUD read and call in the game. Getters are live: the menu asks
// them at every refresh and keeps nothing. Every member answers for the moment it is asked.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/parrot/parrot_skills.h"

namespace qwib {

struct ParrotState;

// The parrot's totals after skills, items, gear and bonuses.
struct ParrotTotalStatsView {
  double maxHealth = 100;
  double damage = 100;
  double lifeRegen = 0;  // per second
};

// One starter equipment cell (the beak or the armor) as the gear ladder has it now.
struct ParrotEquipmentView {
  std::string name;
  std::string rarity = "common";
  std::string icon;        // an icon key of the item sheet; "" for none
  double multiplier = 1;   // the stat factor the tooltip shows
};

// The run parrot while a run is on.
struct ParrotHudRunView {
  double health = 0;
  double maxHealth = 0;
  double potionCooldown = 0;     // seconds left
  double maxPotionCooldown = 0;  // the cooldown's full length
};

// A number rising from the health bar (damage the parrot took), as the combat holds it now.
struct ParrotHudNumber {
  std::string text;
  std::string color;
  double progress = 0;  // 0 when raised .. 1 when gone
  double duration = 0.8;  // s from raised to gone
};

class ParrotMenuHost {
 public:
  virtual ~ParrotMenuHost() = default;

  // --- the parrot ---
  // The saved record; null when the state has none (the menu then shows empty grids).
  virtual ParrotState* parrot() = 0;
  // Whether expeditions are unlocked: the menu opens only then.
  virtual bool expeditionUnlocked() = 0;
  // The expedition progress: level, XP into it and XP to leave it.
  virtual double progressLevel() = 0;
  virtual double progressXp() = 0;
  virtual double progressXpNeeded() = 0;
  // The index's enemy discovery.
  virtual double highestFloorReached() = 0;
  virtual double totalEnemiesDefeated() = 0;
  // The parrot's totals (health, damage, regeneration).
  virtual ParrotTotalStatsView totalStats() = 0;
  // The beak ("beak") or the armor ("armor") as equipped now.
  virtual ParrotEquipmentView starterEquipment(std::string_view slot) = 0;
  // Text of the quest merchant's bonuses that the overview shows; changes re-render it.
  virtual std::string questBonusSignature() = 0;
  // The owned aura of all six tiers.
  virtual double auraTotal() = 0;
  // The mythic sacrifice's level (the relic slot shows from 2, the relics awaken at 3).
  virtual double mythicSacrificeLevel() = 0;
  // Where the player is: on a run floor during a run.
  virtual bool onRunMap() = 0;
  // The run parrot; nothing outside a run.
  virtual std::optional<ParrotHudRunView> runParrot() = 0;
  // The numbers addressed to the health bar, oldest first; none outside a run.
  virtual std::vector<ParrotHudNumber> healthBarNumbers() = 0;
  // Skill points gained per second (the rate sampler's), for the HUD's badge.
  virtual double skillPointsPerSecond() = 0;
  // The spend-points prompt's flags of the saved state.
  virtual bool spendPromptTriggered() = 0;
  virtual bool spendPromptSeen() = 0;
  // Sets `hasSeenExpeditionSpendPointsPrompt`, saves and refreshes the currency HUD.
  virtual void markSpendPromptSeen() = 0;

  // --- the parrot's actions (each saves and refreshes what it owes) ---
  virtual void toggleEquip(std::string_view instanceId) = 0;
  virtual void toggleLock(std::string_view instanceId) = 0;
  virtual bool investSkill(ParrotSkill skill, double amount) = 0;
  // Asks the player first.
  virtual void resetSkills() = 0;
  virtual void quickSort() = 0;
  virtual bool reorder(std::string_view instanceId, double targetIndex) = 0;
  virtual void usePotion() = 0;
  virtual bool autoPotionUnlocked() = 0;
  virtual bool autoPotionEnabled() = 0;
  virtual void setAutoPotionEnabled(bool enabled) = 0;
  virtual double autoPotionThreshold() = 0;
  virtual void setAutoPotionThreshold(double threshold) = 0;

  // --- selling, chests and the forge ---
  // The reward text a sale of the record would pay ("12 Common Aura"); nothing when it cannot be sold.
  virtual std::optional<std::string> sellRewardLabel(std::string_view instanceId) = 0;
  // Sells the record (shift-click, the details' button).
  virtual void sellItem(std::string_view instanceId) = 0;
  // Artifact chests that can be opened now.
  virtual double openableChestCount() = 0;
  // Opens the chest window over the gear tab.
  virtual void openChestWindow() = 0;
  // Whether the chest window is open (the gear grid's live refresh waits meanwhile).
  virtual bool chestWindowOpen() = 0;
  // Whether the forge can be opened.
  virtual bool forgeUnlocked() = 0;
  virtual void openForge() = 0;
  // Whether the forge takes the record (unequipped, unlocked, neither stacking, consumed nor a
  // material): its details then offer "INFUSE" (the forge on the infusion tab with it selected)
  // and "ADD TO FORGE" (it in the first free fusion slot, the forge on the fusion tab).
  virtual bool forgeAcceptsItem(std::string_view /*instanceId*/) { return false; }
  virtual void infuseInForge(std::string_view /*instanceId*/) {}
  virtual void addToForge(std::string_view /*instanceId*/) {}

  // --- the page ---
  virtual std::string formatNum(double value) = 0;
  virtual bool usesMobileLayout() = 0;
  virtual void clickSound() = 0;
  // The window's stored opacity (1 when none) and its store.
  virtual double windowOpacity(std::string_view windowId) = 0;
  virtual void setWindowOpacity(std::string_view windowId, double opacity) = 0;
  virtual void bringToFront(std::string_view windowId) = 0;
  // The page's layout after the menu opened or closed (the game runs it 50 ms later).
  virtual void relayout() = 0;
  // The settings' aggression circle of the parrot: shown or hidden (saves).
  virtual bool aggroRadiusVisible() = 0;
  virtual void setAggroRadiusVisible(bool visible) = 0;
  // The expedition tutorial again (the help's replay button).
  virtual void replayTutorial() = 0;
  // The header's "PARROT CAM": none hides it (the totem is locked); false shows it disabled (nothing
  // guarded, or the parrot is down). Its click opens the watch.
  virtual std::optional<bool> parrotCamAvailable() { return std::nullopt; }
  virtual void openParrotCam() {}
};

}  // namespace qwib
