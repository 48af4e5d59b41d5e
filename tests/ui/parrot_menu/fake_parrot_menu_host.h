/*
 * Plays the game's side of the parrot menu. Calls about items and skills run the real parrot rules
 * on one in-memory record, so a later read through parrot() sees what an earlier click changed.
 * The other answers are constants or public fields that a test writes before the menu reads them.
 * Several of the calls that act also append to a log or raise a counter, which lets a test check
 * that a call arrived separately from what the rules made of it.
 */
#pragma once
// The parrot menu's host over an in-memory parrot record: the inventory rules act on it directly,
// the rest are fields a test sets; calls the menu makes are counted.
#include <optional>
#include <string>
#include <vector>

#include "game/base/js_text.h"
#include "game/parrot/parrot_inventory.h"
#include "game/parrot/parrot_skills.h"
#include "game/parrot/parrot_state.h"
#include "game/ui/parrot_menu/parrot_menu_host.h"

namespace qwib {

class FakeParrotMenuHost final : public ParrotMenuHost {
 public:
  // parrot() hands out this object's address, so direct edits by a test and edits made through
  // host calls meet in the same state.
  ParrotState record = createDefaultParrotState();
  bool unlocked = true;
  double highestFloor = 1;
  double defeated = 0;
  double chests = 0;
  bool chestOpen = false;
  bool forge = false;
  double aura = 0;
  double mythicLevel = 0;
  bool runMap = false;
  std::optional<ParrotHudRunView> run;
  bool aggro = true;
  bool autoPotion = false;
  // Starts at the value that unreadable threshold text falls back to, so a test of that fallback
  // has to move it first.
  double threshold = 30;
  bool promptTriggered = false;
  bool promptSeen = false;
  // Item ids in call order, one per call, repeats kept. The three logs share a type so that a test
  // table can pick one by pointer to member.
  std::vector<std::string> sold, locked, equipped;
  bool mobile = false;
  std::vector<ParrotHudNumber> numbers;
  // Item id and target cell as requested, written down before the inventory rule decides on the
  // move.
  std::vector<std::pair<std::string, double>> reorders;
  int potionsUsed = 0;
  int chestWindowsOpened = 0;
  int relayouts = 0;

  // An artifact record of a catalogue name, added to the inventory and its layout.
  ParrotItem& add(std::string id, std::string name, double count = 1) {
    // A count of 1 is left unset on the item, so a plain add also exercises the rules' reading of
    // an absent count.
    ParrotItem item;
    item.instanceId = std::move(id);
    item.name = std::move(name);
    if (count != 1) item.count = count;
    record.artifactInventory.push_back(item);
    // Refers to an element of the vector: a later add may reallocate the storage and leave the
    // reference dangling, so use it before adding another item.
    return record.artifactInventory.back();
  }

  ParrotState* parrot() override { return &record; }
  bool expeditionUnlocked() override { return unlocked; }
  double progressLevel() override { return 4; }
  double progressXp() override { return 30; }
  double progressXpNeeded() override { return 120; }
  double highestFloorReached() override { return highestFloor; }
  double totalEnemiesDefeated() override { return defeated; }
  // Damage and health are 100 plus the invested points, so 2500 points in damage read as 2600 and
  // an investment shows up in the totals.
  ParrotTotalStatsView totalStats() override { return {100 + record.skills.hp, 100 + record.skills.damage, record.skills.lifeRegen}; }
  // Any slot other than "beak" gets the armor's answer, with a value of 1 instead of 0.1.
  ParrotEquipmentView starterEquipment(std::string_view slot) override {
    return {std::string(slot == "beak" ? "Feather Punch" : "Feather Armor"), "common", "", slot == "beak" ? 0.1 : 1};
  }
  std::string questBonusSignature() override { return ""; }
  double auraTotal() override { return aura; }
  double mythicSacrificeLevel() override { return mythicLevel; }
  bool onRunMap() override { return runMap; }
  std::optional<ParrotHudRunView> runParrot() override { return run; }
  std::vector<ParrotHudNumber> healthBarNumbers() override { return numbers; }
  double skillPointsPerSecond() override { return 0.5; }
  bool spendPromptTriggered() override { return promptTriggered; }
  bool spendPromptSeen() override { return promptSeen; }
  void markSpendPromptSeen() override { promptSeen = true; }
  // Logged first, then passed to the rule, so a test can check both the click's routing and its
  // effect on the record.
  void toggleEquip(std::string_view id) override {
    equipped.emplace_back(id);
    toggleParrotItemEquip(record, id);
  }
  void toggleLock(std::string_view id) override {
    locked.emplace_back(id);
    toggleParrotItemLock(record, id);
  }
  bool investSkill(ParrotSkill skill, double amount) override { return investParrotSkillPoints(record, skill, amount); }
  void resetSkills() override { resetParrotSkills(record); }
  void quickSort() override {}
  bool reorder(std::string_view id, double target) override {
    reorders.emplace_back(std::string(id), target);
    return reorderParrotInventory(record, ParrotItemCategory::Artifact, id, target);
  }
  void usePotion() override { ++potionsUsed; }
  bool autoPotionUnlocked() override { return true; }
  bool autoPotionEnabled() override { return autoPotion; }
  void setAutoPotionEnabled(bool on) override { autoPotion = on; }
  double autoPotionThreshold() override { return threshold; }
  void setAutoPotionThreshold(double t) override { threshold = t; }
  // No label means the item is not for sale: its id is unknown, it is locked or it is equipped. An
  // unset lock counts as unlocked. Everything else gets the same fixed label.
  std::optional<std::string> sellRewardLabel(std::string_view id) override {
    const ParrotItem* item = findParrotItem(record, id);
    if (!item || item->locked.value_or(false) || isParrotItemEquipped(record, id)) return std::nullopt;
    return std::string("3 Aura");
  }
  // Records the sale and leaves the item in the inventory, so tests of selling look at the log and
  // not at the record.
  void sellItem(std::string_view id) override { sold.emplace_back(id); }
  double openableChestCount() override { return chests; }
  void openChestWindow() override { ++chestWindowsOpened; }
  bool chestWindowOpen() override { return chestOpen; }
  bool forgeUnlocked() override { return forge; }
  void openForge() override {}
  std::string formatNum(double v) override { return js::numberToString(v); }
  bool usesMobileLayout() override { return mobile; }
  void clickSound() override {}
  double windowOpacity(std::string_view) override { return 1; }
  void setWindowOpacity(std::string_view, double) override {}
  void bringToFront(std::string_view) override {}
  void relayout() override { ++relayouts; }
  bool aggroRadiusVisible() override { return aggro; }
  void setAggroRadiusVisible(bool visible) override { aggro = visible; }
  void replayTutorial() override {}
};

}  // namespace qwib
