/*
 * Builds the markup for opened chest rewards, either one detailed card or a merged list for a
 * batch. Both renderers take rewards plus a callback for the owned amount, and share an icon
 * helper that turns a reward into an icon key, the key into a sheet cell and the cell into an
 * inline style. Nothing is kept between calls, and the rewards are left unchanged.
 */
#include "game/ui/chest_window/chest_reward_card.h"

#include <algorithm>

#include "game/base/amounts.h"
#include "game/base/js_text.h"
#include "game/base/stable_order.h"
#include "game/data/artifact_catalogue.h"
#include "game/data/parrot_item_icons.h"
#include "game/i18n/localization.h"

namespace qwib {
namespace {

void chestCardIcon(MarkupBuilder& b, const ChestReward& reward) {
  b.open("span").attr("class", "chest-reward-icon").attr("data-rarity", reward.rarity);
  const std::string style = chestIconStyle(chestRewardIconKey(reward));
  // A key without a sheet cell gives an empty style, so the span keeps its class and rarity but
  // gets no style attribute.
  if (!style.empty()) b.attr("style", style);
  b.close();
}

std::string chestCardAmount(double amount) { return formatNumber(amount); }

}  // namespace

std::string chestRarityName(std::string_view rarity) {
  const std::string key = "chestUI.rarity_" + std::string(rarity);
  const std::string text = translateText(key);
  // A result equal to the key counts as no translation: "rare" that comes back as
  // "chestUI.rarity_rare" is shown as "rare".
  return text == key ? std::string(rarity) : text;
}

std::string chestIconStyle(std::string_view iconKey) {
  const auto cell = parrotItemIconCell(iconKey);
  if (!cell) return {};
  return std::string("background-image:url(") + kParrotItemIconSheetUrl + ");background-position:-" +
         js::numberToString(cell->x) + "px -" + js::numberToString(cell->y) + "px;width:" +
         js::numberToString(cell->size) + "px;height:" + js::numberToString(cell->size) + "px";
}

std::string chestRewardIconKey(const ChestReward& reward) {
  // An artifact whose name is absent or not in the catalogue falls through to the chest icon,
  // which follows the source chest's rarity and not the reward's own.
  if (reward.type == kChestArtifactType && reward.artifactName)
    if (const ArtifactDefinition* item = findArtifactByName(*reward.artifactName)) return item->icon;
  return chestIconKey(chestTypeConfigOrDefault(reward.sourceChestType).rarity);
}

Markup renderChestRewardCard(const ChestReward& reward, const ChestOwnedAmount& owned) {
  const ChestTypeConfig& config = chestTypeConfigOrDefault(reward.sourceChestType);
  MarkupBuilder b;
  b.open("div").attr("class", "chest-gain-card").attr("data-rarity", reward.rarity);
  b.element("div", translateText(config.titleKey) + " | " + chestRarityName(config.rarity) + " " +
                       translateText("chestUI.reward"));
  chestCardIcon(b, reward);
  b.open("div").attr("class", "chest-gain-amount").text("x" + chestCardAmount(reward.amount)).close();
  b.open("div").attr("class", "chest-gain-label").attr("style", "color:" + std::string(itemRarityColor(reward.rarity)));
  b.text(reward.label).close();
  b.open("div").attr("class", "chest-gain-description").text(reward.description).close();
  b.open("div").attr("class", "chest-gain-owned");
  b.text(translateText("chestUI.owned") + ": " + chestCardAmount(owned ? owned(reward) : 0)).close();
  b.close();
  return b.build();
}

Markup renderChestBatchSummary(const std::vector<ChestReward>& rewards, const ChestOwnedAmount& owned) {
  struct Row {
    const ChestReward* first;
    double amount;
  };
  // Rows point into the caller's vector instead of copying, so they are valid only during this
  // call. The first reward of a group supplies its icon, label and owned amount.
  std::vector<Row> rows;
  for (const ChestReward& reward : rewards) {
    auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& row) {
      return row.first->label == reward.label && row.first->rarity == reward.rarity;
    });
    if (it == rows.end())
      rows.push_back({&reward, reward.amount});
    else
      it->amount += reward.amount;
  }
  // Sorting comes after merging because totals decide the order: amounts 5 and 4 of one item make
  // 9 and go above a single 7. Equal totals keep the order in which they first appeared.
  stableSortBy(rows, [](const Row& a, const Row& b) { return a.amount > b.amount; });
  MarkupBuilder b;
  b.open("div").attr("class", "chest-summary");
  b.open("div").attr("class", "chest-summary-title").text(translateText("chestUI.summaryTitle")).close();
  if (rows.empty()) b.open("div").attr("class", "chest-summary-empty").text(translateText("chestUI.noRewards")).close();
  for (const Row& row : rows) {
    b.open("div").attr("class", "chest-summary-row").attr("data-rarity", row.first->rarity);
    chestCardIcon(b, *row.first);
    b.open("span").attr("class", "chest-summary-label").attr("style", "color:" + std::string(itemRarityColor(row.first->rarity)));
    b.text(row.first->label).close();
    b.open("span").attr("class", "chest-summary-amount").text("+" + chestCardAmount(row.amount)).close();
    b.open("span").attr("class", "chest-summary-owned");
    b.text(translateText("chestUI.owned") + ": " + chestCardAmount(owned ? owned(*row.first) : 0)).close();
    b.close();
  }
  b.close();
  return b.build();
}

}  // namespace qwib
