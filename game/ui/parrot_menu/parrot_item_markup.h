#pragma once
// The parrot's item cells as the gear grid, the equipped bar and the HUD's hotbar draw them: the
// icon (or the name's initials in the rarity colour), the badges and the tooltip text.
#include <string>
#include <string_view>

namespace qwib {

class MarkupBuilder;
struct ParrotItem;
struct ParrotEquipmentView;

struct ParrotItemCellFacts {
  bool equipped = false;
  bool selected = false;
  std::string slotKind = "grid";  // "grid", "artifact", "relic" or "potion"
  std::string tooltip;            // the body of the cell's tooltip
  int gridIndex = -1;             // the gear grid's cells: their place (a drag's drop target)
};

// A span showing the icon's cell of the item sheet; nothing for a key the sheet lacks.
bool appendParrotIconSpan(MarkupBuilder& b, std::string_view iconKey, std::string_view cls);
// One cell: data-action "parrot-item" with the record's id; an empty cell without an item.
void appendParrotItemCell(MarkupBuilder& b, const ParrotItem* item, const ParrotItemCellFacts& facts);
// The beak or the armor: its rarity's icon (or "PN" / "AR"), its border and its tooltip.
void appendParrotEquipmentCell(MarkupBuilder& b, std::string_view slot, const ParrotEquipmentView& view);
// Name, rarity, infusion, one line per stat and the description, one per line.
std::string parrotItemTooltipText(const ParrotItem& item);
// The text with its first letter in capitals ("rare" gives "Rare"): the tail of a key.
std::string parrotCapitalised(std::string_view text);
// The translated name of a rarity ("common" .. "mythic").
std::string parrotRarityName(std::string_view rarity);
// The first letters of the first two words ("Iron Beak" gives "IB").
std::string parrotItemInitials(std::string_view name);
// The multiplier as the equipment tooltip shows it: 2 decimals, a trailing ".00" dropped.
std::string parrotEquipmentMultiplierText(double multiplier);

}  // namespace qwib
