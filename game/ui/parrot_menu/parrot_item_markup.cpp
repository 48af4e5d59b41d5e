/*
 * Turns parrot items and equipment into markup and tooltip text. The append functions write into
 * the caller's builder and close what they open, so they can be called in the middle of a larger
 * element. An item cell looks up the definition, tries the sheet icon and falls back to initials
 * in the rarity colour. The caller supplies what depends on the screen (selection, equipped state,
 * tooltip body, grid place), and nothing is kept between calls.
 */
#include "game/ui/parrot_menu/parrot_item_markup.h"

#include <cmath>

#include "game/base/js_text.h"
#include "game/browser/markup.h"
#include "game/data/artifact_catalogue.h"
#include "game/data/parrot_item_icons.h"
#include "game/i18n/localization.h"
#include "game/parrot/parrot_inventory.h"
#include "game/parrot/parrot_state.h"
#include "game/parrot/parrot_texts.h"
#include "game/ui/parrot_menu/parrot_menu_host.h"
#include "game/ui/parrot_menu/parrot_menu_rules.h"

namespace qwib {

// Changes only an ASCII lower-case first byte; empty text and any other first byte come back as
// they were.
std::string parrotCapitalised(std::string_view text) {
  std::string out(text);
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

// An empty rarity gives empty text instead of looking up a bare key; "rare" looks up
// "misc.parrotRarityRare".
std::string parrotRarityName(std::string_view rarity) {
  if (rarity.empty()) return "";
  return translateText("misc.parrotRarity" + parrotCapitalised(rarity));
}

// Returns false before anything is opened, so the caller can write its fallback into an untouched
// builder. The negative background offsets slide the sheet until the wanted cell lies under the
// span.
bool appendParrotIconSpan(MarkupBuilder& b, std::string_view iconKey, std::string_view cls) {
  const auto cell = parrotItemIconCell(iconKey);
  if (!cell) return false;
  b.open("span").attr("class", std::string("parrot-item-icon ") + std::string(cls));
  b.attr("style", "background-image:url('" + std::string(kParrotItemIconSheetUrl) + "');background-position:-" +
                      std::to_string(cell->x) + "px -" + std::to_string(cell->y) + "px;width:" +
                      std::to_string(cell->size) + "px;height:" + std::to_string(cell->size) + "px");
  b.close();
  return true;
}

// Only spaces separate words, and a run of them counts as one break. It stops after two initials,
// so "ring of fire" gives "RO".
std::string parrotItemInitials(std::string_view name) {
  std::string out;
  bool atWordStart = true;
  for (size_t i = 0; i < name.size() && out.size() < 2; ++i) {
    const char c = name[i];
    if (c == ' ') {
      atWordStart = true;
      continue;
    }
    if (atWordStart) out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    atWordStart = false;
  }
  return out;
}

// Only a full ".00" goes: 2 gives "2", but 1.5 stays "1.50".
std::string parrotEquipmentMultiplierText(double multiplier) {
  std::string text = js::toFixed(multiplier, 2);
  if (text.ends_with(".00")) text.resize(text.size() - 3);
  return text;
}

// An item without a definition has no rarity, stats or description to show, so its name is the
// whole text.
std::string parrotItemTooltipText(const ParrotItem& item) {
  const ArtifactDefinition* d = parrotItemDefinition(item);
  std::string text = parrotItemDisplayName(item);
  if (!d) return text;
  text += "\n" + parrotRarityName(d->rarity);
  const double infusion = item.infusion();
  if (infusion > 0) text += "\n" + translateText("misc.parrotItemInfusion") + js::numberToString(infusion);
  // Each point of infusion adds 12% of the base stat. At infusion 5 the factor is 1.6, so a damage
  // stat of 0.10 reads "+16%" followed by "(+60%)".
  const double factor = 1 + 0.12 * infusion;
  const std::pair<const char*, double> stats[] = {{"misc.parrotStatDamage", d->stats.damage},
                                                  {"misc.parrotStatMaxHealth", d->stats.maxHealth},
                                                  {"misc.parrotStatAttackSpeed", d->stats.attackSpeed},
                                                  {"misc.parrotStatMoveSpeed", d->stats.moveSpeed},
                                                  {"misc.parrotStatLifeRegen", d->stats.lifeRegenMult}};
  for (const auto& [key, value] : stats) {
    // Drops stats the item doesn't have, and NaN or infinite values before they reach the text.
    if (!(value != 0) || !std::isfinite(value)) continue;
    const double shown = value * factor;
    // Only the plus sign is added by hand; a negative number brings its own minus.
    text += "\n" + std::string(shown >= 0 ? "+" : "") + js::toFixed(100 * shown, 0) + "% " + translateText(key);
    if (infusion > 0) text += " (+" + js::toFixed(100 * (factor - 1), 0) + "%)";
  }
  const std::string description = parrotItemDescription(*d);
  if (!description.empty()) text += "\n" + description;
  return text;
}

void appendParrotItemCell(MarkupBuilder& b, const ParrotItem* item, const ParrotItemCellFacts& facts) {
  const std::string index = std::to_string(facts.gridIndex);
  if (!item) {
    b.open("div").attr("class", "parrot-gear-cell is-empty").attr("data-slot-kind", facts.slotKind);
    // Cells outside the grid keep gridIndex -1 and get no id or index. An empty grid cell needs
    // both, because a dragged item can be dropped on it.
    if (facts.gridIndex >= 0)
      b.attr("id", "parrot-gear-cell-" + index).attr("data-action", "parrot-cell").attr("data-cell-index", index);
    b.close();
    return;
  }
  const ArtifactDefinition* d = parrotItemDefinition(*item);
  const std::string rarity = d ? d->rarity : "";
  const std::string color(itemRarityColor(rarity));
  const std::string name = parrotItemDisplayName(*item);
  std::string cls = "parrot-gear-cell";
  if (facts.equipped) cls += " is-equipped";
  if (item->locked.value_or(false)) cls += " is-locked";
  if (facts.selected) cls += " is-selected";
  b.open("div").attr("class", cls).attr("data-action", "parrot-item").attr("data-item-id", item->instanceId);
  if (facts.gridIndex >= 0) b.attr("id", "parrot-gear-cell-" + index).attr("data-cell-index", index);
  b.attr("data-slot-kind", facts.slotKind).attr("style", "border-color:" + color);
  b.attr("data-game-tooltip-title", name).attr("data-game-tooltip-desc", facts.tooltip);
  // The icon call is also the test: when it returns false it has written nothing, and the initials
  // take its place.
  if (!d || !appendParrotIconSpan(b, d->icon, "parrot-gear-cell-icon"))
    b.open("span").attr("class", "parrot-item-initials").attr("style", "color:" + color).text(parrotItemInitials(name)).close();
  if (facts.equipped) b.open("span").attr("class", "parrot-item-badge-equipped").text("E").close();
  const std::string count = parrotItemCountBadge(item->countOrOne());
  if (!count.empty()) b.open("span").attr("class", "parrot-item-count").text(count).close();
  const double infusion = item->infusion();
  if (infusion > 0) {
    b.open("span").attr("class", "parrot-item-infusion").attr("style", "color:" + std::string(parrotInfusionColor(infusion)));
    b.text("+" + js::numberToString(infusion)).close();
  }
  b.close();
}

// Any slot other than "beak" is drawn as the armor. The tooltip joins rarity and slot name on one
// line, then the multiplier, such as "x1.50", on the next.
void appendParrotEquipmentCell(MarkupBuilder& b, std::string_view slot, const ParrotEquipmentView& view) {
  const bool beak = slot == "beak";
  const std::string color(itemRarityColor(view.rarity));
  const std::string tip = parrotRarityName(view.rarity) + " " + translateText(beak ? "misc.parrotSlotPunch" : "misc.parrotSlotArmor") +
                          "\n" + translateText(beak ? "misc.parrotMenuDamage" : "misc.parrotStatMaxHp") + " x" +
                          parrotEquipmentMultiplierText(view.multiplier);
  b.open("div").attr("class", "parrot-gear-cell parrot-gear-equipment").attr("data-equipment-slot", slot);
  b.attr("style", "border-color:" + color).attr("data-game-tooltip-title", view.name).attr("data-game-tooltip-desc", tip);
  if (view.icon.empty() || !appendParrotIconSpan(b, view.icon, "parrot-gear-cell-icon"))
    b.open("span").attr("class", "parrot-item-initials").attr("style", "color:" + color).text(beak ? "PN" : "AR").close();
  b.close();
}

}  // namespace qwib
