#pragma once
// The parrot forge's operations: the equipment ladder (upgrade, evolve, temper), aura conversion
// and dismantling by hand or automatically, infusion and fusion. Each operation answers whether
// it changed anything and shows its own message; a refusal changes nothing. Spends are all or
// nothing: a change is worked out on a copy of the record and put in place in one step.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/parrot/parrot_forge_host.h"
#include "game/parrot/parrot_forge_rules.h"

namespace qwib {

// Message colours.
inline constexpr std::string_view FORGE_COLOR_REFUSED = "#ef4444";
inline constexpr std::string_view FORGE_COLOR_GATE = "#facc15";
inline constexpr std::string_view FORGE_COLOR_MAXED = "#f1c40f";
inline constexpr std::string_view FORGE_COLOR_SHORT = "#f87171";
inline constexpr std::string_view FORGE_COLOR_UPGRADED = "#86efac";
inline constexpr std::string_view FORGE_COLOR_EVOLVED = "#7dd3fc";
inline constexpr std::string_view FORGE_COLOR_CONVERTED = "#f1c40f";
inline constexpr std::string_view FORGE_COLOR_DISMANTLED = "#7dd3fc";
inline constexpr std::string_view FORGE_COLOR_REQWIB = "#ff5fb1";
inline constexpr std::string_view FORGE_COLOR_INFUSED = "#a78bfa";
inline constexpr std::string_view FORGE_COLOR_FORGED = "#f59e0b";

struct AuraAutoConversionStatus {
  std::string_view sourceAuraId;
  std::string_view targetAuraId;
  bool unlocked = false;
  bool enabled = false;
};

struct InfusionInfo {
  bool canInfuse = false;
  int currentLevel = 0;
  int maxLevel = 0;
  double cost = 0;
  std::string auraId;
  double auraAvailable = 0;
  double statMultiplier = 1;
  double nextStatMultiplier = 1;
};

// A probe consulted before each fusion step; false stops the fusion there (a fault).
using FusionStepProbe = std::function<bool(FusionStep)>;

class ParrotForge {
 public:
  explicit ParrotForge(ParrotForgeHost& host) : host_(host) {}

  bool isParrotForgeUnlocked();

  // --- equipment ---
  EquipmentNextAction getEquipmentUpgradeNextAction(EquipmentSlot slot);
  // An action currency's owned amount ("spirit" .. "mythicSpirit", "goldOre"); 0 for any other.
  double getEquipmentUpgradeCurrencyAmount(std::string_view currency);
  // By slot name ("beak", "armor", "aura"); an unknown slot changes nothing.
  bool tryUpgradeEquipment(std::string_view slot);
  bool tryEvolveEquipment(std::string_view slot);

  // --- aura ---
  bool tryConvertAura(std::string_view auraId, double batches);
  bool tryConvertSpiritAuraToRare(double batches) { return tryConvertAura("spirit_trash", batches); }
  bool tryDismantleAura(std::string_view auraId, double batches);
  AuraBatchBounds getAuraConversionBatchBounds(std::string_view auraId);
  AuraBatchBounds getSpiritAuraConversionBatchBounds() { return getAuraConversionBatchBounds("spirit_trash"); }
  AuraBatchBounds getAuraDismantleBatchBounds(std::string_view auraId);
  std::vector<AuraAutoConversionStatus> getAuraAutoConversionStatuses();
  bool isAuraAutoConversionUnlocked(std::string_view auraId);
  // Switching on runs a pass at once; a locked tier or an unknown id is refused.
  bool setAuraAutoConversionEnabled(std::string_view auraId, bool on);
  // For each enabled, unlocked tier, common first: every whole 50 into the next tier. Answers
  // whether anything was converted.
  bool runAutoConversionPass();
  // A legendary conversion waits for this many Reqwibs.
  static constexpr double kMythicConversionReqwibs = 3;

  // --- infusion ---
  std::optional<InfusionInfo> getInfusionInfo(std::string_view instanceId);
  bool tryInfuseArtifact(std::string_view instanceId);

  // --- fusion ---
  FusionCheck canFuseArtifacts(const std::vector<std::string>& ids);
  bool tryFuseArtifacts(const std::vector<std::string>& ids, const FusionStepProbe& probe = {});
  // A second toggle empties the item's slot; else an item the fusion would refuse shows its
  // reason, and an accepted one takes the first free slot (a fourth is ignored). Answers whether
  // the slots changed. Ids no longer fusable leave their slots first.
  bool toggleFusionArtifact(std::string_view instanceId);
  std::vector<std::string> fusionSlotIds() const;

  // The translated, upper-case label of a tier ("SPIRIT AURA"); "" for a non-tier.
  static std::string auraLabel(std::string_view auraId);
  // "PUNCH", "ARMOR", "SPIRIT AURA".
  static std::string slotLabel(EquipmentSlot slot);
  static std::string rarityLabel(std::string_view rarity);

  // Window-side selections the game keeps (`selectedInfuseArtifactInstanceId`,
  // `fusionSlotInstanceIds`) and the one-shot effect requests the window plays.
  std::string selectedInfuseArtifactInstanceId;
  std::array<std::string, 3> fusionSlotInstanceIds;
  std::optional<EquipmentSlot> pendingEquipmentUpgradeFxSlot;
  std::optional<std::string> pendingForgeInfuseFx;
  std::optional<std::string> pendingForgeFusionFx;

 private:
  bool milestoneCheck();
  // Aura and gold spent together, or a refusal shown and nothing spent.
  bool payStep(ParrotState& parrot, const EquipmentNextAction& next);
  void show(std::string_view text, std::string_view color) { host_.showForgeMessage(text, color); }
  double auraCount(std::string_view auraId);
  bool moveAura(std::string_view auraId, double batches, bool convert);
  std::array<double, 3> refinements() const;

  ParrotForgeHost& host_;
};

}  // namespace qwib
