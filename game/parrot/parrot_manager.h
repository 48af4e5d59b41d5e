#pragma once
// The parrot's items, potions and skill points as the game uses them: the inventory
// rules of parrot_inventory.h and parrot_skills.h over the host's record, each change
// followed by what it owes the game (a save, the combat bonuses, the HUD and menu, the
// catch popup, the refusal messages).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json.h"
#include "game/parrot/parrot_host.h"
#include "game/parrot/parrot_inventory.h"
#include "game/parrot/parrot_skills.h"

namespace qwib {

struct ParrotAddOptions {
  std::optional<double> amount;  // max(1, floor); 1 when absent
  bool ignoreCapacity = false;
  bool deferSave = false;  // also skips the layout normalisation
  bool deferBonusRefresh = false;
  bool showPopup = true;
  bool deferHUDUpdate = false;
  bool deferMenuRefresh = false;
};

inline constexpr double PARROT_AUTO_POTION_CHECK_INTERVAL = 0.1;
inline constexpr const char* PARROT_GOLDEN_RESERVE_NODE = "d_desert_golden_reserve";
inline constexpr const char* PARROT_AUTO_POTION_NODE = "d_desert_auto_potion";

class ParrotManager {
 public:
  explicit ParrotManager(ParrotHost& host) : host_(host) {}

  // --- inventory ---
  bool addArtifactToParrotInventory(const ArtifactDefinition& item, const ParrotAddOptions& options = {});
  // Aura by tier id; then the automatic conversion, and the layouts normalised when it
  // converted nothing.
  bool addAuraById(std::string_view auraId, double amount);
  ParrotInventoryCapacity getParrotInventoryCapacity(ParrotItemCategory category = ParrotItemCategory::Artifact);
  bool isParrotInventoryFull(ParrotItemCategory category = ParrotItemCategory::Artifact);

  double getAuraCount(std::string_view auraId);
  // A short spend takes nothing and answers false.
  bool consumeAura(std::string_view auraId, double amount);
  double getSpiritTrashCount() { return getAuraCount("spirit_trash"); }
  double getRareSpiritTrashCount() { return getAuraCount("rare_spirit_trash"); }
  double getEpicSpiritTrashCount() { return getAuraCount("epic_spirit_trash"); }
  double getLegendarySpiritTrashCount() { return getAuraCount("legendary_spirit_trash"); }
  bool consumeSpiritTrash(double amount) { return consumeAura("spirit_trash", amount); }
  bool consumeRareSpiritTrash(double amount) { return consumeAura("rare_spirit_trash", amount); }
  bool consumeEpicSpiritTrash(double amount) { return consumeAura("epic_spirit_trash", amount); }
  bool consumeLegendarySpiritTrash(double amount) { return consumeAura("legendary_spirit_trash", amount); }
  // The tier's translated name; "" for a non-tier.
  std::string getAuraArtifactName(std::string_view auraId);
  bool isSpiritTrashName(std::string_view name);
  bool isRareSpiritTrashName(std::string_view name);

  double getStrangeKeyCount();
  bool consumeStrangeKeyUpgradeCurrency(double amount);
  bool isStrangeKeyName(std::string_view name);

  double getGoldOreMaterialCount();
  bool consumeGoldOreMaterial(double amount);
  bool gainGoldOreMaterial(double amount);

  std::vector<const ParrotItem*> getParrotArtifactGrid(size_t length, const ParrotVisibleIds* visible = nullptr);
  std::vector<const ParrotItem*> getParrotMaterialGrid(size_t length, const ParrotVisibleIds* visible = nullptr);
  bool reorderParrotArtifactInventory(std::string_view instanceId, double targetIndex,
                                      const ParrotVisibleIds* visible = nullptr);
  bool reorderParrotMaterialInventory(std::string_view instanceId, double targetIndex,
                                      const ParrotVisibleIds* visible = nullptr);
  void quickSortParrotArtifactInventory();

  // A click in the gear grid: equip, unequip, bind or unbind; a refusal shows its message.
  ParrotEquipResult toggleParrotItemEquip(std::string_view instanceId);
  // A right-click: flips the lock.
  bool toggleParrotItemLock(std::string_view instanceId);

  // --- loadout ---
  int getParrotArtifactSlotCount();
  std::vector<std::optional<std::string>> getEquippedArtifactNames();
  Json getEquippedArtifactInfusionLevels();
  void refreshParrotBonuses();

  // --- potions ---
  // Uses the slotted potion when the expedition accepts its effect; with the golden
  // reserve, half the uses are free ("POTION SAVED").
  bool useParrotPotion();
  // The automatic use: unlocked and enabled, a living run parrot off cooldown at or
  // below the threshold; the slotted potion if it heals, else the first healing potion.
  bool tryAutoUseParrotPotion();
  // Game time; checks the automatic use every 0.1 s during a run.
  void advanceAutoPotion(double dt);
  bool isParrotAutoPotionUnlocked();
  bool isParrotAutoPotionEnabled();
  void setParrotAutoPotionEnabled(bool enabled);
  double getParrotAutoPotionHealthThreshold();
  void setParrotAutoPotionHealthThreshold(double threshold);

  // --- skill points ---
  double getSpendableSkillPoints();
  bool investParrotSkillPoints(ParrotSkill skill, double amount);
  // Asks the player first; false when nothing is invested or the player declines.
  bool resetParrotSkillPoints();

 private:
  ParrotState* parrot() { return host_.parrot(); }
  void afterLoadoutChange();
  bool usePotionRecord(ParrotState& parrot, const ParrotItem& item);

  ParrotHost& host_;
  double autoPotionTimer_ = 0;
};

}  // namespace qwib
