#pragma once
// The chest window's result view: the card of one reward and the summary of a batch.
// Every label, name and rarity reaches the page as escaped text or attribute values.
#include <functional>
#include <string>
#include <vector>

#include "game/browser/markup.h"
#include "game/parrot/chest_types.h"

namespace qwib {

// How many of a reward the player holds now.
using ChestOwnedAmount = std::function<double(const ChestReward&)>;

// "{chest title} | {rarity} REWARD", the icon, amount, label, description and "Owned".
Markup renderChestRewardCard(const ChestReward& reward, const ChestOwnedAmount& owned);
// "ITEMS OWNED SUMMARY": one row per label and rarity, largest amount first; "No rewards." when empty.
Markup renderChestBatchSummary(const std::vector<ChestReward>& rewards, const ChestOwnedAmount& owned);
// The sheet cell of an icon key as an inline style; "" for a key the sheet lacks.
std::string chestIconStyle(std::string_view iconKey);
// The icon key a reward shows: its item's, or the skill-point chest icon of its rarity.
std::string chestRewardIconKey(const ChestReward& reward);
// The translated rarity name; the word as stored when the language has none.
std::string chestRarityName(std::string_view rarity);

}  // namespace qwib
