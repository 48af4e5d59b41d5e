#pragma once
// The parrot's inventory rules over its saved record: categories and capacity, adding
// and stacking, counting and spending by name, the aura tiers and their aliases, gold
// ore (kept in the mine's count), the grids' layouts, sorting, locking, equipping and
// the loadout handed to combat. Plain functions: the side effects (saving, bonuses,
// HUD, popups) are the manager's. A null record counts as empty and refuses changes.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json.h"
#include "game/parrot/parrot_state.h"

namespace qwib {

class Random;
struct ArtifactDefinition;

enum class ParrotItemCategory { Artifact, Material };

// The record's catalogue entry; null for a name the catalogue does not know.
const ArtifactDefinition* parrotItemDefinition(const ParrotItem& item);
// "material" for catalogue materials, else "artifact" (potions included).
ParrotItemCategory parrotItemCategory(const ParrotItem& item);
ParrotItem* findParrotItem(ParrotState& parrot, std::string_view instanceId);
const ParrotItem* findParrotItem(const ParrotState& parrot, std::string_view instanceId);

struct ParrotInventoryCapacity {
  double used = 0;  // records of the category, not counts
  double max = 0;
  bool isFull = true;
};
ParrotInventoryCapacity parrotInventoryCapacity(const ParrotState* parrot,
                                                ParrotItemCategory category = ParrotItemCategory::Artifact);
bool isParrotInventoryFull(const ParrotState* parrot, ParrotItemCategory category = ParrotItemCategory::Artifact);

// Adds max(1, floor(amount)) of a catalogue item that is not an aura tier: a stacking
// item already owned grows its record (even in a full category); else a new record is
// pushed unless its category is full (the Strange Key and `ignoreCapacity` skip that
// test). A consumable becomes the potion slot when none is set; the name is discovered.
// False when nothing was added.
bool addParrotItem(ParrotState* parrot, const ArtifactDefinition& item, std::optional<double> amount,
                   bool ignoreCapacity, double nowMs, Random& random);

// Adds floor(amount) of an aura tier (by id): an owned record grows, else a new record
// is pushed unless the material category is full. An amount <= 0 answers true and adds
// nothing; an amount that is not finite, or an id that is no tier, answers false.
bool addParrotAura(ParrotState* parrot, std::string_view auraId, double amount, double nowMs, Random& random);

// Sum of max(1, count) over the records `matches` accepts.
using ParrotNameMatch = std::function<bool(std::string_view name)>;
double countParrotItems(const ParrotState* parrot, const ParrotNameMatch& matches);
double countParrotItemsNamed(const ParrotState* parrot, std::string_view name);
// Takes `amount` (a whole number >= 0) from the records `matches` accepts, last record
// first: a record whose count fits in what is left goes (and leaves its slots), else its
// count shrinks. A short spend takes nothing and answers false. Layouts are normalised
// after a removal unless `keepLayouts`.
bool spendParrotItems(ParrotState* parrot, const ParrotNameMatch& matches, double amount, bool keepLayouts = false);

// Aura tiers: a stored name counts as the tier when, trimmed and lower-cased, it is the
// id, the English name, `translatedName`, or the tier word followed by " spirit trash"
// or " spirit aura" (just "spirit trash" / "spirit aura" for the common tier).
bool isAuraTierName(std::string_view auraId, std::string_view name, std::string_view translatedName = {});
double parrotAuraCount(const ParrotState* parrot, std::string_view auraId, std::string_view translatedName = {});
bool spendParrotAura(ParrotState* parrot, std::string_view auraId, double amount, std::string_view translatedName = {});
// The Strange Key: "strange key", "legendary key" or the translated name, trimmed, any case.
bool isStrangeKeyName(std::string_view name, std::string_view translatedName = {});
// "gold ore" or "gold_ore", trimmed, any case.
bool isGoldOreName(std::string_view name);

// Gold ore lives in the mine's count (a whole number >= 0, at most the largest finite
// number). Records of that name still in the inventory are folded into it first.
double normalizeGoldOre(double stored);
void foldGoldOreRecords(ParrotState* parrot, double& goldOre);
double parrotGoldOreCount(const ParrotState* parrot, double goldOre);
// Needs a whole amount >= 0 and enough ore; false otherwise (nothing taken).
bool consumeParrotGoldOre(ParrotState* parrot, double& goldOre, double amount);
// Adds a whole amount >= 0; false otherwise.
bool gainParrotGoldOre(ParrotState* parrot, double& goldOre, double amount);

// One cell per layout entry up to `length` (the layout is normalised to it first): the
// record when its id is in `visible` (or no set is given), else null.
using ParrotVisibleIds = std::set<std::string, std::less<>>;
std::vector<const ParrotItem*> parrotInventoryGrid(ParrotState& parrot, ParrotItemCategory category, size_t length,
                                                   const ParrotVisibleIds* visible = nullptr);
// A drag: the id moves to `targetIndex` and swaps with that cell's occupant; the layout
// first grows to max(target + 1, 33, inventory size). False (nothing moved) for an id not
// in the category's layout or not visible, and for a target outside that length.
bool reorderParrotInventory(ParrotState& parrot, ParrotItemCategory category, std::string_view instanceId,
                            double targetIndex, const ParrotVisibleIds* visible = nullptr);
// The artifact grid becomes exactly the artifact records sorted by rarity rank
// (highest first), display name, unlocked before locked, infusion (highest first),
// count (highest first), then instance id.
using ParrotItemName = std::function<std::string(const ArtifactDefinition&)>;
void quickSortParrotArtifactInventory(ParrotState& parrot, const ParrotItemName& displayName);
// Display names in the order the sort uses: case folded first, then as written.
int compareParrotItemNames(std::string_view a, std::string_view b);

// Flips the lock; false for an unknown id.
bool toggleParrotItemLock(ParrotState& parrot, std::string_view instanceId);

// What a click on an item of the gear grid did.
enum class ParrotEquipResult {
  Equipped,
  Unequipped,
  RelicEquipped,
  RelicUnequipped,
  PotionBound,
  PotionUnbound,
  NotFound,   // no such record, or a name the catalogue does not know
  NoEffect,   // "ITEM HAS NO EFFECT"
  MaxCopies,  // "MAX {count} COPIES EQUIPPED"
  SlotsFull,  // "SLOTS FULL"
};
inline constexpr int PARROT_MAX_EQUIPPED_COPIES = 2;
bool isParrotEquipRefusal(ParrotEquipResult result);
ParrotEquipResult toggleParrotItemEquip(ParrotState& parrot, std::string_view instanceId);
// Whether the record is in an artifact slot, the relic slot or the potion slot.
bool isParrotItemEquipped(const ParrotState& parrot, std::string_view instanceId);

// The loadout: the slotted items' names (null for an empty slot or a relic), then one
// more entry, the relic's name or null.
std::vector<std::optional<std::string>> equippedParrotArtifactNames(const ParrotState& parrot);
// {"slot:<index>": level} for each slotted item with an infusion above 0; the relic's
// index is the slot count.
Json equippedParrotArtifactInfusionLevels(const ParrotState& parrot);

}  // namespace qwib
